// Kerberos pieces that need no KDC: status texts and the refusals of
// authenticated credentials.
#include "Support/Exceptions/ErrorException.h"
#include "Support/Security/QuarnCredentials.h"

#include <gtest/gtest.h>

using namespace Quarn::Support;

TEST(SecurityStatusText, UnknownStatusIsItsUnsignedNumber)
{
    EXPECT_EQ(quarn_wstring(u"Status Code: 2148074242"),
              GetSecurityStatusText(static_cast<quarn_int32>(0x80090302)));
    EXPECT_EQ(quarn_wstring(u"Status Code: 590610"), GetSecurityStatusText(0x90312));
    // GSSAPI's own text for a known failure.
    quarn_string text;
    GetSecurityStatusText(static_cast<OM_uint32>(GSS_S_BAD_NAME), 0).GetAsAnsiString(text);
    EXPECT_NE(std::string::npos, text.find("name")) << text;
}

TEST(SecurityStatusText, AuthenticatedCredentialsRefuseHandles)
{
    QuarnAuthenticatedCredentials credentials(nullptr, new CtxtHandle());
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            if (0 == i)
            {
                credentials.GetCredentialHandle();
            }
            else
            {
                credentials.GetSecurityContext(quarn_wstring(u"a"), quarn_wstring(u"b"));
            }
            ADD_FAILURE() << "no exception";
        }
        catch (const ErrorException& e)
        {
            quarn_string key;
            e.GetMessageKeyOrText().GetAsAnsiString(key);
            EXPECT_EQ("InvalidOperation", key);
            ASSERT_EQ(3u, e.GetParameterTexts().size());
            quarn_string op;
            e.GetParameterTexts()[0].GetAsAnsiString(op);
            EXPECT_EQ(0 == i ? "QuarnAuthenticatedCredentials::GetCredentialHandle"
                             : "QuarnAuthenticatedCredentials::GetSecurityContext",
                      op);
        }
    }
    // Without a context there is no name to read.
    try
    {
        credentials.GetName();
        ADD_FAILURE() << "no exception";
    }
    catch (const ErrorException& e)
    {
        quarn_string key;
        e.GetMessageKeyOrText().GetAsAnsiString(key);
        EXPECT_EQ("FailedToGetUsername", key);
    }
}
