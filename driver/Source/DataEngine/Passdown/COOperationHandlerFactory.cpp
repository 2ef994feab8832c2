// The passdown factory and the TOP handler: which handler each operation
// gets, the join refusal, and TOP n turned into a CQL LIMIT on the table.
#include "DataEngine/Passdown/COOperationHandlerFactory.h"

#include "Core/DSI/COError.h"
#include "Core/Client/CassandraClient.h"
#include "DataEngine/CODataEngine.h"
#include "DataEngine/COTable.h"
#include "DataEngine/Passdown/COAggregationPassdown.h"
#include "DataEngine/Passdown/COFilterHandler.h"
#include "DataEngine/Passdown/COProjectionHandler.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* FACTORY_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* FACTORY_CLASS = "COOperationHandlerFactory";

        // Gives null when the result set is null or is not a COTable, so the create methods below
        // test for null before they use the table. The pointer is borrowed: it lasts as long as
        // the shared pointer it was taken from.
        COTable* PassdownTableOf(const Support::SharedPtr<SQLEngine::DSIExtResultSet>& in_table)
        {
            return dynamic_cast<COTable*>(in_table.Get());
        }

        // An aggregation result (a COUNT) takes no further handler.
        bool IsCountResult(const Support::SharedPtr<SQLEngine::DSIExtResultSet>& in_table)
        {
            const COResultSetBase* base = dynamic_cast<const COResultSetBase*>(in_table.Get());
            // A result set that is no COResultSetBase, a null one included, is reported as a count
            // too, so the callers turn it down with the same test.
            return (nullptr == base) || base->IsAggregationResult();
        }
    }

    // The table is marked at construction, not when a LIMIT is set. CreateTopHandler tests the
    // mark, so a table that has been given a TOP handler gets no second one, even if this handler
    // then declines. in_table must hold a COTable, because the cast result is used untested;
    // CreateTopHandler checks this first.
    COTopHandler::COTopHandler(Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table, CassandraClient* in_client,
                               Support::ILogger* in_log)
        : SQLEngine::DSIExtAbstractTopHandler(std::move(in_table)), m_client(in_client), m_log(in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, "COTopHandler", "COTopHandler");
        // This reads m_table because in_table was already moved into the base class.
        PassdownTableOf(m_table)->SetTopTaken();
    }

    Support::SharedPtr<SQLEngine::DSIExtResultSet> COTopHandler::Passdown(SQLEngine::AETop* in_node)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, "COTopHandler", "Passdown");
        // CQL has a LIMIT only: a percentage or a skip is applied by the
        // engine over the rows the table returns.  A virtual table's LIMIT
        // would count the Cassandra rows, each of which gives all of its
        // collection's elements: the engine counts the elements.
        if (in_node->IsPercent() || PassdownTableOf(m_table)->IsVirtualTable())
        {
            // An empty pointer means the TOP is declined and stays with the engine; the other
            // methods of this handler decline in the same way.
            return {};
        }
        return SQLEngine::DSIExtAbstractTopHandler::Passdown(in_node);
    }

    // The LIMIT is set on m_table itself and the unnamed table argument is ignored. The same table
    // is returned, now carrying the limit: TOP 10 calls AddLimit(10) and hands m_table back.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> COTopHandler::PassdownTopN(
        Support::SharedPtr<SQLEngine::DSIExtResultSet>, quarn_uint64 in_rowCount)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, "COTopHandler", "PassdownTopN");
        if (0 == in_rowCount)
        {
            // Cassandra refuses LIMIT 0: the engine's own TOP gives no rows.
            return {};
        }
        PassdownTableOf(m_table)->AddLimit(in_rowCount);
        return m_table;
    }

    Support::SharedPtr<SQLEngine::DSIExtResultSet> COTopHandler::PassdownSkipMTopN(
        Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table, quarn_uint64 in_skip, quarn_uint64 in_rowCount)
    {
        // Skip 5 with TOP 10 is declined, since a LIMIT of 10 would fetch the first ten rows and
        // lose five of the rows wanted. With skip 0 it is a plain TOP 10 and goes to PassdownTopN.
        if (0 != in_skip)
        {
            return {};
        }
        return PassdownTopN(std::move(in_table), in_rowCount);
    }

    // Passdown already turns a percentage away; this override gives the same answer when it is
    // called directly.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> COTopHandler::PassdownTopNPercent(
        Support::SharedPtr<SQLEngine::DSIExtResultSet>, double)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, "COTopHandler", "PassdownTopNPercent");
        return {};
    }

    // The three pointers are kept as plain pointers and are not deleted here, so they must outlive
    // the factory. in_engine may be null, which Listener allows for; in_client may not, as the
    // filter and join methods use it without a test.
    COOperationHandlerFactory::COOperationHandlerFactory(CassandraClient* in_client, Support::ILogger* in_log,
                                                         CODataEngine* in_engine)
        : m_client(in_client), m_log(in_log), m_engine(in_engine)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, FACTORY_CLASS, "COOperationHandlerFactory");
    }

    COOperationHandlerFactory::~COOperationHandlerFactory() = default;

    void COOperationHandlerFactory::SetParameterSetCount(quarn_uint32 in_count)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, FACTORY_CLASS, "SetParameterSetCount");
        DSIExtOperationHandlerFactory::SetParameterSetCount(in_count);
    }

    // A null result, from a null engine or from the engine itself, switches off the filter,
    // projection and TOP handlers. The aggregation handler does not depend on it.
    Support::IWarningListener* COOperationHandlerFactory::Listener()
    {
        return (nullptr == m_engine) ? nullptr : m_engine->GetWarningListener();
    }

    Support::AutoPtr<SQLEngine::DSIExtAbstractAggregationHandler> COOperationHandlerFactory::CreateAggregationHandler(
        Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, FACTORY_CLASS, "CreateAggregationHandler");
        COTable* table = PassdownTableOf(in_table);
        // A virtual table shows one row per collection element, so a COUNT made by Cassandra would
        // differ: a row whose collection has three elements counts as one there and as three here.
        // The engine counts those itself.
        if ((nullptr == table) || table->IsVirtualTable())
        {
            return {};
        }
        return Support::AutoPtr<SQLEngine::DSIExtAbstractAggregationHandler>(
            new COAggregationHandler(std::move(in_table), m_client, m_log));
    }

    Support::AutoPtr<SQLEngine::DSIExtAbstractBooleanExprHandler> COOperationHandlerFactory::CreateFilterHandler(
        Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, FACTORY_CLASS, "CreateFilterHandler");
        Support::IWarningListener* listener = Listener();
        // Virtual tables are not excluded here, unlike in the aggregation method.
        if (IsCountResult(in_table) || (nullptr == PassdownTableOf(in_table)) || (nullptr == listener))
        {
            QUARN_LOG_DEBUG(m_log, FACTORY_NS, FACTORY_CLASS, "CreateFilterHandler",
                            "FilterHandler returns an empty IBooleanExprHandler, either is AggregationPassdown,  "
                            "            or engine listener is NULL");
            return {};
        }
        return Support::AutoPtr<SQLEngine::DSIExtAbstractBooleanExprHandler>(
            new COFilterHandler(std::move(in_table), m_client->IsOrderedPartitioner(), listener, m_log));
    }

    // No path returns a handler, so a join is either left to the engine or refused with an
    // exception. With EnableJoins set, the tables are not looked at.
    Support::AutoPtr<SQLEngine::DSIExtOperatorHandler> COOperationHandlerFactory::CreateJoinHandler(
        Support::SharedPtr<SQLEngine::DSIExtResultSet> in_left, Support::SharedPtr<SQLEngine::DSIExtResultSet> in_right,
        quarn_int32)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, FACTORY_CLASS, "CreateJoinHandler");
        if (m_client->GetSettings()->EnableJoins)
        {
            return {};
        }
        // A virtual table goes by the name of its source table, so joining it to that table, or to
        // another virtual table of the same source, compares equal. A null result set gives an
        // empty name.
        const auto nameOf = [](const Support::SharedPtr<SQLEngine::DSIExtResultSet>& in_table) {
            Support::quarn_wstring name;
            COTable* table = PassdownTableOf(in_table);
            if ((nullptr != table) && table->IsVirtualTable())
            {
                table->GetSourceTableName(name);
            }
            else if (!in_table.IsNull())
            {
                in_table->GetTableName(name);
            }
            return name;
        };
        // With joins off, t1 joined to t2 throws, while t1 joined to a virtual table made from t1
        // passes and is joined by the engine.
        if (nameOf(in_left) != nameOf(in_right))
        {
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, CO_MESSAGE_COMPONENT,
                                          Support::quarn_wstring(u"COJoinClauseOff"));
        }
        return {};
    }

    Support::AutoPtr<SQLEngine::DSIExtOperatorHandler> COOperationHandlerFactory::CreateProjectionHandler(
        Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, FACTORY_CLASS, "CreateProjectionHandler");
        // An empty result means no narrowing is passed down for this table.
        if ((nullptr == PassdownTableOf(in_table)) || IsCountResult(in_table) || (nullptr == Listener()))
        {
            return {};
        }
        return Support::AutoPtr<SQLEngine::DSIExtOperatorHandler>(new COProjectionHandler(std::move(in_table)));
    }

    Support::AutoPtr<SQLEngine::DSIExtAbstractTopHandler> COOperationHandlerFactory::CreateTopHandler(
        Support::SharedPtr<SQLEngine::DSIExtResultSet> in_table)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, FACTORY_NS, FACTORY_CLASS, "CreateTopHandler");
        COTable* table = PassdownTableOf(in_table);
        // The null test must come first, as IsTopTaken is called on the table. The taken mark is
        // set by the COTopHandler constructor, so a second request for the same table ends here.
        if ((nullptr == table) || IsCountResult(in_table) || table->IsTopTaken() || (nullptr == Listener()))
        {
            return {};
        }
        return Support::AutoPtr<SQLEngine::DSIExtAbstractTopHandler>(
            new COTopHandler(std::move(in_table), m_client, m_log));
    }
}
}
