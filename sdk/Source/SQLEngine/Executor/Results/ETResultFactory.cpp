// ETResultFactory: a factory runs at most one execution at a time, and offers
// its concrete factories the needed-column marks, the tree dump and two
// questions about the statement.
#include "SQLEngine/Results/ETResultFactory.h"

#include "DSI/Client/DSIDataEngine.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace SQLEngine
{
    ETResultFactory::Execution::Execution(ETResultFactory* in_factory, quarn_uint32 in_numParamSets) :
        m_factory(in_factory), m_numParamSets(in_numParamSets)
    {
        QUARN_ASSERT(in_factory);
        if (nullptr != in_factory->m_currentExecution)
        {
            QR_THROW_INVALID_OPERATION("Execution");
        }
        in_factory->m_currentExecution = this;
    }

    ETResultFactory::Execution::~Execution()
    {
        if (this == m_factory->m_currentExecution)
        {
            m_factory->m_currentExecution = nullptr;
        }
    }

    ETResultFactory::ETResultFactory(DSIExtExecutorContext* in_context, bool in_aggregateRowCounts,
                                     bool in_aggregateResultSets) :
        m_executorContext(in_context),
        m_aggregateRowCounts(in_aggregateRowCounts),
        m_aggregateResultSets(in_aggregateResultSets)
    {
        QUARN_ASSERT(in_context);
        // The mark is the data engine's for the text it prepares now; a later
        // text on the same engine may be prepared for many executions.
        DSIExtDataEngineContext* engineContext = in_context->GetDataEngineContext();
        DSIExtDataSource* engine = (nullptr == engineContext) ? nullptr : engineContext->GetDataEngine();
        m_isDirectExecution = (nullptr != engine) && engine->IsDirectExecution();
    }

    bool ETResultFactory::HasParameters() const
    {
        QUARN_ASSERT(m_executorContext);
        return !m_executorContext->GetDataEngineContext()->GetParameters().empty();
    }

    bool ETResultFactory::IsDirectExecution() const { return m_isDirectExecution; }

    void ETResultFactory::SetDataNeededAll(AEStatement* in_statement)
    {
        QUARN_ASSERT(in_statement);
        // A copy: marking a column may not change which relations are listed,
        // but the list is the statement's own buffer.
        const std::vector<AENamedRelationalExpr*> relations = in_statement->CollectNamedRelationalExprs();
        for (AENamedRelationalExpr* relation : relations)
        {
            for (AEColumn* column : relation->GetRegisteredColumns())
            {
                AENamedRelationalExpr* owner = column->GetNamedRelationalExpr();
                if (nullptr != owner)
                {
                    owner->SetDataNeeded(column->GetColumnNum(), true);
                }
            }
        }
        if (AE_NT_STMT_QUERY != in_statement->GetNodeType())
        {
            return;
        }
        AENode* operation = in_statement->GetAsQuery()->GetOperand();
        if ((nullptr != operation) && (AE_NT_RX_TABLE == operation->GetNodeType()))
        {
            AERelationalExpr* table = operation->GetAsRelationalExpr();
            const quarn_uint16 count = table->GetColumnCount();
            for (quarn_uint16 column = 0; column < count; ++column)
            {
                table->SetDataNeeded(column, true);
            }
        }
    }

    void ETResultFactory::LogETree(ETNode* in_node)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(m_executorContext);
        const Support::AttributeData* attribute =
            m_executorContext->GetDataEngineContext()->GetProperty(DSIEXT_DATAENGINE_LOG_EXECUTION_TREE);
        QUARN_ASSERT(attribute);
        if (attribute->GetWStringValue() != Support::quarn_wstring(u"Y"))
        {
            return;
        }
        ETTreeLog log(Support::quarn_wstring(u"ETree.log"));
        QUARN_LOG_TRACE(&log, "Quarn::SQLEngine", "ETResult", "LogETree", "%s",
                        "ETree ==========================================================");
        log.LogTree(in_node);
    }
}
}
