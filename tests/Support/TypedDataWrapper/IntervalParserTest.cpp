// The interval literal parser: qualifiers, signs, value texts and precisions
// of accepted literals, the texts it refuses, the token rules (case, white
// space, quotes, glued tokens), the number-conversion failure, and the reuse
// of one parser object.
#include <gtest/gtest.h>

#include "Support/IntervalParser/IntervalParser.h"
#include "TDWErrorCatcher.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <atomic>

using namespace Quarn::Support;

namespace IntervalParserTestDetail {

// Checks which interval literals the parser accepts and what it reports about them. ParseText
// pairs the parser's answer with the data it filled, and DescribeLiteral turns that pair into one
// line of text, so that the tables can compare a whole result at once. The later tests keep one
// parser over several calls, including after a refusal and after an exception, and then run a
// parser on each of several threads.
struct Parsed
{
    bool m_accepted;
    IntervalData m_data;
};

Parsed ParseText(IntervalParser& io_parser, const std::string& in_text)
{
    // Each call starts with new data and returns it even for a refused text, so a caller can check
    // what a refusal leaves behind.
    Parsed parsed{ false, IntervalData() };
    parsed.m_accepted = io_parser.Parse(in_text.data(), in_text.size(), parsed.m_data);
    return parsed;
}

/// "type value sign leading(given) fractional(given)" of an accepted literal.
std::string DescribeLiteral(const std::string& in_text)
{
    IntervalParser parser;
    const Parsed parsed = ParseText(parser, in_text);
    if (!parsed.m_accepted)
    {
        return "rejected";
    }
    const IntervalData& d = parsed.m_data;
    // The "!" marks a precision written in the literal, which tells it from a default of the same
    // size. SECOND(3) gives "3! 6": the leading precision was given and the fractional one was
    // not.
    return std::to_string(d.m_type) + " [" + std::string(d.m_value.value()) + "] " + (d.m_isNegative ? "-" : "+") + " " +
           std::to_string(d.m_leadingPrecision) + (d.m_isLeadingPrecisionSet ? "!" : "") + " " +
           std::to_string(d.m_fractionalPrecision) + (d.m_isFractionalPrecisionSet ? "!" : "");
}

} // namespace IntervalParserTestDetail

using IntervalParserTestDetail::DescribeLiteral;

// The parser reads the form of the literal and not its value: '' and 'a''b' are accepted, and the
// doubled quote stays doubled. A minus counts as the sign only outside the quotes; in '-1' it
// remains part of the value. Without a given precision the leading one is 2, and the fractional
// one is 6 if the qualifier ends in SECOND, else 0. Pairs such as MONTH TO YEAR are accepted with
// the type -1, so a caller must look at the type as well.
TEST(IntervalParser, AcceptedLiterals)
{
    struct Case
    {
        const char* m_text;
        const char* m_result;
    };
    const Case cases[] = {
        { "INTERVAL '5' DAY", "3 [5] + 2 0" },
        { "{interval -'1-2' year(4) to month}", "2 [1-2] - 4! 0" },
        { "INTERVAL '1 2:3:4.5' DAY TO SECOND", "9 [1 2:3:4.5] + 2 6" },
        { "INTERVAL '1 2:3:4.5' DAY(5) TO SECOND(3)", "9 [1 2:3:4.5] + 5! 3!" },
        { "INTERVAL +'7' SECOND(3,2)", "6 [7] + 3! 2!" },
        { "INTERVAL '7' SECOND(3)", "6 [7] + 3! 6" },
        { "INTERVAL '7' SECOND", "6 [7] + 2 6" },
        { "INTERVAL '1' MONTH TO YEAR", "-1 [1] + 2 0" },
        { "INTERVAL '1' DAY TO DAY", "-1 [1] + 2 0" },
        { "INTERVAL '1' YEAR TO SECOND", "-1 [1] + 2 6" },
        { "INTERVAL '-1' DAY", "3 [-1] + 2 0" },
        { "INTERVAL 'a''b' DAY", "3 [a''b] + 2 0" },
        { "INTERVAL '' DAY", "3 [] + 2 0" },
        { "INTERVAL '1' HOUR(0)", "4 [1] + 0! 0" },
        { "INTERVAL '1:2' HOUR TO MINUTE", "10 [1:2] + 2 0" },
        { "INTERVAL '1:2:3' HOUR TO SECOND(9)", "11 [1:2:3] + 2 9!" },
        { "INTERVAL '1:2' MINUTE TO SECOND", "12 [1:2] + 2 6" },
        { "INTERVAL '1 2' DAY TO HOUR", "7 [1 2] + 2 0" },
        { "INTERVAL '1 2:3' DAY TO MINUTE", "8 [1 2:3] + 2 0" },
        { "INTERVAL '3' MINUTE", "5 [3] + 2 0" },
        { "INTERVAL '3' YEAR", "1 [3] + 2 0" },
        { "INTERVAL '3' MONTH", "0 [3] + 2 0" },
        { "INTERVAL'1'DAY", "3 [1] + 2 0" },
        { "\tINTERVAL\n'1'  dAy\n", "3 [1] + 2 0" },
        { "INTERVAL 'x\ny' DAY", "3 [x\ny] + 2 0" },
        // The fractional precision keeps the low 16 bits of the number.
        { "INTERVAL '1' SECOND(2,65537)", "6 [1] + 2! 1!" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_result, DescribeLiteral(c.m_text)) << c.m_text;
    }
}

// Several texts differ in one detail from accepted ones: a carriage return in place of a newline
// or tab, one brace without its partner, a lone quote inside the value where a doubled one is
// allowed, or a third number after SECOND.
TEST(IntervalParser, RefusedTexts)
{
    for (const char* text :
         { "INTERVAL '1' YEARS", "INTERVAL '1' DAY TO HOUR(2)", "INTERVAL '1.5' DAY.", "INTERVAL 1 DAY", "INTERVAL '1' DAY}",
           "", "INTERVAL '1' SECOND TO MINUTE", "INTERVAL\r'1' DAY", "INTERVAL '1 DAY", "INTERVAL '1' FOO",
           "{INTERVAL '1' DAY", "INTERVAL - - '1' DAY", "INTERVAL '1' DAY DAY", "INTERVAL 'a'b' DAY",
           "INTERVAL '1' SECOND(1,2,3)", "INTERVAL '1' \xC3\xA9", "INTERVAL '1' DAY(-1)" })
    {
        EXPECT_EQ("rejected", DescribeLiteral(text)) << text;
    }
}

TEST(IntervalParser, PrecisionBeyond32BitsThrows)
{
    IntervalParser parser;
    IntervalData data;
    // The number is above 4294967295, the largest 32-bit value. This failure comes as an
    // exception, not as a false return, so callers have to handle both.
    const char* text = "INTERVAL '1' DAY(99999999999)";
    EXPECT_EQ(u"StrToNumConvFailedOverflow",
              TDWTestSupport::CatchError([&] { parser.Parse(text, std::strlen(text), data); }).m_key);
    // The parser is usable again afterwards.
    EXPECT_TRUE(IntervalParserTestDetail::ParseText(parser, "INTERVAL '2' DAY").m_accepted);
}

TEST(IntervalParser, OneObjectParsesInTurn)
{
    IntervalParser parser;
    const IntervalParserTestDetail::Parsed failed = IntervalParserTestDetail::ParseText(parser, "INTERVAL '1' FOO");
    EXPECT_FALSE(failed.m_accepted);
    // A refused text leaves no value, so m_value may be read only after Parse has returned true.
    EXPECT_FALSE(failed.m_data.m_value.has_value());

    const std::string text = "INTERVAL -'12:30' HOUR TO MINUTE";
    IntervalData data;
    ASSERT_TRUE(parser.Parse(text.data(), text.size(), data));
    EXPECT_EQ(INTERVAL_LITERAL_HOUR_TO_MINUTE, data.m_type);
    EXPECT_EQ("12:30", std::string(data.m_value.value()));
    EXPECT_TRUE(data.m_isNegative);

    // Each parse starts from the initial values.
    const std::string second = "INTERVAL '4' DAY";
    // The same data object is passed again on purpose: its negative sign and "12:30" from the
    // literal before must be replaced.
    ASSERT_TRUE(parser.Parse(second.data(), second.size(), data));
    EXPECT_FALSE(data.m_isNegative);
    EXPECT_EQ("4", std::string(data.m_value.value()));

    // A text is read up to its given length, not to a NUL.
    const char withTail[] = "INTERVAL '5' DAYjunk";
    // The 16 characters end right after DAY. Reading on would make the last token DAYjunk, which
    // is no qualifier.
    ASSERT_TRUE(parser.Parse(withTail, 16, data));
    EXPECT_EQ(INTERVAL_LITERAL_DAY, data.m_type);
}

TEST(IntervalParser, SeparateObjectsOnSeparateThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{ 0 };
    for (int t = 0; t < 4; ++t)
    {
        // t is captured by value because the loop changes it while the threads run. The counter is
        // shared by reference and is atomic.
        threads.emplace_back([&failures, t] {
            IntervalParser parser;
            for (int i = 0; i < 500; ++i)
            {
                // The ranges do not meet: thread 0 uses 0 to 499 and thread 3 uses 3000 to 3499. A
                // value that came from another thread's parse would therefore show as a mismatch.
                const std::string value = std::to_string(t * 1000 + i);
                const std::string text = "INTERVAL '" + value + "' MINUTE(4)";
                IntervalData data;
                if (!parser.Parse(text.data(), text.size(), data) || (value != data.m_value.value()) ||
                    (4u != data.m_leadingPrecision))
                {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // Joining comes before the counter is read, so that all increments are in, and before the
        // vector is destroyed, since destroying a joinable std::thread ends the program.
        thread.join();
    }
    EXPECT_EQ(0, failures.load());
}
