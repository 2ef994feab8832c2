// ETResultSetFactory: one tree per parameter set.
#include "SQLEngine/Results/ETResultSetFactory.h"

#include "SQLEngine/AEOptimizer/AEQuarnOptimizer.h"

#include "DSI/Core/ConnectionLockOffer.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Client/DSIResults.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"
#include "SQLEngine/Results/ETQueryResult.h"
#include "SQLEngine/Results/ETResult.h"
#include "SQLEngine/Results/ETResultSet.h"
#include "SQLEngine/ETree/ETTreeLog.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETResultSetFactory::QueryExecution : public ETResultFactory::Execution
    {
    public:
        QueryExecution(ETResultSetFactory* in_factory, quarn_uint32 in_numParamSets, bool in_anyMetadataChanged) :
            Execution(in_factory, in_numParamSets),
            m_factory(in_factory),
            m_anyMetadataChanged(in_anyMetadataChanged),
            m_materializer(in_factory->CreateMaterializer()),
            m_result(new ETQueryResult(in_factory->AggregatesResultSets()))
        {
            QUARN_ASSERT(!m_materializer.IsNull());
        }

        ~QueryExecution() override
        {
            m_result.Reset();
            m_materializer.Reset();
        }

        void ExecuteCurrentParameterSet(quarn_uint32 in_paramSet, const std::vector<DSI::IParameterSource*>& in_inputs,
                                        const std::vector<DSI::IParameterSource*>& in_outputs,
                                        const DSIExtPushedParamMap* in_pushedData) override
        {
            QUARN_ASSERT(0 != in_paramSet);
            AEQuery* prepared = m_factory->m_query;
            // A description that changed since the last execution is taken
            // afresh, so a value is never read as the type of an earlier one.
            const bool executedBefore = m_factory->IsExecutedBefore();
            m_factory->UpdateParameters(in_inputs, in_outputs, in_pushedData, !executedBefore || m_anyMetadataChanged,
                                        executedBefore, prepared);

            // Every set runs on a copy of its own, so no set sees what the
            // optimizer rewrote for another and a failed pass leaves the
            // prepared tree whole; only one directly executed set may use it.
            const bool usePrepared = m_factory->IsDirectExecution() && (1 == GetNumParamSets());
            Support::AutoPtr<AEQuery> clone;
            AEQuery* tree = prepared;
            if (usePrepared)
            {
                prepared->ResetMaterializationState();
            }
            else
            {
                clone.Reset(prepared->Clone());
                tree = clone.Get();
            }

            SetDataNeededAll(tree);
            m_factory->Optimize(tree, GetNumParamSets());
            tree->Validate();
            SetDataNeededAll(tree);

            Support::AutoPtr<ETStatement> statement = m_materializer->Materialize(tree);
            ETQuery* query = statement->GetAsQuery();
            statement.Detach();
            m_factory->m_materializedQuery = Support::SharedPtr<ETQuery>(query);
            m_factory->LogETree(query);

            Support::AutoPtr<ETResultSet> resultSet(new ETResultSet(tree, !usePrepared, m_factory->m_materializedQuery));
            clone.Detach();
            m_result->AddResult(std::move(resultSet), in_paramSet);
            m_factory->SetExecutedBefore();
        }

        Support::AutoPtr<ETQueryResult> TakeResult() { return std::move(m_result); }

    private:
        ETResultSetFactory* m_factory;
        bool m_anyMetadataChanged;
        Support::AutoPtr<ETMaterializer> m_materializer;
        Support::AutoPtr<ETQueryResult> m_result;
    };

    ETResultSetFactory::ETResultSetFactory(AEQuery* in_query, DSIExtExecutorContext* in_context,
                                           bool in_aggregateRowCounts, bool in_aggregateResultSets) :
        ETResultFactory(in_context, in_aggregateRowCounts, in_aggregateResultSets), m_query(in_query)
    {
        QUARN_ASSERT(in_query);
    }

    ETResultSetFactory::~ETResultSetFactory() = default;

    Support::AutoPtr<DSI::IColumns> ETResultSetFactory::CreatePreparedResultMetadata()
    {
        return AEMetadataUtils::CreateRelationalColumnMetadata(m_query->GetOperand());
    }

    Support::quarn_wstring ETResultSetFactory::GetETreeLog()
    {
        if (m_materializedQuery.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetETreeLog");
        }
        return PrintTree(m_materializedQuery.Get());
    }

    Support::AutoPtr<ETResultFactory::Execution> ETResultSetFactory::CreateStatementExecution(
        quarn_uint32 in_numParamSets, bool in_anyMetadataChanged, DSIExtExecutionContext*)
    {
        if (0 == in_numParamSets)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (!AggregatesResultSets() && (in_numParamSets > ETQueryResult::MAX_RESULT_SETS))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_OPT_FEAT_NOT_IMPL));
        }
        SetNumberOfParamSets(in_numParamSets);
        return Support::AutoPtr<Execution>(new QueryExecution(this, in_numParamSets, in_anyMetadataChanged));
    }

    void ETResultSetFactory::MakeResults(Support::AutoPtr<Execution> in_execution, DSI::IParameterSetStatusSet*,
                                         DSI::DSIResults& io_results)
    {
        if (in_execution.IsNull())
        {
            QR_THROW_INVALID_OPERATION("GetResults");
        }
        QueryExecution* execution = static_cast<QueryExecution*>(in_execution.Get());
        Support::AutoPtr<ETQueryResult> result = execution->TakeResult();
        // The execution sends the query's first requests and waits for its
        // first row: a read that fails before it fails here, where an
        // application looks for the failure, not at a fetch that could pass
        // for the end of an empty result.  A later page's failure is a
        // fetch's.  What follows the build is the statement's own, as a
        // fetch's work is: the connection's other statements go on while the
        // node answers, or does not.
        DSI::ConnectionLockOffer::LetGoBeforeWait();
        result->ReadFirstRow();
        ETQueryResult::MoveInto(std::move(result), io_results);
    }

    Support::AutoPtr<ETMaterializer> ETResultSetFactory::CreateMaterializer()
    {
        return Support::AutoPtr<ETMaterializer>(new ETQuarnMaterializer(GetExecutorContext()));
    }

    void ETResultSetFactory::Optimize(AEStatement* io_statement, quarn_uint32 in_parameterSetCount)
    {
        AEQuarnOptimizer optimizer(GetExecutorContext(), in_parameterSetCount);
        optimizer.Optimize(io_statement);
    }
}
}
