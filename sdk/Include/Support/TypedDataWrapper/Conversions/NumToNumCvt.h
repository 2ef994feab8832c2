// The SQL-to-SQL converters between the integer and the approximate types:
// same-type copies, widening conversions that cannot fail, the integer
// conversions with their range checks, floating point into integers cut
// toward zero and then checked for range, and DOUBLE into REAL.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Quarn
{
namespace Support
{
    /// The same-type copy of a fixed-size value: its bytes, its size as
    /// the converted length; never a result.
    template <typename T>
    class FixedCopyCvt final : public SqlToSqlCvt<FixedCopyCvt<T>>
    {
    public:
        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            std::memcpy(io_target.GetBuffer(), in_source.GetBuffer(), sizeof(T));
            io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(T)));
            return nullptr;
        }
    };

    /// Which bounds of the target an integer conversion tests.
    enum class IntegerRangeCheck
    {
        NONE,  // the target holds every source value
        MAX,   // an unsigned source into a type no wider
        MIN,   // a signed source into an unsigned type at least as wide
        RANGE  // a signed source into a narrower type
    };

    /// Integers into integers, and integers or REAL into a wider floating
    /// type (rounded to nearest, never a result). An out-of-range value
    /// leaves the target's value as it was.
    template <typename S, typename T, IntegerRangeCheck Check>
    class NumberCvt final : public SqlToSqlCvt<NumberCvt<S, T, Check>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            if constexpr (IntegerRangeCheck::NONE == Check)
            {
                return (in_source.IsIntegerType() || in_source.IsApproximateNumericType()) &&
                       (in_target.IsIntegerType() || in_target.IsApproximateNumericType());
            }
            return in_source.IsIntegerType() && in_target.IsIntegerType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            const S value = SqlToSqlDetail::Load<S>(in_source);
            io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(T)));
            if constexpr (IntegerRangeCheck::NONE != Check)
            {
                if (std::cmp_less(value, std::numeric_limits<T>::min()))
                {
                    return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_BELOW);
                }
                if (std::cmp_greater(value, std::numeric_limits<T>::max()))
                {
                    return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_ABOVE);
                }
            }
            SqlToSqlDetail::Store<T>(io_target, static_cast<T>(value));
            return nullptr;
        }
    };

    template <typename S, typename T>
    using NumToNumCvt = NumberCvt<S, T, IntegerRangeCheck::NONE>;
    template <typename S, typename T>
    using NumToNumMaxCvt = NumberCvt<S, T, IntegerRangeCheck::MAX>;
    template <typename S, typename T>
    using NumToNumMinCvt = NumberCvt<S, T, IntegerRangeCheck::MIN>;
    template <typename S, typename T>
    using NumToNumRangeCvt = NumberCvt<S, T, IntegerRangeCheck::RANGE>;

    namespace SqlToSqlDetail
    {
        /// Whether a floating value lies above the largest T, compared as real
        /// numbers: when that bound has no exact S form, S rounds it up to a
        /// power of two that is itself out of range.
        template <typename S, typename T>
        constexpr bool IsAboveIntegerRange(S in_value)
        {
            constexpr int bits = std::numeric_limits<T>::digits;
            if constexpr (bits <= std::numeric_limits<S>::digits)
            {
                return in_value > static_cast<S>(std::numeric_limits<T>::max());
            }
            else
            {
                constexpr S powerOfTwo = static_cast<S>(static_cast<S>(1ull << (bits - 1)) * static_cast<S>(2));
                return in_value >= powerOfTwo;
            }
        }

        /// Below the smallest T: every negative value (but -0.0) for the
        /// unsigned types; the signed minimum is a power of two, exact in S.
        template <typename S, typename T>
        constexpr bool IsBelowIntegerRange(S in_value)
        {
            if constexpr (std::numeric_limits<T>::is_signed)
            {
                return in_value < static_cast<S>(std::numeric_limits<T>::min());
            }
            else
            {
                return in_value < static_cast<S>(0);
            }
        }
    }

    /// A floating value into an integer: NaN is out of range without a
    /// direction; the value is cut toward zero first, as a literal of the
    /// same number cast to the type is, and the range is tested on what is
    /// left (127.5 into TINYINT is 127, -0.5 into an unsigned type 0); a
    /// dropped fraction is a truncation (0 below zero, 1 above). Nothing is
    /// written for an out-of-range value.
    template <typename S, typename T>
    AutoPtr<ConversionResult> ApproxNumToInteger(S in_value, SqlData& io_target)
    {
        if (std::isnan(in_value))
        {
            return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_NOT_APPLICABLE);
        }
        const S whole = std::trunc(in_value);
        if (SqlToSqlDetail::IsAboveIntegerRange<S, T>(whole))
        {
            return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_ABOVE);
        }
        if (SqlToSqlDetail::IsBelowIntegerRange<S, T>(whole))
        {
            return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_BELOW);
        }
        SqlToSqlDetail::Store<T>(io_target, static_cast<T>(whole));
        if (whole != in_value)
        {
            return ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY((in_value < 0) ? CONV_INFO_ABOVE
                                                                                    : CONV_INFO_BELOW);
        }
        return nullptr;
    }

    template <typename S, typename T>
    class ApproxNumToNumCvt final : public SqlToSqlCvt<ApproxNumToNumCvt<S, T>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return in_source.IsApproximateNumericType() && in_target.IsIntegerType();
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(T)));
            return ApproxNumToInteger<S, T>(SqlToSqlDetail::Load<S>(in_source), io_target);
        }
    };

    /// FLOAT or DOUBLE into REAL, rounded to nearest. Beyond the REAL range
    /// the largest REAL or the infinity of the sign is written and the value
    /// is out of range; NaN stays NaN.
    class DoubleToSingleCvt final : public SqlToSqlCvt<DoubleToSingleCvt>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return ((TDW_SQL_DOUBLE == in_source.GetTDWType()) || (TDW_SQL_FLOAT == in_source.GetTDWType())) &&
                   (TDW_SQL_REAL == in_target.GetTDWType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target);
    };
}
}
