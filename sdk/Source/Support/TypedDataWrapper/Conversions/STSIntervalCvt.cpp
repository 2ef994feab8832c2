// Interval values into text and exact numbers. The text comes from the one
// interval text writer that the conversions into application buffers use
// too, built in a buffer on the stack and copied once into the target.
#include "Support/TypedDataWrapper/Conversions/STSIntervalCvt.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/NumberConversionException.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"
#include "Support/quarn_pow.h"

namespace Quarn
{
namespace Support
{
    namespace STSIntervalCvtDetail
    {
        using namespace SqlToSqlDetail;

        constexpr quarn_uint32 LARGEST_LEADING = 999999999u;

        /// The fields after the leading one within their units, the leading
        /// one within nine digits.
        bool HasValidFields(const IntervalShape& in_shape, const IntervalFields& in_fields)
        {
            if (in_fields.unit[in_shape.lead] > LARGEST_LEADING)
            {
                return false;
            }
            for (int unit = in_shape.lead + 1; unit <= in_shape.last; ++unit)
            {
                const quarn_uint64 limit = in_shape.yearMonth ? 12 : ((1 == unit) ? 24 : 60);
                if (in_fields.unit[unit] >= limit)
                {
                    return false;
                }
            }
            return true;
        }

        quarn_int16 SourceFractionalPrecision(const SqlData& in_value)
        {
            const quarn_int16 precision = in_value.GetMetadata()->GetPrecision();
            return (precision < 0) ? 0 : ((precision > 9) ? 9 : precision);
        }
    }

    using namespace STSIntervalCvtDetail;

    AutoPtr<ConversionResult> SqlToSqlDetail::WriteIntervalText(SqlData& in_source, SqlData& io_target,
                                                                        bool in_pad, bool in_wide, bool in_checkFields)
    {
        const int type = in_source.GetMetadata()->GetTDWType();
        const IntervalShape shape = ShapeOf(type);
        const IntervalFields fields = ReadIntervalFields(shape, in_source.GetBuffer());
        if (in_checkFields && !HasValidFields(shape, fields))
        {
            return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE);
        }
        const quarn_uint32 leadingPrecision = in_source.GetMetadata()->GetLengthOrIntervalPrecision();
        if (NumberConverter::GetNumberOfDigits(fields.unit[shape.lead]) > leadingPrecision)
        {
            return ConversionResult::MAKE_INVALID_LEADING_PRECISION_COPY();
        }
        const quarn_int16 precision = shape.seconds ? SourceFractionalPrecision(in_source) : 0;
        if ((precision > 0) && (fields.fraction >= quarn_pow10(static_cast<quarn_int32>(precision))))
        {
            // The fraction has no text in its places; the text buffer is on
            // the stack, so nothing is left behind.
            QUARN_THROW(NumberConversionInvalidDataException(quarn_wstring(u"NumToStrConvFailed")));
        }
        char text[80];
        const quarn_int32 length = SqlToCDetail::FormatIntervalText(type - TDW_SQL_INTERVAL_DAY, in_source.GetBuffer(),
                                                                    leadingPrecision, precision, in_pad, text);
        return WriteAsciiText(text, length, io_target, in_wide);
    }

    AutoPtr<ConversionResult> SqlToSqlDetail::IntervalToExactNumber(SqlData& in_source, SqlData& io_target)
    {
        io_target.SetConvertedLength(static_cast<quarn_int32>(sizeof(TDWExactNumericType)));
        const IntervalShape shape = ShapeOf(in_source.GetMetadata()->GetTDWType());
        const IntervalFields fields = ReadIntervalFields(shape, in_source.GetBuffer());
        const quarn_uint64 leading = fields.unit[shape.lead];
        if (shape.seconds && (leading > LARGEST_LEADING))
        {
            return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE);
        }
        const quarn_int32 room = static_cast<quarn_int32>(io_target.GetMetadata()->GetPrecision()) -
                                 static_cast<quarn_int32>(io_target.GetMetadata()->GetScale());
        if ((room <= 0) || (NumberConverter::GetNumberOfDigits(leading) > static_cast<quarn_uint32>(room)))
        {
            return ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE_COPY(fields.isNegative ? CONV_INFO_BELOW
                                                                                      : CONV_INFO_ABOVE);
        }
        const quarn_int16 sign = fields.isNegative ? -1 : 1;
        if (!shape.seconds)
        {
            return WriteExactNumber(TDWExactNumericType(static_cast<quarn_uint32>(leading), 0, sign), io_target);
        }
        const quarn_int16 places = SourceFractionalPrecision(in_source);
        const quarn_uint64 unit = quarn_pow10(static_cast<quarn_int32>(places));
        if (fields.fraction >= unit)
        {
            // A fraction wider than its precision is no value of its type.
            return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE);
        }
        // The exact value at the source's scale, then rescaled (cut, never
        // rounded) by the exact number itself, whatever the target's scale.
        return WriteExactNumber(TDWExactNumericType(leading * unit + fields.fraction, places, sign), io_target);
    }
}
}
