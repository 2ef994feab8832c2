// The shared bodies of the C interval routines. The application's structure
// is read into the one form of unit fields that the SQL interval routines
// use, so that its text comes from the same writer as an SQL interval's.
#include "Support/TypedDataWrapper/ConversionFunctors/CIntervalToSqlFunctor.h"

#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFields.h"
#include "Support/quarn_pow.h"

#include <sqltypes.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Quarn
{
namespace Support
{
    namespace
    {
        using SqlToSqlDetail::IntervalFields;
        using SqlToSqlDetail::IntervalShape;

        /// The largest value of an interval's leading field and of a fraction.
        constexpr quarn_uint64 LARGEST_FIELD = 999999999u;

        /// The bound of each unit after the leading one: hour, minute, second
        /// of a day-time interval; month of a year-month one.
        constexpr quarn_uint64 LargestLowerUnit(bool in_yearMonth, int in_unit)
        {
            return in_yearMonth ? 11u : ((1 == in_unit) ? 23u : 59u);
        }

        IntervalShape ShapeOfKind(int in_kind) { return SqlToSqlDetail::ShapeOf(TDW_SQL_INTERVAL_DAY + in_kind); }

        /// The fields of the kind from the application's structure: year or
        /// day at byte 8, then month or hour, minute, second and fraction,
        /// each 32 bits; the sign at byte 4 counts only when it is 1.
        IntervalFields ReadCFields(int in_kind, const void* in_source)
        {
            static_assert(offsetof(SQL_INTERVAL_STRUCT, interval_sign) == 4);
            static_assert(offsetof(SQL_INTERVAL_STRUCT, intval) == 8);
            const IntervalShape shape = ShapeOfKind(in_kind);
            const char* bytes = static_cast<const char*>(in_source);
            IntervalFields fields;
            for (int unit = shape.lead; unit <= shape.last; ++unit)
            {
                fields.unit[unit] = SqlToCDetail::Load<quarn_uint32>(bytes + 8 + 4 * unit);
            }
            if (shape.seconds)
            {
                fields.fraction = SqlToCDetail::Load<quarn_uint32>(bytes + 24);
            }
            fields.isNegative = 1 == SqlToCDetail::Load<SQLSMALLINT>(bytes + 4);
            return fields;
        }

        /// Hour, minute, second or month after the leading field within their bounds.
        bool HasLowerFieldsInRange(const IntervalShape& in_shape, const IntervalFields& in_fields)
        {
            for (int unit = in_shape.lead + 1; unit <= in_shape.last; ++unit)
            {
                if (in_fields.unit[unit] > LargestLowerUnit(in_shape.yearMonth, unit))
                {
                    return false;
                }
            }
            return true;
        }

        bool HasFieldsInRange(const IntervalShape& in_shape, const IntervalFields& in_fields)
        {
            return (in_fields.unit[in_shape.lead] <= LARGEST_FIELD) && HasLowerFieldsInRange(in_shape, in_fields) &&
                   (!in_shape.seconds || (in_fields.fraction <= LARGEST_FIELD));
        }

        void PostFieldOverflow(IConversionListener* in_listener)
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_NOT_APPLICABLE));
        }

        /// A dropped fraction follows the sign: 0 for a negative value, else 1.
        void PostDroppedFraction(bool in_isNegative, IConversionListener* in_listener)
        {
            in_listener->Post(
                ConversionResult::MAKE_FRACTIONAL_TRUNCATION(in_isNegative ? CONV_INFO_ABOVE : CONV_INFO_BELOW));
        }
    }

    quarn_uint32 RescaleIntervalFraction(quarn_uint32 in_fraction, quarn_int16 in_sourcePrecision,
                                         quarn_int16 in_targetPrecision, IConversionListener* in_listener)
    {
        const auto refuse = [in_listener]() {
            PostFieldOverflow(in_listener);
            return 0u;
        };
        if ((in_sourcePrecision < 0) || (in_targetPrecision < 0))
        {
            return refuse();
        }
        if ((0 == in_sourcePrecision) || (0 == in_targetPrecision))
        {
            return (0 == in_fraction) ? 0u : refuse();
        }
        if (in_sourcePrecision == in_targetPrecision)
        {
            return in_fraction;
        }
        if (in_sourcePrecision > in_targetPrecision)
        {
            // Beyond 10^19 every 32-bit fraction but 0 loses digits alike.
            const quarn_int32 places = std::min(in_sourcePrecision - in_targetPrecision, 19);
            const quarn_uint64 divisor = quarn_pow10(places);
            return (0 != in_fraction % divisor) ? refuse() : static_cast<quarn_uint32>(in_fraction / divisor);
        }
        // 10^10 and more never fits 32 bits, not even as the factor of a zero fraction.
        const quarn_int32 places = in_targetPrecision - in_sourcePrecision;
        if (places > 9)
        {
            return refuse();
        }
        const quarn_uint64 factor = quarn_pow10(places);
        return (in_fraction > 0xFFFFFFFFull / factor) ? refuse() : static_cast<quarn_uint32>(in_fraction * factor);
    }

    void CToSqlDetail::CheckCIntervalPrecisions(quarn_uint32 in_leadingPrecision, quarn_int16 in_precision)
    {
        if (in_leadingPrecision > MAX_C_INTERVAL_LEADING_PRECISION)
        {
            QUARN_THROW(SupportException(SupportError(QU_ERR_LEADING_PRECISION_EXCEEDED)));
        }
        if ((in_precision < 0) || (in_precision > MAX_C_INTERVAL_FRACTIONAL_PRECISION))
        {
            QUARN_THROW(SupportException(SupportError(QU_ERR_FRACTIONAL_PRECISION_EXCEEDED)));
        }
    }

    void CToSqlDetail::WriteCIntervalText(int in_kind, const void* in_source, quarn_uint32 in_leadingPrecision,
                                          quarn_int16 in_precision, bool in_pad, void* io_target,
                                          quarn_int32* io_length, bool in_wide, EncodingType in_encoding,
                                          IConversionListener* in_listener)
    {
        const IntervalShape shape = ShapeOfKind(in_kind);
        IntervalFields fields = ReadCFields(in_kind, in_source);
        if (!HasFieldsInRange(shape, fields))
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        if (NumberConverter::GetNumberOfDigits(fields.unit[shape.lead]) > in_leadingPrecision)
        {
            in_listener->Post(ConversionResult::MAKE_INVALID_LEADING_PRECISION());
            return;
        }
        if (shape.seconds && (in_precision > 0) &&
            (fields.fraction >= quarn_pow10(static_cast<quarn_int32>(in_precision))))
        {
            // The fraction has no digits in its places: its places stay zeros.
            in_listener->Post(ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION());
            fields.fraction = 0;
        }
        // The value structure of the same SQL interval, for the one writer of interval text.
        char value[SqlToSqlDetail::IntervalSizeOf(TDW_SQL_INTERVAL_DAY_TO_SECOND)];
        SqlToSqlDetail::WriteIntervalFields(shape, fields, value);
        char text[80];
        const quarn_int32 length =
            SqlToCDetail::FormatIntervalText(in_kind, value, in_leadingPrecision, in_precision, in_pad, text);
        const quarn_int32 width = in_wide ? EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : 1;
        if ((static_cast<quarn_int64>(length) * width > *io_length) || (nullptr == io_target))
        {
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION_ERROR());
            return;
        }
        if (in_wide)
        {
            quarn_int32 room = *io_length;
            ConversionUtilities::CopyAsciiToEncoding(text, length, io_target, &room, in_encoding, false);
        }
        else
        {
            std::memcpy(io_target, text, static_cast<size_t>(length));
        }
        *io_length = length * width;
    }

    void CToSqlDetail::WriteCIntervalInterval(int in_kind, int in_targetId, const void* in_source,
                                              quarn_int16 in_sourcePrecision, quarn_int16 in_targetPrecision,
                                              quarn_uint32 in_targetLeadingPrecision, void* io_target,
                                              quarn_int32* io_length, IConversionListener* in_listener)
    {
        const IntervalShape from = ShapeOfKind(in_kind);
        const IntervalShape to = SqlToSqlDetail::ShapeOf(in_targetId);
        QUARN_ASSERT(from.yearMonth == to.yearMonth);
        const IntervalFields source = ReadCFields(in_kind, in_source);
        // The precision was checked to lie within 0 to 9 when the converter was made.
        if (!HasLowerFieldsInRange(from, source) ||
            (from.seconds && (in_sourcePrecision > 0) &&
             (source.fraction >= quarn_pow10(static_cast<quarn_int32>(in_sourcePrecision)))))
        {
            PostFieldOverflow(in_listener);
            return;
        }
        IntervalFields target;
        const bool lost = SqlToSqlDetail::RemapIntervalUnits(from, to, source, target);
        quarn_uint64& leading = target.unit[to.lead];
        if ((to.lead > from.lead) &&
            ((leading > 0xFFFFFFFFull) || (NumberConverter::GetNumberOfDigits(leading) > in_targetLeadingPrecision)))
        {
            // A total of coarser fields that the target's leading field cannot hold.
            PostFieldOverflow(in_listener);
            leading = 0;
        }
        if (lost)
        {
            PostFieldOverflow(in_listener);
        }
        if (from.seconds && to.seconds)
        {
            target.fraction =
                RescaleIntervalFraction(source.fraction, in_sourcePrecision, in_targetPrecision, in_listener);
        }
        const quarn_int32 size = SqlToSqlDetail::IntervalSizeOf(in_targetId);
        std::memset(io_target, 0, static_cast<size_t>(size));
        SqlToSqlDetail::WriteIntervalFields(to, target, io_target);
        *io_length = size;
        if (NumberConverter::GetNumberOfDigits(leading) > in_targetLeadingPrecision)
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(target.isNegative ? CONV_INFO_BELOW
                                                                                               : CONV_INFO_ABOVE));
        }
    }

    bool CToSqlDetail::ReadCIntervalForInteger(int in_kind, const void* in_source, quarn_int64 in_min,
                                               quarn_uint64 in_max, quarn_int64& out_value,
                                               IConversionListener* in_listener)
    {
        QUARN_ASSERT(SqlToCDetail::IsSingleFieldKind(in_kind));
        const IntervalShape shape = ShapeOfKind(in_kind);
        const IntervalFields fields = ReadCFields(in_kind, in_source);
        const quarn_uint64 leading = fields.unit[shape.lead];
        if (fields.isNegative)
        {
            // -in_min as a magnitude; an unsigned type takes no negative value, 0 included.
            if ((0 == in_min) || (leading > static_cast<quarn_uint64>(-(in_min + 1)) + 1))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
                return false;
            }
            out_value = -static_cast<quarn_int64>(leading);
        }
        else
        {
            if (leading > in_max)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
                return false;
            }
            out_value = static_cast<quarn_int64>(leading);
        }
        if (shape.seconds && (0 != fields.fraction))
        {
            PostDroppedFraction(fields.isNegative, in_listener);
        }
        return true;
    }

    void CToSqlDetail::WriteCIntervalExact(int in_kind, const void* in_source, quarn_int16 in_precision,
                                           quarn_uint32 in_integerDigits, quarn_int16 in_scale, void* io_target,
                                           quarn_int32* io_length, IConversionListener* in_listener)
    {
        QUARN_ASSERT(SqlToCDetail::IsSingleFieldKind(in_kind));
        const IntervalShape shape = ShapeOfKind(in_kind);
        const IntervalFields fields = ReadCFields(in_kind, in_source);
        const quarn_uint64 leading = fields.unit[shape.lead];
        const quarn_int16 sign = fields.isNegative ? -1 : 1;
        if (!shape.seconds)
        {
            if ((0 != leading) && (NumberConverter::GetNumberOfDigits(leading) > in_integerDigits))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            // The number of units, as every other number into it: one month
            // into DECIMAL(10,2) is 1, the bound scale does not pad it.
            SqlToCDetail::Store(io_target, TDWExactNumericType(static_cast<quarn_uint32>(leading), 0, sign));
            *io_length = static_cast<quarn_int32>(sizeof(TDWExactNumericType));
            return;
        }
        // A second: the precision is at most nine places and the second at
        // most ten digits, so every product below stays within 64 bits.
        const quarn_uint64 unit = quarn_pow10(static_cast<quarn_int32>(in_precision));
        if (fields.fraction >= unit)
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        if (NumberConverter::GetNumberOfDigits(leading) > in_integerDigits)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        // Every digit of the fraction is kept, the bound scale neither cuts
        // nor pads it; zeros at its end are no digits of the number (1.5
        // seconds at six places is 1.5, one second is 1).
        quarn_uint64 magnitude = leading * unit + fields.fraction;
        quarn_int16 places = in_precision;
        while ((places > 0) && (0 == magnitude % 10))
        {
            magnitude /= 10;
            --places;
        }
        SqlToCDetail::Store(io_target, TDWExactNumericType(magnitude, places, sign));
        *io_length = static_cast<quarn_int32>(sizeof(TDWExactNumericType));
    }
}
}
