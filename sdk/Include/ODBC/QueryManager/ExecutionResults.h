// ExecutionResults: the results of one execution as the statement reads
// them.  Leading row counts of zero are kept aside (each with the statement
// it reports), so that an execution that produced nothing but zero row
// counts can answer SQL_NO_DATA; the data store's results follow them.  It
// also judges the execution over all parameter sets.
#pragma once

#include <deque>
#include <memory>

#include <sql.h>

#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Core/IQueryExecutor.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace ODBC
{
    struct ExecutionContext;
    class Statement;

    class ExecutionResults : public DSI::IResults
    {
    public:
        ExecutionResults(Statement& in_statement, ExecutionContext& in_context);
        ~ExecutionResults() override;

        /// Walks the data store's results up to the first that is not a zero
        /// row count; the execution's return code (SQL_ERROR when it failed).
        SQLRETURN Initialize(DSI::IQueryExecutor& in_executor);

        DSI::IResult* GetCurrentResult() override;
        bool GetCurrentResultParamSet(quarn_uint32& out_paramSet) override;
        quarn_uint16 GetCount() override;
        bool MoveToNextResult() override;
        /// The results are walked once: InvalidOperationException "Reset".
        void Reset() override;

        /// How the parameter sets went, as one code: SQL_ERROR when the
        /// execution is to be reported as failed, SQL_SUCCESS_WITH_INFO when
        /// some sets failed and others did not, else SQL_SUCCESS.
        /// in_behaviour is the data store's parameter-set error behaviour;
        /// in_isConnectionFailure says that a set failed because the
        /// connection or the node did (or the execution was cancelled or
        /// timed out), not because of its own values.
        static SQLRETURN JudgeParameterSets(DSI::IParameterSetStatusSet& in_statuses, quarn_uint32 in_applicationSets,
                                            bool in_isODBC2, quarn_uint32 in_behaviour, Support::ILogger* in_log,
                                            bool in_isConnectionFailure = false);

    private:
        /// The zero row count reported for a kept entry.
        class ZeroRowCountResult : public DSI::DSISimpleRowCountResult
        {
        public:
            ZeroRowCountResult() : DSI::DSISimpleRowCountResult(0) {}
            const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() override { return m_info; }
            DSI::ExecutedSQLInfo m_info;
        };

        enum ResultsState
        {
            STATE_NOT_INITIALIZED = 0,
            STATE_ONLY_CACHED = 1,
            STATE_MORE = 2
        };

        Statement& m_statement;
        ExecutionContext& m_context;
        ZeroRowCountResult m_zeroRowCount;
        std::deque<DSI::ExecutedSQLInfo> m_cached;
        Support::AutoPtr<DSI::IQueryExecutorResults> m_walk;
        DSI::IResult* m_walkCurrent = nullptr;
        ResultsState m_state = STATE_NOT_INITIALIZED;
    };
}
}
