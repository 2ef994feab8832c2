// The row count computed in Cassandra: COAggregationHandler accepts an
// aggregation over a driver table whose every output item is COUNT(*) or
// COUNT(1); COAggregationResult runs SELECT COUNT(*) over the same table and
// passed-down WHERE condition and serves the one row, one column per item.
#pragma once

#include "Core/Client/StatementContext.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DataEngine/COResultSetBase.h"
#include "SQLEngine/Passdown/DSIExtSimpleAggregationHandler.h"
#include "Support/Logging/ILogger.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class CassandraClient;
    class COTable;

    class COAggregationHandler : public SQLEngine::DSIExtSimpleAggregationHandler
    {
    public:
        COAggregationHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table, CassandraClient* in_client,
                             Support::ILogger* in_log);
        ~COAggregationHandler() override;

        Support::SharedPtr<SQLEngine::DSIExtResultSet> CreateResult() override;

        using SQLEngine::DSIExtSimpleAggregationHandler::SetAggregateFn;
        using SQLEngine::DSIExtSimpleAggregationHandler::SetAggregateColumn;
        using SQLEngine::DSIExtSimpleAggregationHandler::SetAggregateLiteral;
        using SQLEngine::DSIExtSimpleAggregationHandler::SetCustomAggregateColumn;
        using SQLEngine::DSIExtSimpleAggregationHandler::SetCustomAggregateLiteral;
        // The using lines above keep the base class overloads visible; without them, overriding
        // one overload would hide the others of the same name.
        bool SetAggregateFn(quarn_int32 in_functionId) override;
        // COUNT(column) skips nulls and DISTINCT drops repeats: over the values 1, 1, null,
        // COUNT(*) is 3, COUNT(column) is 2 and COUNT(DISTINCT column) is 1, so a shared row count
        // cannot stand for either.
        bool SetAggregateColumn(quarn_int32 in_functionId, quarn_uint16 in_column, bool in_isDistinct) override;
        bool SetCustomAggregateColumn(const Support::quarn_wstring& in_name, quarn_uint16 in_column,
                                      bool in_isDistinct) override;
        // A non-null literal makes COUNT(literal) equal COUNT(*), while COUNT(NULL) is 0 over any
        // table, so the literal's value matters.
        bool SetAggregateLiteral(quarn_int32 in_functionId, SQLEngine::AELiteral* in_literal,
                                 bool in_isDistinct) override;
        bool SetCustomAggregateLiteral(const Support::quarn_wstring& in_name, SQLEngine::AELiteral* in_literal,
                                       bool in_isDistinct) override;
        // A grouped count has one row per group, which COAggregationResult, fixed at one row,
        // cannot represent.
        bool SetGroupingColumn(quarn_uint16 in_column) override;

        quarn_int32 GetAcceptedCount() const { return m_acceptedCount; }

    private:
        bool Accept();

        // A plain pointer: unlike m_table, holding it does not keep the object alive, so the
        // client must outlive the handler's use of it.
        CassandraClient* m_client;
        Support::ILogger* m_log;
        Support::SharedPtr<SQLEngine::DSIExtResultSet> m_table;
        quarn_int32 m_acceptedCount = 0;
        bool m_isAccepted = false;
    };

    // One count can fill every column because COUNT(*) and COUNT(1) both count each row: with 42
    // matching rows, two output items give one row holding 42 twice.
    class COAggregationResult : public COResultSetBase
    {
    public:
        // Runs the count.
        COAggregationResult(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table, CassandraClient* in_client,
                            quarn_int32 in_columnCount, Support::ILogger* in_log);

        using COResultSetBase::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        bool HasRowCount() override { return true; }
        // Counts result rows, not table rows: an ungrouped COUNT yields one row even when nothing
        // matches, and that row then holds 0.
        quarn_unsigned_native GetRowCount() override { return 1; }
        // Points into this object, so the columns are valid only while the result lives and the
        // caller must not delete them.
        DSI::IColumns* GetSelectColumns() override { return &m_columns; }
        void GetCatalogName(Support::quarn_wstring& out_name) override;
        void GetSchemaName(Support::quarn_wstring& out_name) override;
        void GetTableName(Support::quarn_wstring& out_name) override;

        // The COUNT text, for tests and logs.
        const Support::quarn_string& GetQuery() const { return m_query; }

    protected:
        ~COAggregationResult() override;
        void DoCloseCursor() override {}
        // Rewinding changes nothing in this class, which declares no row position of its own.
        void MoveToBeforeFirstRow() override {}
        bool MoveToNextRow() override;

    private:
        CassandraClient* m_client;
        StatementContext m_context;
        Support::ILogger* m_log;
        Support::SharedPtr<SQLEngine::DSIExtResultSet> m_table;
        DSI::DSIResultSetColumns m_columns;
        Support::quarn_string m_query;
        quarn_int32 m_columnCount;
    };
}
}
