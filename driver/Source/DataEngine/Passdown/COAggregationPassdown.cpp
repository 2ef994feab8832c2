// The COUNT passdown: the handler's checks of each aggregate item and the
// result that sends SELECT COUNT(*) to Cassandra and serves its one row.
#include "DataEngine/Passdown/COAggregationPassdown.h"

#include "Core/Client/CassandraClient.h"
#include "Core/Client/ResultPaging.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DataEngine/COTable.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // Decides item by item whether an aggregate can be answered by Cassandra's own row count,
        // and runs that count. The handler's Set methods return true for an item they take and
        // false for one they refuse, and the taken items are counted. CreateResult passes that
        // number to the result, whose constructor sends the query at once. Moving and reading then
        // work on the execution context filled there, and all result columns read the same cell.
        // Both classes share ownership of the table but hold the client and the logger as plain
        // pointers, which must outlive them.
        constexpr const char* AGGREGATION_NS = "Quarn::ZizedovirIROZ";

        // The cast is not checked at run time, so the handler must be created with a result set
        // that really is a COTable.
        COTable* CountedTable(const Support::SharedPtr<SQLEngine::DSIExtResultSet>& in_table)
        {
            return static_cast<COTable*>(in_table.Get());
        }
    }

    COAggregationHandler::COAggregationHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table,
                                               CassandraClient* in_client, Support::ILogger* in_log)
        : m_client(in_client), m_log(in_log), m_table(std::move(in_table))
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationHandler", "COAggregationHandler");
    }

    COAggregationHandler::~COAggregationHandler() = default;

    // Records one accepted item and returns true so that it can end a chain of conditions. It must
    // stay the last operand: placed earlier, it would also count items that a later condition
    // refuses, and the result would get too many columns.
    bool COAggregationHandler::Accept()
    {
        ++m_acceptedCount;
        m_isAccepted = true;
        return true;
    }

    Support::SharedPtr<SQLEngine::DSIExtResultSet> COAggregationHandler::CreateResult()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationHandler", "CreateResult");
        // With no accepted item there is nothing to count, and the empty pointer is returned
        // without a request to the server.
        if (!m_isAccepted)
        {
            return {};
        }
        // Creating the result already executes the query, so this call takes as long as the server
        // needs to answer it and errors of the query can surface here.
        return Support::SharedPtr<SQLEngine::DSIExtResultSet>(
            new COAggregationResult(m_table, m_client, m_acceptedCount, m_log));
    }

    bool COAggregationHandler::SetAggregateFn(quarn_int32 in_functionId)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationHandler", "SetAggregateFn");
        return (SQLEngine::DSIEXT_AGGR_COUNT_STAR == in_functionId) && Accept();
    }

    // COUNT of a column leaves out nulls, and other functions need the values themselves, so the
    // plain row count cannot stand for them.
    bool COAggregationHandler::SetAggregateColumn(quarn_int32, quarn_uint16, bool)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationHandler", "SetAggregateColumn");
        return false;
    }

    bool COAggregationHandler::SetCustomAggregateColumn(const Support::quarn_wstring&, quarn_uint16, bool)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationHandler", "SetCustomAggregateColumn");
        return false;
    }

    bool COAggregationHandler::SetAggregateLiteral(quarn_int32 in_functionId, SQLEngine::AELiteral* in_literal,
                                                   bool in_isDistinct)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationHandler", "SetAggregateLiteral");
        // COUNT(1) is the row count.  COUNT(DISTINCT 1) is 1 or 0, not the
        // row count, and SUM(1) over no rows is NULL, not 0: both stay with
        // the engine.
        return (SQLEngine::DSIEXT_AGGR_COUNT == in_functionId) && !in_isDistinct && (nullptr != in_literal) &&
               (Support::quarn_wstring(u"1") == in_literal->GetLiteralValue()) && Accept();
    }

    bool COAggregationHandler::SetCustomAggregateLiteral(const Support::quarn_wstring&, SQLEngine::AELiteral*, bool)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationHandler", "SetCustomAggregateLiteral");
        return false;
    }

    // No grouping is taken, since the query built by the result has no GROUP BY and yields a
    // single row. The index is still checked first: with three selected columns, 0 to 2 return
    // false and 3 throws.
    bool COAggregationHandler::SetGroupingColumn(quarn_uint16 in_column)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationHandler", "SetGroupingColumn");
        if (in_column >= m_table->GetSelectColumns()->GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return false;
    }

    // Builds the CQL text, executes it and describes the columns, in that order, because the
    // column descriptions are taken from the executed context.
    COAggregationResult::COAggregationResult(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table,
                                             CassandraClient* in_client, quarn_int32 in_columnCount,
                                             Support::ILogger* in_log)
        : COResultSetBase(true),
          m_client(in_client),
          m_log(in_log),
          m_table(std::move(in_table)),
          m_columns(true),
          m_columnCount(in_columnCount)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationResult", "COAggregationResult");
        COTable* table = CountedTable(m_table);
        Support::quarn_wstring schema;
        Support::quarn_wstring name;
        table->GetSchemaName(schema);
        table->GetTableName(name);
        Support::quarn_string quotedSchema = schema.GetAsAnsiString(Support::ENC_UTF8);
        Support::quarn_string quotedName = name.GetAsAnsiString(Support::ENC_UTF8);
        // The names are quoted in place before they are joined, since an unquoted CQL identifier
        // is folded to lower case and a name such as Orders would not be found.
        QuoteIdentifier(quotedSchema, table->IsCaseSensitive());
        QuoteIdentifier(quotedName, table->IsCaseSensitive());
        m_query = "SELECT COUNT(*) FROM " + quotedSchema + "." + quotedName;
        const Support::quarn_wstring filter = table->GetFilter();
        // The filter is appended without a space or keyword in between, so its text has to bring
        // its own leading blank and WHERE. ALLOW FILTERING is needed because Cassandra refuses
        // conditions it can only meet by scanning, and it is added only along with a filter.
        if (0 != filter.GetLength())
        {
            m_query += filter.GetAsAnsiString(Support::ENC_UTF8) + " ALLOW FILTERING";
        }
        // The filter can contain values from the user's statement, so the query is logged in its
        // masked form.
        QUARN_LOG_INFO(m_log, AGGREGATION_NS, "COAggregationResult", "COAggregationResult",
                       "Counting the rows with the CQL query: %s", COTable::MaskedForLog(m_query).c_str());
        // The count and each of its pages are the statement's requests.
        table->TakeStatementBounds(m_context);
        m_client->ExecuteStatementDirect(m_query, m_context);
        // The query runs once however many items were accepted. For SELECT COUNT(*), COUNT(1) the
        // count is 2, so the one server column is described twice and columns 0 and 1 are both
        // marked as needed.
        for (quarn_int32 i = 0; i < m_columnCount; ++i)
        {
            m_client->GetResultSetMetadata(m_context, schema, name, m_columns);
            SetDataNeeded(static_cast<quarn_uint16>(i), true);
        }
        // A count is computed, not read from a column of the table: no table
        // and no base column, as the engine's own count describes it.
        for (quarn_uint16 i = 0; i < m_columns.GetColumnCount(); ++i)
        {
            DSI::DSIColumnMetadata* description = m_columns.GetColumn(i)->GetColumnMetadata();
            description->m_baseColumnName = Support::quarn_wstring(u"");
            description->m_baseTableName = Support::quarn_wstring(u"");
            description->m_tableName = Support::quarn_wstring(u"");
            description->m_schemaName = Support::quarn_wstring(u"");
            description->m_catalogName = Support::quarn_wstring(u"");
        }
    }

    COAggregationResult::~COAggregationResult() = default;

    // The result as a whole still answers with the names of the counted table; only its columns
    // have had theirs emptied.
    void COAggregationResult::GetCatalogName(Support::quarn_wstring& out_name) { m_table->GetCatalogName(out_name); }

    void COAggregationResult::GetSchemaName(Support::quarn_wstring& out_name) { m_table->GetSchemaName(out_name); }

    void COAggregationResult::GetTableName(Support::quarn_wstring& out_name) { m_table->GetTableName(out_name); }

    // The requested column number is ignored: row 0, column 0 of the server's answer is read for
    // each of them. Offset and size are passed on, so a caller can still read the value in parts.
    bool COAggregationResult::RetrieveData(quarn_uint16, Support::SqlData* io_data, quarn_signed_native in_offset,
                                           quarn_unsigned_native in_maxSize)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationResult", "RetrieveData");
        // Every column is the one count.
        return m_client->RetrieveData(0, 0, io_data, in_offset, static_cast<quarn_signed_native>(in_maxSize),
                                      m_context);
    }

    bool COAggregationResult::MoveToNextRow()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, AGGREGATION_NS, "COAggregationResult", "MoveToNextRow");
        // The setting is read once per move, so the session assignment and FetchNextRow act on the
        // same value.
        const bool paging = m_client->GetSettings()->EnablePaging;
        if (paging)
        {
            // Fetching a further page is a new request and needs a session, so it is put into the
            // context before FetchNextRow runs.
            m_context.m_session = m_client->GetSession();
        }
        return FetchNextRow(m_context, paging);
    }
}
}
