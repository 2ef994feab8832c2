// The integer sources: decimal text into CHAR and WCHAR with its room
// checks, bits, raw bytes, numeric structures, the range table of the C
// integers (UTINYINT into C TINYINT checked like every narrowing), floating
// point and single-field intervals; the capacity of the call bounds every
// text and byte target.
#include "SqlToCTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/Conversions/QrvSqlToCConverter.h"

#include <cmath>
#include <limits>

namespace sql_integer_to_c_test
{
using namespace sql_to_c_test;

// A routine object of the pair made from standard descriptions of the
// target, with the given octet length and encoding.
template <int S, int C>
SqlToCFunctor<S, C> MakeFunctor(quarn_uint32 in_octetLength = 0, EncodingType in_encoding = ENC_INVALID,
                                quarn_int16 in_precision = -1, quarn_int16 in_scale = 0,
                                quarn_uint32 in_leadingPrecision = 2)
{
    // The source metadata is SQL_INTEGER whatever S is, so the width and sign of the source come
    // from the template argument alone.
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    Quarn::Support::AutoPtr<SqlTypeMetadata> source(sqlFactory.CreateNewSqlTypeMetadata(SQL_INTEGER));
    SqlCTypeMetadataFactory cFactory;
    Quarn::Support::AutoPtr<SqlCTypeMetadata> target(
        cFactory.CreateNewSqlCTypeMetadata(TDWTypeTables::GetODBCTypeForTDWType(C)));
    // This is the buffer size known when the functor is made. The capacity passed on a call is a
    // separate number, and the tests vary the two independently.
    target->SetOctetLength(in_octetLength);
    if (ENC_INVALID != in_encoding)
    {
        target->SetEncoding(in_encoding);
    }
    // A negative precision means "not given" and leaves both precision and scale as the factory
    // set them; a scale passed without a precision is ignored.
    if (0 <= in_precision)
    {
        target->SetPrecision(in_precision);
        target->SetScale(in_scale);
    }
    target->SetLengthOrIntervalPrecision(in_leadingPrecision);
    // The metadata is freed on return, so the functor must have read the sizes, encoding and
    // precisions in its constructor.
    return SqlToCFunctor<S, C>(*source, *target, nullptr);
}

class IntegerToCTest : public ::testing::Test
{
protected:
    platform_test::PlatformScope m_platform;
};

TEST_F(IntegerToCTest, DecimalTextNeedsRoomForItsTerminator)
{
    // The lowest 64-bit value has the longest signed text, 19 digits and a minus. With the
    // terminator it needs 21 bytes, so 21 and 20 lie on either side of the limit.
    const quarn_int64 lowest = std::numeric_limits<quarn_int64>::min();
    char text[32];
    auto fits = MakeFunctor<TDW_SQL_SBIGINT, TDW_C_CHAR>(21);
    std::memset(text, 'x', sizeof(text));
    Outcome outcome = RunRoutine(fits, &lowest, 8, text, 21);
    EXPECT_EQ(20, outcome.length);
    EXPECT_EQ(NOTHING, outcome.posted);
    EXPECT_STREQ("-9223372036854775808", text);

    auto tooSmall = MakeFunctor<TDW_SQL_SBIGINT, TDW_C_CHAR>(20);
    outcome = RunRoutine(tooSmall, &lowest, 8, text, 20);
    EXPECT_EQ(20, outcome.length);
    EXPECT_EQ(OutOfRange(2), outcome.posted);

    const quarn_int8 zero = 0;
    // A single "0" needs two bytes. When the room is short, the narrow text reports the capacity
    // as its length (1 and 0 here), not the length the text would have had.
    struct Case
    {
        quarn_int32 capacity;
        quarn_int32 length;
        Posted posted;
    } cases[] = { { 2, 1, NOTHING }, { 1, 1, OutOfRange(2) }, { 0, 0, OutOfRange(2) } };
    for (const Case& c : cases)
    {
        auto functor = MakeFunctor<TDW_SQL_STINYINT, TDW_C_CHAR>(static_cast<quarn_uint32>(c.capacity));
        std::memset(text, 'x', sizeof(text));
        outcome = RunRoutine(functor, &zero, 1, text, c.capacity);
        EXPECT_EQ(c.length, outcome.length) << c.capacity;
        EXPECT_EQ(c.posted, outcome.posted) << c.capacity;
        if (2 == c.capacity)
        {
            EXPECT_STREQ("0", text);
        }
    }

    // A length-only request reports the text's length and writes nothing.
    const quarn_uint64 highest = std::numeric_limits<quarn_uint64>::max();
    // 18446744073709551615 has 20 digits. The capacity is 0 as in the last row above, but the null
    // target turns the call into a request for the length and nothing is posted.
    auto unsignedText = MakeFunctor<TDW_SQL_UBIGINT, TDW_C_CHAR>(0);
    outcome = RunRoutine(unsignedText, &highest, 8, nullptr, 0);
    EXPECT_EQ(20, outcome.length);
    EXPECT_EQ(NOTHING, outcome.posted);
}

// The lowest signed values are the hard ones, because their magnitude does not fit their own type:
// 128 is past the 127 of a signed byte. The buffer isn't refilled in between, but the expected
// texts all differ, so a missed write would leave the previous number and fail.
TEST_F(IntegerToCTest, EveryTypeWritesItsExtremes)
{
    char text[32];
    const quarn_int8 i8 = -128;
    const quarn_uint16 u16 = 65535;
    const quarn_int32 i32 = std::numeric_limits<quarn_int32>::min();
    const quarn_uint32 u32 = 4294967295u;
    auto tiny = MakeFunctor<TDW_SQL_STINYINT, TDW_C_CHAR>(32);
    RunRoutine(tiny, &i8, 1, text, 32);
    EXPECT_STREQ("-128", text);
    auto small = MakeFunctor<TDW_SQL_USMALLINT, TDW_C_CHAR>(32);
    RunRoutine(small, &u16, 2, text, 32);
    EXPECT_STREQ("65535", text);
    auto integer = MakeFunctor<TDW_SQL_SINTEGER, TDW_C_CHAR>(32);
    RunRoutine(integer, &i32, 4, text, 32);
    EXPECT_STREQ("-2147483648", text);
    auto unsignedInteger = MakeFunctor<TDW_SQL_UINTEGER, TDW_C_CHAR>(32);
    RunRoutine(unsignedInteger, &u32, 4, text, 32);
    EXPECT_STREQ("4294967295", text);
}

TEST_F(IntegerToCTest, WideTextPlacesDigitsInCodeUnitsOfTheEncoding)
{
    const quarn_uint64 highest = std::numeric_limits<quarn_uint64>::max();
    unsigned char wide[48];
    // Twenty digits and a terminator in 2-byte units take 42 bytes. The last digit stands at byte
    // 19 * 2 = 38 and the terminator at 40 and 41. The length of 40 leaves the terminator out.
    auto little = MakeFunctor<TDW_SQL_UBIGINT, TDW_C_WCHAR>(42, ENC_UTF16_LE);
    std::memset(wide, 0xEE, sizeof(wide));
    Outcome outcome = RunRoutine(little, &highest, 8, wide, 42);
    EXPECT_EQ(40, outcome.length);
    EXPECT_EQ(NOTHING, outcome.posted);
    EXPECT_EQ('1', wide[0]);
    EXPECT_EQ(0, wide[1]);
    EXPECT_EQ('5', wide[38]);
    EXPECT_EQ(0, wide[40]);
    EXPECT_EQ(0, wide[41]);

    // One byte short: the whole buffer is zeros, the length stays the text's.
    auto short41 = MakeFunctor<TDW_SQL_UBIGINT, TDW_C_WCHAR>(41, ENC_UTF16_LE);
    std::memset(wide, 0xEE, sizeof(wide));
    outcome = RunRoutine(short41, &highest, 8, wide, 41);
    EXPECT_EQ(40, outcome.length);
    EXPECT_EQ(OutOfRange(2), outcome.posted);
    // The failure clears exactly the bytes the caller offered, 0 to 40. Byte 41 keeps its fill,
    // which shows that the clearing does not round up to a whole code unit.
    for (int i = 0; i < 41; ++i)
    {
        EXPECT_EQ(0, wide[i]) << i;
    }
    EXPECT_EQ(0xEE, wide[41]);

    // In big-endian order the zero byte comes first in each unit, so the minus sits at byte 1 and
    // the digit at byte 3.
    const quarn_int16 value = -7;
    auto big = MakeFunctor<TDW_SQL_SSMALLINT, TDW_C_WCHAR>(8, ENC_UTF16_BE);
    outcome = RunRoutine(big, &value, 2, wide, 8);
    EXPECT_EQ(4, outcome.length);
    EXPECT_EQ(0, wide[0]);
    EXPECT_EQ('-', wide[1]);
    EXPECT_EQ(0, wide[2]);
    EXPECT_EQ('7', wide[3]);
}

TEST_F(IntegerToCTest, SmallerCapacityOfTheCallBoundsTheText)
{
    // A converter made for a 64-byte buffer, called with 4 bytes of room
    // (a rebind, or a smaller buffer for a later call), must not write past 4.
    const quarn_int32 value = 123456;
    char text[16];
    // Six digits and a terminator fit the 64 bytes the functor was made for but not the 4 of this
    // call. The smaller number must win, and the length reported is the 4 bytes of room. text[4]
    // is the first byte past that room.
    auto narrow = MakeFunctor<TDW_SQL_SINTEGER, TDW_C_CHAR>(64);
    std::memset(text, 'x', sizeof(text));
    Outcome outcome = RunRoutine(narrow, &value, 4, text, 4);
    EXPECT_EQ(OutOfRange(2), outcome.posted);
    EXPECT_EQ(4, outcome.length);
    EXPECT_EQ('x', text[4]);

    unsigned char wide[16];
    auto wideText = MakeFunctor<TDW_SQL_SINTEGER, TDW_C_WCHAR>(64, ENC_UTF16_LE);
    std::memset(wide, 0xEE, sizeof(wide));
    // Six bytes are three wide units, far fewer than the seven needed. Whatever happens within the
    // six, byte 6 must keep its fill.
    outcome = RunRoutine(wideText, &value, 4, wide, 6);
    EXPECT_EQ(OutOfRange(2), outcome.posted);
    EXPECT_EQ(0xEE, wide[6]);

    unsigned char bytes[16];
    // Bytes are copied whole or not at all: with room for 4 of the 8, even the first byte stays as
    // it was.
    auto binary = MakeFunctor<TDW_SQL_SBIGINT, TDW_C_BINARY>(64);
    std::memset(bytes, 0xEE, sizeof(bytes));
    const quarn_int64 wideValue = 1;
    outcome = RunRoutine(binary, &wideValue, 8, bytes, 4);
    EXPECT_EQ(OutOfRange(2), outcome.posted);
    EXPECT_EQ(0xEE, bytes[0]);
}

TEST_F(IntegerToCTest, BitsTakeZeroAndOneOnly)
{
    // The argument of OutOfRange tells the side: 0 for a value above the range, 1 for one below
    // it. 2 appears in these tests where the room is too small. The 0xEE in the last two rows
    // means that the bit was not written.
    struct Case
    {
        quarn_int16 value;
        Posted posted;
        int written;
    } cases[] = { { 0, NOTHING, 0 }, { 1, NOTHING, 1 }, { 2, OutOfRange(0), 0xEE }, { -1, OutOfRange(1), 0xEE } };
    // The source is 16 bits wide so that 2 and -1 can be given at all; the whole value is tested,
    // not just its lowest bit.
    auto functor = MakeFunctor<TDW_SQL_SSMALLINT, TDW_C_BIT>();
    for (const Case& c : cases)
    {
        quarn_uint8 bit = 0xEE;
        const Outcome outcome = RunRoutine(functor, &c.value, 2, &bit, 1);
        EXPECT_EQ(1, outcome.length);
        EXPECT_EQ(c.posted, outcome.posted) << c.value;
        EXPECT_EQ(c.written, bit) << c.value;
    }
}

TEST_F(IntegerToCTest, BinaryCopiesTheStoredBytes)
{
    // Four different bytes would show up a wrong order. Comparing with the variable itself, not
    // with a fixed list, keeps the test valid on machines of either byte order.
    const quarn_uint32 value = 0x01020304u;
    unsigned char bytes[8];
    auto functor = MakeFunctor<TDW_SQL_UINTEGER, TDW_C_BINARY>(8);
    std::memset(bytes, 0, sizeof(bytes));
    Outcome outcome = RunRoutine(functor, &value, 4, bytes, 8);
    EXPECT_EQ(4, outcome.length);
    EXPECT_EQ(NOTHING, outcome.posted);
    EXPECT_EQ(0, std::memcmp(bytes, &value, 4));

    // One byte short, the call reports the capacity, 3, as its length, like the narrow texts do.
    auto tooSmall = MakeFunctor<TDW_SQL_UINTEGER, TDW_C_BINARY>(3);
    outcome = RunRoutine(tooSmall, &value, 4, bytes, 3);
    EXPECT_EQ(3, outcome.length);
    EXPECT_EQ(OutOfRange(2), outcome.posted);
}

TEST_F(IntegerToCTest, NumericStructureKeepsPrecisionAndScale)
{
    SQL_NUMERIC_STRUCT numeric;
    const quarn_int32 positive = 123;
    // The value is scaled before it is stored: 123 with scale 2 becomes 12300, which uses all five
    // digits of the precision. The structure holds it with the low byte first, so val[0] is 12 and
    // val[1] is 48: 12 + 48 * 256 = 12300. A sign of 1 means positive.
    auto fits = MakeFunctor<TDW_SQL_SINTEGER, TDW_C_NUMERIC>(0, ENC_INVALID, 5, 2);
    std::memset(&numeric, 0, sizeof(numeric));
    Outcome outcome = RunRoutine(fits, &positive, 4, &numeric, 19);
    EXPECT_EQ(19, outcome.length);
    EXPECT_EQ(NOTHING, outcome.posted);
    EXPECT_EQ(2, numeric.scale);
    EXPECT_EQ(1, numeric.sign);
    EXPECT_EQ(12300, numeric.val[0] + 256 * numeric.val[1]);

    // Precision 4 with scale 2 leaves two digits before the point, and 123 has three. The sign
    // decides between OutOfRange(0) and OutOfRange(1).
    auto narrow = MakeFunctor<TDW_SQL_SINTEGER, TDW_C_NUMERIC>(0, ENC_INVALID, 4, 2);
    EXPECT_EQ(OutOfRange(0), RunRoutine(narrow, &positive, 4, &numeric, 19).posted);
    const quarn_int32 negative = -123;
    EXPECT_EQ(OutOfRange(1), RunRoutine(narrow, &negative, 4, &numeric, 19).posted);
    // A length-only request still checks the precision.
    EXPECT_EQ(OutOfRange(0), RunRoutine(narrow, &positive, 4, nullptr, 19).posted);
}

// One narrowing pair with a value on each side of each bound of its target.
template <int S, int C>
void ExpectRange(SqlToCDetail::SqlIntegerType<S> in_value, const Posted& in_expected)
{
    using Target = SqlToCDetail::CIntegerType<C>;
    // Runs one value through the pair. Within range the target must equal the plain cast, which
    // changes nothing there. Out of range it must keep its old bytes, so a wrapped value can't
    // slip through.
    auto functor = MakeFunctor<S, C>();
    Target target{};
    // The pattern is copied into untouched before the call, which gives a value to compare with
    // for a target of any width.
    std::memset(&target, 0x5A, sizeof(target));
    const Target untouched = target;
    const Outcome outcome = RunRoutine(functor, &in_value, static_cast<quarn_int32>(sizeof(in_value)), &target,
                                static_cast<quarn_int32>(sizeof(Target)));
    EXPECT_EQ(static_cast<quarn_int32>(sizeof(Target)), outcome.length);
    // The unary plus promotes 8-bit types to int, so that the message prints 200 as a number and
    // not as a character.
    EXPECT_EQ(in_expected, outcome.posted) << S << " -> " << C << ": " << +in_value;
    if (NOTHING == in_expected)
    {
        EXPECT_EQ(static_cast<Target>(in_value), target);
    }
    else
    {
        EXPECT_EQ(untouched, target) << "a value out of range leaves the target as it was";
    }
}

// The values sit on or just past a limit where that matters: 32767 fits a short and 32768 does
// not, 4294967295 is the last value of ULONG, and 9223372036854775808 is one past SBIGINT.
TEST_F(IntegerToCTest, IntegerTargetsCheckTheirRange)
{
    ExpectRange<TDW_SQL_UTINYINT, TDW_C_TINYINT>(127, NOTHING);
    ExpectRange<TDW_SQL_UTINYINT, TDW_C_TINYINT>(200, OutOfRange(0));
    ExpectRange<TDW_SQL_UTINYINT, TDW_C_STINYINT>(200, OutOfRange(0));
    ExpectRange<TDW_SQL_UTINYINT, TDW_C_UTINYINT>(200, NOTHING);
    ExpectRange<TDW_SQL_STINYINT, TDW_C_TINYINT>(-128, NOTHING);
    // -1 is the value to watch for unsigned targets: a plain cast, or a comparison done in
    // unsigned arithmetic, would turn it into the highest value. It must be reported as below the
    // range, even where the target is wider than the source.
    ExpectRange<TDW_SQL_STINYINT, TDW_C_UBIGINT>(-1, OutOfRange(1));
    ExpectRange<TDW_SQL_STINYINT, TDW_C_SLONG>(-128, NOTHING);
    ExpectRange<TDW_SQL_SSMALLINT, TDW_C_UTINYINT>(256, OutOfRange(0));
    ExpectRange<TDW_SQL_SSMALLINT, TDW_C_UTINYINT>(-1, OutOfRange(1));
    ExpectRange<TDW_SQL_USMALLINT, TDW_C_SHORT>(32768, OutOfRange(0));
    ExpectRange<TDW_SQL_USMALLINT, TDW_C_SSHORT>(32767, NOTHING);
    ExpectRange<TDW_SQL_SINTEGER, TDW_C_ULONG>(-1, OutOfRange(1));
    ExpectRange<TDW_SQL_SINTEGER, TDW_C_LONG>(std::numeric_limits<quarn_int32>::min(), NOTHING);
    ExpectRange<TDW_SQL_UINTEGER, TDW_C_SLONG>(2147483648u, OutOfRange(0));
    // This is one below the lowest 32-bit value. Keeping just the low 32 bits would give
    // 2147483647, a plausible number with the wrong sign.
    ExpectRange<TDW_SQL_SBIGINT, TDW_C_SLONG>(-2147483649LL, OutOfRange(1));
    ExpectRange<TDW_SQL_SBIGINT, TDW_C_ULONG>(4294967295LL, NOTHING);
    ExpectRange<TDW_SQL_SBIGINT, TDW_C_UBIGINT>(-1, OutOfRange(1));
    ExpectRange<TDW_SQL_UBIGINT, TDW_C_LONG>(2147483648ULL, OutOfRange(0));
    ExpectRange<TDW_SQL_UBIGINT, TDW_C_SBIGINT>(9223372036854775808ULL, OutOfRange(0));
    ExpectRange<TDW_SQL_UBIGINT, TDW_C_UBIGINT>(18446744073709551615ULL, NOTHING);
}

TEST_F(IntegerToCTest, FloatingPointRoundsToNearestEven)
{
    // 2^53 + 1 is the first positive integer a double can't hold. It lies halfway between
    // 9007199254740992 and 9007199254740994, and the tie goes to the even mantissa, the lower one.
    // The lost unit is not posted.
    const quarn_int64 value = (1LL << 53) + 1;
    double result = 0;
    auto functor = MakeFunctor<TDW_SQL_SBIGINT, TDW_C_DOUBLE>();
    const Outcome outcome = RunRoutine(functor, &value, 8, &result, 8);
    EXPECT_EQ(8, outcome.length);
    EXPECT_EQ(NOTHING, outcome.posted);
    EXPECT_EQ(9007199254740992.0, result);

    float single = 0;
    // The same tie for a float, at 2^24 + 1: 16777217 becomes 16777216.
    const quarn_uint32 large = 16777217u;
    auto toFloat = MakeFunctor<TDW_SQL_UINTEGER, TDW_C_FLOAT>();
    EXPECT_EQ(4, RunRoutine(toFloat, &large, 4, &single, 4).length);
    EXPECT_EQ(16777216.0f, single);
}

TEST_F(IntegerToCTest, SingleFieldIntervalsHonourTheLeadingPrecision)
{
    SQL_INTERVAL_STRUCT interval;
    const quarn_int32 negative = -45;
    // The value goes into the one field of the target as a magnitude, 45, and its minus into
    // interval_sign. Two digits just fit the leading precision of 2; at precision 1 the same value
    // overflows.
    auto hour = MakeFunctor<TDW_SQL_SINTEGER, TDW_C_INTERVAL_HOUR>(0, ENC_INVALID, -1, 0, 2);
    Outcome outcome = RunRoutine(hour, &negative, 4, &interval, 28);
    EXPECT_EQ(28, outcome.length);
    EXPECT_EQ(NOTHING, outcome.posted);
    EXPECT_EQ(SQL_IS_HOUR, interval.interval_type);
    EXPECT_EQ(SQL_TRUE, interval.interval_sign);
    EXPECT_EQ(45u, interval.intval.day_second.hour);

    auto narrow = MakeFunctor<TDW_SQL_SINTEGER, TDW_C_INTERVAL_HOUR>(0, ENC_INVALID, -1, 0, 1);
    EXPECT_EQ(FieldOverflow(0), RunRoutine(narrow, &negative, 4, &interval, 28).posted);
    const quarn_int32 zero = 0;
    // Zero still counts as one digit, so a precision of 0 has no room even for it. The expected
    // argument is 1 here, not the 0 of a value with too many digits.
    auto none = MakeFunctor<TDW_SQL_SINTEGER, TDW_C_INTERVAL_HOUR>(0, ENC_INVALID, -1, 0, 0);
    EXPECT_EQ(FieldOverflow(1), RunRoutine(none, &zero, 4, &interval, 28).posted);

    // 5000000000 does not fit the 32-bit field at all. One billion below does fit, yet it is
    // refused too, though the precision of 10 would allow its ten digits. The type's own limit on
    // digits therefore applies on top of the given precision.
    const quarn_int64 big = 5000000000LL;
    auto day = MakeFunctor<TDW_SQL_SBIGINT, TDW_C_INTERVAL_DAY>(0, ENC_INVALID, -1, 0, 10);
    EXPECT_EQ(FieldOverflow(0), RunRoutine(day, &big, 8, &interval, 28).posted);
    const quarn_uint32 billion = 1000000000u;
    auto unsignedDay = MakeFunctor<TDW_SQL_UINTEGER, TDW_C_INTERVAL_DAY>(0, ENC_INVALID, -1, 0, 10);
    EXPECT_EQ(FieldOverflow(0), RunRoutine(unsignedDay, &billion, 4, &interval, 28).posted);

    // 200 months stay 200 in the month field; nothing is carried into years, because the target
    // has a single field. As an unsigned byte the value must also not be read as negative.
    const quarn_uint8 months = 200;
    auto year = MakeFunctor<TDW_SQL_UTINYINT, TDW_C_INTERVAL_MONTH>(0, ENC_INVALID, -1, 0, 3);
    outcome = RunRoutine(year, &months, 1, &interval, 28);
    EXPECT_EQ(NOTHING, outcome.posted);
    EXPECT_EQ(SQL_IS_MONTH, interval.interval_type);
    EXPECT_EQ(SQL_FALSE, interval.interval_sign);
    EXPECT_EQ(200u, interval.intval.year_month.month);
}

// These tests go through MakeConverter and whole data records instead of calling a functor, so
// they also cover the choice of the converter for a pair and the length stored in the target's
// record.
class IntegerConverterTest : public ConverterFixture
{
};

TEST_F(IntegerConverterTest, PairsOfTheTableAndTheirConverters)
{
    const quarn_int32 value = 7;
    SqlData& source = MakeSource(SQL_INTEGER, &value, 4);
    // Multi-field intervals never convert: the record keeps the structure size.
    unsigned char interval[28];
    std::memset(interval, 0xEE, sizeof(interval));
    SqlCData& multi = MakeTarget(SQL_C_INTERVAL_DAY_TO_SECOND, interval);
    // Making the converter succeeds; the refusal comes with the value, as FieldOverflow(2). The
    // length is still set to 28 while the structure keeps its fill.
    AutoPtr<ISqlToCConverter> converter = MakeConverter(source, multi);
    EXPECT_EQ(FieldOverflow(2), Convert(*converter, source, multi));
    EXPECT_EQ(28, multi.GetConvertedLength());
    EXPECT_EQ(0xEE, interval[0]);

    // SINTEGER has no pair into C INTERVAL MINUTE TO SECOND: the binding is
    // refused before any value (07006), where UINTEGER overflows per value.
    SqlCData& minuteToSecond = MakeTarget(SQL_C_INTERVAL_MINUTE_TO_SECOND, interval);
    EXPECT_THROW(MakeConverter(source, minuteToSecond), ErrorException);
    const quarn_uint32 unsignedValue = 7;
    SqlData& unsignedSource = MakeSource(SQL_INTEGER, &unsignedValue, 4);
    // SQL_INTEGER alone does not say that the source is unsigned; the type set here does. It must
    // be set before MakeConverter, which chooses the pair by it. That is why this source gets a
    // converter for the very target that threw for the signed one.
    unsignedSource.GetMetadata()->SetTDWType(TDW_SQL_UINTEGER);
    AutoPtr<ISqlToCConverter> unsignedMinutes = MakeConverter(unsignedSource, minuteToSecond);
    EXPECT_EQ(FieldOverflow(2), Convert(*unsignedMinutes, unsignedSource, minuteToSecond));

    // No integer converts into a date.
    SQL_DATE_STRUCT date;
    SqlCData& dateTarget = MakeTarget(SQL_C_TYPE_DATE, &date);
    EXPECT_THROW(MakeConverter(source, dateTarget), ErrorException);

    // A bound CHAR buffer of 0 bytes: out of range, length 0.
    char text[4];
    // The pointer is valid and the room is 0, so this is a buffer too small for anything and not a
    // request for the length.
    SqlCData& empty = MakeTarget(SQL_C_CHAR, text, 0);
    AutoPtr<ISqlToCConverter> toText = MakeConverter(source, empty);
    EXPECT_EQ(OutOfRange(2), Convert(*toText, source, empty));
    EXPECT_EQ(0, empty.GetConvertedLength());
}

TEST_F(IntegerConverterTest, SourceTypeTinyintUnsignedReachesTinyintOnlyInRange)
{
    quarn_uint8 value = 200;
    SqlData& source = MakeSource(SQL_TINYINT, &value, 1);
    // The type code is the same for signed and unsigned TINYINT, so the unsigned reading has to be
    // set before the converter is made. Copied as a raw byte, 200 would arrive as -56; with the
    // check the target keeps its 0.
    source.GetMetadata()->SetTDWType(TDW_SQL_UTINYINT);
    signed char target = 0;
    SqlCData& record = MakeTarget(SQL_C_TINYINT, &target);
    AutoPtr<ISqlToCConverter> converter = MakeConverter(source, record);
    EXPECT_EQ(OutOfRange(0), Convert(*converter, source, record));
    EXPECT_EQ(0, target);
    value = 127;
    // The new value is written into the source record's buffer, and the same converter runs again.
    // 127 is the highest value a signed byte holds, and its arrival shows that the refusal before
    // it left the converter usable.
    std::memcpy(source.GetBuffer(), &value, 1);
    EXPECT_EQ(NOTHING, Convert(*converter, source, record));
    EXPECT_EQ(127, target);
}

TEST_F(IntegerConverterTest, NumericTargetKeepsThePrecisionItWasMadeWith)
{
    const quarn_int32 value = 123;
    SqlData& source = MakeSource(SQL_INTEGER, &value, 4);
    SQL_NUMERIC_STRUCT numeric;
    SqlCData& record = MakeTarget(SQL_C_NUMERIC, &numeric);
    // 123 at scale 2 needs five digits, so precision 5 just fits.
    record.GetMetadata()->SetPrecision(5);
    record.GetMetadata()->SetScale(2);
    AutoPtr<ISqlToCConverter> converter = MakeConverter(source, record);
    // Lowering the precision to 3 would make 12300 overflow if the metadata were read again on
    // conversion. Success shows that the converter uses the precision read when it was made; a
    // changed description needs a new converter.
    record.GetMetadata()->SetPrecision(3);
    EXPECT_EQ(NOTHING, Convert(*converter, source, record));
    EXPECT_EQ(19, record.GetConvertedLength());
    EXPECT_EQ(2, numeric.scale);
}
}
