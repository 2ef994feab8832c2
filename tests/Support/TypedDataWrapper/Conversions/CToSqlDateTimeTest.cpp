// C DATE, C TIME and C TIMESTAMP (and their old codes) into SQL values: the
// texts in narrow and wide columns of every width with the lengths they
// report, date and time validity, the timestamp fraction in the source's
// precision (kept digits written, the rest a warning), a negative year in the
// reserve, and the DATE, TIME and TIMESTAMP values with their precision checks.
#include "CToSqlTestSupport.h"

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sqltypes.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace c_to_sql_test
{
namespace
{
// An invalid source posts this into a text column. A valid timestamp posts it into a DATE, TIME or
// TIMESTAMP value that cannot hold its time of day or its fraction.
const Posted FIELD_OVERFLOW{ "DatetimeFieldOverflow", 2 };
// An invalid source posts this when the target is a DATE, TIME or TIMESTAMP value: 2023-02-29
// gives FIELD_OVERFLOW as text but BAD_FORMAT as a DATE.
const Posted BAD_FORMAT{ "InvalidDatetimeFormat", 2 };
// A text that does not fit is neither above nor below a range, hence no direction. A narrow column
// too short for a timestamp posts TEXT_CUT_ERROR instead, so the two cannot be swapped in the
// tables below.
const Posted TOO_LONG = OutOfRange(CONV_INFO_NOT_APPLICABLE);

// The fraction counts nanoseconds whatever precision is in use: 123000000 is .123 and 5000000 is
// .005. The fields are filled by position, so the parameters must keep the order of the ODBC
// struct.
SQL_TIMESTAMP_STRUCT Stamp(SQLSMALLINT in_year, SQLUSMALLINT in_month, SQLUSMALLINT in_day, SQLUSMALLINT in_hour,
                           SQLUSMALLINT in_minute, SQLUSMALLINT in_second, SQLUINTEGER in_fraction)
{
    return SQL_TIMESTAMP_STRUCT{ in_year, in_month, in_day, in_hour, in_minute, in_second, in_fraction };
}

// TZ set for the scope, restored after.
class TimeZoneScope
{
public:
    // The zone belongs to the whole process. setenv changes the environment alone; tzset makes the
    // C library take the new zone up.
    explicit TimeZoneScope(const char* in_zone)
    {
        if (const char* old = std::getenv("TZ"))
        {
            // Copied, because the pointer from getenv may go stale once setenv replaces the
            // variable.
            m_old = old;
        }
        setenv("TZ", in_zone, 1);
        tzset();
    }

    ~TimeZoneScope()
    {
        // A TZ that was absent is removed again. Setting it to an empty text would not bring back
        // the system's default zone.
        if (m_old)
        {
            setenv("TZ", m_old->c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        // Needed after either branch, or the C library could keep the zone of the scope for the
        // tests that follow.
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

// gmtime_r does not apply the TZ zone, so this is the UTC date even inside a TimeZoneScope. It
// fills the caller's struct instead of one shared by the process.
std::tm UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return utc;
}
}

// Builds sources from ODBC structs and targets with a precision, so that a table row can hold one
// in a single expression. Rows keep the address of the returned source until the conversions run,
// so the objects must outlive the helper call.
class CToSqlDateTimeTest : public CToSqlFixture
{
protected:
    // The source under the C code; its precision for a timestamp.
    SqlCData& Date(SQLSMALLINT in_year, SQLUSMALLINT in_month, SQLUSMALLINT in_day,
                   quarn_int16 in_cType = SQL_C_TYPE_DATE)
    {
        // The struct is a local and ends with this call, so the source handed back depends on
        // MakeSource taking over the bytes rather than the address. The same goes for the struct
        // in Time.
        const SQL_DATE_STRUCT date{ in_year, in_month, in_day };
        return MakeSource(in_cType, &date, sizeof(date));
    }

    SqlCData& Time(SQLUSMALLINT in_hour, SQLUSMALLINT in_minute, SQLUSMALLINT in_second,
                   quarn_int16 in_cType = SQL_C_TYPE_TIME)
    {
        const SQL_TIME_STRUCT time{ in_hour, in_minute, in_second };
        return MakeSource(in_cType, &time, sizeof(time));
    }

    SqlCData& Timestamp(const SQL_TIMESTAMP_STRUCT& in_value, quarn_int16 in_precision,
                        quarn_int16 in_cType = SQL_C_TYPE_TIMESTAMP)
    {
        SqlCData& source = MakeSource(in_cType, &in_value, sizeof(in_value));
        // Conversions to text write as many fraction digits as this precision allows. Conversions
        // into TIME and TIMESTAMP values are judged by the target's precision instead, which Value
        // sets.
        source.GetMetadata()->SetPrecision(in_precision);
        return source;
    }

    // A DATE, TIME or TIMESTAMP target of the fraction precision.
    SqlData& Value(int in_sqlType, quarn_int16 in_precision = 0)
    {
        // Taken from Marked rather than MakeTarget because the tests of refused conversions ask
        // Untouched about the target afterwards.
        SqlData& target = Marked(in_sqlType);
        target.GetMetadata()->SetPrecision(in_precision);
        return target;
    }
};

// The calendar has no year 0, so -1 comes directly before 1 and takes the place of 0 in the leap
// count. 0 is a multiple of 400, which is why February 29 of year -1 is accepted while year 0
// itself is refused.
TEST_F(CToSqlDateTimeTest, DateText)
{
    const std::string zeros22(22, '\0');
    // Behind the expected text stand a flag for a target left unwritten and two lengths in bytes.
    // The first is limited by the column, the second is what the text needs: 2024-01-05 in 8
    // characters gives 8 and 10, in nine UTF-16 units 18 and 20. An invalid date has no text to
    // measure, so both lengths show the reserve of ten characters and a sign: 11, or 22 bytes in
    // UTF-16, although the column has 20 characters.
    ExpectTexts({
        { "leap day", &Date(2024, 2, 29), TDW_SQL_VARCHAR, 20, ENC_INVALID, NOTHING, "2024-02-29", false, 10, 10 },
        { "old code", &Date(2024, 2, 29, SQL_C_DATE), TDW_SQL_CHAR, 10, ENC_INVALID, NOTHING, "2024-02-29", false, 10,
          10 },
        { "negative year", &Date(-44, 3, 15), TDW_SQL_CHAR, 11, ENC_INVALID, NOTHING, "-0044-03-15", false, 11, 11 },
        { "column of 0", &Date(-1, 2, 29), TDW_SQL_LONGVARCHAR, 0, ENC_INVALID, TOO_LONG, "", true, 0, 11 },
        { "negative year in 10", &Date(-44, 3, 15), TDW_SQL_CHAR, 10, ENC_INVALID, TOO_LONG, "", true, 10, 11 },
        { "in 8", &Date(2024, 1, 5), TDW_SQL_CHAR, 8, ENC_INVALID, TOO_LONG, "", true, 8, 10 },
        { "no leap day", &Date(2023, 2, 29), TDW_SQL_VARCHAR, 20, ENC_INVALID, FIELD_OVERFLOW, "", true, 11, 11 },
        { "year 0", &Date(0, 1, 1), TDW_SQL_VARCHAR, 20, ENC_INVALID, FIELD_OVERFLOW, "", true, 11, 11 },
        { "month 13", &Date(2024, 13, 1), TDW_SQL_VARCHAR, 20, ENC_INVALID, FIELD_OVERFLOW, "", true, 11, 11 },
        { "UTF-16LE", &Date(2024, 1, 5), TDW_SQL_WCHAR, 20, ENC_UTF16_LE, NOTHING, Units("2024-01-05", 2, false), false,
          20, 20 },
        { "UTF-16BE", &Date(-1, 2, 29), TDW_SQL_WVARCHAR, 11, ENC_UTF16_BE, NOTHING, Units("-0001-02-29", 2, true),
          false, 22, 22 },
        { "UTF-32LE", &Date(2024, 1, 5), TDW_SQL_WLONGVARCHAR, 10, ENC_UTF32_LE, NOTHING,
          Units("2024-01-05", 4, false), false, 40, 40 },
        // A wide column too short is cleared.
        { "UTF-16LE in 9", &Date(2024, 1, 5), TDW_SQL_WCHAR, 9, ENC_UTF16_LE, TOO_LONG, std::string(18, '\0'), false,
          18, 20 },
        { "invalid, wide", &Date(2024, 4, 31), TDW_SQL_WCHAR, 20, ENC_UTF16_LE, FIELD_OVERFLOW, "", true, 22, 22 },
    });
}

// Seconds run to 61, which leaves room for leap seconds; 62 is refused in DateAndTimeValues. Hour
// 24 is no other way to write midnight, and minute 60 does not carry into the hour.
TEST_F(CToSqlDateTimeTest, TimeText)
{
    // Columns that are too short report by their width. Six narrow characters give 6 and 8, the
    // column's length and the text's, while seven UTF-16 units give 14 twice. Exactly eight
    // characters are enough in both, so a column needs no room for a terminator.
    ExpectTexts({
        { "leap second", &Time(23, 59, 61), TDW_SQL_CHAR, 8, ENC_INVALID, NOTHING, "23:59:61", false, 8, 8 },
        { "old code", &Time(7, 8, 9, SQL_C_TIME), TDW_SQL_VARCHAR, 100, ENC_INVALID, NOTHING, "07:08:09", false, 8, 8 },
        { "hour 24", &Time(24, 0, 0), TDW_SQL_VARCHAR, 20, ENC_INVALID, FIELD_OVERFLOW, "", true, 8, 8 },
        { "minute 60", &Time(0, 60, 0), TDW_SQL_VARCHAR, 20, ENC_INVALID, FIELD_OVERFLOW, "", true, 8, 8 },
        { "in 6", &Time(7, 8, 9), TDW_SQL_CHAR, 6, ENC_INVALID, TOO_LONG, "", true, 6, 8 },
        { "UTF-16LE in 8", &Time(7, 8, 9), TDW_SQL_WCHAR, 8, ENC_UTF16_LE, NOTHING, Units("07:08:09", 2, false), false,
          16, 16 },
        { "UTF-32BE", &Time(7, 8, 9), TDW_SQL_WLONGVARCHAR, 50, ENC_UTF32_BE, NOTHING, Units("07:08:09", 4, true),
          false, 32, 32 },
        // A wide column short of the text keeps its length, nothing written.
        { "UTF-16LE in 7", &Time(7, 8, 9), TDW_SQL_WCHAR, 7, ENC_UTF16_LE, TOO_LONG, "", true, 14, 14 },
        { "UTF-16LE in 5", &Time(7, 8, 9), TDW_SQL_WVARCHAR, 5, ENC_UTF16_LE, TOO_LONG, "", true, 10, 10 },
    });
}

// Two limits cut a fraction, with different results. Digits beyond the source's precision are
// dropped with the TEXT_CUT warning, but a column too short for the remaining text is an error:
// .123 at precision 3 needs 23 characters, and 22 are refused although a single digit would be
// lost.
TEST_F(CToSqlDateTimeTest, TimestampTextInTheSourcesPrecision)
{
    // One moment with three fractions: millis fits precision 3 exactly, nanos has digits beyond
    // any precision under 9, and whole has no fraction to show.
    const SQL_TIMESTAMP_STRUCT millis = Stamp(2024, 5, 6, 7, 8, 9, 123000000);
    const SQL_TIMESTAMP_STRUCT nanos = Stamp(2024, 5, 6, 7, 8, 9, 123456789);
    const SQL_TIMESTAMP_STRUCT whole = Stamp(2024, 5, 6, 7, 8, 9, 0);
    const std::string text = "2024-05-06 07:08:09";
    // The reserve is 19 characters, a sign, and for a precision above 0 a point with its digits.
    // The invalid rows report it: precision 3 gives 19 + 1 + 1 + 3 = 24, or 48 bytes in UTF-16,
    // and precision 9 gives 30. Digits are taken from the fraction padded to nine places, so
    // 5000000 at precision 6 is 005000. Precision 0 drops even 123456789 without a warning. A
    // fraction of 1000000000 is a full second and the first value out of range.
    ExpectTexts({
        { "p3", &Timestamp(millis, 3), TDW_SQL_VARCHAR, 50, ENC_INVALID, NOTHING, text + ".123", false, 23, 23 },
        { "old code", &Timestamp(millis, 3, SQL_C_TIMESTAMP), TDW_SQL_VARCHAR, 50, ENC_INVALID, NOTHING, text + ".123",
          false, 23, 23 },
        { "p9", &Timestamp(nanos, 9), TDW_SQL_LONGVARCHAR, 100, ENC_INVALID, NOTHING, text + ".123456789", false, 29,
          29 },
        { "zero fraction", &Timestamp(whole, 3), TDW_SQL_VARCHAR, 50, ENC_INVALID, NOTHING, text, false, 19, 19 },
        { "p0 drops the fraction", &Timestamp(nanos, 0), TDW_SQL_VARCHAR, 50, ENC_INVALID, NOTHING, text, false, 19,
          19 },
        { "zeros inside the digits", &Timestamp(Stamp(2024, 5, 6, 7, 8, 9, 500000000), 6), TDW_SQL_CHAR, 26,
          ENC_INVALID, NOTHING, text + ".500000", false, 26, 26 },
        { "leading zeros", &Timestamp(Stamp(2024, 5, 6, 7, 8, 9, 5000000), 6), TDW_SQL_CHAR, 26, ENC_INVALID, NOTHING,
          text + ".005000", false, 26, 26 },
        // Digits beyond the precision were once zeros in a narrow column and
        // unwritten bytes in a wide one: the kept digits are written.
        { "digits beyond p3", &Timestamp(nanos, 3), TDW_SQL_VARCHAR, 50, ENC_INVALID, TEXT_CUT, text + ".123", false,
          23, 23 },
        { "digits beyond p3, wide", &Timestamp(nanos, 3), TDW_SQL_WVARCHAR, 50, ENC_UTF16_LE, TEXT_CUT,
          Units(text + ".123", 2, false), false, 46, 46 },
        { "digits beyond p1, UTF-32BE", &Timestamp(nanos, 1), TDW_SQL_WCHAR, 21, ENC_UTF32_BE, TEXT_CUT,
          Units(text + ".1", 4, true), false, 84, 84 },
        // The reserve holds a minus sign and the fraction together.
        { "negative year", &Timestamp(Stamp(-5, 5, 6, 7, 8, 9, 123000000), 3), TDW_SQL_VARCHAR, 50, ENC_INVALID,
          NOTHING, "-0005-05-06 07:08:09.123", false, 24, 24 },
        { "negative year, wide", &Timestamp(Stamp(-5, 5, 6, 7, 8, 9, 123000000), 3), TDW_SQL_WVARCHAR, 24,
          ENC_UTF16_LE, NOTHING, Units("-0005-05-06 07:08:09.123", 2, false), false, 48, 48 },
        { "in 10", &Timestamp(whole, 3), TDW_SQL_CHAR, 10, ENC_INVALID, TEXT_CUT_ERROR, "", true, 10, 10 },
        { "in 18", &Timestamp(whole, 0), TDW_SQL_VARCHAR, 18, ENC_INVALID, TEXT_CUT_ERROR, "", true, 18, 18 },
        { "in 22", &Timestamp(millis, 3), TDW_SQL_VARCHAR, 22, ENC_INVALID, TEXT_CUT_ERROR, "", true, 22, 22 },
        { "wide in 18", &Timestamp(whole, 0), TDW_SQL_WVARCHAR, 18, ENC_UTF16_LE, TOO_LONG, std::string(36, '\0'),
          false, 36, 38 },
        { "month 13", &Timestamp(Stamp(2024, 13, 1, 0, 0, 0, 0), 3), TDW_SQL_VARCHAR, 50, ENC_INVALID, FIELD_OVERFLOW,
          "", true, 24, 24 },
        { "hour 24", &Timestamp(Stamp(2024, 1, 1, 24, 0, 0, 0), 3), TDW_SQL_WVARCHAR, 50, ENC_UTF16_LE,
          FIELD_OVERFLOW, "", true, 48, 48 },
        { "fraction of a second or more", &Timestamp(Stamp(2024, 1, 1, 0, 0, 0, 1000000000), 9), TDW_SQL_VARCHAR, 50,
          ENC_INVALID, FIELD_OVERFLOW, "", true, 30, 30 },
    });
}

TEST_F(CToSqlDateTimeTest, TimestampTextKeepsAZeroFractionWhenTheConnectionAsks)
{
    const SQL_TIMESTAMP_STRUCT whole = Stamp(2024, 1, 2, 3, 4, 5, 0);
    // Without this setting a fraction of zero is left out together with its point, as the "zero
    // fraction" row above shows.
    m_settings.m_keepTimestampFractionZero = true;
    SqlData& narrow = MakeTarget(TDW_SQL_VARCHAR, 50);
    // The number of zeros follows the source's precision, not the room in the column: three here
    // and one for the wide target below, with space left in both.
    EXPECT_EQ(NOTHING, Convert(Timestamp(whole, 3), narrow));
    EXPECT_EQ("2024-01-02 03:04:05.000", TextOf(narrow));
    SqlData& wide = MakeTarget(TDW_SQL_WCHAR, 30, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(Timestamp(whole, 1), wide));
    EXPECT_EQ(Units("2024-01-02 03:04:05.0", 2, false), TextOf(wide));
    // Precision 0 shows no fraction either way.
    SqlData& none = MakeTarget(TDW_SQL_VARCHAR, 50);
    EXPECT_EQ(NOTHING, Convert(Timestamp(whole, 0), none));
    EXPECT_EQ("2024-01-02 03:04:05", TextOf(none));
}

TEST_F(CToSqlDateTimeTest, DateAndTimeValues)
{
    for (const quarn_int16 cType : { SQL_C_TYPE_DATE, SQL_C_DATE })
    {
        SqlData& date = Value(TDW_SQL_TYPE_DATE);
        // Year -1 is a leap year here as in the text conversions, and the sign is stored in the
        // year field itself.
        EXPECT_EQ(NOTHING, Convert(Date(-1, 2, 29, cType), date)) << cType;
        const TDWDate stored = ValueOf<TDWDate>(date);
        EXPECT_EQ(std::make_tuple(-1, 2, 29),
                  std::make_tuple(int{ stored.Year }, int{ stored.Month }, int{ stored.Day }));
        // Three fields of two bytes each.
        EXPECT_EQ(6, date.GetConvertedLength());

        // A date names no time of day, so the conversion has to fill the remaining fields itself.
        // The value must come out as midnight, with nothing left of what the marked buffer held.
        SqlData& midnight = Value(TDW_SQL_TYPE_TIMESTAMP, 9);
        EXPECT_EQ(NOTHING, Convert(Date(2024, 2, 29, cType), midnight)) << cType;
        const TDWTimestamp stamp = ValueOf<TDWTimestamp>(midnight);
        EXPECT_EQ(std::make_tuple(2024, 2, 29, 0, 0, 0, 0u),
                  std::make_tuple(int{ stamp.Year }, int{ stamp.Month }, int{ stamp.Day }, int{ stamp.Hour },
                                  int{ stamp.Minute }, int{ stamp.Second }, stamp.Fraction));
        // Six fields of two bytes and a fraction of four.
        EXPECT_EQ(16, midnight.GetConvertedLength());
    }
    for (const quarn_int16 cType : { SQL_C_TYPE_TIME, SQL_C_TIME })
    {
        // The C time struct has no fraction, so the stored value must get a 0 there even though
        // the target allows three digits.
        SqlData& time = Value(TDW_SQL_TYPE_TIME, 3);
        EXPECT_EQ(NOTHING, Convert(Time(23, 59, 61, cType), time)) << cType;
        const TDWTime stored = ValueOf<TDWTime>(time);
        EXPECT_EQ(std::make_tuple(23, 59, 61, 0u),
                  std::make_tuple(int{ stored.Hour }, int{ stored.Minute }, int{ stored.Second }, stored.Fraction));
        // More than the 6 bytes of SQL_TIME_STRUCT, because the stored time carries a fraction as
        // well.
        EXPECT_EQ(12, time.GetConvertedLength());
    }
    // Invalid values write nothing into any value.
    const std::vector<std::pair<SqlCData*, int>> invalid = {
        { &Date(2023, 2, 29), TDW_SQL_TYPE_DATE }, { &Date(0, 1, 1), TDW_SQL_TYPE_TIMESTAMP },
        { &Date(2024, 13, 1, SQL_C_DATE), TDW_SQL_TYPE_DATE }, { &Time(24, 0, 0), TDW_SQL_TYPE_TIME },
        { &Time(0, 0, 62, SQL_C_TIME), TDW_SQL_TYPE_TIMESTAMP },
    };
    // The source is checked before anything is written, and each one gets a fresh target so that
    // Untouched judges a single conversion. The precision of 0 has no influence here, since dates
    // and times bring no fraction.
    for (const auto& [source, sqlType] : invalid)
    {
        SqlData& target = Value(sqlType);
        EXPECT_EQ(BAD_FORMAT, Convert(*source, target)) << sqlType;
        EXPECT_TRUE(Untouched(target)) << sqlType;
    }
}

// In a POSIX TZ text the sign counts westwards, so "UTC-14" lies east of UTC, ahead of it. At
// 12:00 UTC the local clock already shows 02:00 of the next day, and a conversion taking the local
// date would store tomorrow.
TEST_F(CToSqlDateTimeTest, TimeIntoTimestampTakesTodaysUtcDate)
{
    // Fourteen hours ahead of UTC, so the local date differs from the UTC
    // date for ten hours of each day: the date is UTC's, as every
    // timestamp's.
    const TimeZoneScope zone("UTC-14");
    for (const quarn_int16 cType : { SQL_C_TYPE_TIME, SQL_C_TIME })
    {
        SqlData& target = Value(TDW_SQL_TYPE_TIMESTAMP, 0);
        // The date is read on both sides of the conversion, because UTC midnight may pass in
        // between. A single reading would make the test fail now and then around that moment.
        const std::tm before = UtcNow();
        EXPECT_EQ(NOTHING, Convert(Time(10, 20, 30, cType), target));
        const std::tm after = UtcNow();
        const TDWTimestamp stamp = ValueOf<TDWTimestamp>(target);
        // tm_year counts from 1900 and tm_mon from 0: 124 and 4 mean May 2024.
        const auto dateOf = [](const std::tm& in_local) {
            return std::make_tuple(in_local.tm_year + 1900, in_local.tm_mon + 1, in_local.tm_mday);
        };
        const auto stored = std::make_tuple(int{ stamp.Year }, int{ stamp.Month }, int{ stamp.Day });
        EXPECT_TRUE((stored == dateOf(before)) || (stored == dateOf(after)));
        // The date comes from the clock but the time is stored as given, without a shift by the
        // zone.
        EXPECT_EQ(std::make_tuple(10, 20, 30, 0u),
                  std::make_tuple(int{ stamp.Hour }, int{ stamp.Minute }, int{ stamp.Second }, stamp.Fraction));
        EXPECT_EQ(16, target.GetConvertedLength());
    }
}

// Unlike text, a value does not shorten a fraction with a warning. A digit beyond the target's
// precision is an error: 123400000 is not a multiple of 1000000, the step of precision 3, but it
// is one of 100000, the step of precision 4.
TEST_F(CToSqlDateTimeTest, TimestampValuesHoldTheFractionExactlyOrRefuse)
{
    struct Case
    {
        const char* name;
        SQL_TIMESTAMP_STRUCT source;
        int sqlType;
        // The precision of the target. The source has 6 throughout.
        quarn_int16 precision;
        Posted posted;
        // Kept apart from the posted result, because a TIMESTAMP target can be written and still
        // post an error.
        bool written;
    };
    // A DATE takes a timestamp at exact midnight, and one nanosecond is enough to refuse it. The
    // whole source must be valid even where the target uses a part of it: year 0 is refused for a
    // TIME, which stores no year. 2100 is no leap year, being a century that 400 does not divide,
    // while -401 counts as -400 and is one.
    const std::vector<Case> cases = {
        { "date at midnight", Stamp(2024, 5, 6, 0, 0, 0, 0), TDW_SQL_TYPE_DATE, 0, NOTHING, true },
        { "date and a second", Stamp(2024, 5, 6, 0, 0, 1, 0), TDW_SQL_TYPE_DATE, 0, FIELD_OVERFLOW, false },
        { "date and a nanosecond", Stamp(2024, 5, 6, 0, 0, 0, 1), TDW_SQL_TYPE_DATE, 0, FIELD_OVERFLOW, false },
        { "time p3, tenth of a millisecond", Stamp(2024, 5, 6, 7, 8, 9, 123400000), TDW_SQL_TYPE_TIME, 3,
          FIELD_OVERFLOW, false },
        { "time p4", Stamp(2024, 5, 6, 7, 8, 9, 123400000), TDW_SQL_TYPE_TIME, 4, NOTHING, true },
        { "time p9", Stamp(2024, 5, 6, 7, 8, 9, 999999999), TDW_SQL_TYPE_TIME, 9, NOTHING, true },
        { "time p0", Stamp(2024, 5, 6, 7, 8, 9, 0), TDW_SQL_TYPE_TIME, 0, NOTHING, true },
        { "time p0, a fraction", Stamp(2024, 5, 6, 7, 8, 9, 1000000), TDW_SQL_TYPE_TIME, 0, FIELD_OVERFLOW, false },
        // Copied, but the error keeps the statement from running with it.
        { "timestamp p3, tenth of a millisecond", Stamp(2024, 5, 6, 7, 8, 9, 123400000), TDW_SQL_TYPE_TIMESTAMP, 3,
          FIELD_OVERFLOW, true },
        { "timestamp p4", Stamp(2024, 5, 6, 7, 8, 9, 123400000), TDW_SQL_TYPE_TIMESTAMP, 4, NOTHING, true },
        { "timestamp p6, microseconds", Stamp(2024, 2, 29, 23, 59, 59, 999999000), TDW_SQL_TYPE_TIMESTAMP, 6, NOTHING,
          true },
        { "timestamp, negative leap year", Stamp(-401, 2, 29, 0, 0, 0, 0), TDW_SQL_TYPE_TIMESTAMP, 0, NOTHING, true },
        { "month 13 into DATE", Stamp(2024, 13, 1, 0, 0, 0, 0), TDW_SQL_TYPE_DATE, 0, BAD_FORMAT, false },
        { "year 0 into TIME", Stamp(0, 1, 1, 0, 0, 0, 0), TDW_SQL_TYPE_TIME, 9, BAD_FORMAT, false },
        { "no leap day", Stamp(2100, 2, 29, 0, 0, 0, 0), TDW_SQL_TYPE_TIMESTAMP, 9, BAD_FORMAT, false },
        { "second 62", Stamp(2024, 1, 1, 0, 0, 62, 0), TDW_SQL_TYPE_TIMESTAMP, 9, BAD_FORMAT, false },
    };
    for (const Case& c : cases)
    {
        for (const quarn_int16 cType : { SQL_C_TYPE_TIMESTAMP, SQL_C_TIMESTAMP })
        {
            SqlData& target = Value(c.sqlType, c.precision);
            // The source's precision of 6 does not limit the value: 999999999 reaches a TIME of
            // precision 9 with its nine digits.
            EXPECT_EQ(c.posted, Convert(Timestamp(c.source, 6, cType), target)) << c.name;
            if (!c.written)
            {
                EXPECT_TRUE(Untouched(target)) << c.name;
                continue;
            }
            const SQL_TIMESTAMP_STRUCT& s = c.source;
            if (TDW_SQL_TYPE_DATE == c.sqlType)
            {
                const TDWDate date = ValueOf<TDWDate>(target);
                EXPECT_EQ(std::make_tuple(s.year, s.month, s.day), std::make_tuple(date.Year, date.Month, date.Day))
                    << c.name;
                EXPECT_EQ(6, target.GetConvertedLength()) << c.name;
            }
            else if (TDW_SQL_TYPE_TIME == c.sqlType)
            {
                const TDWTime time = ValueOf<TDWTime>(target);
                // The date part of the source is dropped without a warning, whereas a time of day
                // lost on the way into a DATE is an error.
                EXPECT_EQ(std::make_tuple(s.hour, s.minute, s.second, s.fraction),
                          std::make_tuple(time.Hour, time.Minute, time.Second, time.Fraction))
                    << c.name;
                EXPECT_EQ(12, target.GetConvertedLength()) << c.name;
            }
            else
            {
                // The struct has no padding, 6 * 2 + 4 = 16 bytes, so comparing bytes compares
                // fields. For the row that is written and refused this also shows that the
                // fraction stays 123400000 and is not cut to 123000000.
                EXPECT_EQ(0, std::memcmp(&s, target.GetBuffer(), sizeof(s))) << c.name;
                EXPECT_EQ(16, target.GetConvertedLength()) << c.name;
            }
        }
    }
}
}
