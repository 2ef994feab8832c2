// The cursor states after execution and their fetches: SQLFetch and
// SQLFetchScroll against the ODBC 2 block fetch SQLExtendedFetch, which do
// not mix on one cursor, the rowset size and row status of the block fetch,
// and SQLSetPos, which a forward-only cursor never performs.
#include <string>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"

using namespace QuarnOdbcTest;

namespace StatementFetchStatesTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;

    class StatementFetchStatesTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        SQLRETURN ExecDirect(const std::string& in_text)
        {
            Wide text(in_text);
            return CS::SQLExecDirectW(m_stmt, text.Get(), SQL_NTS);
        }

        SQLRETURN ExtendedFetch(SQLULEN* out_count = nullptr, SQLUSMALLINT* out_status = nullptr)
        {
            return CD::SQLExtendedFetch(m_stmt, SQL_FETCH_NEXT, 0, out_count, out_status);
        }

        SQLRETURN GetId(SQLINTEGER& out_id)
        {
            SQLLEN indicator = 0;
            return CS::SQLGetData(m_stmt, 1, SQL_C_SLONG, &out_id, 0, &indicator);
        }

        std::string StmtStates() { return States(SQL_HANDLE_STMT, m_stmt); }

        SQLINTEGER FirstNative()
        {
            const auto records = Records(SQL_HANDLE_STMT, m_stmt);
            return records.empty() ? 0 : records[0].m_native;
        }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };
}

using namespace StatementFetchStatesTestDetail;

TEST_F(StatementFetchStatesTest, TheBlockFetchAndTheScrollingFetchDoNotMix)
{
    // Before any execution the block fetch is out of sequence.
    EXPECT_EQ(SQL_ERROR, ExtendedFetch());
    EXPECT_EQ("HY010", StmtStates());

    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:2"));
    SQLULEN count = 99;
    EXPECT_EQ(SQL_SUCCESS, ExtendedFetch(&count));
    EXPECT_EQ(1u, count);
    SQLULEN row = 0;
    EXPECT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(1u, row);
    EXPECT_EQ(SQL_ERROR, CS::SQLFetch(m_stmt));
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_ERROR, CS::SQLFetchScroll(m_stmt, SQL_FETCH_NEXT, 0));
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_SUCCESS, ExtendedFetch(&count));
    EXPECT_EQ(SQL_NO_DATA, ExtendedFetch(&count));
    EXPECT_EQ(0u, count);
    // Past the end nothing can be read.
    SQLINTEGER id = -1;
    EXPECT_EQ(SQL_ERROR, GetId(id));
    EXPECT_EQ("24000", StmtStates());

    ASSERT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:2"));
    EXPECT_EQ(SQL_SUCCESS, CS::SQLFetch(m_stmt));
    EXPECT_EQ(SQL_ERROR, ExtendedFetch());
    EXPECT_EQ("HY010", StmtStates());
    EXPECT_EQ(SQL_SUCCESS, CS::SQLFetch(m_stmt));

    // Without a cursor there is nothing to fetch.
    ASSERT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("COUNT:3"));
    EXPECT_EQ(SQL_ERROR, ExtendedFetch());
    EXPECT_EQ("24000", StmtStates());
}

TEST_F(StatementFetchStatesTest, TheBlockFetchTakesTheRowsetSizeAndFillsTheRowStatus)
{
    ASSERT_EQ(SQL_SUCCESS, CS::SQLSetStmtAttrW(m_stmt, SQL_ROWSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0));
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:5"));
    // Guards around the array catch a write past its three entries.
    std::vector<SQLUSMALLINT> status(5, 77);
    SQLULEN count = 0;
    EXPECT_EQ(SQL_SUCCESS, ExtendedFetch(&count, status.data() + 1));
    EXPECT_EQ(3u, count);
    EXPECT_EQ((std::vector<SQLUSMALLINT>{77, SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, 77}), status);
    EXPECT_EQ(SQL_SUCCESS, ExtendedFetch(&count, status.data() + 1));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(SQL_ROW_SUCCESS, status[2]);
    EXPECT_EQ(SQL_ROW_NOROW, status[3]);
    EXPECT_EQ(77, status[4]);
    EXPECT_EQ(SQL_NO_DATA, ExtendedFetch(&count, status.data() + 1));
}

TEST_F(StatementFetchStatesTest, SetPosIsRefusedInEveryState)
{
    struct Step
    {
        const char* m_text; // null: keep the statement as it stands
        int m_fetches;
        const char* m_state;
        SQLINTEGER m_native; // 0: not checked
    };
    // Natives: 1700 no positioned operation on a forward-only cursor, 1313 not on a row.
    const Step steps[] = {
        {nullptr, 0, "HY010", 0},
        {"ROWS:1", 0, "24000", 0},
        {nullptr, 1, "HY109", 1700},
        {nullptr, 1, "HY109", 1313},
        {"COUNT:1", 0, "24000", 0},
    };
    for (const Step& step : steps)
    {
        if (nullptr != step.m_text)
        {
            CS::SQLCloseCursor(m_stmt);
            ASSERT_EQ(SQL_SUCCESS, ExecDirect(step.m_text)) << step.m_text;
        }
        for (int i = 0; i < step.m_fetches; ++i)
        {
            CS::SQLFetch(m_stmt);
        }
        EXPECT_EQ(SQL_ERROR, CD::SQLSetPos(m_stmt, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE)) << step.m_state;
        EXPECT_EQ(step.m_state, StmtStates());
        if (0 != step.m_native)
        {
            EXPECT_EQ(step.m_native, FirstNative()) << step.m_state;
        }
    }
}

TEST_F(StatementFetchStatesTest, TheDataAtExecutionCallsAreOutOfSequenceWithoutAnExecutionThatNeedsData)
{
    SQLPOINTER token = nullptr;
    EXPECT_EQ(SQL_ERROR, CD::SQLParamData(m_stmt, &token));
    EXPECT_EQ("HY010", StmtStates());
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    char piece[] = "x";
    EXPECT_EQ(SQL_ERROR, CD::SQLPutData(m_stmt, piece, 1));
    EXPECT_EQ("HY010", StmtStates());
}
