// The states and texts of the client library's failures: a lost node, a
// time-out and the node's refusals each take the state an application
// branches on, and the message says the cause in words, never the code.
#include "Core/Client/ClientErrors.h"
#include "Core/DSI/COError.h"

#include "Support/Exceptions/ErrorException.h"

#include "cass.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
    using namespace Quarn;
}

TEST(ClientErrorsTest, EachFailureTakesTheStateOfItsClass)
{
    struct Case
    {
        CassError m_code;
        const char* m_message;
        Support::DiagState m_state;
    };
    const Case cases[] = {
        // The node is away, or the connection to it broke.
        {CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, "The pool is broken; Last connection failed with: Connection refused",
         Support::DIAG_COMM_LINK_FAILURE},
        {CASS_ERROR_LIB_WRITE_ERROR, "Connection broken", Support::DIAG_COMM_LINK_FAILURE},
        {CASS_ERROR_LIB_UNABLE_TO_CONNECT, "", Support::DIAG_COMM_LINK_FAILURE},
        {CASS_ERROR_SERVER_UNAVAILABLE, "Cannot achieve consistency level QUORUM", Support::DIAG_COMM_LINK_FAILURE},
        {CASS_ERROR_SERVER_OVERLOADED, "", Support::DIAG_COMM_LINK_FAILURE},
        // Out of time, on the client or on the node.
        {CASS_ERROR_LIB_REQUEST_TIMED_OUT, "client timeout of 12000ms", Support::DIAG_TIMEOUT_EXPIRED},
        {CASS_ERROR_SERVER_READ_TIMEOUT, "", Support::DIAG_TIMEOUT_EXPIRED},
        {CASS_ERROR_SERVER_WRITE_TIMEOUT, "", Support::DIAG_TIMEOUT_EXPIRED},
        // The node's refusals of the statement.
        {CASS_ERROR_SERVER_SYNTAX_ERROR, "line 1:0 no viable alternative at input 'SELEC'",
         Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {CASS_ERROR_SERVER_UNAUTHORIZED, "User u has no SELECT permission", Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {CASS_ERROR_SERVER_INVALID_QUERY, "keyspace nosuchks does not exist", Support::DIAG_TABLE_NOT_FOUND},
        {CASS_ERROR_SERVER_INVALID_QUERY, "Keyspace 'nosuchks' does not exist", Support::DIAG_TABLE_NOT_FOUND},
        {CASS_ERROR_SERVER_INVALID_QUERY, "table nosuch does not exist", Support::DIAG_TABLE_NOT_FOUND},
        {CASS_ERROR_SERVER_INVALID_QUERY, "unconfigured table nosuch", Support::DIAG_TABLE_NOT_FOUND},
        // The words of a schema change since 4.0 (DROP TABLE, ALTER TABLE, CREATE TABLE in no keyspace).
        {CASS_ERROR_SERVER_INVALID_QUERY, "Table 'ks.nosuch' doesn't exist", Support::DIAG_TABLE_NOT_FOUND},
        {CASS_ERROR_SERVER_INVALID_QUERY, "Keyspace 'nosuchks' doesn't exist", Support::DIAG_TABLE_NOT_FOUND},
        {CASS_ERROR_SERVER_INVALID_QUERY, "Type 'ks.nosuch' doesn't exist", Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        // A table whose name holds another word of the list is still a table.
        {CASS_ERROR_SERVER_INVALID_QUERY, "table users does not exist", Support::DIAG_TABLE_NOT_FOUND},
        {CASS_ERROR_SERVER_INVALID_QUERY, "Undefined column name nosuchcol in table ks.t", Support::DIAG_COLUMN_NOT_FOUND},
        {CASS_ERROR_SERVER_INVALID_QUERY, "Undefined name x in selection clause", Support::DIAG_COLUMN_NOT_FOUND},
        {CASS_ERROR_SERVER_INVALID_QUERY, "Type ks.nosuch does not exist", Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {CASS_ERROR_SERVER_INVALID_QUERY, "Some partition key parts are missing: id",
         Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {CASS_ERROR_SERVER_ALREADY_EXISTS, "Cannot add already existing table \"t\" to keyspace \"ks\"",
         Support::DIAG_TABLE_EXISTS},
        {CASS_ERROR_SERVER_ALREADY_EXISTS, "Cannot add existing keyspace \"ks\"", Support::DIAG_GENERAL_ERROR},
        {CASS_ERROR_SERVER_BAD_CREDENTIALS, "", Support::DIAG_INVALID_AUTH_SPEC},
        // The node's refusal of a definition in a schema statement.
        {CASS_ERROR_SERVER_CONFIG_ERROR,
         "ks.{mixed}: Table name must not be empty or not contain non-alphanumeric-underscore characters (got \"{mixed}\")",
         Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {CASS_ERROR_SERVER_CONFIG_ERROR, "Unable to find replication strategy class 'org.apache.cassandra.locator.No'",
         Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        // A table another client made again since the statement was
        // prepared: the client library's refusal to send values bound for
        // the old markers, and the node's own words for the old table's id.
        {CASS_ERROR_LIB_TABLE_CHANGED, "", Support::DIAG_TABLE_NOT_FOUND},
        {CASS_ERROR_SERVER_SERVER_ERROR,
         "java.lang.IllegalArgumentException: Unknown CF 65c5a590-0460-11f2-a420-21d613c37c05",
         Support::DIAG_TABLE_NOT_FOUND},
        // No better class.
        {CASS_ERROR_SERVER_SERVER_ERROR, "", Support::DIAG_GENERAL_ERROR},
        {CASS_ERROR_SERVER_SERVER_ERROR, "java.lang.NullPointerException", Support::DIAG_GENERAL_ERROR},
        {CASS_ERROR_LIB_BAD_PARAMS, "", Support::DIAG_GENERAL_ERROR},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_state, ZizedovirIROZ::ClientErrorState(c.m_code, c.m_message)) << c.m_code << " " << c.m_message;
    }
}

TEST(ClientErrorsTest, TheRaisedErrorNamesTheCauseAndKeepsTheCodeForTheDriver)
{
    try
    {
        ZizedovirIROZ::ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_REQUEST_TIMED_OUT,
                                        Support::quarn_wstring(u"client timeout of 5000ms"));
        FAIL() << "no error";
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ(Support::DIAG_TIMEOUT_EXPIRED, e.GetDiagState());
        EXPECT_TRUE(ZizedovirIROZ::IsCOError(e, "COExecutionFailed"));
        EXPECT_EQ(static_cast<quarn_int64>(CASS_ERROR_LIB_REQUEST_TIMED_OUT), ZizedovirIROZ::ClientErrorCodeOf(e));
        const std::vector<Support::quarn_wstring>& parameters = e.GetParameterTexts();
        ASSERT_EQ(3u, parameters.size());
        EXPECT_EQ("client timeout of 5000ms", parameters[1].GetAsAnsiString(Support::ENC_UTF8));
        EXPECT_EQ("Request timed out", parameters[2].GetAsAnsiString(Support::ENC_UTF8));
    }
    // No text from the client: the cause stands for it.
    try
    {
        ZizedovirIROZ::ThrowClientError("COPrepareFailed", CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, Support::quarn_wstring());
        FAIL() << "no error";
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ(Support::DIAG_COMM_LINK_FAILURE, e.GetDiagState());
        EXPECT_EQ("No hosts available", e.GetParameterTexts()[1].GetAsAnsiString(Support::ENC_UTF8));
    }
    // A table made again has a message of its own, which keeps the code and
    // the node's words.
    for (const auto& [code, text] : {std::pair<CassError, const char16_t*>{CASS_ERROR_LIB_TABLE_CHANGED, u"markers changed"},
                                     {CASS_ERROR_SERVER_SERVER_ERROR, u"java.lang.IllegalArgumentException: Unknown CF 1-2"}})
    {
        try
        {
            ZizedovirIROZ::ThrowClientError("COExecutionFailed", code, Support::quarn_wstring(text));
            FAIL() << "no error";
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ(Support::DIAG_TABLE_NOT_FOUND, e.GetDiagState());
            EXPECT_TRUE(ZizedovirIROZ::IsCOError(e, "COTableMadeAgain"));
            EXPECT_EQ(static_cast<quarn_int64>(code), ZizedovirIROZ::ClientErrorCodeOf(e));
            EXPECT_EQ(Support::quarn_wstring(text).GetAsAnsiString(Support::ENC_UTF8),
                      e.GetParameterTexts().at(1).GetAsAnsiString(Support::ENC_UTF8));
        }
    }
    // A statement the node kept forgetting, however often the client
    // library prepared it again, says so in a message of its own.
    try
    {
        ZizedovirIROZ::ThrowClientError("COExecutionFailed", CASS_ERROR_SERVER_UNPREPARED,
                                        Support::quarn_wstring(u"Prepared query with ID 1f not found"));
        FAIL() << "no error";
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ(Support::DIAG_GENERAL_ERROR, e.GetDiagState());
        EXPECT_TRUE(ZizedovirIROZ::IsCOError(e, "COStatementForgotten"));
        EXPECT_EQ("Prepared query with ID 1f not found", e.GetParameterTexts().at(1).GetAsAnsiString(Support::ENC_UTF8));
    }
    // A code the client has no words for still gets some.
    EXPECT_FALSE(ZizedovirIROZ::ClientErrorCause(static_cast<CassError>(0x7FFFFF)).GetAsAnsiString(Support::ENC_UTF8).empty());
}

TEST(ClientErrorsTest, SourceLocationsLeaveTheMessage)
{
    const std::pair<std::string, std::string> cases[] = {
        {"TLS handshake failed:error:0A000086:SSL routines::certificate verify failed:../ssl/statem/statem_clnt.c:1889:",
         "TLS handshake failed:error:0A000086:SSL routines::certificate verify failed"},
        {"a:src/x.rs:12 b", "a: b"},
        {"a:x.cc:1:y.h:2:z", "a:y.h:2:z"},
        {"kept: file.c is named here", "kept: file.c is named here"},
        {"kept:file.c:", "kept:file.c"},
        {"kept:file.cs:12", "kept:file.cs:12"},
        // a file name and a number that a blank, not a colon, parts
        {"x:main.c 42 y", "x:main.c 42 y"},
        {"x:main.c\t42:", "x:main.c\t42"},
        {"kept:.c:x", "kept:.c:x"},
        {"::", ":"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
    {
        EXPECT_EQ(out, ZizedovirIROZ::WithoutSourceLocations(in)) << in;
    }
    // A node's message that echoes a long value (an invalid constant) is
    // one pass over it: the regular expression this replaces recursed once
    // per character of the run after a colon and ended the process.
    const std::string value = "Invalid STRING constant (':" + std::string(300000, 'x') + ".c:') for \"k\" of type int";
    EXPECT_EQ(value, ZizedovirIROZ::WithoutSourceLocations(value));
}
