// Hexadecimal text of binary values both ways, and the binary images of the
// fixed-size values.
#include "Support/TypedDataWrapper/Conversions/BinaryCvt.h"

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlBinaryToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"

namespace Quarn
{
namespace Support
{
    namespace BinaryCvtDetail
    {
        int HexValue(char in_char)
        {
            if ((in_char >= '0') && (in_char <= '9'))
            {
                return in_char - '0';
            }
            if ((in_char >= 'A') && (in_char <= 'F'))
            {
                return in_char - 'A' + 10;
            }
            if ((in_char >= 'a') && (in_char <= 'f'))
            {
                return in_char - 'a' + 10;
            }
            return -1;
        }

        AutoPtr<ConversionResult> DecodeHex(const char* in_text, quarn_int32 in_length, SqlData& io_target)
        {
            const quarn_uint32 bytes = static_cast<quarn_uint32>(in_length / 2);
            io_target.SetLength(bytes);
            io_target.SetConvertedLength(static_cast<quarn_int32>(bytes));
            quarn_uint8* target = static_cast<quarn_uint8*>(io_target.GetBuffer());
            for (quarn_uint32 i = 0; i < bytes; ++i)
            {
                const int high = HexValue(in_text[2 * i]);
                const int low = HexValue(in_text[2 * i + 1]);
                if ((high < 0) || (low < 0))
                {
                    return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
                }
                target[i] = static_cast<quarn_uint8>((high << 4) | low);
            }
            // A digit without its pair is not a byte: reading "ABC" as AB
            // would lose the C silently.
            if (0 != (in_length % 2))
            {
                return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
            }
            return nullptr;
        }

        template <int Kind>
        void WriteIntervalImage(const void* in_value, void* out_bytes)
        {
            ConversionResultHolder holder;
            quarn_int32 length = 0;
            SqlToCDetail::WriteIntervalBinary(Kind, in_value, out_bytes, &length, SqlToCDetail::IntervalValueSize(Kind),
                                              &holder);
        }
    }

    using namespace BinaryCvtDetail;

    AutoPtr<ConversionResult> SqlToSqlDetail::WriteHexText(SqlData& in_source, SqlData& io_target,
                                                                   bool in_wide)
    {
        const quarn_uint32 bytes = in_source.GetLength();
        const quarn_int32 digits = static_cast<quarn_int32>(2 * bytes);
        if (!in_wide)
        {
            io_target.SetLength(static_cast<quarn_uint32>(digits));
            io_target.SetConvertedLength(digits);
            if (0 != bytes)
            {
                BinaryToHexString(in_source.GetBuffer(), bytes, static_cast<char*>(io_target.GetBuffer()), false);
            }
            return nullptr;
        }
        AsciiBuffer text;
        char* hex = text.Prepare(static_cast<quarn_size_t>(digits) + 1);
        BinaryToHexString(in_source.GetBuffer(), bytes, hex, false);
        if (ConversionUtilities::ToUnicodeString(hex, digits, io_target, false))
        {
            return ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_COPY();
        }
        return nullptr;
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::ReadHexText(SqlData& in_source, SqlData& io_target,
                                                                  bool in_wide)
    {
        const char* text = static_cast<const char*>(in_source.GetBuffer());
        const quarn_int32 length = static_cast<quarn_int32>(in_source.GetLength());
        if (!in_wide)
        {
            return DecodeHex(text, length, io_target);
        }
        AsciiBuffer narrow;
        if (!ConversionUtilities::ConvertToAsciiBuffer(text, length, in_source.GetMetadata()->GetEncoding(), narrow))
        {
            return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
        }
        return DecodeHex(narrow.GetText(), narrow.GetLength(), io_target);
    }

    namespace SqlToSqlDetail
    {
        template <>
        void BinaryImage<TDWExactNumericType>::Write(const void* in_value, void* out_bytes)
        {
            SqlToCDetail::BinaryForm<TDWExactNumericType>::Write(in_value, out_bytes);
        }

        template <>
        void BinaryImage<TDWDate>::Write(const void* in_value, void* out_bytes)
        {
            SqlToCDetail::BinaryForm<TDWDate>::Write(in_value, out_bytes);
        }

        void BinaryImage<TDWTime>::Write(const void* in_value, void* out_bytes)
        {
            SqlToCDetail::BinaryForm<TDWTime>::Write(in_value, out_bytes);
        }

        template <>
        void BinaryImage<TDWTimestamp>::Write(const void* in_value, void* out_bytes)
        {
            SqlToCDetail::BinaryForm<TDWTimestamp>::Write(in_value, out_bytes);
        }

#define QUARN_INTERVAL_IMAGE(Type, Kind)                                                                          \
    template <>                                                                                                   \
    void BinaryImage<Type>::Write(const void* in_value, void* out_bytes)                                          \
    {                                                                                                             \
        WriteIntervalImage<Kind>(in_value, out_bytes);                                                            \
    }
        // Any kind of the same layout serves: only the size enters.
        QUARN_INTERVAL_IMAGE(TDWSingleFieldInterval, SqlToCDetail::SqlIntervalKind(TDW_SQL_INTERVAL_DAY))
        QUARN_INTERVAL_IMAGE(TDWSecondInterval, SqlToCDetail::SqlIntervalKind(TDW_SQL_INTERVAL_SECOND))
        QUARN_INTERVAL_IMAGE(TDWDayHourInterval, SqlToCDetail::SqlIntervalKind(TDW_SQL_INTERVAL_DAY_TO_HOUR))
        QUARN_INTERVAL_IMAGE(TDWDayMinuteInterval, SqlToCDetail::SqlIntervalKind(TDW_SQL_INTERVAL_DAY_TO_MINUTE))
        QUARN_INTERVAL_IMAGE(TDWDaySecondInterval, SqlToCDetail::SqlIntervalKind(TDW_SQL_INTERVAL_DAY_TO_SECOND))
        QUARN_INTERVAL_IMAGE(TDWHourMinuteInterval, SqlToCDetail::SqlIntervalKind(TDW_SQL_INTERVAL_HOUR_TO_MINUTE))
        QUARN_INTERVAL_IMAGE(TDWHourSecondInterval, SqlToCDetail::SqlIntervalKind(TDW_SQL_INTERVAL_HOUR_TO_SECOND))
        QUARN_INTERVAL_IMAGE(TDWMinuteSecondInterval,
                             SqlToCDetail::SqlIntervalKind(TDW_SQL_INTERVAL_MINUTE_TO_SECOND))
        QUARN_INTERVAL_IMAGE(TDWYearMonthInterval, SqlToCDetail::SqlIntervalKind(TDW_SQL_INTERVAL_YEAR_TO_MONTH))
#undef QUARN_INTERVAL_IMAGE
    }
}
}
