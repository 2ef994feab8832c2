// The shared bodies of the REAL, FLOAT and DOUBLE routines.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_strtod.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/quarn_pow.h"

#include <sql.h>
#include <sqltypes.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace Quarn
{
namespace Support
{
    namespace
    {
        // Cutting digits moves a value towards zero, so the result lies above a negative source
        // and below a positive one: -1.5 becomes -1 and posts CONV_INFO_ABOVE, 1.5 becomes 1 and
        // posts CONV_INFO_BELOW.
        void PostApproxFractionCut(bool in_isNegative, IConversionListener* in_listener)
        {
            in_listener->Post(
                ConversionResult::MAKE_FRACTIONAL_TRUNCATION(in_isNegative ? CONV_INFO_ABOVE : CONV_INFO_BELOW));
        }

        /// How much of a number text must survive a cut: the digits before
        /// the point (with the sign) and, in exponent form, the whole
        /// exponent too, so that a cut loses fraction digits of the mantissa
        /// only and never changes the magnitude (1.5e-020 keeps 1e-020, not
        /// 1.5e-02).
        quarn_int32 KeptAtLeast(const char* in_text, quarn_int32 in_length, quarn_int32& out_exponentAt)
        {
            // For 1.5e-020 the length is 8, the exponent starts at 3 and the point is at 1, so 1 +
            // 5 = 6 characters must survive. Without an exponent out_exponentAt is the length and
            // the second term is 0.
            const char* exponent = static_cast<const char*>(std::memchr(in_text, 'e', static_cast<size_t>(in_length)));
            out_exponentAt = (nullptr == exponent) ? in_length : static_cast<quarn_int32>(exponent - in_text);
            // The search stops at the exponent. A mantissa without a point has no digits to give
            // up and counts whole.
            const char* point = static_cast<const char*>(std::memchr(in_text, '.', static_cast<size_t>(out_exponentAt)));
            const quarn_int32 integerPart = (nullptr == point) ? out_exponentAt : static_cast<quarn_int32>(point - in_text);
            return integerPart + (in_length - out_exponentAt);
        }

        /// The first in_count characters of the text and a terminator, in a
        /// target of in_room bytes that holds them.
        void WriteApproxCharacters(const char* in_text, quarn_int32 in_count, void* io_target, quarn_int32 in_room,
                                   EncodingType in_encoding, bool in_wide)
        {
            if (in_wide)
            {
                // A local copy goes in because the call takes its length by pointer; the length
                // the caller reports must stay as it was set.
                quarn_int32 cell = in_room;
                ConversionUtilities::CopyAsciiToEncoding(in_text, in_count, io_target, &cell, in_encoding, true);
                return;
            }
            // The caller leaves room for in_count + 1 bytes, the last one for the terminator.
            std::memcpy(io_target, in_text, static_cast<size_t>(in_count));
            static_cast<char*>(io_target)[in_count] = '\0';
        }
    }

    // The length parameter works both ways: it comes in as the capacity in bytes and leaves as the
    // byte length of the whole text without a terminator. The capacity therefore has to be saved
    // in out_room before it is overwritten. The returned length counts characters, not bytes.
    template <typename T>
    quarn_int32 SqlToCDetail::FormApproxText(T in_value, ApproxTextBuffer& out_text, quarn_int32 in_width,
                                             quarn_int32* io_length, quarn_int32& out_room)
    {
        out_room = *io_length;
        if (out_room < 0)
        {
            // A negative capacity stands for its magnitude, so -20 gives 20 bytes. Values under
            // the bound give 0, which also keeps the lowest 32-bit integer from being negated, as
            // that would overflow.
            out_room = (out_room >= -2147483642) ? -out_room : 0;
        }
        const quarn_int32 length =
            static_cast<quarn_int32>(WriteFloatingPointText(in_value, out_text));
        *io_length = in_width * length;
        return length;
    }

    // The template's body is in this source file, so the two types it serves are instantiated here
    // for callers elsewhere. Another type would need its own line.
    template quarn_int32 SqlToCDetail::FormApproxText<quarn_double32>(quarn_double32, ApproxTextBuffer&, quarn_int32,
                                                                       quarn_int32*, quarn_int32&);
    template quarn_int32 SqlToCDetail::FormApproxText<quarn_double64>(quarn_double64, ApproxTextBuffer&, quarn_int32,
                                                                       quarn_int32*, quarn_int32&);

    // There are three outcomes: the whole text is written, a text with fewer mantissa digits is
    // written with a warning, or nothing is written and an out-of-range error is posted.
    // FormApproxText has set the length to that of the whole text before any of them is chosen.
    template <typename T>
    void SqlToCDetail::WriteApproxText(T in_value, void* io_target, quarn_int32* io_targetLength,
                                       EncodingType in_encoding, bool in_wide, IConversionListener* in_listener,
                                       ApproxTextCut in_cut)
    {
        const quarn_int32 width = in_wide ? EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : 1;
        ApproxTextBuffer text;
        quarn_int32 room = 0;
        const quarn_int32 length = FormApproxText(in_value, text, width, io_targetLength, room);
        // Without a target the call just reports the length; no truncation is posted, whatever the
        // capacity.
        if (nullptr == io_target)
        {
            return;
        }
        // The characters that fit before the terminator.
        const quarn_int32 fitting = (room < width) ? -1 : (room - width) / width;
        // With a room of 9 bytes and 2-byte units, (9 - 2) / 2 = 3 characters fit. A room too
        // small for the terminator gives -1, so that even an empty text fails here and the needed
        // length below is refused as well.
        if (length <= fitting)
        {
            WriteApproxCharacters(text, length, io_target, room, in_encoding, in_wide);
            return;
        }
        // Fraction digits of the mantissa go, the exponent stays whole
        // after them; where even the digits before the point and the
        // exponent do not fit, any text would read as another number.
        quarn_int32 exponentAt = length;
        // The text of an infinity or a NaN has no digits to spare, so its full length is needed.
        // As that length has just failed to fit, such a value ends in the refusal below.
        const quarn_int32 needed = std::isfinite(in_value) ? KeptAtLeast(text, length, exponentAt) : length;
        if (needed > fitting)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        const quarn_int32 exponentLength = length - exponentAt;
        // The exponent is reserved first and the mantissa gets the rest. For 1.5e-020 with 7
        // characters fitting, the exponent takes 5 and the mantissa 2, which is "1.".
        quarn_int32 mantissa = fitting - exponentLength;
        // A point left right before the exponent is dropped, so "1." and "e-020" join as 1e-020,
        // one character shorter than the room allows. Without an exponent the point stays: 12.5
        // cut to three characters is "12.".
        if ((exponentLength > 0) && (mantissa > 0) && ('.' == text[mantissa - 1]))
        {
            --mantissa;
        }
        // The two pieces do not adjoin in the source text, so they are joined here before the
        // single call that writes and widens them.
        char kept[32];
        std::memcpy(kept, text, static_cast<size_t>(mantissa));
        std::memcpy(kept + mantissa, text + exponentAt, static_cast<size_t>(exponentLength));
        const quarn_int32 keptLength = mantissa + exponentLength;
        WriteApproxCharacters(kept, keptLength, io_target, room, in_encoding, in_wide);
        if (APPROX_CUT_AS_TEXT == in_cut)
        {
            // An application's buffer: cut as a character value is, with
            // the whole text's length and a text's warning (01004; the
            // fractional truncation is for the numeric C types).
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
            return;
        }
        // An engine's character value: a cut wide value reports what was
        // written.
        if (in_wide)
        {
            *io_targetLength = keptLength * width;
        }
        // A narrow value gets here with the whole text's length still reported; just the wide
        // branch above has replaced it.
        PostApproxFractionCut(in_value < 0, in_listener);
    }

    template void SqlToCDetail::WriteApproxText<quarn_double32>(quarn_double32, void*, quarn_int32*, EncodingType,
                                                                 bool, IConversionListener*, ApproxTextCut);
    template void SqlToCDetail::WriteApproxText<quarn_double64>(quarn_double64, void*, quarn_int32*, EncodingType,
                                                                 bool, IConversionListener*, ApproxTextCut);

    // This tests and posts but does not convert: true tells the caller that the value can be cut
    // to an integer, with or without a fraction warning. The range test sees the value before the
    // cut, so 127.5 against a maximum of 127 is out of range and -0.5 against a minimum of 0 is
    // too.
    bool SqlToCDetail::CheckApproxForInteger(quarn_double64 in_value, quarn_double64 in_min, quarn_double64 in_max,
                                             IConversionListener* in_listener)
    {
        // A NaN has no integer and no direction.
        if (std::isnan(in_value))
        {
            // This has to come first, because each comparison with a NaN is false and it would
            // pass both range tests below.
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return false;
        }
        // Up to 2^53 the maximum is exact; above, it was rounded up to the
        // next power of two, which is itself out of range.
        const bool maxIsExact = in_max < 9007199254740992.0;
        // The largest signed 64-bit integer, 2^63 - 1, becomes 2^63 as a double. A value of
        // exactly 2^63 would pass a plain greater-than test, so the limit itself is excluded
        // there, while 255 against a maximum of 255 is accepted.
        if (maxIsExact ? (in_value > in_max) : (in_value >= in_max))
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
            return false;
        }
        // The minimum needs no such distinction when it is 0 or a negative power of two, since a
        // double holds those exactly.
        if (in_value < in_min)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
            return false;
        }
        if (0.0 != (in_value - std::floor(in_value)))
        {
            PostApproxFractionCut(in_value < 0, in_listener);
        }
        return true;
    }

    // Values from 0 up to but not including 2 are accepted and cut to 0 or 1: 0.5 stores 0 and 1.5
    // stores 1, both with a truncation warning. Refused values leave the target untouched.
    void SqlToCDetail::WriteApproxBit(quarn_double64 in_value, void* io_target, IConversionListener* in_listener)
    {
        if (std::isnan(in_value))
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        if (in_value >= 2.0)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
            return;
        }
        // Negative zero is not less than 0.0, so it passes and stores 0 without a warning.
        if (in_value < 0.0)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
            return;
        }
        const quarn_uint8 bit = (in_value < 1.0) ? 0 : 1;
        // A null target skips just the store; the warning below is still posted.
        if (nullptr != io_target)
        {
            *static_cast<quarn_uint8*>(io_target) = bit;
        }
        if ((0.0 != in_value) && (1.0 != in_value))
        {
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
        }
    }

    void SqlToCDetail::WriteApproxNumeric(quarn_double64 in_value, bool in_isFloat, quarn_uint16 in_precision,
                                          quarn_int16 in_scale, void* io_target, IConversionListener* in_listener)
    {
        // Infinities and NaN lie beyond every precision, on the side of their sign.
        if (!std::isfinite(in_value))
        {
            in_listener->Post(
                ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(std::signbit(in_value) ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
            return;
        }
        // The flag selects the constructor for single precision. For a value that was widened from
        // a float the cast back is exact, so the digits are formed from the float and not from its
        // widened double.
        const TDWExactNumericType value = in_isFloat ? TDWExactNumericType(static_cast<quarn_double32>(in_value))
                                                     : TDWExactNumericType(in_value);
        // The fit to precision and scale, and the posts that come with it, are left to this call.
        ConversionUtilities::ConvertExactNumericToSqlNumericStruct(
            value, static_cast<tagSQL_NUMERIC_STRUCT*>(io_target), in_precision, in_scale, in_listener);
    }

    void SqlToCDetail::WriteApproxToFloat(quarn_double64 in_value, void* io_target, IConversionListener* in_listener)
    {
        // Rounded to nearest: a double up to half a unit in the last place
        // past the largest float is that float, an infinity or a NaN is
        // itself, and only a finite double past that is out of range.
        constexpr quarn_double64 largest = std::numeric_limits<quarn_double32>::max();
        // The largest float is 2^128 - 2^104 and its last place is worth 2^104, so half of that is
        // 2^103. The sum, 2^128 - 2^103, is exact in a double. A value right on it is a tie that
        // rounds to infinity, hence the greater-or-equal test below.
        const quarn_double64 roundsToInfinity = largest + std::ldexp(1.0, 103);
        const bool outOfRange = std::isfinite(in_value) && (std::fabs(in_value) >= roundsToInfinity);
        quarn_double32 narrowed;
        if (std::isnan(in_value))
        {
            narrowed = std::numeric_limits<quarn_double32>::quiet_NaN();
        }
        else if (std::isinf(in_value) || outOfRange)
        {
            narrowed = std::signbit(in_value) ? -std::numeric_limits<quarn_double32>::infinity()
                                              : std::numeric_limits<quarn_double32>::infinity();
        }
        else if (std::fabs(in_value) > largest)
        {
            // Values between the largest float and the rounding limit are set by hand, so that the
            // cast in the last branch sees nothing beyond the finite range of a float.
            narrowed = std::signbit(in_value) ? -std::numeric_limits<quarn_double32>::max()
                                              : std::numeric_limits<quarn_double32>::max();
        }
        else
        {
            // A magnitude too small for a float, such as 1e-50, becomes zero or a less precise
            // value here, and nothing is posted for it.
            narrowed = static_cast<quarn_double32>(in_value);
        }
        if (nullptr != io_target)
        {
            Store(io_target, narrowed);
        }
        // The infinity has already been stored when the error is posted. An infinite source does
        // not set outOfRange and passes without a post.
        if (outOfRange)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(std::signbit(in_value) ? CONV_INFO_BELOW
                                                                                               : CONV_INFO_ABOVE));
        }
    }

    // Returns the fraction as a whole number of units at the given precision, cut and not rounded:
    // 2.125 at two places gives 12 and sets out_lostDigits. The magnitude must not be negative,
    // because floor would then yield the complement of the fraction.
    quarn_uint32 SqlToCDetail::ScaleApproxFraction(quarn_double64 in_magnitude, bool in_isFloat,
                                                   quarn_int16 in_precision, bool& out_lostDigits)
    {
        // Limiting the places to 9 keeps the result below 10^9, within 32 bits. A precision of -1
        // counts as 0, one of 12 as 9.
        const quarn_int32 places = (in_precision < 0) ? 0 : (in_precision > 9) ? 9 : in_precision;
        // A float's fraction is scaled in single precision, as the
        // application's value holds it (2.1f is 2.099999 at six places).
        if (in_isFloat)
        {
            const quarn_double32 single = static_cast<quarn_double32>(in_magnitude);
            const quarn_double32 part = single - std::floor(single);
            // For 2.1f the part is about 0.0999999 and the product at six places about 99999.9,
            // which is cut to 99999 and reported as lost digits.
            const quarn_double32 scaled = part * static_cast<quarn_double32>(quarn_pow10(places));
            out_lostDigits = 0.0f != (scaled - std::floor(scaled));
            return static_cast<quarn_uint32>(scaled);
        }
        const quarn_double64 product =
            (in_magnitude - std::floor(in_magnitude)) * static_cast<quarn_double64>(quarn_pow10(places));
        out_lostDigits = 0.0 != (product - std::floor(product));
        return static_cast<quarn_uint32>(product);
    }

    // A NaN leaves the target untouched. A value too large for the field posts an overflow, yet
    // the structure is still written, with its type and sign set and its fields zero.
    void SqlToCDetail::WriteApproxInterval(quarn_double64 in_value, bool in_isFloat, quarn_int32 in_intervalCode,
                                           quarn_uint32 in_leadingPrecision, quarn_int16 in_fractionPrecision,
                                           void* io_target, IConversionListener* in_listener)
    {
        if (std::isnan(in_value))
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        SQL_INTERVAL_STRUCT interval;
        // The whole structure is copied out at the end, so padding and the fields not set below
        // must be zero.
        std::memset(&interval, 0, sizeof(interval));
        interval.interval_type = static_cast<SQLINTERVAL>(in_intervalCode);
        interval.interval_sign = (in_value < 0) ? SQL_TRUE : SQL_FALSE;
        const quarn_double64 magnitude = std::fabs(in_value);
        // The test precedes the cast to 32 bits and also catches infinities. It looks at the uncut
        // magnitude, so 999999999.5 overflows.
        if (magnitude > 999999999.0)
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_ABOVE));
        }
        else
        {
            const quarn_uint32 field = static_cast<quarn_uint32>(magnitude);
            // The leading precision counts decimal digits: 123 with a precision of 2 has three
            // digits and overflows.
            if (NumberConverter::GetNumberOfDigits(field) > in_leadingPrecision)
            {
                in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_ABOVE));
            }
            else
            {
                SetSingleField(&interval, in_intervalCode, field);
                bool lostDigits = false;
                // Units other than seconds have no place for a fraction: 1.5 days becomes 1 day
                // and loses digits. Seconds keep theirs up to the precision, so 1.25 seconds at
                // one place stores a fraction of 2 and loses the rest.
                if (SQL_IS_SECOND != in_intervalCode)
                {
                    lostDigits = 0.0 != (magnitude - std::floor(magnitude));
                }
                else
                {
                    interval.intval.day_second.fraction =
                        ScaleApproxFraction(magnitude, in_isFloat, in_fractionPrecision, lostDigits);
                }
                if (lostDigits)
                {
                    in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
                }
            }
        }
        if (nullptr != io_target)
        {
            std::memcpy(io_target, &interval, sizeof(interval));
        }
    }
}
}
