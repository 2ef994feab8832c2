// The interval value structures as the SQL-to-SQL interval converters see
// them: which units a type holds, and its fields read into (and written from)
// one form with 64-bit units, so that totals such as 86400 x days are formed
// without wrap-around and checked before they are stored in 32 bits.
//
// Every structure is a row of unsigned 32-bit fields, from the leading unit
// down (the fraction last for the types with seconds), followed by the sign.
#pragma once

#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <cstddef>
#include <cstring>

namespace Quarn
{
namespace Support
{
    namespace SqlToSqlDetail
    {
        /// The units of an interval type: day-time 0 day, 1 hour, 2 minute,
        /// 3 second; year-month 0 year, 1 month.
        struct IntervalShape
        {
            int lead;
            int last;
            bool yearMonth;
            bool seconds;

        };

        /// The shape of an interval type id (65 to 77).
        constexpr IntervalShape ShapeOf(int in_id)
        {
            constexpr IntervalShape shapes[] = {
                { 0, 0, false, false }, // DAY
                { 0, 1, false, false }, // DAY TO HOUR
                { 0, 2, false, false }, // DAY TO MINUTE
                { 0, 3, false, true },  // DAY TO SECOND
                { 1, 1, false, false }, // HOUR
                { 1, 2, false, false }, // HOUR TO MINUTE
                { 1, 3, false, true },  // HOUR TO SECOND
                { 2, 2, false, false }, // MINUTE
                { 2, 3, false, true },  // MINUTE TO SECOND
                { 1, 1, true, false },  // MONTH
                { 3, 3, false, true },  // SECOND
                { 0, 0, true, false },  // YEAR
                { 0, 1, true, false },  // YEAR TO MONTH
            };
            return shapes[in_id - TDW_SQL_INTERVAL_DAY];
        }

        /// The size of the value structure of an interval type id.
        constexpr quarn_int32 IntervalSizeOf(int in_id)
        {
            constexpr quarn_int32 sizes[] = { 8, 12, 16, 24, 8, 12, 20, 8, 16, 8, 12, 8, 12 };
            return sizes[in_id - TDW_SQL_INTERVAL_DAY];
        }

        // The layout every reader below relies on.
        static_assert(offsetof(TDWSingleFieldInterval, IsNegative) == 4 && sizeof(TDWSingleFieldInterval) == 8);
        static_assert(offsetof(TDWSecondInterval, IsNegative) == 8 && sizeof(TDWSecondInterval) == 12);
        static_assert(offsetof(TDWDayHourInterval, IsNegative) == 8 && sizeof(TDWDayHourInterval) == 12);
        static_assert(offsetof(TDWDayMinuteInterval, IsNegative) == 12 && sizeof(TDWDayMinuteInterval) == 16);
        static_assert(offsetof(TDWDaySecondInterval, IsNegative) == 20 && sizeof(TDWDaySecondInterval) == 24);
        static_assert(offsetof(TDWHourMinuteInterval, IsNegative) == 8 && sizeof(TDWHourMinuteInterval) == 12);
        static_assert(offsetof(TDWHourSecondInterval, IsNegative) == 16 && sizeof(TDWHourSecondInterval) == 20);
        static_assert(offsetof(TDWMinuteSecondInterval, IsNegative) == 12 && sizeof(TDWMinuteSecondInterval) == 16);
        static_assert(offsetof(TDWYearMonthInterval, IsNegative) == 8 && sizeof(TDWYearMonthInterval) == 12);

        /// An interval value with every unit of its group in 64 bits.
        struct IntervalFields
        {
            quarn_uint64 unit[4] = { 0, 0, 0, 0 };
            quarn_uint32 fraction = 0;
            bool isNegative = false;
        };

        inline IntervalFields ReadIntervalFields(const IntervalShape& in_shape, const void* in_value)
        {
            const char* bytes = static_cast<const char*>(in_value);
            IntervalFields fields;
            int offset = 0;
            for (int unit = in_shape.lead; unit <= in_shape.last; ++unit, offset += 4)
            {
                quarn_uint32 field;
                std::memcpy(&field, bytes + offset, 4);
                fields.unit[unit] = field;
            }
            if (in_shape.seconds)
            {
                std::memcpy(&fields.fraction, bytes + offset, 4);
                offset += 4;
            }
            fields.isNegative = 0 != bytes[offset];
            return fields;
        }

        /// Stores the units of the shape; each must already fit 32 bits.
        inline void WriteIntervalFields(const IntervalShape& in_shape, const IntervalFields& in_fields, void* io_value)
        {
            char* bytes = static_cast<char*>(io_value);
            int offset = 0;
            for (int unit = in_shape.lead; unit <= in_shape.last; ++unit, offset += 4)
            {
                const quarn_uint32 field = static_cast<quarn_uint32>(in_fields.unit[unit]);
                std::memcpy(bytes + offset, &field, 4);
            }
            if (in_shape.seconds)
            {
                std::memcpy(bytes + offset, &in_fields.fraction, 4);
                offset += 4;
            }
            bytes[offset] = in_fields.isNegative ? 1 : 0;
        }

        /// How many of a unit make one of the unit before it.
        constexpr quarn_uint64 UnitsPerPrevious(bool in_yearMonth, int in_unit)
        {
            return in_yearMonth ? 12 : ((1 == in_unit) ? 24 : 60);
        }

        /// The fields of the shape in_from re-mapped onto the shape in_to of
        /// the same group: the source's leading field spreads into coarser
        /// target units, or the source's coarser fields fold into the
        /// target's leading field (in 64 bits, unchecked); the other fields
        /// keep their place. True when a non-zero part of the source has no
        /// place in the target.
        inline bool RemapIntervalUnits(const IntervalShape& in_from, const IntervalShape& in_to,
                                       const IntervalFields& in_source, IntervalFields& out_target)
        {
            out_target = IntervalFields();
            out_target.isNegative = in_source.isNegative;
            quarn_uint64* unit = out_target.unit;
            for (int u = in_from.lead; u <= in_from.last; ++u)
            {
                unit[u] = in_source.unit[u];
            }
            for (int u = in_from.lead; u > in_to.lead; --u)
            {
                const quarn_uint64 per = UnitsPerPrevious(in_from.yearMonth, u);
                unit[u - 1] += unit[u] / per;
                unit[u] %= per;
            }
            for (int u = in_from.lead + 1; u <= in_to.lead; ++u)
            {
                unit[u] += unit[u - 1] * UnitsPerPrevious(in_from.yearMonth, u);
                unit[u - 1] = 0;
            }
            bool lost = false;
            for (int u = in_to.last + 1; u < 4; ++u)
            {
                lost = lost || (0 != unit[u]);
                unit[u] = 0;
            }
            if (in_to.seconds)
            {
                out_target.fraction = in_source.fraction;
            }
            else
            {
                lost = lost || (0 != in_source.fraction);
            }
            return lost;
        }

        /// True when the leading unit has more digits than the leading
        /// precision allows (or does not fit the 32-bit field at all).
        inline bool ExceedsLeadingPrecision(quarn_uint64 in_leading, quarn_uint32 in_leadingPrecision)
        {
            return (in_leading > 999999999u) || (NumberConverter::GetNumberOfDigits(in_leading) > in_leadingPrecision);
        }
    }
}
}
