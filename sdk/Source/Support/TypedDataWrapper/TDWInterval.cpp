// The nine interval structures: construction, validity, order, sort keys,
// hashes and text forms, written once over the field layouts of
// TDWIntervalLayout.h and instantiated per structure. The arithmetic is in
// TDWIntervalArithmetic.cpp.
#include "TypedDataWrapper/TDWIntervalLayout.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "TypedDataWrapper/TDWValueSupport.h"

#include <charconv>
#include <cstring>

namespace Quarn
{
namespace Support
{
namespace TDWIntervalTextDetail
{
    void AppendDecimal(quarn_string& io_text, quarn_uint64 in_value, std::size_t in_minDigits)
    {
        char digits[24];
        const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), in_value);
        const std::size_t count = static_cast<std::size_t>(result.ptr - digits);
        if (count < in_minDigits)
        {
            io_text.append(in_minDigits - count, '0');
        }
        io_text.append(digits, count);
    }

    /// The assertions of the sort-key paths name the structure.
    void AssertKeyArgument(bool in_condition, const char* in_function, const char* in_text, const char* in_name)
    {
        if (!in_condition)
        {
            const quarn_string condition = FormatString(in_text, in_name);
            quarn_abort(in_function, __FILE__, __LINE__, "Assertion Failed: %s", condition.c_str());
        }
    }

    /// Fields read from slices of a text: field 0 before the first position,
    /// field k between positions k-1 and k, the last after the last position.
    void ReadSlices(const char* in_source, quarn_size_t in_length, const quarn_size_t* in_indices, quarn_size_t in_count,
                    quarn_uint32* const* out_fields, quarn_size_t in_fieldCount)
    {
        QUARN_ASSERT(in_source);
        QUARN_ASSERT(in_indices || (0 == in_count));
        QUARN_ASSERT(in_fieldCount > in_count);
        quarn_size_t start = 0;
        for (quarn_size_t k = 0; k <= in_count; ++k)
        {
            const quarn_size_t end = (k < in_count) ? in_indices[k] : in_length;
            QUARN_ASSERT((start <= end) && (end <= in_length));
            *out_fields[k] = NumberConverter::ConvertStringToUInt32(in_source + start, end - start, true);
            start = end + 1;
        }
        for (quarn_size_t k = in_count + 1; k < in_fieldCount; ++k)
        {
            *out_fields[k] = 0;
        }
    }

    /// Text entry shared by the nine structures; see the structures' Set.
    template <typename T>
    void SetIntervalText(T& io_value, const char* in_value, quarn_size_t in_length, quarn_uint32 in_leadingPrecision,
                         quarn_uint32 in_fractionalPrecision, bool in_throwOnError)
    {
        using L = TDWIntervalLayout<T>;
        QUARN_ASSERT(in_value);

        io_value.IsNegative = false;
        const char* text = in_value;
        quarn_size_t length = in_length;
        if ((0 != length) && ('-' == text[0]))
        {
            io_value.IsNegative = true;
            ++text;
            --length;
        }
        else if ((0 != length) && ('+' == text[0]))
        {
            ++text;
            --length;
        }

        const quarn_size_t separatorCount = std::strlen(L::SEPARATORS);
        quarn_size_t positions[L::FIELDS] = {};
        quarn_size_t found = 0;
        for (quarn_size_t i = 0; (i < length) && (found < separatorCount) && ('\0' != text[i]); ++i)
        {
            if (text[i] == L::SEPARATORS[found])
            {
                positions[found++] = i;
            }
        }

        std::array<quarn_uint32, L::FIELDS> fields{};
        bool wellFormed = (found >= L::WHOLE - 1);
        if (wellFormed)
        {
            try
            {
                quarn_uint32* targets[L::FIELDS];
                for (std::size_t i = 0; i < L::FIELDS; ++i)
                {
                    targets[i] = &fields[i];
                }
                ReadSlices(text, length, positions, found, targets, L::FIELDS);
            }
            catch (const ErrorException&)
            {
                wellFormed = false;
            }
        }

        SupportErrorType failure = QU_ERR_MIN;
        quarn_string parameter;
        if (!wellFormed)
        {
            failure = L::ERROR;
            parameter.assign(text, length);
        }
        else if (fields[0] >= Pow10(in_leadingPrecision))
        {
            failure = QU_ERR_LEADING_PRECISION_EXCEEDED;
            parameter = FormatString("%u", static_cast<unsigned>(in_leadingPrecision));
        }
        else if (L::HAS_FRACTION && (found == separatorCount))
        {
            const quarn_size_t digits = length - positions[found - 1] - 1;
            // A scale beyond 32 bits only happens above the largest precision.
            const unsigned __int128 scaled =
                (digits < in_fractionalPrecision)
                    ? static_cast<unsigned __int128>(fields[L::WHOLE]) * Pow10(static_cast<quarn_uint64>(in_fractionalPrecision - digits))
                    : fields[L::WHOLE];
            if ((digits > in_fractionalPrecision) || (scaled > 0xFFFFFFFFu))
            {
                failure = QU_ERR_FRACTIONAL_PRECISION_EXCEEDED;
                parameter = FormatString("%u", static_cast<unsigned>(in_fractionalPrecision));
            }
            else
            {
                fields[L::WHOLE] = static_cast<quarn_uint32>(scaled);
            }
        }
        if ((QU_ERR_MIN == failure) && in_throwOnError && !AreIntervalFieldsValid<T>(fields))
        {
            failure = L::ERROR;
            if (1 == L::FIELDS)
            {
                const quarn_uint64 whole = fields[0];
                parameter = FormatIntervalText(io_value.IsNegative && (0 != whole), &whole, 1, "", false, 0, 0);
            }
            else
            {
                parameter.assign(text, length);
            }
        }

        if (QU_ERR_MIN != failure)
        {
            if (in_throwOnError)
            {
                ThrowIntervalError(failure, parameter);
            }
            fields.fill(0xFFFFFFFFu);
            SetIntervalFields(io_value, fields);
            return;
        }
        SetIntervalFields(io_value, fields);
        if (IsIntervalZero(io_value))
        {
            io_value.IsNegative = false;
        }
    }

    template <typename T>
    quarn_string IntervalToString(const T& in_value, quarn_uint16 in_precision, bool in_keepZeroFraction)
    {
        using L = TDWIntervalLayout<T>;
        const auto fields = GetIntervalFields(in_value);
        if (!AreIntervalFieldsValid<T>(fields))
        {
            QUARN_THROW_INVALID_OPERATION("ToString");
        }
        const quarn_uint32 fraction = L::HAS_FRACTION ? fields[L::WHOLE] : 0;
        if ((0 != fraction) && (NumberConverter::GetNumberOfDigits(fraction) > in_precision))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        std::array<quarn_uint64, L::WHOLE> whole{};
        for (std::size_t i = 0; i < L::WHOLE; ++i)
        {
            whole[i] = fields[i];
        }
        const bool writeFraction = L::HAS_FRACTION && (in_precision > 0) && ((0 != fraction) || in_keepZeroFraction);
        return FormatIntervalText(IsIntervalNegative(in_value), whole.data(), L::WHOLE, L::SEPARATORS, writeFraction,
                                  fraction, in_precision);
    }

    template <typename T>
    quarn_string IntervalToString(const T& in_value)
    {
        const quarn_uint32 fraction = GetIntervalFields(in_value)[TDWIntervalLayout<T>::FIELDS - 1];
        return IntervalToString(in_value, TDWIntervalLayout<T>::HAS_FRACTION ? NumberConverter::GetNumberOfDigits(fraction) : 0, false);
    }

    /// The field constructors: the fields as passed, tested, and a zero made positive.
    template <typename T>
    void ConstructInterval(T& io_value)
    {
        if (!io_value.IsValid())
        {
            ThrowInvalidInterval(io_value);
        }
        if (IsIntervalZero(io_value))
        {
            io_value.IsNegative = false;
        }
    }

    template <typename T>
    void ReadIntervalSortKey(T& io_value, const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool in_validate)
    {
        using L = TDWIntervalLayout<T>;
        AssertKeyArgument(nullptr != in_sortkeyBuffer, __func__, "in_sortkeyBuffer%.0s", L::NAME);
        AssertKeyArgument(T::SORTKEY_LENGTH == in_length, __func__, "in_length == %s::SORTKEY_LENGTH", L::NAME);
        const bool isNegative = (0 == in_sortkeyBuffer[0]);
        std::array<quarn_uint32, L::FIELDS> fields{};
        for (std::size_t i = 0; i < L::FIELDS; ++i)
        {
            const quarn_uint32 stored = TDWValueSupport::GetBigEndian32(in_sortkeyBuffer + 1 + 4 * i);
            fields[i] = isNegative ? ~stored : stored;
        }
        SetIntervalFields(io_value, fields);
        io_value.IsNegative = isNegative && !IsIntervalZero(io_value);
        if (in_validate && !io_value.IsValid())
        {
            ThrowInvalidInterval(io_value);
        }
    }
}

    namespace itd = TDWIntervalTextDetail;

    quarn_uint64 Pow10(quarn_uint8 in_exponent)
    {
        return Pow10(static_cast<quarn_uint32>(in_exponent));
    }

    quarn_uint64 Pow10(quarn_uint64 in_exponent)
    {
        return Pow10(static_cast<quarn_uint32>((in_exponent < 19) ? in_exponent : 19));
    }

    quarn_uint32 AddFracSecs(quarn_uint32 in_first, quarn_uint32 in_second, quarn_int16 in_precision, quarn_uint64& io_count)
    {
        QUARN_ASSERT((in_precision >= 0) && (in_precision <= TDW_INTERVAL_MAX_FRACTION_PRECISION));
        const quarn_uint64 unit = Pow10(static_cast<quarn_uint32>(in_precision));
        const quarn_uint64 sum = static_cast<quarn_uint64>(in_first) + in_second;
        io_count += sum / unit;
        return static_cast<quarn_uint32>(sum % unit);
    }

    void ConvertSlices(const char* in_source, quarn_size_t in_length, const quarn_size_t* in_indices, quarn_size_t in_count,
                       quarn_uint32* out_field0, quarn_uint32* out_field1)
    {
        quarn_uint32* const fields[] = { out_field0, out_field1 };
        itd::ReadSlices(in_source, in_length, in_indices, in_count, fields, 2);
    }

    void ConvertSlices(const char* in_source, quarn_size_t in_length, const quarn_size_t* in_indices, quarn_size_t in_count,
                       quarn_uint32* out_field0, quarn_uint32* out_field1, quarn_uint32* out_field2)
    {
        quarn_uint32* const fields[] = { out_field0, out_field1, out_field2 };
        itd::ReadSlices(in_source, in_length, in_indices, in_count, fields, 3);
    }

    void ConvertSlices(const char* in_source, quarn_size_t in_length, const quarn_size_t* in_indices, quarn_size_t in_count,
                       quarn_uint32* out_field0, quarn_uint32* out_field1, quarn_uint32* out_field2,
                       quarn_uint32* out_field3)
    {
        quarn_uint32* const fields[] = { out_field0, out_field1, out_field2, out_field3 };
        itd::ReadSlices(in_source, in_length, in_indices, in_count, fields, 4);
    }

    void ConvertSlices(const char* in_source, quarn_size_t in_length, const quarn_size_t* in_indices, quarn_size_t in_count,
                       quarn_uint32* out_field0, quarn_uint32* out_field1, quarn_uint32* out_field2,
                       quarn_uint32* out_field3, quarn_uint32* out_field4)
    {
        quarn_uint32* const fields[] = { out_field0, out_field1, out_field2, out_field3, out_field4 };
        itd::ReadSlices(in_source, in_length, in_indices, in_count, fields, 5);
    }

    quarn_string FormatIntervalText(
        bool in_isNegative,
        const quarn_uint64* in_whole,
        std::size_t in_wholeCount,
        const char* in_separators,
        bool in_writeFraction,
        quarn_uint32 in_fraction,
        quarn_uint16 in_precision)
    {
        quarn_string text;
        if (in_isNegative)
        {
            text += '-';
        }
        itd::AppendDecimal(text, in_whole[0], 1);
        for (std::size_t i = 1; i < in_wholeCount; ++i)
        {
            text += in_separators[i - 1];
            itd::AppendDecimal(text, in_whole[i], 2);
        }
        if (in_writeFraction)
        {
            text += in_separators[in_wholeCount - 1];
            itd::AppendDecimal(text, in_fraction, in_precision);
        }
        return text;
    }

    void ThrowIntervalError(SupportErrorType in_errorType, const quarn_string& in_text)
    {
        TDWValueSupport::Throw(in_errorType, in_text);
    }

    template <typename T>
    bool TDWIntervalBase<T>::IsValid() const
    {
        return AreIntervalFieldsValid<T>(GetIntervalFields(static_cast<const T&>(*this)));
    }

    template <typename T>
    bool TDWIntervalBase<T>::IsZero() const
    {
        return IsIntervalZero(static_cast<const T&>(*this));
    }

    template <typename T>
    bool TDWIntervalBase<T>::GetWholeField(TDWIntervalUnit in_unit, quarn_int32& out_value) const
    {
        using L = TDWIntervalLayout<T>;
        const T& value = static_cast<const T&>(*this);
        for (std::size_t i = 0; i < L::WHOLE; ++i)
        {
            if constexpr (!std::is_same_v<T, TDWSingleFieldInterval>)
            {
                if (L::FIELD_UNITS[i] != in_unit)
                {
                    continue;
                }
            }
            const quarn_int32 field = static_cast<quarn_int32>(value.*(L::MEMBERS[i]));
            out_value = value.IsNegative ? -field : field;
            return true;
        }
        return false;
    }

    template <typename T>
    quarn_size_t TDWIntervalBase<T>::GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const
    {
        using L = TDWIntervalLayout<T>;
        itd::AssertKeyArgument(nullptr != io_buffer, __func__, "io_buffer%.0s", L::NAME);
        itd::AssertKeyArgument(in_length >= T::SORTKEY_LENGTH, __func__, "in_length >= %s::SORTKEY_LENGTH", L::NAME);
        const T& value = static_cast<const T&>(*this);
        const bool isNegative = IsIntervalNegative(value);
        io_buffer[0] = isNegative ? 0 : 1;
        const auto fields = GetIntervalFields(value);
        for (std::size_t i = 0; i < fields.size(); ++i)
        {
            TDWValueSupport::PutBigEndian32(io_buffer + 1 + 4 * i, isNegative ? ~fields[i] : fields[i]);
        }
        return T::SORTKEY_LENGTH;
    }

    template <typename T>
    T& TDWIntervalBase<T>::operator-()
    {
        T& value = static_cast<T&>(*this);
        value.IsNegative = !value.IsNegative && !IsIntervalZero(value);
        return value;
    }

    template <typename T>
    bool TDWIntervalBase<T>::operator==(const TDWIntervalBase& in_other) const
    {
        const T& value = static_cast<const T&>(*this);
        const T& other = static_cast<const T&>(in_other);
        return (IsIntervalNegative(value) == IsIntervalNegative(other)) &&
               (GetIntervalFields(value) == GetIntervalFields(other));
    }

    template <typename T>
    bool TDWIntervalBase<T>::operator!=(const T& in_other) const
    {
        return !(*this == in_other);
    }

    template <typename T>
    bool TDWIntervalBase<T>::operator<(const T& in_other) const
    {
        const T& value = static_cast<const T&>(*this);
        const bool isNegative = IsIntervalNegative(value);
        if (isNegative != IsIntervalNegative(in_other))
        {
            return isNegative;
        }
        // Both negative: the larger magnitude is the lesser value.
        return isNegative ? (GetIntervalFields(in_other) < GetIntervalFields(value))
                          : (GetIntervalFields(value) < GetIntervalFields(in_other));
    }

    template <typename T>
    bool TDWIntervalBase<T>::operator<=(const T& in_other) const
    {
        return !(in_other < static_cast<const T&>(*this));
    }

    template <typename T>
    bool TDWIntervalBase<T>::operator>(const T& in_other) const
    {
        return in_other < static_cast<const T&>(*this);
    }

    template <typename T>
    bool TDWIntervalBase<T>::operator>=(const T& in_other) const
    {
        return !(*this < in_other);
    }

    template <typename T>
    quarn_uint64 TDWIntervalBase<T>::Hash(const T& in_value, quarn_uint32 in_seed)
    {
        using L = TDWIntervalLayout<T>;
        quarn_uint8 bytes[4 * L::FIELDS + 1];
        const auto fields = GetIntervalFields(in_value);
        for (std::size_t i = 0; i < fields.size(); ++i)
        {
            TDWValueSupport::PutLittleEndian32(bytes + 4 * i, fields[i]);
        }
        bytes[4 * L::FIELDS] = IsIntervalNegative(in_value) ? 1 : 0;
        return DSIBinaryHasher::Hash(bytes, sizeof(bytes), in_seed);
    }

    template struct TDWIntervalBase<TDWSingleFieldInterval>;
    template struct TDWIntervalBase<TDWYearMonthInterval>;
    template struct TDWIntervalBase<TDWDayHourInterval>;
    template struct TDWIntervalBase<TDWDayMinuteInterval>;
    template struct TDWIntervalBase<TDWHourMinuteInterval>;
    template struct TDWIntervalBase<TDWDaySecondInterval>;
    template struct TDWIntervalBase<TDWHourSecondInterval>;
    template struct TDWIntervalBase<TDWMinuteSecondInterval>;
    template struct TDWIntervalBase<TDWSecondInterval>;

    // The members of each structure: thin shells over the shared code above.

    TDWSingleFieldInterval::TDWSingleFieldInterval(quarn_uint32 in_value, bool in_isNegative) :
        Value(in_value), IsNegative(in_isNegative)
    {
        itd::ConstructInterval(*this);
    }

    TDWYearMonthInterval::TDWYearMonthInterval(quarn_uint32 in_year, quarn_uint32 in_month, bool in_isNegative) :
        Year(in_year), Month(in_month), IsNegative(in_isNegative)
    {
        itd::ConstructInterval(*this);
    }

    TDWDayHourInterval::TDWDayHourInterval(quarn_uint32 in_day, quarn_uint32 in_hour, bool in_isNegative) :
        Day(in_day), Hour(in_hour), IsNegative(in_isNegative)
    {
        itd::ConstructInterval(*this);
    }

    TDWDayMinuteInterval::TDWDayMinuteInterval(quarn_uint32 in_day, quarn_uint32 in_hour, quarn_uint32 in_minute,
                                               bool in_isNegative) :
        Day(in_day), Hour(in_hour), Minute(in_minute), IsNegative(in_isNegative)
    {
        itd::ConstructInterval(*this);
    }

    TDWHourMinuteInterval::TDWHourMinuteInterval(quarn_uint32 in_hour, quarn_uint32 in_minute, bool in_isNegative) :
        Hour(in_hour), Minute(in_minute), IsNegative(in_isNegative)
    {
        itd::ConstructInterval(*this);
    }

    TDWDaySecondInterval::TDWDaySecondInterval(quarn_uint32 in_day, quarn_uint32 in_hour, quarn_uint32 in_minute,
                                               quarn_uint32 in_second, quarn_uint32 in_fraction, bool in_isNegative) :
        Day(in_day), Hour(in_hour), Minute(in_minute), Second(in_second), Fraction(in_fraction), IsNegative(in_isNegative)
    {
        itd::ConstructInterval(*this);
    }

    TDWHourSecondInterval::TDWHourSecondInterval(quarn_uint32 in_hour, quarn_uint32 in_minute, quarn_uint32 in_second,
                                                 quarn_uint32 in_fraction, bool in_isNegative) :
        Hour(in_hour), Minute(in_minute), Second(in_second), Fraction(in_fraction), IsNegative(in_isNegative)
    {
        itd::ConstructInterval(*this);
    }

    TDWMinuteSecondInterval::TDWMinuteSecondInterval(quarn_uint32 in_minute, quarn_uint32 in_second,
                                                     quarn_uint32 in_fraction, bool in_isNegative) :
        Minute(in_minute), Second(in_second), Fraction(in_fraction), IsNegative(in_isNegative)
    {
        itd::ConstructInterval(*this);
    }

    TDWSecondInterval::TDWSecondInterval(quarn_uint32 in_second, quarn_uint32 in_fraction, bool in_isNegative) :
        Second(in_second), Fraction(in_fraction), IsNegative(in_isNegative)
    {
        itd::ConstructInterval(*this);
    }

#define QUARN_INTERVAL_SHELLS(Interval)                                                                          \
    void Interval::ReadSortKey(const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool in_validate)    \
    {                                                                                                            \
        itd::ReadIntervalSortKey(*this, in_sortkeyBuffer, in_length, in_validate);                               \
    }

#define QUARN_WHOLE_INTERVAL_SHELLS(Interval)                                                                    \
    QUARN_INTERVAL_SHELLS(Interval)                                                                              \
    Interval::Interval(const quarn_wstring& in_value, quarn_uint32 in_leadingFieldPrecision, bool in_throwOnError) \
        : Interval()                                                                                             \
    {                                                                                                            \
        const quarn_string text = TDWValueSupport::ToUtf8(in_value);                                             \
        Set(text.data(), text.size(), in_leadingFieldPrecision, in_throwOnError);                                \
    }                                                                                                            \
    void Interval::Set(const char* in_value, quarn_size_t in_length, quarn_uint32 in_leadingFieldPrecision,      \
                       bool in_throwOnError)                                                                     \
    {                                                                                                            \
        itd::SetIntervalText(*this, in_value, in_length, in_leadingFieldPrecision, 0, in_throwOnError);          \
    }                                                                                                            \
    quarn_string Interval::ToString() const                                                                      \
    {                                                                                                            \
        return itd::IntervalToString(*this, 0, false);                                                           \
    }

#define QUARN_FRACTIONAL_INTERVAL_SHELLS(Interval)                                                               \
    QUARN_INTERVAL_SHELLS(Interval)                                                                              \
    Interval::Interval(const quarn_wstring& in_value, quarn_uint32 in_leadingPrecision,                          \
                       quarn_uint32 in_fractionalPrecision, bool in_throwOnError)                                \
        : Interval()                                                                                             \
    {                                                                                                            \
        const quarn_string text = TDWValueSupport::ToUtf8(in_value);                                             \
        Set(text.data(), text.size(), in_leadingPrecision, in_fractionalPrecision, in_throwOnError);             \
    }                                                                                                            \
    void Interval::Set(const char* in_value, quarn_size_t in_length, quarn_uint32 in_leadingPrecision,           \
                       quarn_uint32 in_fractionalPrecision, bool in_throwOnError)                                \
    {                                                                                                            \
        itd::SetIntervalText(*this, in_value, in_length, in_leadingPrecision, in_fractionalPrecision,           \
                             in_throwOnError);                                                                   \
    }                                                                                                            \
    quarn_string Interval::ToString(quarn_uint16 in_precision, bool in_keepZeroFraction) const                  \
    {                                                                                                            \
        return itd::IntervalToString(*this, in_precision, in_keepZeroFraction);                                  \
    }                                                                                                            \
    quarn_string Interval::ToString() const                                                                      \
    {                                                                                                            \
        return itd::IntervalToString(*this);                                                                     \
    }

    QUARN_WHOLE_INTERVAL_SHELLS(TDWSingleFieldInterval)
    QUARN_WHOLE_INTERVAL_SHELLS(TDWYearMonthInterval)
    QUARN_WHOLE_INTERVAL_SHELLS(TDWDayHourInterval)
    QUARN_WHOLE_INTERVAL_SHELLS(TDWDayMinuteInterval)
    QUARN_WHOLE_INTERVAL_SHELLS(TDWHourMinuteInterval)
    QUARN_FRACTIONAL_INTERVAL_SHELLS(TDWDaySecondInterval)
    QUARN_FRACTIONAL_INTERVAL_SHELLS(TDWHourSecondInterval)
    QUARN_FRACTIONAL_INTERVAL_SHELLS(TDWMinuteSecondInterval)
    QUARN_FRACTIONAL_INTERVAL_SHELLS(TDWSecondInterval)

#undef QUARN_FRACTIONAL_INTERVAL_SHELLS
#undef QUARN_WHOLE_INTERVAL_SHELLS
#undef QUARN_INTERVAL_SHELLS

    bool TDWSingleFieldInterval::IsValid(quarn_uint32 in_value)
    {
        return in_value <= 999999999u;
    }

    bool TDWYearMonthInterval::IsValid(quarn_uint32 in_year, quarn_uint32 in_month)
    {
        return (in_year <= 999999999u) && (in_month <= 11);
    }

    bool TDWDayHourInterval::IsValid(quarn_uint32 in_day, quarn_uint32 in_hour)
    {
        return (in_day <= 999999999u) && (in_hour <= 23);
    }

    bool TDWDayMinuteInterval::IsValid(quarn_uint32 in_day, quarn_uint32 in_hour, quarn_uint32 in_minute)
    {
        return (in_day <= 999999999u) && (in_hour <= 23) && (in_minute <= 59);
    }

    bool TDWHourMinuteInterval::IsValid(quarn_uint32 in_hour, quarn_uint32 in_minute)
    {
        return (in_hour <= 999999999u) && (in_minute <= 59);
    }

    bool TDWDaySecondInterval::IsValid(quarn_uint32 in_day, quarn_uint32 in_hour, quarn_uint32 in_minute,
                                       quarn_uint32 in_second, quarn_uint32 in_fraction)
    {
        return (in_day <= 999999999u) && (in_hour <= 23) && (in_minute <= 59) && (in_second <= 59) &&
               (in_fraction <= 999999999u);
    }

    bool TDWHourSecondInterval::IsValid(quarn_uint32 in_hour, quarn_uint32 in_minute, quarn_uint32 in_second,
                                        quarn_uint32 in_fraction)
    {
        return (in_hour <= 999999999u) && (in_minute <= 59) && (in_second <= 59) && (in_fraction <= 999999999u);
    }

    bool TDWMinuteSecondInterval::IsValid(quarn_uint32 in_minute, quarn_uint32 in_second, quarn_uint32 in_fraction)
    {
        return (in_minute <= 999999999u) && (in_second <= 59) && (in_fraction <= 999999999u);
    }

    bool TDWSecondInterval::IsValid(quarn_uint32 in_second, quarn_uint32 in_fraction)
    {
        return (in_second <= 999999999u) && (in_fraction <= 999999999u);
    }
}
}
