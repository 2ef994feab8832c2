// The BINARY collation: comparison without trailing blanks, the trimming and
// plain hashers, zero-free sort keys and the way back from a key to a value.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

#include "DSI/Client/DSIBinaryCollation.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnDsiBinaryCollationTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // Turns numbers into raw bytes. Each one is appended as a single char, so a zero stays in the
    // string, where a plain literal would end at it, and 0xff narrows to one byte.
    std::string Hex(std::initializer_list<int> in_bytes)
    {
        std::string out;
        for (int b : in_bytes)
        {
            out += static_cast<char>(b);
        }
        return out;
    }

    class DSIBinaryCollationTest : public ::testing::Test
    {
    protected:
        // Runs once before the first test of the suite, so all tests here share one initialized
        // platform, which TearDownTestSuite shuts down after the last of them.
        static void SetUpTestSuite()
        {
            quarn_wstring::GetEmptyString();
            Platform::InitializePlatform(false, DriverType::DRIVER);
        }
        static void TearDownTestSuite() { Platform::UninitializePlatform(); }

        // Makes a new collator for each call and hands over both texts with explicit byte lengths,
        // so bytes after an embedded zero take part in the comparison. The AutoPtr frees the
        // collator on return.
        static int Compare(EncodingType in_encoding, const std::string& in_a, const std::string& in_b)
        {
            AutoPtr<ICollator> collator = DSIBinaryCollation::GetInstance()->CreateCollator(in_encoding);
            return collator->Compare(in_a.data(), static_cast<quarn_uint32>(in_a.size()), in_b.data(),
                                     static_cast<quarn_uint32>(in_b.size()));
        }
    };

    TEST_F(DSIBinaryCollationTest, CompareDropsTrailingBlanksOnly)
    {
        // m_order is the result for m_a against m_b. Spaces and tabs count as blanks in any mix,
        // but only at the end: "a b" stays greater than "a". The "\xff" row needs unsigned bytes,
        // since as a signed char 0xff would be negative and sort before "a". The fields are
        // zero-terminated literals, so a value that holds a zero byte cannot be a row.
        const struct
        {
            const char* m_a;
            const char* m_b;
            int m_order;
        } cases[] = {
            {"abc", "abc  ", 0}, {"abc", "abd", -1}, {"ab", "a", 1}, {"", "", 0}, {"ab", "ab\t", 0},
            {"ab \t ", "ab", 0}, {"a", "ab", -1}, {"\xff", "a", 1}, {" ", "", 0}, {"a b", "a", 1},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.m_order, Compare(ENC_UTF8, c.m_a, c.m_b)) << c.m_a << " / " << c.m_b;
            // Swapping the arguments must flip the sign. Both checks want exactly -1, 0 or 1, not
            // just a negative or positive number.
            EXPECT_EQ(-c.m_order, Compare(ENC_UTF8, c.m_b, c.m_a)) << c.m_b << " / " << c.m_a;
        }
        // A zero byte is data, never a blank.
        EXPECT_EQ(1, Compare(ENC_UTF8, Hex({0x61, 0x62, 0x00}), "ab"));
    }

    TEST_F(DSIBinaryCollationTest, WideEncodingsTrimWholeCodeUnits)
    {
        const std::string a = Hex({0x61, 0x00});
        // In little-endian UTF-16 the space is 20 00 and the tab 09 00. Both units go as a whole,
        // which leaves 61 00 on both sides.
        EXPECT_EQ(0, Compare(ENC_UTF16_LE, a, Hex({0x61, 0x00, 0x20, 0x00, 0x09, 0x00})));
        // U+2000 ends in a 0x20 byte but is no space.
        EXPECT_EQ(-1, Compare(ENC_UTF16_LE, a, Hex({0x61, 0x00, 0x00, 0x20})));
        // The same rule with four-byte units: the blank is 00 00 00 20, and the zeros before the
        // 0x20 must go with it.
        EXPECT_EQ(0, Compare(ENC_UTF32_BE, Hex({0, 0, 0, 0x61}), Hex({0, 0, 0, 0x61, 0, 0, 0, 0x20})));
    }

    TEST_F(DSIBinaryCollationTest, WideTextOrdersByCodePointAsUtf8Does)
    {
        // One text per row, in code point order: a, r, U+0100, U+5C71, U+FFFD,
        // U+1F600 (a surrogate pair in UTF-16). Every encoding gives the order
        // of UTF-8, whose bytes sort like the code points.
        const std::vector<std::vector<std::string>> texts = {
            {"a", Hex({0x61, 0x00}), Hex({0x00, 0x61}), Hex({0x61, 0, 0, 0})},
            {"r", Hex({0x72, 0x00}), Hex({0x00, 0x72}), Hex({0x72, 0, 0, 0})},
            {"\xC4\x80", Hex({0x00, 0x01}), Hex({0x01, 0x00}), Hex({0x00, 0x01, 0, 0})},
            {"\xE5\xB1\xB1", Hex({0x71, 0x5C}), Hex({0x5C, 0x71}), Hex({0x71, 0x5C, 0, 0})},
            {"\xEF\xBF\xBD", Hex({0xFD, 0xFF}), Hex({0xFF, 0xFD}), Hex({0xFD, 0xFF, 0, 0})},
            {"\xF0\x9F\x98\x80", Hex({0x3D, 0xD8, 0x00, 0xDE}), Hex({0xD8, 0x3D, 0xDE, 0x00}),
             Hex({0x00, 0xF6, 0x01, 0x00})},
        };
        // The order here must match the columns of each row above, because e picks both the
        // encoding and the text. Comparing raw units or bytes would fail twice: the UTF-16 unit
        // 0xD83D of U+1F600 is below 0xFFFD, and U+0100 in little-endian starts with 00, below the
        // 61 of "a".
        const EncodingType encodings[] = {ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE};
        for (size_t e = 0; e < 4; ++e)
        {
            for (size_t i = 0; i < texts.size(); ++i)
            {
                for (size_t j = 0; j < texts.size(); ++j)
                {
                    // The rows stand in ascending order, so their positions alone give the
                    // expected result, and i == j compares a text with itself.
                    const int expected = (i < j) ? -1 : ((i == j) ? 0 : 1);
                    EXPECT_EQ(expected, Compare(encodings[e], texts[i][e], texts[j][e]))
                        << "encoding " << encodings[e] << ", rows " << i << " and " << j;
                }
            }
        }
        // A prefix still sorts first.
        EXPECT_EQ(-1, Compare(ENC_UTF16_LE, Hex({0x61, 0x00}), Hex({0x61, 0x00, 0x00, 0x01})));
    }

    TEST_F(DSIBinaryCollationTest, TheOneCollation)
    {
        SharedPtr<ICollation> collation = DSIBinaryCollation::GetInstance();
        EXPECT_EQ(quarn_wstring(u"BINARY"), collation->GetName());
        EXPECT_TRUE(collation->IsSameCollation(collation.Get()));
        EXPECT_TRUE(collation->GetId().IsValid());
        EXPECT_EQ(0x2AD49772u, collation->GetId().Data1);
        EXPECT_EQ(0xC7, collation->GetId().Data4[7]);
        // Every call returns the same object, so a pointer comparison is enough to recognise this
        // collation.
        EXPECT_EQ(collation.Get(), DSIBinaryCollation::GetInstance().Get());
        EXPECT_TRUE(collation->IsSupported(3, 4));
    }

    TEST_F(DSIBinaryCollationTest, TrimmingHasherAgainstPlainHasher)
    {
        AutoPtr<IHasher> trimming = DSIBinaryCollation::GetInstance()->CreateHasher(ENC_UTF8);
        DSIBinaryHasher plain;
        const std::string bare = "abc";
        const std::string padded = "abc \t";
        // Texts that the collator calls equal must also hash equal, or a hash lookup would miss
        // them. The plain hasher keeps the blanks and tells the two apart.
        EXPECT_EQ(trimming->Hash(bare.data(), bare.size()), trimming->Hash(padded.data(), padded.size()));
        EXPECT_NE(plain.Hash(bare.data(), bare.size()), plain.Hash(padded.data(), padded.size()));
        // Trimming only shortens the input: "abc \t" is cut to three bytes and then gives the same
        // hash as the plain hasher gives for "abc".
        EXPECT_EQ(plain.Hash(bare.data(), bare.size()), trimming->Hash(padded.data(), padded.size()));

        // Empty input hashes to 0 with seed 0; a null pointer gives the seed.
        EXPECT_EQ(0u, trimming->Hash(bare.data(), 0));
        // The length of 5 must not lead to a read through the null pointer; the result is the
        // seed, here still 0.
        EXPECT_EQ(0u, trimming->Hash(nullptr, 5));
        // SetSeed returns the seed now in force, and later hashes start from it. That is why the
        // two hashers, which agreed on "abc" above, differ below.
        EXPECT_EQ(77u, trimming->SetSeed(77));
        EXPECT_EQ(77u, trimming->Hash(nullptr, 5));
        EXPECT_NE(plain.Hash(bare.data(), bare.size()), trimming->Hash(bare.data(), bare.size()));

        // The same bytes anywhere in memory, also at an odd address.
        std::vector<char> moved(bare.size() + 1);
        // The buffer is one byte longer than the text, so that the copy can start at offset 1.
        std::copy(bare.begin(), bare.end(), moved.begin() + 1);
        EXPECT_EQ(trimming->Hash(bare.data(), bare.size()), trimming->Hash(moved.data() + 1, bare.size()));
    }

    TEST_F(DSIBinaryCollationTest, SortKeysKeepOrderAndBlanks)
    {
        AutoPtr<ISortKeyGetter> getter = DSIBinaryCollation::GetInstance()->CreateSortKeyGetter(ENC_UTF8);
        // A key is longer than its value, and not by a fixed amount: seven bytes give 9, eight
        // give 11. Size the buffer with GetSortKeyLength instead of adding a constant.
        EXPECT_EQ(9u, getter->GetSortKeyLength("abcdefg", 7));
        EXPECT_EQ(11u, getter->GetSortKeyLength("abcdefgh", 8));

        // Builds a key and checks its form on the way. The buffer starts out as 0x7f, so a
        // terminator that was never written shows up as a nonzero last byte. The returned length
        // must equal the announced one, terminator included.
        auto key = [&getter](const std::string& in_value)
        {
            std::string out(getter->GetSortKeyLength(in_value.data(), in_value.size()), '\x7f');
            const quarn_size_t length =
                getter->GetSortKey(in_value.data(), in_value.size(), reinterpret_cast<quarn_uint8*>(&out[0]), out.size());
            EXPECT_EQ(out.size(), length);
            EXPECT_EQ('\0', out.back());
            EXPECT_EQ(out.size() - 1, out.find('\0')) << "only the terminator is zero";
            return out;
        };
        // Strictly ascending values, compared as neighbours below. Zero bytes inside a value must
        // still order it ("a" before 61 00 before "a ") although the key itself may hold none. The
        // last value has eight bytes, past the step in key length.
        const std::vector<std::string> ordered = {Hex({0x00}), Hex({0x00, 0x00}), "a", Hex({0x61, 0x00}), "a ", "ab",
                                                  "b", Hex({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})};
        for (quarn_size_t i = 0; i + 1 < ordered.size(); ++i)
        {
            EXPECT_LT(key(ordered[i]), key(ordered[i + 1])) << i;
        }
        // The collator treats "a" and "a " as equal, but their keys differ, so equal keys cannot
        // stand in for Compare returning 0.
        EXPECT_NE(key("a"), key("a "));
    }

    TEST_F(DSIBinaryCollationTest, SortKeyBackToTheValue)
    {
        DSIBinarySortKeyGetter getter;
        EXPECT_FALSE(getter.GetSortKeyProperty(0));
        EXPECT_TRUE(getter.GetSortKeyProperty(1));

        const std::string value = "The quick brown fox\x01\xfe";
        std::vector<quarn_uint8> key(getter.GetSortKeyLength(value.data(), value.size()));
        getter.GetSortKey(value.data(), value.size(), key.data(), key.size());

        SqlTypeMetadataFactory metaFactory(ENC_UTF8, ENC_UTF16_LE);
        SqlDataFactory dataFactory;
        Quarn::Support::AutoPtr<SqlTypeMetadata> meta(metaFactory.CreateNewSqlTypeMetadata(SQL_VARBINARY));
        AutoPtr<SqlData> data = dataFactory.CreateNewSqlData(meta.Get());
        // Starts as null so that the check after the first RetrieveData shows that the call clears
        // the flag.
        data->SetNull(true);

        // A length of -1 asks for everything from the offset on. The result tells whether data is
        // left after the returned piece, so a full read gives false.
        EXPECT_FALSE(getter.RetrieveData(key.data(), key.size(), *data, 0, -1));
        EXPECT_FALSE(data->IsNull());
        EXPECT_EQ(value, std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength()));

        // Offset and length count bytes of the original value, not of the key: 4 and 5 pick
        // "quick", and the rest of the text makes the result true.
        EXPECT_TRUE(getter.RetrieveData(key.data(), key.size(), *data, 4, 5));
        EXPECT_EQ("quick", std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength()));

        // The value has 21 bytes, so 11 from offset 10 end exactly at its end. That already counts
        // as nothing left.
        EXPECT_FALSE(getter.RetrieveData(key.data(), key.size(), *data, 10, value.size() - 10));
        EXPECT_EQ(value.substr(10), std::string(static_cast<const char*>(data->GetBuffer()), data->GetLength()));
    }
}
