// The SQL-to-SQL converters between interval types of one group (day-time
// or year-month): the sign kept, the source's fields re-mapped onto the
// target's units by exact arithmetic in 64 bits, the fraction rescaled to
// the target's fractional precision when both types carry seconds (cut,
// never rounded), and the target's leading field checked against its
// leading precision.
//
// One class template serves the 109 pairs: the field functor and the two
// drivers are instantiated per pair from the shapes of the two types.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/IntervalFields.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlConverter.h"
#include "Support/quarn_pow.h"

namespace Quarn
{
namespace Support
{
    namespace SqlToSqlDetail
    {
        /// The field functor of the pair S -> T (type ids), over the one
        /// re-mapping of the two shapes.
        template <int S, int T>
        struct RemapIntervalFields
        {
            static_assert(ShapeOf(S).yearMonth == ShapeOf(T).yearMonth, "interval groups never mix");

            bool operator()(const IntervalFields& in_source, IntervalFields& out_target) const
            {
                return RemapIntervalUnits(ShapeOf(S), ShapeOf(T), in_source, out_target);
            }
        };

        inline AutoPtr<ConversionResult> IntervalOverflowBySign(bool in_isNegative)
        {
            return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(in_isNegative ? CONV_INFO_BELOW
                                                                                     : CONV_INFO_ABOVE);
        }

        inline AutoPtr<ConversionResult> IntervalCutBySign(bool in_isNegative)
        {
            return ConversionResult::MAKE_FRACTIONAL_TRUNCATION_COPY(in_isNegative ? CONV_INFO_ABOVE
                                                                                   : CONV_INFO_BELOW);
        }

        inline quarn_int32 ClampFractionalPrecision(quarn_int16 in_precision)
        {
            return (in_precision < 0) ? 0 : ((in_precision > 9) ? 9 : in_precision);
        }

        /// The driver of the pairs where one side has no seconds. The target
        /// keeps its value when its leading field does not fit.
        template <int S, int T, typename Functor>
        AutoPtr<ConversionResult> ConvertInterval(const void* in_sourceData, SqlData& io_target,
                                                          void* io_targetData, Functor in_functor)
        {
            QUARN_ASSERT(in_sourceData);
            QUARN_ASSERT(io_targetData);
            constexpr IntervalShape from = ShapeOf(S);
            constexpr IntervalShape to = ShapeOf(T);
            const IntervalFields source = ReadIntervalFields(from, in_sourceData);
            IntervalFields target;
            const bool lost = in_functor(source, target);
            io_target.SetConvertedLength(IntervalSizeOf(T));
            if (ExceedsLeadingPrecision(target.unit[to.lead], io_target.GetMetadata()->GetLengthOrIntervalPrecision()))
            {
                return IntervalOverflowBySign(target.isNegative);
            }
            WriteIntervalFields(to, target, io_targetData);
            return lost ? ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE) : nullptr;
        }

        /// The driver of the pairs where both sides carry seconds: the
        /// fraction moves from the source's fractional precision to the
        /// target's.
        template <int S, int T, typename Functor>
        AutoPtr<ConversionResult> ConvertIntervalWithSeconds(SqlData& in_source, SqlData& io_target,
                                                                     void* io_targetData, Functor in_functor)
        {
            QUARN_ASSERT(io_targetData);
            constexpr IntervalShape from = ShapeOf(S);
            constexpr IntervalShape to = ShapeOf(T);
            const IntervalFields source = ReadIntervalFields(from, in_source.GetBuffer());
            IntervalFields target;
            // Every part of the source has a place here.
            in_functor(source, target);
            AutoPtr<ConversionResult> pending;
            const quarn_int32 sourcePrecision = ClampFractionalPrecision(in_source.GetMetadata()->GetPrecision());
            const quarn_int32 targetPrecision = ClampFractionalPrecision(io_target.GetMetadata()->GetPrecision());
            if (sourcePrecision > targetPrecision)
            {
                const quarn_uint64 divisor = quarn_pow10(sourcePrecision - targetPrecision);
                if (0 != target.fraction % divisor)
                {
                    pending = IntervalCutBySign(target.isNegative);
                }
                target.fraction = static_cast<quarn_uint32>(target.fraction / divisor);
            }
            else if (sourcePrecision < targetPrecision)
            {
                const quarn_uint64 scaled = target.fraction * quarn_pow10(targetPrecision - sourcePrecision);
                if (scaled > 0xFFFFFFFFull)
                {
                    // Only a fraction wider than its own precision gets here:
                    // the source is no value of its type.
                    return ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW_COPY(CONV_INFO_NOT_APPLICABLE);
                }
                target.fraction = static_cast<quarn_uint32>(scaled);
            }
            io_target.SetConvertedLength(IntervalSizeOf(T));
            if (ExceedsLeadingPrecision(target.unit[to.lead], io_target.GetMetadata()->GetLengthOrIntervalPrecision()))
            {
                return IntervalOverflowBySign(target.isNegative);
            }
            WriteIntervalFields(to, target, io_targetData);
            if (!pending && (0 != target.fraction) &&
                (NumberConverter::GetNumberOfDigits(target.fraction) > static_cast<quarn_uint32>(targetPrecision)))
            {
                return IntervalCutBySign(target.isNegative);
            }
            return pending;
        }
    }

    /// The interval of type id S into the interval of type id N.
    template <int S, int N>
    class STSIntervalToIntervalCvt final : public SqlToSqlCvt<STSIntervalToIntervalCvt<S, N>>
    {
    public:
        static bool Accepts(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
        {
            return (S == in_source.GetTDWType()) && (N == in_target.GetTDWType());
        }

        AutoPtr<ConversionResult> ConvertValue(SqlData& in_source, SqlData& io_target)
        {
            using namespace SqlToSqlDetail;
            if constexpr (ShapeOf(S).seconds && ShapeOf(N).seconds)
            {
                return ConvertIntervalWithSeconds<S, N>(in_source, io_target, io_target.GetBuffer(),
                                                        RemapIntervalFields<S, N>());
            }
            else
            {
                return ConvertInterval<S, N>(in_source.GetBuffer(), io_target, io_target.GetBuffer(),
                                             RemapIntervalFields<S, N>());
            }
        }
    };

    template <int N>
    using STSIntervalDayToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_DAY, N>;
    template <int N>
    using STSIntervalHourToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_HOUR, N>;
    template <int N>
    using STSIntervalMinuteToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_MINUTE, N>;
    template <int N>
    using STSIntervalSecondToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_SECOND, N>;
    template <int N>
    using STSIntervalDayHourToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_DAY_TO_HOUR, N>;
    template <int N>
    using STSIntervalDayMinuteToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_DAY_TO_MINUTE, N>;
    template <int N>
    using STSIntervalDaySecondToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_DAY_TO_SECOND, N>;
    template <int N>
    using STSIntervalHourMinuteToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_HOUR_TO_MINUTE, N>;
    template <int N>
    using STSIntervalHourSecondToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_HOUR_TO_SECOND, N>;
    template <int N>
    using STSIntervalMinuteSecondToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_MINUTE_TO_SECOND, N>;
    template <int N>
    using STSIntervalMonthToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_MONTH, N>;
    template <int N>
    using STSIntervalYearToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_YEAR, N>;
    template <int N>
    using STSIntervalYearMonthToIntervalCvt = STSIntervalToIntervalCvt<TDW_SQL_INTERVAL_YEAR_TO_MONTH, N>;
}
}
