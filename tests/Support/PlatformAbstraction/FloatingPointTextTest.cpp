// Floating point to and from text: the parse syntax and its failures, the
// special words, range behaviour, and the fixed and exponent text forms with
// their rounding ties.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Support/Exceptions/NumberConversionException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_strtod.h"

namespace QuarnFloatingPointTextTest {

using namespace Quarn::Support;

// The last argument asks for an exception on failure; ParseFails passes false there and reads a
// flag instead.
double Parse(const std::string& in_text)
{
    return NumberConverter::ConvertStringToFloatingPoint<double>(in_text.data(), in_text.size(), true);
}

// Besides returning the flag, this checks that a failed conversion yields 0.0 and not the part
// read so far.
bool ParseFails(const std::string& in_text)
{
    bool failed = false;
    const double value =
        NumberConverter::ConvertStringToFloatingPoint<double>(in_text.data(), in_text.size(), false, &failed);
    if (failed)
    {
        EXPECT_EQ(0.0, value) << in_text;
    }
    return failed;
}

TEST(FloatingPointTextTest, ParsesTheAcceptedSyntax)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* text;
        double value;
    };
    // Out of range is not a failure here: 1e400 becomes infinity and 1e-400 becomes zero. The
    // cut-off word "infin" is accepted, while "infinite" is refused in the next test.
    for (const Case& c : {Case{" 1.5", 1.5}, Case{"+1.5", 1.5}, Case{"1.", 1.0}, Case{".5", 0.5},
                          Case{"1e5", 100000.0}, Case{"-2.25E-2", -0.0225}, Case{"INF", inf},
                          Case{"Infinity", inf}, Case{"infin", inf}, Case{"-inf", -inf}, Case{"-INFINITY", -inf},
                          Case{"+inf", inf}, Case{"1e400", inf}, Case{"-1e400", -inf}, Case{"1e-400", 0.0}})
    {
        EXPECT_EQ(c.value, Parse(c.text)) << c.text;
    }
    // NaN is unequal to itself, so these cases cannot sit in the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Parse("NAN")));
    EXPECT_TRUE(std::isnan(Parse("nan")));
    EXPECT_TRUE(std::isnan(Parse("-nan")));
}

TEST(FloatingPointTextTest, RejectsWhatIsNotWhollyANumber)
{
    // Each text goes through both ways of reporting, so the flag and the exception must agree. A
    // leading blank is accepted above, but the trailing one in "1.5 " is refused.
    for (const char* text : {"1.5 ", "+-1", "++1", ".", "1e", "0x10", "", "infinite", "1,5", "- 1", "abc"})
    {
        EXPECT_TRUE(ParseFails(text)) << text;
        EXPECT_THROW(Parse(text), NumberConversionInvalidDataException) << text;
    }
    // Starts as true so that the check below proves a successful conversion clears the flag.
    bool failed = true;
    EXPECT_EQ(2.0, NumberConverter::ConvertStringToFloatingPoint<double>("2", 1, false, &failed));
    EXPECT_FALSE(failed);
}

TEST(FloatingPointTextTest, FailureCarriesTheKeyAndTheText)
{
    try
    {
        Parse("12x");
        FAIL();
    }
    catch (const NumberConversionInvalidDataException& e)
    {
        EXPECT_EQ(quarn_wstring(u"StrToNumConvFailed"), e.GetMessageKeyOrText());
        ASSERT_EQ(1u, e.GetParameterTexts().size());
        EXPECT_EQ(quarn_wstring(u"12x"), e.GetParameterTexts()[0]);
    }
}

TEST(FloatingPointTextTest, StrtodReportsRangeAndInvalidThroughErrno)
{
    const char* text = "1e400";
    const char* end = nullptr;
    EXPECT_EQ(std::numeric_limits<double>::infinity(), quarn_strtod(text, text + 5, &end));
    EXPECT_EQ(ERANGE, errno);
    EXPECT_EQ(text + 5, end);
    text = "1e-400";
    EXPECT_EQ(0.0, quarn_strtod(text, text + 6, &end));
    EXPECT_EQ(ERANGE, errno);
    // A zero with a far exponent is exactly zero, so nothing underflows. Since errno still held
    // ERANGE from the call before, the 0 expected here also shows that success resets it.
    text = "0e-400";
    EXPECT_EQ(0.0, quarn_strtod(text, text + 6, &end));
    EXPECT_EQ(0, errno);
    text = "+-1";
    quarn_strtod(text, text + 3, &end);
    EXPECT_EQ(EINVAL, errno);
    // For "+-1" the end pointer stops after the first sign, at the character that cannot continue
    // a number.
    EXPECT_EQ(text + 1, end);
    text = "x";
    quarn_strtod(text, text + 1, &end);
    EXPECT_EQ(EINVAL, errno);
}

TEST(FloatingPointTextTest, FloatOverloadRoundsIntoTheFloatRange)
{
    // 1e39 lies above the largest float, about 3.4028235e38, and becomes infinity; the decimal
    // text of that largest value must round back to it and not overflow.
    EXPECT_EQ(std::numeric_limits<float>::infinity(),
              NumberConverter::ConvertStringToFloatingPoint<float>("1e39", 4, true));
    EXPECT_EQ(std::numeric_limits<float>::max(),
              NumberConverter::ConvertStringToFloatingPoint<float>("3.4028235e38", 12, true));
    EXPECT_EQ(0.5f, NumberConverter::ConvertWStringToFloat(quarn_wstring(u"0.5"), true));
    EXPECT_EQ(-7.25, NumberConverter::ConvertWStringToDouble(quarn_wstring(u"-7.25"), true));
}

// The precision counts significant digits, not decimals: 1.25 at 2 gives "1.2". The longest text
// expected in these tests, "-1.7976931348623157e+308", has 24 characters, which with the
// terminator fills the 25 bytes.
std::string Fixed(double in_value, quarn_uint16 in_precision)
{
    char buffer[25];
    const quarn_size_t n = ConvertDoubleToCharBuffer(in_value, buffer, in_precision);
    EXPECT_EQ(std::strlen(buffer), n);
    return std::string(buffer, n);
}

TEST(FloatingPointTextTest, DoubleTextForms)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Pins where the forms change: 1e-15 is still written out while 1e-17 takes an exponent,
    // padded to three digits. Negative zero loses its sign.
    for (const Case& c : {Case{1.5, "1.5"}, Case{0.1, "0.1"}, Case{1.0 / 3.0, "0.3333333333333333"},
                          Case{123.456, "123.456"}, Case{100.0, "100"}, Case{-0.0, "0"}, Case{-2.5, "-2.5"},
                          Case{1e-15, "0.000000000000001"}, Case{1e-17, "1e-017"}, Case{9.99e-18, "9.99e-018"},
                          Case{2147483647.0, "2147483647"}, Case{2147483648.0, "2147483648"},
                          Case{1e20, "1e+020"}, Case{1e-20, "1e-020"}, Case{0.30000000000000004, "0.30000000000000004"},
                          Case{-1.7976931348623157e308, "-1.7976931348623157e+308"}})
    {
        EXPECT_EQ(c.text, NumberConverter::ConvertDoubleToString(c.value)) << c.text;
    }
    EXPECT_EQ("NaN", NumberConverter::ConvertDoubleToString(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ("INFINITY", NumberConverter::ConvertDoubleToString(std::numeric_limits<double>::infinity()));
    EXPECT_EQ("-INFINITY", NumberConverter::ConvertDoubleToString(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ("0.1", NumberConverter::ConvertFloatToString(0.1f));
    // The nearest float is 123456792; the text keeps the eight digits 12345679 and fills the last
    // place with a zero.
    EXPECT_EQ("123456790", NumberConverter::ConvertFloatToString(123456789.123f));
    EXPECT_EQ("123456789", Fixed(123456789.123, 9));
    // ConvertDoubleToCharBuffer writes a two-digit exponent here, where ConvertDoubleToString
    // gives "1e+020" for the same value.
    EXPECT_EQ("1e+20", Fixed(1e20, 17));
}

TEST(FloatingPointTextTest, RoundingTies)
{
    struct Case
    {
        double value;
        quarn_uint16 precision;
        const char* text;
    };
    // Ties in the decimals go to the even digit (1.25 to 1.2, 1.375 to 1.38), yet 2.5 goes up to
    // 3. 0.95 and 0.35 round up as ties although the stored doubles lie slightly below them. 9.96
    // carries into a new digit and gives "10".
    for (const Case& c : {Case{2.5, 1, "3"}, Case{3.5, 1, "4"}, Case{1.25, 2, "1.2"}, Case{0.75, 1, "0.8"},
                          Case{0.95, 1, "1"}, Case{0.5, 1, "0.5"}, Case{0.05, 1, "0.05"}, Case{9.96, 2, "10"},
                          Case{1.375, 3, "1.38"}, Case{0.125, 2, "0.12"}, Case{0.25, 1, "0.2"}, Case{0.35, 1, "0.4"}})
    {
        EXPECT_EQ(c.text, Fixed(c.value, c.precision)) << c.value << " at " << c.precision;
    }
}

TEST(FloatingPointTextTest, ShortBufferIsRefused)
{
    char buffer[25];
    // The text "1" would fit easily: the size is checked against the room a longest text may need,
    // not against this value.
    EXPECT_THROW(DoubleToCharArrayHelper(1.0, 17, buffer, 24), NumberConversionInvalidDataException);
    EXPECT_EQ(1u, DoubleToCharArrayHelper(1.0, 17, buffer, 25));
    EXPECT_EQ(15u, DoubleToCharArrayHelper(1e-10f, 9, buffer, 25));
    EXPECT_STREQ("1.00000001e-010", buffer);
}

// A locale whose decimal point is a comma: an installed one, or one built
// for this test with localedef into a private folder.
bool SelectCommaLocale(std::string& out_folder)
{
    // A successful call has already switched the locale. out_folder then stays empty, which tells
    // the caller there is nothing to delete.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    {
        return true;
    }
    char pattern[] = "/tmp/quarn-locale-test-XXXXXX";
    if (nullptr == mkdtemp(pattern))
    {
        return false;
    }
    // Set before the build, so the caller removes the folder even when localedef fails.
    out_folder = pattern;
    const std::string command = "localedef -i de_DE -f UTF-8 " + out_folder + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (0 != std::system(command.c_str()))
    {
        return false;
    }
    // The C library looks for locales in this folder only once LOCPATH is set, so this must come
    // before setlocale; the caller unsets it.
    setenv("LOCPATH", out_folder.c_str(), 1);
    return nullptr != std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
}

TEST(FloatingPointTextTest, TextIgnoresTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = previous ? previous : "C";
    // Each value prints with a decimal point, in fixed or exponent form, so a comma from the
    // locale would show.
    const double values[] = {1.5e30, -2.25, 1.5e-20, 3.5e300};
    std::vector<std::string> inTheCLocale;
    for (const double value : values)
    {
        inTheCLocale.push_back(NumberConverter::ConvertDoubleToString(value));
    }
    std::string folder;
    const bool selected = SelectCommaLocale(folder);
    if (selected)
    {
        char probe[16];
        std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
        EXPECT_STREQ("1,5", probe); // the locale is in effect
        for (std::size_t i = 0; i < std::size(values); ++i)
        {
            EXPECT_EQ(inTheCLocale[i], NumberConverter::ConvertDoubleToString(values[i]));
            EXPECT_NE(std::string::npos, inTheCLocale[i].find('.')) << inTheCLocale[i];
        }
        EXPECT_EQ(1.5, Parse("1.5"));
        EXPECT_TRUE(ParseFails("1,5"));
    }
    // The locale and LOCPATH belong to the whole process and would leak into later tests. The
    // cleanup comes before GTEST_SKIP, which returns from the test, and the checks above are
    // EXPECT forms, which do not return early.
    std::setlocale(LC_NUMERIC, saved.c_str());
    unsetenv("LOCPATH");
    if (!folder.empty())
    {
        std::filesystem::remove_all(folder);
    }
    if (!selected)
    {
        GTEST_SKIP() << "no locale with a decimal comma could be installed or built";
    }
}

} // namespace QuarnFloatingPointTextTest
