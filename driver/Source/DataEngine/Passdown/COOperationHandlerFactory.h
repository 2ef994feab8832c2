// COOperationHandlerFactory: the driver's passdown factory.  It hands out the
// filter handler, the COUNT handler, a projection handler that narrows the
// columns a table fetches and a TOP handler that turns TOP n into a CQL
// LIMIT; it takes no join, and with joins switched off it refuses a join of
// two different Cassandra tables outright.  COTopHandler declines a
// TOP with PERCENT or a skip, which the engine then applies itself.
#pragma once

#include "SQLEngine/Passdown/DSIExtAbstractTopHandler.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "Support/IWarningListener.h"
#include "Support/Logging/ILogger.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class CassandraClient;
    class CODataEngine;

    class COTopHandler : public SQLEngine::DSIExtAbstractTopHandler
    {
    public:
        COTopHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table, CassandraClient* in_client,
                     Support::ILogger* in_log);

        Support::SharedPtr<SQLEngine::DSIExtResultSet> Passdown(SQLEngine::AETop* in_node) override;
        Support::SharedPtr<SQLEngine::DSIExtResultSet> PassdownTopN(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table,
                                                                    quarn_uint64 in_rowCount) override;
        Support::SharedPtr<SQLEngine::DSIExtResultSet> PassdownSkipMTopN(
            Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table, quarn_uint64 in_skip,
            quarn_uint64 in_rowCount) override;
        Support::SharedPtr<SQLEngine::DSIExtResultSet> PassdownTopNPercent(
            Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table, double in_percentage) override;

    private:
        CassandraClient* m_client;
        Support::ILogger* m_log;
    };

    class COOperationHandlerFactory : public SQLEngine::DSIExtOperationHandlerFactory
    {
    public:
        COOperationHandlerFactory(CassandraClient* in_client, Support::ILogger* in_log, CODataEngine* in_engine);
        ~COOperationHandlerFactory() override;

        void SetParameterSetCount(quarn_uint32 in_count) override;
        Support::AutoPtr<SQLEngine::DSIExtAbstractAggregationHandler> CreateAggregationHandler(
            Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table) override;
        Support::AutoPtr<SQLEngine::DSIExtAbstractBooleanExprHandler> CreateFilterHandler(
            Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table) override;
        // "COJoinClauseOff" for two different tables while joins are off.
        Support::AutoPtr<SQLEngine::DSIExtOperatorHandler> CreateJoinHandler(
            Support::SharedPtr<SQLEngine::DSIExtResultSet> in_left, Support::SharedPtr<SQLEngine::DSIExtResultSet> in_right,
            quarn_int32 in_joinKind) override;
        Support::AutoPtr<SQLEngine::DSIExtOperatorHandler> CreateProjectionHandler(
            Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table) override;
        Support::AutoPtr<SQLEngine::DSIExtAbstractTopHandler> CreateTopHandler(
            Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table) override;

    private:
        Support::IWarningListener* Listener();

        CassandraClient* m_client;
        Support::ILogger* m_log;
        CODataEngine* m_engine;
    };
}
}
