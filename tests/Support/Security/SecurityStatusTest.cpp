// Kerberos pieces that need no KDC: status texts and the refusals of
// authenticated credentials.
#include "../PlatformAbstraction/FileTestHelpers.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Security/QuarnCredentials.h"
#include "Support/Security/QuarnSecurity.h"

#include <gtest/gtest.h>

using namespace Quarn::Support;

// Status codes are turned into text and credentials built around an empty context are asked for
// things they must refuse. The one-argument GetSecurityStatusText prints the number, while the
// two-argument form brings GSSAPI's own wording. CaughtError turns a thrown error into a list of
// strings, with the error key first and the throwing method second.
TEST(SecurityStatusText, UnknownStatusIsItsUnsignedNumber)
{
    // The cast makes the value negative; printed as signed it would not read 2148074242.
    EXPECT_EQ(quarn_wstring(u"Status Code: 2148074242"),
              GetSecurityStatusText(static_cast<quarn_int32>(0x80090302)));
    EXPECT_EQ(quarn_wstring(u"Status Code: 590610"), GetSecurityStatusText(0x90312));
    // GSSAPI's own text for a known failure.
    quarn_string text;
    GetSecurityStatusText(static_cast<OM_uint32>(GSS_S_BAD_NAME), 0).GetAsAnsiString(text);
    // Only a fragment is matched, because the wording belongs to the GSSAPI library.
    EXPECT_NE(std::string::npos, text.find("name")) << text;
}

TEST(SecurityStatusText, AuthenticatedCredentialsRefuseHandles)
{
    QuarnAuthenticatedCredentials credentials(nullptr, CtxtHandleOwner(new CtxtHandle()));
    const std::vector<std::string> handle = QuarnFileTest::CaughtError([&] { credentials.GetCredentialHandle(); });
    ASSERT_EQ(4u, handle.size());
    EXPECT_EQ("InvalidOperation", handle[0]);
    EXPECT_EQ("QuarnAuthenticatedCredentials::GetCredentialHandle", handle[1]);
    const std::vector<std::string> context = QuarnFileTest::CaughtError(
        [&] { credentials.GetSecurityContext(quarn_wstring(u"a"), quarn_wstring(u"b")); });
    ASSERT_EQ(4u, context.size());
    EXPECT_EQ("QuarnAuthenticatedCredentials::GetSecurityContext", context[1]);
    // Without a context there is no name to read.
    EXPECT_FILE_THROW(credentials.GetName(), "FailedToGetUsername");
}

TEST(SecurityStatusText, SecuritySingletonMakesFactories)
{
    QuarnSecurity security;
    AutoPtr<ICredentialFactory> factory = security.CreateCredentialFactory(nullptr);
    ASSERT_TRUE(factory.Get());
    // The factory was created from a null argument, so it holds no context.
    EXPECT_FALSE(static_cast<QuarnCredentialFactory*>(factory.Get())->HasContext());
}
