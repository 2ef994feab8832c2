// ETResultFactoryHelper: a visitor over the statement picks the factory.
#include "SQLEngine/Results/ETResultFactoryHelper.h"
#include "DSI/Core/IColumns.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "SQLEngine/Results/ETResultSetFactory.h"
#include "SQLEngine/Results/ETProcedureResultFactory.h"
#include "SQLEngine/Results/ETRowCountResultFactory.h"
#include "SQLEngine/Results/ETModifiedRowsResultFactory.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    class FactoryChooser : public AENodeVisitor
    {
    public:
        FactoryChooser(DSIExtExecutorContext* in_context, bool in_aggregateRowCounts, bool in_aggregateResultSets) :
            m_context(in_context),
            m_aggregateRowCounts(in_aggregateRowCounts),
            m_aggregateResultSets(in_aggregateResultSets)
        {
        }

        void VisitQuery(AEQuery* in_node) override
        {
            QUARN_ASSERT(in_node);
            m_factory.Reset(new ETResultSetFactory(in_node, m_context, m_aggregateRowCounts, m_aggregateResultSets));
        }

        void VisitProcedureCall(AEProcedureCall* in_node) override
        {
            QUARN_ASSERT(in_node);
            m_factory.Reset(
                new ETProcedureResultFactory(in_node, m_context, m_aggregateRowCounts, m_aggregateResultSets));
        }

        // A statement whose execution-tree statement this build cannot make
        // yet is refused here, at prepare, naming that stage.
        void VisitModifiedRows(AEModifiedRows* in_node) override
        {
            QUARN_ASSERT(in_node);
            ETModifiedRowsResultFactory::CheckExecutable(in_node);
            m_factory.Reset(
                new ETModifiedRowsResultFactory(in_node, m_context, m_aggregateRowCounts, m_aggregateResultSets));
        }

        void DefaultVisit(AENode* in_node) override
        {
            QUARN_ASSERT(in_node);
            // Refuses, naming itself, whatever is not a row-count statement.
            AEStatement* statement = in_node->GetAsStatement();
            statement->GetAsRowCountStatement();
            ETRowCountResultFactory::CheckExecutable(statement);
            m_factory.Reset(
                new ETRowCountResultFactory(statement, m_context, m_aggregateRowCounts, m_aggregateResultSets));
        }

        void VisitAlterTable(AEAlterTable*) override { QR_THROW_INVALID_OPERATION("VisitAlterTable"); }
        void VisitCreateView(AECreateView*) override { QR_THROW_INVALID_OPERATION("VisitCreateView"); }
        void VisitDropView(AEDropView*) override { QR_THROW_INVALID_OPERATION("VisitDropView"); }
        void VisitGrant(AEGrant*) override { QR_THROW_INVALID_OPERATION("VisitGrant"); }
        void VisitRevoke(AERevoke*) override { QR_THROW_INVALID_OPERATION("VisitRevoke"); }
        void VisitSetCatalog(AESetCatalog*) override { QR_THROW_INVALID_OPERATION("VisitSetCatalog"); }
        void VisitSetSchema(AESetSchema*) override { QR_THROW_INVALID_OPERATION("VisitSetSchema"); }

        Support::AutoPtr<ETResultFactory> TakeFactory() { return std::move(m_factory); }

    private:
        Support::AutoPtr<ETResultFactory> m_factory;
        DSIExtExecutorContext* m_context;
        bool m_aggregateRowCounts;
        bool m_aggregateResultSets;
    };
}

    Support::AutoPtr<ETResultFactory> ETResultFactoryHelper::CreateResultFactory(AEStatement* in_statement,
                                                                                 DSIExtExecutorContext* in_context)
    {
        QUARN_ASSERT(in_statement);
        QUARN_ASSERT(in_context);
        FactoryChooser chooser(in_context, in_context->IsParameterArrayAggregated(DSI::DSI_CONN_PARAM_ARRAY_ROW_COUNTS),
                               in_context->IsParameterArrayAggregated(DSI::DSI_CONN_PARAM_ARRAY_SELECTS));
        in_statement->AcceptVisitor(chooser);
        Support::AutoPtr<ETResultFactory> factory = chooser.TakeFactory();
        if (factory.IsNull())
        {
            QR_THROW_LOGIC_ERROR();
        }
        return factory;
    }
}
}
