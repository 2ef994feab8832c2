// The need-data states: naming each data-at-execution parameter with
// SQLParamData, sending its pieces with SQLPutData, finishing the execution,
// the calls refused meanwhile, and the ways out without finishing (cancel, a
// refused piece, a failed completion) back to the state the execution began
// in.  The execution that waits for data is the test's own; the statement,
// its states, the diagnostics and the connection's count are the driver's.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceConnection.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/QueryManager/NeedDataExecution.h"
#include "ODBC/QueryManager/QueryExecutor.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateNeedData.h"
#include "Support/AutoPtr.h"

using namespace QuarnOdbcTest;

namespace StatementNeedDataTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    namespace CC = Quarn::ODBC::CInterfaceConnection;
    using Quarn::ODBC::StatementStateNeedData;

    class FakeExecution : public Quarn::ODBC::NeedDataExecution
    {
    public:
        bool GetNextNeedDataPtr(SQLPOINTER& out_token) override
        {
            if (m_tokens.empty())
            {
                return false;
            }
            out_token = m_tokens.front();
            m_tokens.pop_front();
            return true;
        }

        void PutData(SQLPOINTER in_data, SQLLEN in_length) override
        {
            if (m_refusePieces)
            {
                throw std::runtime_error("piece refused");
            }
            m_pieces.emplace_back(static_cast<const char*>(in_data), static_cast<size_t>(in_length));
        }

        SQLRETURN CompleteExecution() override
        {
            ++m_completions;
            if ((SQL_ERROR != m_completion) && (nullptr != m_execute))
            {
                return m_execute->GetQueryExecutor().Execute();
            }
            return m_completion;
        }

        void Cancel(bool in_executing) override
        {
            EXPECT_FALSE(in_executing);
            ++m_cancels;
        }

        std::deque<SQLPOINTER> m_tokens;
        std::vector<std::string> m_pieces;
        bool m_refusePieces = false;
        SQLRETURN m_completion = SQL_SUCCESS;
        /// When set, the completion runs this query manager's execution.
        Quarn::ODBC::QueryManager* m_execute = nullptr;
        int m_completions = 0;
        int m_cancels = 0;
    };

    class StatementNeedDataTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            StoreConfig().m_parameters = 0;
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
            m_statement = Quarn::ODBC::Driver::GetInstanceUnlocked()->GetStatement(m_stmt);
        }

        /// What an execution that returned SQL_NEED_DATA leaves behind.
        void EnterNeedData(quarn_uint32 in_source)
        {
            m_statement->TransitionState(
                Quarn::Support::MakeAutoPtr<Quarn::ODBC::StatementState8>(*m_statement, in_source, m_execution));
        }

        SQLRETURN Put(const std::string& in_piece)
        {
            return CD::SQLPutData(m_stmt, const_cast<char*>(in_piece.data()), static_cast<SQLLEN>(in_piece.size()));
        }

        /// The connection refuses attribute changes while a statement needs data.
        bool ConnectionCountsNeedData()
        {
            const SQLRETURN rc =
                CC::SQLSetConnectAttrW(m_dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(5), 0);
            return (SQL_ERROR == rc) && ("HY010" == States(SQL_HANDLE_DBC, m_dbc));
        }

        /// "S1", "S2/S3" or "S4" from what the statement allows.
        std::string StateName()
        {
            SQLSMALLINT columns = 0;
            if (!SQL_SUCCEEDED(CS::SQLNumResultCols(m_stmt, &columns)))
            {
                return "S1";
            }
            // Without a cursor, an executed statement fetches into 24000, a prepared one is out of sequence.
            const SQLRETURN rc = CS::SQLFetch(m_stmt);
            const std::string state = StmtStates();
            return ((SQL_ERROR == rc) && ("24000" == state)) ? "S4"
                   : ((SQL_ERROR == rc) && ("HY010" == state)) ? "S2/S3"
                                                               : "fetch: " + state;
        }

        SQLRETURN Prepare(const std::string& in_text)
        {
            Wide text(in_text);
            return CS::SQLPrepareW(m_stmt, text.Get(), SQL_NTS);
        }

        std::string StmtStates() { return States(SQL_HANDLE_STMT, m_stmt); }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        Quarn::ODBC::Statement* m_statement = nullptr;
        FakeExecution m_execution;
    };
}

using namespace StatementNeedDataTestDetail;

TEST_F(StatementNeedDataTest, ParametersNamedPiecesSentAndTheExecutionFinished)
{
    int first = 0;
    int second = 0;
    m_execution.m_tokens = {&first, &second};
    EnterNeedData(StatementStateNeedData::FROM_EXEC_DIRECT);
    EXPECT_TRUE(ConnectionCountsNeedData());

    // S8: a piece before a parameter is named is out of sequence.
    EXPECT_EQ(SQL_ERROR, Put("x"));
    EXPECT_EQ("HY010", StmtStates());

    SQLPOINTER token = nullptr;
    EXPECT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
    EXPECT_EQ(&first, token);
    // S9: a piece must come first.
    EXPECT_EQ(SQL_ERROR, CD::SQLParamData(m_stmt, &token));
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_SUCCESS, Put("ab"));
    EXPECT_EQ(SQL_SUCCESS, Put("cd"));

    // S10 moves back to S9 for the second parameter.
    EXPECT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &token));
    EXPECT_EQ(&second, token);
    EXPECT_EQ(SQL_ERROR, CD::SQLParamData(m_stmt, nullptr));
    EXPECT_EQ(SQL_SUCCESS, Put("ef"));

    // Everything but the data calls, SQLCancel and SQLGetCursorName waits.
    SQLWCHAR name[32] = {};
    SQLSMALLINT nameLength = 0;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLGetCursorNameW(m_stmt, name, 32, &nameLength));
    SQLULEN value = 0;
    const std::vector<std::pair<const char*, SQLRETURN>> refused = {
        {"SQLFreeStmt", CI::SQLFreeStmt(m_stmt, SQL_CLOSE)},
        {"SQLGetStmtAttr", CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_CURSOR_TYPE, &value, 0, nullptr)},
        {"SQLSetStmtAttr", CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_CURSOR_TYPE,
                                               reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0)},
        {"SQLNumParams", CS::SQLNumParams(m_stmt, nullptr)},
        {"SQLFetch", CS::SQLFetch(m_stmt)},
        {"SQLBindCol", CD::SQLBindCol(m_stmt, 1, SQL_C_SLONG, &first, 4, nullptr)},
    };
    for (const auto& [call, rc] : refused)
    {
        EXPECT_EQ(SQL_ERROR, rc) << call;
    }
    EXPECT_EQ(0, m_execution.m_completions);

    EXPECT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, &token));
    EXPECT_EQ(1, m_execution.m_completions);
    EXPECT_EQ((std::vector<std::string>{"ab", "cd", "ef"}), m_execution.m_pieces);
    EXPECT_EQ("S4", StateName());
    EXPECT_FALSE(ConnectionCountsNeedData());
    EXPECT_EQ(0, m_execution.m_cancels);
}

TEST_F(StatementNeedDataTest, LeavingWithoutFinishingReturnsWhereTheExecutionBegan)
{
    enum Way
    {
        CANCEL_IN_S9,
        REFUSED_PIECE,
        FAILED_COMPLETION
    };
    struct Case
    {
        const char* m_name;
        Way m_way;
        bool m_prepared;
        const char* m_state;
    };
    const Case cases[] = {
        {"cancel, direct", CANCEL_IN_S9, false, "S1"},
        {"cancel, prepared", CANCEL_IN_S9, true, "S2/S3"},
        {"refused piece, direct", REFUSED_PIECE, false, "S1"},
        {"refused piece, prepared", REFUSED_PIECE, true, "S2/S3"},
        {"failed completion, direct", FAILED_COMPLETION, false, "S1"},
        {"failed completion, prepared", FAILED_COMPLETION, true, "S2/S3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        int token = 0;
        m_execution = FakeExecution();
        m_execution.m_tokens = {&token};
        if (c.m_prepared)
        {
            ASSERT_EQ(SQL_SUCCESS, Prepare("ROWS:1"));
        }
        EnterNeedData(c.m_prepared ? StatementStateNeedData::FROM_EXECUTE : StatementStateNeedData::FROM_EXEC_DIRECT);
        SQLPOINTER named = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &named));
        switch (c.m_way)
        {
            case CANCEL_IN_S9:
                EXPECT_EQ(SQL_SUCCESS, CS::SQLCancel(m_stmt));
                break;
            case REFUSED_PIECE:
                m_execution.m_refusePieces = true;
                EXPECT_EQ(SQL_ERROR, Put("ab"));
                EXPECT_EQ("HY000", StmtStates());
                EXPECT_EQ(1, m_execution.m_cancels);
                break;
            case FAILED_COMPLETION:
                m_execution.m_completion = SQL_ERROR;
                EXPECT_EQ(SQL_SUCCESS, Put("ab"));
                EXPECT_EQ(SQL_ERROR, CD::SQLParamData(m_stmt, &named));
                EXPECT_EQ(1, m_execution.m_cancels);
                break;
        }
        EXPECT_FALSE(ConnectionCountsNeedData());
        EXPECT_EQ(c.m_state, StateName());
        EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeStmt(m_stmt, SQL_CLOSE));
    }
}

TEST_F(StatementNeedDataTest, APreparedStatementRefusesCursorAttributesAsUnchangeableAndFinishesIntoACursor)
{
    int token = 0;
    m_execution.m_tokens = {&token};
    ASSERT_EQ(SQL_SUCCESS, Prepare("ROWS:2"));
    m_execution.m_execute = m_statement->GetQueryManager();
    EnterNeedData(StatementStateNeedData::FROM_EXECUTE);

    EXPECT_EQ(SQL_ERROR, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_CURSOR_TYPE,
                                             reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    EXPECT_EQ("HY011", StmtStates());
    EXPECT_EQ(SQL_ERROR,
              CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0));
    EXPECT_EQ("HY010", StmtStates());

    SQLPOINTER named = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, CD::SQLParamData(m_stmt, &named));
    ASSERT_EQ(SQL_SUCCESS, Put("ab"));
    ASSERT_EQ(SQL_SUCCESS, CD::SQLParamData(m_stmt, &named));
    // S5: the result set is open and fetches.
    EXPECT_EQ(SQL_SUCCESS, CS::SQLFetch(m_stmt));
    EXPECT_EQ(SQL_SUCCESS, CS::SQLFetch(m_stmt));
    EXPECT_EQ(SQL_NO_DATA, CS::SQLFetch(m_stmt));
}
