// The states of failed CQL requests: the client's failures keep their
// message and take the state their client-library code stands for.
#include "Core/DSI/COError.h"
#include "DataEngine/CQLRequestErrors.h"
#include "Support/IWarningListener.h"

#include "../../DSI/Core/DSITestObjects.h"

#include "cass.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using namespace Quarn;

    Support::ErrorException ClientFailure(const char* in_key, CassError in_code)
    {
        return Support::ErrorException(Support::DIAG_GENERAL_ERROR, ZizedovirIROZ::CO_MESSAGE_COMPONENT,
                                       Support::quarn_wstring(in_key),
                                       {Support::quarn_wstring(std::to_string(static_cast<long long>(in_code)).c_str()),
                                        Support::quarn_wstring(u"what the node said")});
    }
}

TEST(CQLRequestErrorsTest, TimeoutsAndLostNodesTakeTheirStates)
{
    struct Case
    {
        const char* m_key;
        CassError m_code;
        Support::DiagState m_state;
    };
    const Case cases[] = {
        {"COExecutionFailed", CASS_ERROR_LIB_REQUEST_TIMED_OUT, Support::DIAG_TIMEOUT_EXPIRED},
        {"COPrepareFailed", CASS_ERROR_LIB_REQUEST_TIMED_OUT, Support::DIAG_TIMEOUT_EXPIRED},
        {"COExecutionFailed", CASS_ERROR_LIB_NO_HOSTS_AVAILABLE, Support::DIAG_COMM_LINK_FAILURE},
        {"COExecutionFailed", CASS_ERROR_LIB_UNABLE_TO_CONNECT, Support::DIAG_COMM_LINK_FAILURE},
        // A time-out the node reports is a time-out too; a refusal of the
        // statement is the statement's fault.
        {"COExecutionFailed", CASS_ERROR_SERVER_READ_TIMEOUT, Support::DIAG_TIMEOUT_EXPIRED},
        {"COExecutionFailed", CASS_ERROR_SERVER_SYNTAX_ERROR, Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {"COExecutionFailed", CASS_ERROR_SERVER_CONFIG_ERROR, Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION},
        {"COExecutionFailed", CASS_ERROR_SERVER_SERVER_ERROR, Support::DIAG_GENERAL_ERROR},
        // Other failures of the client keep theirs, whatever their parameters.
        {"COConnectionFailed", CASS_ERROR_LIB_REQUEST_TIMED_OUT, Support::DIAG_GENERAL_ERROR},
    };
    for (const Case& c : cases)
    {
        const Support::ErrorException mapped = ZizedovirIROZ::WithRequestState(ClientFailure(c.m_key, c.m_code));
        EXPECT_EQ(c.m_state, mapped.GetDiagState()) << c.m_key << " " << c.m_code;
        EXPECT_TRUE(ZizedovirIROZ::IsCOError(mapped, c.m_key)) << c.m_key;
        ASSERT_EQ(2u, mapped.GetParameterTexts().size());
        EXPECT_EQ("what the node said", mapped.GetParameterTexts()[1].GetAsAnsiString(Support::ENC_UTF8));
    }

    // A first parameter that is not a number changes nothing.
    const Support::ErrorException odd(Support::DIAG_GENERAL_ERROR, ZizedovirIROZ::CO_MESSAGE_COMPONENT,
                                      Support::quarn_wstring(u"COExecutionFailed"),
                                      {Support::quarn_wstring(u"14x"), Support::quarn_wstring(u"text")});
    EXPECT_EQ(Support::DIAG_GENERAL_ERROR, ZizedovirIROZ::WithRequestState(odd).GetDiagState());
    EXPECT_EQ(0u, ZizedovirIROZ::StatementQueryTimeout(nullptr));
}

// A schema change whose agreement the client did not see was made: every
// road of a schema change (CQL, the SQL engine's CREATE and DROP TABLE)
// answers it with the warning on the statement, and any other failure stays
// the failure it was.
TEST(CQLRequestErrorsTest, ASchemaChangeNotAgreedIsAWarningOnTheStatementAndNoOtherFailureIs)
{
    using namespace QuarnDsiCoreTest;
    class Recording : public Support::IWarningListener
    {
    public:
        void Post(const Support::PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
        Support::quarn_string GetLocale() override { return "en-US"; }
        std::vector<Support::PostedDiagnostic> m_posted;
    };
    TestDriver driver;
    SetStartupEncodings();
    TestEnvironment environment(&driver);
    TestConnection connection(&environment);
    TestStatement statement(&connection);
    Recording listener;
    statement.RegisterWarningListener(&listener);

    EXPECT_TRUE(ZizedovirIROZ::PostSchemaNotAgreed(ClientFailure("COExecutionFailed", CASS_ERROR_LIB_SCHEMA_NOT_AGREED),
                                                   &statement, nullptr));
    ASSERT_EQ(1u, listener.m_posted.size());
    const Support::PostedDiagnostic& posted = listener.m_posted.front();
    EXPECT_FALSE(posted.m_isError);
    EXPECT_EQ(Support::DIAG_GENERAL_WARNING, posted.m_diagState);
    EXPECT_EQ("COSchemaNotAgreed", posted.m_messageKey.GetAsAnsiString(Support::ENC_UTF8));
    ASSERT_EQ(1u, posted.m_parameters.size());
    EXPECT_EQ("what the node said", posted.m_parameters[0].GetAsAnsiString(Support::ENC_UTF8));

    const std::pair<const char*, CassError> others[] = {
        {"COExecutionFailed", CASS_ERROR_LIB_REQUEST_TIMED_OUT},
        {"COExecutionFailed", CASS_ERROR_SERVER_ALREADY_EXISTS},
        {"COConnectionFailed", CASS_ERROR_LIB_SCHEMA_NOT_AGREED},
    };
    for (const auto& [key, code] : others)
    {
        EXPECT_FALSE(ZizedovirIROZ::PostSchemaNotAgreed(ClientFailure(key, code), &statement, nullptr)) << key;
    }
    EXPECT_EQ(1u, listener.m_posted.size());
    // A statement without a listener has the change made all the same.
    statement.RegisterWarningListener(nullptr);
    EXPECT_TRUE(ZizedovirIROZ::PostSchemaNotAgreed(ClientFailure("COExecutionFailed", CASS_ERROR_LIB_SCHEMA_NOT_AGREED),
                                                   &statement, nullptr));
}
