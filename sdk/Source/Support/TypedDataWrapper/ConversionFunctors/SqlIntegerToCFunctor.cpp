// The shared pieces of the integer routines: decimal text, ASCII placed into
// a wide encoding, the numeric structure and the single-field interval.
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"

#include "Support/PlatformAbstraction/ICU/IWideStringConverter.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <sql.h>
#include <sqltypes.h>

#include <cstring>
#include <type_traits>

// Turns integers into decimal text, places ASCII text into a wide encoding, and fills the ODBC
// numeric and interval structures. The text routines rest on one pair of helpers: the first counts
// the characters, the second writes exactly that many from the end backwards, so the count must
// come first. The wide route formats into a local ASCII buffer and then passes it to the encoding
// copy. Errors and lost digits go to the listener, and a null target in the wide, numeric and
// interval routines still gets its length or its checks.
static_assert(sizeof(SQL_NUMERIC_STRUCT) == 19, "the ODBC numeric structure has 19 bytes");
// WriteSingleFieldInterval copies sizeof(SQL_INTERVAL_STRUCT) bytes to the target, so this size is
// also the number of bytes written there.
static_assert(sizeof(SQL_INTERVAL_STRUCT) == 28, "the ODBC interval structure has 28 bytes");

namespace Quarn
{
namespace Support
{
    namespace
    {
        /// The magnitude of an integer as its unsigned type; the most
        /// negative value needs no wider type.
        template <typename T>
        std::make_unsigned_t<T> GetMagnitude(T in_value)
        {
            using U = std::make_unsigned_t<T>;
            // The conversion to unsigned is modulo the type's width: an 8-bit -5 becomes 251.
            const U bits = static_cast<U>(in_value);
            if constexpr (std::is_signed_v<T>)
            {
                // Types narrower than int are promoted before the subtraction, so the outer cast
                // is needed to wrap the result back: 0 - 251 is -251 as an int and 5 as an 8-bit
                // unsigned value. For -128 the result is 128, which the signed type cannot hold.
                return (in_value < 0) ? static_cast<U>(U(0) - bits) : bits;
            }
            return bits;
        }

        /// The characters of the decimal text of an integer.
        template <typename T>
        quarn_int32 GetIntegerTextLength(T in_value)
        {
            // Starts at 1 because zero has one digit and never enters the loop. For -120 the
            // magnitude goes 120, 12, 1, which counts 3 digits, and the sign makes 4.
            quarn_int32 count = 1;
            for (auto magnitude = GetMagnitude(in_value); magnitude >= 10u; magnitude /= 10u)
            {
                ++count;
            }
            if constexpr (std::is_signed_v<T>)
            {
                count += (in_value < 0) ? 1 : 0;
            }
            return count;
        }

        /// The decimal text of in_count characters at out_text, digits
        /// written from the last one back, so that nothing is reversed or
        /// copied afterwards.
        template <typename T>
        void WriteIntegerText(T in_value, quarn_int32 in_count, char* out_text)
        {
            auto magnitude = GetMagnitude(in_value);
            char* position = out_text + in_count;
            // The test comes after the write so that zero still gives "0".
            do
            {
                *--position = static_cast<char>('0' + static_cast<int>(magnitude % 10u));
                magnitude /= 10u;
            } while (0 != magnitude);
            // A count from GetIntegerTextLength leaves exactly one free cell for a negative value
            // and none otherwise, so the gap itself stands for the sign. A count that is too large
            // would put a '-' in front of a positive number.
            if (position != out_text)
            {
                *out_text = '-';
            }
        }
    }

    // Writes no terminator. The caller's buffer needs up to 20 characters, the length of both the
    // lowest signed and the highest unsigned 64-bit value.
    template <typename T>
    quarn_int32 ConversionUtilities::FormatInteger(T in_value, char* out_text)
    {
        const quarn_int32 count = GetIntegerTextLength(in_value);
        WriteIntegerText(in_value, count, out_text);
        return count;
    }

    template <typename T>
    bool ConversionUtilities::ConvertIntegerToChar(T in_value, char* io_buffer, quarn_int32 in_capacity,
                                                   quarn_int32& out_count, IConversionListener* in_listener)
    {
        const quarn_int32 count = GetIntegerTextLength(in_value);
        // Strictly less, because the terminator needs a cell too: 123 needs a capacity of 4.
        if (count < in_capacity)
        {
            WriteIntegerText(in_value, count, io_buffer);
            io_buffer[count] = '\0';
            out_count = count;
            return true;
        }
        // The digits never come out cut without an error: the application
        // receives NumericValOutOfRange, not a shorter number.
        char text[21];
        // The whole number goes to a local buffer first, since the writer starts at the last digit
        // and would run past a buffer that is too short.
        WriteIntegerText(in_value, count, text);
        // The text is at least as long as the capacity here, so the copy never reads past the
        // digits. With 12345 and a capacity of 3, "123" is placed without a terminator and
        // out_count is 3. A capacity of 5 takes all five digits and is still an error.
        const quarn_int32 placed = (in_capacity > 0) ? in_capacity : 0;
        std::memcpy(io_buffer, text, static_cast<quarn_size_t>(placed));
        out_count = placed;
        in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
        return false;
    }

    // io_targetLength carries the capacity in and the length of the whole text out, in bytes and
    // without the terminator. A null target only gets the length, and nothing is posted.
    template <typename T>
    void ConversionUtilities::ConvertIntegerToWChar(T in_value, void* io_target, quarn_int32* io_targetLength,
                                                    EncodingType in_encoding, IConversionListener* in_listener)
    {
        char text[21];
        const quarn_int32 count = FormatInteger(in_value, text);
        const bool didNotFit = CopyAsciiToEncoding(text, count, io_target, io_targetLength, in_encoding, true);
        if (didNotFit)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
        }
    }

// The template bodies live in this source file, so other source files can link only against the
// types listed here. A new integer type needs its own line.
#define QUARN_INTEGER_TEXT_INSTANCES(T)                                                                           \
    template quarn_int32 ConversionUtilities::FormatInteger<T>(T, char*);                                         \
    template bool ConversionUtilities::ConvertIntegerToChar<T>(T, char*, quarn_int32, quarn_int32&,               \
                                                              IConversionListener*);                              \
    template void ConversionUtilities::ConvertIntegerToWChar<T>(T, void*, quarn_int32*, EncodingType,            \
                                                               IConversionListener*);
    QUARN_INTEGER_TEXT_INSTANCES(quarn_int8)
    QUARN_INTEGER_TEXT_INSTANCES(quarn_uint8)
    QUARN_INTEGER_TEXT_INSTANCES(quarn_int16)
    QUARN_INTEGER_TEXT_INSTANCES(quarn_uint16)
    QUARN_INTEGER_TEXT_INSTANCES(quarn_int32)
    QUARN_INTEGER_TEXT_INSTANCES(quarn_uint32)
    QUARN_INTEGER_TEXT_INSTANCES(quarn_int64)
    QUARN_INTEGER_TEXT_INSTANCES(quarn_uint64)
#undef QUARN_INTEGER_TEXT_INSTANCES

    bool ConversionUtilities::CopyAsciiToEncoding(const char* in_text, quarn_int32 in_count, void* io_target,
                                                  quarn_int32* io_targetLength, EncodingType in_encoding,
                                                  bool in_terminate)
    {
        const quarn_int32 width = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
        // A negative capacity counts by its magnitude down to the lowest
        // partial-length marker, and as nothing below it.
        const quarn_int32 given = *io_targetLength;
        // A given -8 counts as a capacity of 8, and -2147483643 as 0. The lower bound also keeps
        // the negation within 32 bits.
        const quarn_int32 capacity = (given >= 0) ? given : ((given >= -2147483642) ? -given : 0);
        *io_targetLength = in_count * width;
        // The length is already stored at this point, so a probe without a buffer succeeds.
        if (nullptr == io_target)
        {
            return false;
        }
        const bool fitted = Platform::GetPlatform()->GetWStringConverter()->ConvertFromASCIIString(
            in_text, in_count, io_target, capacity, in_encoding, in_terminate);
        // The sense is reversed for the callers: true means that the text did not fit.
        return !fitted;
    }

    void ConversionUtilities::ConvertExactNumericToSqlNumericStruct(const TDWExactNumericType& in_value,
                                                                    tagSQL_NUMERIC_STRUCT* io_target,
                                                                    quarn_uint16 in_precision, quarn_int16 in_scale,
                                                                    IConversionListener* in_listener)
    {
        const bool isPositive = in_value.IsPositive();
        // Stands in for a null target, so that the conversion still runs and overflow or dropped
        // digits are still reported.
        SQL_NUMERIC_STRUCT scratch;
        bool overflow = false;
        bool digitsDropped = false;
        in_value.ToSqlNumericStruct((nullptr != io_target) ? *io_target : scratch, in_precision, in_scale, overflow,
                                    digitsDropped);
        // Overflow takes precedence, so at most one of the two conditions is posted.
        if (overflow)
        {
            in_listener->Post(
                ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(isPositive ? CONV_INFO_ABOVE : CONV_INFO_BELOW));
        }
        else if (digitsDropped)
        {
            // The direction is the opposite of the overflow case: cutting digits moves a value
            // toward zero, so a positive result lies below the exact value and a negative one
            // above it.
            in_listener->Post(
                ConversionResult::MAKE_FRACTIONAL_TRUNCATION(isPositive ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
        }
    }

    // Sets only the type and one field. The sign and the other fields keep what they held, so the
    // caller clears the structure first.
    void SqlToCDetail::SetSingleField(void* io_interval, quarn_int32 in_intervalCode, quarn_uint32 in_field)
    {
        SQL_INTERVAL_STRUCT& interval = *static_cast<SQL_INTERVAL_STRUCT*>(io_interval);
        interval.interval_type = static_cast<SQLINTERVAL>(in_intervalCode);
        // The year-month and day-time fields share a union, so the code decides which member may
        // be written.
        switch (in_intervalCode)
        {
            case SQL_IS_YEAR:
                interval.intval.year_month.year = in_field;
                break;
            case SQL_IS_MONTH:
                interval.intval.year_month.month = in_field;
                break;
            case SQL_IS_DAY:
                interval.intval.day_second.day = in_field;
                break;
            case SQL_IS_HOUR:
                interval.intval.day_second.hour = in_field;
                break;
            case SQL_IS_MINUTE:
                interval.intval.day_second.minute = in_field;
                break;
            // Takes SQL_IS_SECOND and also every code without a case of its own.
            default:
                interval.intval.day_second.second = in_field;
                break;
        }
    }

    void SqlToCDetail::WriteSingleFieldInterval(quarn_uint64 in_magnitude, bool in_isNegative,
                                                quarn_int32 in_intervalCode, quarn_uint32 in_leadingPrecision,
                                                void* io_target, IConversionListener* in_listener)
    {
        SQL_INTERVAL_STRUCT interval;
        // Clears the fields that stay unused and the padding, since the structure is copied out as
        // raw bytes.
        std::memset(&interval, 0, sizeof(interval));
        // SetSingleField sets the type as well, but it runs only when the value fits.
        interval.interval_type = static_cast<SQLINTERVAL>(in_intervalCode);
        interval.interval_sign = in_isNegative ? SQL_TRUE : SQL_FALSE;
        const quarn_uint32 digits = NumberConverter::GetNumberOfDigits(in_magnitude);
        // The precision counts decimal digits: 120 has three and overflows a leading precision of
        // 2.
        if (digits > in_leadingPrecision)
        {
            // Only zero can miss a precision from below: a precision of 0.
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(
                (0 == in_magnitude) ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
        }
        else if (in_magnitude > 999999999u)
        {
            in_listener->Post(
                ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(in_isNegative ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
        }
        else
        {
            SetSingleField(&interval, in_intervalCode, static_cast<quarn_uint32>(in_magnitude));
        }
        // The type and sign are set whatever the field holds.
        if (nullptr != io_target)
        {
            // Reached after an overflow too, in which case the field is 0.
            std::memcpy(io_target, &interval, sizeof(interval));
        }
    }
}
}
