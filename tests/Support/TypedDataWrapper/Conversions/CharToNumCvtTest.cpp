// Text into integers, exact numbers, floating point and BIT, narrow and wide.
#include "SqlToSqlTestSupport.h"

#include <cmath>
#include <limits>

namespace char_to_num_cvt_test
{
using namespace sql_to_sql_test;

// Feeds text to converters for integer, exact, floating and BIT targets and checks the posted
// result together with the value left in the target. The same text is judged differently by
// target: INF is an invalid character for an integer or exact number, a value for floating point
// and out of range for BIT. Text that is too large, has a fraction the target cannot hold or is no
// number at all gives three different postings. The number in OutOfRange tells the side: 0 above,
// 1 below, 2 when no side is given.
class CharToNumCvtTest : public SqlToSqlFixture
{
};

TEST_F(CharToNumCvtTest, TextIntoIntegers)
{
    struct Case
    {
        const char* text;
        int target;
        Posted posted;
        quarn_int64 written; // when something is written
    };
    const Case cases[] = {
        { "  42  ", TDW_SQL_SINTEGER, NOTHING, 42 },
        { "4.5", TDW_SQL_SSMALLINT, FractionCut(1), 4 },
        { "-4.5", TDW_SQL_SSMALLINT, FractionCut(0), -4 },
        { "-0.5", TDW_SQL_SSMALLINT, FractionCut(0), 0 },
        { "4.00", TDW_SQL_SSMALLINT, NOTHING, 4 },
        { "1e3", TDW_SQL_SINTEGER, NOTHING, 1000 },
        { "10000e-1", TDW_SQL_SINTEGER, NOTHING, 1000 },
        { "1.5e1", TDW_SQL_SINTEGER, NOTHING, 15 },
        { "+7", TDW_SQL_SINTEGER, NOTHING, 7 },
        { "007", TDW_SQL_SINTEGER, NOTHING, 7 },
        { "1e", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "- 7", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "7 7", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "0x10", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "1,000", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "\t1", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "   ", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "INF", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { " INFINITY", TDW_SQL_UBIGINT, INVALID_CHAR, 0 },
        { "-INF", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "NaN", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "INFINITYX", TDW_SQL_SINTEGER, INVALID_CHAR, 0 },
        { "2147483648", TDW_SQL_SINTEGER, OutOfRange(0), 0 },
        { "-2147483648", TDW_SQL_SINTEGER, NOTHING, -2147483647ll - 1 },
        { "-1", TDW_SQL_UINTEGER, OutOfRange(1), 0 },
        { "-0.5", TDW_SQL_UINTEGER, FractionCut(0), 0 },
        { "256", TDW_SQL_UTINYINT, OutOfRange(0), 0 },
        { "18446744073709551615", TDW_SQL_UBIGINT, NOTHING, -1 },
    };
    for (const Case& c : cases)
    {
        SqlData& source = MakeText(TDW_SQL_VARCHAR, c.text);
        SqlData& target = MakeValue(c.target);
        EXPECT_EQ(c.posted, Convert(source, target)) << "'" << c.text << "'";
        // The converted length is the target's own size, for a refused text as well.
        EXPECT_EQ(static_cast<quarn_int32>(target.GetLength()), target.GetConvertedLength());
        if ((NOTHING == c.posted) || (c.posted.key == "FractionalTrunc"))
        {
            quarn_int64 written = 0;
            // The value is read back by size and signed, so the largest 64-bit unsigned number
            // appears as -1. A one-byte target has no branch here: its only case, 256, is refused
            // and is not read back.
            if (2 == target.GetLength())
            {
                written = ValueOf<quarn_int16>(target);
            }
            else if (4 == target.GetLength())
            {
                written = ValueOf<quarn_int32>(target);
            }
            else
            {
                written = ValueOf<quarn_int64>(target);
            }
            EXPECT_EQ(c.written, written) << c.text;
        }
    }
}

TEST_F(CharToNumCvtTest, WideTextIsNarrowedFirst)
{
    SqlData& target = MakeValue(TDW_SQL_SINTEGER);
    EXPECT_EQ(NOTHING, Convert(MakeWideText(TDW_SQL_WVARCHAR, u" 12 "), target));
    EXPECT_EQ(12, ValueOf<quarn_int32>(target));
    // U+00E9 narrows but is no digit; U+0100 does not narrow.
    EXPECT_EQ(INVALID_CHAR, Convert(MakeWideText(TDW_SQL_WVARCHAR, u"1\u00e9"), target));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeWideText(TDW_SQL_WCHAR, u"1\u0100"), target));
    SqlData& numeric = MakeExact(TDW_SQL_NUMERIC, 5, 1);
    EXPECT_EQ(INVALID_CHAR, Convert(MakeWideText(TDW_SQL_WCHAR, u"1\u0100"), numeric));
    EXPECT_EQ(NOTHING, Convert(MakeWideText(TDW_SQL_WLONGVARCHAR, u"-1.5"), numeric));
    EXPECT_EQ("-1.5", ExactText(numeric));
    SqlData& real = MakeValue(TDW_SQL_REAL);
    EXPECT_EQ(NOTHING, Convert(MakeWideText(TDW_SQL_WVARCHAR, u"2.5"), real));
    EXPECT_EQ(2.5f, ValueOf<quarn_double32>(real));
    SqlData& bit = MakeValue(TDW_SQL_BIT);
    EXPECT_EQ(NOTHING, Convert(MakeWideText(TDW_SQL_WVARCHAR, u" 1 "), bit));
    EXPECT_EQ(1, ValueOf<quarn_uint8>(bit));
}

TEST_F(CharToNumCvtTest, TextIntoExactNumbers)
{
    // NUMERIC(6,2) leaves 6 - 2 = 4 digits before the point: 1500.00 fits exactly, 12345 does not.
    SqlData& target = MakeExact(TDW_SQL_NUMERIC, 6, 2);
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_CHAR, " -007.50 "), target));
    EXPECT_EQ("-7.50", ExactText(target));
    EXPECT_EQ(68, target.GetConvertedLength());
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_CHAR, "1.5E3"), target));
    EXPECT_EQ("1500.00", ExactText(target));
    EXPECT_EQ(FractionCut(1), Convert(MakeText(TDW_SQL_CHAR, "1.234"), target));
    EXPECT_EQ("1.23", ExactText(target));
    EXPECT_EQ(OutOfRange(0), Convert(MakeText(TDW_SQL_CHAR, "12345"), target));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_CHAR, "NaN"), target));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_CHAR, "-INF"), target));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_CHAR, "Infinity"), target));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_CHAR, "1.2.3"), target));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_CHAR, "  "), target));
    // 135 digits are more than the 134 the number type can hold, so this posts 2 and not the 0
    // that 12345 gives.
    EXPECT_EQ(OutOfRange(2), Convert(MakeText(TDW_SQL_CHAR, std::string(135, '7')), target));
}

TEST_F(CharToNumCvtTest, TextIntoFloatingPoint)
{
    SqlData& real = MakeValue(TDW_SQL_REAL);
    // Below the smallest normal float, yet kept as a denormal and not posted as out of range or
    // turned into zero.
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "1e-40"), real));
    EXPECT_EQ(1e-40f, ValueOf<quarn_double32>(real));
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "3.4028235e38"), real));
    EXPECT_EQ(std::numeric_limits<quarn_double32>::max(), ValueOf<quarn_double32>(real));
    // 1e39 is a fine double but more than a float can hold; the word INFINITY, in contrast, is a
    // value and is stored without a posting.
    EXPECT_EQ(OutOfRange(0), Convert(MakeText(TDW_SQL_VARCHAR, "1e39"), real));
    EXPECT_EQ(OutOfRange(1), Convert(MakeText(TDW_SQL_VARCHAR, "-1e39"), real));
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "INFINITY"), real));
    EXPECT_TRUE(std::isinf(ValueOf<quarn_double32>(real)));
    EXPECT_EQ(4, real.GetConvertedLength());

    SqlData& dbl = MakeValue(TDW_SQL_DOUBLE);
    EXPECT_EQ(OutOfRange(0), Convert(MakeText(TDW_SQL_VARCHAR, "1e309"), dbl));
    EXPECT_EQ(OutOfRange(1), Convert(MakeText(TDW_SQL_VARCHAR, "-1e309"), dbl));
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "4.9e-324"), dbl));
    EXPECT_EQ(std::numeric_limits<quarn_double64>::denorm_min(), ValueOf<quarn_double64>(dbl));
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "-0.0"), dbl));
    // Minus zero compares equal to zero, so the sign has to be asked for separately.
    EXPECT_TRUE(std::signbit(ValueOf<quarn_double64>(dbl)));
    // The special words are read in any letter case, as in every direction.
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "nan"), dbl));
    EXPECT_TRUE(std::isnan(ValueOf<quarn_double64>(dbl)));
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "-inf"), dbl));
    EXPECT_EQ(-std::numeric_limits<quarn_double64>::infinity(), ValueOf<quarn_double64>(dbl));
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, " 1.25 "), dbl));
    EXPECT_EQ(1.25, ValueOf<quarn_double64>(dbl));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, "1,25"), dbl));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, ""), dbl));
    EXPECT_EQ(8, dbl.GetConvertedLength());
}

// The lower limit applies to the number before its fraction is cut: -0.1 is out of range here,
// although an unsigned integer takes -0.5 as 0. Empty text is out of range too, not an invalid
// character as for integers. The number in FractionCut matches the bit written: 0 for 0.5, 1 for
// 1.5.
TEST_F(CharToNumCvtTest, TextIntoBit)
{
    struct Case
    {
        const char* text;
        Posted posted;
        int bit; // -1: nothing written
    };
    const Case cases[] = {
        { "0", NOTHING, 0 },          { "1", NOTHING, 1 },          { " 1 ", NOTHING, 1 },
        { "1.0", NOTHING, 1 },        { "+1", NOTHING, 1 },         { "1E0", NOTHING, 1 },
        { "0.5", FractionCut(0), 0 }, { "1.5", FractionCut(1), 1 }, { "2", OutOfRange(0), -1 },
        { "-0.1", OutOfRange(1), -1 }, { "true", INVALID_CHAR, -1 }, { "", OutOfRange(2), -1 },
        { "   ", OutOfRange(2), -1 }, { "INF", OutOfRange(2), -1 },  { "NaN", OutOfRange(2), -1 },
    };
    for (const Case& c : cases)
    {
        // 7 is no value a bit conversion writes, so finding it afterwards proves that a refused
        // text left the target alone.
        SqlData& bit = MakeFixed<quarn_uint8>(TDW_SQL_BIT, 7);
        EXPECT_EQ(c.posted, Convert(MakeText(TDW_SQL_VARCHAR, c.text), bit)) << "'" << c.text << "'";
        EXPECT_EQ((c.bit < 0) ? 7 : c.bit, ValueOf<quarn_uint8>(bit)) << c.text;
        EXPECT_EQ(1, bit.GetConvertedLength());
    }
}
}
