// Integers to and from text: the smallest values, fixed-width fields, the
// strict and lenient parsers with their bounds, digit counts and the failure
// of range-checked casts.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "Support/Exceptions/NumberConversionException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"

namespace QuarnNumberConverterTest {

using namespace Quarn::Support;
using NC = NumberConverter;

// These tests check conversions between integers and narrow or wide text, and range-checked casts,
// by comparing exact text, values and error keys. Wide results and exception parameters pass
// through one UTF-8 helper so that they compare as plain strings. Failure cases run inside a
// second helper, which catches the expected exception type, checks its component and state, and
// hands back its message key and parameters. Tables of cases feed that helper where many inputs
// share one expectation.
std::string Utf8(const quarn_wstring& in_text)
{
    return in_text.GetAsAnsiString(ENC_UTF8);
}

// The key and parameters of the exception a call throws; "" when it throws none.
template <typename Exception>
std::string ThrownKey(const std::function<void()>& in_call, std::vector<std::string>* out_parameters = nullptr)
{
    // Only Exception and types derived from it are caught, so the template argument is itself a
    // check: another type escapes and fails the test. With no throw the result is "", which
    // differs from any expected key, and out_parameters keeps its earlier content.
    try
    {
        in_call();
    }
    catch (const Exception& e)
    {
        if (nullptr != out_parameters)
        {
            // Callers reuse one vector across several calls, so texts from an earlier exception
            // must go first.
            out_parameters->clear();
            for (const quarn_wstring& p : e.GetParameterTexts())
            {
                out_parameters->push_back(Utf8(p));
            }
        }
        // These two checks sit here so that they hold for every failure caught through this
        // helper, whichever key the test expects.
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
        return Utf8(e.GetLocalizableDiagnostic().GetMessageKey());
    }
    return "";
}

TEST(NumberConverterTest, FormatsEveryWidthIncludingTheSmallestValues)
{
    // The smallest signed values have a magnitude one above the largest positive value, so a plain
    // negation in the same type would overflow.
    EXPECT_EQ("-2147483648", Utf8(NC::ConvertInt32ToWString(std::numeric_limits<quarn_int32>::min())));
    EXPECT_EQ("-9223372036854775808", Utf8(NC::ConvertInt64ToWString(std::numeric_limits<quarn_int64>::min())));
    EXPECT_EQ("18446744073709551615", Utf8(NC::ConvertUInt64ToWString(std::numeric_limits<quarn_uint64>::max())));
    // The cast selects the overload by type: a bare -128 is an int.
    EXPECT_EQ("-128", Utf8(NC::ConvertToWString(static_cast<quarn_int8>(-128))));
    EXPECT_EQ("-32768", Utf8(NC::ConvertInt16ToWString(-32768)));
    EXPECT_EQ("65535", Utf8(NC::ConvertUInt16ToWString(65535)));
    EXPECT_EQ("4294967295", Utf8(NC::ConvertUInt32ToWString(4294967295u)));
    EXPECT_EQ("0", Utf8(NC::ConvertIntNativeToWString(0)));
    EXPECT_EQ("-1", Utf8(NC::ConvertIntNativeToWString(-1)));
    EXPECT_EQ("100", Utf8(NC::ConvertUIntNativeToWString(100)));

    EXPECT_EQ("-128", NC::ConvertInt8ToString(-128));
    EXPECT_EQ("255", NC::ConvertUInt8ToString(255));
    EXPECT_EQ("-9", NC::ConvertInt16ToString(-9));
    EXPECT_EQ("1000000", NC::ConvertInt32ToString(1000000));
    EXPECT_EQ("-9223372036854775808", NC::ConvertInt64ToString(std::numeric_limits<quarn_int64>::min()));
    EXPECT_EQ("10", NC::ConvertUInt16ToString(10));
    EXPECT_EQ("99", NC::ConvertUInt32ToString(99u));
    EXPECT_EQ("12345678901234567890", NC::ConvertUInt64ToString(12345678901234567890ULL));
}

TEST(NumberConverterTest, BufferFormsWriteRightAlignedIntoTheField)
{
    char field[4];
    // The zeros are put in beforehand because the conversion writes only the digits. For 7 in a
    // field of two it writes one character at field + 1 and leaves the first zero, which gives
    // "07". No NUL is written here, hence memcmp.
    std::memcpy(field, "00", 2);
    char* first = NC::ConvertToString(static_cast<quarn_uint16>(7), 2, field, false);
    EXPECT_EQ(field + 1, first);
    EXPECT_EQ(0, std::memcmp(field, "07", 2));

    first = NC::ConvertToString(static_cast<quarn_uint16>(2024), 4, field, false);
    EXPECT_EQ(field, first);
    EXPECT_EQ(0, std::memcmp(field, "2024", 4));

    char buffer[12];
    // The length counts the NUL when one is asked for: '-', '5' and the NUL fill all three bytes,
    // so the text starts at the front of the buffer.
    first = NC::ConvertToString(static_cast<quarn_int32>(-5), 3, buffer, true);
    EXPECT_EQ(buffer, first);
    EXPECT_STREQ("-5", first);

    // Eleven characters and the NUL need exactly 12 bytes, the whole buffer.
    first = NC::ConvertToString(std::numeric_limits<quarn_int32>::min(), 12, buffer, true);
    EXPECT_EQ(buffer, first);
    EXPECT_STREQ("-2147483648", first);

    // This form takes no flag and ends the text with a NUL. Two digits and the NUL occupy the last
    // three of 12 bytes, so the text starts at offset 9.
    first = NC::ConvertUInt32ToString(42u, 12, buffer);
    EXPECT_STREQ("42", first);
    EXPECT_EQ(buffer + 9, first);

    // Without a NUL the text must be read from the returned pointer and for its four characters
    // only, as the buffer still holds bytes of earlier calls.
    first = NC::ConvertToString(static_cast<quarn_int16>(-300), 5, buffer, false);
    EXPECT_EQ(0, std::memcmp(first, "-300", 4));
}

TEST(NumberConverterTest, BufferFormsReportFieldsThatAreTooSmall)
{
    char buffer[12];
    std::vector<std::string> parameters;
    // One byte too few for the smallest 32-bit value has its own outcome: a different key from the
    // other short fields, with the value as the parameter.
    EXPECT_EQ("StrToNumConvFailed", ThrownKey<NumberConversionInvalidDataException>(
                                        [&] { NC::ConvertToString(std::numeric_limits<quarn_int32>::min(), 11, buffer, true); },
                                        &parameters));
    EXPECT_EQ(std::vector<std::string>{"-2147483648"}, parameters);

    struct Case
    {
        quarn_int32 value;
        quarn_size_t length;
        bool nul;
    };
    // Each field is exactly one byte short. For example, -5 with a NUL needs 3 bytes and gets 2,
    // and -1234 without one needs 5 and gets 4.
    for (const Case& c : {Case{-5, 2, true}, Case{100, 2, false}, Case{1, 0, false}, Case{1, 1, true},
                          Case{12345, 4, false}, Case{-1234, 4, false}})
    {
        EXPECT_EQ("NumToStrConvFailed",
                  ThrownKey<NumberConversionInvalidDataException>(
                      [&] { NC::ConvertToString(c.value, c.length, buffer, c.nul); }, &parameters))
            << c.value << " in " << c.length;
        // The vector still held the value from the check above, so being empty shows that this
        // exception was caught and carries no parameters.
        EXPECT_TRUE(parameters.empty());
    }
    EXPECT_EQ("NumToStrConvFailed", ThrownKey<NumberConversionInvalidDataException>(
                                        [&] { NC::ConvertToString(static_cast<quarn_uint32>(100), 2, buffer, false); }));
}

TEST(NumberConverterTest, StrictParsingAcceptsOnlyASignAndDigits)
{
    EXPECT_EQ(123, NC::ConvertStringToInt32(std::string("123")));
    EXPECT_EQ(123, NC::ConvertStringToInt32("+123"));
    EXPECT_EQ(0, NC::ConvertStringToInt32("-0"));
    // Leading zeros do not switch the base to octal.
    EXPECT_EQ(7, NC::ConvertStringToInt32("007"));
    EXPECT_EQ(-42, NC::ConvertStringToInt16(std::string("-42")));
    // Strict parsing refuses empty text, a sign without digits, a second sign, surrounding blanks,
    // and the fraction, exponent, hexadecimal and grouping notations.
    for (const char* text : {"", "-", "+", " 1", "1 ", "1.0", "1e3", "0x10", "1,000", "--1", "+-1"})
    {
        std::vector<std::string> parameters;
        EXPECT_EQ("StrToNumConvFailed",
                  ThrownKey<NumberConversionInvalidDataException>([&] { NC::ConvertStringToInt32(text); },
                                                                  &parameters))
            << "'" << text << "'";
        // The error carries the whole rejected text, not just the character that stopped the
        // parser.
        EXPECT_EQ(std::vector<std::string>{text}, parameters);
    }
    // A non-digit is reported before a range error.
    EXPECT_EQ("StrToNumConvFailed",
              ThrownKey<NumberConversionInvalidDataException>([] { NC::ConvertStringToInt32("99999999999x"); }));
}

TEST(NumberConverterTest, LenientParsingStopsQuietly)
{
    // With false, parsing ends at the first non-digit and keeps the value so far: 12 here, and 0
    // where no digit was read.
    EXPECT_EQ(12, NC::ConvertStringToInt32("12abc", false));
    EXPECT_EQ(0, NC::ConvertStringToInt32("abc", false));
    EXPECT_EQ(0, NC::ConvertStringToInt32("", false));
    EXPECT_EQ(0, NC::ConvertStringToInt32("-", false));
    EXPECT_EQ(-3, NC::ConvertStringToInt64(std::string("-3:00"), false));
    // Being lenient covers only stray characters. A minus sign for an unsigned type and a value
    // out of range still throw.
    EXPECT_EQ("StrToNumConvFailedUnsigned",
              ThrownKey<NumberConversionOutOfRangeException>([] { NC::ConvertStringToUInt32(std::string("-1"), false); }));
    // The digits before the 'x' already exceed 32 bits, so this reports overflow, while the strict
    // parser reports the same text as invalid data.
    EXPECT_EQ("StrToNumConvFailedOverflow",
              ThrownKey<NumberConversionOutOfRangeException>([] { NC::ConvertStringToInt32("99999999999x", false); }));
}

TEST(NumberConverterTest, BoundsOfEveryWidth)
{
    EXPECT_EQ(127, NC::ConvertStringToInt8(std::string("127")));
    EXPECT_EQ(-128, NC::ConvertStringToInt8(std::string("-128")));
    EXPECT_EQ(32767, NC::ConvertStringToInt16(std::string("32767")));
    EXPECT_EQ(65535, NC::ConvertStringToUInt16(std::string("65535")));
    EXPECT_EQ(4294967295u, NC::ConvertStringToUInt32(std::string("4294967295")));
    EXPECT_EQ(std::numeric_limits<quarn_int64>::min(), NC::ConvertStringToInt64(std::string("-9223372036854775808")));
    EXPECT_EQ(std::numeric_limits<quarn_int64>::max(), NC::ConvertStringToInt64(std::string("9223372036854775807")));
    EXPECT_EQ(std::numeric_limits<quarn_uint64>::max(), NC::ConvertWStringToUInt64(quarn_wstring(u"18446744073709551615")));

    struct Case
    {
        std::function<void()> call;
        const char* key;
    };
    // Most entries lie one past a bound of their type. The exceptions in kind are "-0", refused
    // for its sign although its value is zero, and the zero-padded number, which shows that the
    // value and not the count of digits decides: it is one above the 32-bit maximum.
    const Case cases[] = {
        {[] { NC::ConvertStringToInt8(std::string("128")); }, "StrToNumConvFailedOverflow"},
        {[] { NC::ConvertStringToInt8(std::string("-129")); }, "StrToNumConvFailedUnderflow"},
        {[] { NC::ConvertStringToUInt32(std::string("4294967296")); }, "StrToNumConvFailedOverflow"},
        {[] { NC::ConvertStringToInt64(std::string("9223372036854775808")); }, "StrToNumConvFailedOverflow"},
        {[] { NC::ConvertStringToInt64(std::string("-9223372036854775809")); }, "StrToNumConvFailedUnderflow"},
        {[] { NC::ConvertWStringToUInt64(quarn_wstring(u"18446744073709551616")); }, "StrToNumConvFailedOverflow"},
        {[] { NC::ConvertStringToUInt16(std::string("-0")); }, "StrToNumConvFailedUnsigned"},
        {[] { NC::ConvertWStringToUInt8(quarn_wstring(u"256")); }, "StrToNumConvFailedOverflow"},
        {[] { NC::ConvertStringToInt32(std::string("000000000000000000002147483648")); }, "StrToNumConvFailedOverflow"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.key, ThrownKey<NumberConversionOutOfRangeException>(c.call));
    }
}

TEST(NumberConverterTest, LengthBoundedAndWideForms)
{
    // The braces make the argument a quarn_size_t, so it is taken as a length and not as the
    // strict flag. Only the "1" is read.
    EXPECT_EQ(1, NC::ConvertStringToInt32("12", quarn_size_t{1}));
    // The length ends the text after "-7", so strict parsing does not meet the letters behind it.
    EXPECT_EQ(-7, NC::ConvertStringToInt16("-7xyz", quarn_size_t{2}));
    EXPECT_EQ(123u, NC::ConvertStringToUInt32("123", quarn_size_t{3}));
    std::vector<std::string> parameters;
    // A length of zero throws even in lenient mode, unlike the empty NUL-terminated text, which
    // gives 0 there.
    EXPECT_EQ("StrToNumConvFailed",
              ThrownKey<NumberConversionInvalidDataException>([] { NC::ConvertStringToInt32("12", quarn_size_t{0}, false); },
                                                              &parameters));
    EXPECT_EQ(std::vector<std::string>{""}, parameters);
    // A NUL inside the length is an ordinary non-digit.
    EXPECT_EQ("StrToNumConvFailed",
              ThrownKey<NumberConversionInvalidDataException>([] { NC::ConvertStringToInt32("1\0002", quarn_size_t{3}); },
                                                              &parameters));
    // An octal escape takes at most three digits, so the literal holds '1', a NUL and '2'. Lenient
    // parsing stops at the NUL and returns 1.
    EXPECT_EQ(1, NC::ConvertStringToInt32("1\0002", quarn_size_t{3}, false));

    EXPECT_EQ(-5, NC::ConvertWStringToInt8(quarn_wstring(u"-5")));
    EXPECT_EQ(200, NC::ConvertWStringToUInt8(quarn_wstring(u"200")));
    EXPECT_EQ(-300, NC::ConvertWStringToInt16(quarn_wstring(u"-300")));
    EXPECT_EQ(60000, NC::ConvertWStringToUInt16(quarn_wstring(u"60000")));
    EXPECT_EQ(-70000, NC::ConvertWStringToInt32(quarn_wstring(u"-70000")));
    EXPECT_EQ(3000000000u, NC::ConvertWStringToUInt32(quarn_wstring(u"3000000000")));
    EXPECT_EQ(-5000000000LL, NC::ConvertWStringToInt64(quarn_wstring(u"-5000000000")));
    // Non-ASCII digits are not digits, and the text in the error is the caller's text.
    EXPECT_EQ("StrToNumConvFailed", ThrownKey<NumberConversionInvalidDataException>(
                                        [] { NC::ConvertWStringToInt32(quarn_wstring(u"1\u0661")); }, &parameters));
    // U+0661 is the byte pair D9 A1 in UTF-8, so the character reaches the error unchanged.
    EXPECT_EQ(std::vector<std::string>{"1\xD9\xA1"}, parameters);
}

TEST(NumberConverterTest, DigitCounts)
{
    // Zero counts as one digit, and a minus sign is not counted: -128 has three.
    EXPECT_EQ(1, NC::GetNumberOfDigits(static_cast<quarn_int32>(0)));
    EXPECT_EQ(3, NC::GetNumberOfDigits(static_cast<quarn_int8>(-128)));
    EXPECT_EQ(3, NC::GetNumberOfDigits(static_cast<quarn_uint8>(255)));
    EXPECT_EQ(5, NC::GetNumberOfDigits(static_cast<quarn_int16>(-32768)));
    EXPECT_EQ(5, NC::GetNumberOfDigits(static_cast<quarn_uint16>(10000)));
    EXPECT_EQ(4, NC::GetNumberOfDigits(static_cast<quarn_uint16>(9999)));
    EXPECT_EQ(10, NC::GetNumberOfDigits(std::numeric_limits<quarn_int32>::min()));
    EXPECT_EQ(10, NC::GetNumberOfDigits(std::numeric_limits<quarn_uint32>::max()));
    EXPECT_EQ(19, NC::GetNumberOfDigits(std::numeric_limits<quarn_int64>::min()));
    // Nineteen nines and the next number, ten to the 19th, mark the step from 19 to 20 digits.
    // Both exceed the signed 64-bit maximum, so only the unsigned overload can take them.
    EXPECT_EQ(19, NC::GetNumberOfDigits(static_cast<quarn_uint64>(9999999999999999999ULL)));
    EXPECT_EQ(20, NC::GetNumberOfDigits(std::numeric_limits<quarn_uint64>::max()));
    EXPECT_EQ(20, NC::GetNumberOfDigits(static_cast<quarn_uint64>(10000000000000000000ULL)));
}

TEST(NumberConverterTest, FailedCastThrowsNumberCastErrorWithSevenParameters)
{
    EXPECT_EQ(200, QUARN_NUMERIC_CAST(quarn_uint8, 200));
    EXPECT_EQ(-1, (QUARN_NUMERIC_CAST(quarn_int64, -1)));
    struct Case
    {
        std::function<void()> call;
        const char* value;
        const char* check;
    };
    // Each value misses its target by one: -1 lies below 0, -129 below -128, and 0x80000000 is
    // 2147483648, one above the 32-bit signed maximum. A negative value for an unsigned target
    // gets its own text, not the one for the minimum bound.
    const Case cases[] = {
        {[] { (void)QUARN_NUMERIC_CAST(quarn_uint32, static_cast<quarn_int32>(-1)); }, "-1",
         "trying to assign a negative number to an unsigned type."},
        {[] { (void)QUARN_NUMERIC_CAST(quarn_int8, static_cast<quarn_int32>(-129)); }, "-129",
         "due to being outside the minimum bound of the new type."},
        {[] { (void)QUARN_NUMERIC_CAST(quarn_int32, static_cast<quarn_uint32>(0x80000000u)); }, "2147483648",
         "due to being outside the maximum bound of the new type."},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> parameters;
        EXPECT_EQ("NumberCastError", ThrownKey<ErrorException>(c.call, &parameters));
        // This must stop the test on a mismatch, because the lines below index up to element 6.
        ASSERT_EQ(7u, parameters.size());
        EXPECT_EQ(c.value, parameters[0]);
        EXPECT_FALSE(parameters[1].empty());
        EXPECT_FALSE(parameters[2].empty());
        EXPECT_EQ(c.check, parameters[3]);
        EXPECT_FALSE(parameters[4].empty());
        // The round trip proves a plain decimal number: "12x" would come back as "12" and differ,
        // and text without leading digits would make stoi throw.
        EXPECT_EQ(std::to_string(std::stoi(parameters[5])), parameters[5]);
        // The last parameter names the source file of the cast, so renaming this file means
        // changing the text here.
        EXPECT_NE(std::string::npos, parameters[6].find("NumberConverterTest.cpp"));
    }
}

} // namespace QuarnNumberConverterTest
