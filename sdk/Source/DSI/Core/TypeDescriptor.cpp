// The type descriptors of the fixed-size standard SQL types.
#include "DSI/TypeDescriptor.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <cstddef>

namespace Quarn
{
namespace DSI
{
    using namespace Support;

    namespace TypeDescriptorDetail
    {
        // The descriptors below mirror these layouts byte for byte.
        static_assert(sizeof(TDWDate) == 6 && offsetof(TDWDate, Month) == 2 && offsetof(TDWDate, Day) == 4);
        static_assert(sizeof(TDWTime) == 12 && offsetof(TDWTime, Second) == 4 && offsetof(TDWTime, Fraction) == 8);
        static_assert(sizeof(TDWTimestamp) == 16 && offsetof(TDWTimestamp, Second) == 10 &&
                      offsetof(TDWTimestamp, Fraction) == 12);
        static_assert(sizeof(TDWSingleFieldInterval) == 8 && offsetof(TDWSingleFieldInterval, IsNegative) == 4);
        static_assert(sizeof(TDWDayHourInterval) == 12 && offsetof(TDWDayHourInterval, IsNegative) == 8);
        static_assert(sizeof(TDWHourMinuteInterval) == 12 && offsetof(TDWHourMinuteInterval, IsNegative) == 8);
        static_assert(sizeof(TDWSecondInterval) == 12 && offsetof(TDWSecondInterval, IsNegative) == 8);
        static_assert(sizeof(TDWYearMonthInterval) == 12 && offsetof(TDWYearMonthInterval, IsNegative) == 8);
        static_assert(sizeof(TDWDayMinuteInterval) == 16 && offsetof(TDWDayMinuteInterval, IsNegative) == 12);
        static_assert(sizeof(TDWMinuteSecondInterval) == 16 && offsetof(TDWMinuteSecondInterval, IsNegative) == 12);
        static_assert(sizeof(TDWHourSecondInterval) == 20 && offsetof(TDWHourSecondInterval, IsNegative) == 16);
        static_assert(sizeof(TDWDaySecondInterval) == 24 && offsetof(TDWDaySecondInterval, IsNegative) == 20);
        static_assert(sizeof(TDWGuid) == 20 && sizeof(QuarnGuid) == 16);
        static_assert(sizeof(TDWExactNumericType) == 68);

        /// Fields of count unsigned 32-bit words followed by the sign byte of an interval.
        TypeDescriptor IntervalDescriptor(quarn_uint32 in_words, quarn_uint32 in_size)
        {
            std::vector<TypeDescriptorField> fields;
            for (quarn_uint32 i = 0; i < in_words; ++i)
            {
                fields.push_back({ TD_UINT32, 4 * i, 4 });
            }
            fields.push_back({ TD_UINT8, 4 * in_words, 1 });
            return TypeDescriptor(std::move(fields), in_size);
        }

        TypeDescriptor ExactNumericDescriptor()
        {
            std::vector<TypeDescriptorField> fields;
            for (quarn_uint32 offset = 4; offset <= 56; offset += 4)
            {
                fields.push_back({ TD_UINT32, offset, 4 });
            }
            fields.push_back({ TD_UINT16, 60, 2 });
            fields.push_back({ TD_INT8, 64, 1 });
            fields.push_back({ TD_INT8, 65, 1 });
            fields.push_back({ TD_INT32, 0, 4 });
            return TypeDescriptor(std::move(fields), 68, &TDWExactNumericType::Validate);
        }
    }

    const TypeDescriptor& TypeDescriptor::GetDescriptorForStandardType(TDWType in_sqlType)
    {
        using namespace TypeDescriptorDetail;
        // Each type has a descriptor of its own, equal ones included.
        static const TypeDescriptor s_bit({ { TD_UINT8, 0, 1 } }, 1);
        static const TypeDescriptor s_utinyint({ { TD_UINT8, 0, 1 } }, 1);
        static const TypeDescriptor s_stinyint({ { TD_INT8, 0, 1 } }, 1);
        static const TypeDescriptor s_ssmallint({ { TD_INT16, 0, 2 } }, 2);
        static const TypeDescriptor s_usmallint({ { TD_UINT16, 0, 2 } }, 2);
        static const TypeDescriptor s_sinteger({ { TD_INT32, 0, 4 } }, 4);
        static const TypeDescriptor s_uinteger({ { TD_UINT32, 0, 4 } }, 4);
        static const TypeDescriptor s_sbigint({ { TD_INT64, 0, 8 } }, 8);
        static const TypeDescriptor s_ubigint({ { TD_UINT64, 0, 8 } }, 8);
        static const TypeDescriptor s_real({ { TD_FLOAT, 0, 4 } }, 4);
        static const TypeDescriptor s_float({ { TD_DOUBLE, 0, 8 } }, 8);
        static const TypeDescriptor s_double({ { TD_DOUBLE, 0, 8 } }, 8);
        static const TypeDescriptor s_numeric = ExactNumericDescriptor();
        static const TypeDescriptor s_decimal = ExactNumericDescriptor();
        static const TypeDescriptor s_date({ { TD_INT16, 0, 2 }, { TD_UINT16, 2, 2 }, { TD_UINT16, 4, 2 } }, 6);
        static const TypeDescriptor s_time(
            { { TD_UINT16, 0, 2 }, { TD_UINT16, 2, 2 }, { TD_UINT16, 4, 2 }, { TD_UINT32, 8, 4 } }, 12);
        static const TypeDescriptor s_timestamp({ { TD_INT16, 0, 2 },
                                                  { TD_UINT16, 2, 2 },
                                                  { TD_UINT16, 4, 2 },
                                                  { TD_UINT16, 6, 2 },
                                                  { TD_UINT16, 8, 2 },
                                                  { TD_UINT16, 10, 2 },
                                                  { TD_UINT32, 12, 4 } },
                                                16);
        static const TypeDescriptor s_day = IntervalDescriptor(1, 8);
        static const TypeDescriptor s_hour = IntervalDescriptor(1, 8);
        static const TypeDescriptor s_minute = IntervalDescriptor(1, 8);
        static const TypeDescriptor s_month = IntervalDescriptor(1, 8);
        static const TypeDescriptor s_year = IntervalDescriptor(1, 8);
        static const TypeDescriptor s_dayToHour = IntervalDescriptor(2, 12);
        static const TypeDescriptor s_hourToMinute = IntervalDescriptor(2, 12);
        static const TypeDescriptor s_second = IntervalDescriptor(2, 12);
        static const TypeDescriptor s_yearToMonth = IntervalDescriptor(2, 12);
        static const TypeDescriptor s_dayToMinute = IntervalDescriptor(3, 16);
        static const TypeDescriptor s_minuteToSecond = IntervalDescriptor(3, 16);
        static const TypeDescriptor s_dayToSecond = IntervalDescriptor(5, 24);
        static const TypeDescriptor s_hourToSecond = IntervalDescriptor(4, 20);
        static const TypeDescriptor s_guid(
            { { TD_UINT32, 0, 4 }, { TD_UINT16, 4, 2 }, { TD_UINT16, 6, 2 }, { TD_BYTES, 8, 8 }, { TD_UINT8, 16, 1 } }, 20);

        switch (in_sqlType)
        {
        case TDW_SQL_BIT: return s_bit;
        case TDW_SQL_UTINYINT: return s_utinyint;
        case TDW_SQL_STINYINT: return s_stinyint;
        case TDW_SQL_SSMALLINT: return s_ssmallint;
        case TDW_SQL_USMALLINT: return s_usmallint;
        case TDW_SQL_SINTEGER: return s_sinteger;
        case TDW_SQL_UINTEGER: return s_uinteger;
        case TDW_SQL_SBIGINT: return s_sbigint;
        case TDW_SQL_UBIGINT: return s_ubigint;
        case TDW_SQL_REAL: return s_real;
        case TDW_SQL_FLOAT: return s_float;
        case TDW_SQL_DOUBLE: return s_double;
        case TDW_SQL_NUMERIC: return s_numeric;
        case TDW_SQL_DECIMAL: return s_decimal;
        case TDW_SQL_TYPE_DATE: return s_date;
        case TDW_SQL_TYPE_TIME: return s_time;
        case TDW_SQL_TYPE_TIMESTAMP: return s_timestamp;
        case TDW_SQL_INTERVAL_DAY: return s_day;
        case TDW_SQL_INTERVAL_HOUR: return s_hour;
        case TDW_SQL_INTERVAL_MINUTE: return s_minute;
        case TDW_SQL_INTERVAL_MONTH: return s_month;
        case TDW_SQL_INTERVAL_YEAR: return s_year;
        case TDW_SQL_INTERVAL_DAY_TO_HOUR: return s_dayToHour;
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE: return s_hourToMinute;
        case TDW_SQL_INTERVAL_SECOND: return s_second;
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH: return s_yearToMonth;
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE: return s_dayToMinute;
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND: return s_minuteToSecond;
        case TDW_SQL_INTERVAL_DAY_TO_SECOND: return s_dayToSecond;
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND: return s_hourToSecond;
        case TDW_SQL_GUID: return s_guid;
        default:
            QUARN_THROW(SupportException(SupportError(QU_ERR_INVALID_SQL_TDW_TYPE),
                                         std::vector<quarn_wstring>{ NumberConverter::ConvertInt32ToWString(in_sqlType) }));
        }
    }
}
}
