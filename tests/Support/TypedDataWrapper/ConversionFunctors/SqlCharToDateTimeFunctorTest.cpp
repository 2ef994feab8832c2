// Text into dates, times, timestamps and GUIDs: the values, their exact
// escapes (from the first byte, letter case and blank as written), invalid
// text, and the dropped time part or fraction.
#include "SqlToCTestSupport.h"

#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <ctime>
#include <string>

namespace sql_char_to_date_time_test
{
using namespace sql_to_c_test;

// Fixture whose ConvertText carries a text through one whole conversion into a caller's struct. It
// returns the posted record and hands back the reported length, so each test compares the record,
// the length and the struct fields.
class TextToDateTimeTest : public ConverterFixture
{
protected:
    // A null io_buffer is allowed and still gives a record and a length. A negative precision
    // leaves the target's own setting alone, while 0 would be set.
    Posted ConvertText(const std::string& in_text, quarn_int16 in_cType, void* io_buffer, SQLLEN& out_length,
                       quarn_int16 in_precision = -1, quarn_int16 in_sqlType = SQL_VARCHAR)
    {
        std::string bytes = in_text;
        EncodingType encoding = ENC_UTF8;
        // Widens by adding a zero byte after each character, which is valid UTF-16LE for the plain
        // ASCII texts used here: "1" becomes 31 00.
        if (SQL_WVARCHAR == in_sqlType)
        {
            bytes.clear();
            for (const char c : in_text)
            {
                bytes.push_back(c);
                bytes.push_back('\0');
            }
            encoding = ENC_UTF16_LE;
        }
        SqlData& source = MakeSource(in_sqlType, bytes.data(), static_cast<quarn_uint32>(bytes.size()), encoding);
        SqlCData& target = MakeTarget(in_cType, io_buffer);
        if (0 <= in_precision)
        {
            target.GetMetadata()->SetPrecision(in_precision);
        }
        // No conversion reports -99, so a length that was never written would show. It must be set
        // before Convert runs.
        target.SetConvertedLength(-99);
        AutoPtr<ISqlToCConverter> converter = MakeConverter(source, target);
        const Posted posted = Convert(*converter, source, target);
        out_length = target.GetConvertedLength();
        return posted;
    }
};

TEST_F(TextToDateTimeTest, Dates)
{
    // A time part that is dropped posts a fraction cut only if it is not midnight. Year 0 is
    // refused but -1 is accepted, and a two-digit year is invalid. An empty text, or an escape
    // with a capital letter, gives the out-of-range record, while a blank before a date escape
    // gives the invalid-character one.
    struct Case
    {
        std::string text;
        Posted posted;
        int year;
        int month;
        int day;
    } cases[] = {
        { "2024-02-29", NOTHING, 2024, 2, 29 },
        { "{d '2024-01-05'}", NOTHING, 2024, 1, 5 },
        { "{ts '2024-01-05 00:00:00'}", NOTHING, 2024, 1, 5 },
        { "-0001-01-01", NOTHING, -1, 1, 1 },
        { "2024-01-05 10:20:30", FractionCut(1), 2024, 1, 5 },
        { "10:20:30", INVALID_CHAR, 0, 0, 0 },
        { "2024-13-01", INVALID_CHAR, 0, 0, 0 },
        { "0000-01-01", INVALID_CHAR, 0, 0, 0 },
        { "24-01-05", INVALID_CHAR, 0, 0, 0 },
        { "", OutOfRange(2), 0, 0, 0 },
        { "{d '1'}", OutOfRange(2), 0, 0, 0 },
        { "{D '2024-01-05'}", OutOfRange(2), 0, 0, 0 },
        { " {d '2024-01-05'}", INVALID_CHAR, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SQL_DATE_STRUCT date{ 0, 0, 0 };
        SQLLEN length = 0;
        EXPECT_EQ(c.posted, ConvertText(c.text, SQL_C_TYPE_DATE, &date, length)) << c.text;
        // Three 16-bit fields make 6 bytes, and the length is reported for refused texts too.
        EXPECT_EQ(6, length) << c.text;
        EXPECT_EQ(c.year, date.year) << c.text;
        EXPECT_EQ(c.month, date.month) << c.text;
        EXPECT_EQ(c.day, date.day) << c.text;
    }
    // The application-to-SQL direction reports the dropped time differently.
    RecordingListener listener;
    quarn_int16 year = 0;
    quarn_uint16 month = 0;
    quarn_uint16 day = 0;
    // Called directly with the flag set to true and the text's 19 characters as length. The call
    // still succeeds, but the lost time is reported as a field overflow instead of a fraction cut.
    EXPECT_TRUE(ConversionUtilities::ConvertCharToDate("2024-01-05 10:20:30", 19, true, &year, &month, &day,
                                                       &listener));
    EXPECT_EQ("DatetimeFieldOverflow", listener.Last().key);
}

TEST_F(TextToDateTimeTest, Times)
{
    // A date before the time is dropped without a record, and a fraction counts as lost only if it
    // is not zero: ".5" posts a cut, ".000" does not. Seconds go up to 61, hour 24 is refused, and
    // blanks before a time escape are accepted, unlike for dates.
    struct Case
    {
        std::string text;
        Posted posted;
        int hour;
        int minute;
        int second;
    } cases[] = {
        { "10:20:30", NOTHING, 10, 20, 30 },
        { "  {t '10:20:30'}", NOTHING, 10, 20, 30 },
        { "2024-01-05 10:20:30", NOTHING, 10, 20, 30 },
        { "10:20:30.5", FractionCut(1), 10, 20, 30 },
        { "10:20:30.000", NOTHING, 10, 20, 30 },
        { "00:00:00", NOTHING, 0, 0, 0 },
        { "23:59:61", NOTHING, 23, 59, 61 },
        { "2024-01-05", INVALID_CHAR, 99, 99, 99 },
        { "10:20", INVALID_CHAR, 99, 99, 99 },
        { "24:00:00", INVALID_CHAR, 99, 99, 99 },
        { "", INVALID_CHAR, 99, 99, 99 },
    };
    for (const Case& c : cases)
    {
        // No valid time has 99 in these fields, so refused texts show that the struct was left
        // untouched, and "00:00:00" shows that zeros were really written.
        SQL_TIME_STRUCT time{ 99, 99, 99 };
        SQLLEN length = 0;
        EXPECT_EQ(c.posted, ConvertText(c.text, SQL_C_TYPE_TIME, &time, length)) << c.text;
        EXPECT_EQ(6, length);
        EXPECT_EQ(c.hour, time.hour) << c.text;
        EXPECT_EQ(c.minute, time.minute) << c.text;
        EXPECT_EQ(c.second, time.second) << c.text;
    }
}

TEST_F(TextToDateTimeTest, Timestamps)
{
    SQL_TIMESTAMP_STRUCT timestamp;
    SQLLEN length = 0;
    // Precision 3 keeps three digits of the fraction, and the field counts billionths of a second:
    // .123456789 becomes 123,000,000 and the lost 456,789 posts the cut.
    EXPECT_EQ(FractionCut(1),
              ConvertText("2024-01-05 10:20:30.123456789", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3));
    // Six 16-bit fields and one 32-bit fraction: 12 + 4 bytes.
    EXPECT_EQ(16, length);
    EXPECT_EQ(123000000u, timestamp.fraction);
    EXPECT_EQ(NOTHING, ConvertText("2024-01-05 10:20:30.123", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3));
    EXPECT_EQ(123000000u, timestamp.fraction);
    EXPECT_EQ(30, timestamp.second);
    // A date alone is taken as midnight of that day.
    EXPECT_EQ(NOTHING, ConvertText("2024-01-05", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3));
    EXPECT_EQ(0, timestamp.hour);
    EXPECT_EQ(5, timestamp.day);
    EXPECT_EQ(NOTHING, ConvertText("{ts '2024-01-05 10:20:30'}", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3));
    EXPECT_EQ(20, timestamp.minute);
    EXPECT_EQ(NOTHING, ConvertText("10:20:30", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3));
    EXPECT_EQ(10, timestamp.hour);
    // The date depends on the day the test runs, so only a lower bound for the year can be
    // checked.
    EXPECT_LT(2000, timestamp.year) << "a time alone takes the current local date";
    // A date escape is refused here although the same date without the escape is accepted. The
    // letter T between date and time is refused as well.
    EXPECT_EQ(INVALID_CHAR, ConvertText("{d '2024-01-05'}", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3));
    EXPECT_EQ(OutOfRange(2), ConvertText("", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3));
    EXPECT_EQ(INVALID_CHAR, ConvertText("2024-01-05T10:20:30", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3));
    EXPECT_EQ(OutOfRange(2),
              ConvertText("{TS '2024-01-05 10:20:30.5'}", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3));
    EXPECT_EQ(NOTHING, ConvertText("2024-01-05 10:20:30", SQL_C_TYPE_TIMESTAMP, &timestamp, length, 3,
                                   SQL_WVARCHAR));
    EXPECT_EQ(2024, timestamp.year);
}

TEST_F(TextToDateTimeTest, Guids)
{
    const std::string text = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    const std::string lower = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    // Either letter case of the digits, plain braces, the escape and surrounding blanks must all
    // lead to the same value.
    const std::string accepted[] = { text, lower, "{" + text + "}", "{guid '" + text + "'}", "  " + text + " " };
    for (const std::string& value : accepted)
    {
        SQLGUID guid;
        std::memset(&guid, 0, sizeof(guid));
        SQLLEN length = 0;
        EXPECT_EQ(NOTHING, ConvertText(value, SQL_C_GUID, &guid, length)) << value;
        EXPECT_EQ(16, length);
        // The first three groups are read as numbers, the rest as bytes in the order written:
        // Data4[0] is B4 from the fourth group and Data4[7] is the final FF.
        EXPECT_EQ(0x6F9619FFu, guid.Data1) << value;
        EXPECT_EQ(0x8B86, guid.Data2);
        EXPECT_EQ(0xD011, guid.Data3);
        EXPECT_EQ(0xB4, guid.Data4[0]);
        EXPECT_EQ(0xFF, guid.Data4[7]);
    }
    // The escape word must be in small letters. The second text lacks its first digit; the third
    // has the right number of characters but its first hyphen stands one place too late.
    const std::string refused[] = { "{GUID '" + text + "'}", text.substr(1), "6F9619FF8-B86-D011-B42D-00C04FC964FF",
                                    "" };
    for (const std::string& value : refused)
    {
        SQLGUID guid;
        SQLLEN length = 0;
        EXPECT_EQ(OutOfRange(2), ConvertText(value, SQL_C_GUID, &guid, length)) << value;
        EXPECT_EQ(16, length);
    }
    SQLLEN length = 0;
    // Without a buffer the text is still checked: a short GUID is refused, and a good one, here as
    // wide text, passes and reports 16 bytes.
    EXPECT_EQ(OutOfRange(2), ConvertText(text.substr(1), SQL_C_GUID, nullptr, length));
    EXPECT_EQ(NOTHING, ConvertText(text, SQL_C_GUID, nullptr, length, -1, SQL_WVARCHAR));
    EXPECT_EQ(16, length);
}
}
