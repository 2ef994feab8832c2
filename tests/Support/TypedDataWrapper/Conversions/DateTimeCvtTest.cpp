// DATE, TIME and TIMESTAMP: into each other (fractions cut, never rounded),
// into text with the fraction-zero settings, and text into each of them.
#include "SqlToSqlTestSupport.h"

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstdlib>
#include <ctime>

namespace date_time_cvt_test
{
using namespace sql_to_sql_test;

// Runs date and time values and text through the converters and checks the fields, the text and
// what is posted for lost or impossible parts. The small builders fill the structures without
// checking them, so a bad date such as 30 February reaches the converter, which answers with this
// posting. The fixture sets the time zone to UTC for each test because a time turned into a
// timestamp takes the current date. How many fraction digits survive comes from the precision set
// on the value's description, and the text also depends on a setting shared by the conversions of
// one test.
const Posted FIELD_OVERFLOW{ "DatetimeFieldOverflow", 2 };

TDWDate Date(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day)
{
    TDWDate date;
    date.Year = in_year;
    date.Month = in_month;
    date.Day = in_day;
    return date;
}

// The fraction is in billionths of a second: half a second is 500000000 and 1 is the smallest
// step.
TDWTime Time(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second, quarn_uint32 in_fraction)
{
    TDWTime time;
    time.Hour = in_hour;
    time.Minute = in_minute;
    time.Second = in_second;
    time.Fraction = in_fraction;
    return time;
}

TDWTimestamp Stamp(const TDWDate& in_date, const TDWTime& in_time)
{
    TDWTimestamp stamp;
    stamp.Year = in_date.Year;
    stamp.Month = in_date.Month;
    stamp.Day = in_date.Day;
    stamp.Hour = in_time.Hour;
    stamp.Minute = in_time.Minute;
    stamp.Second = in_time.Second;
    stamp.Fraction = in_time.Fraction;
    return stamp;
}

class DateTimeCvtTest : public SqlToSqlFixture
{
protected:
    // The old zone is copied into a string before setenv, as the pointer from getenv need not stay
    // valid after the environment changes. A separate flag tells an unset variable from an empty
    // one, and tzset makes the C library take up the new setting.
    DateTimeCvtTest()
    {
        // The local date comes from the time-zone rules: pinned here.
        const char* zone = std::getenv("TZ");
        m_savedZone = (nullptr != zone) ? zone : "";
        m_hadZone = (nullptr != zone);
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // Puts the environment back for whatever runs next in the process: the old text if there was
    // one, otherwise no variable at all, and then tzset again so the library follows.
    ~DateTimeCvtTest() override
    {
        if (m_hadZone)
        {
            setenv("TZ", m_savedZone.c_str(), 1);
        }
        else
        {
            unsetenv("TZ");
        }
        tzset();
    }

    // Hands back the same object it was given, so that a value can be made, given its precision
    // and passed on in one expression.
    SqlData& WithPrecision(SqlData& io_value, quarn_int16 in_precision)
    {
        io_value.GetMetadata()->SetPrecision(in_precision);
        return io_value;
    }

    std::string m_savedZone;
    bool m_hadZone = false;
};

TEST_F(DateTimeCvtTest, DatesIntoText)
{
    SqlData& text = MakeValue(TDW_SQL_VARCHAR);
    EXPECT_EQ(NOTHING, Convert(MakeFixed(TDW_SQL_TYPE_DATE, Date(2024, 3, 7)), text));
    EXPECT_EQ("2024-03-07", BytesOf(text));
    EXPECT_EQ(10, text.GetConvertedLength());
    EXPECT_EQ(NOTHING, Convert(MakeFixed(TDW_SQL_TYPE_DATE, Date(-44, 3, 15)), text));
    EXPECT_EQ("-0044-03-15", BytesOf(text));
    SqlData& wide = MakeValue(TDW_SQL_WVARCHAR, ENC_UTF16_LE);
    EXPECT_EQ(NOTHING, Convert(MakeFixed(TDW_SQL_TYPE_DATE, Date(-44, 3, 15)), wide));
    // The sign comes in front of a year padded to four digits, so this is 11 characters of two
    // bytes.
    EXPECT_EQ(22u, wide.GetLength());
    EXPECT_EQ(FIELD_OVERFLOW, Convert(MakeFixed(TDW_SQL_TYPE_DATE, Date(2024, 2, 30)), text));
}

TEST_F(DateTimeCvtTest, TimesAndTimestampsIntoText)
{
    SqlData& text = MakeValue(TDW_SQL_VARCHAR);
    SqlData& noon = WithPrecision(MakeFixed(TDW_SQL_TYPE_TIME, Time(7, 5, 9, 0)), 3);
    EXPECT_EQ(NOTHING, Convert(noon, text));
    EXPECT_EQ("07:05:09", BytesOf(text));
    // With a zero fraction the text normally ends at the seconds; this setting writes as many
    // zeros as the precision says, three here and none, not even the point, at precision 0. It is
    // switched off again below because later conversions use the same settings.
    m_settings.m_keepTimeFractionZero = true;
    EXPECT_EQ(NOTHING, Convert(noon, text));
    EXPECT_EQ("07:05:09.000", BytesOf(text));
    EXPECT_EQ(NOTHING, Convert(WithPrecision(MakeFixed(TDW_SQL_TYPE_TIME, Time(7, 5, 9, 0)), 0), text));
    EXPECT_EQ("07:05:09", BytesOf(text));
    m_settings.m_keepTimeFractionZero = false;

    // Three digits are kept and 456789 is lost, which is posted; 120000000 next loses nothing and
    // keeps its trailing zero.
    EXPECT_EQ(FractionCut(1), Convert(WithPrecision(MakeFixed(TDW_SQL_TYPE_TIME, Time(7, 5, 9, 123456789)), 3), text));
    EXPECT_EQ("07:05:09.123", BytesOf(text));
    EXPECT_EQ(NOTHING, Convert(WithPrecision(MakeFixed(TDW_SQL_TYPE_TIME, Time(7, 5, 9, 120000000)), 3), text));
    EXPECT_EQ("07:05:09.120", BytesOf(text));
    // A fraction below the precision is cut, not dropped from the text.
    EXPECT_EQ(FractionCut(1), Convert(WithPrecision(MakeFixed(TDW_SQL_TYPE_TIME, Time(7, 5, 9, 1)), 3), text));
    EXPECT_EQ("07:05:09.000", BytesOf(text));
    // Second 61 is still accepted, while hour 24 is not.
    EXPECT_EQ(NOTHING, Convert(MakeFixed(TDW_SQL_TYPE_TIME, Time(23, 59, 61, 0)), text));
    EXPECT_EQ(FIELD_OVERFLOW, Convert(MakeFixed(TDW_SQL_TYPE_TIME, Time(24, 0, 0, 0)), text));

    SqlData& stamp =
        WithPrecision(MakeFixed(TDW_SQL_TYPE_TIMESTAMP, Stamp(Date(2024, 3, 7), Time(7, 5, 9, 500000000))), 6);
    SqlData& chars = MakeValue(TDW_SQL_CHAR);
    EXPECT_EQ(NOTHING, Convert(stamp, chars));
    EXPECT_EQ("2024-03-07 07:05:09.500000", BytesOf(chars));
    EXPECT_EQ(26, chars.GetConvertedLength());
    SqlData& wide = MakeValue(TDW_SQL_WCHAR, ENC_UTF32_LE);
    EXPECT_EQ(NOTHING, Convert(stamp, wide));
    // 26 characters at four bytes each: 10 for the date, a blank, 8 for the time, the point and 6
    // digits.
    EXPECT_EQ(104u, wide.GetLength());
}

TEST_F(DateTimeCvtTest, ValuesIntoEachOther)
{
    SqlData& stamp = WithPrecision(MakeValue(TDW_SQL_TYPE_TIMESTAMP), 0);
    EXPECT_EQ(NOTHING, Convert(MakeFixed(TDW_SQL_TYPE_DATE, Date(2024, 3, 7)), stamp));
    TDWTimestamp value = ValueOf<TDWTimestamp>(stamp);
    EXPECT_EQ(2024, value.Year);
    EXPECT_EQ(0, value.Hour);
    EXPECT_EQ(0u, value.Fraction);
    EXPECT_EQ(16, stamp.GetConvertedLength());

    // Cutting leaves the second at 3; rounding .999999999 up would have carried into it.
    EXPECT_EQ(FractionCut(1), Convert(MakeFixed(TDW_SQL_TYPE_TIMESTAMP,
                                                Stamp(Date(2024, 3, 7), Time(1, 2, 3, 999999999))),
                                      stamp));
    EXPECT_EQ(0u, ValueOf<TDWTimestamp>(stamp).Fraction);
    EXPECT_EQ(3, ValueOf<TDWTimestamp>(stamp).Second);

    SqlData& date = MakeValue(TDW_SQL_TYPE_DATE);
    EXPECT_EQ(NOTHING, Convert(MakeFixed(TDW_SQL_TYPE_TIMESTAMP, Stamp(Date(2024, 3, 7), Time(0, 0, 0, 0))), date));
    // Even one billionth past midnight counts as a loss, while the exact midnight before it
    // converts without a posting.
    EXPECT_EQ(FractionCut(1), Convert(MakeFixed(TDW_SQL_TYPE_TIMESTAMP, Stamp(Date(2024, 3, 8), Time(0, 0, 0, 1))),
                                      date));
    EXPECT_EQ(8, ValueOf<TDWDate>(date).Day);

    SqlData& time = WithPrecision(MakeValue(TDW_SQL_TYPE_TIME), 2);
    EXPECT_EQ(FractionCut(1), Convert(MakeFixed(TDW_SQL_TYPE_TIMESTAMP,
                                                Stamp(Date(2024, 3, 7), Time(10, 20, 30, 123000000))),
                                      time));
    EXPECT_EQ(120000000u, ValueOf<TDWTime>(time).Fraction);
    EXPECT_EQ(NOTHING, Convert(MakeFixed(TDW_SQL_TYPE_TIME, Time(10, 20, 30, 120000000)), time));

    // TIME into TIMESTAMP takes today's date in UTC.
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    EXPECT_EQ(NOTHING, Convert(MakeFixed(TDW_SQL_TYPE_TIME, Time(10, 20, 30, 0)), stamp));
    value = ValueOf<TDWTimestamp>(stamp);
    // tm_year counts from 1900 and tm_mon from 0.
    EXPECT_EQ(today.tm_year + 1900, value.Year);
    EXPECT_EQ(today.tm_mon + 1, value.Month);
    EXPECT_EQ(today.tm_mday, value.Day);
    EXPECT_EQ(20, value.Minute);
}

TEST_F(DateTimeCvtTest, TextIntoValues)
{
    SqlData& date = MakeValue(TDW_SQL_TYPE_DATE);
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "  2024-03-07  "), date));
    EXPECT_EQ(7, ValueOf<TDWDate>(date).Day);
    EXPECT_EQ(6, date.GetConvertedLength());
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "{d '2024-03-07'}"), date));
    // A leading blank is fine before a bare date but not before the escape form.
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, " {d '2024-03-07'}"), date));
    EXPECT_EQ(FractionCut(1), Convert(MakeText(TDW_SQL_VARCHAR, "2024-03-07 10:00:00"), date));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, "10:00:00"), date));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, "2024-3-7"), date));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, "24-03-07"), date));
    // Blanks alone are no date, as they are no time or timestamp.
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, "   "), date));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, ""), date));

    SqlData& time = WithPrecision(MakeValue(TDW_SQL_TYPE_TIME), 2);
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, "2024-03-07"), time));
    // Dropping the date is not posted, unlike a time of day dropped on the way into a date.
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "2024-03-07 10:20:30"), time));
    EXPECT_EQ(30, ValueOf<TDWTime>(time).Second);
    EXPECT_EQ(FractionCut(1), Convert(MakeText(TDW_SQL_VARCHAR, "10:20:30.1234"), time));
    EXPECT_EQ(120000000u, ValueOf<TDWTime>(time).Fraction);
    // The digits past the second place are zeros, so cutting them loses nothing.
    EXPECT_EQ(NOTHING, Convert(MakeText(TDW_SQL_VARCHAR, "10:20:30.1200"), time));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, ""), time));

    SqlData& stamp = WithPrecision(MakeValue(TDW_SQL_TYPE_TIMESTAMP), 3);
    EXPECT_EQ(NOTHING, Convert(MakeWideText(TDW_SQL_WVARCHAR, u"{ts '2024-03-07 10:20:30.5'}"), stamp));
    EXPECT_EQ(500000000u, ValueOf<TDWTimestamp>(stamp).Fraction);
    EXPECT_EQ(INVALID_CHAR, Convert(MakeWideText(TDW_SQL_WVARCHAR, u"2024-03-07\u0100"), stamp));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeText(TDW_SQL_VARCHAR, ""), stamp));
    EXPECT_EQ(INVALID_CHAR, Convert(MakeWideText(TDW_SQL_WVARCHAR, u"  "), stamp));
}
}
