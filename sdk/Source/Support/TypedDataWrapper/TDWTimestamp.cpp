// TDWTimestamp: text in both directions, calendar and clock arithmetic
// through TDWDate and TDWTime, order, sort key and hash of timestamps.
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "TypedDataWrapper/TDWValueSupport.h"
#include "quarn_localtime.h"

#include <cstring>
#include <ctime>
#include <tuple>

namespace Quarn
{
namespace Support
{
    namespace TDWTimestampDetail
    {
        // 10^(9 - p): the divisor that keeps the first p of nine fraction digits.
        const quarn_uint32 s_fractionDivisors[10] = { 1000000000u, 100000000u, 10000000u, 1000000u, 100000u,
                                                      10000u,      1000u,      100u,      10u,      1u };

        // Today's date in UTC, the zone timestamps are read and written in.
        void GetToday(quarn_int16& out_year, quarn_uint16& out_month, quarn_uint16& out_day)
        {
            const std::time_t now = std::time(nullptr);
            std::tm currentTime {};
            quarn_gmtime(now, &currentTime);
            QUARN_ASSERT((currentTime.tm_year + 1900) <= QUARN_UINT16_MAX);
            QUARN_ASSERT((currentTime.tm_mon >= 0) && (currentTime.tm_mon <= 11));
            QUARN_ASSERT((currentTime.tm_mday >= 1) && (currentTime.tm_mday <= 31));
            out_year = static_cast<quarn_int16>(currentTime.tm_year + 1900);
            out_month = static_cast<quarn_uint16>(currentTime.tm_mon + 1);
            out_day = static_cast<quarn_uint16>(currentTime.tm_mday);
        }

        // The time of day into the time fields; a failure reports the time part.
        bool ParseTimePart(
            TDWTimestamp& io_value,
            const char* in_text,
            quarn_size_t in_length,
            TDWValueSupport::ParseFailure& out_failure)
        {
            const TDWValueSupport::TimeSyntaxResult result = TDWValueSupport::ParseTimeOfDay(
                in_text, in_length, io_value.Hour, io_value.Minute, io_value.Second, io_value.Fraction);
            if (TDWValueSupport::TIME_SYNTAX_OK == result)
            {
                return true;
            }
            out_failure = { (TDWValueSupport::TIME_SYNTAX_BAD_FORMAT == result) ? QU_ERR_INVALID_TIMESTAMP_FORMAT
                                                                                : QU_ERR_INVALID_TIMESTAMP_VALUE,
                            in_text,
                            in_length };
            return false;
        }

        // Parses into the fields; false with the failure to report.
        bool ParseTimestamp(
            TDWTimestamp& io_value,
            const char* in_text,
            quarn_size_t in_length,
            TDWValueSupport::ParseFailure& out_failure)
        {
            namespace tvs = TDWValueSupport;
            if ((nullptr == in_text) || (in_length < 7))
            {
                out_failure = { QU_ERR_INVALID_TIMESTAMP_FORMAT, in_text, in_length };
                return false;
            }
            const quarn_size_t offset = ('-' == in_text[0]) ? 1 : 0;
            if ('-' != in_text[offset + 4])
            {
                GetToday(io_value.Year, io_value.Month, io_value.Day);
                return ParseTimePart(io_value, in_text, in_length, out_failure);
            }
            if ((in_length < offset + 10) || ('-' != in_text[offset + 7]))
            {
                out_failure = { QU_ERR_INVALID_TIMESTAMP_FORMAT, in_text, in_length };
                return false;
            }
            if (!tvs::ReadDateFields(in_text + offset, 0 != offset, io_value.Year, io_value.Month, io_value.Day))
            {
                out_failure = { QU_ERR_INVALID_TIMESTAMP_VALUE, in_text, in_length };
                return false;
            }

            // A date alone means midnight: a value reused across rows must not
            // keep the time of the row before.
            quarn_size_t position = offset + 10;
            if (position < in_length)
            {
                if (' ' != in_text[position])
                {
                    out_failure = { QU_ERR_INVALID_TIMESTAMP_FORMAT, in_text + position, in_length - position };
                    return false;
                }
                ++position;
            }
            if (position == in_length)
            {
                io_value.Hour = 0;
                io_value.Minute = 0;
                io_value.Second = 0;
                io_value.Fraction = 0;
                return true;
            }
            return ParseTimePart(io_value, in_text + position, in_length - position, out_failure);
        }
    }

    namespace ttsd = TDWTimestampDetail;
    namespace tvs = TDWValueSupport;

    TDWTimestamp::TDWTimestamp() : Year(1900), Month(1), Day(1), Hour(0), Minute(0), Second(0), Fraction(0)
    {
    }

    TDWTimestamp::TDWTimestamp(
        quarn_int16 in_year,
        quarn_uint16 in_month,
        quarn_uint16 in_day,
        quarn_uint16 in_hour,
        quarn_uint16 in_minute,
        quarn_uint16 in_second,
        quarn_uint32 in_fraction) :
        Year(in_year),
        Month(in_month),
        Day(in_day),
        Hour(in_hour),
        Minute(in_minute),
        Second(in_second),
        Fraction(in_fraction)
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_DATETIME_VALUE);
        }
    }

    TDWTimestamp::TDWTimestamp(const quarn_wstring& in_value, bool in_throwOnError) : TDWTimestamp()
    {
        tvs::SetFromText(*this, QU_ERR_INVALID_TIMESTAMP_VALUE, in_throwOnError, in_value);
    }

    TDWTimestamp::TDWTimestamp(const char* in_value, quarn_size_t in_length, bool in_throwOnError) : TDWTimestamp()
    {
        tvs::SetFromText(*this, QU_ERR_INVALID_TIMESTAMP_VALUE, in_throwOnError, in_value, in_length);
    }

    TDWTimestamp::TDWTimestamp(const quarn_uint8* in_sortKeyBuff, quarn_size_t in_length, bool in_validate)
    {
        QUARN_ASSERT(in_sortKeyBuff);
        QUARN_ASSERT(in_length == TDWTimestamp::SORTKEY_LENGTH);
        Year = tvs::GetOrderedInt16(in_sortKeyBuff);
        Month = tvs::GetBigEndian16(in_sortKeyBuff + 2);
        Day = tvs::GetBigEndian16(in_sortKeyBuff + 4);
        Hour = tvs::GetBigEndian16(in_sortKeyBuff + 6);
        Minute = tvs::GetBigEndian16(in_sortKeyBuff + 8);
        Second = tvs::GetBigEndian16(in_sortKeyBuff + 10);
        Fraction = tvs::GetBigEndian32(in_sortKeyBuff + 12);
        if (in_validate && !IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_TIME_VALUE, reinterpret_cast<const char*>(in_sortKeyBuff), in_length);
        }
    }

    void TDWTimestamp::SetInvalid()
    {
        Year = 32767;
        Month = 65535;
        Day = 65535;
        Hour = 65535;
        Minute = 65535;
        Second = 65535;
        Fraction = 4294967295u;
    }

    void TDWTimestamp::Set(const quarn_wstring& in_value, bool in_throwOnError)
    {
        const quarn_string text = tvs::ToUtf8(in_value);
        Set(text.data(), text.size(), in_throwOnError);
    }

    void TDWTimestamp::Set(const char* in_value, quarn_size_t in_length, bool in_throwOnError)
    {
        tvs::ParseFailure failure {};
        if (ttsd::ParseTimestamp(*this, in_value, in_length, failure))
        {
            return;
        }
        if (in_throwOnError)
        {
            tvs::Throw(failure);
        }
        SetInvalid();
    }

    bool TDWTimestamp::IsValid() const
    {
        return IsValid(Year, Month, Day, Hour, Minute, Second, Fraction);
    }

    bool TDWTimestamp::IsValid(
        quarn_int16 in_year,
        quarn_uint16 in_month,
        quarn_uint16 in_day,
        quarn_uint16 in_hour,
        quarn_uint16 in_minute,
        quarn_uint16 in_second,
        quarn_uint32 in_fraction)
    {
        return TDWDate::IsValid(in_year, in_month, in_day) &&
               TDWTime::IsValid(in_hour, in_minute, in_second, in_fraction);
    }

    namespace TDWTimestampDetail
    {
        // Writes the value as in_digits decimal digits with leading zeros.
        char* WriteDigits(char* io_out, quarn_uint32 in_value, int in_digits)
        {
            for (int i = in_digits - 1; i >= 0; --i)
            {
                io_out[i] = static_cast<char>('0' + in_value % 10);
                in_value /= 10;
            }
            return io_out + in_digits;
        }
    }

    void TDWTimestamp::ToCharArray(char* out_buffer, quarn_uint16 in_precision, bool in_keepZeroFraction) const
    {
        if (!IsValid())
        {
            QUARN_THROW_INVALID_OPERATION("ToCharArray");
        }
        QUARN_ASSERT(out_buffer);
        // The digits are written directly: bulk conversion formats every row
        // through here, and a valid timestamp's fields have fixed widths, so
        // the text is that of "%.4d-%.2u-%.2u %.2u:%.2u:%.2u" without the
        // formatter's locale switch.
        const int precision = (in_precision > 9) ? 9 : in_precision;
        const int length = precision + 23;
        char* out = out_buffer;
        if (Year < 0)
        {
            *out++ = '-';
        }
        out = ttsd::WriteDigits(out, static_cast<quarn_uint32>((Year < 0) ? -Year : Year), 4);
        *out++ = '-';
        out = ttsd::WriteDigits(out, Month, 2);
        *out++ = '-';
        out = ttsd::WriteDigits(out, Day, 2);
        *out++ = ' ';
        out = ttsd::WriteDigits(out, Hour, 2);
        *out++ = ':';
        out = ttsd::WriteDigits(out, Minute, 2);
        *out++ = ':';
        out = ttsd::WriteDigits(out, Second, 2);
        const int ret = static_cast<int>(out - out_buffer);
        QUARN_ASSERT(ret < length);
        if ((precision > 0) && ((0 != Fraction) || in_keepZeroFraction))
        {
            if (Fraction > 999999999u)
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            *out++ = '.';
            out = ttsd::WriteDigits(out, Fraction / ttsd::s_fractionDivisors[precision], precision);
        }
        *out = '\0';
    }

    quarn_string TDWTimestamp::ToString(quarn_uint16 in_precision, bool in_keepZeroFraction) const
    {
        quarn_string text((in_precision > 9) ? MAX_TEXT_LENGTH : static_cast<quarn_size_t>(in_precision) + 23, '\0');
        ToCharArray(&text[0], in_precision, in_keepZeroFraction);
        text.resize(std::strlen(text.c_str()));
        return text;
    }

    quarn_string TDWTimestamp::ToStringUnchecked() const
    {
        return FormatString("%.4d-%.2u-%.2u %.2u:%.2u:%.2u", static_cast<int>(Year), static_cast<unsigned>(Month),
                            static_cast<unsigned>(Day), static_cast<unsigned>(Hour), static_cast<unsigned>(Minute),
                            static_cast<unsigned>(Second));
    }

    void TDWTimestamp::ThrowIfInvalid() const
    {
        if (!IsValid())
        {
            tvs::Throw(QU_ERR_INVALID_TIMESTAMP_VALUE, ToStringUnchecked());
        }
    }

    TDWDate TDWTimestamp::GetDatePart() const
    {
        return TDWDate(Year, Month, Day);
    }

    TDWTime TDWTimestamp::GetTimePart() const
    {
        return TDWTime(Hour, Minute, Second, Fraction);
    }

    void TDWTimestamp::SetDatePart(const TDWDate& in_date)
    {
        Year = in_date.Year;
        Month = in_date.Month;
        Day = in_date.Day;
    }

    TDWTimestamp& TDWTimestamp::operator-()
    {
        Year = static_cast<quarn_int16>(-Year);
        ThrowIfInvalid();
        return *this;
    }

    TDWTimestamp TDWTimestamp::operator+(quarn_int64 in_days) const
    {
        TDWTimestamp result(*this);
        result.SetDatePart(GetDatePart() + in_days);
        return result;
    }

    TDWTimestamp TDWTimestamp::operator-(quarn_int64 in_days) const
    {
        TDWTimestamp result(*this);
        result.SetDatePart(GetDatePart() - in_days);
        return result;
    }

    double TDWTimestamp::GetDayDifference(const TDWTimestamp& in_other) const
    {
        return GetDatePart() - in_other.GetDatePart();
    }

    TDWTimestamp TDWTimestamp::AddDays(quarn_int64 in_days) const
    {
        ThrowIfInvalid();
        TDWTimestamp result(*this);
        result.SetDatePart(GetDatePart() + in_days);
        result.ThrowIfInvalid();
        return result;
    }

    TDWTimestamp TDWTimestamp::SubtractDays(quarn_int64 in_days) const
    {
        ThrowIfInvalid();
        TDWTimestamp result(*this);
        result.SetDatePart(GetDatePart() - in_days);
        result.ThrowIfInvalid();
        return result;
    }

    TDWTimestamp TDWTimestamp::AddMonths(quarn_int64 in_months) const
    {
        ThrowIfInvalid();
        TDWTimestamp result(*this);
        result.SetDatePart(GetDatePart().AddMonths(in_months));
        return result;
    }

    TDWTimestamp TDWTimestamp::SubtractMonths(quarn_int64 in_months) const
    {
        ThrowIfInvalid();
        TDWTimestamp result(*this);
        result.SetDatePart(GetDatePart().SubtractMonths(in_months));
        return result;
    }

    TDWTimestamp TDWTimestamp::MoveSeconds(const TDWTime& in_time, quarn_int64 in_days) const
    {
        TDWTimestamp result(*this);
        result.SetDatePart(GetDatePart() + in_days);
        result.Hour = in_time.Hour;
        result.Minute = in_time.Minute;
        result.Second = in_time.Second;
        result.Fraction = in_time.Fraction;
        result.ThrowIfInvalid();
        return result;
    }

    TDWTimestamp TDWTimestamp::AddSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds) const
    {
        ThrowIfInvalid();
        quarn_int64 days = 0;
        const TDWTime time = GetTimePart().AddSeconds(in_seconds, in_nanoseconds, days);
        return MoveSeconds(time, days);
    }

    TDWTimestamp TDWTimestamp::SubtractSeconds(quarn_int64 in_seconds, quarn_uint32 in_nanoseconds) const
    {
        ThrowIfInvalid();
        quarn_int64 days = 0;
        const TDWTime time = GetTimePart().SubtractSeconds(in_seconds, in_nanoseconds, days);
        return MoveSeconds(time, days);
    }

    bool TDWTimestamp::operator==(const TDWTimestamp& in_other) const
    {
        return std::tie(Year, Month, Day, Hour, Minute, Second, Fraction) == std::tie(in_other.Year, in_other.Month, in_other.Day, in_other.Hour, in_other.Minute, in_other.Second, in_other.Fraction);
    }

    bool TDWTimestamp::operator<(const TDWTimestamp& in_other) const
    {
        return std::tie(Year, Month, Day, Hour, Minute, Second, Fraction) < std::tie(in_other.Year, in_other.Month, in_other.Day, in_other.Hour, in_other.Minute, in_other.Second, in_other.Fraction);
    }

    quarn_size_t TDWTimestamp::GetSortKey(quarn_uint8* io_buffer, quarn_size_t in_length) const
    {
        QUARN_ASSERT(io_buffer);
        QUARN_ASSERT(in_length >= TDWTimestamp::SORTKEY_LENGTH);
        tvs::PutOrderedInt16(io_buffer, Year);
        tvs::PutBigEndian16(io_buffer + 2, Month);
        tvs::PutBigEndian16(io_buffer + 4, Day);
        tvs::PutBigEndian16(io_buffer + 6, Hour);
        tvs::PutBigEndian16(io_buffer + 8, Minute);
        tvs::PutBigEndian16(io_buffer + 10, Second);
        tvs::PutBigEndian32(io_buffer + 12, Fraction);
        return SORTKEY_LENGTH;
    }

    quarn_uint64 TDWTimestamp::Hash(const TDWTimestamp& in_value, quarn_uint32 in_seed)
    {
        quarn_uint8 bytes[16];
        tvs::PutLittleEndian16(bytes, static_cast<quarn_uint16>(in_value.Year));
        tvs::PutLittleEndian16(bytes + 2, in_value.Month);
        tvs::PutLittleEndian16(bytes + 4, in_value.Day);
        tvs::PutLittleEndian16(bytes + 6, in_value.Hour);
        tvs::PutLittleEndian16(bytes + 8, in_value.Minute);
        tvs::PutLittleEndian16(bytes + 10, in_value.Second);
        tvs::PutLittleEndian32(bytes + 12, in_value.Fraction);
        return DSIBinaryHasher::Hash(bytes, sizeof(bytes), in_seed);
    }
}
}
