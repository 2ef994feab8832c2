// The SQL-to-SQL converters of DATE, TIME and TIMESTAMP: between the three
// (fractions cut to the target's precision, never rounded), into text (the
// fixed ASCII layouts, with the fraction-zero settings of the moment the
// converter was made), and text into each of them.
//
// The Tag of a class names the other side: `char *` narrow text, `wchar_t *`
// wide text, or the value structure of the target.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToSqlDetail
    {
        // Matches the two tags exactly. `const char *`, or the `unsigned char *` that ReencodeCvt
        // uses for narrow text, yields false, and a converter given such a tag would compile its
        // value-structure branch instead of its text branch.
        template <typename Tag>
        constexpr bool IsTextTag = std::is_same_v<Tag, char*> || std::is_same_v<Tag, wchar_t*>;

        /// The fraction cut to in_precision digits; FractionalTrunc (1) when
        /// non-zero digits went.
        AutoPtr<ConversionResult> AdjustPrecision(quarn_uint32& io_fraction, quarn_int16 in_precision);

        /// The text of a value into a narrow or wide target.
        AutoPtr<ConversionResult> WriteDateText(const TDWDate& in_value, SqlData& io_target, bool in_wide);
        // TimeCvt passes the precision of the source type here, since a text target has no
        // fraction precision of its own to apply.
        AutoPtr<ConversionResult> WriteTimeText(const TDWTime& in_value, quarn_int16 in_precision,
                                                        bool in_keepFractionZero, SqlData& io_target, bool in_wide);
        AutoPtr<ConversionResult> WriteTimestampText(const TDWTimestamp& in_value, quarn_int16 in_precision,
                                                             bool in_keepFractionZero, SqlData& io_target,
                                                             bool in_wide);

        /// Today's date in UTC, the zone of every timestamp and of the clock
        /// functions, in the date fields of the timestamp.
        void PutTodaysDate(TDWTimestamp& io_value);

        /// Text into the value structure of the target (Kind: the target type id).
        AutoPtr<ConversionResult> ParseDateTime(int in_kind, const char* in_text, quarn_int32 in_length,
                                                        SqlData& io_target);
    }

    // DATE into text and TIMESTAMP. Unlike TimeCvt and TimestampCvt it takes no settings and holds
    // no state: a date has no fraction, so the fraction-zero switches cannot affect it.
    template <typename Tag>
    class DateCvt final : public SqlToSqlCvt<DateCvt<Tag>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            if (TDW_SQL_TYPE_DATE != in_source.GetTDWType())
            {
                return false;
            }
            // With the timestamp tag this return ends the function, and the text test below is
            // never reached.
            if constexpr (std::is_same_v<Tag, TDWTimestamp>)
            {
                return TDW_SQL_TYPE_TIMESTAMP == in_target.GetTDWType();
            }
            // ConvertValue takes the width of the text from Tag and not from the target's
            // metadata, so this test is what keeps the two in step. Each tag other than `wchar_t
            // *` counts as narrow.
            return std::is_same_v<Tag, wchar_t*> ? in_target.IsWideCharacterType() : in_target.IsCharacterType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            const TDWDate date = SqlToSqlDetail::Load<TDWDate>(in_source);
            // Checked before the target is touched: a refused date leaves both the buffer and the
            // converted length of io_target as they were.
            if (!date.IsValid())
            {
                return ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW_COPY();
            }
            if constexpr (std::is_same_v<Tag, TDWTimestamp>)
            {
                // A date becomes midnight of the same day: 2024-03-05 gives 2024-03-05 00:00:00
                // with fraction 0. Nothing is lost and a zero fraction fits any precision, so
                // AdjustPrecision is not needed and the result is always null.
                TDWTimestamp timestamp;
                timestamp.Year = date.Year;
                timestamp.Month = date.Month;
                timestamp.Day = date.Day;
                timestamp.Hour = 0;
                timestamp.Minute = 0;
                timestamp.Second = 0;
                timestamp.Fraction = 0;
                SqlToSqlDetail::Store(io_target, timestamp);
                io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(TDWTimestamp)));
                return nullptr;
            }
            else
            {
                return SqlToSqlDetail::WriteDateText(date, io_target, std::is_same_v<Tag, wchar_t*>);
            }
        }
    };

    /// TIME into text, TIME and TIMESTAMP.
    template <typename Tag>
    class TimeCvt final : public SqlToSqlCvt<TimeCvt<Tag>>
    {
    public:
        // The && stops at a tag that is not text, so in_settings is read only for the text
        // converters; for the TIME and TIMESTAMP targets the flag is simply false. The switch is
        // read once here, and a later change of the setting does not reach a converter that
        // already exists.
        explicit TimeCvt(IConversionSettings* in_settings)
            : m_keepFractionZero(SqlToSqlDetail::IsTextTag<Tag> &&
                                 SqlToSqlDetail::ReadSwitch(in_settings, &IConversionSettings::KeepTimeStringFractionZero))
        {
        }

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            if (TDW_SQL_TYPE_TIME != in_source.GetTDWType())
            {
                return false;
            }
            if constexpr (std::is_same_v<Tag, TDWTime>)
            {
                return TDW_SQL_TYPE_TIME == in_target.GetTDWType();
            }
            else if constexpr (std::is_same_v<Tag, TDWTimestamp>)
            {
                return TDW_SQL_TYPE_TIMESTAMP == in_target.GetTDWType();
            }
            // Reached only with a text tag, as both structure tags have returned above.
            return std::is_same_v<Tag, wchar_t*> ? in_target.IsWideCharacterType() : in_target.IsCharacterType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            const TDWTime time = SqlToSqlDetail::Load<TDWTime>(in_source);
            // An invalid time is refused before anything is written, in the text branch and the
            // structure branch alike.
            if (!time.IsValid())
            {
                return ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW_COPY();
            }
            if constexpr (SqlToSqlDetail::IsTextTag<Tag>)
            {
                return SqlToSqlDetail::WriteTimeText(time, in_source.GetMetadata()->GetPrecision(), m_keepFractionZero,
                                                     io_target, std::is_same_v<Tag, wchar_t*>);
            }
            else
            {
                // One body serves both TDWTime and TDWTimestamp, because both name their time
                // fields Hour, Minute, Second and Fraction. A further Tag would need the same four
                // members.
                Tag value;
                if constexpr (std::is_same_v<Tag, TDWTimestamp>)
                {
                    // A time carries no date, so the timestamp takes the current UTC day. The same
                    // source value therefore converts to different timestamps on different days.
                    // TDWTime has no date fields, hence the compile-time test.
                    SqlToSqlDetail::PutTodaysDate(value);
                }
                value.Hour = time.Hour;
                value.Minute = time.Minute;
                value.Second = time.Second;
                value.Fraction = time.Fraction;
                // Cuts value.Fraction in place, so it has to run before Store. With a target
                // precision of 2, 10:20:30.129 is stored as 10:20:30.12 and a truncation result
                // comes back; 10:20:30.120 is stored as 10:20:30.12 with a null result.
                AutoPtr<ConversionResult> result =
                    SqlToSqlDetail::AdjustPrecision(value.Fraction, io_target.GetMetadata()->GetPrecision());
                // Stored whatever AdjustPrecision returned: a truncation result accompanies a
                // usable value and does not replace it.
                SqlToSqlDetail::Store(io_target, value);
                io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(Tag)));
                return result;
            }
        }

        bool KeepsFractionZero() const { return m_keepFractionZero; }

    private:
        // Set only by the constructor, and false for each tag that is not text.
        bool m_keepFractionZero;
    };

    /// TIMESTAMP into text, DATE, TIME and TIMESTAMP.
    template <typename Tag>
    class TimestampCvt final : public SqlToSqlCvt<TimestampCvt<Tag>>
    {
    public:
        // Follows the same pattern as TimeCvt, but reads the separate timestamp switch, so the two
        // kinds of text can treat fraction zeros differently.
        explicit TimestampCvt(IConversionSettings* in_settings)
            : m_keepFractionZero(SqlToSqlDetail::IsTextTag<Tag> &&
                                 SqlToSqlDetail::ReadSwitch(in_settings,
                                                            &IConversionSettings::KeepTimestampStringFractionZero))
        {
        }

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            if (TDW_SQL_TYPE_TIMESTAMP != in_source.GetTDWType())
            {
                return false;
            }
            if constexpr (SqlToSqlDetail::IsTextTag<Tag>)
            {
                return in_target.IsAnyCharacterType();
            }
            return true;
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            const TDWTimestamp timestamp = SqlToSqlDetail::Load<TDWTimestamp>(in_source);
            // Validity covers the whole timestamp, so a bad time part also refuses a conversion
            // that keeps just the date, and a bad date part one that keeps just the time.
            if (!timestamp.IsValid())
            {
                return ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW_COPY();
            }
            if constexpr (SqlToSqlDetail::IsTextTag<Tag>)
            {
                // The fraction is written by the source's precision; AdjustPrecision, which works
                // to the target's, is used only for the structure targets below.
                return SqlToSqlDetail::WriteTimestampText(timestamp, in_source.GetMetadata()->GetPrecision(),
                                                          m_keepFractionZero, io_target,
                                                          std::is_same_v<Tag, wchar_t*>);
            }
            else if constexpr (std::is_same_v<Tag, TDWDate>)
            {
                TDWDate date;
                date.Year = timestamp.Year;
                date.Month = timestamp.Month;
                date.Day = timestamp.Day;
                SqlToSqlDetail::Store(io_target, date);
                io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(TDWDate)));
                // The date is already stored at this point, so a lost time part is reported but
                // does not stop the conversion. 2024-03-05 00:00:00 gives a null result;
                // 2024-03-05 00:00:01 stores the same date and returns the truncation. One
                // non-zero field, the fraction included, is enough.
                const bool dropsTime = (0 != timestamp.Hour) || (0 != timestamp.Minute) || (0 != timestamp.Second) ||
                                       (0 != timestamp.Fraction);
                return dropsTime ? ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(CONV_INFO_BELOW) : nullptr;
            }
            else
            {
                Tag value;
                if constexpr (std::is_same_v<Tag, TDWTimestamp>)
                {
                    // Between two timestamps all fields are kept, and only the fraction may still
                    // be cut below to the target's precision.
                    value = timestamp;
                }
                else
                {
                    // Into TIME the date part is dropped without a result; only cut fraction
                    // digits are reported.
                    value.Hour = timestamp.Hour;
                    value.Minute = timestamp.Minute;
                    value.Second = timestamp.Second;
                    value.Fraction = timestamp.Fraction;
                }
                AutoPtr<ConversionResult> result =
                    SqlToSqlDetail::AdjustPrecision(value.Fraction, io_target.GetMetadata()->GetPrecision());
                // As in TimeCvt, the cut value is stored even when a truncation is returned with
                // it.
                SqlToSqlDetail::Store(io_target, value);
                io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(Tag)));
                return result;
            }
        }

        bool KeepsFractionZero() const { return m_keepFractionZero; }

    private:
        bool m_keepFractionZero;
    };

    /// Text into DATE (Kind TDW_SQL_TYPE_DATE), TIME or TIMESTAMP.
    template <typename Tag, int Kind>
    class CharToDateTimeCvt final : public SqlToSqlCvt<CharToDateTimeCvt<Tag, Kind>>
    {
    public:
        static constexpr bool WIDE = std::is_same_v<Tag, wchar_t*>;

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            // Kind fixes both the size and the parser's target at compile time, so a target of
            // another type must be refused here: ConvertValue does not look at the target type
            // again.
            return (WIDE ? in_source.IsWideCharacterType() : in_source.IsCharacterType()) &&
                   (Kind == in_target.GetTDWType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target);
    };

    template <typename Tag, int Kind>
    AutoPtr<ConversionResult> CharToDateTimeCvt<Tag, Kind>::ConvertValue(SqlData& in_source,
                                                                                 SqlData& io_target)
    {
        // Each Kind other than DATE and TIME gets the size of a timestamp, so a new Kind with its
        // own structure needs a branch here.
        constexpr quarn_int32 size = (TDW_SQL_TYPE_DATE == Kind)   ? static_cast<quarn_int32>(sizeof(TDWDate))
                                     : (TDW_SQL_TYPE_TIME == Kind) ? static_cast<quarn_int32>(sizeof(TDWTime))
                                                                   : static_cast<quarn_int32>(sizeof(TDWTimestamp));
        // Set before the text is parsed, unlike in the converters above, so the length is in place
        // even when the parse returns an error.
        io_target.SetConvertedLength(size);
        // ParseText hands the lambda `char` text for either source width, which lets one
        // ParseDateTime serve narrow and wide sources. Its result is returned as it is.
        return SqlToSqlDetail::ParseText<WIDE>(in_source, [&](const char* in_text, quarn_int32 in_length) {
            return SqlToSqlDetail::ParseDateTime(Kind, in_text, in_length, io_target);
        });
    }

    template <typename Tag>
    using CharToDateCvt = CharToDateTimeCvt<Tag, TDW_SQL_TYPE_DATE>;
    template <typename Tag>
    using CharToTimeCvt = CharToDateTimeCvt<Tag, TDW_SQL_TYPE_TIME>;
    template <typename Tag>
    using CharToTimestampCvt = CharToDateTimeCvt<Tag, TDW_SQL_TYPE_TIMESTAMP>;
}
}
