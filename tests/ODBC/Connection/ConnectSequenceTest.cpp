// Connecting: SQLDriverConnect in every completion mode, SQLConnect, the
// browse-connect dialogue, the output connection string and what reaches
// the log.  The test data store needs Host, UID and PWD and accepts only its
// configured password.
#include "../../Support/SavedEnvironment.h"
#include "Connection/ConnectionFixture.h"

using namespace QuarnOdbcTest;

namespace ConnectSequenceTestDetail
{
    class ConnectSequenceTest : public ConnectionFixture
    {
    };

    struct CompletionCase
    {
        const char* m_name;
        const char* m_input;
        SQLUSMALLINT m_completion;
        int m_dialog;
        SQLRETURN m_result;
        const char* m_states;
        int m_dialogsShown;
        const char* m_output;
    };
}

using namespace ConnectSequenceTestDetail;

TEST_F(ConnectSequenceTest, DriverConnectInEveryCompletionMode)
{
    const std::string full = "DRIVER={Test};Host=h;UID=u;PWD=secret";
    const CompletionCase cases[] = {
        {"no prompt, complete", full.c_str(), SQL_DRIVER_NOPROMPT, 1, SQL_SUCCESS, "", 0,
         "DRIVER={Test};Host=h;PWD=secret;UID=u;"},
        // 28000 comes first and names the credentials; 08001 names every missing key.
        {"no prompt, credentials missing", "DRIVER={Test};Host=h", SQL_DRIVER_NOPROMPT, 1, SQL_ERROR, "28000 08001",
         0, ""},
        {"no prompt, host missing", "DRIVER={Test};UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, 1, SQL_ERROR, "08001", 0,
         ""},
        {"complete, nothing missing", full.c_str(), SQL_DRIVER_COMPLETE, 1, SQL_SUCCESS, "", 0,
         "DRIVER={Test};Host=h;PWD=secret;UID=u;"},
        {"complete, dialog fills", "DRIVER={Test};Host=h", SQL_DRIVER_COMPLETE, 1, SQL_SUCCESS, "", 1,
         "DRIVER={Test};Host=h;PWD=secret;UID=dlg;"},
        {"complete required, dialog fills", "DRIVER={Test};Host=h", SQL_DRIVER_COMPLETE_REQUIRED, 1, SQL_SUCCESS, "",
         1, "DRIVER={Test};Host=h;PWD=secret;UID=dlg;"},
        // A headless host: no dialog can be shown, so nothing blocks.
        {"complete, no dialog possible", "DRIVER={Test};Host=h", SQL_DRIVER_COMPLETE, 0, SQL_ERROR,
         "28000 08001 IM008", 0, ""},
        {"prompt, dialog always shown", full.c_str(), SQL_DRIVER_PROMPT, 1, SQL_SUCCESS, "", 1,
         "DRIVER={Test};Host=h;PWD=secret;UID=u;"},
        {"prompt without a dialog, nothing missing", full.c_str(), SQL_DRIVER_PROMPT, 0, SQL_SUCCESS, "", 0,
         "DRIVER={Test};Host=h;PWD=secret;UID=u;"},
        {"prompt, user cancels", full.c_str(), SQL_DRIVER_PROMPT, 2, SQL_NO_DATA, "", 1, ""},
        {"wrong password", "DRIVER={Test};Host=h;UID=u;PWD=bad", SQL_DRIVER_NOPROMPT, 0, SQL_ERROR, "28000", 0,
         "DRIVER={Test};Host=h;PWD=bad;UID=u;"},
    };
    for (const CompletionCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        StoreConfig() = DataStoreConfig();
        StoreConfig().m_dialog = c.m_dialog;
        const SQLHANDLE connection = AllocConnection(m_env);
        std::string output;
        EXPECT_EQ(c.m_result, DriverConnect(c.m_input, c.m_completion, &output, 512, nullptr, connection));
        EXPECT_EQ(c.m_states, States(SQL_HANDLE_DBC, connection));
        EXPECT_EQ(c.m_dialogsShown, StoreConfig().m_dialogsShown);
        EXPECT_EQ(c.m_output, output);
        // Connected exactly when the call succeeded.
        EXPECT_EQ(SQL_SUCCEEDED(c.m_result) ? SQL_SUCCESS : SQL_ERROR, CI::SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
}

TEST_F(ConnectSequenceTest, MissingSettingsAreNamedInTheirDiagnostics)
{
    EXPECT_EQ(SQL_ERROR, DriverConnect("DRIVER={Test}", SQL_DRIVER_NOPROMPT));
    const std::vector<DiagRecordView> records = Records(SQL_HANDLE_DBC, m_dbc);
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("28000", records[0].m_state);
    EXPECT_NE(std::string::npos, records[0].m_text.find("[PWD] [UID]")) << records[0].m_text;
    EXPECT_EQ(std::string::npos, records[0].m_text.find("[Host]")) << records[0].m_text;
    EXPECT_EQ("08001", records[1].m_state);
    EXPECT_NE(std::string::npos, records[1].m_text.find("{[Host] [PWD] [UID]}")) << records[1].m_text;
}

TEST_F(ConnectSequenceTest, AShortOutputBufferWarnsAndStillConnects)
{
    const std::string expected = "DRIVER={Test};Host=h;PWD=secret;UID=u;";
    std::string output;
    SQLSMALLINT length = 0;
    // Room for all but the last character and the terminator.
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT,
                                                   &output, static_cast<SQLSMALLINT>(expected.size()), &length));
    EXPECT_EQ("01004", States(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(static_cast<SQLSMALLINT>(expected.size()), length);
    EXPECT_EQ(expected.substr(0, expected.size() - 1), output);
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
}

TEST_F(ConnectSequenceTest, TheOutputStringKeepsTheApplicationsKeysAndQuoting)
{
    const struct
    {
        const char* m_input;
        const char* m_output;
    } cases[] = {
        {"uid=u;DRIVER={Test};Host=h;PWD=secret", "DRIVER={Test};Host=h;PWD=secret;uid=u;"},
        {"DRIVER={Test};Host={a;b};UID=u;PWD=secret", "DRIVER={Test};Host={a;b};PWD=secret;UID=u;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_input);
        const SQLHANDLE connection = AllocConnection(m_env);
        std::string output;
        EXPECT_EQ(SQL_SUCCESS, DriverConnect(c.m_input, SQL_DRIVER_NOPROMPT, &output, 512, nullptr, connection));
        EXPECT_EQ(c.m_output, output);
        EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(connection));
        EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_DBC, connection));
    }
    // A string with neither DSN nor DRIVER is refused.
    EXPECT_EQ(SQL_ERROR, DriverConnect("Host=h", SQL_DRIVER_NOPROMPT));
    EXPECT_EQ("HY000", States(SQL_HANDLE_DBC, m_dbc));
}

TEST_F(ConnectSequenceTest, SQLConnectArgumentsAndDialogEditsEnterTheConnectionStringEscaped)
{
    // A password holding ";" and "=" must not add a key of its own.
    StoreConfig().m_password = Quarn::Support::quarn_wstring(u"x;Host=evil");
    const std::string user = "u";
    const std::string password = "x;Host=evil";
    EXPECT_EQ(SQL_ERROR, Connect("NoSuchDSN", &user, &password));
    EXPECT_EQ("08001", States(SQL_HANDLE_DBC, m_dbc)) << "the data store still asks for the host";

    EXPECT_EQ(SQL_ERROR, Connect("", &user, &password));
    EXPECT_EQ("IM002", States(SQL_HANDLE_DBC, m_dbc));

    // The dialog completes the host; the user name it answers holds a ";".
    StoreConfig().m_dialog = 1;
    StoreConfig().m_dialogUser = Quarn::Support::quarn_wstring(u"d;Host=evil");
    std::string output;
    EXPECT_EQ(SQL_SUCCESS, DriverConnect("DRIVER={Test}", SQL_DRIVER_COMPLETE, &output));
    EXPECT_EQ("DRIVER={Test};Host=dialoghost;PWD={x;Host=evil};UID={d;Host=evil};", output);
    EXPECT_EQ(output, ConnectionString());
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
}

TEST_F(ConnectSequenceTest, SQLConnectReadsTheDSNSectionAndNamesTheDataSource)
{
    std::ofstream(m_dir + "/odbc.ini") << "[TestDSN]\nHost=fromdsn\nUID=dsnuser\n";
    std::ofstream(m_dir + "/odbcinst.ini") << "";
    QuarnTestSupport::SavedEnvironment environment;
    environment.Set("ODBCINI", m_dir + "/odbc.ini");
    environment.Set("ODBCSYSINI", m_dir);
    SQLRETURN rc = SQL_SUCCESS;
    EXPECT_EQ("", InfoText(SQL_DATA_SOURCE_NAME, &rc));
    EXPECT_EQ(SQL_ERROR, rc);
    EXPECT_EQ("HY096", States(SQL_HANDLE_DBC, m_dbc));

    const std::string password = "secret";
    EXPECT_EQ(SQL_SUCCESS, Connect("TestDSN", nullptr, &password));
    EXPECT_EQ("TestDSN", InfoText(SQL_DATA_SOURCE_NAME));
    // The DSN's entries never reach the connection string; the arguments do.
    EXPECT_EQ("DSN=TestDSN;PWD=secret;", ConnectionString());
    EXPECT_EQ(SQL_ERROR, Connect("TestDSN", nullptr, &password));
    EXPECT_EQ("08002", States(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));

    // A UID in the connection string wins over the DSN's.
    std::string output;
    EXPECT_EQ(SQL_SUCCESS, DriverConnect("DSN=TestDSN;UID=mine;PWD=secret", SQL_DRIVER_NOPROMPT, &output));
    EXPECT_EQ("DSN=TestDSN;PWD=secret;UID=mine;", output);
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
}

TEST_F(ConnectSequenceTest, BrowseConnectDialogue)
{
    std::string output;
    EXPECT_EQ(SQL_NEED_DATA, Browse("DRIVER={Test}", output));
    EXPECT_EQ("Host:Server=?;PWD=?;UID=?;*Port=?;", output);
    // In C3 the other connects are refused and attributes cannot be read.
    const std::string password = "secret";
    EXPECT_EQ(SQL_ERROR, Connect("X", nullptr, &password));
    EXPECT_EQ("08002", States(SQL_HANDLE_DBC, m_dbc));

    // A key that was never asked for.
    EXPECT_EQ(SQL_ERROR, Browse("Host=h;UID=u;PWD=secret;Colour=red", output));
    EXPECT_EQ("HY000", States(SQL_HANDLE_DBC, m_dbc));

    // A required key left out: the same request again.
    EXPECT_EQ(SQL_NEED_DATA, Browse("Host=h;UID=u", output));
    EXPECT_EQ("Host:Server=?;PWD=?;UID=?;*Port=?;", output);

    // Wrong credentials: 28000, and the same request from the kept settings.
    EXPECT_EQ(SQL_NEED_DATA, Browse("Host=h;UID=u;PWD=wrong", output));
    EXPECT_EQ("28000", States(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ("Host:Server=?;PWD=?;UID=?;*Port=?;", output);

    EXPECT_EQ(SQL_SUCCESS, Browse("Host=h;UID=u;PWD=secret", output));
    EXPECT_EQ("DRIVER={Test};Host=h;PWD=secret;UID=u;", output);
    EXPECT_EQ(SQL_ERROR, Browse("DRIVER={Test}", output));
    EXPECT_EQ("08002", States(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));

    // A final string that does not fit the first call's buffer: no connection yet.
    EXPECT_EQ(SQL_NEED_DATA, Browse("DRIVER={Test};Host=h;UID=u;PWD=secret", output, 10));
    EXPECT_EQ("01004", States(SQL_HANDLE_DBC, m_dbc));
    EXPECT_EQ(0, StoreConfig().m_connects - 1);
    // Leaving the dialogue returns the connection to C2.
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
    EXPECT_EQ(SQL_ERROR, CI::SQLDisconnect(m_dbc));
    EXPECT_EQ("08003", States(SQL_HANDLE_DBC, m_dbc));
}

TEST_F(ConnectSequenceTest, SecretsNeverReachTheLog)
{
    StoreConfig().m_password = Quarn::Support::quarn_wstring(u"Tops3cretValue");
    std::string output;
    EXPECT_EQ(SQL_SUCCESS, DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=Tops3cretValue", SQL_DRIVER_NOPROMPT,
                                         &output));
    // The application gets back what it wrote; a statement text it asks to
    // translate comes back unchanged.
    EXPECT_NE(std::string::npos, output.find("Tops3cretValue"));
    Wide statement("CREATE ROLE r WITH PASSWORD = 'Hunter2Secret' AND LOGIN = true");
    SQLWCHAR native[128] = {};
    SQLINTEGER nativeLength = 0;
    EXPECT_EQ(SQL_SUCCESS, CC::SQLNativeSqlW(m_dbc, statement.Get(), SQL_NTS, native, 128, &nativeLength));
    EXPECT_EQ("CREATE ROLE r WITH PASSWORD = 'Hunter2Secret' AND LOGIN = true",
              N16(native, static_cast<size_t>(nativeLength)));
    EXPECT_EQ(SQL_SUCCESS, CI::SQLDisconnect(m_dbc));
    const std::string log = DriverLogText();
    EXPECT_EQ(std::string::npos, log.find("Tops3cretValue"));
    EXPECT_EQ(std::string::npos, log.find("Hunter2Secret"));
    EXPECT_NE(std::string::npos, log.find("\"PWD\" = \"***\""));
    EXPECT_NE(std::string::npos, log.find("Query Before:"));
}
