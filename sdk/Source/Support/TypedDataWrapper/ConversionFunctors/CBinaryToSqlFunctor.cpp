// C BINARY into SQL values: the byte limit of character and binary columns
// and the checks of a copied value image.
#include "Support/TypedDataWrapper/ConversionFunctors/CBinaryToSqlFunctor.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/LargeInteger.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <sqltypes.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace Quarn
{
namespace Support
{
    namespace
    {
        // Decides whether raw bytes can stand as an SQL value and builds such value images from
        // ODBC structures. ReadOdbcImage writes GUID and exact numeric images in the same layouts
        // that CheckValueImage reads. CheckValueImage picks a check by SQL type; a failed check
        // posts one result to the listener and returns false. Flag bytes are tested in the raw
        // image before it is copied into a typed object, because a bool holding anything but 0 or
        // 1 has undefined behaviour.
        static_assert(sizeof(TDWGuid) == 20, "the GUID's valid flag follows its 16 bytes");
        constexpr quarn_size_t GUID_FLAG_OFFSET = 16;

        /// Whether a byte read as a bool holds one.
        bool IsBoolByte(const void* in_image, quarn_size_t in_offset)
        {
            return static_cast<const unsigned char*>(in_image)[in_offset] <= 1;
        }

        /// A well-formed exact number: the checks of Validate, a valid-value
        /// flag, no bits in the words beyond the count, and no more digits
        /// than the column's precision.
        bool CheckExactImage(const void* in_image, quarn_int16 in_precision, IConversionListener* in_listener)
        {
            // Validate reports a bad image by throwing; the catch turns that ErrorException into a
            // posted result, so callers see only false.
            try
            {
                TDWExactNumericType::Validate(in_image, sizeof(TDWExactNumericType));
            }
            catch (const ErrorException&)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return false;
            }
            // The flag of a valid value is the byte after the sign: the
            // last member, before the padding.
            const TDWExactNumericType probe;
            const unsigned char* bytes = static_cast<const unsigned char*>(in_image);
            // The offset is measured on a live object: the distance from its start to the
            // magnitude, plus the magnitude's size to reach the sign, plus 1 to reach the flag. It
            // holds only while the class keeps these members in this order, so a change to its
            // layout must be matched here.
            const quarn_size_t flagOffset = static_cast<quarn_size_t>(
                reinterpret_cast<const unsigned char*>(&probe.GetMagnitude()) - reinterpret_cast<const unsigned char*>(&probe)) +
                sizeof(LargeInteger) + 1;
            // Zero is the mark of a valid value here; any other byte is refused.
            if (0 != bytes[flagOffset])
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return false;
            }
            TDWExactNumericType value;
            // The copy gives the accessors a properly aligned object, whatever the alignment of
            // in_image.
            std::memcpy(static_cast<void*>(&value), in_image, sizeof(value));
            const LargeInteger& magnitude = value.GetMagnitude();
            // With a word count of 2, words 0 and 1 carry the value and the check starts at word
            // 2. A full count leaves nothing to check.
            for (quarn_uint16 i = magnitude.GetWordCount(); i < LargeInteger::WORD_ARRAY_SIZE; ++i)
            {
                if (0 != magnitude.GetWord(i))
                {
                    in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                    return false;
                }
            }
            // A value with precision 6 is refused for a column of precision 5, and the sign
            // decides whether it is reported as above or below the range.
            if (value.GetPrecision() > in_precision)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(value.IsPositive() ? CONV_INFO_ABOVE
                                                                                                 : CONV_INFO_BELOW));
                return false;
            }
            return true;
        }

        template <typename T>
        bool CheckIntervalImage(const void* in_image, IConversionListener* in_listener)
        {
            // This must come before the copy below, since IsValid and the choice of direction may
            // then read IsNegative as a real bool.
            if (!IsBoolByte(in_image, offsetof(T, IsNegative)))
            {
                in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_NOT_APPLICABLE));
                return false;
            }
            T value;
            std::memcpy(static_cast<void*>(&value), in_image, sizeof(T));
            if (!value.IsValid())
            {
                in_listener->Post(
                    ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(value.IsNegative ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
                return false;
            }
            return true;
        }

        // Copies the bytes instead of casting the pointer, so the image needs no alignment. It
        // reads sizeof(T) bytes and checks nothing itself; the caller must supply that many.
        template <typename T>
        T ImageAs(const void* in_image)
        {
            T value;
            std::memcpy(static_cast<void*>(&value), in_image, sizeof(T));
            return value;
        }
    }

    // Text columns are measured in code units here, unlike GetTextByteLimit, which allows for the
    // widest code point. Other columns count one byte per unit of length.
    quarn_uint32 CToSqlDetail::GetBinaryByteLimit(const SqlTypeMetadata& in_target)
    {
        const bool isText = in_target.IsCharacterType() || in_target.IsWideCharacterType();
        const quarn_uint64 width = isText ? EncodingInfo::GetNumBytesInCodeUnit(in_target.GetEncoding()) : 1;
        // The product is formed in 64 bits because 32 could wrap: a length of 3,000,000,000 with
        // 2-byte units gives 6,000,000,000, which is then capped at 4,294,967,295. A length of 10
        // with the same units gives 20.
        const quarn_uint64 limit = static_cast<quarn_uint64>(in_target.GetLengthOrIntervalPrecision()) * width;
        return static_cast<quarn_uint32>(std::min<quarn_uint64>(limit, std::numeric_limits<quarn_uint32>::max()));
    }

    // Any type other than GUID is read as an SQL_NUMERIC_STRUCT, so callers may pass only GUID and
    // exact numeric types. The source must hold 16 or 19 bytes respectively; no length is passed
    // in to check this.
    void CToSqlDetail::ReadOdbcImage(int in_sqlTypeId, const void* in_source, void* out_image)
    {
        if (TDW_SQL_GUID == in_sqlTypeId)
        {
            // The 16 bytes in the value's own order, as a GUID read as C
            // BINARY gives them.
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_source);
            QuarnGuid guid{};
            for (int i = 0; i < 4; ++i)
            {
                // The first byte is the most significant on every platform: 01 02 03 04 becomes
                // 0x01020304. A plain memcpy would reverse these fields on a little-endian
                // machine.
                guid.Data1 = (guid.Data1 << 8) | bytes[i];
            }
            guid.Data2 = static_cast<quarn_uint16>((bytes[4] << 8) | bytes[5]);
            guid.Data3 = static_cast<quarn_uint16>((bytes[6] << 8) | bytes[7]);
            std::memcpy(guid.Data4, bytes + 8, sizeof(guid.Data4));
            const TDWGuid value(guid);
            // The whole TDWGuid is written, flag included, so out_image needs 20 bytes although
            // the source has only 16.
            std::memcpy(out_image, static_cast<const void*>(&value), sizeof(value));
            return;
        }
        // Precision, scale and sign take one byte each and the value 16, with no padding, so the
        // copy below reads exactly 19 bytes.
        static_assert(sizeof(SQL_NUMERIC_STRUCT) == 19, "SQL_NUMERIC_STRUCT's layout");
        SQL_NUMERIC_STRUCT numeric;
        std::memcpy(&numeric, in_source, sizeof(numeric));
        // The scale is the one carried in the structure, not that of the column.
        const TDWExactNumericType value(numeric, numeric.scale);
        std::memcpy(out_image, static_cast<const void*>(&value), sizeof(value));
    }

    // Bits, exact numbers, intervals and GUIDs post their own error and return from inside the
    // switch; date and time types only set valid and share the error after it. in_precision
    // matters to NUMERIC and DECIMAL alone.
    bool CToSqlDetail::CheckValueImage(int in_sqlTypeId, const void* in_image, quarn_int16 in_precision,
                                       IConversionListener* in_listener)
    {
        bool valid = true;
        switch (in_sqlTypeId)
        {
            case TDW_SQL_BIT:
                if (!IsBoolByte(in_image, 0))
                {
                    in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                    return false;
                }
                return true;
            case TDW_SQL_NUMERIC:
            case TDW_SQL_DECIMAL:
                return CheckExactImage(in_image, in_precision, in_listener);
            case TDW_SQL_TYPE_DATE:
                valid = ImageAs<TDWDate>(in_image).IsValid();
                break;
            case TDW_SQL_TYPE_TIME:
                valid = ImageAs<TDWTime>(in_image).IsValid();
                break;
            case TDW_SQL_TYPE_TIMESTAMP:
                valid = ImageAs<TDWTimestamp>(in_image).IsValid();
                break;
            case TDW_SQL_INTERVAL_DAY:
            case TDW_SQL_INTERVAL_HOUR:
            case TDW_SQL_INTERVAL_MINUTE:
            case TDW_SQL_INTERVAL_MONTH:
            case TDW_SQL_INTERVAL_YEAR:
                return CheckIntervalImage<TDWSingleFieldInterval>(in_image, in_listener);
            // Seconds have a type of their own because they carry a fraction beside the whole
            // field.
            case TDW_SQL_INTERVAL_SECOND:
                return CheckIntervalImage<TDWSecondInterval>(in_image, in_listener);
            case TDW_SQL_INTERVAL_DAY_TO_HOUR:
                return CheckIntervalImage<TDWDayHourInterval>(in_image, in_listener);
            case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
                return CheckIntervalImage<TDWDayMinuteInterval>(in_image, in_listener);
            case TDW_SQL_INTERVAL_DAY_TO_SECOND:
                return CheckIntervalImage<TDWDaySecondInterval>(in_image, in_listener);
            case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
                return CheckIntervalImage<TDWHourMinuteInterval>(in_image, in_listener);
            case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
                return CheckIntervalImage<TDWHourSecondInterval>(in_image, in_listener);
            case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
                return CheckIntervalImage<TDWMinuteSecondInterval>(in_image, in_listener);
            case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
                return CheckIntervalImage<TDWYearMonthInterval>(in_image, in_listener);
            case TDW_SQL_GUID:
                // Any 16 bytes form a GUID, so only the flag after them can be wrong.
                if (!IsBoolByte(in_image, GUID_FLAG_OFFSET))
                {
                    in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                    return false;
                }
                return true;
            default:
                // Integers and floating-point values: every bit pattern is one.
                return true;
        }
        // Only the date, time and timestamp cases reach this point.
        if (!valid)
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_DATETIME_FORMAT());
        }
        return valid;
    }
}
}
