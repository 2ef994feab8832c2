// ETModifiedRowsResultFactory: a kept tree per statement, the modified rows
// per parameter set.
#include "SQLEngine/Results/ETModifiedRowsResultFactory.h"

#include "SQLEngine/Results/ETRowCountResultFactory.h"

#include "DSI/TemporaryTable/DSIColumnsView.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Core/IParameterSet.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/DSIExtResultSet.h"
#include "SQLEngine/Results/ETQueryResult.h"

namespace Quarn
{
namespace SQLEngine
{
    ETModifiedRowsResultFactory::Execution::Execution(ETModifiedRowsResultFactory* in_factory,
                                                      DSIExtExecutionContext* in_context,
                                                      quarn_uint32 in_numParamSets) :
        Base::Execution(in_factory, in_context, in_numParamSets)
    {
        m_resultVector.resize(in_factory->AggregatesResultSets() ? 1 : in_numParamSets);
    }

    ETModifiedRowsResultFactory::Execution::~Execution()
    {
        // The end may store the coalesced result in slot 0; it is deleted
        // with the others left.
        EndOnDestruction();
        m_resultVector.clear();
    }

    void ETModifiedRowsResultFactory::Execution::DoBeginExecution()
    {
        ETModifiedRowsStatement* statement = GetParentFactory().GetMaterializedStatement();
        QUARN_ASSERT(statement && "!GetParentFactory().m_materializedStmt.IsNull()");
        statement->BeginExecution(GetSetsPerBegin());
    }

    void ETModifiedRowsResultFactory::Execution::DoExecuteCurrentParameterSet(quarn_uint32 in_paramSet)
    {
        ETModifiedRowsStatement* statement = GetParentFactory().GetMaterializedStatement();
        QUARN_ASSERT(statement && "!GetParentFactory().m_materializedStmt.IsNull()");
        Support::AutoPtr<DSI::IResult> result = statement->ExecuteCurrentParamSet();
        if (GetParentFactory().AggregatesResultSets())
        {
            QUARN_ASSERT(result.IsNull() && "result.IsNull()");
            return;
        }
        QUARN_ASSERT(!result.IsNull() && "!result.IsNull()");
        QUARN_ASSERT((m_resultVector.size() > in_paramSet) && "m_resultVector.size() > in_parameterSet");
        QUARN_ASSERT(m_resultVector[in_paramSet].IsNull() && "!m_resultVector[in_parameterSet]");
        m_resultVector[in_paramSet] = std::move(result);
    }

    ETModifiedRowsResultFactory::ETModifiedRowsResultFactory(AEModifiedRows* in_statement,
                                                             DSIExtExecutorContext* in_context,
                                                             bool in_aggregateRowCounts, bool in_aggregateResultSets) :
        Base(in_statement, in_context, in_aggregateRowCounts, in_aggregateResultSets), m_modifiedRows(in_statement)
    {
    }

    ETModifiedRowsResultFactory::~ETModifiedRowsResultFactory() = default;

    void ETModifiedRowsResultFactory::CheckExecutable(AEModifiedRows* in_statement)
    {
        QUARN_ASSERT(in_statement);
        // The statement whose rows it returns is refused as a row-count statement is.
        ETRowCountResultFactory::CheckExecutable(in_statement->GetStatement());
    }

    Support::AutoPtr<DSI::IColumns> ETModifiedRowsResultFactory::CreatePreparedResultMetadata()
    {
        Support::SharedPtr<DSIExtResultSet> table = m_modifiedRows->GetTargetTable();
        QUARN_ASSERT(!table.IsNull());
        const std::vector<quarn_uint16> indices = AEModifiedRows::ColumnsToIndices(m_modifiedRows->GetColumns());
        return Support::AutoPtr<DSI::IColumns>(new DSI::DSIColumnsView(indices, table->GetSelectColumns()));
    }

    Support::AutoPtr<ETResultFactory::Execution> ETModifiedRowsResultFactory::CreateExecution(
        quarn_uint32 in_numParamSets, DSIExtExecutionContext* in_context)
    {
        if (!AggregatesResultSets() && (in_numParamSets > ETQueryResult::MAX_RESULT_SETS))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_OPT_FEAT_NOT_IMPL));
        }
        return Support::AutoPtr<ETResultFactory::Execution>(new Execution(this, in_context, in_numParamSets));
    }

    void ETModifiedRowsResultFactory::DoEndExecution(Execution& in_execution)
    {
        QUARN_ASSERT(!m_materializedStmt.IsNull() && "!m_materializedStmt.IsNull()");
        Support::AutoPtr<DSI::IResult> result = m_materializedStmt->EndExecution();
        if (AggregatesResultSets())
        {
            std::vector<Support::AutoPtr<DSI::IResult>>& slots = in_execution.GetResultVector();
            QUARN_ASSERT(!slots.empty() && slots[0].IsNull() && "!execution.m_resultVector[0]");
            slots[0] = std::move(result);
            return;
        }
        QUARN_ASSERT(result.IsNull() && "result.IsNull()");
    }

    void ETModifiedRowsResultFactory::MakeResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                                                  DSI::IParameterSetStatusSet* in_statuses,
                                                  DSI::DSIResults& io_results)
    {
        QUARN_ASSERT(!in_execution.IsNull() && "!in_execution.IsNull()");
        Execution* execution = static_cast<Execution*>(in_execution.Get());
        execution->EndExecution();

        // The rows go straight into the execution's result list; the target
        // table stays alive through the prepared statement and the kept
        // tree, which outlive the results.
        std::vector<Support::AutoPtr<DSI::IResult>>& slots = execution->GetResultVector();
        if (AggregatesResultSets())
        {
            QUARN_ASSERT((1 == slots.size()) && "resultVec.size() == 1");
            if (!slots[0].IsNull())
            {
                io_results.AddResult(std::move(slots[0]), 0);
            }
        }
        else
        {
            QUARN_ASSERT(in_statuses);
            QUARN_ASSERT((slots.size() == in_statuses->GetStatusSetCount()) &&
                         "resultVec.size() == in_parameterSetStatusSet.GetStatusSetCount()");
            for (quarn_uint32 set = 1; set <= GetNumberOfParamSets(); ++set)
            {
                const DSI::DSIParamSetStatus status = in_statuses->GetStatus(set);
                if ((DSI::DSI_PARAM_SET_SUCCESS == status) || (DSI::DSI_PARAM_SET_SUCCESS_WITH_INFO == status))
                {
                    QUARN_ASSERT(!slots[set - 1].IsNull() && "resultVec[i - 1]");
                    io_results.AddResult(std::move(slots[set - 1]), set);
                }
            }
        }
        in_execution.Reset();
    }
}
}
