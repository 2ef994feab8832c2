// The SQL engine's prepared statement: execution through a fresh execution
// context per Execute, pushed parameter data in both modes, and cancel.
#include "SQLEngine/DSIExt/DSIExtQueryExecutor.h"

#include "DSI/Core/IColumns.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/AETree/AEParameterAccess.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Results/ETResultFactoryHelper.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <cstring>
#include <limits>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    const char* const DQE_NS = "Quarn::SQLEngine";
    const char* const DQE_CLASS = "DSIExtQueryExecutor";

    // The interface's raw chunks carry no type; they are pieces of bytes.
    constexpr quarn_int16 DQE_UNTYPED_CHUNK = 0;

    constexpr quarn_uint32 DQE_MAX_PARAMS = 65535;

    // Marks the executor busy for as long as an execution step runs, so that
    // a cancel from another thread knows not to reset it under the step.
    class DqeRunningMark
    {
    public:
        explicit DqeRunningMark(std::atomic<bool>& io_flag) : m_flag(io_flag) { m_flag.store(true); }
        ~DqeRunningMark() { m_flag.store(false); }
        DqeRunningMark(const DqeRunningMark&) = delete;
        DqeRunningMark& operator=(const DqeRunningMark&) = delete;

    private:
        std::atomic<bool>& m_flag;
    };
}

    DSIExtQueryExecutor::DSIExtQueryExecutor(Support::AutoPtr<AEStatements> in_statements,
                                             Support::SharedPtr<DSIExtDataEngineContext> in_engineContext,
                                             Support::ILogger* in_log) :
        m_aeStatements(std::move(in_statements)), m_log(in_log), m_pushedParamMode(PUSH_PARAMS_BEFORE_EXECUTE)
    {
        if (m_aeStatements.IsNull() || in_engineContext.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_executorContext =
            Support::SharedPtr<DSIExtExecutorContext>(new DSIExtExecutorContext(in_engineContext, this, in_log));
        if (in_engineContext->GetProperty(DSIEXT_DATAENGINE_PUSH_PARAMS_DURING_EXECUTE)->GetWStringValue() ==
            quarn_wstring(u"Y"))
        {
            m_pushedParamMode = PUSH_PARAMS_DURING_EXECUTE;
        }
        DSIExtSqlDataEngine* dataEngine = DSIExtSqlDataEngine::OfContext(in_engineContext.Get());
        m_handlerFactory = dataEngine->CreateOperationHandlerFactory();
        m_defaultBehavior = dataEngine->CreateDefaultBehavior();
        m_executorContext->SetOperationHandlerFactory(m_handlerFactory.Get());
        m_executorContext->SetDefaultBehavior(m_defaultBehavior.Get());
    }

    DSIExtQueryExecutor::~DSIExtQueryExecutor()
    {
        m_executionContext.Reset();
        m_results.Reset();
    }

    void DSIExtQueryExecutor::PrepareResults()
    {
        const quarn_size_t count = m_aeStatements->GetCount();
        QUARN_ASSERT(count >= 1 && "numStatements >= 1");
        if (count > 1)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_resultFactory = CreateResultFactory(m_aeStatements->GetStatement(0));
        QUARN_ASSERT(!m_resultFactory.IsNull());
        m_prepareMetadata = m_resultFactory->CreatePreparedResultMetadata();
        // The engine names up to 65534 columns of a relation, ODBC counts
        // fewer of a result: a wider select list is refused here, when it is
        // prepared, rather than described with a negative count.
        if (!m_prepareMetadata.IsNull() && (m_prepareMetadata->GetColumnCount() > DSI::DSI_MAX_RESULT_COLUMNS))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED,
                                         Support::LocalizableStringVecBuilder(1)
                                             .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(
                                                 DSI::DSI_MAX_RESULT_COLUMNS))
                                             .GetParameters()));
        }
    }

    Support::AutoPtr<ETResultFactory> DSIExtQueryExecutor::CreateResultFactory(AEStatement* in_statement)
    {
        return ETResultFactoryHelper::CreateResultFactory(in_statement, m_executorContext.Get());
    }

    void DSIExtQueryExecutor::CancelExecute()
    {
        try
        {
            if ((PUSH_PARAMS_DURING_EXECUTE == m_pushedParamMode) && !m_isRunning.load())
            {
                ClearCancel();
                return;
            }
            // Before-execute mode, or an execution step running in the other
            // mode: only raise the flag, which the running step sees at its
            // next check; resetting the executor under it would pull its
            // execution context away.
            Support::CriticalSectionLock lock(m_lock);
            m_executorContext->SetCanceled(true);
            if (DSI::MemoryManager* memory = DSI::MemoryManager::GetInstance())
            {
                memory->NotifyMemoryReleased();
            }
            m_cacheManager.ReleaseWhenUnused();
        }
        catch (...)
        {
            QUARN_LOG_CURRENT_EXCEPTION(m_log, DQE_NS, DQE_CLASS, "CancelExecute");
        }
    }

    void DSIExtQueryExecutor::ClearCancel()
    {
        m_executorContext->SetCanceled(false);
        m_results.Reset();
        m_executionContext.Reset();
        m_pushedData.clear();
        m_paramsNeedingData.clear();
        m_pushedParamSet = 0;
        m_isExecuted = false;
    }

    bool DSIExtQueryExecutor::HasUnboundedCharacterData()
    {
        const Support::AttributeData* unbounded =
            m_executorContext->GetDataEngineContext()->GetProperty(DSIEXT_DATAENGINE_UNBOUNDED_CHARACTER_DATA);
        return (nullptr != unbounded) && (quarn_wstring(u"Y") == unbounded->GetWStringValue());
    }

    namespace
    {
        /// SELECT ?: the marker is an item of a select list (under the
        /// name it is given there, if any) that is a result; the select list
        /// of INSERT ... SELECT is not: its items go to the target columns.
        bool IsResultColumn(const AEParameter& in_parameter)
        {
            const AENode* list = in_parameter.GetParent();
            while ((nullptr != list) && (AE_NT_VX_RENAME == list->GetNodeType()))
            {
                list = list->GetParent();
            }
            const AENode* owner = (nullptr == list) ? nullptr : list->GetParent();
            const AENode* above = (nullptr == owner) ? nullptr : owner->GetParent();
            return (nullptr != owner) && (AE_NT_VALUELIST == list->GetNodeType()) &&
                   (AE_NT_RX_PROJECT == owner->GetNodeType()) &&
                   ((nullptr == above) || (AE_NT_STMT_INSERT != above->GetNodeType()));
        }
    }

    bool DSIExtQueryExecutor::BoundsValueLength(quarn_uint16 in_parameter)
    {
        if (!m_unboundedParametersKnown)
        {
            // Once: an execution replaces a parameter's type with the one
            // its source describes. A value bound as text of variable length
            // is held to what its target holds, not to its bound size: a
            // target of another type (a number, a date) takes the text the
            // conversion into it accepts, and character or binary data of a
            // data engine whose columns are unbounded has no limit. A marker
            // that is itself a column of the result has no target but that
            // column, which its binding describes.
            const bool unboundedData = HasUnboundedCharacterData();
            for (AEParameter* parameter : m_executorContext->GetDataEngineContext()->GetNonDefaultParameters())
            {
                const bool characterOrBinary = parameter->GetMetadata()->IsCharacterOrBinaryType();
                if (characterOrBinary ? unboundedData : !IsResultColumn(*parameter))
                {
                    m_unboundedParameters.insert(parameter->GetIndex());
                }
            }
            m_unboundedParametersKnown = true;
        }
        return 0 == m_unboundedParameters.count(in_parameter);
    }

    void DSIExtQueryExecutor::PopulateParameters(DSI::IParameterDescriptions* io_parameters)
    {
        DSIExtDataEngineContext* context = m_executorContext->GetDataEngineContext();
        const bool unboundedData = HasUnboundedCharacterData();
        for (AEParameter* parameter : context->GetNonDefaultParameters())
        {
            DescribeParameter(parameter, io_parameters, unboundedData);
        }
    }

    void DSIExtQueryExecutor::PushParamData(quarn_uint16 in_parameter, const void* in_chunk,
                                            quarn_unsigned_native in_chunkLength)
    {
        if (in_chunkLength > std::numeric_limits<quarn_uint32>::max())
        {
            QR_THROW(QRSqlErrorException(QR_ERR_PUSHED_PARAM_DATA_TOO_LARGE));
        }
        const quarn_uint32 paramSet = (0 == m_pushedParamSet) ? 1 : m_pushedParamSet;
        PushParamData(paramSet, in_parameter, DQE_UNTYPED_CHUNK, in_chunk, static_cast<quarn_uint32>(in_chunkLength));
    }

    void DSIExtQueryExecutor::PushParamData(quarn_uint32 in_paramSet, quarn_uint16 in_parameter,
                                            quarn_int16 in_sqlType, const void* in_chunk, quarn_uint32 in_chunkLength)
    {
        DSIExtPushedChunk chunk;
        chunk.m_sqlType = in_sqlType;
        chunk.m_length = in_chunkLength;
        // No bytes is a NULL; an empty value still has its (empty) array.
        if (nullptr != in_chunk)
        {
            chunk.m_data.Reset(new quarn_uint8[(0 == in_chunkLength) ? 1 : in_chunkLength]);
            if (0 != in_chunkLength)
            {
                std::memcpy(chunk.m_data.Get(), in_chunk, in_chunkLength);
            }
        }
        else if (0 != in_chunkLength)
        {
            QR_THROW_INVALID_ARGUMENT();
        }

        if (PUSH_PARAMS_DURING_EXECUTE == m_pushedParamMode)
        {
            m_pushedData[in_parameter].push_back(std::move(chunk));
            return;
        }
        DSIExtParameterCacheManager::Handle handle;
        {
            Support::CriticalSectionLock lock(m_lock);
            CheckAndThrowIfCanceled(*m_executorContext->GetCancelFlag());
            handle = m_cacheManager.CreateHandle();
        }
        handle.GetCache()[in_paramSet][in_parameter].push_back(std::move(chunk));
    }

    void DSIExtQueryExecutor::FinalizePushedParamData()
    {
        if (PUSH_PARAMS_DURING_EXECUTE == m_pushedParamMode)
        {
            FinalizeParamMap(m_pushedData);
            return;
        }
        DSIExtParameterCacheManager::Handle handle;
        {
            Support::CriticalSectionLock lock(m_lock);
            CheckAndThrowIfCanceled(*m_executorContext->GetCancelFlag());
            handle = m_cacheManager.CreateHandle();
        }
        for (auto& paramSet : handle.GetCache())
        {
            FinalizeParamMap(paramSet.second);
        }
    }

    void DSIExtQueryExecutor::FinalizeParamMap(DSIExtPushedParamMap& io_map)
    {
        for (auto& parameter : io_map)
        {
            FinalizeChunks(parameter.second);
        }
    }

    void DSIExtQueryExecutor::FinalizeChunks(DSIExtPushedChunkList& io_chunks)
    {
        if (io_chunks.empty())
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_PUSHED_PARAM_CONVERSION));
        }
        if (1 == io_chunks.size())
        {
            return;
        }
        const quarn_int16 sqlType = io_chunks.front().m_sqlType;
        quarn_uint64 total = 0;
        for (const DSIExtPushedChunk& chunk : io_chunks)
        {
            // A NULL is a whole value: no part of one joined with others.
            if ((chunk.m_sqlType != sqlType) || chunk.m_data.IsNull())
            {
                QR_THROW(QRSqlErrorException(QR_ERR_INVALID_PUSHED_PARAM_CONVERSION));
            }
            total += chunk.m_length;
        }
        Support::SqlDataTypeUtilities* types =
            m_executorContext->GetDataEngineContext()->GetStatement()->GetParentConnection()->GetSqlDataTypeUtilities();
        const bool mayArriveInParts = (DQE_UNTYPED_CHUNK == sqlType) || types->IsCharacterOrBinaryType(sqlType);
        if (!mayArriveInParts)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CANT_PUSH_FIXED_IN_PARTS));
        }
        if (total > std::numeric_limits<quarn_uint32>::max())
        {
            QR_THROW(QRSqlErrorException(QR_ERR_PUSHED_PARAM_DATA_TOO_LARGE));
        }

        DSIExtPushedChunk joined;
        joined.m_sqlType = sqlType;
        joined.m_length = static_cast<quarn_uint32>(total);
        joined.m_data.Reset(new quarn_uint8[(0 == total) ? 1 : total]);
        quarn_uint8* target = joined.m_data.Get();
        for (const DSIExtPushedChunk& chunk : io_chunks)
        {
            if (0 != chunk.m_length)
            {
                std::memcpy(target, chunk.m_data.Get(), chunk.m_length);
                target += chunk.m_length;
            }
        }
        io_chunks.clear();
        io_chunks.push_back(std::move(joined));
    }

    void DSIExtQueryExecutor::Execute(Support::IWarningListener* in_warningListener,
                                      DSI::IParameterSetIter* in_inputParams, DSI::IParameterSetIter* in_outputParams,
                                      DSI::IParameterSetStatusSet* in_paramStatuses)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, DQE_NS, DQE_CLASS, "Execute");
        DqeRunningMark running(m_isRunning);
        DSIExtParameterCacheManager::Handle cacheHandle;
        if (PUSH_PARAMS_BEFORE_EXECUTE == m_pushedParamMode)
        {
            Support::CriticalSectionLock lock(m_lock);
            CheckAndThrowIfCanceled(*m_executorContext->GetCancelFlag());
            cacheHandle = m_cacheManager.CreateHandle();
            m_cacheManager.ReleaseWhenUnused();
            // The walk the interface hands out borrows the results, so an
            // earlier execution's results may still be here: they are over.
            m_results.Reset();
            m_isExecuted = false;
        }
        else
        {
            ClearCancel();
        }
        m_executorContext->SetWarningListener(in_warningListener);

        try
        {
            m_executionContext.Reset();
            m_executionContext = Support::MakeAutoPtr<DSIExtExecutionContext>(
                m_executorContext.Get(), in_inputParams, in_outputParams,
                (PUSH_PARAMS_BEFORE_EXECUTE == m_pushedParamMode) ? &cacheHandle : nullptr, in_paramStatuses,
                m_resultFactory.Get(), in_warningListener);
            ContinueExecution();
            QUARN_ASSERT(!m_results.IsNull() || (PUSH_PARAMS_DURING_EXECUTE == m_pushedParamMode));
        }
        catch (...)
        {
            QUARN_LOG_DEBUG(m_log, DQE_NS, DQE_CLASS, "Execute", "%s", "Rethrowing current exception");
            m_executionContext.Reset();
            throw;
        }
    }

    void DSIExtQueryExecutor::ContinueExecution()
    {
        QUARN_ASSERT(nullptr != m_executionContext);
        QUARN_ASSERT(m_results.IsNull());
        Support::AutoPtr<DSI::DSIResults> results = m_executionContext->Execute();
        if (!results.IsNull())
        {
            m_results = std::move(results);
            m_executionContext.Reset();
            m_isExecuted = true;
            return;
        }
        QUARN_ASSERT(PUSH_PARAMS_DURING_EXECUTE == m_pushedParamMode);
    }

    void DSIExtQueryExecutor::TakeResults(Support::AutoPtr<DSI::IResults>& out_results, quarn_uint32& out_completionKind)
    {
        QUARN_ASSERT(m_isExecuted);
        QUARN_ASSERT(!m_results.IsNull());
        out_completionKind = 0;
        out_results = std::move(m_results);
    }

    quarn_uint16 DSIExtQueryExecutor::GetNumParams()
    {
        if (m_paramCount < 0)
        {
            const quarn_size_t count = m_executorContext->GetDataEngineContext()->GetNonDefaultParameters().size();
            if (count > DQE_MAX_PARAMS)
            {
                // Cut to 16 bits the count would describe a different statement.
                QR_THROW(QRSqlErrorException(QR_ERR_INVALID_NUM_PARAMS));
            }
            m_paramCount = static_cast<quarn_int32>(count);
        }
        return static_cast<quarn_uint16>(m_paramCount);
    }

    DSI::DSIExecutionMode DSIExtQueryExecutor::GetExecutionMode()
    {
        return (PUSH_PARAMS_DURING_EXECUTE == m_pushedParamMode) ? DSI::DSI_EXECUTION_STREAMING
                                                                 : DSI::DSI_EXECUTION_CLASSIC;
    }

    bool DSIExtQueryExecutor::GetNextPushedParamRequested(quarn_uint16& out_parameter,
                                                          quarn_unsigned_native& out_request)
    {
        quarn_uint32 paramSet = 0;
        const bool isRequested = GetNextPushedParamRequested(paramSet, out_parameter);
        if (isRequested)
        {
            out_request = paramSet;
        }
        return isRequested;
    }

    bool DSIExtQueryExecutor::GetNextPushedParamRequested(quarn_uint32& out_paramSet, quarn_uint16& out_parameter)
    {
        DqeRunningMark running(m_isRunning);
        for (;;)
        {
            if (m_isExecuted || (nullptr == m_executionContext))
            {
                return false;
            }
            if (0 == m_pushedParamSet)
            {
                m_pushedData.clear();
                m_pushedParamSet = m_executionContext->GetWaitingParameterSet();
                m_paramsNeedingData = m_executionContext->GetParametersNeedingData();
                if ((0 == m_pushedParamSet) || m_paramsNeedingData.empty())
                {
                    m_pushedParamSet = 0;
                    return false;
                }
                break;
            }
            m_paramsNeedingData.pop_back();
            if (!m_paramsNeedingData.empty())
            {
                break;
            }
            FinalizePushedParamData();
            m_pushedParamSet = 0;
            m_executionContext->SetPushedData(std::move(m_pushedData));
            m_pushedData.clear();
            ContinueExecution();
        }
        out_paramSet = m_pushedParamSet;
        out_parameter = m_paramsNeedingData.back();
        return true;
    }
}
}
