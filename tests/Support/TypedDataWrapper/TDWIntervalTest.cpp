// Interval values: field limits, the positive zero, the whole fields by unit,
// order and sort keys, hashes, and the assertions of the sort-key paths.
#include <gtest/gtest.h>

#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "TDWErrorCatcher.h"

#include <algorithm>
#include <vector>

using namespace Quarn::Support;
using TDWTestSupport::ErrorOf;

namespace TDWIntervalTestDetail {

// Encodes a value through GetSortKey and hands back exactly the key bytes, so that callers can
// compare them with literal vectors or with each other. The length checks use EXPECT, so a
// mismatch is recorded and the test goes on.
template <typename T>
std::vector<quarn_uint8> IntervalKeyOf(const T& in_value)
{
    // The buffer is three bytes longer than the key and filled with 0xAB, so a write just past the
    // key changes a known value.
    std::vector<quarn_uint8> key(T::SORTKEY_LENGTH + 3, 0xAB);
    // GetSortKey accepts a buffer longer than the key and returns the key's own length, not the
    // size it was given.
    EXPECT_EQ(T::SORTKEY_LENGTH, in_value.GetSortKey(key.data(), key.size()));
    // Nothing is written past the key.
    EXPECT_EQ(0xAB, key[T::SORTKEY_LENGTH]);
    // Without this trim the spare 0xAB bytes would take part in the comparisons made by the
    // callers.
    key.resize(T::SORTKEY_LENGTH);
    return key;
}

} // namespace TDWIntervalTestDetail

using TDWIntervalTestDetail::IntervalKeyOf;

// The last constructor argument is the sign. Limits are met exactly and then passed by one: hour
// 23 against 24, leading field 999999999 against 1000000000.
TEST(TDWInterval, FieldLimitsOfTheConstructors)
{
    EXPECT_EQ(u"(nothing thrown)", ErrorOf([] { TDWDayHourInterval(5, 23, false); }));
    EXPECT_EQ(u"InvalidDayHourIntervalValue(5 24)", ErrorOf([] { TDWDayHourInterval(5, 24, false); }));
    EXPECT_EQ(u"InvalidYearMonthIntervalValue(-1-12)", ErrorOf([] { TDWYearMonthInterval(1, 12, true); }));
    EXPECT_EQ(u"(nothing thrown)", ErrorOf([] { TDWSingleFieldInterval(999999999, false); }));
    EXPECT_EQ(u"InvalidSingleFieldIntervalValue(-1000000000)",
              ErrorOf([] { TDWSingleFieldInterval(1000000000, true); }));
    // In the message the fields after the first are padded to two digits, so hour 2 appears as 02.
    EXPECT_EQ(u"InvalidDayMinuteIntervalValue(1 02:60)", ErrorOf([] { TDWDayMinuteInterval(1, 2, 60, false); }));
    // A fraction is written as its plain number, 5 as ".5"; the minute-second case below has
    // fraction 0 and shows none.
    EXPECT_EQ(u"InvalidHourSecondIntervalValue(1:60:00.5)", ErrorOf([] { TDWHourSecondInterval(1, 60, 0, 5, false); }));
    EXPECT_EQ(u"InvalidMinuteSecondIntervalValue(1:60)", ErrorOf([] { TDWMinuteSecondInterval(1, 60, 0, false); }));
    EXPECT_EQ(u"InvalidSecondIntervalValue(1000000000.25)",
              ErrorOf([] { TDWSecondInterval(1000000000, 25, false); }));
    EXPECT_EQ(u"InvalidHourMinuteIntervalValue(1000000000:00)",
              ErrorOf([] { TDWHourMinuteInterval(1000000000, 0, false); }));

    // The fraction is not limited by the structures.
    const TDWDaySecondInterval wide(0u, 0, 0, 0, 1500000000, false);
    // Both the constructor and the member IsValid accept 1500000000 here. The static IsValid,
    // which takes the fields as arguments, does refuse a fraction of 1000000000.
    EXPECT_TRUE(wide.IsValid());
    EXPECT_EQ(u"InvalidDaySecondIntervalValue(1 24:00:00)", ErrorOf([] { TDWDaySecondInterval(1, 24, 0, 0, 0, false); }));
}

TEST(TDWInterval, ZeroIsPositive)
{
    // The constructor drops the sign when all fields are zero. The literal is 0u because a plain 0
    // would convert equally well to a field and to the key pointer of the sort-key constructor.
    const TDWDayHourInterval signedZero(0u, 0, true);
    EXPECT_FALSE(signedZero.IsNegative);
    EXPECT_EQ(TDWDayHourInterval(), signedZero);

    // Negation of a zero keeps it positive; of anything else it flips in place.
    TDWSingleFieldInterval zero;
    EXPECT_FALSE((-zero).IsNegative);
    EXPECT_EQ(TDWSingleFieldInterval(), zero);
    TDWSingleFieldInterval five(5, false);
    // Unary minus changes its operand and returns a reference to it, so this line turns five
    // itself into -5; it does not make a negated copy.
    TDWSingleFieldInterval& negated = -five;
    EXPECT_EQ(&five, &negated);
    EXPECT_TRUE(five.IsNegative);
    EXPECT_EQ(TDWSingleFieldInterval(5, true), five);
    -five;
    EXPECT_EQ(TDWSingleFieldInterval(5, false), five);

    // A zero whose sign was set by hand is still the zero: equal, same key, same hash.
    TDWSingleFieldInterval handMade;
    // IsNegative is a public field, so this state gets round the constructor. Comparison, key,
    // hash and text must each treat it as zero, or equal values would differ in one of them.
    handMade.IsNegative = true;
    EXPECT_EQ(TDWSingleFieldInterval(), handMade);
    // If this were true, the two values would be equal and ordered at once, which breaks sorting.
    EXPECT_FALSE(handMade < TDWSingleFieldInterval());
    EXPECT_EQ(IntervalKeyOf(TDWSingleFieldInterval()), IntervalKeyOf(handMade));
    EXPECT_EQ(TDWSingleFieldInterval::Hash(TDWSingleFieldInterval(), 7), TDWSingleFieldInterval::Hash(handMade, 7));
    EXPECT_EQ("0", handMade.ToString());

    // A key written with the negative sign byte for a zero reads back as the zero.
    const quarn_uint8 negativeZeroKey[] = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF };
    // Negative keys hold the complement of each field, so FF FF FF FF stands for 0 under the
    // negative sign byte 00. The constructor turns it back and then drops the sign.
    const TDWSingleFieldInterval fromKey(negativeZeroKey, sizeof(negativeZeroKey), true);
    EXPECT_FALSE(fromKey.IsNegative);
    EXPECT_EQ(TDWSingleFieldInterval(), fromKey);
}

TEST(TDWInterval, WholeFieldsByUnit)
{
    // Each structure answers for the units of its whole fields, signed; the
    // others (and a seconds field's fraction) are not its to give.
    constexpr quarn_int32 NONE = 1234567;
    // Maps a refusal to NONE, so one table column can hold both answers and refusals. NONE must
    // stay different from every real field value used below.
    const auto field = [](const auto& in_value, TDWIntervalUnit in_unit) {
        // Starting from NONE also exposes a call that reports success without writing a value.
        quarn_int32 value = NONE;
        return in_value.GetWholeField(in_unit, value) ? value : NONE;
    };
    const TDWYearMonthInterval yearMonth(2, 5, true);
    const TDWDaySecondInterval daySecond(3, 4, 5, 6, 250000000, false);
    const TDWMinuteSecondInterval minuteSecond(7, 8, 0, true);
    // A single-field interval is built without a unit, so it answers a question about hours with
    // its one value.
    const TDWSingleFieldInterval single(9, true);
    const struct
    {
        const char* what;
        quarn_int32 got;
        quarn_int32 expected;
    } cases[] = {
        {"year of -2-05", field(yearMonth, TDW_INTERVAL_YEAR), -2},
        {"month of -2-05", field(yearMonth, TDW_INTERVAL_MONTH), -5},
        {"day of -2-05", field(yearMonth, TDW_INTERVAL_DAY), NONE},
        {"day of 3 04:05:06.25", field(daySecond, TDW_INTERVAL_DAY), 3},
        {"minute of 3 04:05:06.25", field(daySecond, TDW_INTERVAL_MINUTE), 5},
        {"second of 3 04:05:06.25", field(daySecond, TDW_INTERVAL_SECOND), 6},
        {"year of 3 04:05:06.25", field(daySecond, TDW_INTERVAL_YEAR), NONE},
        {"minute of -7:08", field(minuteSecond, TDW_INTERVAL_MINUTE), -7},
        {"hour of -7:08", field(minuteSecond, TDW_INTERVAL_HOUR), NONE},
        {"any unit of -9", field(single, TDW_INTERVAL_HOUR), -9},
        {"hour of a zero made negative", field(TDWDayHourInterval(0u, 0, true), TDW_INTERVAL_HOUR), 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, c.got) << c.what;
    }
}

TEST(TDWInterval, SortKeysAndOrderAgree)
{
    // A key is a sign byte, 01 for zero and above, then each field in four bytes, most significant
    // first.
    EXPECT_EQ((std::vector<quarn_uint8>{ 0x01, 0, 0, 0, 5 }), IntervalKeyOf(TDWSingleFieldInterval(5, false)));
    // For negative values the sign byte is 00 and the fields are complemented: 00000005 becomes
    // FFFFFFFA. A larger magnitude thus gives smaller bytes and sorts first.
    EXPECT_EQ((std::vector<quarn_uint8>{ 0x00, 0xFF, 0xFF, 0xFF, 0xFA }), IntervalKeyOf(TDWSingleFieldInterval(5, true)));
    EXPECT_EQ((std::vector<quarn_uint8>{ 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFD }),
              IntervalKeyOf(TDWDayHourInterval(1, 2, true)));

    // Ascending order, each key byte-wise below the next.
    const std::vector<TDWDayMinuteInterval> ascending = {
        TDWDayMinuteInterval(2, 0, 0, true), TDWDayMinuteInterval(1, 23, 59, true), TDWDayMinuteInterval(0u, 0, 1, true),
        TDWDayMinuteInterval(), TDWDayMinuteInterval(0u, 0, 1, false), TDWDayMinuteInterval(3, 0, 0, false),
    };
    // Writing the bound as i + 1 < size avoids the unsigned wrap that size - 1 would have on an
    // empty list.
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i)
    {
        const TDWDayMinuteInterval& lower = ascending[i];
        const TDWDayMinuteInterval& upper = ascending[i + 1];
        EXPECT_TRUE(lower < upper) << i;
        EXPECT_TRUE(lower <= upper) << i;
        EXPECT_TRUE(upper > lower) << i;
        EXPECT_TRUE(upper >= lower) << i;
        EXPECT_TRUE(lower != upper) << i;
        EXPECT_FALSE(upper < lower) << i;
        // Vectors of unsigned bytes compare lexicographically, which for keys of equal length is
        // plain byte order.
        EXPECT_LT(IntervalKeyOf(lower), IntervalKeyOf(upper)) << i;
    }

    // Keys read back give the values, fraction and sign included.
    for (const TDWDaySecondInterval& value :
         { TDWDaySecondInterval(7, 3, 2, 1, 123456, true), TDWDaySecondInterval(999999999, 23, 59, 59, 999999999, false),
           TDWDaySecondInterval() })
    {
        const std::vector<quarn_uint8> key = IntervalKeyOf(value);
        const TDWDaySecondInterval back(key.data(), key.size(), true);
        EXPECT_EQ(value, back);
        // Equality ignores the sign of a zero, so the sign needs its own check.
        EXPECT_EQ(value.IsNegative, back.IsNegative);
    }
}

TEST(TDWInterval, SortKeyWithFieldsBeyondTheLimitsIsRefused)
{
    // Positive sign, day 1, hour 0x18, which is 24 and one past the limit.
    const quarn_uint8 hour24[] = { 0x01, 0, 0, 0, 1, 0, 0, 0, 0x18 };
    EXPECT_EQ(u"InvalidDayHourIntervalValue(1 24)", ErrorOf([&] { TDWDayHourInterval(hour24, sizeof(hour24), true); }));
    // With the last argument false the fields are taken as they stand, and the caller has to ask
    // IsValid.
    const TDWDayHourInterval unchecked(hour24, sizeof(hour24), false);
    EXPECT_EQ(24u, unchecked.Hour);
    EXPECT_FALSE(unchecked.IsValid());
}

TEST(TDWInterval, HashesCoverFieldsAndSign)
{
    // Fields least significant byte first, then the sign byte.
    const quarn_uint8 minusFive[] = { 5, 0, 0, 0, 1 };
    // The hash input differs from the sort key: here the sign byte comes last and is 1 for
    // negative, and no field is complemented.
    EXPECT_EQ(DSIBinaryHasher::Hash(minusFive, sizeof(minusFive), 3),
              TDWSingleFieldInterval::Hash(TDWSingleFieldInterval(5, true), 3));
    const quarn_uint8 zero[] = { 0, 0, 0, 0, 0 };
    EXPECT_EQ(DSIBinaryHasher::Hash(zero, sizeof(zero), 3), TDWSingleFieldInterval::Hash(TDWSingleFieldInterval(), 3));
    // Seconds 1, then 0x0007A120, which is 500000, then sign 0.
    const quarn_uint8 secondValue[] = { 1, 0, 0, 0, 0x20, 0xA1, 0x07, 0, 0 };
    EXPECT_EQ(DSIBinaryHasher::Hash(secondValue, sizeof(secondValue), 0),
              TDWSecondInterval::Hash(TDWSecondInterval(1, 500000, false), 0));
    EXPECT_NE(TDWSecondInterval::Hash(TDWSecondInterval(1, 500000, false), 0),
              TDWSecondInterval::Hash(TDWSecondInterval(1, 500000, true), 0));
}

TEST(TDWIntervalDeathTest, SortKeyArgumentsNameTheStructure)
{
    // In this style the child process runs the test binary afresh up to the death statement,
    // instead of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 21 bytes are the day-second key: one sign byte and five fields of four bytes.
    quarn_uint8 key[21] = {};
    // A single-field key needs 5 bytes, so 4 is one short.
    EXPECT_DEATH(TDWSingleFieldInterval().GetSortKey(key, 4),
                 "Assertion Failed: in_length >= TDWSingleFieldInterval::SORTKEY_LENGTH");
    EXPECT_DEATH(TDWDaySecondInterval().GetSortKey(nullptr, 21), "Assertion Failed: io_buffer");
    // Reading demands the exact length, 9 for two fields, so even a longer buffer is refused,
    // unlike in GetSortKey.
    EXPECT_DEATH(TDWHourMinuteInterval(key, 10, true), "Assertion Failed: in_length == TDWHourMinuteInterval::SORTKEY_LENGTH");
    // The cast gives the null pointer the key buffer's type, which selects the sort-key
    // constructor.
    EXPECT_DEATH(TDWSecondInterval(static_cast<const quarn_uint8*>(nullptr), 9, true), "Assertion Failed: in_sortkeyBuffer");
}
