// The product-identification file: encryption round trip, the XML rules,
// and the refusal of files that do not decrypt.
#include <gtest/gtest.h>

#include <fstream>

#include "DriverSupportTestObjects.h"
#include "Product/DSProductFileSecret.h"

namespace QuarnDriverSupportTest
{
    // Writes product files into the test directory, loads them and checks which values can be read
    // back. Load stores its bytes unchanged, so a test decides whether the content is encrypted,
    // damaged or plain, and Value turns a null into "<null>" to keep a missing key apart from an
    // empty element. A file that does not decrypt yields neither text nor values, while one that
    // decrypts to broken XML still counts as loaded. The last test covers the parser of the secret
    // setting, made of phrase, salt and iteration count.
    class DSProductFileTest : public DriverSupportTest
    {
    protected:
        DSProductFile Load(const std::string& in_content)
        {
            const std::string path = m_dir + "/file.did";
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before DSProductFile gets its path. Binary mode keeps the encrypted bytes
            // unchanged.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << in_content;
            return DSProductFile(W(path));
        }

        std::string Value(const DSProductFile& in_file, const char16_t* in_key)
        {
            const quarn_wstring& value = in_file.GetValue(quarn_wstring(in_key));
            return value.IsNull() ? "<null>" : N(value);
        }
    };

    TEST_F(DSProductFileTest, ElementsBecomeValues)
    {
        const DSProductFile file = Load(DSProductFile::Encrypt(
            "<?xml version=\"1.0\"?>\n<p>\n<vendor-name>Acme</vendor-name>\n<Vendor-Name>Other</Vendor-Name>\n"
            "<version-number>1.0</version-number>\n<version-number>2.0</version-number>\n"
            "<driver-name>\n   Widget  Driver \n</driver-name>\n<empty></empty>\n</p>\n"));
        EXPECT_TRUE(file.IsLoaded());
        // Keys keep their case; the later of two elements wins; white space
        // around a value goes, inside it stays.
        EXPECT_EQ("Acme", Value(file, u"vendor-name"));
        EXPECT_EQ("Other", Value(file, u"Vendor-Name"));
        EXPECT_EQ("2.0", Value(file, u"version-number"));
        EXPECT_EQ("Widget  Driver", Value(file, u"driver-name"));
        EXPECT_EQ("", Value(file, u"empty"));
        EXPECT_EQ("<null>", Value(file, u"access-mode"));
        // The root element only wraps the others and gives no value of its own.
        EXPECT_EQ("<null>", Value(file, u"p"));
    }

    TEST_F(DSProductFileTest, MalformedXmlKeepsWhatCameBefore)
    {
        // The c element is closed by the wrong tag. Reading stops there, but a and b were complete
        // by then and stay.
        const DSProductFile file = Load(DSProductFile::Encrypt("<p><a>1</a><b>2</b><c>3</p>"));
        EXPECT_TRUE(file.IsLoaded());
        EXPECT_EQ("1", Value(file, u"a"));
        EXPECT_EQ("2", Value(file, u"b"));
    }

    TEST_F(DSProductFileTest, AShortFileOfOneBlockIsRead)
    {
        const std::string encrypted = DSProductFile::Encrypt("<p><a>1</a></p>");
        // The text has 15 characters and the result is exactly one 16-byte block, which leaves no
        // room for a header in front of the data.
        ASSERT_EQ(16u, encrypted.size());
        const DSProductFile file = Load(encrypted);
        EXPECT_TRUE(file.IsLoaded());
        EXPECT_EQ("1", Value(file, u"a"));
    }

    TEST_F(DSProductFileTest, FilesThatDoNotDecryptAreRefusedWhole)
    {
        std::string tampered = DSProductFile::Encrypt("<p><access-mode>rw</access-mode><x>0123456789</x></p>");
        // The access-mode element ends at character 32 of 53, well before the damaged last byte.
        // The file must still give no access mode at all.
        tampered.back() ^= 0x55;
        std::string plain = "<p><access-mode>rw</access-mode></p>";
        // 48 is a multiple of the 16-byte block, so the length alone does not give the plain text
        // away.
        plain.resize(48, ' ');
        // 40 characters need more than one block; the first 16 bytes have a valid length but lack
        // the end of the data.
        const std::string cut = DSProductFile::Encrypt(std::string(40, 'x')).substr(0, 16);
        for (const std::string& content : {tampered, plain, std::string(), std::string("short"), cut})
        {
            const DSProductFile file = Load(content);
            EXPECT_FALSE(file.IsLoaded());
            EXPECT_TRUE(file.GetText().empty());
            EXPECT_EQ("<null>", Value(file, u"access-mode"));
        }
    }

    TEST_F(DSProductFileTest, NoFileLoadsNothing)
    {
        const DSProductFile file(W(m_dir + "/none.did"));
        EXPECT_FALSE(file.IsLoaded());
        EXPECT_TRUE(file.GetValue(quarn_wstring(u"vendor-name")).IsNull());
    }

    TEST_F(DSProductFileTest, TheBuildMakesAReadWriteFileForThisDriver)
    {
        const DSProductFile file(W(QUARN_BUILT_PRODUCT_FILE));
        ASSERT_TRUE(file.IsLoaded());
        EXPECT_EQ("rw", Value(file, u"access-mode"));
        EXPECT_EQ("Quarn", Value(file, u"vendor-name"));
        EXPECT_EQ("Quarn Cassandra ODBC Driver", Value(file, u"driver-name"));
    }

    TEST(DSProductFileSecretTest, SettingParses)
    {
        DSProductFileSecret secret{};
        ASSERT_TRUE(DSProductFileSecret::Parse("phrase:0011223344556677:3", secret));
        EXPECT_EQ("phrase", secret.m_passPhrase);
        // Sixteen hex digits give eight salt bytes in written order, 00 first and 77 last.
        EXPECT_EQ(0x00, secret.m_salt[0]);
        EXPECT_EQ(0x77, secret.m_salt[7]);
        EXPECT_EQ(3, secret.m_iterationCount);
        // In turn: nothing at all, no separators, an empty phrase, 15 hex digits, digits that are
        // not hex, a zero count, an empty count, and a character after the count.
        for (const char* bad : {"", "phrase", ":0011223344556677:3", "p:001122334455667:3", "p:00112233445566zz:3",
                                "p:0011223344556677:0", "p:0011223344556677:", "p:0011223344556677:3x"})
        {
            EXPECT_FALSE(DSProductFileSecret::Parse(bad, secret)) << bad;
        }
    }
}
