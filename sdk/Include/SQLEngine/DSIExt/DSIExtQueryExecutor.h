// DSIExtQueryExecutor: a statement prepared by the SQL engine.  It owns the
// algebraic statement, its result factory and the result columns known at
// prepare time; it describes the dynamic parameters, takes parameter data
// pushed before or during execution, runs every Execute through a fresh
// execution context, and carries the cancel entry points.
#pragma once

#include "DSI/Client/DSIResults.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IQueryExecutor.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/Core/DSIExtDefaultBehavior.h"
#include "SQLEngine/DSIExt/DSIExtExecutionContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/Core/DSIExtParameterCacheManager.h"
#include "SQLEngine/Results/ETResultFactory.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <atomic>
#include <set>
#include <vector>

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace SQLEngine
{
    class DSIExtDataEngineContext;

    enum DSIExtPushedParamMode : quarn_int32
    {
        PUSH_PARAMS_BEFORE_EXECUTE = 0,
        PUSH_PARAMS_DURING_EXECUTE = 1
    };

    class DSIExtQueryExecutor : public DSI::IQueryExecutor
    {
    public:
        DSIExtQueryExecutor(Support::AutoPtr<AEStatements> in_statements,
                            Support::SharedPtr<DSIExtDataEngineContext> in_engineContext, Support::ILogger* in_log);
        ~DSIExtQueryExecutor() override;

        DSIExtQueryExecutor(const DSIExtQueryExecutor&) = delete;
        DSIExtQueryExecutor& operator=(const DSIExtQueryExecutor&) = delete;

        /// Once, right after construction: the result factory and the result
        /// columns of the one statement.
        void PrepareResults();

        /// Never throws; may come from another thread while Execute runs.
        void CancelExecute() override;
        void ClearCancel() override;

        DSI::IColumns* GetPrepareMetadata() override { return m_prepareMetadata.Get(); }
        void PopulateParameters(DSI::IParameterDescriptions* io_parameters) override;
        /// False for a parameter typed as character or binary data when the
        /// data engine says such data has no length bound; taken from the
        /// types the parameters had at prepare, before an execution gives
        /// them the application's.
        bool BoundsValueLength(quarn_uint16 in_parameter) override;

        /// The interface's raw chunk: a piece of the parameter's value for
        /// the set being pushed (the first set before Execute).  It carries
        /// no type, so its pieces are joined as bytes.
        void PushParamData(quarn_uint16 in_parameter, const void* in_chunk,
                           quarn_unsigned_native in_chunkLength) override;

        /// A piece of the parameter's value for a set (from 1), of a value of
        /// the SQL type in_sqlType.
        void PushParamData(quarn_uint32 in_paramSet, quarn_uint16 in_parameter, quarn_int16 in_sqlType,
                           const void* in_chunk, quarn_uint32 in_chunkLength);

        /// Joins the pieces of every pushed parameter into one value.
        void FinalizePushedParamData() override;

        void Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputParams,
                     DSI::IParameterSetIter* in_outputParams, DSI::IParameterSetStatusSet* in_paramStatuses) override;

        using DSI::IQueryExecutor::GetResults;
        /// The results of the last execution; null before one completed.
        DSI::IResults* GetResults() override { return m_results.Get(); }

        /// Hands the results over (an execution must have completed);
        /// out_completionKind is always 0.
        void TakeResults(Support::AutoPtr<DSI::IResults>& out_results, quarn_uint32& out_completionKind);

        /// The parameters that do not take their default value.
        quarn_uint16 GetNumParams() override;

        DSI::DSIExecutionMode GetExecutionMode() override;
        DSIExtPushedParamMode GetPushedParamMode() const { return m_pushedParamMode; }

        /// The interface's form: out_request is the parameter set.
        bool GetNextPushedParamRequested(quarn_uint16& out_parameter, quarn_unsigned_native& out_request) override;

        /// After an Execute that returned without results: the set and the
        /// parameter whose data is wanted next; false once the execution is done.
        bool GetNextPushedParamRequested(quarn_uint32& out_paramSet, quarn_uint16& out_parameter);

        DSIExtExecutorContext* GetExecutorContext() const { return m_executorContext.Get(); }

    protected:
        /// The factory that runs the statement, by the statement's kind.
        virtual Support::AutoPtr<ETResultFactory> CreateResultFactory(AEStatement* in_statement);

    private:
        void ContinueExecution();
        void FinalizeChunks(DSIExtPushedChunkList& io_chunks);
        void FinalizeParamMap(DSIExtPushedParamMap& io_map);
        bool HasUnboundedCharacterData();

        Support::AutoPtr<AEStatements> m_aeStatements;
        Support::ILogger* m_log;
        Support::CriticalSection m_lock;
        Support::SharedPtr<DSIExtExecutorContext> m_executorContext;
        DSIExtParameterCacheManager m_cacheManager;
        Support::AutoPtr<DSIExtOperationHandlerFactory> m_handlerFactory;
        Support::AutoPtr<DSIExtDefaultBehavior> m_defaultBehavior;
        Support::AutoPtr<ETResultFactory> m_resultFactory;
        Support::AutoPtr<DSI::IColumns> m_prepareMetadata;
        std::vector<quarn_uint16> m_paramsNeedingData;
        DSIExtPushedParamMap m_pushedData;
        quarn_uint32 m_pushedParamSet = 0;
        quarn_int32 m_paramCount = -1;
        DSIExtPushedParamMode m_pushedParamMode;
        bool m_isExecuted = false;
        /// The parameters whose values no length bounds, once asked for.
        std::set<quarn_uint16> m_unboundedParameters;
        bool m_unboundedParametersKnown = false;
        std::atomic<bool> m_isRunning{false};
        Support::AutoPtr<DSI::DSIResults> m_results;
        Support::AutoPtr<DSIExtExecutionContext> m_executionContext;
    };
}
}
