// The ANSI forms of the functions with text, called directly (the driver
// manager would otherwise convert in their place): cut texts with the full
// length in bytes and one 01004 record, fields that pass unconverted,
// attributes nobody knows, text that is not valid in the application's
// encoding, and bad lengths.
#include <cstring>
#include <string>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterfaceAnsi.h"
#include "ODBC/CInterface/CInterfaceStatement.h"

using namespace QuarnOdbcTest;

namespace AnsiFormsTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CA = Quarn::ODBC::CInterfaceAnsi;

    // Every test here starts with an open connection in m_dbc and one allocated statement in
    // m_stmt. The ASSERTs in SetUp matter: googletest skips the test body after a fatal failure
    // there, so no test runs on a null statement.
    class AnsiFormsTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            SQLCHAR input[] = "DRIVER={Test};Host=h;UID=u;PWD=secret";
            ASSERT_EQ(SQL_SUCCESS,
                      CA::SQLDriverConnect(m_dbc, nullptr, input, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
            // The connect has to come first. A statement asked of a connection that is not open is
            // refused with SQL_ERROR and 08003.
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        // The length goes through unchanged, so a test can pass a bad one or one shorter than the
        // text. The text is copied because the ODBC signature takes a pointer to non-const
        // characters, and the copy lives only until the call returns.
        SQLRETURN ExecDirect(const char* in_text, SQLINTEGER in_length = SQL_NTS)
        {
            std::string text(in_text);
            return CA::SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(text.data()), in_length);
        }

        std::string StmtStates() { return States(SQL_HANDLE_STMT, m_stmt); }

        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };

    // The result points into the string's own buffer, so it holds only while the string lives and
    // is not resized. That buffer ends in a zero, which is why callers may pass SQL_NTS with it.
    SQLCHAR* Narrow(std::string& io_text)
    {
        return reinterpret_cast<SQLCHAR*>(io_text.data());
    }
}

using namespace AnsiFormsTestDetail;

TEST_F(AnsiFormsTest, ColumnNamesAreCutWithTheirFullLength)
{
    ASSERT_EQ(SQL_SUCCESS, ExecDirect("ROWS:1"));
    struct Case
    {
        SQLSMALLINT m_bufferLength;
        SQLRETURN m_result;
        const char* m_name;
        const char* m_states;
    };
    // The buffer length includes the terminator. "name" needs 4 + 1 = 5 bytes, so 5 is the
    // smallest length without a warning; 4 leaves room for "nam", and 1 for the terminator alone.
    for (const Case& c : {Case{20, SQL_SUCCESS, "name", ""}, Case{5, SQL_SUCCESS, "name", ""},
                          Case{4, SQL_SUCCESS_WITH_INFO, "nam", "01004"}, Case{1, SQL_SUCCESS_WITH_INFO, "", "01004"}})
    {
        char name[32];
        // The fill leaves no zero in the buffer, so the text compares equal only if the driver
        // wrote the terminator itself.
        std::memset(name, 'x', sizeof(name));
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        EXPECT_EQ(c.m_result, CA::SQLDescribeCol(m_stmt, 2, reinterpret_cast<SQLCHAR*>(name), c.m_bufferLength,
                                                 &length, &type, &size, nullptr, nullptr))
            << c.m_bufferLength;
        EXPECT_STREQ(c.m_name, name);
        // The length is that of the whole name even when it was cut, so an application can
        // allocate length + 1 bytes and ask again. Type and size are delivered along with the
        // warning too.
        EXPECT_EQ(4, length);
        EXPECT_EQ(SQL_VARCHAR, type);
        EXPECT_EQ(20u, size);
        // The statement is shared by all four cases. The last two both expect a single 01004, so
        // the record of the previous call must be gone by then.
        EXPECT_EQ(c.m_states, StmtStates()) << "one record, however many times the text was asked for";
    }
    SQLSMALLINT length = 0;
    // A null buffer asks for the length only and does not count as a cut: SQL_SUCCESS, not
    // SQL_SUCCESS_WITH_INFO.
    EXPECT_EQ(SQL_SUCCESS, CA::SQLDescribeCol(m_stmt, 2, nullptr, 0, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(4, length) << "no buffer, still the length";

    char attribute[20] = {};
    SQLSMALLINT attributeLength = 0;
    EXPECT_EQ(SQL_SUCCESS, CA::SQLColAttribute(m_stmt, 2, SQL_DESC_NAME, attribute, sizeof(attribute),
                                               &attributeLength, nullptr));
    EXPECT_STREQ("name", attribute);
    EXPECT_EQ(4, attributeLength) << "bytes of the narrow text";
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              CA::SQLColAttribute(m_stmt, 2, SQL_DESC_NAME, attribute, 3, &attributeLength, nullptr));
    EXPECT_STREQ("na", attribute);
    EXPECT_EQ(4, attributeLength);
    EXPECT_EQ("01004", StmtStates());
    SQLLEN numeric = 0;
    // A numeric attribute comes back through the last argument, so the text buffer and its length
    // pointer may both be null.
    EXPECT_EQ(SQL_SUCCESS, CA::SQLColAttribute(m_stmt, 1, SQL_DESC_TYPE, nullptr, 0, nullptr, &numeric));
    EXPECT_EQ(SQL_INTEGER, numeric);
}

TEST_F(AnsiFormsTest, StatementTextAndCursorNames)
{
    // SQL_NTS (-3) is the one negative length with a meaning; -5 is refused before any text is
    // run.
    EXPECT_EQ(SQL_ERROR, ExecDirect("ROWS:1", -5));
    EXPECT_EQ("HY090", StmtStates());
    // With its full text this statement returns SQL_SUCCESS, as in the test above. SQL_NO_DATA
    // therefore shows that the driver stopped after four bytes and did not read on to the
    // terminator.
    EXPECT_EQ(SQL_NO_DATA, ExecDirect("ROWS:1", 4)) << "a length counts bytes: ROWS";
    std::string prepared("COUNT:2");
    EXPECT_EQ(SQL_SUCCESS, CA::SQLPrepare(m_stmt, Narrow(prepared), SQL_NTS));
    // SQLExecute takes no text and so needs no ANSI form; it runs what the ANSI prepare left on
    // the same statement.
    EXPECT_EQ(SQL_SUCCESS, CS::SQLExecute(m_stmt));

    // A name of four characters in six bytes of UTF-8: lengths count bytes, however little fits.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, m_stmt));
    // The cursor name is tried on a fresh statement, which carries nothing over from the prepared
    // and executed one.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
    std::string name("C\xC3\xBC\xC3\xBCr");
    ASSERT_EQ(SQL_SUCCESS, CA::SQLSetCursorName(m_stmt, Narrow(name), SQL_NTS)) << StmtStates();
    char buffer[16];
    SQLSMALLINT length = 0;
    // A real buffer with no room is a cut and warns, unlike a null buffer. Its content is not
    // looked at, since nothing has filled it yet.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CA::SQLGetCursorName(m_stmt, reinterpret_cast<SQLCHAR*>(buffer), 0, &length));
    EXPECT_EQ(6, length);
    // Four bytes hold three of text and the terminator. "C" takes one byte and the next character
    // two, so this cut falls exactly between characters.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CA::SQLGetCursorName(m_stmt, reinterpret_cast<SQLCHAR*>(buffer), 4, &length));
    EXPECT_STREQ("C\xC3\xBC", buffer);
    EXPECT_EQ(6, length);
    EXPECT_EQ(SQL_SUCCESS, CA::SQLGetCursorName(m_stmt, reinterpret_cast<SQLCHAR*>(buffer), 7, &length));
    EXPECT_EQ(name, std::string(buffer));
    SQLWCHAR wide[16] = {};
    EXPECT_EQ(SQL_SUCCESS, CS::SQLGetCursorNameW(m_stmt, wide, 16, &length));
    EXPECT_EQ(4, length) << "the wide form counts characters";

}

TEST_F(AnsiFormsTest, TextNotValidInTheEncodingIsRefusedWithItsByteOffset)
{
    // Every narrow text takes one way in: the SQL text of SQLPrepare and
    // SQLExecDirect, SQLNativeSql's, a catalog function's names, a cursor
    // name. A Latin-1 byte in UTF-8 text, a lone continuation byte and a
    // character cut short at the end each name the offset of their character.
    struct Case
    {
        const char* m_call;
        std::string m_text;
        const char* m_offset;
    };
    // Offsets count bytes from zero. SELECT, the space, the quote and "Gr" fill bytes 0 to 9, so
    // \xFC stands at 10. In the third text the two-byte character fills 8 and 9, and the
    // incomplete one is reported at its lead byte, 10, not where the missing byte was noticed.
    const Case cases[] = {
        {"SQLExecDirect", "SELECT 'Gr\xFC\xDF'", "10"},
        {"SQLPrepare", "SELECT 'ok' \x80", "12"},
        {"SQLPrepare", "SELECT '\xC3\xBC\xE4\xB8'", "10"},
        {"SQLNativeSql", "SELECT 'Gr\xFC\xDF'", "10"},
        {"SQLTables", "T\xE9", "1"},
        {"SQLSetCursorName", "ab\xFF\xFE", "2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_call) + " " + c.m_text);
        std::string text(c.m_text);
        SQLCHAR* bytes = Narrow(text);
        const std::string call(c.m_call);
        SQLRETURN rc = SQL_SUCCESS;
        // The diagnostics are read from the handle the call was made on. That is the statement
        // except for SQLNativeSql, which works on the connection and changes both variables below.
        SQLSMALLINT handleType = SQL_HANDLE_STMT;
        SQLHANDLE handle = m_stmt;
        if ("SQLExecDirect" == call)
        {
            rc = CA::SQLExecDirect(m_stmt, bytes, SQL_NTS);
        }
        else if ("SQLPrepare" == call)
        {
            // This branch passes an explicit byte count where the others use SQL_NTS, so both ways
            // of giving the length reach the check.
            rc = CA::SQLPrepare(m_stmt, bytes, static_cast<SQLINTEGER>(text.size()));
        }
        else if ("SQLNativeSql" == call)
        {
            char native[64];
            SQLINTEGER length = 0;
            rc = CA::SQLNativeSql(m_dbc, bytes, SQL_NTS, reinterpret_cast<SQLCHAR*>(native), sizeof(native), &length);
            handleType = SQL_HANDLE_DBC;
            handle = m_dbc;
        }
        else if ("SQLTables" == call)
        {
            rc = CA::SQLTables(m_stmt, nullptr, 0, nullptr, 0, bytes, SQL_NTS, nullptr, 0);
        }
        else
        {
            rc = CA::SQLSetCursorName(m_stmt, bytes, SQL_NTS);
        }
        EXPECT_EQ(SQL_ERROR, rc);
        // The statement serves several cases in turn, so a single 22018 also means that the record
        // of the case before has been cleared.
        EXPECT_EQ("22018", States(handleType, handle));
        const std::string message = Records(handleType, handle)[0].m_text;
        EXPECT_NE(std::string::npos, message.find("not valid")) << message;
        EXPECT_NE(std::string::npos, message.find(std::string("UTF-8: the character at byte offset ") + c.m_offset))
            << message;
    }
}

TEST_F(AnsiFormsTest, AttributesNobodyKnowsAreRefusedWithTheirNumber)
{
    SQLULEN value = 0;
    EXPECT_EQ(SQL_ERROR, CA::SQLGetStmtAttr(m_stmt, 99999, &value, 0, nullptr));
    // This is an ASSERT because the next line reads the first record, which exists only if the
    // state is there.
    ASSERT_EQ("HY092", StmtStates());
    EXPECT_NE(std::string::npos, Records(SQL_HANDLE_STMT, m_stmt)[0].m_text.find("99999"));
    EXPECT_EQ(SQL_ERROR, CA::SQLSetStmtAttr(m_stmt, 99999, &value, 0));
    EXPECT_EQ("HY092", StmtStates());
    EXPECT_EQ(SQL_ERROR, CA::SQLSetConnectAttr(m_dbc, 123456, nullptr, 0));
    ASSERT_EQ("HY092", States(SQL_HANDLE_DBC, m_dbc));
    EXPECT_NE(std::string::npos, Records(SQL_HANDLE_DBC, m_dbc)[0].m_text.find("123456"));

    // Numbers pass unconverted in both directions.
    EXPECT_EQ(SQL_SUCCESS, CA::SQLSetStmtAttr(m_stmt, SQL_ATTR_QUERY_TIMEOUT,
                                              reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(7)), 0));
    EXPECT_EQ(SQL_SUCCESS, CA::SQLGetStmtAttr(m_stmt, SQL_ATTR_QUERY_TIMEOUT, &value, 0, nullptr));
    EXPECT_EQ(7u, value);
    // The start value 7 is neither SQL_AUTOCOMMIT_ON nor SQL_AUTOCOMMIT_OFF, so a call that wrote
    // nothing would be noticed.
    SQLUINTEGER autocommit = 7;
    EXPECT_EQ(SQL_SUCCESS, CA::SQLGetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr));
    EXPECT_EQ(SQL_AUTOCOMMIT_ON, autocommit);
}

TEST_F(AnsiFormsTest, ConnectionStringsAndNativeSqlAreCutWithTheirFullLength)
{
    // SetUp left the connection open, and it must be closed before the handle can connect again.
    // In ODBC, disconnecting also drops the connection's statements, so m_stmt must not be used in
    // the rest of this test.
    ASSERT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
    std::string input("DRIVER={Test};Host=h;UID=u;PWD=secret");
    char output[12];
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CA::SQLDriverConnect(m_dbc, nullptr, Narrow(input), SQL_NTS,
                                                          reinterpret_cast<SQLCHAR*>(output), sizeof(output), &length,
                                                          SQL_DRIVER_NOPROMPT));
    EXPECT_EQ(11u, std::strlen(output));
    // The twelve bytes take 11 characters and the terminator. The exact full length is left open;
    // it only has to exceed what was written.
    EXPECT_GT(length, 11);
    EXPECT_EQ("01004", States(SQL_HANDLE_DBC, m_dbc));

    std::string sql("SELECT 1");
    char native[6];
    SQLINTEGER nativeLength = 0;
    // The connect above succeeded in spite of its warning, so the connection is usable here. Six
    // bytes hold "SELEC" and the terminator, while the reported length stays at the full 8.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CA::SQLNativeSql(m_dbc, Narrow(sql), SQL_NTS,
                                                      reinterpret_cast<SQLCHAR*>(native), sizeof(native),
                                                      &nativeLength));
    EXPECT_STREQ("SELEC", native);
    EXPECT_EQ(8, nativeLength);
}

TEST_F(AnsiFormsTest, InformationTextsGiveTheirLengthHoweverLittleFits)
{
    char full[64] = {};
    SQLSMALLINT length = 0;
    ASSERT_EQ(SQL_SUCCESS, CC::SQLGetInfo(m_dbc, SQL_DBMS_NAME, full, sizeof(full), &length));
    const SQLSMALLINT expected = static_cast<SQLSMALLINT>(std::strlen(full));
    // An empty name would let the checks on short buffers below pass without proving anything.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(expected, length);

    char untouched[4] = {'x', 'x', 'x', 0};
    length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, CC::SQLGetInfo(m_dbc, SQL_DBMS_NAME, untouched, 0, &length));
    EXPECT_STREQ("xxx", untouched) << "nothing written into no room";
    EXPECT_EQ(expected, length);
    length = 0;
    EXPECT_EQ(SQL_SUCCESS, CC::SQLGetInfo(m_dbc, SQL_DBMS_NAME, nullptr, 0, &length));
    EXPECT_EQ(expected, length) << "no buffer, still the length";
    // Room for the text and its terminator and not a byte more. The 'x' fill means the closing
    // zero has to come from the driver.
    std::vector<char> exact(static_cast<size_t>(expected) + 1, 'x');
    EXPECT_EQ(SQL_SUCCESS, CC::SQLGetInfo(m_dbc, SQL_DBMS_NAME, exact.data(), expected + 1, &length));
    EXPECT_EQ(std::string(full), exact.data());
    SQLUINTEGER number = 0;
    EXPECT_EQ(SQL_SUCCESS, CC::SQLGetInfo(m_dbc, SQL_ASYNC_MODE, &number, 0, nullptr)) << "numbers pass unconverted";
    EXPECT_EQ(static_cast<SQLUINTEGER>(SQL_AM_STATEMENT), number);
}
