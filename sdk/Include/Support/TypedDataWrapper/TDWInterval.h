// The shared frame of the nine interval value structures.
//
// Each structure (TDWSingleFieldInterval ... TDWSecondInterval) holds its
// fields as unsigned 32-bit magnitudes followed by IsNegative, the only
// carrier of the sign. The work that is the same for every structure (order,
// sort keys, hashes, text forms and arithmetic) is written once over a
// per-structure field layout and reached through the bases below:
// TDWIntervalBase for what every interval has, TDWWholeInterval for the five
// structures without seconds (operators * / + - +=), TDWFractionalInterval for
// the four with seconds (Add, Subtract, Multiply, Divide at a fractional
// precision p, because the structures do not store p).
//
// A value whose fields are all zero is positive: every operation that makes
// or reads a value treats a zero as non-negative, whatever IsNegative says.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    struct TDWExactNumericType;

    /// The largest fractional-seconds precision of an interval.
    constexpr quarn_int16 TDW_INTERVAL_MAX_FRACTION_PRECISION = 9;

    /// 10 to the power min(in_exponent, 19), as the 32-bit form of quarn_string.h.
    quarn_uint64 Pow10(quarn_uint8 in_exponent);
    quarn_uint64 Pow10(quarn_uint64 in_exponent);

    /// The fraction of in_first + in_second (units of 10^-p seconds, p from 0
    /// to 9); whole seconds carried go to io_count. The sum is formed in 64
    /// bits and every whole second is carried, so fractions at or above 10^p
    /// come out right too.
    quarn_uint32 AddFracSecs(quarn_uint32 in_first, quarn_uint32 in_second, quarn_int16 in_precision, quarn_uint64& io_count);

    /// Splits in_source at the in_count separator positions in_indices and
    /// reads each slice with the strict unsigned 32-bit parse; the fields after
    /// the last slice become 0. A slice that is no number throws the number
    /// conversion exception.
    void ConvertSlices(const char* in_source, quarn_size_t in_length, const quarn_size_t* in_indices, quarn_size_t in_count,
                       quarn_uint32* out_field0, quarn_uint32* out_field1);
    void ConvertSlices(const char* in_source, quarn_size_t in_length, const quarn_size_t* in_indices, quarn_size_t in_count,
                       quarn_uint32* out_field0, quarn_uint32* out_field1, quarn_uint32* out_field2);
    void ConvertSlices(const char* in_source, quarn_size_t in_length, const quarn_size_t* in_indices, quarn_size_t in_count,
                       quarn_uint32* out_field0, quarn_uint32* out_field1, quarn_uint32* out_field2,
                       quarn_uint32* out_field3);
    void ConvertSlices(const char* in_source, quarn_size_t in_length, const quarn_size_t* in_indices, quarn_size_t in_count,
                       quarn_uint32* out_field0, quarn_uint32* out_field1, quarn_uint32* out_field2,
                       quarn_uint32* out_field3, quarn_uint32* out_field4);

    /// The units of the whole fields of an interval.
    enum TDWIntervalUnit : quarn_uint32
    {
        TDW_INTERVAL_YEAR,
        TDW_INTERVAL_MONTH,
        TDW_INTERVAL_DAY,
        TDW_INTERVAL_HOUR,
        TDW_INTERVAL_MINUTE,
        TDW_INTERVAL_SECOND
    };

    /// What every interval structure T offers. Defined once for all nine.
    template <typename T>
    struct TDWIntervalBase
    {
        /// The whole-unit fields within their limits (the fraction is not tested).
        bool IsValid() const;

        /// Every field, the fraction included, is zero.
        bool IsZero() const;

        /// The whole field of the unit, negated for a negative interval; false
        /// when the structure has no field of that unit.  A single-field
        /// interval's one value answers for any unit: its SQL type names it.
        bool GetWholeField(TDWIntervalUnit in_unit, quarn_int32& out_value) const;

        /// Writes SORTKEY_LENGTH bytes whose unsigned byte order is the value order.
        quarn_size_t GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const;

        /// Flips the sign of the value itself; a zero stays positive.
        T& operator-();

        /// Takes the base, so that the reversed form C++20 also considers has
        /// the same conversions and the written form wins without ambiguity.
        bool operator==(const TDWIntervalBase& in_other) const;
        bool operator!=(const T& in_other) const;
        bool operator<(const T& in_other) const;
        bool operator<=(const T& in_other) const;
        bool operator>(const T& in_other) const;
        bool operator>=(const T& in_other) const;

        /// The byte-range hash over the fields (least significant byte first)
        /// and one sign byte.
        static quarn_uint64 Hash(const T& in_value, quarn_uint32 in_seed);
    };

namespace TDWIntervalDetail
{
    /// The other numeric factor and divisor types (8, 16 and 32-bit integers,
    /// 32-bit floats).
    template <typename N>
    concept NarrowNumber = std::is_arithmetic_v<N> && !std::is_same_v<N, quarn_int64> &&
                           !std::is_same_v<N, quarn_uint64> && !std::is_same_v<N, quarn_double64>;

    /// The key pointer of the sort-key constructors. Those are templates only
    /// so that a literal 0 as the leading field picks the field constructor.
    template <typename P>
    concept SortKeyPointer = std::is_same_v<P, const quarn_uint8*> || std::is_same_v<P, quarn_uint8*>;

    /// The computed form they widen to: signed integers to 64-bit signed,
    /// unsigned ones to 64-bit unsigned, floats to doubles (all exact).
    template <typename N>
    constexpr auto Widen(N in_value)
    {
        if constexpr (std::is_floating_point_v<N>)
        {
            return static_cast<quarn_double64>(in_value);
        }
        else if constexpr (std::is_signed_v<N>)
        {
            return static_cast<quarn_int64>(in_value);
        }
        else
        {
            return static_cast<quarn_uint64>(in_value);
        }
    }
}

    /// Arithmetic of the structures without seconds. Every factor and divisor
    /// type widens to one of four computed forms.
    template <typename T>
    struct TDWWholeInterval : TDWIntervalBase<T>
    {
        using TDWIntervalBase<T>::operator-;

        T operator*(const TDWExactNumericType& in_factor) const;
        T operator*(quarn_int64 in_factor) const;
        T operator*(quarn_uint64 in_factor) const;
        T operator*(quarn_double64 in_factor) const;
        template <TDWIntervalDetail::NarrowNumber N>
        T operator*(N in_factor) const { return *this * TDWIntervalDetail::Widen(in_factor); }

        T operator/(const TDWExactNumericType& in_divisor) const;
        T operator/(quarn_int64 in_divisor) const;
        T operator/(quarn_uint64 in_divisor) const;
        T operator/(quarn_double64 in_divisor) const;
        template <TDWIntervalDetail::NarrowNumber N>
        T operator/(N in_divisor) const { return *this / TDWIntervalDetail::Widen(in_divisor); }

        /// Throws the structure's invalid-value error when the leading field
        /// passes 999,999,999.
        T operator+(const T& in_other) const;
        T operator-(const T& in_other) const;

        /// A running sum: the leading field may pass 999,999,999 (the caller
        /// divides it later) but must fit its 32 bits, else
        /// "IntervalArithOverflow".
        T& operator+=(const T& in_other);
    };

    /// Arithmetic of the structures with seconds; in_precision is the
    /// fractional-seconds precision of both operands and of the result.
    template <typename T>
    struct TDWFractionalInterval : TDWIntervalBase<T>
    {
        T Add(const T& in_other, quarn_int16 in_precision) const;
        T Subtract(const T& in_other, quarn_int16 in_precision) const;

        T Multiply(const TDWExactNumericType& in_factor, quarn_int16 in_precision) const;
        T Multiply(quarn_int64 in_factor, quarn_int16 in_precision) const;
        T Multiply(quarn_uint64 in_factor, quarn_int16 in_precision) const;
        T Multiply(quarn_double64 in_factor, quarn_int16 in_precision) const;
        template <TDWIntervalDetail::NarrowNumber N>
        T Multiply(N in_factor, quarn_int16 in_precision) const { return Multiply(TDWIntervalDetail::Widen(in_factor), in_precision); }

        T Divide(const TDWExactNumericType& in_divisor, quarn_int16 in_precision) const;
        T Divide(quarn_int64 in_divisor, quarn_int16 in_precision) const;
        T Divide(quarn_uint64 in_divisor, quarn_int16 in_precision) const;
        T Divide(quarn_double64 in_divisor, quarn_int16 in_precision) const;
        template <TDWIntervalDetail::NarrowNumber N>
        T Divide(N in_divisor, quarn_int16 in_precision) const { return Divide(TDWIntervalDetail::Widen(in_divisor), in_precision); }
    };
}
}
