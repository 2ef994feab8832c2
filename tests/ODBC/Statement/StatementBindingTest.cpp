// Binding columns and parameters: the refusals of SQLBindCol and
// SQLBindParameter and what a parameter binding writes into the APD and the
// IPD.  The built-in C-to-SQL table decides which pairs bind.
#include <string>

#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"

using namespace QuarnOdbcTest;

namespace StatementBindingTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    namespace CDesc = Quarn::ODBC::CInterfaceDescriptor;
    using namespace Quarn::Support;

    // Gives each test a connected statement, binds on it and reads the outcome back from the
    // descriptor and the diagnostics. The tests bind through the statement, look up its IPD for
    // what a binding wrote, and compare the SQLSTATEs it left. Within a test the one statement
    // keeps its bindings from call to call, so the order of the calls and the parameter numbers
    // matter.
    class StatementBindingTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            // A fatal failure in SetUp keeps the test body from running, so no test goes on
            // without a connection. The connection comes first because ODBC allocates statements
            // only on a connected handle.
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        // The indicator is a member because ODBC keeps its address after the bind; a local here
        // would leave the binding with a dangling pointer. Calls that name no parameter bind
        // number 1 and so replace its earlier binding.
        SQLRETURN BindParameter(SQLSMALLINT in_ioType, SQLSMALLINT in_cType, SQLSMALLINT in_sqlType,
                                SQLULEN in_columnSize, SQLSMALLINT in_digits, SQLPOINTER in_value,
                                SQLLEN in_bufferLength, SQLUSMALLINT in_parameter = 1)
        {
            return CD::SQLBindParameter(m_stmt, in_parameter, in_ioType, in_cType, in_sqlType, in_columnSize,
                                        in_digits, in_value, in_bufferLength, &m_indicator);
        }

        SQLLEN IpdField(SQLSMALLINT in_record, SQLSMALLINT in_field)
        {
            SQLHDESC ipd = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(m_stmt, SQL_ATTR_IMP_PARAM_DESC, &ipd, 0, nullptr));
            // Starts at zero because a narrower field may write only part of it. Callers cast to
            // SQLSMALLINT for fields of that width; lengths are compared whole.
            SQLLEN value = 0;
            EXPECT_EQ(SQL_SUCCESS, CDesc::SQLGetDescFieldW(ipd, in_record, in_field, &value, sizeof(value), nullptr));
            return value;
        }

        std::string StmtStates() { return States(SQL_HANDLE_STMT, m_stmt); }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
        SQLLEN m_indicator = 0;
    };
}

using namespace StatementBindingTestDetail;

// The rows run in order on one statement. A row expecting no state after a refused one also shows
// that the new call cleared the old diagnostics.
TEST_F(StatementBindingTest, ColumnBindingsAndTheirRefusals)
{
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    struct Case
    {
        SQLUSMALLINT m_column;
        SQLSMALLINT m_cType;
        bool m_hasBuffer;
        SQLLEN m_length;
        const char* m_state;
    };
    // The same unknown type is refused with a buffer and accepted without one. The last two rows
    // bind column 1 and then unbind it again.
    const Case cases[] = {
        {0, SQL_C_SLONG, true, 4, "HYC00"},
        {1, 12345, true, 4, "HYC00"},
        // An unknown type without a buffer only unbinds.
        {1, 12345, false, 4, ""},
        {1, SQL_C_CHAR, true, -1, "HY090"},
        {1, SQL_C_SLONG, true, 4, ""},
        {1, SQL_C_SLONG, false, 0, ""},
    };
    for (const Case& c : cases)
    {
        const SQLRETURN rc =
            CD::SQLBindCol(m_stmt, c.m_column, c.m_cType, c.m_hasBuffer ? &value : nullptr, c.m_length, &indicator);
        // An empty state stands for plain SQL_SUCCESS, so SQL_SUCCESS_WITH_INFO fails the row too.
        EXPECT_EQ(std::string(c.m_state).empty() ? SQL_SUCCESS : SQL_ERROR, rc) << c.m_column << " " << c.m_cType;
        EXPECT_EQ(c.m_state, StmtStates()) << c.m_column << " " << c.m_cType;
    }
}

TEST_F(StatementBindingTest, ParameterRefusals)
{
    char buffer[16] = {};
    struct Case
    {
        SQLSMALLINT m_ioType;
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        bool m_hasBuffer;
        SQLLEN m_length;
        const char* m_state;
    };
    // The two output rows differ only in length: a null buffer said to hold 10 bytes is refused,
    // one of length 0 binds.
    const Case cases[] = {
        {SQL_PARAM_INPUT, 12345, SQL_VARCHAR, true, 16, "HY003"},
        {SQL_PARAM_INPUT, SQL_C_CHAR, 12345, true, 16, "HY004"},
        // No converter for the pair.
        {SQL_PARAM_INPUT, SQL_C_INTERVAL_DAY_TO_HOUR, SQL_INTEGER, true, 8, "07006"},
        {SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, false, 10, "HY009"},
        {SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, false, 0, ""},
        {SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, true, -2, "HY090"},
        {SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, true, 16, ""},
    };
    for (const Case& c : cases)
    {
        // Column size 10 and 0 digits stay the same for all rows, so a refusal comes from what the
        // row itself varies.
        const SQLRETURN rc =
            BindParameter(c.m_ioType, c.m_cType, c.m_sqlType, 10, 0, c.m_hasBuffer ? buffer : nullptr, c.m_length);
        EXPECT_EQ(std::string(c.m_state).empty() ? SQL_SUCCESS : SQL_ERROR, rc) << c.m_cType << " " << c.m_sqlType;
        EXPECT_EQ(c.m_state, StmtStates()) << c.m_cType << " " << c.m_sqlType;
    }
}

// The same two arguments land in different fields. DECIMAL (10, 2) gives precision 10 and scale 2;
// a timestamp of (23, 3) takes its precision from the digits, 3, not from the 23; VARCHAR 50 gives
// a length.
TEST_F(StatementBindingTest, TheIpdRecordTakesSizesByTheSqlTypesClass)
{
    char buffer[16] = {};
    // SQL_C_DEFAULT converts to every supported SQL type.
    ASSERT_EQ(SQL_SUCCESS, BindParameter(SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_DECIMAL, 10, 2, buffer, 16, 1));
    ASSERT_EQ(SQL_SUCCESS, BindParameter(SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_TYPE_TIMESTAMP, 23, 3, buffer, 16, 2));
    ASSERT_EQ(SQL_SUCCESS, BindParameter(SQL_PARAM_INPUT_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 50, 0, buffer, 16, 3));
    EXPECT_EQ(10, static_cast<SQLSMALLINT>(IpdField(1, SQL_DESC_PRECISION)));
    EXPECT_EQ(2, static_cast<SQLSMALLINT>(IpdField(1, SQL_DESC_SCALE)));
    EXPECT_EQ(3, static_cast<SQLSMALLINT>(IpdField(2, SQL_DESC_PRECISION)));
    EXPECT_EQ(50, IpdField(3, SQL_DESC_LENGTH));
    EXPECT_EQ(SQL_PARAM_INPUT_OUTPUT, static_cast<SQLSMALLINT>(IpdField(3, SQL_DESC_PARAMETER_TYPE)));
    // Record 0 addresses the descriptor's header, whose count is the highest bound record, here 3.
    EXPECT_EQ(3, static_cast<SQLSMALLINT>(IpdField(0, SQL_DESC_COUNT)));

    // A refused binding leaves no record behind.
    EXPECT_EQ(SQL_ERROR, BindParameter(SQL_PARAM_INPUT, SQL_C_INTERVAL_DAY_TO_HOUR, SQL_INTEGER, 10, 0, buffer, 8, 4));
    // A record created before the pair was refused would show here as a count of 4.
    EXPECT_EQ(3, static_cast<SQLSMALLINT>(IpdField(0, SQL_DESC_COUNT)));
}

TEST_F(StatementBindingTest, AnExactNumericsColumnSizeIsAPrecisionOfOneDigitOrMoreAndItsScaleAtMostThat)
{
    char buffer[40] = "12.5";
    // Parameter 1 is the baseline for the end of the test. The loop binds parameter 2, so (3, 1)
    // must still stand there afterwards.
    ASSERT_EQ(SQL_SUCCESS, BindParameter(SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 3, 1, buffer, sizeof(buffer)));
    struct Case
    {
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLULEN m_columnSize;
        SQLSMALLINT m_digits;
        const char* m_state; // "" when bound
    };
    // The rows sit on the limits: size 0 is refused whatever the C type, (2, 3) has a scale above
    // its precision, while (1, 1) has them equal and binds. 40000 does not fit an SQLSMALLINT
    // precision; cut to 16 bits it would read as -25536.
    const Case cases[] = {
        {SQL_C_NUMERIC, SQL_DECIMAL, 0, 0, "HY104"}, {SQL_C_CHAR, SQL_DECIMAL, 0, 0, "HY104"},
        {SQL_C_CHAR, SQL_NUMERIC, 0, 0, "HY104"},    {SQL_C_SLONG, SQL_NUMERIC, 0, 0, "HY104"},
        {SQL_C_CHAR, SQL_DECIMAL, 2, 3, "HY104"},    {SQL_C_NUMERIC, SQL_NUMERIC, 5, -1, "HY104"},
        {SQL_C_CHAR, SQL_DECIMAL, 40000, 2, "HY104"}, {SQL_C_CHAR, SQL_DECIMAL, 1, 1, ""},
        {SQL_C_NUMERIC, SQL_NUMERIC, 38, 0, ""},
    };
    for (const Case& c : cases)
    {
        const SQLRETURN rc = BindParameter(SQL_PARAM_INPUT, c.m_cType, c.m_sqlType, c.m_columnSize, c.m_digits, buffer,
                                           sizeof(buffer), 2);
        const std::string name = std::to_string(c.m_cType) + " into " + std::to_string(c.m_sqlType) + " (" +
                                 std::to_string(c.m_columnSize) + ", " + std::to_string(c.m_digits) + ")";
        EXPECT_EQ(('\0' == c.m_state[0]) ? SQL_SUCCESS : SQL_ERROR, rc) << name;
        EXPECT_EQ(c.m_state, StmtStates()) << name;
        // Only bound rows are read back: until the first of them succeeds, parameter 2 has no
        // record to read.
        if ('\0' == c.m_state[0])
        {
            EXPECT_EQ(static_cast<SQLSMALLINT>(c.m_columnSize), static_cast<SQLSMALLINT>(IpdField(2, SQL_DESC_PRECISION)))
                << name;
        }
    }
    // A refused size leaves the parameter's earlier binding as it was.
    EXPECT_EQ(SQL_ERROR, BindParameter(SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_NUMERIC, 0, 0, buffer, sizeof(buffer), 1));
    // The refused call asked for NUMERIC (0, 0), so a partial write would show in the type, the
    // precision or the scale.
    EXPECT_EQ(SQL_DECIMAL, static_cast<SQLSMALLINT>(IpdField(1, SQL_DESC_CONCISE_TYPE)));
    EXPECT_EQ(3, static_cast<SQLSMALLINT>(IpdField(1, SQL_DESC_PRECISION)));
    EXPECT_EQ(1, static_cast<SQLSMALLINT>(IpdField(1, SQL_DESC_SCALE)));
}

// DAY TO SECOND of size 18 with 6 digits has three further fields (9 characters) and a point with
// its digits (7), which leaves 18 - 9 - 7 = 2 leading digits. Size 16 leaves 0 and is refused.
TEST_F(StatementBindingTest, AnIntervalsColumnSizeGivesItsLeadingPrecision)
{
    char buffer[40] = {};
    struct Case
    {
        SQLSMALLINT m_sqlType;
        SQLULEN m_columnSize;
        SQLSMALLINT m_digits;
        SQLLEN m_leading; // 0: refused with HY104
    };
    // The column size counts the leading digits, three characters for each
    // further field and, with seconds of a precision above 0, the point and
    // its digits.
    const Case cases[] = {
        {SQL_INTERVAL_DAY, 3, 0, 3},
        {SQL_INTERVAL_DAY, 1, 0, 1},
        {SQL_INTERVAL_DAY, 0, 0, 0},
        {SQL_INTERVAL_YEAR_TO_MONTH, 5, 0, 2},
        {SQL_INTERVAL_YEAR_TO_MONTH, 3, 0, 0},
        {SQL_INTERVAL_DAY_TO_HOUR, 4, 0, 1},
        {SQL_INTERVAL_DAY_TO_MINUTE, 10, 0, 4},
        {SQL_INTERVAL_DAY_TO_MINUTE, 6, 0, 0},
        {SQL_INTERVAL_DAY_TO_SECOND, 11, 0, 2},
        {SQL_INTERVAL_DAY_TO_SECOND, 18, 6, 2},
        {SQL_INTERVAL_DAY_TO_SECOND, 16, 6, 0},
        {SQL_INTERVAL_HOUR_TO_MINUTE, 12, 0, 9},
        {SQL_INTERVAL_HOUR_TO_SECOND, 13, 3, 3},
        {SQL_INTERVAL_MINUTE_TO_SECOND, 5, 0, 2},
        {SQL_INTERVAL_SECOND, 9, 6, 2},
        {SQL_INTERVAL_SECOND, 7, 6, 0},
        // Nine digits fill a field: a larger size gives nine (and the IPD's size is that of nine).
        {SQL_INTERVAL_MONTH, 40, 0, 9},
    };
    for (const Case& c : cases)
    {
        const SQLRETURN rc =
            BindParameter(SQL_PARAM_INPUT, SQL_C_CHAR, c.m_sqlType, c.m_columnSize, c.m_digits, buffer, sizeof(buffer));
        const std::string name = std::to_string(c.m_sqlType) + " of size " + std::to_string(c.m_columnSize);
        // A refused row skips the descriptor checks, as parameter 1 may still hold the binding of
        // an earlier row.
        if (0 == c.m_leading)
        {
            EXPECT_EQ(SQL_ERROR, rc) << name;
            EXPECT_EQ("HY104", StmtStates()) << name;
            continue;
        }
        // Stops the test on failure; otherwise the checks below could read an earlier row's fields
        // as this one's.
        ASSERT_EQ(SQL_SUCCESS, rc) << name << " " << StmtStates();
        EXPECT_EQ(c.m_leading, IpdField(1, SQL_DESC_DATETIME_INTERVAL_PRECISION)) << name;
        // The month row asks for 40 but is held to nine digits. With no further fields its length
        // is 9 as well; the other bound rows keep the size they passed.
        const SQLULEN size = (SQL_INTERVAL_MONTH == c.m_sqlType) ? 9 : c.m_columnSize;
        EXPECT_EQ(size, static_cast<SQLULEN>(IpdField(1, SQL_DESC_LENGTH))) << name;
    }
}
