// Statement text bound for a log: the secrets after PASSWORD are masked in
// every form a role or user statement writes them, and nothing else changes.
#include <gtest/gtest.h>

#include <string>

#include "DSI/Core/DSIStatementTextMasker.h"

namespace QuarnStatementTextMaskerTest
{
    using namespace Quarn::DSI;

    std::u16string Masked(const char16_t* in_text)
    {
        return DSIStatementTextMasker::Mask(quarn_wstring(in_text)).GetAsPlatformWString();
    }

    struct MaskCase
    {
        const char16_t* m_text;
        const char16_t* m_expected;
    };

    TEST(DSIStatementTextMaskerTest, SecretsAfterThePasswordKeywordAreMasked)
    {
        const MaskCase cases[] = {
            {u"CREATE ROLE r WITH PASSWORD = 'secret' AND LOGIN = true",
             u"CREATE ROLE r WITH PASSWORD = '****' AND LOGIN = true"},
            {u"ALTER ROLE r WITH PASSWORD 'x'", u"ALTER ROLE r WITH PASSWORD '****'"},
            {u"CREATE USER u WITH PASSWORD 'x' SUPERUSER", u"CREATE USER u WITH PASSWORD '****' SUPERUSER"},
            {u"CREATE ROLE r WITH HASHED PASSWORD = '$2a$10$abc'", u"CREATE ROLE r WITH HASHED PASSWORD = '****'"},
            {u"create role r with password='s3cr3t'", u"create role r with password='****'"},
            {u"ALTER ROLE r WITH PaSsWoRd\t=\n'x'", u"ALTER ROLE r WITH PaSsWoRd\t=\n'****'"},
            // A quote inside the secret is doubled; the mask covers all of it.
            {u"ALTER ROLE r WITH PASSWORD = 'it''s'' mine' AND LOGIN = true",
             u"ALTER ROLE r WITH PASSWORD = '****' AND LOGIN = true"},
            {u"ALTER ROLE r WITH PASSWORD = ''''", u"ALTER ROLE r WITH PASSWORD = '****'"},
            {u"ALTER ROLE r WITH PASSWORD = ''", u"ALTER ROLE r WITH PASSWORD = '****'"},
            {u"CREATE ROLE r WITH PASSWORD = $$pa'ss$$ AND LOGIN = true",
             u"CREATE ROLE r WITH PASSWORD = $$****$$ AND LOGIN = true"},
            // Comments between the keyword and the secret.
            {u"ALTER ROLE r WITH PASSWORD /* new */ = -- set it\n 'x'",
             u"ALTER ROLE r WITH PASSWORD /* new */ = -- set it\n '****'"},
            {u"ALTER ROLE r WITH PASSWORD // set it\n'x'", u"ALTER ROLE r WITH PASSWORD // set it\n'****'"},
            // Two secrets in one text.
            {u"CREATE USER a WITH PASSWORD 'one'; ALTER ROLE b WITH PASSWORD = 'two';",
             u"CREATE USER a WITH PASSWORD '****'; ALTER ROLE b WITH PASSWORD = '****';"},
            // A literal left open is masked to the end.
            {u"ALTER ROLE r WITH PASSWORD = 'never closed AND LOGIN = true", u"ALTER ROLE r WITH PASSWORD = '****"},
            {u"ALTER ROLE r WITH PASSWORD = $$never closed", u"ALTER ROLE r WITH PASSWORD = $$****"},
            // A quoted name where the secret belongs is masked as well.
            {u"ALTER ROLE r WITH PASSWORD \"x\"", u"ALTER ROLE r WITH PASSWORD \"****\""},
            // Non-ASCII text around and inside the secret.
            {u"ALTER ROLE \"r\u00e9\" WITH PASSWORD = 'p\u00e4ss\U0001F511'",
             u"ALTER ROLE \"r\u00e9\" WITH PASSWORD = '****'"},
        };
        for (const MaskCase& c : cases)
        {
            EXPECT_EQ(std::u16string(c.m_expected), Masked(c.m_text))
                << quarn_wstring(c.m_text).GetAsAnsiString(Quarn::Support::ENC_UTF8);
        }
    }

    TEST(DSIStatementTextMaskerTest, TextWithoutASecretIsUnchanged)
    {
        const char16_t* const unchanged[] = {
            u"INSERT INTO t (k, v) VALUES (1, 'x')",
            u"",
            // The word inside a literal, a quoted name or a comment.
            u"INSERT INTO t (k, v) VALUES (1, 'password ''x''')",
            u"INSERT INTO t (k, v) VALUES (1, $$PASSWORD 'x'$$)",
            u"SELECT \"password\" FROM t WHERE k = 'x'",
            u"SELECT v FROM t -- password 'x'\nWHERE k = 'y'",
            u"SELECT v FROM t /* PASSWORD 'x' */ WHERE k = 'y'",
            // Only the whole word is the keyword.
            u"SELECT passwords FROM t WHERE k = 'x'",
            u"SELECT password_hash FROM t WHERE k = 'x'",
            u"UPDATE t SET old_password = 'x'",
            // The keyword followed by something other than a literal.
            u"SELECT password FROM t WHERE k = 'x'",
            u"UPDATE t SET password = ? WHERE k = 'x'",
            u"SELECT k FROM t WHERE v = 1 AND password",
        };
        for (const char16_t* text : unchanged)
        {
            EXPECT_EQ(std::u16string(text), Masked(text))
                << quarn_wstring(text).GetAsAnsiString(Quarn::Support::ENC_UTF8);
        }
    }

    TEST(DSIStatementTextMaskerTest, ANullTextStaysNull)
    {
        EXPECT_TRUE(DSIStatementTextMasker::Mask(quarn_wstring()).IsNull());
        EXPECT_FALSE(DSIStatementTextMasker::Mask(quarn_wstring(u"")).IsNull());
    }
}
