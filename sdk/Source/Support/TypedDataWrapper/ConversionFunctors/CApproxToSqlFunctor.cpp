// The shared bodies of the C FLOAT and C DOUBLE routines: the text of a
// value in a character column and a value in a single-field interval.
#include "Support/TypedDataWrapper/ConversionFunctors/CApproxToSqlFunctor.h"

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace
    {
        /// The largest magnitude an interval field holds.
        constexpr quarn_double64 MAX_INTERVAL_MAGNITUDE = 999999999.0;

        /// The direction of a result that follows the sign: 1 for a value
        /// that is positive or zero, 0 for a negative one.
        ConversionInfo FractionDirection(bool in_isNegative)
        {
            return in_isNegative ? CONV_INFO_ABOVE : CONV_INFO_BELOW;
        }

        /// The characters of the text that a cut may not remove: all of a
        /// special text or of a text in exponent form (cutting its exponent
        /// would change the magnitude), else the integer digits and sign.
        quarn_int32 UncuttableLength(const char* in_text, quarn_int32 in_length, bool in_isFinite)
        {
            if (!in_isFinite || (nullptr != std::memchr(in_text, 'e', static_cast<size_t>(in_length))))
            {
                return in_length;
            }
            const char* point = static_cast<const char*>(std::memchr(in_text, '.', static_cast<size_t>(in_length)));
            return (nullptr == point) ? in_length : static_cast<quarn_int32>(point - in_text);
        }
    }

    template <typename SV>
    void CToSqlDetail::WriteApproxColumnText(SV in_value, void* io_target, quarn_int32* io_length,
                                             EncodingType in_encoding, bool in_wide, IConversionListener* in_listener)
    {
        const quarn_int32 width = in_wide ? EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : 1;
        SqlToCDetail::ApproxTextBuffer text;
        quarn_int32 room = 0;
        const quarn_int32 length = SqlToCDetail::FormApproxText(in_value, text, width, io_length, room);
        if (nullptr == io_target)
        {
            return;
        }
        if (UncuttableLength(text, length, std::isfinite(in_value)) * width > room)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        const quarn_int32 placed = std::min(length, room / width);
        if (in_wide)
        {
            quarn_int32 written = room;
            if (ConversionUtilities::CopyAsciiToEncoding(text, placed, io_target, &written, in_encoding, false))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            // A cut wide text reports the bytes it wrote.
            if (placed < length)
            {
                *io_length = written;
            }
        }
        else
        {
            std::memcpy(io_target, text, static_cast<size_t>(placed));
        }
        if (placed < length)
        {
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(FractionDirection(in_value < 0)));
        }
    }

    template void CToSqlDetail::WriteApproxColumnText<quarn_double32>(quarn_double32, void*, quarn_int32*,
                                                                      EncodingType, bool, IConversionListener*);
    template void CToSqlDetail::WriteApproxColumnText<quarn_double64>(quarn_double64, void*, quarn_int32*,
                                                                      EncodingType, bool, IConversionListener*);

    void CToSqlDetail::WriteApproxIntervalValue(quarn_double64 in_value, bool in_isFloat, bool in_second,
                                                quarn_uint32 in_leadingPrecision, quarn_int16 in_secondsPrecision,
                                                void* io_target, IConversionListener* in_listener)
    {
        // A NaN has no magnitude and no direction; it is refused before any
        // comparison or cast.
        if (std::isnan(in_value))
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        const bool isNegative = in_value < 0;
        const quarn_double64 magnitude = std::fabs(in_value);
        if ((magnitude > MAX_INTERVAL_MAGNITUDE) ||
            (static_cast<quarn_uint32>(NumberConverter::GetNumberOfDigits(static_cast<quarn_uint32>(magnitude))) >
             in_leadingPrecision))
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(isNegative ? CONV_INFO_BELOW
                                                                                        : CONV_INFO_ABOVE));
            return;
        }
        const quarn_uint32 whole = static_cast<quarn_uint32>(magnitude);
        bool lostDigits = false;
        if (in_second)
        {
            const quarn_uint32 fraction =
                SqlToCDetail::ScaleApproxFraction(magnitude, in_isFloat, in_secondsPrecision, lostDigits);
            SqlToCDetail::Store(io_target, TDWSecondInterval(whole, fraction, isNegative));
        }
        else
        {
            lostDigits = 0.0 != (magnitude - std::floor(magnitude));
            SqlToCDetail::Store(io_target, TDWSingleFieldInterval(whole, isNegative));
        }
        if (lostDigits)
        {
            in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(FractionDirection(isNegative)));
        }
    }
}
}
