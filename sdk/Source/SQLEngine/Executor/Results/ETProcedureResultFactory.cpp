// ETProcedureResultFactory: a call per parameter set, each on its own copy.
#include "SQLEngine/Results/ETProcedureResultFactory.h"

#include <vector>

#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Results/ETProcedureResult.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/Results/ETRowCountResult.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "SQLEngine/Results/ETQueryResult.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETProcedureResultFactory::CallExecution : public ETResultFactory::Execution
    {
    public:
        CallExecution(ETProcedureResultFactory* in_factory, quarn_uint32 in_numParamSets, bool in_anyMetadataChanged) :
            Execution(in_factory, in_numParamSets),
            m_factory(in_factory),
            m_anyMetadataChanged(in_anyMetadataChanged),
            m_collectRowCounts(in_factory->ReturnsRowCounts()),
            m_materializer(in_factory->CreateMaterializer())
        {
            QUARN_ASSERT(!m_materializer.IsNull());
            if (m_collectRowCounts)
            {
                m_rowCounts.Reset(
                    new ETRowCountResult(in_numParamSets, in_factory->AggregatesRowCounts(), &GetCallStatementInfo()));
            }
        }

        ~CallExecution() override
        {
            m_resultSets.clear();
            m_rowCounts.Reset();
            m_materializer.Reset();
        }

        void ExecuteCurrentParameterSet(quarn_uint32 in_paramSet, const std::vector<DSI::IParameterSource*>& in_inputs,
                                        const std::vector<DSI::IParameterSource*>& in_outputs,
                                        const DSIExtPushedParamMap* in_pushedData) override
        {
            QUARN_ASSERT(0 != in_paramSet && "in_currentParameterSet");
            QUARN_ASSERT(in_paramSet <= GetNumParamSets() && "in_currentParameterSet <= GetNumParameterSets()");
            AEProcedureCall* prepared = m_factory->m_call;
            const bool executedBefore = m_factory->IsExecutedBefore();
            m_factory->UpdateParameters(in_inputs, in_outputs, in_pushedData, !executedBefore || m_anyMetadataChanged,
                                        executedBefore, prepared);

            // The call always runs on a copy of the prepared tree.
            Support::AutoPtr<AEProcedureCall> clone(prepared->Clone());
            SetDataNeededAll(clone.Get());
            m_factory->Optimize(clone.Get());
            clone->Validate();
            SetDataNeededAll(clone.Get());

            Support::AutoPtr<ETStatement> statement = m_materializer->Materialize(clone.Get());
            ETProcedureCall* call = statement->GetAsProcedureCall();
            statement.Detach();
            m_factory->m_materializedCall = Support::SharedPtr<ETProcedureCall>(call);

            // Opening the procedure node runs the procedure.
            ETProcedure* procedure = call->GetProcedure();
            procedure->Open(ETRelationalExpr::Context::ForCursorType(DSI::DSI_FORWARD_ONLY));
            m_factory->LogETree(call);

            if (m_collectRowCounts)
            {
                ETRelationalExpr::Closer closer(*procedure);
                quarn_uint64 count = 0;
                const bool isKnown = procedure->GetRowCount(count);
                m_rowCounts->AddRowCount(in_paramSet - 1, count, isKnown);
            }
            else
            {
                m_resultSets.push_back(
                    {Support::AutoPtr<ETProcedureResult>(new ETProcedureResult(std::move(clone), m_factory->m_materializedCall)),
                     in_paramSet});
            }
            m_factory->SetExecutedBefore();
        }

        void MoveInto(DSI::DSIResults& io_results)
        {
            if (m_collectRowCounts)
            {
                QUARN_ASSERT(!m_rowCounts.IsNull() && "!result.IsNull()");
                ETRowCountResult::MoveInto(std::move(m_rowCounts), io_results);
                return;
            }
            for (Entry& entry : m_resultSets)
            {
                io_results.AddResult(std::move(entry.m_result), entry.m_paramSet);
            }
            m_resultSets.clear();
        }

    private:
        struct Entry
        {
            Support::AutoPtr<ETProcedureResult> m_result;
            quarn_uint32 m_paramSet;
        };

        ETProcedureResultFactory* m_factory;
        bool m_anyMetadataChanged;
        bool m_collectRowCounts;
        Support::AutoPtr<ETMaterializer> m_materializer;
        Support::AutoPtr<ETRowCountResult> m_rowCounts;
        std::vector<Entry> m_resultSets;
    };

    ETProcedureResultFactory::ETProcedureResultFactory(AEProcedureCall* in_call, DSIExtExecutorContext* in_context,
                                                       bool in_aggregateRowCounts, bool in_aggregateResultSets) :
        ETResultFactory(in_context, in_aggregateRowCounts, in_aggregateResultSets), m_call(in_call)
    {
        QUARN_ASSERT(in_call);
    }

    ETProcedureResultFactory::~ETProcedureResultFactory() = default;

    bool ETProcedureResultFactory::ReturnsRowCounts() const
    {
        DSI::IResult* declared = m_call->GetOperand()->GetCurrentResult();
        return (nullptr == declared) || (DSI::ROW_COUNT == declared->GetResultType());
    }

    Support::AutoPtr<DSI::IColumns> ETProcedureResultFactory::CreatePreparedResultMetadata()
    {
        if (ReturnsRowCounts())
        {
            return {};
        }
        return AEMetadataUtils::CreateRelationalColumnMetadata(m_call->GetOperand());
    }

    Support::quarn_wstring ETProcedureResultFactory::GetETreeLog()
    {
        if (m_materializedCall.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetETreeLog");
        }
        return PrintTree(m_materializedCall.Get());
    }

    Support::AutoPtr<ETResultFactory::Execution> ETProcedureResultFactory::CreateStatementExecution(
        quarn_uint32 in_numParamSets, bool in_anyMetadataChanged, DSIExtExecutionContext*)
    {
        if (0 == in_numParamSets)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Results of one set each are counted in 16 bits, as for queries.
        const bool isCoalesced = ReturnsRowCounts() ? AggregatesRowCounts() : false;
        if (!isCoalesced && (in_numParamSets > ETQueryResult::MAX_RESULT_SETS))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_OPT_FEAT_NOT_IMPL));
        }
        SetNumberOfParamSets(in_numParamSets);
        return Support::AutoPtr<Execution>(new CallExecution(this, in_numParamSets, in_anyMetadataChanged));
    }

    void ETProcedureResultFactory::MakeResults(Support::AutoPtr<Execution> in_execution, DSI::IParameterSetStatusSet*,
                                               DSI::DSIResults& io_results)
    {
        if (in_execution.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetResults");
        }
        static_cast<CallExecution*>(in_execution.Get())->MoveInto(io_results);
    }

    Support::AutoPtr<ETMaterializer> ETProcedureResultFactory::CreateMaterializer()
    {
        return Support::AutoPtr<ETMaterializer>(new ETQuarnMaterializer(GetExecutorContext()));
    }

    void ETProcedureResultFactory::Optimize(AEStatement* io_statement)
    {
        AEQuarnOptimizer optimizer(GetExecutorContext(), 1);
        optimizer.Optimize(io_statement);
    }
}
}
