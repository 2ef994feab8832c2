// COFilterTranslator: turns a comparison that the optimizer offers the filter
// handler into a clause record that the WHERE-clause builder can judge and
// write: the restricted column of the handler's own table (on either side),
// the operator, and the other side (a literal or a parameter, possibly
// negated) as a CQL constant rendered by the type the engine compares in.
// What it cannot express stays untranslated, and the engine keeps it.
#pragma once

#include "SQLEngine/Core/DSIExtColumnRef.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <vector>

namespace Quarn
{
namespace Support
{
    class IWarningListener;
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class AEAnd;
    class AEBooleanExpr;
    class AEComparison;
    class AEInPredicate;
    class AELikePredicate;
    class AENot;
    class AENullPredicate;
    class AEOr;
    class AEValueExpr;
}

namespace ZizedovirIROZ
{
    class COTable;
    struct SourceColumnRecord;

    struct COFilterComparison
    {
        Support::quarn_string m_column;
        quarn_int32 m_columnIndex = -1;
        quarn_int32 m_operator = 0;
        Support::quarn_string m_operatorText;
        Support::quarn_string m_valueText;
        bool m_isEmpty = true;
        // The value is a collection, a tuple or a user-defined type, which
        // Cassandra compares by value and the engine only by its text.
        bool m_byValue = false;
    };

    struct COFilterInPredicate
    {
        std::vector<Support::quarn_string> m_columns;
        std::vector<Support::quarn_string> m_values;
    };

    class COFilterTranslator
    {
    public:
        COFilterTranslator(COTable* in_table, Support::IWarningListener* in_listener, Support::ILogger* in_log);

        void TranslateComparison(SQLEngine::AEComparison* in_node, COFilterComparison& out_clause);

        void TranslateSimpleComparison(const SQLEngine::DSIExtColumnRef& in_column, SQLEngine::AEValueExpr* in_valueNode,
                                       Support::SqlData* in_value, quarn_int32 in_operator,
                                       Support::SqlTypeMetadata* in_comparisonType, COFilterComparison& out_clause);

        // Column IN (values) over a column of the table; any value that cannot
        // be written as a CQL constant of the column's kind leaves both lists
        // empty, and the engine keeps the predicate.
        void TranslateInPredicate(SQLEngine::AEInPredicate* in_node, COFilterInPredicate& out_clause);

        // The columns of the table a condition names, as clause records that
        // are never written: the handler tests them for the search column.
        void Translate(SQLEngine::AEBooleanExpr* in_node, std::vector<COFilterComparison>& out_clauses);
        void TranslateAnd(SQLEngine::AEAnd* in_node, std::vector<COFilterComparison>& out_clauses);
        void TranslateOr(SQLEngine::AEOr* in_node, std::vector<COFilterComparison>& out_clauses);
        void TranslateNot(SQLEngine::AENot* in_node, std::vector<COFilterComparison>& out_clauses);
        void TranslateLikePredicate(SQLEngine::AELikePredicate* in_node, std::vector<COFilterComparison>& out_clauses);
        void TranslateNullPredicate(SQLEngine::AENullPredicate* in_node, std::vector<COFilterComparison>& out_clauses);

        // True only for a column of this translator's table.
        bool GetColumnRef(SQLEngine::AEValueExpr* in_node, SQLEngine::DSIExtColumnRef& out_reference);
        bool GetSourceName(quarn_uint16 in_column, Support::quarn_string& out_name) const;

        // The value of a literal or a parameter, negations applied; none for
        // NULL and every other node.
        Support::AutoPtr<Support::SqlData> CreateSqlData(SQLEngine::AEValueExpr* in_node);

        // The operator between single blanks; InvalidArgument beyond 0 to 5.
        static Support::quarn_string GetQueryOperator(quarn_int32 in_operator);
        static quarn_int32 GetFlipOperator(quarn_int32 in_operator);

    private:
        bool InValueText(SQLEngine::AEValueExpr* in_node, Support::SqlTypeMetadata* in_columnType,
                         quarn_int16 in_cassandraType, const SourceColumnRecord* in_composite,
                         Support::quarn_string& out_text);
        // The write record of a column holding a collection, a tuple or a
        // user-defined type as text; null for any other column.
        const SourceColumnRecord* CompositeRecordOf(quarn_uint16 in_column) const;
        void AppendNamedColumn(SQLEngine::AEValueExpr* in_node, const char* in_operatorText,
                               std::vector<COFilterComparison>& out_clauses);

        std::vector<Support::quarn_string> m_columnNames;
        Support::IWarningListener* m_listener;
        COTable* m_table;
        Support::ILogger* m_log;
    };
}
}
