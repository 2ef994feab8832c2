// AEWithClause: the common table expressions of one WITH clause, in the
// order written. It keeps their names unique and resolves a table name of
// the query it prefixes to the expression that name designates.
#pragma once

#include <optional>

#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AENodeListT.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEWithClause : public AENodeListT<AENode, AENamedRelationalExpr, Support::AutoPtr<AENamedRelationalExpr>>
    {
    public:
        /// A reference to one expression of a clause.
        struct CTERef
        {
            AEWithClause* m_withClause = nullptr;
            quarn_uint32 m_index = 0;

            /// The identifier of the scope node that owns the clause.
            quarn_uint32 GetScopeIdentifier() const;
        };

        AEWithClause() = default;
        ~AEWithClause() override;

        void AcceptVisitor(AENodeVisitor& in_visitor) override;

        /// Copies every expression in order and remembers the source as origin.
        AEWithClause* Clone() const override;
        AENodeType GetNodeType() const override { return AE_NT_WITHCLAUSE; }
        quarn_wstring GetLogString() const override;

        AE_OVERRIDE_DOWNCAST(WithClause)

        /// Appends an expression whose name no expression of the clause has
        /// (names compared exactly).
        void AddCommonTableExpression(Support::AutoPtr<AENamedRelationalExpr> in_expression);

        /// The expression a table name designates, if any; a case-insensitive
        /// name that two expressions answer to is ambiguous.
        std::optional<CTERef> ResolveCommonTableExpression(const quarn_wstring& in_tableName, bool in_caseSensitive);

        AENamedRelationalExpr* GetCommonTableExpression(quarn_uint32 in_index) const;

        AEWithClause* GetOrigin() const { return m_origin; }

    private:
        AEWithClause(const AEWithClause& in_other);

        /// The first position from in_start whose expression has the name, or
        /// the count.
        quarn_uint32 FindName(const quarn_wstring& in_name, bool in_caseSensitive, quarn_uint32 in_start) const;

        AEWithClause* m_origin = nullptr;
    };
}
}
