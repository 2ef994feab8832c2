// TDWTime: text, second arithmetic, order, sort key and hash of times of day.
// The second arithmetic is straight 64-bit integer work without a loop:
// whole days of the duration are split off first so no sum can overflow.
#include "Support/TypedDataWrapper/TDWTime.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/QuarnAssert.h"
#include "TypedDataWrapper/TDWValueSupport.h"

#include <tuple>

namespace Quarn
{
namespace Support
{
    namespace TDWTimeDetail
    {
        const quarn_int64 NANOS_PER_SECOND = 1000000000;
        const quarn_int64 SECONDS_PER_DAY = 86400;

        quarn_int64 FloorDiv(quarn_int64 in_value, quarn_int64 in_divisor)
        {
            const quarn_int64 quotient = in_value / in_divisor;
            return ((in_value % in_divisor) < 0) ? quotient - 1 : quotient;
        }
    }

    namespace ttd = TDWTimeDetail;
    namespace tvs = TDWValueSupport;

    TDWTime::TDWTime() : Hour(0), Minute(0), Second(0), Fraction(0)
    {
    }

    TDWTime::TDWTime(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second, quarn_uint32 in_fraction) :
        Hour(in_hour), Minute(in_minute), Second(in_second), Fraction(in_fraction)
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATETIME_VALUE);
        }
    }

    TDWTime::TDWTime(const quarn_wstring& in_value, bool in_throwOnError) : TDWTime()
    {
        tvs::SetFromText(*this, QU_ERR_INVALID_TIME_VALUE, in_throwOnError, in_value);
    }

    TDWTime::TDWTime(const quarn_uint8* in_sortkeyBuffer, quarn_size_t in_length, bool in_validate)
    {
        QUARN_ASSERT(in_sortkeyBuffer);
        QUARN_ASSERT(in_length == TDWTime::SORTKEY_LENGTH);
        Hour = tvs::GetBigEndian16(in_sortkeyBuffer);
        Minute = tvs::GetBigEndian16(in_sortkeyBuffer + 2);
        Second = tvs::GetBigEndian16(in_sortkeyBuffer + 4);
        Fraction = tvs::GetBigEndian32(in_sortkeyBuffer + 6);
        if (in_validate && !IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_TIME_VALUE, reinterpret_cast<const char*>(in_sortkeyBuffer), in_length);
        }
    }

    void TDWTime::SetInvalid()
    {
        Hour = 65535;
        Minute = 65535;
        Second = 65535;
        Fraction = 4294967295u;
    }

    void TDWTime::Set(const quarn_wstring& in_value, bool in_throwOnError)
    {
        const quarn_string text = tvs::ToUtf8(in_value);
        Set(text.data(), text.size(), in_throwOnError);
    }

    void TDWTime::Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError)
    {
        const tvs::TimeSyntaxResult result = tvs::ParseTimeOfDay(in_value, in_length, Hour, Minute, Second, Fraction);
        if (tvs::TIME_SYNTAX_OK == result)
        {
            return;
        }
        if (in_throwOnError)
        {
            tvs::Throw(
                (tvs::TIME_SYNTAX_BAD_FORMAT == result) ? QU_ERR_INVALID_TIME_FORMAT : QU_ERR_INVALID_TIME_VALUE,
                in_value,
                in_length);
        }
        SetInvalid();
    }

    bool TDWTime::IsValid() const
    {
        return IsValid(Hour, Minute, Second, Fraction);
    }

    bool TDWTime::IsValid(quarn_uint16 in_hour, quarn_uint16 in_minute, quarn_uint16 in_second, quarn_uint32 in_fraction)
    {
        return (in_hour <= 23) && (in_minute <= 59) && (in_second <= 61) && (in_fraction <= 999999999u);
    }

    quarn_string TDWTime::ToString(quarn_uint16 in_precision, bool in_keepZeroFraction) const
    {
        if (!IsValid())
        {
            QUARN_THROW_INVALID_OPERATION("ToString");
        }
        if (in_precision > 9)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        if ((in_precision > 0) && ((0 != Fraction) || in_keepZeroFraction))
        {
            quarn_string text = FormatString("%.2u:%.2u:%.2u.%.*u", static_cast<unsigned>(Hour),
                                             static_cast<unsigned>(Minute), static_cast<unsigned>(Second), 9,
                                             static_cast<unsigned>(Fraction));
            text.resize(9 + in_precision);
            return text;
        }
        return FormatString("%.2u:%.2u:%.2u", static_cast<unsigned>(Hour), static_cast<unsigned>(Minute),
                            static_cast<unsigned>(Second));
    }

    TDWTime TDWTime::AddSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds, quarn_int64& out_days) const
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_TIMESTAMP_VALUE,
                       FormatString("%.2u:%.2u:%.2u", static_cast<unsigned>(Hour), static_cast<unsigned>(Minute),
                                    static_cast<unsigned>(Second)));
        }
        if (in_nanoseconds > 999999999u)
        {
            tvs::Throw(QU_ERR_FRACTIONAL_PRECISION_EXCEEDED, FormatString("%u", static_cast<unsigned>(in_nanoseconds)));
        }
        const quarn_int64 fractionSum = (in_seconds >= 0)
                                            ? static_cast<quarn_int64>(Fraction) + in_nanoseconds
                                            : static_cast<quarn_int64>(Fraction) - in_nanoseconds;
        const quarn_int64 carry = ttd::FloorDiv(fractionSum, ttd::NANOS_PER_SECOND);
        const quarn_uint32 fraction = static_cast<quarn_uint32>(fractionSum - carry * ttd::NANOS_PER_SECOND);

        const quarn_int64 wholeDays = in_seconds / ttd::SECONDS_PER_DAY;
        const quarn_int64 restSeconds = in_seconds % ttd::SECONDS_PER_DAY;
        const quarn_int64 total = static_cast<quarn_int64>(Hour) * 3600 + static_cast<quarn_int64>(Minute) * 60 +
                                  Second + restSeconds + carry;
        const quarn_int64 days = ttd::FloorDiv(total, ttd::SECONDS_PER_DAY);
        const quarn_int64 secondOfDay = total - days * ttd::SECONDS_PER_DAY;

        out_days = wholeDays + days;
        return TDWTime(static_cast<quarn_uint16>(secondOfDay / 3600),
                       static_cast<quarn_uint16>((secondOfDay % 3600) / 60),
                       static_cast<quarn_uint16>(secondOfDay % 60),
                       fraction);
    }

    TDWTime TDWTime::AddSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds) const
    {
        quarn_int64 days = 0;
        return AddSeconds(in_seconds, in_nanoseconds, days);
    }

    TDWTime TDWTime::SubtractSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds, quarn_int64& out_days) const
    {
        if (QUARN_INT64_MIN != in_seconds)
        {
            return AddSeconds(-in_seconds, in_nanoseconds, out_days);
        }
        // 2^63 seconds forward has no 64-bit count: one second less, then one more.
        quarn_int64 firstDays = 0;
        quarn_int64 secondDays = 0;
        const TDWTime moved = AddSeconds(QUARN_INT64_MAX, in_nanoseconds, firstDays).AddSeconds(1, 0, secondDays);
        out_days = firstDays + secondDays;
        return moved;
    }

    TDWTime TDWTime::SubtractSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds) const
    {
        quarn_int64 days = 0;
        return SubtractSeconds(in_seconds, in_nanoseconds, days);
    }

    bool TDWTime::operator==(const TDWTime& in_other) const
    {
        return std::tie(Hour, Minute, Second, Fraction) == std::tie(in_other.Hour, in_other.Minute, in_other.Second, in_other.Fraction);
    }

    bool TDWTime::operator<(const TDWTime& in_other) const
    {
        return std::tie(Hour, Minute, Second, Fraction) < std::tie(in_other.Hour, in_other.Minute, in_other.Second, in_other.Fraction);
    }

    quarn_size_t TDWTime::GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const
    {
        QUARN_ASSERT(io_buffer);
        QUARN_ASSERT(in_length >= TDWTime::SORTKEY_LENGTH);
        tvs::PutBigEndian16(io_buffer, Hour);
        tvs::PutBigEndian16(io_buffer + 2, Minute);
        tvs::PutBigEndian16(io_buffer + 4, Second);
        tvs::PutBigEndian32(io_buffer + 6, Fraction);
        return SORTKEY_LENGTH;
    }

    quarn_uint64 TDWTime::Hash(const TDWTime& in_value, quarn_uint32 in_seed)
    {
        quarn_uint8 bytes[6];
        tvs::PutLittleEndian16(bytes, in_value.Hour);
        tvs::PutLittleEndian16(bytes + 2, in_value.Minute);
        tvs::PutLittleEndian16(bytes + 4, in_value.Second);
        return DSIBinaryHasher::Hash(bytes, sizeof(bytes), in_seed);
    }
}
}
