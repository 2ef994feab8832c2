// The SQL-to-SQL converters into intervals from numbers and text: integers,
// BIT and exact numbers into the single-field intervals and INTERVAL SECOND
// (leading precision checked, a dropped fraction a warning), REAL, FLOAT and
// DOUBLE into the same (NaN and out-of-range values refused before any cast),
// every number into a multi-field interval (always an overflow), and bare
// interval text into each of the thirteen interval types.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToSqlDetail
    {
        /// An integer of the sign and magnitude into the single-field or
        /// SECOND target.
        AutoPtr<ConversionResult> IntegerToInterval(bool in_isNegative, quarn_uint64 in_magnitude,
                                                            SqlData& io_target, bool in_second);

        /// An exact number into the single-field or SECOND target; the
        /// fraction is cut to the target's fractional precision.
        AutoPtr<ConversionResult> ExactToInterval(const TDWExactNumericType& in_value, SqlData& io_target,
                                                          bool in_second);

        /// A REAL (single precision throughout) or a FLOAT or DOUBLE value
        /// into the single-field or SECOND target.
        AutoPtr<ConversionResult> ApproxToInterval(quarn_double32 in_value, SqlData& io_target,
                                                           bool in_second);
        AutoPtr<ConversionResult> ApproxToInterval(quarn_double64 in_value, SqlData& io_target,
                                                           bool in_second);

        /// Bare interval text (an optional sign and the fields) into the
        /// interval type in_target (65 to 77).
        AutoPtr<ConversionResult> ParseIntervalText(int in_target, const char* in_text,
                                                            quarn_int32 in_length, SqlData& io_target);
    }

    /// Integers, BIT (unsigned char) and exact numbers (TDWExactNumericType)
    /// into INTERVAL SECOND when Second, else into DAY, HOUR, MINUTE, MONTH
    /// and YEAR.
    template <typename S, bool Second>
    class NumberToIntervalCvt final : public SqlToSqlCvt<NumberToIntervalCvt<S, Second>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            const bool sourceFits = std::is_same_v<S, TDWExactNumericType>
                                        ? in_source.IsExactNumericType()
                                        : (in_source.IsIntegerType() || (TDW_SQL_BIT == in_source.GetTDWType()));
            return sourceFits && in_target.IsIntervalType() &&
                   ((TDW_SQL_INTERVAL_SECOND == in_target.GetTDWType()) == Second);
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            QUARN_ASSERT(io_target.GetBuffer());
            if constexpr (std::is_same_v<S, TDWExactNumericType>)
            {
                return SqlToSqlDetail::ExactToInterval(
                    *static_cast<const TDWExactNumericType*>(in_source.GetBuffer()), io_target, Second);
            }
            else
            {
                const S value = SqlToSqlDetail::Load<S>(in_source);
                bool isNegative = false;
                if constexpr (std::is_signed_v<S>)
                {
                    isNegative = value < 0;
                }
                // The magnitude of the most negative value too.
                const quarn_uint64 magnitude = isNegative ? (0 - static_cast<quarn_uint64>(value))
                                                          : static_cast<quarn_uint64>(value);
                return SqlToSqlDetail::IntegerToInterval(isNegative, magnitude, io_target, Second);
            }
        }
    };

    template <typename S>
    using NumToSingleFieldIntervalCvt = NumberToIntervalCvt<S, false>;
    template <typename S>
    using NumToSecondIntervalCvt = NumberToIntervalCvt<S, true>;

    /// REAL (float) and FLOAT or DOUBLE (double) into INTERVAL SECOND when
    /// Second, else into the single-field intervals.
    template <typename S, bool Second>
    class ApproxToIntervalCvt final : public SqlToSqlCvt<ApproxToIntervalCvt<S, Second>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return in_source.IsApproximateNumericType() && in_target.IsIntervalType() &&
                   ((TDW_SQL_INTERVAL_SECOND == in_target.GetTDWType()) == Second);
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            QUARN_ASSERT(io_target.GetBuffer());
            return SqlToSqlDetail::ApproxToInterval(SqlToSqlDetail::Load<S>(in_source), io_target, Second);
        }
    };

    template <typename S>
    using ApproxNumToSingleFieldIntervalCvt = ApproxToIntervalCvt<S, false>;
    template <typename S>
    using ApproxNumToSecondIntervalCvt = ApproxToIntervalCvt<S, true>;

    /// Any number into a multi-field interval: the value has no place in
    /// its fields, so every call (a null source too) is an interval field
    /// overflow and the target is left as it was.
    class NumToIntervalCvt final : public ISqlToSqlConverter
    {
    public:
        AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& io_target) override
        {
            QUARN_ASSERT(in_source.GetMetadata());
            QUARN_ASSERT(io_target.GetMetadata());
            QUARN_ASSERT(in_source.GetMetadata()->IsIntegerType() ||
                         in_source.GetMetadata()->IsApproximateNumericType() ||
                         in_source.GetMetadata()->IsExactNumericType() ||
                         (TDW_SQL_BIT == in_source.GetMetadata()->GetTDWType()));
            QUARN_ASSERT(io_target.GetMetadata()->IsIntervalType());
            return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE);
        }
    };

    /// Narrow (`char *`) or wide (`wchar_t *`) text into the interval type N.
    template <typename Tag, int N>
    class CharToIntervalCvt final : public SqlToSqlCvt<CharToIntervalCvt<Tag, N>>
    {
    public:
        static constexpr bool WIDE = std::is_same_v<Tag, wchar_t*>;

        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (WIDE ? in_source.IsWideCharacterType() : in_source.IsCharacterType()) &&
                   (N == in_target.GetTDWType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            QUARN_ASSERT(io_target.GetBuffer());
            return SqlToSqlDetail::ParseText<WIDE>(in_source, [&](const char* in_text, quarn_int32 in_length) {
                return SqlToSqlDetail::ParseIntervalText(N, in_text, in_length, io_target);
            });
        }
    };
}
}
