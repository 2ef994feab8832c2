// Hexadecimal text and the piecewise output of binary and character values,
// including pieces that start inside the converted text.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "DSI/Core/DSIException.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnDsiTypeUtilitiesTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // Checks how values are turned to hex and handed out in pieces, each piece given by a byte
    // offset and a byte limit. The fixture makes a typed target, an Output call fills it and tells
    // whether more data follows, and Bytes reads the piece back. Offsets count bytes of the output
    // form, not characters of the source, so a piece may begin in the middle of a character. The
    // platform is initialized once, before the first fixture and its factories are built, and shut
    // down after the last test.
    class DSITypeUtilitiesTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { Platform::InitializePlatform(false, DriverType::DRIVER); }
        static void TearDownTestSuite() { Platform::UninitializePlatform(); }

        DSITypeUtilitiesTest() : m_metaFactory(ENC_UTF8, ENC_UTF16_LE) {}

        // The fixture keeps ownership, so the returned pointer is good until the test ends. Later
        // calls may regrow the vectors, but that moves only the smart pointers, not the values.
        SqlData* Make(quarn_int16 in_sqlType)
        {
            m_metas.emplace_back(m_metaFactory.CreateNewSqlTypeMetadata(in_sqlType));
            m_values.emplace_back(m_dataFactory.CreateNewSqlData(m_metas.back().Get()).Detach());
            return m_values.back().Get();
        }

        static std::string Bytes(SqlData* in_data)
        {
            return std::string(static_cast<const char*>(in_data->GetBuffer()), in_data->GetLength());
        }

        // Members are destroyed in reverse order: values go before the metadata they were made
        // from, and both before the factories. Keep this order when adding members.
        SqlTypeMetadataFactory m_metaFactory;
        SqlDataFactory m_dataFactory;
        std::vector<Quarn::Support::AutoPtr<SqlTypeMetadata>> m_metas;
        std::vector<Quarn::Support::AutoPtr<SqlData>> m_values;
    };

    TEST_F(DSITypeUtilitiesTest, HexText)
    {
        const quarn_uint8 bytes[] = { 0x00, 0xAB, 0xFF };
        // Three bytes give exactly six digits with no room for a terminator, so the text is
        // compared by length.
        char text[6];
        DSITypeUtilities::BinaryToHexString(bytes, 3, text);
        EXPECT_EQ("00ABFF", std::string(text, 6));

        quarn_uint8 out[2] = {};
        DSITypeUtilities::HexStringToBinary("0aFf", 4, out);
        EXPECT_EQ(0x0A, out[0]);
        EXPECT_EQ(0xFF, out[1]);
        try
        {
            // Three digits leave the last one without a partner.
            DSITypeUtilities::HexStringToBinary("0aF", 3, out);
            FAIL();
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(quarn_wstring(u"DSIHexToBinaryConversionOddLengthError"), e.GetMessageKeyOrText());
        }
        try
        {
            // The first digit is valid, and the exception names only the offending "G".
            DSITypeUtilities::HexStringToBinary("0G", 2, out);
            FAIL();
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(quarn_wstring(u"DSIHexToBinaryConversionInvalidCharacterError"), e.GetMessageKeyOrText());
            EXPECT_EQ(quarn_wstring(u"G"), e.GetParameterTexts().at(0));
        }
    }

    TEST_F(DSITypeUtilitiesTest, BinaryPieces)
    {
        const std::string source = "0123456789";
        SqlData* target = Make(SQL_VARBINARY);
        struct Case
        {
            quarn_signed_native m_offset;
            quarn_signed_native m_max;
            const char* m_piece;
            bool m_more;
        };
        // The source has 10 bytes. Offset 4 with limit 4 stops at 8, so more follows; limit 6
        // reaches 10 exactly and reports the end. An offset at or past the end gives an empty
        // value, which is not the same as null.
        for (const Case& c : { Case{ 4, 4, "4567", true }, Case{ 4, 6, "456789", false },
                               Case{ 4, RETRIEVE_ALL_DATA, "456789", false }, Case{ 10, 4, "", false },
                               Case{ 12, 4, "", false } })
        {
            SCOPED_TRACE(c.m_offset);
            EXPECT_EQ(c.m_more, DSITypeUtilities::OutputVarBinaryData(source, target, c.m_offset, c.m_max));
            EXPECT_EQ(c.m_piece, Bytes(target));
            EXPECT_FALSE(target->IsNull());
        }
        // A null source, unlike an offset past the end, makes the target null.
        EXPECT_FALSE(DSITypeUtilities::OutputVarBinaryData(nullptr, 0, target, 0, 4));
        EXPECT_TRUE(target->IsNull());
    }

    TEST_F(DSITypeUtilitiesTest, SameEncodingPiecesEndOnCodeUnits)
    {
        const quarn_wstring text(u"abcde");
        SqlData* target = Make(SQL_WVARCHAR);
        // The text takes 10 bytes in UTF-16. A limit of 5 would split the third unit, so only 4
        // bytes are given.
        EXPECT_TRUE(DSITypeUtilities::OutputWVarCharStringData(&text, target, 0, 5));
        EXPECT_EQ(4u, target->GetLength());
        // Starting at byte 1, the piece takes the second half of "a" and all of "b", 3 bytes; a
        // fourth would be half of "c".
        EXPECT_TRUE(DSITypeUtilities::OutputWVarCharStringData(&text, target, 1, 4));
        EXPECT_EQ(3u, target->GetLength());
        const quarn_wstring null;
        EXPECT_FALSE(DSITypeUtilities::OutputWVarCharStringData(&null, target, 3, 2));
        EXPECT_TRUE(target->IsNull());
    }

    TEST_F(DSITypeUtilitiesTest, ConvertedPieces)
    {
        SqlData* target = Make(SQL_VARCHAR);
        const quarn_wstring abcd(u"abcd");
        EXPECT_FALSE(DSITypeUtilities::OutputVarCharStringData(&abcd, target, 0, RETRIEVE_ALL_DATA));
        EXPECT_EQ("abcd", Bytes(target));
        // Ordinary text from an offset: the skip converts no more than it skips.
        EXPECT_FALSE(DSITypeUtilities::OutputVarCharStringData(&abcd, target, 2, RETRIEVE_ALL_DATA));
        EXPECT_EQ("cd", Bytes(target));
        // An offset inside a two-byte character starts with its second byte.
        const quarn_wstring accented(u"a\u00E9b");
        EXPECT_FALSE(DSITypeUtilities::OutputVarCharStringData(&accented, target, 2, RETRIEVE_ALL_DATA));
        // In UTF-8 the text is 61 C3 A9 62, so offset 2 starts at A9. The literal is split because
        // "b" is a hex digit and would otherwise join the escape.
        EXPECT_EQ("\xA9" "b", Bytes(target));
    }

    TEST_F(DSITypeUtilitiesTest, ChunksReassembleTheWholeText)
    {
        // Mixes characters of one, two, three and four bytes, 38 bytes in all, so the small limits
        // cut inside characters.
        const quarn_wstring text(u"x\u00E9\u20AC\U0001F600 plain text \u00FCber \u4E2D\u6587 end");
        const std::string whole = text.GetAsAnsiString(ENC_UTF8);
        SqlData* target = Make(SQL_VARCHAR);
        for (quarn_signed_native maxSize : { 1, 2, 3, 4, 5, 7, 16 })
        {
            SCOPED_TRACE(maxSize);
            std::string joined;
            bool more = true;
            // The cap turns a call that keeps reporting more without advancing into a failure
            // instead of an endless loop; even one byte at a time needs only about 38 rounds.
            for (int round = 0; more && (round < 1000); ++round)
            {
                // The bytes gathered so far are the next offset, so a byte lost or repeated at a
                // seam shows in the joined text.
                more = DSITypeUtilities::OutputVarCharStringData(&text, target, joined.size(), maxSize);
                ASSERT_LE(target->GetLength(), static_cast<quarn_uint32>(maxSize)) << "at " << joined.size();
                joined += Bytes(target);
            }
            EXPECT_EQ(whole, joined);
        }
    }
}
