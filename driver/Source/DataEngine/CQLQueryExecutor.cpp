// The CQL executor's work: the text run once or prepared on the node, a
// statement without rows answered by a row count, cancellation, and no
// parameters of its own.
#include "DataEngine/CQLQueryExecutor.h"

#include "Core/Client/CassandraClient.h"
#include "Core/DSI/COError.h"
#include "Core/DSI/COStatement.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Core/IParameterSet.h"
#include "DSI/Core/DSIStatementTextMasker.h"
#include "DataEngine/COFallbackRefusal.h"
#include "DataEngine/CQLRequestErrors.h"
#include "DataEngine/CQLResultSet.h"
#include "DataEngine/CQLTextCleanup.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/IWarningListener.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

#include "cass.h"

#include <chrono>
#include <optional>
#include <thread>


namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* EXECUTOR_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* EXECUTOR_CLASS = "CQLQueryExecutor";

        // The text as it may reach a log: string literals after PASSWORD masked.
        std::string MaskedForLog(const Support::quarn_string& in_cql)
        {
            const Support::quarn_wstring wide(in_cql.data(), static_cast<quarn_int32>(in_cql.size()), Support::ENC_UTF8);
            return DSI::DSIStatementTextMasker::Mask(wide).GetAsAnsiString(Support::ENC_UTF8);
        }

        // Whether the refusal of a table made again is the node's ("Unknown
        // CF", its server error), not the client library's finding that a
        // prepared statement's markers changed.
        bool IsNodesUnknownTable(const Support::ErrorException& in_exception)
        {
            if (!IsCOError(in_exception, "COTableMadeAgain"))
            {
                return false;
            }
            const std::vector<Support::quarn_wstring>& parameters = in_exception.GetParameterTexts();
            return !parameters.empty() &&
                   (Support::NumberConverter::ConvertInt64ToWString(
                        static_cast<quarn_int64>(CASS_ERROR_SERVER_SERVER_ERROR)) == parameters[0]);
        }
    }

    CQLQueryExecutor::CQLQueryExecutor(Support::ILogger* in_log, CassandraClient* in_client,
                                       const Support::quarn_string& in_cql, bool in_prepare,
                                       DSI::IStatement* in_statement) :
        m_client(in_client),
        m_cql(in_cql),
        m_prepare(in_prepare),
        m_statement(in_statement),
        m_canceled(&m_ownCanceled),
        m_log(in_log)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "CQLQueryExecutor");
        if (std::atomic<bool>* canceled = StatementCancelFlag(in_statement))
        {
            m_canceled = canceled;
        }
        m_context.m_canceled = m_canceled;
        m_results.Clear();
        if (!m_prepare)
        {
            ExecuteQuery(m_cql);
            return;
        }
        QUARN_LOG_INFO(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "PrepareQuery", "%s", MaskedForLog(m_cql).c_str());
        m_isNonQuery = IsNonQuery(m_cql);
        if (m_isNonQuery)
        {
            m_context.m_session = m_client->GetSession();
            // The prepare is a request too: the query timeout bounds it.
            m_context.m_callDeadline = StatementDeadline(m_statement);
            RunClientRequest([&]() { m_client->PrepareStatement(m_cql, m_context); });
        }
        else
        {
            ExecuteQuery(m_cql);
            // The rows read now describe the result before any execution;
            // the first execution reads them again, as every later one does,
            // so that it sends its own request and answers what the node
            // holds then (a table dropped since the prepare fails it).
            m_hasUntakenOutcome = false;
        }
    }

    bool CQLQueryExecutor::IsNonQuery(const Support::quarn_string& in_cql)
    {
        const size_t start = in_cql.find_first_not_of("\t\n\v\f\r ");
        if (Support::quarn_string::npos == start)
        {
            return true;
        }
        return !(MatchesWordIgnoringCase(in_cql, start, "SELECT") || MatchesWordIgnoringCase(in_cql, start, "LIST"));
    }

    void CQLQueryExecutor::ExecuteQuery(const Support::quarn_string& in_cql)
    {
        QUARN_LOG_INFO(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "ExecuteQuery", "%s", MaskedForLog(in_cql).c_str());
        // Iterators over an earlier run's rows must not outlive them.
        m_context.m_elementIterator.Reset();
        m_context.m_rowIterator.Reset();
        m_context.m_session = m_client->GetSession();
        m_context.m_callDeadline = StatementDeadline(m_statement);
        if (!in_cql.empty() || !m_context.m_prepared)
        {
            RunRequest([&]() { m_client->ExecuteStatementDirect(in_cql, m_context); }, true);
            m_isNonQuery = IsNonQuery(in_cql);
        }
        else
        {
            RunRequest([&]() { m_client->ExecutePreparedStatement(m_context, true); }, false);
        }
        m_hasUntakenOutcome = true;

        if (!m_isNonQuery)
        {
            m_results.AddResult(Support::AutoPtr<DSI::IResult>(
                new CQLResultSet(&m_context, m_client, m_log, m_canceled, m_statement)));
            return;
        }
        Support::AutoPtr<DSI::DSISimpleRowCountResult> count(
            new DSI::DSISimpleRowCountResult(DSI::DSISimpleRowCountResult::UNKNOWN_ROW_COUNT));
        const size_t rows = m_context.m_result ? cass_result_row_count(m_context.m_result.Get()) : 0;
        if (0 != rows)
        {
            count->SetRowCount(static_cast<quarn_unsigned_native>(rows));
        }
        m_results.AddResult(Support::AutoPtr<DSI::IResult>(std::move(count)));
    }

    void CQLQueryExecutor::RunRequest(const std::function<void()>& in_request, bool in_sentAsItIs)
    {
        try
        {
            RunSentAgainPastTableChange(in_request, in_sentAsItIs);
        }
        catch (const Support::ErrorException& e)
        {
            if (PostSchemaNotAgreed(e, m_statement, m_log))
            {
                m_context.m_result.Reset();
                return;
            }
            const Support::quarn_string table = CounterUpdateTable(m_cql);
            if (table.empty())
            {
                throw;
            }
            // The CQL goes as it is, so the update that adds to a column (a
            // counter's, a list's) may have reached a node as the engine's
            // counter updates do, and is not sent again either.
            Support::ErrorException noted(e);
            AddCounterOutcomeUnknown(noted, Support::quarn_wstring(table.data(), static_cast<quarn_int32>(table.size()),
                                                                   Support::ENC_UTF8));
            throw noted;
        }
    }

    void CQLQueryExecutor::RunSentAgainPastTableChange(const std::function<void()>& in_request, bool in_sentAsItIs)
    {
        // CQL goes with its values in the text, parsed by the node against
        // the table it has: a node that met another client's DROP and
        // CREATE of the table half-way refuses the request for the old
        // table's id ("Unknown CF") before it applies any of it, and the
        // text sent again a moment later runs on the table there is then
        // (or is refused for its literals, or for a table that is not
        // there).  That the refusal comes before any mutation is the node's
        // and not known here for certain, so only a text whose second run
        // changes nothing the first did not is sent again: never a counter's
        // change, a list's addition in any form (in a batch or not) or a
        // conditional statement (whose second run would answer that it did
        // not apply).  A prepared statement is never sent again here: its
        // markers were described for the table it was prepared for, and the
        // client library's own refusal of a changed table says so at once.
        constexpr int SENDS_AGAIN = 5;
        const bool again = in_sentAsItIs && !IsSentOnceOnly(m_cql);
        const std::optional<std::chrono::steady_clock::time_point> deadline = m_context.m_callDeadline.GetAt();
        for (int sent = 0;; ++sent)
        {
            try
            {
                RunClientRequest(in_request);
                return;
            }
            catch (const Support::ErrorException& e)
            {
                if (!again || (sent >= SENDS_AGAIN) || !IsNodesUnknownTable(e) ||
                    m_canceled->load(std::memory_order_acquire))
                {
                    throw;
                }
                // The node applies the change within moments of refusing;
                // a pause that would reach the deadline ends with the
                // refusal instead, which says what the statement met.
                const auto pause = std::chrono::milliseconds(20 << sent);
                if (deadline && (std::chrono::steady_clock::now() + pause >= *deadline))
                {
                    throw;
                }
                QUARN_LOG_INFO(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "RunRequest",
                               "The node met a change of the table; sending the text again");
                std::this_thread::sleep_for(pause);
            }
        }
    }

    void CQLQueryExecutor::CancelExecute()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "CancelExecute");
        m_canceled->store(true, std::memory_order_release);
    }

    void CQLQueryExecutor::ClearCancel()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "ClearCancel");
        m_canceled->store(false, std::memory_order_release);
    }

    void CQLQueryExecutor::PopulateParameters(DSI::IParameterDescriptions*)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "PopulateParameters");
    }

    void CQLQueryExecutor::PushParamData(quarn_uint16, const void*, quarn_unsigned_native)
    {
        // CQL sent as it stands has no parameter markers: pushed data has
        // nowhere to go.
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "PushParamData");
    }

    void CQLQueryExecutor::FinalizePushedParamData()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "FinalizePushedParamData");
    }

    void CQLQueryExecutor::Execute(Support::IWarningListener*, DSI::IParameterSetIter* in_inputParams,
                                   DSI::IParameterSetIter*, DSI::IParameterSetStatusSet* in_paramStatuses)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "Execute");
        if ((nullptr != in_inputParams) && (nullptr != in_paramStatuses))
        {
            const quarn_uint32 sets = in_inputParams->GetParameterSetCount();
            for (quarn_uint32 set = 1; set <= sets; ++set)
            {
                in_paramStatuses->SetStatus(set, DSI::DSI_PARAM_SET_SUCCESS);
            }
        }
        try
        {
            if (m_prepare && m_isNonQuery)
            {
                m_results.Clear();
                ExecuteQuery(Support::quarn_string());
            }
            else if (!m_hasUntakenOutcome)
            {
                // The rows or the count of the run at creation went to an earlier
                // execution (whose cursor freed the rows): run the text again.
                m_results.Clear();
                ExecuteQuery(m_cql);
            }
        }
        catch (const Support::ErrorException& e)
        {
            if (!m_engineRefusal)
            {
                throw;
            }
            throw BothRefusals(*m_engineRefusal, e);
        }
        m_hasUntakenOutcome = false;
        // A cancel that came once the request had its answer did not stop
        // it; left set, it would fail the rows of an execution that went
        // through.
        m_canceled->store(false, std::memory_order_release);
    }

    DSI::IResults* CQLQueryExecutor::GetResults()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "GetResults");
        return &m_results;
    }

    quarn_uint16 CQLQueryExecutor::GetNumParams()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, EXECUTOR_NS, EXECUTOR_CLASS, "GetNumParams");
        return 0;
    }

    bool CQLQueryExecutor::GetNextPushedParamRequested(quarn_uint16&, quarn_unsigned_native&)
    {
        // Nothing is ever pushed while a CQL statement runs.
        QUARN_THROW_INVALID_OPERATION("GetNextPushedParamRequested");
    }
}
}
