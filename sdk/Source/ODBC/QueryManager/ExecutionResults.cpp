// The results of an execution: the outcome judged over all parameter sets,
// the leading zero row counts kept aside, and the walk to the next result.
#include "ODBC/QueryManager/ExecutionResults.h"

#include <vector>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/ExecutionContext.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;
using namespace Quarn::DSI;

namespace ExecutionResultsDetail
{
    quarn_uint32 ErBehaviour(Statement& in_statement)
    {
        const DSIPropertyValue value =
            in_statement.GetDSIStatement()->GetParentConnection()->GetProperty(DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR);
        return (value && (ATTR_UINT32 == value->GetAttributeType())) ? value->GetUInt32Value() : 0;
    }

    bool HasFailedSet(IParameterSetStatusSet& in_statuses)
    {
        const quarn_uint32 count = in_statuses.GetStatusSetCount();
        for (quarn_uint32 set = 1; set <= count; ++set)
        {
            if (DSI_PARAM_SET_ERROR == in_statuses.GetStatus(set))
            {
                return true;
            }
        }
        return false;
    }

    /// The states of a set that failed for the link, not for its values: the
    /// connection or the node lost (08S01), the time-out (HYT00), a cancel
    /// (HY008). Rows of the sets that went with such a failure may or may
    /// not have been written.
    const std::vector<SQLState>& ConnectionFailureStates()
    {
        static const std::vector<SQLState> states = {SQLState("08S01"), SQLState("HYT00"), SQLState("HY008")};
        return states;
    }
}

ExecutionResults::ExecutionResults(Statement& in_statement, ExecutionContext& in_context)
    : m_statement(in_statement), m_context(in_context)
{
}

ExecutionResults::~ExecutionResults() = default;

SQLRETURN ExecutionResults::JudgeParameterSets(IParameterSetStatusSet& in_statuses, quarn_uint32 in_applicationSets,
                                               bool in_isODBC2, quarn_uint32 in_behaviour, ILogger* in_log,
                                               bool in_isConnectionFailure)
{
    quarn_uint32 failed = 0;
    quarn_uint32 succeeded = 0;
    quarn_uint32 unused = 0;
    const quarn_uint32 count = in_statuses.GetStatusSetCount();
    for (quarn_uint32 set = 1; set <= count; ++set)
    {
        switch (in_statuses.GetStatus(set))
        {
            case DSI_PARAM_SET_ERROR:
                ++failed;
                break;
            case DSI_PARAM_SET_SUCCESS:
            case DSI_PARAM_SET_SUCCESS_WITH_INFO:
            case DSI_PARAM_SET_DIAG_UNAVAILABLE:
                ++succeeded;
                break;
            default:
                ++unused;
                break;
        }
    }
    if (0 == failed)
    {
        // A set the executor left unreported did not fail: failure is what
        // the executor says, with its records, never guessed from silence.
        return SQL_SUCCESS;
    }
    if (in_isConnectionFailure)
    {
        // The ODBC rule answers SQL_SUCCESS_WITH_INFO when some sets went
        // through, and loaders that read only the return code take that for
        // done. A set lost with the connection is no refusal of its values:
        // the statement did not do what it was asked, and its rows may be
        // half written. The statuses still say which sets went through.
        QUARN_LOG_ERROR(in_log, "Quarn::ODBC", "QueryExecutor", "CheckExecutionFailed", "%s",
                        "A parameter set failed with the connection, considering an error...");
        return SQL_ERROR;
    }
    if (in_isODBC2)
    {
        QUARN_LOG_ERROR(in_log, "Quarn::ODBC", "QueryExecutor", "CheckExecutionFailed", "%s",
                        "One or more parameter sets failed in ODBC 2.x mode, considering an error...");
        return SQL_ERROR;
    }
    if ((0 != unused) || (0 != succeeded))
    {
        // A failed set fails the call wherever it stood, the last one too:
        // the statement did not do what it was asked, and an application
        // (or a loader) that checks only the return code must see it. The
        // statuses still say which sets went through.
        QUARN_LOG_ERROR(in_log, "Quarn::ODBC", "QueryExecutor", "CheckExecutionFailed", "%s",
                        "A parameter set failed, considering an error...");
        return SQL_ERROR;
    }
    const bool multi = ((0 != (in_behaviour & 1)) || (count > 1)) && (in_applicationSets >= 2);
    if (multi)
    {
        if (0 != (in_behaviour & 2))
        {
            return SQL_SUCCESS_WITH_INFO;
        }
        QUARN_LOG_ERROR(in_log, "Quarn::ODBC", "QueryExecutor", "CheckExecutionFailed", "%s",
                        "No parameter sets succeeded for multi-parameter-set execution, considering an error...");
        return SQL_ERROR;
    }
    if (0 != (in_behaviour & 4))
    {
        return SQL_SUCCESS_WITH_INFO;
    }
    QUARN_LOG_ERROR(in_log, "Quarn::ODBC", "QueryExecutor", "CheckExecutionFailed", "%s",
                    "No parameter sets succeeded for non-multi-parameter-set execution, considering an error...");
    return SQL_ERROR;
}

SQLRETURN ExecutionResults::Initialize(IQueryExecutor& in_executor)
{
    in_executor.GetResults(m_walk);
    if (m_walk.IsNull())
    {
        QUARN_THROW(ODBCInternalException(u"InvalidExecResults"));
    }
    DiagManager& diagnostics = m_statement.GetDiagManager();
    const bool isODBC2 = (SQL_OV_ODBC2 == diagnostics.GetODBCVersion());
    const bool hasFailedSet =
        (m_context.m_sets.GetTotalNumParameterSets() >= 2) && ExecutionResultsDetail::HasFailedSet(m_context.m_statuses);
    if (hasFailedSet)
    {
        m_context.NoteFailedSets(diagnostics);
    }
    // One set's failure is the call's already, with its record first.
    const bool isConnectionFailure =
        hasFailedSet && diagnostics.LeadWithFirstRecordOf(ExecutionResultsDetail::ConnectionFailureStates());
    const SQLRETURN judged =
        JudgeParameterSets(m_context.m_statuses, m_context.m_sets.GetTotalNumParameterSets(), isODBC2,
                           ExecutionResultsDetail::ErBehaviour(m_statement), m_statement.GetLog(), isConnectionFailure);
    if (SQL_ERROR == judged)
    {
        if (hasFailedSet)
        {
            // The rows the sets that went through wrote stay countable
            // (SQL_DIAG_ROW_COUNT) although the call failed.
            if (IResult* result = m_walk->Next(&diagnostics, m_context.GetOutputs(), &m_context.m_statuses))
            {
                diagnostics.OnNewResult(result);
            }
        }
        m_walk.Reset();
        return SQL_ERROR;
    }

    // Keep the leading zero row counts aside; the first other result stays current.
    while (IResult* result = m_walk->Next(&diagnostics, m_context.GetOutputs(), &m_context.m_statuses))
    {
        quarn_uint64 rowCount = 0;
        if ((ROW_COUNT == result->GetResultType()) && result->TryGetRowCount(rowCount) && (0 == rowCount))
        {
            m_cached.push_back(result->GetExecutedSQLInfo());
            continue;
        }
        m_walkCurrent = result;
        break;
    }
    if (!m_cached.empty())
    {
        m_zeroRowCount.m_info = m_cached.front();
    }
    if (nullptr != m_walkCurrent)
    {
        m_state = STATE_MORE;
        return judged;
    }
    m_state = STATE_ONLY_CACHED;
    // Nothing but zero row counts (a searched UPDATE that touched no row):
    // ODBC 3 applications hear SQL_NO_DATA.
    if ((SQL_SUCCESS_WITH_INFO == judged) || (isODBC2 && !m_cached.empty()))
    {
        return judged;
    }
    return SQL_NO_DATA;
}

IResult* ExecutionResults::GetCurrentResult()
{
    if (!m_cached.empty())
    {
        return &m_zeroRowCount;
    }
    return (STATE_MORE == m_state) ? m_walkCurrent : nullptr;
}

bool ExecutionResults::GetCurrentResultParamSet(quarn_uint32& out_paramSet)
{
    return !m_walk.IsNull() && m_walk->GetCurrentResultParamSet(out_paramSet);
}

quarn_uint16 ExecutionResults::GetCount()
{
    quarn_uint64 count = 1;
    if (!m_walk.IsNull() && m_walk->GetResultCount(count))
    {
        return static_cast<quarn_uint16>(count);
    }
    return 1;
}

bool ExecutionResults::MoveToNextResult()
{
    if (!m_cached.empty())
    {
        m_cached.pop_front();
        if (!m_cached.empty())
        {
            m_zeroRowCount.m_info = m_cached.front();
            return true;
        }
        return STATE_MORE == m_state;
    }
    if (STATE_MORE != m_state)
    {
        return false;
    }
    {
        // Output values of the sets behind this result reach the application's buffers now.
        CriticalSectionLock apdLock(m_statement.GetAPD()->GetLock());
        CriticalSectionLock ipdLock(m_statement.GetIPD()->GetLock());
        m_context.AttachOutputs();
        try
        {
            m_walkCurrent = m_walk->Next(&m_statement.GetDiagManager(), m_context.GetOutputs(), &m_context.m_statuses);
        }
        catch (...)
        {
            m_context.DetachOutputs();
            throw;
        }
        m_context.DetachOutputs();
    }
    if (nullptr == m_walkCurrent)
    {
        m_state = STATE_ONLY_CACHED;
        return false;
    }
    return true;
}

void ExecutionResults::Reset()
{
    QUARN_THROW_INVALID_OPERATION("Reset");
}
