// Calendar helpers of the scalar functions: the weekday and the day of the
// year of a date of the proleptic Gregorian calendar, computed without any
// table of dates or library call.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETScalarUtils
    {
    public:
        /// 1 ... 366. The year is signed and counted astronomically (year 0 is
        /// the leap year before year 1); the month is 1 to 12.
        static quarn_uint16 CalculateDayOfYear(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day);

        /// 0 = Sunday, 1 = Monday ... 6 = Saturday, with the year counted as
        /// CalculateDayOfYear counts it.
        static quarn_uint16 CalculateDayOfWeek(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day);
    };
}
}
