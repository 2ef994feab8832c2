// The date and time functions: the clock functions (one local-time snapshot
// per Open, served on every row), the field functions of a timestamp
// (DAYOFWEEK, WEEK, MONTHNAME ...), TIMESTAMPADD and TIMESTAMPDIFF, and
// EXTRACT of a timestamp or interval.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <sql.h>
#include <sqlext.h>

#include "ETScalarFnMakers.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarUtils.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"
#include "quarn_localtime.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using Support::AutoPtr;
    using Support::TDWDate;
    using Support::TDWExactNumericType;
    using Support::TDWTime;
    using Support::TDWTimestamp;

    // ---- calendar ---------------------------------------------------------

    int DayOfWeek(quarn_int32 in_year, quarn_int32 in_month, quarn_int32 in_day)
    {
        // The result counts from Sunday as 0: DAY_NAMES is indexed with it, DF_DAYOFWEEK adds 1 to
        // it, and IsoWeek turns the 0 into 7.
        return ETScalarUtils::CalculateDayOfWeek(static_cast<quarn_int16>(in_year), static_cast<quarn_uint16>(in_month),
                                                 static_cast<quarn_uint16>(in_day));
    }

    int DayOfYear(quarn_int32 in_year, quarn_int32 in_month, quarn_int32 in_day)
    {
        // The result counts from 1 for 1 January; both week calculations below depend on that.
        return ETScalarUtils::CalculateDayOfYear(static_cast<quarn_int16>(in_year), static_cast<quarn_uint16>(in_month),
                                                 static_cast<quarn_uint16>(in_day));
    }

    const char16_t* const DAY_NAMES[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday",
                                          u"Saturday"};
    const char16_t* const MONTH_NAMES[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                             u"July",    u"August",   u"September", u"October", u"November", u"December"};

    // Weeks start on Sunday and week 1 is the one that holds 1 January, however short it is.
    int WeekOfYear(const TDWTimestamp& in_value)
    {
        const int dow = DayOfWeek(in_value.Year, in_value.Month, in_value.Day);
        const int doy = DayOfYear(in_value.Year, in_value.Month, in_value.Day);
        const int january = DayOfWeek(in_value.Year, 1, 1);
        // doy - dow is the same for all days of one Sunday-to-Saturday week, so the division gives
        // them one number. The extra 7 counts the partial first week when the year does not open
        // on a Sunday. In 2021, which opens on a Friday, Saturday 2 January gives (2 - 6 + 13) / 7
        // = 1 and Sunday 3 January gives (3 - 0 + 13) / 7 = 2.
        return (doy - dow + 6 + ((0 != january) ? 7 : 0)) / 7;
    }

    // ISO week: weeks start on Monday and belong to the year that holds their Thursday. The first
    // days of January can therefore fall in the last week of the year before, and the last days of
    // December in week 1 of the next.
    int IsoWeek(const TDWTimestamp& in_value)
    {
        int year = in_value.Year;
        int month = in_value.Month;
        int day = in_value.Day;
        for (int pass = 0; pass < 2; ++pass)
        {
            int d = DayOfWeek(year, month, day);
            // ISO counts Monday as 1 to Sunday as 7, so Sunday moves from the front of the week to
            // its end.
            d = (0 == d) ? 7 : d;
            // t is the day of the year of this week's Monday. Zero and below lie in the previous
            // December: 0 is the 31st and -2 the 29th.
            const int t = DayOfYear(year, month, day) + 1 - d;
            // A Monday before 29 December puts the week in the old year. 31 December lies in that
            // same week, so the second pass numbers that day instead. For Friday 1 January 2021, t
            // is 1 + 1 - 5 = -3; the second pass takes 31 December 2020 with t = 366 + 1 - 4 =
            // 363, and 363 % 7 = 6 leads to 51 + 2 = week 53.
            if ((t < -2) && (0 == pass))
            {
                --year;
                month = 12;
                day = 31;
                continue;
            }
            // The Monday is 29, 30 or 31 December, so the Thursday falls in January and this is
            // week 1.
            if (t < 1)
            {
                return 1;
            }
            // day - d + 1 is the date of the Monday. From 29 December on, the week's Thursday lies
            // in January, so the week is number 1 of the next year.
            if ((12 == month) && (day - d > 27))
            {
                return 1;
            }
            // t % 7 tells where the year's first Monday falls. On 5 or 6 January a week 1 that
            // began in December came before it, so one more week is counted; on 7 January the
            // remainder is 0 and t / 7 has already counted it. On 2, 3 or 4 January that Monday
            // opens week 1 itself.
            return (t % 7 > 4) ? (t / 7 + 2) : (t / 7 + 1);
        }
        return 1;
    }

    // ---- the clock -----------------------------------------------------------

    /// The date and time in UTC, and the milliseconds, of one clock read: UTC
    /// is the zone every timestamp is read and written in, so that the clock
    /// stored into a timestamp column is the instant and compares with
    /// stored timestamps in every zone of the process.
    struct ClockSnapshot
    {
        // Zero-initialised, which leaves tm_mday at 0 until Take() runs. Timestamp() asserts a day
        // of at least 1, so it expects Take() to have come first.
        std::tm m_time{};
        quarn_uint32 m_fraction = 0;

        void Take()
        {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            const std::time_t seconds = now.tv_sec;
            quarn_gmtime(seconds, &m_time);
            // The nanoseconds are cut to whole milliseconds but stay in billionths of a second,
            // the unit CutFraction works in: 123456789 becomes 123000000.
            m_fraction = static_cast<quarn_uint32>(now.tv_nsec / 1000000) * 1000000u;
        }

        // Turns the broken-down time into a timestamp without its fraction. A caller that wants
        // the milliseconds sets Fraction from m_fraction itself, as ETClockPrecisionFn does.
        TDWTimestamp Timestamp() const
        {
            QUARN_ASSERT(m_time.tm_hour >= 0 && m_time.tm_hour <= 23);
            QUARN_ASSERT(m_time.tm_min >= 0 && m_time.tm_min <= 59);
            // A leap second reads as the last second of its minute.
            QUARN_ASSERT(m_time.tm_sec >= 0 && m_time.tm_sec <= 60);
            QUARN_ASSERT(m_time.tm_mon >= 0 && m_time.tm_mon <= 11);
            QUARN_ASSERT(m_time.tm_mday >= 1 && m_time.tm_mday <= 31);
            TDWTimestamp value;
            // Clears every byte, padding included, so that Fraction is 0 and no indeterminate
            // bytes go out with the value.
            std::memset(static_cast<void*>(&value), 0, sizeof(value));
            // std::tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 is
            // January 2024.
            value.Year = static_cast<quarn_int16>(m_time.tm_year + 1900);
            value.Month = static_cast<quarn_uint16>(m_time.tm_mon + 1);
            value.Day = static_cast<quarn_uint16>(m_time.tm_mday);
            value.Hour = static_cast<quarn_uint16>(m_time.tm_hour);
            value.Minute = static_cast<quarn_uint16>(m_time.tm_min);
            value.Second = static_cast<quarn_uint16>((m_time.tm_sec > 59) ? 59 : m_time.tm_sec);
            return value;
        }
    };

    /// The fraction cut (not rounded) to p digits; p above 9 keeps it, below 0 acts as 0.
    quarn_uint32 CutFraction(quarn_uint32 in_fraction, int in_precision)
    {
        if (in_precision >= 9)
        {
            return in_fraction;
        }
        // The loop makes unit 10 to the power 9 - p. For p = 2 that is 10000000, and 123000000
        // loses its remainder 3000000 to become 120000000. The largest unit, 1000000000 for p = 0,
        // still fits 32 bits.
        quarn_uint32 unit = 1;
        for (int i = (in_precision < 0) ? 0 : in_precision; i < 9; ++i)
        {
            unit *= 10;
        }
        return in_fraction - (in_fraction % unit);
    }

    enum ClockKind
    {
        CLOCK_DATE,
        CLOCK_TIME,
        CLOCK_TIMESTAMP
    };

    // The clock functions without an argument. Open has to run before the first RetrieveData, and
    // a further Open takes a new reading. Kind is fixed at compile time, so each instantiation
    // takes a single path through RetrieveData.
    template <ClockKind Kind>
    class ETClockFn : public ETNullaryFn
    {
    public:
        explicit ETClockFn(const char16_t* in_name) : m_name(in_name) {}
        quarn_wstring GetLogString() const override { return quarn_wstring(m_name); }
        void Open() override { m_clock.Take(); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            const TDWTimestamp now = m_clock.Timestamp();
            if (CLOCK_DATE == Kind)
            {
                TDWDate date;
                // Cleared whole before the fields are set, so that padding bytes do not carry
                // stack contents into the result.
                std::memset(static_cast<void*>(&date), 0, sizeof(date));
                date.Year = now.Year;
                date.Month = now.Month;
                date.Day = now.Day;
                return ETSetFixedResult(io_request, date);
            }
            if (CLOCK_TIME == Kind)
            {
                TDWTime time;
                std::memset(static_cast<void*>(&time), 0, sizeof(time));
                time.Hour = now.Hour;
                time.Minute = now.Minute;
                time.Second = now.Second;
                return ETSetFixedResult(io_request, time);
            }
            // Timestamp() leaves Fraction at 0, so without a precision argument the result has
            // whole seconds only.
            return ETSetFixedResult(io_request, now);
        }

    private:
        // Not owned: the text has to outlive the node. ETMakeDateTimeScalarFn passes string
        // literals.
        const char16_t* m_name;
        ClockSnapshot m_clock;
    };

    /// CURRENT_TIME(p) and CURRENT_TIMESTAMP(p): the snapshot with its milliseconds cut to p digits.
    template <ClockKind Kind>
    class ETClockPrecisionFn : public ETUnaryFnT<int>
    {
    public:
        using ETUnaryFnT::ETUnaryFnT;
        quarn_wstring GetLogString() const override
        {
            return quarn_wstring((CLOCK_TIME == Kind) ? u"ETCurrentTime1Fn" : u"ETCurTimestamp1Fn");
        }
        void Open() override
        {
            // The base class opens the argument first. The clock is read once here, so the
            // precision may differ from row to row while the instant stays the same.
            ETUnaryFnT::Open();
            m_clock.Take();
        }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            // PullAll() reads the arguments for the current row and returns true when the result
            // has to be null, so a null precision gives a null time. ArgN() is read only after it.
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const int precision = Arg1();
            if ((precision < 0) || (precision > 9))
            {
                // A literal precision is held to the result type's when the
                // statement is built; a marker's value meets the same rule
                // and the same refusal.
                AutoPtr<Support::SqlTypeMetadata>(
                    Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                        ->CreateNewSqlTypeMetadata((CLOCK_TIME == Kind) ? SQL_TYPE_TIME : SQL_TYPE_TIMESTAMP))
                    ->SetPrecision(static_cast<quarn_int16>(std::clamp(
                        precision, static_cast<int>(std::numeric_limits<quarn_int16>::min()),
                        static_cast<int>(std::numeric_limits<quarn_int16>::max()))));
            }
            TDWTimestamp now = m_clock.Timestamp();
            // The snapshot holds milliseconds, so a precision from 4 to 9 gives the same value as
            // 3.
            now.Fraction = CutFraction(m_clock.m_fraction, precision);
            if (CLOCK_TIME == Kind)
            {
                TDWTime time;
                std::memset(static_cast<void*>(&time), 0, sizeof(time));
                time.Hour = now.Hour;
                time.Minute = now.Minute;
                time.Second = now.Second;
                time.Fraction = now.Fraction;
                return ETSetFixedResult(io_request, time);
            }
            return ETSetFixedResult(io_request, now);
        }

    private:
        ClockSnapshot m_clock;
    };

    // ---- fields of a timestamp -------------------------------------------------

    enum DateField
    {
        // The codes choose the field that one shared class, ETDateFieldFn, returns. The last two
        // yield text and are answered in RetrieveData; the others are integers from Compute.
        DF_DAYOFMONTH,
        DF_DAYOFWEEK,
        DF_DAYOFYEAR,
        DF_HOUR,
        DF_MINUTE,
        DF_MONTH,
        DF_QUARTER,
        DF_SECOND,
        DF_WEEK,
        DF_WEEK_ISO,
        DF_YEAR,
        DF_DAYNAME,
        DF_MONTHNAME
    };

    class ETDateFieldFn : public ETUnaryFnT<TDWTimestamp>
    {
    public:
        ETDateFieldFn(const ETScalarFnArgTypes& in_argTypes, AutoPtr<ETValueList> in_arguments, DateField in_field,
                      const char16_t* in_name) :
            ETUnaryFnT(in_argTypes, std::move(in_arguments)), m_field(in_field), m_name(in_name)
        {
        }
        quarn_wstring GetLogString() const override { return quarn_wstring(m_name); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const TDWTimestamp& value = Arg1();
            switch (m_field)
            {
                case DF_DAYNAME:
                {
                    // DayOfWeek gives 0 for Sunday, which is also the first entry of DAY_NAMES, so
                    // no shift is needed.
                    const quarn_wstring name(DAY_NAMES[DayOfWeek(value.Year, value.Month, value.Day)]);
                    return io_request.SatisfyWith(&name);
                }
                case DF_MONTHNAME:
                {
                    // Months count from 1 and the table from 0. A month outside 1 to 12 takes
                    // entry 0, which keeps the index inside the table.
                    const quarn_wstring name(MONTH_NAMES[((value.Month >= 1) && (value.Month <= 12)) ? value.Month - 1 : 0]);
                    return io_request.SatisfyWith(&name);
                }
                default:
                    return ETSetFixedResult<quarn_int32>(io_request, Compute(value));
            }
        }

    private:
        quarn_int32 Compute(const TDWTimestamp& in_value) const
        {
            switch (m_field)
            {
                case DF_DAYOFMONTH:
                    return in_value.Day;
                case DF_DAYOFWEEK:
                    // The SQL function counts Sunday as 1 and Saturday as 7, one more than the
                    // internal numbering.
                    return DayOfWeek(in_value.Year, in_value.Month, in_value.Day) + 1;
                case DF_DAYOFYEAR:
                    return DayOfYear(in_value.Year, in_value.Month, in_value.Day);
                case DF_HOUR:
                    return in_value.Hour;
                case DF_MINUTE:
                    return in_value.Minute;
                case DF_MONTH:
                    return in_value.Month;
                case DF_QUARTER:
                    // Each comparison tests the first month of the next quarter: March gives 1,
                    // April 2, September 3 and October 4.
                    return (in_value.Month < 4) ? 1 : ((in_value.Month < 7) ? 2 : ((in_value.Month < 10) ? 3 : 4));
                case DF_SECOND:
                    return in_value.Second;
                case DF_WEEK:
                    return WeekOfYear(in_value);
                case DF_WEEK_ISO:
                    return IsoWeek(in_value);
                // Stands for DF_YEAR. The two name fields do not arrive here, because RetrieveData
                // answers them before it calls Compute.
                default:
                    return in_value.Year;
            }
        }

        DateField m_field;
        const char16_t* m_name;
    };

    // ---- EXTRACT -----------------------------------------------------------------

    enum ExtractField : quarn_uint32
    {
        // The codes serve as indexes into EXTRACT_KEYWORDS, and the first six are cast to
        // TDWIntervalUnit as well. A new code has to respect both orders.
        EX_YEAR = 0,
        EX_MONTH,
        EX_DAY,
        EX_HOUR,
        EX_MINUTE,
        EX_SECOND,
        EX_WEEK,
        EX_QUARTER,
        EX_DAYOFWEEK,
        // One past the keyword table, for text that matches none of its entries. It must not be
        // used as an index.
        EX_OTHER
    };

    // In the order of ExtractField: ExtractFieldOf returns the position of the match as the code.
    const char16_t* const EXTRACT_KEYWORDS[9] = {u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND",
                                                 u"WEEK", u"QUARTER", u"DAYOFWEEK"};

    [[noreturn]] void ThrowInvalidExtract(const quarn_wstring& in_keyword)
    {
        Support::LocalizableStringVec parameters;
        parameters.emplace_back(in_keyword);
        QR_THROW(QRSqlErrorException(QR_ERR_INVALID_EXTRACT_TYPE, parameters));
    }

    /// What EXTRACT reads of each value type: the integer field of a code
    /// (false when the type has none), and whether the type has seconds.
    bool FieldOf(const TDWTimestamp& in_value, quarn_uint32 in_field, quarn_int32& out_value)
    {
        // This overload is preferred for timestamps, as a plain function wins over the template
        // below. EX_SECOND falls to the default on purpose: false sends RetrieveData on to
        // Seconds(), which keeps the fraction.
        switch (in_field)
        {
            case EX_YEAR: out_value = in_value.Year; return true;
            case EX_MONTH: out_value = in_value.Month; return true;
            case EX_DAY: out_value = in_value.Day; return true;
            case EX_HOUR: out_value = in_value.Hour; return true;
            case EX_MINUTE: out_value = in_value.Minute; return true;
            default: return false;
        }
    }
    // The whole-unit codes of EXTRACT are the interval units, in the same order.
    static_assert((EX_YEAR == static_cast<quarn_uint32>(Support::TDW_INTERVAL_YEAR)) &&
                  (EX_MONTH == static_cast<quarn_uint32>(Support::TDW_INTERVAL_MONTH)) &&
                  (EX_DAY == static_cast<quarn_uint32>(Support::TDW_INTERVAL_DAY)) &&
                  (EX_HOUR == static_cast<quarn_uint32>(Support::TDW_INTERVAL_HOUR)) &&
                  (EX_MINUTE == static_cast<quarn_uint32>(Support::TDW_INTERVAL_MINUTE)) &&
                  (EX_SECOND == static_cast<quarn_uint32>(Support::TDW_INTERVAL_SECOND)));
    /// An interval's whole field, signed; its seconds are read with their fraction instead.
    template <typename T>
    bool FieldOf(const T& in_value, quarn_uint32 in_field, quarn_int32& out_value)
    {
        // The comparison comes first, so only codes that are also interval units reach the cast.
        // EX_SECOND and everything above it return false without asking the value.
        return (in_field < EX_SECOND) &&
               in_value.GetWholeField(static_cast<Support::TDWIntervalUnit>(in_field), out_value);
    }

    // True for the types whose Second and Fraction members Seconds() reads. RetrieveData tests it
    // with if constexpr, so Seconds() is not instantiated for a type that lacks them. A new type
    // with seconds has to be added here.
    template <typename T>
    constexpr bool HAS_SECONDS = std::is_same_v<T, TDWTimestamp> || std::is_same_v<T, Support::TDWDaySecondInterval> ||
                                 std::is_same_v<T, Support::TDWHourSecondInterval> ||
                                 std::is_same_v<T, Support::TDWMinuteSecondInterval> ||
                                 std::is_same_v<T, Support::TDWSecondInterval>;

    // EXTRACT for one source type T. The field is fixed in the constructor, and RetrieveData tries
    // the integer fields first, then the seconds, and throws when neither fits.
    template <typename T>
    class ETExtractFn : public ETBinaryFnT<unsigned char, T>
    {
    public:
        ETExtractFn(const ETScalarFnArgTypes& in_argTypes, AutoPtr<ETValueList> in_arguments, quarn_uint32 in_field) :
            ETBinaryFnT<unsigned char, T>(in_argTypes, std::move(in_arguments)),
            m_field(in_field),
            m_precision(in_argTypes.at(1)->GetPrecision()),
            m_leading(static_cast<quarn_int32>(in_argTypes.at(1)->GetLengthOrIntervalPrecision()))
        {
        }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETExtractFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            // The keyword was resolved when the node was built: only the value is read.
            if (this->Pull(1))
            {
                return ETSetNullResult(io_request);
            }
            const T& value = this->Arg2();
            quarn_int32 field = 0;
            if (FieldOf(value, m_field, field))
            {
                return ETSetFixedResult<quarn_int32>(io_request, field);
            }
            if constexpr (HAS_SECONDS<T>)
            {
                if (EX_SECOND == m_field)
                {
                    // Seconds go out as an exact numeric so that their fraction survives, while
                    // the fields above are 32-bit integers.
                    return ETSetFixedResult<TDWExactNumericType>(io_request, Seconds(value));
                }
            }
            // BuildExtract has already refused unsuitable fields for intervals. For a timestamp,
            // MakeExtract lets EX_OTHER through, so an unknown keyword is refused here, when the
            // first value that is not null is read. The test keeps EX_OTHER from indexing the
            // table.
            ThrowInvalidExtract((m_field < EX_WEEK) ? quarn_wstring(EXTRACT_KEYWORDS[m_field]) : quarn_wstring(u""));
        }

    private:
        TDWExactNumericType Seconds(const T& in_value) const
        {
            const quarn_int16 scale = m_precision;
            TDWExactNumericType result(static_cast<quarn_uint32>(in_value.Second));
            if constexpr (std::is_same_v<T, TDWTimestamp>)
            {
                // A timestamp's fraction is in billionths whatever its precision, hence the fixed
                // scale of 9. 7 seconds with Fraction 250000000 make 7.25, and precision 3 turns
                // that into a numeric of 5 digits with 3 decimals. The 2 extra digits hold the
                // whole seconds.
                result = result + TDWExactNumericType(static_cast<quarn_uint32>(in_value.Fraction), 9, 1);
                result.Adjust(static_cast<quarn_uint16>(scale + 2), scale, nullptr);
            }
            else
            {
                // An interval's fraction is counted in units of its own precision: with precision
                // 3, a Fraction of 250 is 0.250.
                result = result + TDWExactNumericType(static_cast<quarn_uint32>(in_value.Fraction), scale, 1);
                const bool single = std::is_same_v<T, Support::TDWSecondInterval>;
                // When seconds are the leading field they may exceed 59 and take as many digits as
                // the leading precision allows: leading 4 and scale 3 need 7 digits, as in
                // 1234.567. In the other intervals two digits are enough.
                result.Adjust(static_cast<quarn_uint16>(single ? (m_leading + scale) : (scale + 2)), scale, nullptr);
                // The fields hold magnitudes and the sign stands apart, so the sum is negated only
                // after whole seconds and fraction have been joined.
                if (in_value.IsNegative)
                {
                    result.Negate();
                }
            }
            return result;
        }

        quarn_uint32 m_field;
        quarn_int16 m_precision;
        quarn_int32 m_leading;
    };

    /// The field code of EXTRACT's keyword, letter case ignored.
    quarn_uint32 ExtractFieldOf(const quarn_wstring& in_keyword)
    {
        // Works on a copy, so the caller's keyword keeps its spelling for the error message.
        quarn_wstring upper(in_keyword);
        upper.ToUpper();
        for (quarn_uint32 code = 0; code < 9; ++code)
        {
            if (upper == quarn_wstring(EXTRACT_KEYWORDS[code]))
            {
                return code;
            }
        }
        return EX_OTHER;
    }

    // Builds the node for an interval type after checking the field against the ones that type
    // has. The check comes before the arguments are moved out of io_choice, so a wrong keyword is
    // refused while the statement is being built, not at the first row.
    template <typename T>
    AutoPtr<ETValueExpr> BuildExtract(ETScalarFnChoice& io_choice, quarn_uint32 in_field,
                                      std::initializer_list<quarn_uint32> in_accepted, const quarn_wstring& in_keyword)
    {
        bool accepted = false;
        for (quarn_uint32 field : in_accepted)
        {
            accepted = accepted || (field == in_field);
        }
        if (!accepted)
        {
            ThrowInvalidExtract(in_keyword);
        }
        return AutoPtr<ETValueExpr>(new ETExtractFn<T>(io_choice.m_argTypes, std::move(io_choice.m_arguments), in_field));
    }

    // Resolves the keyword once, from the statement's own tree, and picks the node class by the
    // SQL type of the second argument. Only a literal supplies keyword text, since no row has been
    // read yet.
    AutoPtr<ETValueExpr> MakeExtract(ETScalarFnChoice& io_choice)
    {
        AEValueList* arguments = io_choice.m_node->GetArguments();
        QUARN_ASSERT(arguments && (arguments->GetChildCount() >= 2));
        quarn_wstring keyword;
        AENode* first = arguments->GetChild(0);
        if (AE_NT_VX_LITERAL == first->GetNodeType())
        {
            keyword = static_cast<AELiteral*>(first)->GetLiteralValue();
        }
        const quarn_uint32 field = ExtractFieldOf(keyword);
        const Support::SqlTypeMetadata* source = io_choice.m_argTypes.at(1);
        switch (source->GetSqlType())
        {
            // The ODBC 2 and ODBC 3 codes of the timestamp type are treated alike.
            case SQL_TIMESTAMP:
            case SQL_TYPE_TIMESTAMP:
                // These three are known keywords, but FieldOf reads none of them from a timestamp,
                // so they are refused at build time.
                if ((EX_WEEK == field) || (EX_QUARTER == field) || (EX_DAYOFWEEK == field))
                {
                    ThrowInvalidExtract(keyword);
                }
                return AutoPtr<ETValueExpr>(
                    new ETExtractFn<TDWTimestamp>(io_choice.m_argTypes, std::move(io_choice.m_arguments), field));
            // The five intervals of one whole field share a value class, so the accepted list is
            // what ties each SQL type to its unit. Seconds have a class of their own because of
            // their fraction.
            case SQL_INTERVAL_YEAR:
                return BuildExtract<Support::TDWSingleFieldInterval>(io_choice, field, {EX_YEAR}, keyword);
            case SQL_INTERVAL_MONTH:
                return BuildExtract<Support::TDWSingleFieldInterval>(io_choice, field, {EX_MONTH}, keyword);
            case SQL_INTERVAL_DAY:
                return BuildExtract<Support::TDWSingleFieldInterval>(io_choice, field, {EX_DAY}, keyword);
            case SQL_INTERVAL_HOUR:
                return BuildExtract<Support::TDWSingleFieldInterval>(io_choice, field, {EX_HOUR}, keyword);
            case SQL_INTERVAL_MINUTE:
                return BuildExtract<Support::TDWSingleFieldInterval>(io_choice, field, {EX_MINUTE}, keyword);
            case SQL_INTERVAL_SECOND:
                return BuildExtract<Support::TDWSecondInterval>(io_choice, field, {EX_SECOND}, keyword);
            case SQL_INTERVAL_YEAR_TO_MONTH:
                return BuildExtract<Support::TDWYearMonthInterval>(io_choice, field, {EX_YEAR, EX_MONTH}, keyword);
            case SQL_INTERVAL_DAY_TO_HOUR:
                return BuildExtract<Support::TDWDayHourInterval>(io_choice, field, {EX_DAY, EX_HOUR}, keyword);
            case SQL_INTERVAL_DAY_TO_MINUTE:
                return BuildExtract<Support::TDWDayMinuteInterval>(io_choice, field, {EX_DAY, EX_HOUR, EX_MINUTE}, keyword);
            case SQL_INTERVAL_DAY_TO_SECOND:
                return BuildExtract<Support::TDWDaySecondInterval>(io_choice, field,
                                                                   {EX_DAY, EX_HOUR, EX_MINUTE, EX_SECOND}, keyword);
            case SQL_INTERVAL_HOUR_TO_MINUTE:
                return BuildExtract<Support::TDWHourMinuteInterval>(io_choice, field, {EX_HOUR, EX_MINUTE}, keyword);
            case SQL_INTERVAL_HOUR_TO_SECOND:
                return BuildExtract<Support::TDWHourSecondInterval>(io_choice, field, {EX_HOUR, EX_MINUTE, EX_SECOND},
                                                                    keyword);
            case SQL_INTERVAL_MINUTE_TO_SECOND:
                return BuildExtract<Support::TDWMinuteSecondInterval>(io_choice, field, {EX_MINUTE, EX_SECOND}, keyword);
            default:
                ETThrowInvalidSqlType(source);
        }
    }

    // ---- TIMESTAMPADD and TIMESTAMPDIFF ---------------------------------------

    enum IntervalUnit
    {
        // In the order of s_keywords in IntervalUnitOf, which casts the position of a match to
        // this type. A unit added to one has to be added to the other at the same place.
        TSI_DAY,
        TSI_HOUR,
        TSI_MINUTE,
        TSI_YEAR,
        TSI_MONTH,
        TSI_SECOND,
        TSI_WEEK,
        TSI_QUARTER,
        TSI_FRAC_SECOND,
        TSI_NONE
    };

    /// The unit a keyword names, letter case ignored; TSI_NONE for any other text.
    IntervalUnit IntervalUnitOf(const Support::SqlData* in_keyword)
    {
        static const char16_t* const s_keywords[9] = {u"SQL_TSI_DAY",    u"SQL_TSI_HOUR",   u"SQL_TSI_MINUTE",
                                                      u"SQL_TSI_YEAR",   u"SQL_TSI_MONTH",  u"SQL_TSI_SECOND",
                                                      u"SQL_TSI_WEEK",   u"SQL_TSI_QUARTER", u"SQL_TSI_FRAC_SECOND"};
        quarn_wstring text(u"");
        // The buffer is read only when the keyword has a length; otherwise the text stays as it
        // was set above.
        if (0 != in_keyword->GetLength())
        {
            text = quarn_wstring(in_keyword->GetBuffer(), static_cast<quarn_int32>(in_keyword->GetLength()),
                                 in_keyword->GetMetadata()->GetEncoding());
        }
        text.ToUpper();
        for (int unit = 0; unit < 9; ++unit)
        {
            if (text == quarn_wstring(s_keywords[unit]))
            {
                return static_cast<IntervalUnit>(unit);
            }
        }
        return TSI_NONE;
    }

    /// Floor of v / m for m > 0.
    quarn_int64 FloorDiv(quarn_int64 in_value, quarn_int64 in_divisor)
    {
        const quarn_int64 quotient = in_value / in_divisor;
        // C++ division cuts toward zero and the remainder takes the sign of the dividend, so a
        // negative remainder means one step further down: -65 / 60 is -1 with remainder -5, and
        // the floor is -2. -60 has no remainder and stays at -1.
        return ((in_value % in_divisor) < 0) ? quotient - 1 : quotient;
    }

    /// Days of the month; the year before 1 counts as leap, as year 0 of the calendar would.
    quarn_int64 DaysIn(quarn_int16 in_year, quarn_uint16 in_month)
    {
        static const int s_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (2 == in_month)
        {
            return TDWDate::IsLeapYear(in_year) ? 29 : 28;
        }
        // A month outside 1 to 12 reads entry 0, so the index stays inside the table.
        return s_days[((in_month >= 1) && (in_month <= 12)) ? in_month - 1 : 0];
    }

    /// Adds a count of units field by field, carrying from the smallest upwards.
    class TimestampAdder
    {
    public:
        // Changes the caller's timestamp in place. An addition that throws can leave some fields
        // already changed, so callers pass a copy.
        explicit TimestampAdder(TDWTimestamp& io_target) : m_target(io_target) {}

        void Add(IntervalUnit in_unit, quarn_int64 in_count)
        {
            // m_carry holds the amount still to be added to the field at hand. Each Adjust method
            // consumes it and, when the field overflows, leaves the amount for the next one there.
            m_carry = in_count;
            switch (in_unit)
            {
                case TSI_FRAC_SECOND: AdjustFraction(); return;
                case TSI_SECOND: AdjustSecond(); return;
                case TSI_MINUTE: AdjustMinute(); return;
                case TSI_HOUR: AdjustHour(); return;
                case TSI_DAY: AdjustDay(); return;
                // Weeks are added as days and quarters as months, so both follow the carry rules
                // of those fields.
                case TSI_WEEK: m_carry = Times(in_count, 7); AdjustDay(); return;
                case TSI_MONTH: AdjustMonth(); return;
                case TSI_QUARTER: m_carry = Times(in_count, 3); AdjustMonth(); return;
                case TSI_YEAR: AdjustYear(); return;
                default: QR_THROW(QRSqlErrorException(QR_ERR_INVALID_FIRST_ARG_FOR_TSADD));
            }
        }

    private:
        /// A product that does not fit lies beyond every year: the year error says so.
        static quarn_int64 Times(quarn_int64 in_count, quarn_int64 in_factor)
        {
            quarn_int64 product = 0;
            if (__builtin_mul_overflow(in_count, in_factor, &product))
            {
                // The factors are 7 and 3, both positive, so the sign of the count tells which end
                // of the range was passed.
                ThrowYear((in_count < 0) ? std::numeric_limits<quarn_int64>::min() : std::numeric_limits<quarn_int64>::max());
            }
            return product;
        }

        [[noreturn]] static void ThrowYear(quarn_int64 in_year)
        {
            Support::LocalizableStringVec parameters;
            parameters.emplace_back(Support::NumberConverter::ConvertInt64ToWString(in_year));
            QR_THROW(QRSqlErrorException(QR_ERR_SCALAR_FN_YEAR_RANGE_ERROR, parameters));
        }

        /// The shared rule of the fields below a day: true when the carry goes on to the next.
        template <typename Field>
        bool Carry(Field& io_field, quarn_int64 in_modulus)
        {
            quarn_int64 value = static_cast<quarn_int64>(io_field);
            if (__builtin_add_overflow(value, m_carry, &value))
            {
                ThrowYear((m_carry < 0) ? std::numeric_limits<quarn_int64>::min() : std::numeric_limits<quarn_int64>::max());
            }
            if (value < 0)
            {
                // The floor keeps the field from going negative. Second 10 with a carry of -75
                // gives -65: the new carry is -2 minutes and the field becomes -65 + 120 = 55.
                m_carry = FloorDiv(value, in_modulus);
                io_field = static_cast<Field>(value - m_carry * in_modulus);
                return true;
            }
            if (value < in_modulus)
            {
                io_field = static_cast<Field>(value);
                return false;
            }
            // Going up, second 50 with a carry of 75 gives 125: 2 minutes are carried and 5
            // seconds stay.
            m_carry = value / in_modulus;
            io_field = static_cast<Field>(value - m_carry * in_modulus);
            return true;
        }

        void AdjustFraction()
        {
            if (Carry(m_target.Fraction, 1000000000))
            {
                AdjustSecond();
            }
        }
        void AdjustSecond()
        {
            if (Carry(m_target.Second, 60))
            {
                AdjustMinute();
            }
        }
        void AdjustMinute()
        {
            if (Carry(m_target.Minute, 60))
            {
                AdjustHour();
            }
        }
        void AdjustHour()
        {
            if (Carry(m_target.Hour, 24))
            {
                AdjustDay();
            }
        }

        void AdjustDay()
        {
            // The day is worked out in this local and stored only at the end, because
            // AdjustMonth() may shorten m_target.Day on the way through a short month.
            quarn_int64 value = 0;
            if (__builtin_add_overflow(static_cast<quarn_int64>(m_target.Day), m_carry, &value))
            {
                ThrowYear((m_carry < 0) ? std::numeric_limits<quarn_int64>::min() : std::numeric_limits<quarn_int64>::max());
            }
            if (value <= 0)
            {
                while (value < 1)
                {
                    // Set again on every turn, since AdjustMonth() overwrites m_carry when it
                    // crosses a year. The month steps back first and then lends its days: 1 March
                    // 2024 less one day starts at 0, moves to February and gets 0 + 29 = 29.
                    m_carry = -1;
                    AdjustMonth();
                    value += DaysIn(m_target.Year, m_target.Month);
                }
            }
            else
            {
                quarn_int64 days = DaysIn(m_target.Year, m_target.Month);
                // Goes month by month, and days is the length of the month being left, so it is
                // subtracted before it is read anew. 31 January 2024 plus 30 days is 61; less 31
                // it is 30 in February, less 29 it is 1 in March. A huge count ends in the year
                // error.
                while (value > days)
                {
                    m_carry = 1;
                    AdjustMonth();
                    value -= days;
                    days = DaysIn(m_target.Year, m_target.Month);
                }
            }
            m_target.Day = static_cast<quarn_uint16>(value);
        }

        void AdjustMonth()
        {
            const quarn_int64 value = static_cast<quarn_int64>(m_target.Month) + m_carry;
            if ((value >= 1) && (value <= 12))
            {
                m_target.Month = static_cast<quarn_uint16>(value);
                TruncateDay();
                return;
            }
            // Months count from 1, so the value is shifted to 0 before the division; otherwise
            // December would carry a year too many. November plus 3 gives 14: FloorDiv(13, 12) is
            // 1 and the month is 2. January less 1 gives 0: the floor of -1 / 12 is -1 and the
            // month is 12.
            m_carry = FloorDiv(value - 1, 12);
            m_target.Month = static_cast<quarn_uint16>(value - m_carry * 12);
            AdjustYear();
            TruncateDay();
        }

        void AdjustYear()
        {
            const quarn_int64 year = m_target.Year;
            quarn_int64 value = year + m_carry;
            // There is no year 0.
            if ((year > 0) && (value <= 0))
            {
                // Crossing from one era to the other skips a number: year 1 less 1 would be 0 and
                // becomes -1, and the branch below turns year -1 plus 1 into 1.
                --value;
            }
            else if ((year < 0) && (value >= 0))
            {
                ++value;
            }
            // Year is a 16-bit field. The test comes before the cast, so a result outside it
            // raises an error instead of wrapping to another year.
            if ((value < -32768) || (value > 32767))
            {
                ThrowYear(value);
            }
            m_target.Year = static_cast<quarn_int16>(value);
            TruncateDay();
        }

        void TruncateDay()
        {
            // After a change of month or year the day may not exist any more, and the last day of
            // the month takes its place: 31 January 2024 plus one month gives 29 February, and 29
            // February 2024 plus one year gives 28 February 2025.
            const quarn_int64 days = DaysIn(m_target.Year, m_target.Month);
            if ((m_target.Day > 27) && (m_target.Day > days))
            {
                m_target.Day = static_cast<quarn_uint16>(days);
            }
        }

        TDWTimestamp& m_target;
        quarn_int64 m_carry = 0;
    };

    class ETTimestampAddFn : public ETTernaryFnT<unsigned char, quarn_int64, TDWTimestamp>
    {
    public:
        using ETTernaryFnT::ETTernaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETTimestampAddFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            // A copy, because the adder works in place and the argument's own value should stay as
            // it was read.
            TDWTimestamp target = Arg3();
            // The unit is looked up again for each row, from the data of the keyword argument. An
            // unknown one makes Add throw.
            TimestampAdder(target).Add(IntervalUnitOf(ArgData(0)), Arg2());
            return ETSetFixedResult(io_request, target);
        }
    };

    /// How a's fields below some unit compare with b's.
    int CompareTimeOfDay(const TDWTimestamp& in_a, const TDWTimestamp& in_b)
    {
        // Packs the time into one count of nanoseconds, so a single comparison decides. The ULL
        // factors force 64-bit arithmetic: a day has about 8.64e13 nanoseconds, far beyond an int.
        const quarn_uint64 a = ((in_a.Hour * 60ULL + in_a.Minute) * 60ULL + in_a.Second) * 1000000000ULL + in_a.Fraction;
        const quarn_uint64 b = ((in_b.Hour * 60ULL + in_b.Minute) * 60ULL + in_b.Second) * 1000000000ULL + in_b.Fraction;
        return (a < b) ? -1 : ((a > b) ? 1 : 0);
    }

    int CompareDayAndTime(const TDWTimestamp& in_a, const TDWTimestamp& in_b)
    {
        if (in_a.Day != in_b.Day)
        {
            return (in_a.Day < in_b.Day) ? -1 : 1;
        }
        return CompareTimeOfDay(in_a, in_b);
    }

    /// A whole count cut toward zero when a's rest passes b's.
    quarn_int64 Cut(quarn_int64 in_count, int in_rest)
    {
        // in_count is b minus a over the larger fields and in_rest compares a's smaller fields
        // with b's. From 1 January 18:00 to 3 January 06:00 the dates differ by 2, but a's time is
        // later, so only 1 full day has passed. In the other direction -2 becomes -1.
        if ((in_count > 0) && (in_rest > 0))
        {
            return in_count - 1;
        }
        if ((in_count < 0) && (in_rest < 0))
        {
            return in_count + 1;
        }
        return in_count;
    }

    // Counts the complete units from the second argument to the third, so the result is negative
    // when the third is earlier.
    class ETTimestampDiffFn : public ETTernaryFnT<unsigned char, TDWTimestamp, TDWTimestamp>
    {
    public:
        using ETTernaryFnT::ETTernaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETTimestampDiffFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const TDWTimestamp& a = Arg2();
            const TDWTimestamp& b = Arg3();
            quarn_int64 result = 0;
            switch (IntervalUnitOf(ArgData(0)))
            {
                case TSI_DAY: result = Days(a, b); break;
                // Integer division drops the incomplete hour toward zero in both directions, which
                // matches what Cut does for the calendar units.
                case TSI_HOUR: result = Seconds(a, b) / 3600; break;
                case TSI_MINUTE: result = Seconds(a, b) / 60; break;
                case TSI_YEAR: result = Years(a, b); break;
                case TSI_MONTH: result = Months(a, b); break;
                case TSI_SECOND: result = Seconds(a, b); break;
                // Days and months are cut to complete ones before they are grouped into weeks and
                // quarters, so a partial day cannot complete a week.
                case TSI_WEEK: result = Days(a, b) / 7; break;
                case TSI_QUARTER: result = Months(a, b) / 3; break;
                case TSI_FRAC_SECOND:
                    // Beyond some 292 years the count wraps; no span of the driver's data reaches it.
                    result = static_cast<quarn_int64>(static_cast<quarn_uint64>(Seconds(a, b)) * 1000000000ULL) +
                             (static_cast<quarn_int32>(b.Fraction) - static_cast<quarn_int32>(a.Fraction));
                    break;
                default:
                    QR_THROW(QRSqlErrorException(QR_ERR_INVALID_FIRST_ARG_FOR_TSDIFF));
            }
            return ETSetFixedResult<quarn_int64>(io_request, result);
        }

    private:
        static quarn_int64 DayDifference(const TDWTimestamp& in_a, const TDWTimestamp& in_b)
        {
            return static_cast<quarn_int64>(in_b.GetDayDifference(in_a));
        }
        static quarn_int64 Seconds(const TDWTimestamp& in_a, const TDWTimestamp& in_b)
        {
            // Differences of single fields may be negative and still add up correctly: 10:50 to
            // 11:10 is 3600 - 2400 = 1200 seconds. Fractions are left out here, and
            // TSI_FRAC_SECOND adds them itself.
            return DayDifference(in_a, in_b) * 86400 + (static_cast<quarn_int64>(in_b.Hour) - in_a.Hour) * 3600 +
                   (static_cast<quarn_int64>(in_b.Minute) - in_a.Minute) * 60 +
                   (static_cast<quarn_int64>(in_b.Second) - in_a.Second);
        }
        static quarn_int64 Days(const TDWTimestamp& in_a, const TDWTimestamp& in_b)
        {
            return Cut(DayDifference(in_a, in_b), CompareTimeOfDay(in_a, in_b));
        }
        static quarn_int64 YearSpan(const TDWTimestamp& in_a, const TDWTimestamp& in_b)
        {
            quarn_int64 years = static_cast<quarn_int64>(in_b.Year) - in_a.Year;
            // No year 0 exists, so a span across the eras is one shorter than the subtraction
            // says: from -1 to 1 it is 2 - 1 = 1.
            if ((in_a.Year > 0) && (in_b.Year < 0))
            {
                ++years;
            }
            else if ((in_a.Year < 0) && (in_b.Year > 0))
            {
                --years;
            }
            return years;
        }
        static quarn_int64 Months(const TDWTimestamp& in_a, const TDWTimestamp& in_b)
        {
            // The month difference may be negative and offsets the years: 15 November 2023 to 10
            // February 2024 is 12 + (2 - 11) = 3, and Cut makes it 2 because the 15th is later
            // than the 10th.
            const quarn_int64 months =
                YearSpan(in_a, in_b) * 12 + (static_cast<quarn_int64>(in_b.Month) - in_a.Month);
            return Cut(months, CompareDayAndTime(in_a, in_b));
        }
        static quarn_int64 Years(const TDWTimestamp& in_a, const TDWTimestamp& in_b)
        {
            // Month decides first, then day and time. From 20 May 2020 to 19 May 2024 the years
            // differ by 4, but the last one is a day short, so the result is 3.
            int rest = (in_a.Month < in_b.Month) ? -1 : ((in_a.Month > in_b.Month) ? 1 : 0);
            if (0 == rest)
            {
                rest = CompareDayAndTime(in_a, in_b);
            }
            return Cut(YearSpan(in_a, in_b), rest);
        }
    };

    // Builds the node for a timestamp field and moves the arguments into it. From here on the
    // plain name DateField means this function and hides the enum of the same name.
    AutoPtr<ETValueExpr> DateField(ETScalarFnChoice& io_choice, DateField in_field, const char16_t* in_name)
    {
        return AutoPtr<ETValueExpr>(
            new ETDateFieldFn(io_choice.m_argTypes, std::move(io_choice.m_arguments), in_field, in_name));
    }
}

    // Maps a function id to its node. Cases that take arguments move them out of io_choice, so its
    // argument list must not be used after a node was built. Ids with the same behaviour share a
    // case or differ only in the name they log, as NOW and CURRENT_TIMESTAMP do.
    AutoPtr<ETValueExpr> ETMakeDateTimeScalarFn(ETScalarFnChoice& io_choice)
    {
        switch (io_choice.m_id)
        {
            case QR_FN_CURDATE:
            case QR_FN_CURRENT_DATE:
                return AutoPtr<ETValueExpr>(new ETClockFn<CLOCK_DATE>(u"ETCurDateFn"));
            case QR_FN_CURTIME:
            case QR_FN_CURRENT_TIME:
                return AutoPtr<ETValueExpr>(new ETClockFn<CLOCK_TIME>(u"ETCurTimeFn"));
            case QR_FN_CURRENT_TIMESTAMP:
                return AutoPtr<ETValueExpr>(new ETClockFn<CLOCK_TIMESTAMP>(u"ETCurTimestampFn"));
            case QR_FN_NOW:
                return AutoPtr<ETValueExpr>(new ETClockFn<CLOCK_TIMESTAMP>(u"ETNowFn"));
            case QR_FN_CURRENT_TIME1:
                return AutoPtr<ETValueExpr>(
                    new ETClockPrecisionFn<CLOCK_TIME>(io_choice.m_argTypes, std::move(io_choice.m_arguments)));
            case QR_FN_CURRENT_TIMESTAMP1:
                return AutoPtr<ETValueExpr>(
                    new ETClockPrecisionFn<CLOCK_TIMESTAMP>(io_choice.m_argTypes, std::move(io_choice.m_arguments)));
            case QR_FN_DAYNAME:
                return DateField(io_choice, DF_DAYNAME, u"ETDayNameFn");
            case QR_FN_DAYOFMONTH:
                return DateField(io_choice, DF_DAYOFMONTH, u"ETDayOfMonthFn");
            case QR_FN_DAYOFWEEK:
                return DateField(io_choice, DF_DAYOFWEEK, u"ETDayOfWeekFn");
            case QR_FN_DAYOFYEAR:
                return DateField(io_choice, DF_DAYOFYEAR, u"ETDayOfYearFn");
            case QR_FN_HOUR:
                return DateField(io_choice, DF_HOUR, u"ETHourFn");
            case QR_FN_MINUTE:
                return DateField(io_choice, DF_MINUTE, u"ETMinuteFn");
            case QR_FN_MONTH:
                return DateField(io_choice, DF_MONTH, u"ETMonthFn");
            case QR_FN_MONTHNAME:
                return DateField(io_choice, DF_MONTHNAME, u"ETMonthNameFn");
            case QR_FN_QUARTER:
                return DateField(io_choice, DF_QUARTER, u"ETQuarterFn");
            case QR_FN_SECOND:
                return DateField(io_choice, DF_SECOND, u"ETSecondFn");
            case QR_FN_WEEK:
                return DateField(io_choice, DF_WEEK, u"ETWeekFn");
            case QR_FN_WEEK_ISO:
                return DateField(io_choice, DF_WEEK_ISO, u"ETWeekIsoFn");
            case QR_FN_YEAR:
                return DateField(io_choice, DF_YEAR, u"ETYearFn");
            case QR_FN_EXTRACT:
                return MakeExtract(io_choice);
            case QR_FN_TIMESTAMPADD:
                return AutoPtr<ETValueExpr>(new ETTimestampAddFn(io_choice.m_argTypes, std::move(io_choice.m_arguments)));
            case QR_FN_TIMESTAMPDIFF:
                return AutoPtr<ETValueExpr>(new ETTimestampDiffFn(io_choice.m_argTypes, std::move(io_choice.m_arguments)));
            default:
                // An id that is not a date or time function gives a null pointer and leaves
                // io_choice untouched, so its arguments are still there for the caller.
                return AutoPtr<ETValueExpr>();
        }
    }
}
}
