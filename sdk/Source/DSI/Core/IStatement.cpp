// What the statement interface itself implements: batch execution, on top of
// the statement's data engines, its connection and its warning listener.
//
// Each text runs on a data engine of its own as a direct execution without
// parameters.  Its failures never end the batch; they become the text's
// entry, together with every warning it posted, which the interceptor
// collects in place of the statement's listener while the batch runs.
// Statement texts go to the log only masked: a text that sets a password
// carries it as a literal.
#include "DSI/Core/IStatement.h"

#include "Core/BatchResult.h"
#include "Core/EmptyParamSetIter.h"
#include "Core/EmptyParamSetStatusSet.h"
#include "Core/InterceptingWarningListener.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIStatementTextMasker.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IDataEngine.h"
#include "DSI/Core/IDriver.h"
#include "DSI/Core/IEnvironment.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/AttributeData.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

namespace Quarn
{
namespace DSI
{
using Support::AutoPtr;
using Support::ErrorException;

namespace StatementBatchDetail
{
    const char* const LOG_NAMESPACE = "Quarn::DSI";
    const char* const LOG_CLASS = "IStatement";
    const char* const LOG_FUNCTION = "ExecuteBatch";

    /// DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL: this value lets the connection rewrite each text first.
    constexpr quarn_int32 NATIVE_SQL_REWRITE = 1;

    struct BatchSettings
    {
        bool m_stopOnError;
        quarn_int32 m_nativeSqlMode;
        quarn_int32 m_queryLogMode;
    };

    BatchSettings ReadSettings(IStatement& in_statement)
    {
        IConnection* connection = in_statement.GetParentConnection();
        // Outside the start-up span there is no installed driver; the
        // statement's own chain leads to the driver that made it.
        IDriver* driver = DSIDriverSingleton::GetInstance();
        if (nullptr == driver)
        {
            driver = connection->GetParentEnvironment()->GetParentDriver();
        }
        BatchSettings settings;
        // Only the lowest bit of the flag counts.
        settings.m_stopOnError = 0 != (connection->GetProperty(DSI_CONN_STOP_ON_ERROR)->GetUInt32Value() & 1);
        settings.m_nativeSqlMode = driver->GetProperty(DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL)->GetInt32Value();
        settings.m_queryLogMode = driver->GetProperty(DSI_DRIVER_QUERY_LOG_LEVEL)->GetInt32Value();
        return settings;
    }

    /// A log line never ends the batch; a failure to write it is traced.
    template <typename LogCall>
    void LogSwallowingFailure(const char* in_macroName, LogCall in_logCall)
    {
        try
        {
            in_logCall();
        }
        catch (...)
        {
            QUARN_TRACE(1, "Exception thrown during %s", in_macroName);
        }
    }

    /// Statement text as it may appear in a log; made only for a line that goes somewhere.
    std::string LoggableText(const quarn_wstring& in_text)
    {
        std::string masked;
        DSIStatementTextMasker::Mask(in_text).GetAsAnsiString(masked);
        return masked;
    }

    BatchResult::ResultKind ProcessResults(IQueryExecutor& in_executor, IParameterSetIter& in_outputs,
                                           IParameterSetStatusSet& in_statuses,
                                           InterceptingWarningListener& io_interceptor, quarn_uint64& out_rowCount)
    {
        AutoPtr<IQueryExecutorResults> results;
        in_executor.GetResults(results);
        QUARN_ASSERT(!results.IsNull());

        IResult* result = results->Next(&io_interceptor, &in_outputs, &in_statuses);
        if (nullptr == result)
        {
            QUARN_RAISE_DSI_ERROR(u"ExecuteBatchNoResults");
        }
        if (ROW_COUNT != result->GetResultType())
        {
            QUARN_RAISE_DSI_ERROR(u"ExecuteBatchResultSet");
        }

        BatchResult::ResultKind kind = BatchResult::ERRORS;
        // A text that posted anything is reported with what it posted, even
        // when it also has a count.
        if (!io_interceptor.HasCollected())
        {
            quarn_uint64 rowCount = 0;
            if (result->TryGetRowCount(rowCount))
            {
                kind = BatchResult::KNOWN_ROWCOUNT;
                out_rowCount = rowCount;
            }
            else
            {
                kind = BatchResult::UNKNOWN_ROWCOUNT;
            }
        }

        if (nullptr != results->Next(&io_interceptor, &in_outputs, &in_statuses))
        {
            QUARN_RAISE_DSI_ERROR(u"ExecuteBatchMultipleResults");
        }

        const DSIParamSetStatus status = in_statuses.GetStatus(1);
        QUARN_TRACE(2, "%d", static_cast<int>(status));
        if ((DSI_PARAM_SET_ERROR == status) && !io_interceptor.HasCollected())
        {
            // The batch entry must carry some reason for the failure.
            QUARN_RAISE_DSI_ERROR(u"ExecuteBatchUnknownError");
        }
        return kind;
    }

    BatchResult::ResultKind ExecuteStatementForBatch(IStatement& in_statement, const quarn_wstring& in_text,
                                                     InterceptingWarningListener& io_interceptor,
                                                     quarn_uint64& out_rowCount)
    {
        try
        {
            AutoPtr<IDataEngine> engine(in_statement.CreateDataEngine());
            QUARN_ASSERT(!engine.IsNull());
            engine->SetDirectExecution();
            // Declared after the engine: it is destroyed before the engine that made it.
            AutoPtr<IQueryExecutor> executor = engine->Prepare(in_text, DSI_PREPARE_PLAIN);
            QUARN_ASSERT(!executor.IsNull());

            if (0 != executor->GetNumParams())
            {
                QUARN_RAISE_DSI_ERROR(u"ExecuteBatchParameters");
            }

            EmptyParamSetIter inputs;
            EmptyParamSetIter outputs;
            EmptyParamSetStatusSet statuses;

            const DSIExecutionMode mode = executor->GetExecutionMode();
            if (DSI_EXECUTION_STREAMING != mode)
            {
                executor->FinalizePushedParamData();
            }
            executor->Execute(&io_interceptor, &inputs, &outputs, &statuses);
            if (DSI_EXECUTION_STREAMING == mode)
            {
                quarn_uint16 parameter = 0;
                quarn_unsigned_native request = 0;
                if (executor->GetNextPushedParamRequested(parameter, request))
                {
                    Support::quarn_abort(__func__, __FILE__, __LINE__, "%s",
                                         "A query without parameters may not return true from "
                                         "IQueryExecutor::GetNextPushedParamRequested()");
                }
                executor->FinalizePushedParamData();
            }
            return ProcessResults(*executor, outputs, statuses, io_interceptor, out_rowCount);
        }
        catch (...)
        {
            io_interceptor.Collect(ErrorException::GetCurrentExceptionAsErrorException());
            return BatchResult::ERRORS;
        }
    }
}

IStatement::IStatement() = default;

IStatement::~IStatement() = default;

AutoPtr<IBatchResult> IStatement::ExecuteBatch(const std::vector<quarn_wstring>& in_statements)
{
    using namespace StatementBatchDetail;

    AutoPtr<BatchResult> batch(new BatchResult(in_statements.size()));
    const BatchSettings settings = ReadSettings(*this);

    if (m_batchInterceptor.IsNull())
    {
        m_batchInterceptor.Reset(new InterceptingWarningListener(this));
    }
    InterceptingWarningListener& interceptor = *m_batchInterceptor;
    interceptor.Attach();
    try
    {
        bool stop = false;
        for (std::vector<quarn_wstring>::size_type position = 0; !stop && (position < in_statements.size());
             ++position)
        {
            quarn_wstring text = in_statements[position];
            if (NATIVE_SQL_REWRITE == settings.m_nativeSqlMode)
            {
                LogSwallowingFailure("DEBUG_LOG", [&] {
                    if (Support::ShouldLog(GetLog(), Support::LOG_DEBUG))
                    {
                        QUARN_LOG_DEBUG(GetLog(), LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION,
                                        "Query before IConnection::ToNativeSql: %s", LoggableText(text).c_str());
                    }
                });
                quarn_wstring nativeText;
                GetParentConnection()->ToNativeSql(text, nativeText);
                text = nativeText;
            }
            if (DSI_QUERY_LOG_EACH_TEXT == settings.m_queryLogMode)
            {
                LogSwallowingFailure("INFO_LOG", [&] {
                    if (Support::ShouldLog(GetLog(), Support::LOG_INFO))
                    {
                        QUARN_LOG_INFO(GetLog(), LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, "Executing query: %s",
                                       LoggableText(text).c_str());
                    }
                });
            }

            quarn_uint64 rowCount = 0;
            const BatchResult::ResultKind kind = ExecuteStatementForBatch(*this, text, interceptor, rowCount);
            LogSwallowingFailure("DEBUG_LOG", [&] {
                QUARN_LOG_DEBUG(GetLog(), LOG_NAMESPACE, LOG_CLASS, LOG_FUNCTION, "Result for statement %d is %s(%llu)",
                                static_cast<int>(position), BatchResult::GetKindName(kind),
                                static_cast<unsigned long long>(rowCount));
            });

            switch (kind)
            {
                case BatchResult::KNOWN_ROWCOUNT:
                    batch->AddRowCount(rowCount, true);
                    break;
                case BatchResult::UNKNOWN_ROWCOUNT:
                    batch->AddRowCount(0, false);
                    break;
                case BatchResult::ERRORS:
                {
                    std::vector<ErrorException> errors;
                    interceptor.TakeCollected(errors);
                    batch->AddErrors(errors);
                    stop = settings.m_stopOnError;
                    break;
                }
                default:
                    QUARN_INVALID_ENUM(kind);
            }
            // The warnings of a text that has a count go where they would
            // have gone without a batch.
            interceptor.ForwardCollected();
        }
    }
    catch (...)
    {
        interceptor.Detach();
        throw;
    }
    interceptor.Detach();
    batch->Finish();
    return AutoPtr<IBatchResult>(std::move(batch));
}
}
}
