// Kerberos credentials and security contexts against a throwaway local KDC:
// the client-server handshake, the request flags, credential caching and the
// calls that GSSAPI cannot serve.
#include "LocalKdc.h"

#include "../PlatformAbstraction/FileTestHelpers.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Security/QuarnCredentials.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <memory>

using namespace Quarn::Support;
using QuarnFileTest::KeyOf;
using QuarnFileTest::ParamsOf;

namespace
{
    // Counts its runs and returns a fixed value, so a test can tell both whether ExecuteAs ran the
    // task and whether the task's result came back to the caller.
    class QuietTask : public ImpersonatedTask
    {
    public:
        quarn_int32 Run() override
        {
            ++m_runs;
            return 42;
        }
        int m_runs = 0;
    };
}

// One KDC serves the whole suite. Its start result is kept in s_failure and asserted before each
// test, so a KDC that did not start fails every test with the reason instead of letting the bodies
// run into unrelated errors.
class Kerberos : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_kdc = new QuarnTestKdc::LocalKdc();
        // Start also sets the process's Kerberos variables, so it has to run before a test creates
        // its first credentials.
        s_failure = s_kdc->Start();
    }

    static void TearDownTestSuite()
    {
        delete s_kdc;
        s_kdc = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_failure.empty()) << s_failure;
    }

    static QuarnTestKdc::LocalKdc* s_kdc;
    static std::string s_failure;
};

QuarnTestKdc::LocalKdc* Kerberos::s_kdc = nullptr;
std::string Kerberos::s_failure;

// Two factories in one process play the two sides, and the tokens pass between them by hand
// instead of over a connection.
TEST_F(Kerberos, ClientAndServerEstablishAContext)
{
    QuarnCredentialFactory server(nullptr);
    QuarnCredentialFactory clientSide(nullptr);
    AutoPtr<ICredentials> local = clientSide.GetLocalCredentials();
    EXPECT_EQ(quarn_wstring(u"client@QUARN.TEST"), local->GetName());
    AutoPtr<ISecurityContext> context = local->GetSecurityContext(quarn_wstring(u"quarn/localhost@QUARN.TEST"));
    context->SetRequestMutualAuthentication(true);

    SecurityToken token = context->GetToken();
    ASSERT_FALSE(token.empty());
    AutoPtr<ICredentials> client;
    // A null client means that the server needs another token. The limit of five legs ends a
    // handshake that never completes, and the assertion after the loop then fails.
    for (int leg = 0; leg < 5 && !client.Get(); ++leg)
    {
        SecurityToken reply;
        client = server.GetAuthenticatedCredentials(token, reply);
        if (!client.Get())
        {
            // An unfinished leg must come with a reply, as that is all the client side has to
            // build its next token from.
            ASSERT_FALSE(reply.empty());
            EXPECT_TRUE(server.HasContext());
            token = context->UpdateToken(reply);
        }
        else if (!reply.empty())
        {
            // Mutual authentication: the server's last token completes the client side.
            EXPECT_TRUE(context->UpdateToken(reply).empty());
        }
    }
    ASSERT_TRUE(client.Get());
    // The pending context is held only between legs; once the credentials are handed out, the
    // factory has none.
    EXPECT_FALSE(server.HasContext());
    EXPECT_EQ(quarn_wstring(u"client@QUARN.TEST"), client->GetName());

    // One task serves both calls: the authenticated client's credentials refuse before running it,
    // so the count is still 0, while the local credentials run it and pass its 42 through.
    QuietTask task;
    EXPECT_FILE_THROW(client->ExecuteAs(task), "ThreadImpersonationFailed");
    EXPECT_EQ(0, task.m_runs);
    EXPECT_EQ(42, local->ExecuteAs(task));
    EXPECT_FILE_THROW(client->GetCredentialHandle(), "InvalidOperation");
    EXPECT_FILE_THROW(client->GetSecurityContext(quarn_wstring(u"x")), "InvalidOperation");
}

TEST_F(Kerberos, RequestFlagsOnlyBeforeTheFirstToken)
{
    QuarnLocalCredentials local(nullptr, false);
    AutoPtr<ISecurityContext> context = local.GetSecurityContext(quarn_wstring(u"quarn/localhost@QUARN.TEST"));
    context->SetRequestDelegation(true);
    EXPECT_TRUE(context->GetRequestDelegation());
    EXPECT_FALSE(context->GetToken().empty());
    // The mask 3 keeps the two lowest bits. Only delegation was requested, so the result must be
    // 1: bit 0 set and bit 1 clear.
    EXPECT_EQ(1u, static_cast<QuarnSecurityContext*>(context.Get())->GetLastRequestFlags() & 3u);
    // A refused setter must also leave the setting as it was, which the last line checks by
    // reading delegation back as true.
    EXPECT_FILE_THROW(context->SetRequestDelegation(false), "SecurityContextInProgress");
    EXPECT_FILE_THROW(context->SetRequestMutualAuthentication(true), "SecurityContextInProgress");
    EXPECT_TRUE(context->GetRequestDelegation());
}

TEST_F(Kerberos, CredentialsAcquiredOncePerName)
{
    QuarnLocalCredentials local(nullptr, false);
    // The tests compare handle addresses, so equality means that the second call got the same
    // entry and not merely an equal one.
    CredHandle* first = local.GetCredentialHandle();
    EXPECT_EQ(first, local.GetCredentialHandle());
    // The principal the default credentials reported is found in the map.
    EXPECT_EQ(first, local.GetCredentialHandle(quarn_wstring(u"CLIENT@quarn.test")));

    // A fresh object has no default credentials acquired yet, so here the first request by name
    // fills the entry, and the second, which differs only in case, must find it.
    QuarnLocalCredentials named(nullptr, false);
    CredHandle* byName = named.GetCredentialHandle(quarn_wstring(u"client@QUARN.TEST"));
    EXPECT_EQ(byName, named.GetCredentialHandle(quarn_wstring(u"Client@QUARN.TEST")));
}

TEST_F(Kerberos, PrincipalsThatDoNotMatchAreRefused)
{
    QuarnLocalCredentials local(nullptr, false);
    // Reported as "client@QUARN.TEST", which is not the name asked for.
    EXPECT_FILE_THROW_PARAMS(local.GetCredentialHandle(quarn_wstring(u"client")), "FailedToAcquireCredentials",
                             "client");
    // Start creates no such principal, and the client key table holds keys for the client
    // principal alone.
    EXPECT_FILE_THROW(local.GetCredentialHandle(quarn_wstring(u"nobody@QUARN.TEST")), "FailedToAcquireCredentials");
}

TEST_F(Kerberos, ServerRefusesGarbage)
{
    QuarnCredentialFactory server(nullptr);
    SecurityToken reply;
    EXPECT_FILE_THROW(server.GetAuthenticatedCredentials(SecurityToken{1, 2, 3, 4, 5}, reply),
                      "IntegratedSecurityAuthFailed");

    QuarnLocalCredentials local(nullptr, false);
    // An unknown service does not show when the context is created; the error is expected from the
    // first token, which needs a ticket for that service.
    AutoPtr<ISecurityContext> unknown = local.GetSecurityContext(quarn_wstring(u"nosuch/service@QUARN.TEST"));
    EXPECT_FILE_THROW(unknown->GetToken(), "IntegratedSecurityAuthFailed");
}
