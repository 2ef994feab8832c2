// DATE, TIME and TIMESTAMP sources: their texts with the room checks and the
// fraction rules (a cut non-zero digit is reported, a length probe needs no
// room), wide texts written whole or not at all, and the structures.
#include "SqlToCTestSupport.h"

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlDateTimeToCFunctor.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <ctime>

namespace sql_date_time_to_c_test
{
using namespace sql_to_c_test;

// The routine of the pair with the source precision (the fraction digits of
// the column) and the target's precision and encoding.
template <int S, int C>
SqlToCFunctor<S, C> MakeFunctor(quarn_int16 in_sourcePrecision, quarn_int16 in_targetPrecision = 0,
                                EncodingType in_encoding = ENC_INVALID)
{
    // A functor is built straight from metadata here, with no converter or data records around it.
    // The template arguments pick the pair, and the same arguments pick the type codes for both
    // factories, so metadata and functor agree.
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    Quarn::Support::AutoPtr<SqlTypeMetadata> source(
        sqlFactory.CreateNewSqlTypeMetadata(SqlCodeOf(S)));
    source->SetPrecision(in_sourcePrecision);
    SqlCTypeMetadataFactory cFactory;
    Quarn::Support::AutoPtr<SqlCTypeMetadata> target(
        cFactory.CreateNewSqlCTypeMetadata(TDWTypeTables::GetODBCTypeForTDWType(C)));
    target->SetPrecision(in_targetPrecision);
    // ENC_INVALID stands for "not given" and leaves the encoding the factory chose.
    if (ENC_INVALID != in_encoding)
    {
        target->SetEncoding(in_encoding);
    }
    // Both metadata objects are freed when this function returns, so the tests rely on the functor
    // taking what it needs from them in its constructor. The null pointer means no conversion
    // settings.
    return SqlToCFunctor<S, C>(*source, *target, nullptr);
}

// The fraction is in nanoseconds whatever the column's precision: 500000000 is half a second.
// Nothing is checked, so a test can build impossible values, and swapped arguments would compile
// silently.
TDWTimestamp MakeStamp(quarn_int16 y, quarn_uint16 mo, quarn_uint16 d, quarn_uint16 h, quarn_uint16 mi,
                       quarn_uint16 s, quarn_uint32 f)
{
    TDWTimestamp stamp;
    stamp.Year = y;
    stamp.Month = mo;
    stamp.Day = d;
    stamp.Hour = h;
    stamp.Minute = mi;
    stamp.Second = s;
    stamp.Fraction = f;
    return stamp;
}

struct TextCase
{
    // Bytes of room including the terminator: the ten characters of "2024-05-07" need 11.
    quarn_int32 capacity;
    const char* text; // nullptr: nothing written
    // The length expected even when the text is cut or refused. For lack of room it is that of the
    // full text, 10 for a date offered 10 bytes. For a value with an invalid field the rows expect
    // the capacity back, 12 or 20.
    quarn_int32 length;
    Posted posted;
};

template <typename F, typename V>
void ExpectTexts(F& io_functor, const V& in_value, std::initializer_list<TextCase> in_cases)
{
    // All rows run through the same functor object, so they also show that a cut or refused text
    // leaves nothing behind that changes the next one.
    for (const TextCase& c : in_cases)
    {
        char text[40];
        // The fill serves both outcomes: an 'x' in the first place proves that nothing was
        // written, and a text without its terminator would run on into the fill and fail the
        // comparison. A row's capacity must not exceed the 40 bytes.
        std::memset(text, 'x', sizeof(text));
        const Outcome outcome = RunRoutine(io_functor, &in_value, sizeof(V), text, c.capacity);
        EXPECT_EQ(c.length, outcome.length) << "capacity " << c.capacity;
        EXPECT_EQ(c.posted, outcome.posted) << "capacity " << c.capacity;
        if (nullptr != c.text)
        {
            EXPECT_STREQ(c.text, text) << "capacity " << c.capacity;
        }
        else
        {
            EXPECT_EQ('x', text[0]) << "capacity " << c.capacity;
        }
    }
}

class DateTimeToCTest : public ::testing::Test
{
protected:
    // As a member of the fixture it is built before the body of each test and destroyed after it,
    // so it covers every functor made there.
    platform_test::PlatformScope m_platform;
};

// A year takes at least four digits, with the minus in front: -44 becomes "-0044" and the text 11
// characters. Five-digit years add one more, so 12737 needs 12 bytes and -32768, the lowest 16-bit
// year, needs 13. A date is never cut; without full room nothing is written. 2023 has no 29
// February, so that date is refused in spite of enough room.
TEST_F(DateTimeToCTest, DateText)
{
    auto functor = MakeFunctor<TDW_SQL_TYPE_DATE, TDW_C_CHAR>(0);
    ExpectTexts(functor, MakeDate(2024, 5, 7),
                { { 11, "2024-05-07", 10, NOTHING }, { 10, nullptr, 10, OutOfRange(2) } });
    ExpectTexts(functor, MakeDate(-44, 3, 15), { { 12, "-0044-03-15", 11, NOTHING } });
    ExpectTexts(functor, MakeDate(5, 1, 1), { { 12, "0005-01-01", 10, NOTHING } });
    ExpectTexts(functor, MakeDate(12737, 3, 4), { { 12, "12737-03-04", 11, NOTHING }, { 11, nullptr, 11, OutOfRange(2) } });
    ExpectTexts(functor, MakeDate(-32768, 1, 1), { { 13, "-32768-01-01", 12, NOTHING } });
    ExpectTexts(functor, MakeDate(2023, 2, 29), { { 12, nullptr, 12, Posted{ "DatetimeFieldOverflow", 2 } } });
    const TDWDate date = MakeDate(2024, 5, 7);
    // With a null target the length comes back although the capacity is 0.
    EXPECT_EQ(10, RunRoutine(functor, &date, 6, nullptr, 0).length);
}

TEST_F(DateTimeToCTest, TimeText)
{
    // Precision 3 makes "13:05:09.120", 12 characters. With 10 bytes there is room for nine
    // characters, which would end in a bare point, so the text stops at the seconds. 9 bytes is
    // the least that works, eight characters and the terminator.
    auto three = MakeFunctor<TDW_SQL_TYPE_TIME, TDW_C_CHAR>(3);
    ExpectTexts(three, MakeTime(13, 5, 9, 120000000),
                { { 13, "13:05:09.120", 12, NOTHING },
                  // A cut text is reported, zeros too.
                  { 12, "13:05:09.12", 12, TEXT_CUT },
                  { 11, "13:05:09.1", 12, TEXT_CUT },
                  // No fraction digit left: no point either.
                  { 10, "13:05:09", 12, TEXT_CUT },
                  { 9, "13:05:09", 12, TEXT_CUT },
                  // Below the whole seconds.
                  { 8, nullptr, 12, OutOfRange(2) } });
    // Without settings a zero fraction is left out altogether, so the length is 8 and 9 bytes are
    // enough with no cut reported.
    ExpectTexts(three, MakeTime(13, 5, 9, 0), { { 9, "13:05:09", 8, NOTHING } });
    // Here the cut comes from the column's precision, not the room: 123456789 nanoseconds keep
    // three digits and lose 456789.
    ExpectTexts(three, MakeTime(13, 5, 9, 123456789), { { 20, "13:05:09.123", 12, TEXT_CUT } });
    ExpectTexts(three, MakeTime(24, 0, 0, 0), { { 20, nullptr, 20, Posted{ "DatetimeFieldOverflow", 2 } } });
    // Second 61 is accepted where hour 24 is not; the range of the seconds goes past 59.
    ExpectTexts(three, MakeTime(23, 59, 61, 0), { { 20, "23:59:61", 8, NOTHING } });
}

TEST_F(DateTimeToCTest, TimestampText)
{
    // The whole seconds take 19 characters, so 20 bytes is the least. At 21 bytes one more
    // character would fit, but that would be the point alone, so it is dropped.
    auto one = MakeFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>(1);
    ExpectTexts(one, MakeStamp(2024, 5, 7, 13, 5, 9, 500000000),
                { { 22, "2024-05-07 13:05:09.5", 21, NOTHING },
                  { 21, "2024-05-07 13:05:09", 21, TEXT_CUT },
                  { 20, "2024-05-07 13:05:09", 21, TEXT_CUT },
                  { 19, nullptr, 21, OutOfRange(2) } });
    auto six = MakeFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>(6);
    ExpectTexts(six, MakeStamp(2024, 5, 7, 13, 5, 9, 120000000),
                { { 40, "2024-05-07 13:05:09.120000", 26, NOTHING },
                  // Only zeros cut: still a cut text.
                  { 23, "2024-05-07 13:05:09.12", 26, TEXT_CUT },
                  { 22, "2024-05-07 13:05:09.1", 26, TEXT_CUT } });
    ExpectTexts(six, MakeStamp(2024, 5, 7, 13, 5, 9, 0), { { 40, "2024-05-07 13:05:09", 19, NOTHING } });
    // The minus makes the whole seconds 20 characters long, so the least room moves to 21 bytes. A
    // fixed minimum of 20 would let a shortened date through.
    ExpectTexts(six, MakeStamp(-44, 3, 15, 0, 0, 0, 0),
                { { 40, "-0044-03-15 00:00:00", 20, NOTHING },
                  { 21, "-0044-03-15 00:00:00", 20, NOTHING },
                  { 20, nullptr, 20, OutOfRange(2) } });
    // Years past 9999 and before -9999 take a fifth digit; the whole
    // seconds are a character longer.
    ExpectTexts(six, MakeStamp(12000, 1, 1, 0, 0, 0, 500000000),
                { { 40, "12000-01-01 00:00:00.500000", 27, NOTHING },
                  { 21, "12000-01-01 00:00:00", 27, TEXT_CUT },
                  { 20, nullptr, 27, OutOfRange(2) } });
    ExpectTexts(six, MakeStamp(-32768, 12, 31, 23, 59, 59, 0), { { 40, "-32768-12-31 23:59:59", 21, NOTHING } });
    // A length probe answers before any room check.
    const TDWTimestamp stamp = MakeStamp(2024, 5, 7, 13, 5, 9, 120000000);
    const Outcome probe = RunRoutine(six, &stamp, 16, nullptr, 0);
    EXPECT_EQ(26, probe.length);
    EXPECT_EQ(NOTHING, probe.posted);
}

TEST_F(DateTimeToCTest, KeepFractionZeroSwitchesComeFromTheSettings)
{
    // The last two switches are on and the others off, so the changed text can come only from
    // keeping zeros in fractions. The object is declared before the functor that receives its
    // address and so outlives it.
    struct Settings : IConversionSettings
    {
        bool KeepNumStringLeadingZero() override { return false; }
        bool TruncateNumStringZero() override { return false; }
        bool PadLeadingIntervalField() override { return false; }
        bool KeepTimestampStringFractionZero() override { return true; }
        bool KeepTimeStringFractionZero() override { return true; }
    } settings;
    SqlTypeMetadataFactory sqlFactory(ENC_UTF8, ENC_UTF16_LE);
    Quarn::Support::AutoPtr<SqlTypeMetadata> source(sqlFactory.CreateNewSqlTypeMetadata(SQL_TYPE_TIME));
    source->SetPrecision(3);
    SqlCTypeMetadataFactory cFactory;
    Quarn::Support::AutoPtr<SqlCTypeMetadata> target(cFactory.CreateNewSqlCTypeMetadata(SQL_C_CHAR));
    SqlToCFunctor<TDW_SQL_TYPE_TIME, TDW_C_CHAR> functor(*source, *target, &settings);
    // The zero fraction now counts as text: ".000" follows the seconds and the length is 12. The
    // same value in 9 bytes was complete without the settings; here it is a cut text, though the
    // characters written are the same.
    ExpectTexts(functor, MakeTime(13, 5, 9, 0), { { 13, "13:05:09.000", 12, NOTHING },
                                                    { 9, "13:05:09", 12, TEXT_CUT },
                                                    { 8, nullptr, 12, OutOfRange(2) } });
}

TEST_F(DateTimeToCTest, WideTextsCutAsNarrowOnes)
{
    auto date = MakeFunctor<TDW_SQL_TYPE_DATE, TDW_C_WCHAR>(0, 0, ENC_UTF16_LE);
    const TDWDate value = MakeDate(2024, 5, 7);
    char16_t text[20];
    // Room and length are in bytes: ten characters and the terminator take 22, and the length of
    // 20 leaves the terminator out.
    Outcome outcome = RunRoutine(date, &value, 6, text, 22);
    EXPECT_EQ(20, outcome.length);
    EXPECT_EQ(std::u16string(u"2024-05-07"), std::u16string(text));
    // One byte short, the wide date is refused like the narrow one, but the buffer isn't left
    // alone: its first unit is set to zero, which the 0x7F fill makes visible.
    std::memset(text, 0x7F, sizeof(text));
    outcome = RunRoutine(date, &value, 6, text, 21);
    EXPECT_EQ(20, outcome.length);
    EXPECT_EQ(OutOfRange(2), outcome.posted);
    EXPECT_EQ(0, text[0]);

    auto time = MakeFunctor<TDW_SQL_TYPE_TIME, TDW_C_WCHAR>(3, 0, ENC_UTF16_LE);
    const TDWTime clock = MakeTime(13, 5, 9, 120000000);
    EXPECT_EQ(24, RunRoutine(time, &clock, 12, nullptr, 0).length);
    // Twelve characters of room: eleven and the terminator.
    outcome = RunRoutine(time, &clock, 12, text, 24);
    EXPECT_EQ(TEXT_CUT, outcome.posted);
    EXPECT_EQ(24, outcome.length);
    EXPECT_EQ(std::u16string(u"13:05:09.12"), std::u16string(text));
    // The least room for a wide time is nine units, 18 bytes. 17 bytes hold just eight whole
    // units, so the odd byte does not help.
    EXPECT_EQ(OutOfRange(2), RunRoutine(time, &clock, 12, text, 17).posted);
    EXPECT_EQ(TEXT_CUT, RunRoutine(time, &clock, 12, text, 18).posted);
    EXPECT_EQ(std::u16string(u"13:05:09"), std::u16string(text));
    outcome = RunRoutine(time, &clock, 12, text, 26);
    EXPECT_EQ(NOTHING, outcome.posted);
    EXPECT_EQ(std::u16string(u"13:05:09.120"), std::u16string(text));

    auto stamp = MakeFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR>(0, 0, ENC_UTF16_LE);
    const TDWTimestamp moment = MakeStamp(2024, 5, 7, 13, 5, 9, 0);
    char16_t wide[40];
    outcome = RunRoutine(stamp, &moment, 16, wide, 80);
    EXPECT_EQ(38, outcome.length);
    EXPECT_EQ(std::u16string(u"2024-05-07 13:05:09"), std::u16string(wide));
}

TEST_F(DateTimeToCTest, Structures)
{
    // Targets of fixed size are run with capacity 0 and still succeed, so the room is not tested
    // for them. The length is the size of the structure: 16 for a timestamp, 6 for a time.
    SQL_TIMESTAMP_STRUCT stamp;
    SQL_DATE_STRUCT date;
    SQL_TIME_STRUCT time;

    auto dateToStamp = MakeFunctor<TDW_SQL_TYPE_DATE, TDW_C_TYPE_TIMESTAMP>(0);
    // The date that DateText refuses is copied here unchanged, with nothing posted. The 0x55 fill
    // shows that the time part is really set to zero.
    const TDWDate leap = MakeDate(2023, 2, 29);
    std::memset(&stamp, 0x55, sizeof(stamp));
    EXPECT_EQ(16, RunRoutine(dateToStamp, &leap, 6, &stamp, 0).length);
    EXPECT_EQ(2023, stamp.year);
    EXPECT_EQ(29, stamp.day);
    EXPECT_EQ(0, stamp.hour);
    EXPECT_EQ(0u, stamp.fraction);
    auto dateToDate = MakeFunctor<TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE>(0);
    EXPECT_EQ(NOTHING, RunRoutine(dateToDate, &leap, 6, &date, 0).posted);
    EXPECT_EQ(29, date.day);

    auto timeToTime = MakeFunctor<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>(9);
    // Five nanoseconds are enough to post a cut, as the time structure has no fraction; the
    // seconds are still written. Unlike the impossible date, hour 24 is refused here.
    const TDWTime withFraction = MakeTime(13, 5, 9, 5);
    Outcome outcome = RunRoutine(timeToTime, &withFraction, 12, &time, 0);
    EXPECT_EQ(6, outcome.length);
    EXPECT_EQ(FractionCut(1), outcome.posted);
    EXPECT_EQ(9, time.second);
    const TDWTime midnight = MakeTime(24, 0, 0, 0);
    EXPECT_EQ((Posted{ "DatetimeFieldOverflow", 2 }), RunRoutine(timeToTime, &midnight, 12, &time, 0).posted);

    // The target's precision of 3 keeps 123 milliseconds of 123456789 nanoseconds, and the result
    // stays in nanoseconds: 123000000.
    auto timeToStamp = MakeFunctor<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIMESTAMP>(9, 3);
    const TDWTime precise = MakeTime(13, 5, 9, 123456789);
    // A time has no date, so the structure gets the current one, compared here in UTC. The day is
    // left out of the comparison, so midnight passing between the two clock readings does no harm
    // within a month.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    outcome = RunRoutine(timeToStamp, &precise, 12, &stamp, 0);
    EXPECT_EQ(FractionCut(1), outcome.posted);
    EXPECT_EQ(123000000u, stamp.fraction);
    EXPECT_EQ(13, stamp.hour);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    EXPECT_EQ(utc.tm_year + 1900, stamp.year);
    EXPECT_EQ(utc.tm_mon + 1, stamp.month);

    auto stampToDate = MakeFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_DATE>(3);
    // Dropping the time part is reported only if something is lost: midnight converts silently,
    // one second past it posts a cut. The date is written either way.
    const TDWTimestamp atMidnight = MakeStamp(2024, 5, 7, 0, 0, 0, 0);
    const TDWTimestamp oneSecond = MakeStamp(2024, 5, 7, 0, 0, 1, 0);
    EXPECT_EQ(NOTHING, RunRoutine(stampToDate, &atMidnight, 16, &date, 0).posted);
    EXPECT_EQ(FractionCut(1), RunRoutine(stampToDate, &oneSecond, 16, &date, 0).posted);
    EXPECT_EQ(7, date.day);

    auto stampToTime = MakeFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIME>(3);
    const TDWTimestamp precise2 = MakeStamp(2024, 5, 7, 13, 5, 9, 1);
    EXPECT_EQ(FractionCut(1), RunRoutine(stampToTime, &precise2, 16, &time, 0).posted);
    EXPECT_EQ(5, time.minute);

    // The precisions are swapped compared with timeToStamp, 3 for the source and 9 for the target,
    // and the fraction again ends at three digits: the lower of the two decides. 120000000 fits in
    // three digits and passes unreported.
    auto stampToStamp = MakeFunctor<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>(3, 9);
    const TDWTimestamp fine = MakeStamp(2024, 5, 7, 13, 5, 9, 123456789);
    EXPECT_EQ(FractionCut(1), RunRoutine(stampToStamp, &fine, 16, &stamp, 0).posted);
    EXPECT_EQ(123000000u, stamp.fraction);
    const TDWTimestamp coarse = MakeStamp(2024, 5, 7, 13, 5, 9, 120000000);
    EXPECT_EQ(NOTHING, RunRoutine(stampToStamp, &coarse, 16, &stamp, 0).posted);
    EXPECT_EQ(120000000u, stamp.fraction);
    // A length probe makes the same tests.
    EXPECT_EQ(FractionCut(1), RunRoutine(stampToStamp, &fine, 16, nullptr, 0).posted);
}
}
