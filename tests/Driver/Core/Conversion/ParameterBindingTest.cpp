// Server-free parts of writing: the varint bytes of exact numerics, the day
// and millisecond counts of dates, times and timestamps, and what a failed
// asynchronous write counts as under each write-timeout handling.
#include "../../DriverTestSupport.h"

#include "Core/Calendar/COCalendar.h"
#include "Core/Conversion/CODataConverter.h"
#include "Core/Client/COAsyncWrapper.h"
#include "Core/Client/ThreadSession_.h"

#include <sql.h>
#include <sqlext.h>

namespace
{
    using namespace DriverTest;

    // Dates and timestamps as they stand, without the constructors' checks.
    TDWDate RawDate(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day)
    {
        // Fields are assigned one by one so that years such as 0 and -1 can be used. The caller
        // has to supply a sensible month and day.
        TDWDate date;
        date.Year = in_year;
        date.Month = in_month;
        date.Day = in_day;
        return date;
    }

    TDWTimestamp RawTimestamp(quarn_int16 in_year)
    {
        TDWTimestamp timestamp;
        timestamp.Year = in_year;
        timestamp.Month = 1;
        timestamp.Day = 1;
        return timestamp;
    }

    struct VarintCase
    {
        const char* m_value;
        // True for a decimal, which keeps its fraction and reports a scale. False for a whole
        // number, where the fraction is cut off: 12.9 gives 12 and 0.4 gives 0.
        bool m_forDecimal;
        // Drops trailing zeros of the fraction only. 1.50 becomes 15 with scale 1, but 1.50E+3
        // stays 150 with scale -1, as it has no fraction digits to drop.
        bool m_trim;
        // The shortest big-endian two's complement form. 150 is 0x96, whose top bit would make it
        // negative, so a zero byte goes in front, while -128 fits into 0x80 alone.
        std::vector<cass_byte_t> m_bytes;
        quarn_int32 m_scale;
    };

    TEST(ParameterBindingTest, ExactNumericsBecomeTwosComplementBytes)
    {
        // The pairs around 127/128 and -128/-129 pin where one more byte is needed, and the powers
        // of two from 2^31 to 2^64 do so across 32-bit and 64-bit boundaries. -1.5E+3 is -15 with
        // scale -2, and -15 is 0xF1.
        const VarintCase cases[] = {
            {"1", false, false, {1}, 0},
            {"-1", false, false, {0xFF}, 0},
            {"127", false, false, {0x7F}, 0},
            {"128", false, false, {0, 0x80}, 0},
            {"-128", false, false, {0x80}, 0},
            {"-129", false, false, {0xFF, 0x7F}, 0},
            {"255", false, false, {0, 0xFF}, 0},
            {"-256", false, false, {0xFF, 0}, 0},
            {"4294967296", false, false, {1, 0, 0, 0, 0}, 0},
            {"-4294967296", false, false, {0xFF, 0, 0, 0, 0}, 0},
            {"2147483648", false, false, {0, 0x80, 0, 0, 0}, 0},
            {"-2147483648", false, false, {0x80, 0, 0, 0}, 0},
            {"18446744073709551616", false, false, {1, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
            {"-9223372036854775809", false, false, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
            {"12.9", false, false, {12}, 0},
            {"0.4", false, false, {0}, 0},
            {"0", true, false, {0}, 0},
            {"0.000", true, true, {0}, 0},
            {"1.50", true, true, {15}, 1},
            {"1.50", true, false, {0, 150}, 2},
            {"-2.000", true, true, {0xFE}, 0},
            // A decimal keeps the scale of its text, a negative one too, as
            // CQL writes 1E+20 (1, scale -20) and 1500 (1500, scale 0).
            {"1E+20", true, false, {1}, -20},
            {"-1.5E+3", true, false, {0xF1}, -2},
            {"1.50E+3", true, true, {0, 150}, -1},
            {"1500", true, false, {0x05, 0xDC}, 0},
            {"1E+20", false, false, {0x05, 0x6B, 0xC7, 0x5E, 0x2D, 0x63, 0x10, 0, 0}, 0},
        };
        for (const VarintCase& c : cases)
        {
            SCOPED_TRACE(c.m_value);
            TDWExactNumericType value(c.m_value, static_cast<quarn_int32>(strlen(c.m_value)), true);
            std::vector<cass_byte_t> bytes;
            // The conversion works on the value itself, not on a copy: after 12.9 is written as a
            // whole number its scale is 0. The scale is therefore read from the value after this
            // call.
            CODataConverter::ConvertNumericToVarint(value, c.m_forDecimal, c.m_trim, bytes);
            EXPECT_EQ(c.m_bytes, bytes);
            // The scale of a zero written as an untrimmed decimal is not compared. For all other
            // cases it must match the table.
            if (!(c.m_forDecimal && !c.m_trim && value.IsZero()))
            {
                EXPECT_EQ(c.m_scale, value.GetScale());
            }
        }
    }

    TEST(ParameterBindingTest, DatesAndTimesCountFromTheEpoch)
    {
        struct DateCase
        {
            TDWDate m_date;
            quarn_int64 m_days;
        };
        // Days before 1970 are negative. 2000-03-01 is 11017, which includes the leap day: 10957
        // days to January 1 and 60 more. The list also covers year 0 and the last day of year
        // 9999.
        for (const DateCase& c : {DateCase{TDWDate(1970, 1, 1), 0}, DateCase{TDWDate(1969, 12, 31), -1},
                                  DateCase{TDWDate(2000, 3, 1), 11017}, DateCase{RawDate(0, 1, 1), -719528},
                                  DateCase{TDWDate(9999, 12, 31), 2932896}})
        {
            quarn_int64 days = 0;
            EXPECT_TRUE(DateToDayCount(c.m_date, days));
            EXPECT_EQ(c.m_days, days);
            // The count is turned back into a date and compared as text, so both directions must
            // agree, even for the year 0.
            TDWDate back;
            EXPECT_TRUE(DaysToDate(days, back));
            EXPECT_EQ(c.m_date.ToStringUnchecked(), back.ToStringUnchecked());
        }
        quarn_int64 negative = 0;
        // For a year before 0 no count is pinned. The test only asks that the conversion succeeds
        // and that the way back gives the same day.
        EXPECT_TRUE(DateToDayCount(RawDate(-1, 12, 31), negative));
        TDWDate before;
        EXPECT_TRUE(DaysToDate(negative, before));
        EXPECT_EQ("-0001-12-31", before.ToStringUnchecked());

        quarn_int64 milliseconds = 0;
        // The last argument is in nanoseconds. 1,500,000 of them are 1.5 milliseconds, and the
        // part below a millisecond is cut, leaving 1.
        EXPECT_TRUE(TimestampToMilliseconds(TDWTimestamp(1970, 1, 1, 0, 0, 0, 1500000), milliseconds));
        EXPECT_EQ(1, milliseconds);
        // 999 milliseconds into the last second before the epoch is one millisecond short of it,
        // hence -1 and not a count built from positive parts.
        EXPECT_TRUE(TimestampToMilliseconds(TDWTimestamp(1969, 12, 31, 23, 59, 59, 999000000), milliseconds));
        EXPECT_EQ(-1, milliseconds);
        EXPECT_TRUE(TimestampToMilliseconds(RawTimestamp(-1), milliseconds));
        // The fraction is cut, not rounded: 86399 seconds and 999 milliseconds. Rounding up would
        // give 86400000, which is already the next day.
        EXPECT_TRUE(TimeToMilliseconds(TDWTime(23, 59, 59, 999999999), milliseconds));
        EXPECT_EQ(86399999, milliseconds);
    }

    // Stores the diagnostics in the order they are posted, so a test can check both how many came
    // and what they held.
    struct RecordingListener : public IWarningListener
    {
        void Post(const PostedDiagnostic& in_diagnostic) override { m_posted.push_back(in_diagnostic); }
        std::vector<PostedDiagnostic> m_posted;
    };

    TEST(ParameterBindingTest, WriteTimeoutsFollowTheirHandling)
    {
        struct TimeoutCase
        {
            CassError m_code;
            quarn_uint32 m_handling;
            bool m_withListener;
            bool m_failed;
            bool m_warned;
            // Text expected in some debug line. Null means the log is not checked, not that it
            // must be empty.
            const char* m_logged;
        };
        // Only a write timeout depends on the handling: 0 logs and goes on, 1 posts a warning, 2
        // counts as a failure, and 7 passes without either. Handling 1 without a listener still
        // does not fail but logs that the listener is absent. Other errors fail under any
        // handling, a read timeout included.
        const TimeoutCase cases[] = {
            {CASS_ERROR_SERVER_WRITE_TIMEOUT, 0, true, false, false, "Ignoring write timeout error."},
            {CASS_ERROR_SERVER_WRITE_TIMEOUT, 1, true, false, true, nullptr},
            {CASS_ERROR_SERVER_WRITE_TIMEOUT, 1, false, false, false, "The warning listener has not been set."},
            {CASS_ERROR_SERVER_WRITE_TIMEOUT, 2, true, true, false, nullptr},
            {CASS_ERROR_SERVER_WRITE_TIMEOUT, 7, true, false, false, nullptr},
            {CASS_ERROR_SERVER_INVALID_QUERY, 0, true, true, false, nullptr},
            {CASS_ERROR_SERVER_READ_TIMEOUT, 1, true, true, false, nullptr},
            {CASS_OK, 2, true, false, false, nullptr},
        };
        for (const TimeoutCase& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.m_code) + " with handling " + std::to_string(c.m_handling));
            COConnectionSettings settings;
            settings.AsyncWriteTimeoutHandling = c.m_handling;
            RecordingListener listener;
            LineLogger log;
            // The session is given the addresses of settings, log and listener. They are declared
            // before it and are thus destroyed after it.
            ThreadSession_ session(0, 0, 1, nullptr, {}, &settings, &log, c.m_withListener ? &listener : nullptr);
            EXPECT_EQ(c.m_failed, COAsyncWrapper::IsRecordedFailure(c.m_code, session));
            // Stops the test on a mismatch, since the first posted entry is read next and must
            // exist.
            ASSERT_EQ(c.m_warned ? 1u : 0u, listener.m_posted.size());
            if (c.m_warned)
            {
                const PostedDiagnostic& warning = listener.m_posted[0];
                EXPECT_FALSE(warning.m_isError);
                EXPECT_EQ(DIAG_GENERAL_WARNING, warning.m_diagState);
                EXPECT_EQ(CO_MESSAGE_COMPONENT, warning.m_componentId);
                EXPECT_EQ("COAsyncWriteTimeoutWarning", warning.m_messageKey.GetAsAnsiString(ENC_UTF8));
                EXPECT_EQ(-1, warning.m_rowNumber);
                EXPECT_EQ(-1, warning.m_columnNumber);
            }
            if (nullptr != c.m_logged)
            {
                bool found = false;
                // The text is searched for within the lines, as a log line may hold more than the
                // message.
                for (const std::string& line : log.Lines("DEBUG"))
                {
                    found = found || (std::string::npos != line.find(c.m_logged));
                }
                EXPECT_TRUE(found);
            }
        }
    }
}
