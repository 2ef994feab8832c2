// AESubQuery: a nested query as a relation: a derived table of a FROM, PIVOT
// or UNPIVOT source, or the query of an EXISTS, IN or quantified comparison.
// It names the query's columns under its correlation name, and knows the
// clause it stands in and whether the query reads outer columns.
#pragma once

#include <vector>

#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using AEUnaryNamedRelationalExprBase =
        AEUnaryExprT<AENamedRelationalExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>;

    class AESubQuery : public AEUnaryNamedRelationalExprBase
    {
    public:
        /// The clause of a predicate's query.
        static constexpr quarn_int32 PREDICATE_CLAUSE = -1;

        /// in_clause is the enclosing scope's current clause, or -1 for the
        /// query of a predicate. The operand is required.
        AESubQuery(Support::AutoPtr<AERelationalExpr> in_operand, const quarn_wstring& in_correlationName,
                   bool in_isCorrelated, quarn_int32 in_clause);

        ~AESubQuery() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;
        AESubQuery* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_RX_SUBQUERY; }
        quarn_wstring GetLogString() const override;

        quarn_uint16 GetColumnCount() override;

        /// A new operand (a query the optimizer passed down) gets the column
        /// names of the correlation's list over its own columns.
        void SetOperand(Support::AutoPtr<AERelationalExpr> in_operand) override;

        /// Uncorrelated, the whole query may keep its rows; correlated, only
        /// its tables, as every outer row runs the query again.
        void MarkRepeatedlyScannedInputs() override;

        AE_OVERRIDE_DOWNCAST(SubQuery)

        void SetDataNeeded(quarn_uint16 in_column, bool in_isNeeded) override;

        quarn_wstring& GetCatalogName(quarn_wstring& out_name) override;
        quarn_wstring& GetSchemaName(quarn_wstring& out_name) override;
        quarn_wstring& GetTableName(quarn_wstring& out_name) override;
        DSI::IColumn* GetBaseColumn(quarn_uint16 in_column) override;

        bool IsCorrelated() const { return m_isCorrelated; }
        quarn_int32 GetClause() const { return m_clause; }
        bool IsInFromClause() const;
        bool IsInPivotClause() const;
        bool IsInUnpivotClause() const;

        /// Marks the relations below in_operand that a query run once per
        /// outer row (correlated) or once for all (not) may keep: every
        /// relational node, or only the tables.
        static void MarkQueryInputs(AERelationalExpr* in_operand, bool in_isCorrelated);

        /// Keeps the names of the built query's columns, and whether each is
        /// unnamed, so that a column of an enclosing query asks this level
        /// only: read through every inner level, nested derived tables would
        /// cost the square of their depth. A new operand drops them, and a
        /// kept name counts only while the operand still answers with the
        /// column it was read from (the optimizer may replace columns).
        void KeepBuiltColumnNames();

        /// The kept name of a column; false where none is kept or a
        /// correlation's column list names the columns.
        bool GetBuiltColumnName(quarn_uint16 in_column, quarn_wstring& out_name) const;

        /// Whether a kept column is unnamed; false where none is kept.
        bool GetBuiltColumnUnnamed(quarn_uint16 in_column, bool& out_unnamed) const;

    private:
        bool IsKeptColumn(quarn_uint16 in_column) const;

        AESubQuery(const AESubQuery& in_other);

        AERelationalExpr* GetPresentOperand() const;

        bool m_isCorrelated;
        quarn_int32 m_clause;
        std::vector<const DSI::IColumn*> m_builtColumns;
        std::vector<quarn_wstring> m_builtNames;
        std::vector<bool> m_builtUnnamed;
    };
}
}
