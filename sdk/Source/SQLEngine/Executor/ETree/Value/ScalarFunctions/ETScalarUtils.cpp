// The weekday and day-of-year helpers of the scalar functions.
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarUtils.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    bool IsGregorianLeapYear(quarn_int32 in_year)
    {
        // C++'s remainder keeps the sign, and a zero remainder is zero either way.
        return ((0 == in_year % 4) && (0 != in_year % 100)) || (0 == in_year % 400);
    }

    /// Division rounding towards minus infinity, for the years before year 1.
    quarn_int32 YearsFloorDiv(quarn_int32 in_value, quarn_int32 in_divisor)
    {
        const quarn_int32 quotient = in_value / in_divisor;
        return ((in_value % in_divisor) < 0) ? quotient - 1 : quotient;
    }
}

    quarn_uint16 ETScalarUtils::CalculateDayOfYear(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day)
    {
        static const quarn_uint16 s_daysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
        // The date structure guarantees the month; an out-of-range one is held
        // to the nearest month instead of reading beside the table.
        const quarn_uint16 month = (in_month < 1) ? 1 : ((in_month > 12) ? 12 : in_month);
        const bool leapDay = (month > 2) && IsGregorianLeapYear(in_year);
        return static_cast<quarn_uint16>(s_daysBefore[month - 1] + in_day + (leapDay ? 1 : 0));
    }

    quarn_uint16 ETScalarUtils::CalculateDayOfWeek(quarn_int16 in_year, quarn_uint16 in_month, quarn_uint16 in_day)
    {
        // Each year before the given one shifts the weekday by one day (365 =
        // 52 weeks + 1) and each leap year among them by one more; 0001-01-01
        // is a Monday, so year 1 has no shift and day 1 lands on weekday 1.
        const quarn_int32 y = static_cast<quarn_int32>(in_year) - 1;
        const quarn_int32 shift = y + YearsFloorDiv(y, 4) - YearsFloorDiv(y, 100) + YearsFloorDiv(y, 400);
        const quarn_int32 weekday = (shift + CalculateDayOfYear(in_year, in_month, in_day)) % 7;
        return static_cast<quarn_uint16>((weekday < 0) ? weekday + 7 : weekday);
    }
}
}
