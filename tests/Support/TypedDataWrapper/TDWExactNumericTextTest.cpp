// The external forms of exact numerics: the text grammar and its rejections,
// printing at the value's scale, the canonical text and the hash (equal
// values of any scale and length hash alike), the sort key's byte order
// over a range of values, and its reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ExactNumericTestSupport.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "TDWErrorCatcher.h"

namespace QuarnExactNumericTextTest {

using namespace Quarn::Support;
using namespace ExactNumericTestSupport;
using TDWTestSupport::CatchError;
using TDWTestSupport::ErrorOf;

TEST(ExactNumericTextTest, Grammar)
{
    // Each row gives the input, the stored digits with their power of ten, and the printed form.
    // "+007.50" loses its sign and leading zeros and has two fraction digits, so it is held as
    // 750e-2 and prints as "7.50".
    struct Case
    {
        const char* text;
        const char* raw;
        const char* printed;
    };
    // The stored exponent is the written one less the count of fraction digits: "12.34e1" gives 1
    // - 2 = -1, hence 1234e-1. "-0" keeps its sign in the raw form but prints as plain "0".
    for (const Case& c : {Case{"+007.50", "750e-2", "7.50"}, Case{"-0", "-0e0", "0"}, Case{".5", "5e-1", "0.5"},
                          Case{"1200", "1200e0", "1200"}, Case{"1200.0", "12000e-1", "1200.0"},
                          Case{"1.50", "150e-2", "1.50"}, Case{"0.000", "0e-3", "0.000"}, Case{"5.", "5e0", "5"},
                          Case{"0", "0e0", "0"}, Case{"1.5e-3", "15e-4", "0.0015"}, Case{"1e5", "1e5", "100000"},
                          Case{"1E+2", "1e2", "100"}, Case{"-0.05", "-5e-2", "-0.05"}, Case{"000.0010", "10e-4", "0.0010"},
                          Case{"123.45", "12345e-2", "123.45"}, Case{"-00", "-0e0", "0"}, Case{"12.34e1", "1234e-1", "123.4"},
                          Case{"1.50E+3", "150e1", "1500"}, Case{"1200E+1", "1200e1", "12000"},
                          Case{"-1.5E+3", "-15e2", "-1500"}})
    {
        const TDWExactNumericType value = N(c.text);
        EXPECT_EQ(c.raw, Raw(value)) << c.text;
        EXPECT_EQ(c.printed, Text(value)) << c.text;
        EXPECT_TRUE(value.IsValid());
    }
    // With false as second argument the lone zero before the decimal point is left out; a value
    // that is zero keeps it, as the "0.00" case shows.
    EXPECT_EQ(".5", Text(N(".5"), false));
    EXPECT_EQ("-.05", Text(N("-0.05"), false));
    EXPECT_EQ("0.00", Text(N("0.00"), false));
    // The scale is the text's, as written: an exponent gives a negative one.
    EXPECT_EQ(0, N("1200").GetScale());
    // The scale is the stored exponent with its sign turned, so 1e20 has scale -20.
    EXPECT_EQ(-20, N("1E+20").GetScale());
    // An integer whose trailing zeros take it past the digits held keeps
    // them as the exponent.
    EXPECT_EQ("1e140", Raw(N(("1" + std::string(140, '0')).c_str())));
    // Wide text goes through UTF-8.
    EXPECT_EQ("-31415e-4", Raw(TDWExactNumericType(quarn_wstring(u"-3.1415"), true)));
}

TEST(ExactNumericTextTest, Rejections)
{
    struct Case
    {
        const char* text;
        const char16_t* error;
    };
    for (const Case& c : {Case{"", u"TDWNumericStringError(|ToString)"}, Case{"1.2.3", u"TDWNumericStringError(1.2.3|ToString)"},
                          Case{".", u"TDWNumericStringError(.|ToString)"}, Case{"abc", u"TDWNumericStringError(abc|ToString)"},
                          Case{"-", u"TDWNumericStringError(-|ToString)"}, Case{"+", u"TDWNumericStringError(+|ToString)"},
                          Case{"1x", u"TDWNumericStringError(1x|ToString)"}, Case{" 1", u"TDWNumericStringError( 1|ToString)"},
                          Case{"1 ", u"TDWNumericStringError(1 |ToString)"}, Case{"--1", u"TDWNumericStringError(--1|ToString)"},
                          Case{"-e5", u"TDWNumericStringError(-e5|ToString)"}})
    {
        // The message carries the input unchanged, blanks included, so " 1" and "1 " can be told
        // apart. Neither leading nor trailing blanks are skipped by the parser.
        EXPECT_EQ(c.error, ErrorOf([&] { N(c.text); })) << c.text;
    }
    // A lone sign is the numeric-string error (22018).
    try
    {
        N("-");
        // Reached only if parsing returned normally; the catch below sees nothing but a
        // SupportException.
        FAIL();
    }
    catch (const SupportException& e)
    {
        EXPECT_EQ(DIAG_INVALID_CHAR_VAL_FOR_CAST, e.GetDiagState());
    }
    // The exponent part is the number converter's.
    EXPECT_EQ(u"StrToNumConvFailed", CatchError([] { N("1e"); }).m_key);
    // What follows the "e" is handed on as a whole, so a stray "x" there gives a different error
    // key from the "1x" in the table above.
    EXPECT_EQ(u"StrToNumConvFailed", CatchError([] { N("1e5x"); }).m_key);
    EXPECT_EQ("1e32767", Raw(N("1e32767")));
    // The limit is on the exponent that is stored, not on the size of the value: the digits "10"
    // stay as they are, so the exponent remains 32767 and the text is accepted.
    EXPECT_EQ("10e32767", Raw(N("10e32767")));
    // The 140 zeros do not fit among the held digits and move to the exponent, which would become
    // 140 + 32767 = 32907 and pass the limit.
    EXPECT_EQ(u"TDWNumericStringError",
              CatchError([] { N(("1" + std::string(140, '0') + "e32767").c_str()); }).m_key);
    // One fraction digit lowers the exponent to -32767 - 1 = -32768, which is already refused.
    EXPECT_EQ(u"TDWNumericStringError", CatchError([] { N("0.1e-32767"); }).m_key);

    // 134 significant digits parse, 135 do not and leave the value invalid.
    EXPECT_EQ(134, N(("0.000" + std::string(134, '7')).c_str()).GetMagnitude().GetDigitCount());
    // The text has 137 digits, but its three trailing zeros go to the exponent, which leaves 134
    // to hold.
    EXPECT_EQ(134, N(("-" + std::string(134, '9') + "000").c_str()).GetMagnitude().GetDigitCount());
    // 100 digits before the point and 35 after it make 135 in all. None is zero, so nothing can be
    // moved to the exponent to make room.
    const std::string long135 = std::string(100, '1') + "." + std::string(35, '2');
    EXPECT_EQ(u"TDWNumericOutOfRangeError", CatchError([&] { N(long135.c_str()); }).m_key);
    TDWExactNumericType value;
    // With false as last argument a failure is reported through IsValid() instead of an exception.
    // The same object is used for the next calls to show that each Set decides the flag anew.
    value.Set(long135.c_str(), long135.size(), false);
    EXPECT_FALSE(value.IsValid());
    value.Set("1x", 2, false);
    EXPECT_FALSE(value.IsValid());
    // A good text after two failures makes the value valid again; the invalid state does not
    // stick.
    value.Set("1.5", 3, false);
    EXPECT_TRUE(value.IsValid());
    EXPECT_FALSE(TDWExactNumericType(quarn_wstring(u"-"), false).IsValid());
    EXPECT_FALSE(TDWExactNumericType("1e99999", 7, false).IsValid());
}

TEST(ExactNumericTextTest, PrintingAndBufferSizes)
{
    struct Case
    {
        const char* text;
        quarn_size_t size;
    };
    // The size is an upper bound that includes the terminator, not the exact need: "0.00" asks for
    // 4 + 1 = 5, while "1200" asks for 8 although it prints four characters.
    for (const Case& c : {Case{"0.00", 5}, Case{"0", 2}, Case{"1200", 8}, Case{"-0.05", 7}, Case{"123.45", 11}})
    {
        const TDWExactNumericType value = N(c.text);
        EXPECT_EQ(c.size, value.GetCharArraySize(true)) << c.text;
        // The filler 'x' makes the terminator check below meaningful, since a zeroed buffer would
        // pass it without any write.
        std::vector<char> buffer(value.GetCharArraySize(true), 'x');
        const quarn_size_t length = value.ToCharArray(buffer, true);
        // The returned length does not count the terminator, which stands at exactly that index.
        EXPECT_EQ(c.text, std::string(buffer.data(), length));
        EXPECT_EQ('\0', buffer[length]);
    }
    // A value of full capacity with a large scale.
    TDWExactNumericType wide = N(std::string(134, '9').c_str());
    // Setting the exponent directly moves the decimal point and leaves the digits alone. With 134
    // digits and an exponent of -140, 140 - 134 = 6 zeros must be printed after the point.
    wide.m_exponent = -140;
    EXPECT_EQ("0.000000" + std::string(134, '9'), Text(wide));
    // A positive exponent is printed as that many zeros after the digits.
    wide.m_exponent = 3;
    EXPECT_EQ(std::string(134, '9') + "000", Text(wide));
}

TEST(ExactNumericTextTest, CanonicalTextIgnoresScale)
{
    struct Case
    {
        const char* text;
        const char* key;
    };
    // Only zeros that do not change the value are dropped: "150.0" becomes "150", but the zero of
    // "150" stays. The zero before the point goes too, so "0.50" gives ".5".
    for (const Case& c : {Case{"1.50", "1.5"}, Case{"1.5", "1.5"}, Case{"2.00", "2"}, Case{"1200", "1200"},
                          Case{"150", "150"}, Case{"150.0", "150"}, Case{"0.50", ".5"}, Case{"-0.50", "-.5"},
                          Case{"0.000", "0"}, Case{"-0", "0"}, Case{"0.05", ".05"}, Case{"100.01", "100.01"}})
    {
        char key[TDWExactNumericType::CHAR_KEY_BUFFER_LENGTH];
        // Both constructor arguments are evaluated before the string copies anything, so ToCharKey
        // has filled the buffer by then. Its result is the length, so no terminator is relied on.
        EXPECT_EQ(c.key, std::string(key, N(c.text).ToCharKey(key))) << c.text;
    }
    TDWExactNumericType hundred;
    // Built as 1 x 10^2, so the digits hold no zeros; the key must still be the "100" that a value
    // holding all three digits would give.
    hundred.m_magnitude = LargeInteger(quarn_uint32(1));
    hundred.m_exponent = 2;
    char key[TDWExactNumericType::CHAR_KEY_BUFFER_LENGTH];
    EXPECT_EQ("100", std::string(key, hundred.ToCharKey(key)));
    // Past the plain form: the digits without trailing zeros and the exponent.
    EXPECT_EQ("1E200", std::string(key, N("1e200").ToCharKey(key)));
    // The text is held as -1230e-201; dropping the trailing zero raises the exponent by one, which
    // gives -123E-200.
    EXPECT_EQ("-123E-200", std::string(key, N("-1.230e-198").ToCharKey(key)));
    // An integer of 134 digits also takes the exponent form, although its exponent is zero.
    EXPECT_EQ(std::string(134, '9') + "E0", std::string(key, N(std::string(134, '9').c_str()).ToCharKey(key)));
}

// Equal values hash equally whatever their scale and length; the known
// collapse of long values onto one text is gone.
TEST(ExactNumericTextTest, HashOfEqualValues)
{
    // Values within a group are equal but reached by different routes: other scales, exponents,
    // padding zeros, or a division or subtraction. The groups differ from each other, which the
    // collision check below depends on.
    const std::vector<std::vector<TDWExactNumericType>> groups = {
        {N("1.5"), N("1.50"), N("3") / N("2"), N("15e-1"), N(("1.5" + std::string(120, '0')).c_str())},
        {N("0"), N("-0"), N("0.000"), N("5") - N("5"), N("0e100")},
        {N("1200"), N("1200.000"), N("12e2"), N("1.2e3")},
        {N("1e200"), N("10e199"), N(("1" + std::string(100, '0') + "e100").c_str())},
        {N(std::string(134, '7').c_str()), N((std::string(133, '7') + "7e0").c_str())},
        {N(std::string(133, '7').c_str()), N((std::string(133, '7') + ".0").c_str())},
        {N(("0." + std::string(133, '3')).c_str()), N("1") / N("3")},
        {N("-2.5"), N("-2.500")}};
    std::vector<quarn_uint64> hashes;
    for (const auto& group : groups)
    {
        for (const quarn_uint32 seed : {0u, 77u})
        {
            for (const TDWExactNumericType& value : group)
            {
                EXPECT_EQ(group[0].Hash(seed), value.Hash(seed)) << Raw(value) << " vs " << Raw(group[0]);
                // The member and the static form must agree, so callers may mix them on the same
                // hash table.
                EXPECT_EQ(value.Hash(seed), TDWExactNumericType::Hash(value, seed));
            }
        }
        // One hash per group is enough here, because the loop above has compared the others with
        // it.
        hashes.push_back(group[0].Hash(0));
    }
    // Long distinct values no longer share one hash.
    hashes.push_back(N("1e201").Hash(0));
    hashes.push_back(N(std::string(134, '8').c_str()).Hash(0));
    hashes.push_back(N("2.5").Hash(0));
    // Sorting brings equal hashes next to each other, so adjacent_find reaches the end only if all
    // of them differ.
    std::sort(hashes.begin(), hashes.end());
    EXPECT_EQ(hashes.end(), std::adjacent_find(hashes.begin(), hashes.end()));
    EXPECT_NE(N("1.5").Hash(0), N("1.5").Hash(1));
    char key[TDWExactNumericType::CHAR_KEY_BUFFER_LENGTH];
    const quarn_size_t length = N("2.50").ToCharKey(key);
    // The hash is the binary hash of the canonical text, here "2.5" for "2.50". Any change to what
    // ToCharKey writes therefore changes hash values as well.
    EXPECT_EQ(DSIBinaryHasher::Hash(key, length, 9), N("2.5").Hash(9));
}

TEST(ExactNumericTextTest, SortKeyBytes)
{
    quarn_uint8 key[TDWExactNumericType::SORTKEY_BUFFER_LENGTH];
    // The helper reuses one buffer but returns a copy, so two calls within a single comparison do
    // not disturb each other.
    const auto bytes = [&](const TDWExactNumericType& in_value) {
        return std::vector<quarn_uint8>(key, key + in_value.GetSortKey(key, sizeof(key)));
    };
    EXPECT_EQ((std::vector<quarn_uint8>{0x01, 0x80, 0x00, 0x00, 0x01, 0x26, 0x00}), bytes(N("1.5")));
    // Negative values start with 0 instead of 1, which puts them before zero and the positives.
    // The remaining bytes are the complements of those for 1.5 (0x26 becomes 0xD9), so larger
    // magnitudes sort earlier.
    EXPECT_EQ((std::vector<quarn_uint8>{0x00, 0x7F, 0xFF, 0xFF, 0xFE, 0xD9, 0xFF}), bytes(N("-1.5")));
    // Zero shares the first byte of the positive values, and its second byte 0x00 puts it below
    // the 0x80 of 1.5.
    EXPECT_EQ((std::vector<quarn_uint8>{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}), bytes(N("0")));
    EXPECT_EQ(bytes(N("0")), bytes(N("-0.000")));
    EXPECT_EQ(bytes(N("1.5")), bytes(N("1.50")));
    EXPECT_EQ(bytes(N("1.5")), bytes(N("3") / N("2")));
    EXPECT_EQ(TDWExactNumericType::MAX_SORTKEY_LENGTH,
              TDWExactNumericType(N(std::string(134, '9').c_str()) * N("7")).GetSortKey(key, sizeof(key)));
}

// Keys of a range of values ascend bytewise in the values' order.
TEST(ExactNumericTextTest, SortKeysAscendWithTheValues)
{
    std::vector<TDWExactNumericType> values;
    // The list pairs values whose digits begin alike, such as 1, 1.05 and 1.5, and takes both
    // signs and very large and small exponents, where a bytewise order is easiest to get wrong.
    for (const char* text : {"-1e200", "-10", "-1.5", "-1.05", "-1", "-0.1", "-0.01", "-1e-200", "0", "1e-200", "0.01",
                             "0.1", "0.5", "1", "1.05", "1.5", "1.5000001", "2", "9.99", "10", "100", "1e200"})
    {
        values.push_back(N(text));
    }
    // The fixed seed makes each run test the same values, so a failure can be repeated.
    std::mt19937_64 random(5);
    for (int i = 0; i < 400; ++i)
    {
        std::string text = (random() % 2) ? "-" : "";
        const int digits = 1 + random() % 40;
        for (int d = 0; d < digits; ++d)
        {
            text += static_cast<char>('0' + random() % 10);
        }
        // The remainder is unsigned; without the cast to int, subtracting 40 would wrap for small
        // remainders instead of giving exponents from -40 to 39.
        text += "e" + std::to_string(static_cast<int>(random() % 80) - 40);
        values.push_back(N(text.c_str()));
    }
    // The order comes from the values' own operator<, so the loop below checks the keys against
    // that operator.
    std::sort(values.begin(), values.end());
    std::vector<quarn_uint8> previous;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        quarn_uint8 key[TDWExactNumericType::SORTKEY_BUFFER_LENGTH];
        const std::vector<quarn_uint8> current(key, key + values[i].GetSortKey(key, sizeof(key)));
        if (i > 0)
        {
            const bool equal = (values[i - 1] == values[i]);
            // This holds both ways: equal values must share a key, and different values must not.
            // The random part may produce duplicates, so equal neighbours are allowed.
            ASSERT_EQ(equal, previous == current) << Raw(values[i - 1]) << " " << Raw(values[i]);
            ASSERT_TRUE(equal || std::lexicographical_compare(previous.begin(), previous.end(), current.begin(),
                                                              current.end()))
                << Raw(values[i - 1]) << " " << Raw(values[i]);
        }
        // Read back: the same value, trailing zeros removed.
        const TDWExactNumericType back(key, current.size());
        ASSERT_TRUE(back.IsValid());
        ASSERT_EQ(values[i], back) << Raw(values[i]);
        previous = current;
    }
}

TEST(ExactNumericTextTest, SortKeyReader)
{
    quarn_uint8 key[TDWExactNumericType::SORTKEY_BUFFER_LENGTH];
    const quarn_size_t length = N("1.50").GetSortKey(key, sizeof(key));
    // The key does not store the scale, so 1.50 comes back as 15e-1. In the same way -1200 returns
    // as -12e2, and a negative zero returns without its sign.
    EXPECT_EQ("15e-1", Raw(TDWExactNumericType(key, length)));
    const quarn_size_t negative = N("-1200").GetSortKey(key, sizeof(key));
    EXPECT_EQ("-12e2", Raw(TDWExactNumericType(key, negative)));
    const quarn_size_t zero = N("-0.00").GetSortKey(key, sizeof(key));
    EXPECT_EQ("0e0", Raw(TDWExactNumericType(key, zero)));
    // Keys that were never written leave the value invalid.
    const quarn_uint8 badNibble[] = {0x01, 0x80, 0x00, 0x00, 0x01, 0xB1, 0x00};
    // These bytes differ from the key of 1.5 only in the sixth one. The reader has to check the
    // contents and not just the length, and it reports the fault through IsValid().
    EXPECT_FALSE(TDWExactNumericType(badNibble, sizeof(badNibble)).IsValid());
    // The genuine key of zero has only zero bytes after the first; here the bytes between the
    // first and the last are those of 1.5, and that mixture is refused.
    const quarn_uint8 zeroWithExponent[] = {0x01, 0x80, 0x00, 0x00, 0x01, 0x00};
    EXPECT_FALSE(TDWExactNumericType(zeroWithExponent, sizeof(zeroWithExponent)).IsValid());
    std::vector<quarn_uint8> tooLong(80, 0x22);
    tooLong[0] = 1;
    EXPECT_FALSE(TDWExactNumericType(tooLong.data(), tooLong.size()).IsValid());
}

TEST(ExactNumericTextTest, MagnitudeBytes)
{
    const TDWExactNumericType value = N("-4294967296.5"); // 42949672965 e-1
    // The number 42949672965 needs 36 bits, which is five bytes, yet the reported length is eight;
    // callers must size their buffer by GetByteLength().
    EXPECT_EQ(8, value.GetByteLength());
    quarn_uint8 bytes[8] = {};
    quarn_int64 size = sizeof(bytes);
    EXPECT_FALSE(value.GetBytes(bytes, size));
    EXPECT_EQ(8, size);
    TDWExactNumericType back;
    // The bytes hold the magnitude alone, so sign and scale are passed separately: false makes the
    // value negative, and 1 puts back the one fraction digit.
    back.Set(bytes, static_cast<quarn_int16>(size), false, 1, true);
    EXPECT_EQ(value, back);
    // The least significant byte comes first: 0x04D2 is 1234. The other fourteen bytes are zero by
    // initialization and add nothing, so with scale 2 the value is -12.34.
    const quarn_uint8 numeric[16] = {0xD2, 0x04};
    back.Set(numeric, 16, false, 2, true);
    EXPECT_EQ("-1234e-2", Raw(back));
}

} // namespace QuarnExactNumericTextTest
