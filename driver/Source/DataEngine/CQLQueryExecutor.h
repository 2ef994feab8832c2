// CQLQueryExecutor: a statement text sent to Cassandra as it stands, run at
// once or prepared on the server, whose outcome is a row set or a count.
#pragma once

#include <functional>

#include "Core/Client/StatementContext.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Core/IQueryExecutor.h"
#include "DSI/Core/IStatement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/quarn_string.h"

#include <atomic>
#include <optional>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class CassandraClient;

    class CQLQueryExecutor : public DSI::IQueryExecutor
    {
    public:
        // Without in_prepare the text runs here; with it a query still runs
        // here (its columns are then known before execution) and any other
        // text is only prepared on the server.  The statement (which may be
        // null) gives the query timeout of every request.
        CQLQueryExecutor(Support::ILogger* in_log, CassandraClient* in_client, const Support::quarn_string& in_cql,
                         bool in_prepare, DSI::IStatement* in_statement = nullptr);
        ~CQLQueryExecutor() override = default;

        // A request on the wire is given up ("OperationCanceled"), and the
        // rows of a query stop at the next one the application asks for.
        void CancelExecute() override;
        void ClearCancel() override;
        void PopulateParameters(DSI::IParameterDescriptions* io_parameters) override;
        void PushParamData(quarn_uint16 in_parameter, const void* in_chunk,
                           quarn_unsigned_native in_chunkLength) override;
        void FinalizePushedParamData() override;
        // The first execution takes what ran at creation (a query's rows, a
        // direct non-query's count); every later one runs the statement again.
        void Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputParams,
                     DSI::IParameterSetIter* in_outputParams, DSI::IParameterSetStatusSet* in_paramStatuses) override;
        using IQueryExecutor::GetResults;
        DSI::IResults* GetResults() override;
        quarn_uint16 GetNumParams() override;
        DSI::DSIExecutionMode GetExecutionMode() override { return DSI::DSI_EXECUTION_CLASSIC; }
        bool GetNextPushedParamRequested(quarn_uint16& out_parameter, quarn_unsigned_native& out_request) override;

        // Whether the text is neither a SELECT nor a LIST statement; an empty
        // text is one.
        static bool IsNonQuery(const Support::quarn_string& in_cql);

        // The SQL engine's refusal of a text sent as CQL in its stead: an
        // execution the node refuses too reports both (BothRefusals), as the
        // prepare would have.
        void KeepEngineRefusal(const Support::ErrorException& in_refusal) { m_engineRefusal.emplace(in_refusal); }

    private:
        void ExecuteQuery(const Support::quarn_string& in_cql);
        // The client request, its failures with the states of requests; a
        // schema change the nodes were not seen to agree on answers success
        // with the warning COSchemaNotAgreed on the statement.
        void RunRequest(const std::function<void()>& in_request, bool in_sentAsItIs);

        // The request, sent again a bounded number of times while the node
        // refuses it for a table made again by another client ("Unknown
        // CF"), within the call's deadline: only a text sent as it is
        // (in_sentAsItIs) whose second run changes nothing more.
        void RunSentAgainPastTableChange(const std::function<void()>& in_request, bool in_sentAsItIs);

        StatementContext m_context;
        CassandraClient* m_client;
        DSI::DSIResults m_results;
        Support::quarn_string m_cql;
        bool m_isNonQuery = true;
        bool m_prepare;
        // What ran at creation and no execution has taken yet.
        bool m_hasUntakenOutcome = false;
        DSI::IStatement* m_statement;
        // The statement's cancel flag, which SQLCancel sets even while the
        // text runs at creation; an own one without a driver statement.
        std::atomic<bool> m_ownCanceled{false};
        std::atomic<bool>* m_canceled;
        Support::ILogger* m_log;
        std::optional<Support::ErrorException> m_engineRefusal;
    };
}
}
