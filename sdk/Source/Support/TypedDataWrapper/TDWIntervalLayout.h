// The field layout of each interval structure: its whole-unit fields in
// order with their units, their limits, how many units of the smallest whole
// field each one is worth, the separators of its text form, its invalid-value
// error and whether a fraction of seconds follows. The shared interval code (text forms, order,
// keys, hashes, arithmetic) reads nothing else of a structure.
#pragma once

#include <utility>

#include "Support/Exceptions/SupportError.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <array>

namespace Quarn
{
namespace Support
{
namespace TDWIntervalLayoutDetail
{
    constexpr quarn_uint32 LEADING_LIMIT = 999999999u;

    template <typename T, std::size_t W, bool F>
    struct Layout
    {
        static constexpr std::size_t WHOLE = W;
        static constexpr bool HAS_FRACTION = F;
        static constexpr std::size_t FIELDS = W + (F ? 1 : 0);
    };
}

    template <typename T>
    struct TDWIntervalLayout;

    template <>
    struct TDWIntervalLayout<TDWSingleFieldInterval> : TDWIntervalLayoutDetail::Layout<TDWSingleFieldInterval, 1, false>
    {
        using T = TDWSingleFieldInterval;
        // The unit is the SQL type's, not the structure's: any unit reads the value.
        static constexpr std::array<TDWIntervalUnit, 1> FIELD_UNITS = { TDW_INTERVAL_YEAR };
        static constexpr std::array<quarn_uint32 T::*, 1> MEMBERS = { &T::Value };
        static constexpr std::array<quarn_uint32, 1> LIMITS = { TDWIntervalLayoutDetail::LEADING_LIMIT };
        static constexpr std::array<quarn_uint64, 1> UNITS = { 1 };
        static constexpr const char* SEPARATORS = "";
        static constexpr SupportErrorType ERROR = QU_ERR_INVALID_SINGLE_FIELD_INTERVAL_VALUE;
        static constexpr const char* NAME = "TDWSingleFieldInterval";
    };

    template <>
    struct TDWIntervalLayout<TDWYearMonthInterval> : TDWIntervalLayoutDetail::Layout<TDWYearMonthInterval, 2, false>
    {
        using T = TDWYearMonthInterval;
        static constexpr std::array<TDWIntervalUnit, 2> FIELD_UNITS = { TDW_INTERVAL_YEAR, TDW_INTERVAL_MONTH };
        static constexpr std::array<quarn_uint32 T::*, 2> MEMBERS = { &T::Year, &T::Month };
        static constexpr std::array<quarn_uint32, 2> LIMITS = { TDWIntervalLayoutDetail::LEADING_LIMIT, 11 };
        static constexpr std::array<quarn_uint64, 2> UNITS = { 12, 1 };
        static constexpr const char* SEPARATORS = "-";
        static constexpr SupportErrorType ERROR = QU_ERR_INVALID_YEARMONTH_INTERVAL_VALUE;
        static constexpr const char* NAME = "TDWYearMonthInterval";
    };

    template <>
    struct TDWIntervalLayout<TDWDayHourInterval> : TDWIntervalLayoutDetail::Layout<TDWDayHourInterval, 2, false>
    {
        using T = TDWDayHourInterval;
        static constexpr std::array<TDWIntervalUnit, 2> FIELD_UNITS = { TDW_INTERVAL_DAY, TDW_INTERVAL_HOUR };
        static constexpr std::array<quarn_uint32 T::*, 2> MEMBERS = { &T::Day, &T::Hour };
        static constexpr std::array<quarn_uint32, 2> LIMITS = { TDWIntervalLayoutDetail::LEADING_LIMIT, 23 };
        static constexpr std::array<quarn_uint64, 2> UNITS = { 24, 1 };
        static constexpr const char* SEPARATORS = " ";
        static constexpr SupportErrorType ERROR = QU_ERR_INVALID_DAYHOUR_INTERVAL_VALUE;
        static constexpr const char* NAME = "TDWDayHourInterval";
    };

    template <>
    struct TDWIntervalLayout<TDWDayMinuteInterval> : TDWIntervalLayoutDetail::Layout<TDWDayMinuteInterval, 3, false>
    {
        using T = TDWDayMinuteInterval;
        static constexpr std::array<TDWIntervalUnit, 3> FIELD_UNITS = { TDW_INTERVAL_DAY, TDW_INTERVAL_HOUR, TDW_INTERVAL_MINUTE };
        static constexpr std::array<quarn_uint32 T::*, 3> MEMBERS = { &T::Day, &T::Hour, &T::Minute };
        static constexpr std::array<quarn_uint32, 3> LIMITS = { TDWIntervalLayoutDetail::LEADING_LIMIT, 23, 59 };
        static constexpr std::array<quarn_uint64, 3> UNITS = { 1440, 60, 1 };
        static constexpr const char* SEPARATORS = " :";
        static constexpr SupportErrorType ERROR = QU_ERR_INVALID_DAYMINUTE_INTERVAL_VALUE;
        static constexpr const char* NAME = "TDWDayMinuteInterval";
    };

    template <>
    struct TDWIntervalLayout<TDWHourMinuteInterval> : TDWIntervalLayoutDetail::Layout<TDWHourMinuteInterval, 2, false>
    {
        using T = TDWHourMinuteInterval;
        static constexpr std::array<TDWIntervalUnit, 2> FIELD_UNITS = { TDW_INTERVAL_HOUR, TDW_INTERVAL_MINUTE };
        static constexpr std::array<quarn_uint32 T::*, 2> MEMBERS = { &T::Hour, &T::Minute };
        static constexpr std::array<quarn_uint32, 2> LIMITS = { TDWIntervalLayoutDetail::LEADING_LIMIT, 59 };
        static constexpr std::array<quarn_uint64, 2> UNITS = { 60, 1 };
        static constexpr const char* SEPARATORS = ":";
        static constexpr SupportErrorType ERROR = QU_ERR_INVALID_HOURMINUTE_INTERVAL_VALUE;
        static constexpr const char* NAME = "TDWHourMinuteInterval";
    };

    template <>
    struct TDWIntervalLayout<TDWDaySecondInterval> : TDWIntervalLayoutDetail::Layout<TDWDaySecondInterval, 4, true>
    {
        using T = TDWDaySecondInterval;
        static constexpr std::array<TDWIntervalUnit, 4> FIELD_UNITS = { TDW_INTERVAL_DAY, TDW_INTERVAL_HOUR, TDW_INTERVAL_MINUTE, TDW_INTERVAL_SECOND };
        static constexpr std::array<quarn_uint32 T::*, 5> MEMBERS = { &T::Day, &T::Hour, &T::Minute, &T::Second, &T::Fraction };
        static constexpr std::array<quarn_uint32, 4> LIMITS = { TDWIntervalLayoutDetail::LEADING_LIMIT, 23, 59, 59 };
        static constexpr std::array<quarn_uint64, 4> UNITS = { 86400, 3600, 60, 1 };
        static constexpr const char* SEPARATORS = " ::.";
        static constexpr SupportErrorType ERROR = QU_ERR_INVALID_DAYSECOND_INTERVAL_VALUE;
        static constexpr const char* NAME = "TDWDaySecondInterval";
    };

    template <>
    struct TDWIntervalLayout<TDWHourSecondInterval> : TDWIntervalLayoutDetail::Layout<TDWHourSecondInterval, 3, true>
    {
        using T = TDWHourSecondInterval;
        static constexpr std::array<TDWIntervalUnit, 3> FIELD_UNITS = { TDW_INTERVAL_HOUR, TDW_INTERVAL_MINUTE, TDW_INTERVAL_SECOND };
        static constexpr std::array<quarn_uint32 T::*, 4> MEMBERS = { &T::Hour, &T::Minute, &T::Second, &T::Fraction };
        static constexpr std::array<quarn_uint32, 3> LIMITS = { TDWIntervalLayoutDetail::LEADING_LIMIT, 59, 59 };
        static constexpr std::array<quarn_uint64, 3> UNITS = { 3600, 60, 1 };
        static constexpr const char* SEPARATORS = "::.";
        static constexpr SupportErrorType ERROR = QU_ERR_INVALID_HOURSECOND_INTERVAL_VALUE;
        static constexpr const char* NAME = "TDWHourSecondInterval";
    };

    template <>
    struct TDWIntervalLayout<TDWMinuteSecondInterval> : TDWIntervalLayoutDetail::Layout<TDWMinuteSecondInterval, 2, true>
    {
        using T = TDWMinuteSecondInterval;
        static constexpr std::array<TDWIntervalUnit, 2> FIELD_UNITS = { TDW_INTERVAL_MINUTE, TDW_INTERVAL_SECOND };
        static constexpr std::array<quarn_uint32 T::*, 3> MEMBERS = { &T::Minute, &T::Second, &T::Fraction };
        static constexpr std::array<quarn_uint32, 2> LIMITS = { TDWIntervalLayoutDetail::LEADING_LIMIT, 59 };
        static constexpr std::array<quarn_uint64, 2> UNITS = { 60, 1 };
        static constexpr const char* SEPARATORS = ":.";
        static constexpr SupportErrorType ERROR = QU_ERR_INVALID_MINUTESECOND_INTERVAL_VALUE;
        static constexpr const char* NAME = "TDWMinuteSecondInterval";
    };

    template <>
    struct TDWIntervalLayout<TDWSecondInterval> : TDWIntervalLayoutDetail::Layout<TDWSecondInterval, 1, true>
    {
        using T = TDWSecondInterval;
        static constexpr std::array<TDWIntervalUnit, 1> FIELD_UNITS = { TDW_INTERVAL_SECOND };
        static constexpr std::array<quarn_uint32 T::*, 2> MEMBERS = { &T::Second, &T::Fraction };
        static constexpr std::array<quarn_uint32, 1> LIMITS = { TDWIntervalLayoutDetail::LEADING_LIMIT };
        static constexpr std::array<quarn_uint64, 1> UNITS = { 1 };
        static constexpr const char* SEPARATORS = ".";
        static constexpr SupportErrorType ERROR = QU_ERR_INVALID_SECOND_INTERVAL_VALUE;
        static constexpr const char* NAME = "TDWSecondInterval";
    };

    /// The fields of a value as a plain array (the fraction last when there is one).
    /// (The fields are reached by constant indices, so that each access is a
    /// plain load or store: the per-row arithmetic of the aggregates runs here.)
    template <typename T>
    std::array<quarn_uint32, TDWIntervalLayout<T>::FIELDS> GetIntervalFields(const T& in_value)
    {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<quarn_uint32, TDWIntervalLayout<T>::FIELDS>{ in_value.*(TDWIntervalLayout<T>::MEMBERS[I])... };
        }(std::make_index_sequence<TDWIntervalLayout<T>::FIELDS>());
    }

    template <typename T>
    void SetIntervalFields(T& io_value, const std::array<quarn_uint32, TDWIntervalLayout<T>::FIELDS>& in_fields)
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((io_value.*(TDWIntervalLayout<T>::MEMBERS[I]) = in_fields[I]), ...);
        }(std::make_index_sequence<TDWIntervalLayout<T>::FIELDS>());
    }

    /// Every field, the fraction included, is zero.
    template <typename T>
    bool IsIntervalZero(const T& in_value)
    {
        for (quarn_uint32 field : GetIntervalFields(in_value))
        {
            if (0 != field)
            {
                return false;
            }
        }
        return true;
    }

    /// The sign that counts: a zero is never negative.
    template <typename T>
    bool IsIntervalNegative(const T& in_value)
    {
        return in_value.IsNegative && !IsIntervalZero(in_value);
    }

    /// The whole-unit fields within their limits.
    template <typename T>
    bool AreIntervalFieldsValid(const std::array<quarn_uint32, TDWIntervalLayout<T>::FIELDS>& in_fields)
    {
        for (std::size_t i = 0; i < TDWIntervalLayout<T>::WHOLE; ++i)
        {
            if (in_fields[i] > TDWIntervalLayout<T>::LIMITS[i])
            {
                return false;
            }
        }
        return true;
    }

    /// The text form written without any test: a leading field of up to 64
    /// bits, the others with at least two digits, the fraction (when asked
    /// for with in_precision above 0) zero-filled to in_precision digits.
    quarn_string FormatIntervalText(
        bool in_isNegative,
        const quarn_uint64* in_whole,
        std::size_t in_wholeCount,
        const char* in_separators,
        bool in_writeFraction,
        quarn_uint32 in_fraction,
        quarn_uint16 in_precision);

    /// Throws a SupportException of the error type with the text as its one parameter.
    [[noreturn]] void ThrowIntervalError(SupportErrorType in_errorType, const quarn_string& in_text);

    /// Throws the structure's invalid-value error with the value's text form
    /// (the fraction, when there is one, with as many digits as it has).
    template <typename T>
    [[noreturn]] void ThrowInvalidInterval(bool in_isNegative, const quarn_uint64* in_whole, quarn_uint32 in_fraction)
    {
        using L = TDWIntervalLayout<T>;
        ThrowIntervalError(
            L::ERROR,
            FormatIntervalText(in_isNegative, in_whole, L::WHOLE, L::SEPARATORS, L::HAS_FRACTION && (0 != in_fraction),
                               in_fraction, NumberConverter::GetNumberOfDigits(in_fraction)));
    }

    /// The same for a value held in the structure.
    template <typename T>
    [[noreturn]] void ThrowInvalidInterval(const T& in_value)
    {
        using L = TDWIntervalLayout<T>;
        const auto fields = GetIntervalFields(in_value);
        std::array<quarn_uint64, L::WHOLE> whole{};
        for (std::size_t i = 0; i < L::WHOLE; ++i)
        {
            whole[i] = fields[i];
        }
        ThrowInvalidInterval<T>(IsIntervalNegative(in_value), whole.data(), L::HAS_FRACTION ? fields[L::WHOLE] : 0);
    }
}
}
