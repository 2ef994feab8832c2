// The SQL-to-SQL converters of interval values into numbers and text: the
// single-field intervals and INTERVAL SECOND into integers (range checked,
// a dropped fraction a warning) and into NUMERIC or DECIMAL (fitted to the
// target's precision and scale), every interval into its literal text
// (without keyword, quotes or qualifier), and the refusal of a multi-field
// interval as a number.
//
// S is the source's value structure, Tag the target: `char *` narrow text,
// `wchar_t *` wide text, an integer type or TDWExactNumericType.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFields.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <limits>
#include <type_traits>
#include <utility>

namespace Quarn
{
namespace Support
{
    namespace SqlToSqlDetail
    {
        /// The literal text of the source interval into a narrow or wide
        /// target. A value outside its fields' limits is an interval field
        /// overflow (single-field values are not checked), a leading field
        /// wider than the source's leading precision an invalid leading
        /// precision; a fraction wider than its precision cannot be written
        /// and throws NumToStrConvFailed.
        AutoPtr<ConversionResult> WriteIntervalText(SqlData& in_source, SqlData& io_target, bool in_pad,
                                                            bool in_wide, bool in_checkFields);

        /// A single-field or SECOND value into NUMERIC or DECIMAL.
        AutoPtr<ConversionResult> IntervalToExactNumber(SqlData& in_source, SqlData& io_target);
    }

    template <typename S, typename Tag>
    class STSIntervalCvt final : public ISqlToSqlConverter
    {
    public:
        static constexpr bool TEXT = std::is_same_v<Tag, char*> || std::is_same_v<Tag, wchar_t*>;
        static constexpr bool WIDE = std::is_same_v<Tag, wchar_t*>;
        static constexpr bool EXACT = std::is_same_v<Tag, TDWExactNumericType>;
        static constexpr bool SINGLE = std::is_same_v<S, TDWSingleFieldInterval>;
        static constexpr bool SECOND = std::is_same_v<S, TDWSecondInterval>;

        explicit STSIntervalCvt(IConversionSettings* in_settings)
            : m_padLeadingField(TEXT && SqlToSqlDetail::ReadSwitch(in_settings,
                                                                    &IConversionSettings::PadLeadingIntervalField))
        {
        }

        AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& io_target) override
        {
            QUARN_ASSERT(in_source.GetMetadata());
            QUARN_ASSERT(io_target.GetMetadata());
            QUARN_ASSERT(in_source.GetMetadata()->IsIntervalType());
            if constexpr (WIDE)
            {
                QUARN_ASSERT(io_target.GetMetadata()->IsWideCharacterType());
            }
            else if constexpr (TEXT)
            {
                QUARN_ASSERT(io_target.GetMetadata()->IsCharacterType());
            }
            else if constexpr (EXACT)
            {
                QUARN_ASSERT(io_target.GetMetadata()->IsExactNumericType());
            }
            else
            {
                QUARN_ASSERT(io_target.GetMetadata()->IsIntegerType());
            }
            if constexpr (SECOND)
            {
                QUARN_ASSERT(TDW_SQL_INTERVAL_SECOND == in_source.GetMetadata()->GetTDWType());
            }
            if constexpr (!TEXT && !SINGLE && !SECOND)
            {
                // A multi-field value is no number, whatever it holds (a null too).
                io_target.SetConvertedLength(EXACT ? static_cast<quarn_int32>(sizeof(TDWExactNumericType))
                                                   : static_cast<quarn_int32>(sizeof(Tag)));
                return ConversionResult::MAKE_INVALID_MULTI_FIELD_INTERVAL_CONVERSION_COPY();
            }
            else
            {
                if (in_source.IsNull())
                {
                    io_target.SetNull(true);
                    return nullptr;
                }
                io_target.SetNull(false);
                QUARN_ASSERT(in_source.GetBuffer());
                if constexpr (TEXT)
                {
                    return SqlToSqlDetail::WriteIntervalText(in_source, io_target, m_padLeadingField, WIDE, !SINGLE);
                }
                else if constexpr (EXACT)
                {
                    return SqlToSqlDetail::IntervalToExactNumber(in_source, io_target);
                }
                else
                {
                    return ToInteger(in_source, io_target);
                }
            }
        }

        bool PadsLeadingField() const { return m_padLeadingField; }

    private:
        static AutoPtr<ConversionResult> ToInteger(SqlData& in_source, SqlData& io_target)
        {
            io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(Tag)));
            const S value = SqlToSqlDetail::Load<S>(in_source);
            quarn_uint32 magnitude;
            if constexpr (SECOND)
            {
                magnitude = value.Second;
            }
            else
            {
                magnitude = value.Value;
            }
            const quarn_int64 signedValue =
                value.IsNegative ? -static_cast<quarn_int64>(magnitude) : static_cast<quarn_int64>(magnitude);
            // Into an unsigned type every negative interval is below the range, -0 too.
            if (value.IsNegative && (std::is_unsigned_v<Tag> || std::cmp_less(signedValue, std::numeric_limits<Tag>::min())))
            {
                return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_BELOW);
            }
            if (std::cmp_greater(signedValue, std::numeric_limits<Tag>::max()))
            {
                return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_ABOVE);
            }
            SqlToSqlDetail::Store<Tag>(io_target, static_cast<Tag>(signedValue));
            if constexpr (SECOND)
            {
                if (0 != value.Fraction)
                {
                    return ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(value.IsNegative ? CONV_INFO_ABOVE
                                                                                              : CONV_INFO_BELOW);
                }
            }
            return nullptr;
        }

        bool m_padLeadingField;
    };

    template <typename T>
    using STSIntervalSingleFieldCvt = STSIntervalCvt<TDWSingleFieldInterval, T>;
    template <typename T>
    using STSIntervalSecondCvt = STSIntervalCvt<TDWSecondInterval, T>;
    template <typename T>
    using STSIntervalDayHourCvt = STSIntervalCvt<TDWDayHourInterval, T>;
    template <typename T>
    using STSIntervalDayMinuteCvt = STSIntervalCvt<TDWDayMinuteInterval, T>;
    template <typename T>
    using STSIntervalDaySecondCvt = STSIntervalCvt<TDWDaySecondInterval, T>;
    template <typename T>
    using STSIntervalHourMinuteCvt = STSIntervalCvt<TDWHourMinuteInterval, T>;
    template <typename T>
    using STSIntervalHourSecondCvt = STSIntervalCvt<TDWHourSecondInterval, T>;
    template <typename T>
    using STSIntervalMinuteSecondCvt = STSIntervalCvt<TDWMinuteSecondInterval, T>;
    template <typename T>
    using STSIntervalYearMonthCvt = STSIntervalCvt<TDWYearMonthInterval, T>;
}
}
