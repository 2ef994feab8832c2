// The exact-numeric converters: the fitting of a value to a NUMERIC or
// DECIMAL target, floating point into exact numbers, exact numbers into
// integers, floating point and text.
#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"

#include <sql.h>
#include <sqltypes.h>

#include <charconv>
#include <cmath>

namespace Quarn
{
namespace Support
{
    namespace ExactNumCvtDetail
    {
        // Brings values into exact-numeric targets and reads exact numbers back out as integers,
        // floating values and text. Floating sources enter through FloatingToNumeric and exact
        // ones through ConvertNumeric; both end in Fit, which settles the scale first and counts
        // digits afterwards, against a limit that usually comes from ExactDigitLimit. Outcomes
        // travel in the returned ConversionResult, where a null pointer means there is nothing to
        // report. Targets are written while the work goes on, so after an out-of-range result
        // their contents must not be taken for a converted value.
        constexpr quarn_int32 EXACT_LENGTH = static_cast<quarn_int32>(sizeof(TDWExactNumericType));

        // Names the side of the range on which the source lies: 300 into a signed byte is ABOVE,
        // -300 is BELOW. Truncation results use the two constants the other way round, because
        // there they tell where the shortened value lies.
        AutoPtr<ConversionResult> OutOfRangeBySign(bool in_isPositive)
        {
            return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(in_isPositive ? CONV_INFO_ABOVE
                                                                                  : CONV_INFO_BELOW);
        }

        /// The value at the target's scale and within in_digits significant
        /// digits (ExactDigitLimit); the target keeps the rescaled value.
        AutoPtr<ConversionResult> Fit(const TDWExactNumericType& in_value, TDWExactNumericType& io_target,
                                      const SqlTypeMetadata& in_targetMeta, quarn_int32 in_digits)
        {
            // The sign is read before the target is rescaled, so that the digit check at the end
            // still speaks of the source and not of what the cut left over.
            const bool sourceIsPositive = in_value.IsPositive();
            io_target = in_value;
            if (in_targetMeta.KeepsValueScale())
            {
                // The value goes whole, at its own scale, a negative one too
                // (1E+20 stays 1 x 10^20), within the digits the engine
                // holds written out.
                if (io_target.GetScale() < 0)
                {
                    // SetScale answers a value it cannot write out by throwing. The catch turns
                    // that into an ordinary out-of-range result, so callers have one way to learn
                    // of it.
                    try
                    {
                        // A scratch copy takes the trial, so io_target keeps its negative scale.
                        // For 1 x 10^20 the trial has to write out 21 digits.
                        TDWExactNumericType whole = io_target;
                        whole.SetScale(0);
                    }
                    catch (const ErrorException&)
                    {
                        return OutOfRangeBySign(sourceIsPositive);
                    }
                }
                // The scale was not touched, so no digit was cut and there is no truncation to
                // report; in_digits plays no part on this path.
                return nullptr;
            }
            // A truncation is held back here and not returned at once, because the digit check
            // below can still turn the outcome into out of range, which takes precedence.
            AutoPtr<ConversionResult> pending;
            const quarn_int16 scale = in_targetMeta.GetScale();
            if (io_target.GetScale() != scale)
            {
                try
                {
                    io_target.SetScale(scale);
                }
                catch (const ErrorException&)
                {
                    return OutOfRangeBySign(io_target.IsPositive());
                }
                // The untouched source serves as the reference: a difference means that digits
                // were cut. At scale 2, 123.456 becomes 123.45, which lies below the source, and
                // -123.456 becomes -123.45, which lies above it.
                if (io_target != in_value)
                {
                    pending = ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(
                        io_target.IsPositive() ? CONV_INFO_BELOW : CONV_INFO_ABOVE);
                }
            }
            // Digits are counted after rescaling, since the target's scale decides how many there
            // are. For NUMERIC(5,2), 123.456 becomes 123.45 with five digits and passes, while
            // 1234.567 becomes 1234.56 with six and is refused; its pending truncation is dropped.
            if (io_target.GetPrecision() > in_digits)
            {
                return OutOfRangeBySign(sourceIsPositive);
            }
            return pending;
        }

        // Works in the caller's own floating type and does not widen first. The shortest text of a
        // 32-bit 0.1 is 0.1, but the same value widened to 64 bits would print as
        // 0.10000000149011612.
        template <typename F>
        AutoPtr<ConversionResult> FloatingToNumeric(F in_value, SqlData& io_target)
        {
            QUARN_ASSERT(io_target.GetMetadata()->IsExactNumericType());
            // Set ahead of the checks, so the length is in place for refused values too.
            io_target.SetConvertedLength(EXACT_LENGTH);
            // The exact value of an infinity or NaN does not exist: they are
            // refused before the value is made.
            if (std::isnan(in_value))
            {
                // NaN lies on neither side of the range, so no direction can be given.
                return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(CONV_INFO_NOT_APPLICABLE);
            }
            if (std::isinf(in_value))
            {
                return OutOfRangeBySign(in_value > 0);
            }
            const SqlTypeMetadata& target = *io_target.GetMetadata();
            TDWExactNumericType* out = static_cast<TDWExactNumericType*>(io_target.GetBuffer());
            if (target.KeepsValueScale())
            {
                // The shortest decimal text that reads back as the same
                // floating value: 0.1 is 0.1, not 0.10000000000000001.
                char text[64];
                // The shortest form of a 64-bit value needs at most 24 characters, so the buffer
                // cannot run out. to_chars writes no terminator, which is why the length is taken
                // from written.ptr. Large values may come in exponent form, such as 1e+20.
                const std::to_chars_result written = std::to_chars(text, text + sizeof(text), in_value);
                QUARN_ASSERT(std::errc() == written.ec);
                return Fit(TDWExactNumericType(text, static_cast<quarn_int32>(written.ptr - text), true), *out,
                           target, TDWExactNumericType::MAX_NUMERIC_DIGITS);
            }
            // With a fixed target scale the floating value is converted directly, without text.
            // Passing false marks the source as inexact, so a DECIMAL is held to its declared
            // precision unless its metadata keeps the value's digits.
            return Fit(TDWExactNumericType(in_value), *out, target, ExactDigitLimit(false, target));
        }
    }

    using namespace ExactNumCvtDetail;

    // Gives the digit count that Fit compares against. If the target does not keep the value's
    // digits, a seven-digit exact number passes into DECIMAL(5,0) but not into NUMERIC(5,0), and
    // the same number from a floating source is refused by both.
    quarn_int32 ExactDigitLimit(bool in_exactSource, const SqlTypeMetadata& in_target)
    {
        // A DECIMAL may hold more exact digits than it declares, and a
        // column whose data source holds any number of digits any value.
        if ((in_exactSource && (SQL_DECIMAL == in_target.GetSqlType())) || in_target.KeepsValueDigits())
        {
            return TDWExactNumericType::MAX_NUMERIC_DIGITS;
        }
        return in_target.GetPrecision();
    }

    namespace
    {
        // Shared by the function that throws the error and the one that recognises it, so the two
        // cannot drift apart.
        const char16_t* const PARAM_VALUE_NOT_HELD = u"ParamValueNotHeld";
    }

    // The parameter number and the digit count become the message arguments, in that order, so the
    // message text relies on it. The set and column go into the exception beside the message.
    void ThrowParamValueNotHeld(quarn_uint16 in_parameter, quarn_int32 in_digits, quarn_signed_native in_set,
                                quarn_int32 in_column)
    {
        QUARN_THROW(ErrorException(DIAG_NUMERIC_VAL_OUT_OF_RANGE, SUPPORT_ERROR, PARAM_VALUE_NOT_HELD,
                                   {NumberConverter::ConvertUInt32ToWString(in_parameter),
                                    NumberConverter::ConvertInt32ToWString(in_digits)},
                                   in_set, in_column));
    }

    bool IsParamValueNotHeld(const ErrorException& in_error)
    {
        // Matching on the message key and not on the diagnostic state picks out this one error.
        // The quarn_wstring makes it a comparison of text, where two bare pointers would compare
        // addresses.
        return quarn_wstring(PARAM_VALUE_NOT_HELD) == in_error.GetLocalizableDiagnostic().GetMessageKey();
    }

    // The pointer is read without a check, so a NULL source has to be dealt with before this call.
    AutoPtr<ConversionResult> ApproxNumToNumeric(const quarn_double32* in_value, SqlData& io_target)
    {
        return FloatingToNumeric(*in_value, io_target);
    }

    AutoPtr<ConversionResult> ApproxNumToNumeric(const quarn_double64* in_value, SqlData& io_target)
    {
        return FloatingToNumeric(*in_value, io_target);
    }

    // Source and target must be different objects: Fit overwrites the target and then compares it
    // with the source to notice cut digits. The unnamed length argument is ignored, which is why
    // callers here pass 0.
    AutoPtr<ConversionResult> QRVExactNumToQRVExactNumCvt::ConvertNumeric(
        const TDWExactNumericType* in_sourceData, quarn_uint16, TDWExactNumericType* io_targetData,
        const SqlTypeMetadata* in_targetMeta)
    {
        QUARN_ASSERT(in_sourceData);
        QUARN_ASSERT(io_targetData);
        QUARN_ASSERT(in_targetMeta);
        QUARN_ASSERT(in_targetMeta->IsExactNumericType());
        return Fit(*in_sourceData, *io_targetData, *in_targetMeta, ExactDigitLimit(true, *in_targetMeta));
    }

    AutoPtr<ConversionResult> QRVExactNumToQRVExactNumCvt::ConvertValue(SqlData& in_source,
                                                                                SqlData& io_target)
    {
        QUARN_ASSERT(in_source.GetBuffer());
        QUARN_ASSERT(io_target.GetBuffer());
        io_target.SetConvertedLength(EXACT_LENGTH);
        // The copy keeps the source intact even if both SqlData objects share a buffer. Without it
        // Fit would compare the target with itself and miss a truncation.
        const TDWExactNumericType source = *static_cast<const TDWExactNumericType*>(in_source.GetBuffer());
        return ConvertNumeric(&source, 0, static_cast<TDWExactNumericType*>(io_target.GetBuffer()),
                              io_target.GetMetadata());
    }

    namespace SqlToSqlDetail
    {
        // Entry for exact values computed elsewhere, such as the seconds of an interval. They
        // count as an exact source, and scale and digit checks are left to the same path as a
        // numeric column.
        AutoPtr<ConversionResult> WriteExactNumber(const TDWExactNumericType& in_value, SqlData& io_target)
        {
            QUARN_ASSERT(io_target.GetMetadata()->IsExactNumericType());
            io_target.SetConvertedLength(EXACT_LENGTH);
            return QRVExactNumToQRVExactNumCvt::ConvertNumeric(
                &in_value, 0, static_cast<TDWExactNumericType*>(io_target.GetBuffer()), io_target.GetMetadata());
        }

        template <typename T>
        AutoPtr<ConversionResult> ExactNumericToInteger(const TDWExactNumericType& in_value, T& out_value)
        {
            bool overflow = false;
            // out_value is assigned before the flag is looked at, so on overflow it holds whatever
            // the reader returned.
            out_value = SqlToCDetail::ReadExactNumeric<T>(in_value, overflow);
            const bool isPositive = in_value.IsPositive();
            if (overflow)
            {
                return OutOfRangeBySign(isPositive);
            }
            // Reached only when the value is in range, so overflow outranks a lost fraction. For
            // 12.7 the truncation is reported as BELOW, for -12.7 as ABOVE.
            if (in_value.HasFractionalPart())
            {
                return ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(isPositive ? CONV_INFO_BELOW
                                                                                    : CONV_INFO_ABOVE);
            }
            return nullptr;
        }

        // The template body lives in this source file, so other files can link only to the integer
        // types instantiated here. A further type needs its own line in this list.
        template AutoPtr<ConversionResult> ExactNumericToInteger<quarn_int8>(const TDWExactNumericType&,
                                                                                     quarn_int8&);
        template AutoPtr<ConversionResult> ExactNumericToInteger<quarn_uint8>(const TDWExactNumericType&,
                                                                                      quarn_uint8&);
        template AutoPtr<ConversionResult> ExactNumericToInteger<quarn_int16>(const TDWExactNumericType&,
                                                                                      quarn_int16&);
        template AutoPtr<ConversionResult> ExactNumericToInteger<quarn_uint16>(const TDWExactNumericType&,
                                                                                       quarn_uint16&);
        template AutoPtr<ConversionResult> ExactNumericToInteger<quarn_int32>(const TDWExactNumericType&,
                                                                                      quarn_int32&);
        template AutoPtr<ConversionResult> ExactNumericToInteger<quarn_uint32>(const TDWExactNumericType&,
                                                                                       quarn_uint32&);
        template AutoPtr<ConversionResult> ExactNumericToInteger<quarn_int64>(const TDWExactNumericType&,
                                                                                      quarn_int64&);
        template AutoPtr<ConversionResult> ExactNumericToInteger<quarn_uint64>(const TDWExactNumericType&,
                                                                                       quarn_uint64&);

        AutoPtr<ConversionResult> ExactNumericToFloating(const TDWExactNumericType& in_value,
                                                                 quarn_double32& out_value)
        {
            bool overflow = false;
            out_value = in_value.GetFloat(overflow);
            // The reader also raises its flag for a tiny value that became
            // zero: only a value beyond the range is out of range.
            if (overflow)
            {
                // The wider type tells the two cases apart. 1E+39 is beyond a 32-bit float but
                // reads as a double of at least 1, so it is out of range; 1E-50 reads as a double
                // below 1 and is stored as zero with no result.
                bool doubleOverflow = false;
                const quarn_double64 wide = in_value.GetDouble(doubleOverflow);
                if (doubleOverflow || (std::fabs(wide) >= 1.0))
                {
                    return OutOfRangeBySign(in_value.IsPositive());
                }
                out_value = 0.0f;
            }
            return nullptr;
        }

        AutoPtr<ConversionResult> ExactNumericToFloating(const TDWExactNumericType& in_value,
                                                                 quarn_double64& out_value)
        {
            // No wider type is at hand for a second reading, so the flag alone decides.
            bool overflow = false;
            out_value = in_value.GetDouble(overflow);
            if (overflow)
            {
                return OutOfRangeBySign(in_value.IsPositive());
            }
            return nullptr;
        }

        AutoPtr<ConversionResult> WriteExactNumericText(const TDWExactNumericType& in_value,
                                                                SqlData& io_target, bool in_wide,
                                                                bool in_keepLeadingZero, bool in_truncateZero)
        {
            // Room for a sign, a point and a leading zero: the text fits whole.
            const quarn_int32 characters = in_value.GetPrecision() + 3;
            QUARN_ASSERT(characters >= 0);
            const EncodingType encoding = io_target.GetMetadata()->GetEncoding();
            // The length is kept in bytes while the estimate is in characters. Five digits give
            // eight characters, which take 16 bytes in UTF-16 and 8 bytes as narrow text.
            const quarn_int32 width = in_wide ? EncodingInfo::GetNumBytesInCodeUnit(encoding) : 1;
            io_target.SetLength(static_cast<quarn_uint32>(characters * width));
            // Passed by address: it goes in as the room in bytes and comes back as the length of
            // the text. It is read back from the target, so it reflects what SetLength really
            // gave.
            quarn_int32 length = static_cast<quarn_int32>(io_target.GetLength());
            ConversionResultHolder holder;
            if (in_wide)
            {
                NumericTypesConversion::ConvertExactNumericToWChar(in_value, 0, io_target.GetBuffer(), &length,
                                                                   encoding, &holder, in_keepLeadingZero,
                                                                   in_truncateZero, false);
            }
            else
            {
                NumericTypesConversion::ConvertExactNumericToChar(in_value, 0, io_target.GetBuffer(), &length,
                                                                  &holder, in_keepLeadingZero, in_truncateZero,
                                                                  false);
                QUARN_ASSERT(length > 0);
            }
            // Shrinks the target from the estimate to the text actually written; otherwise the
            // unused tail would count as data.
            io_target.SetLength(static_cast<quarn_uint32>(length));
            io_target.SetConvertedLength(length);
            return holder.TakeResult();
        }
    }
}
}
