// The frame every SQL-to-SQL converter shares, and the creator of a class.
//
// A converter class derives from SqlToSqlCvt<Itself> and supplies
// ConvertValue (the value of a source that is not null into the target) and,
// when it makes assertions about its pair, Accepts.  The frame asserts the
// pair, turns a null source into a null target, clears the target's null
// flag and hands the rest to the class.  The value types of the SQL type ids
// and the unaligned loads and stores live here too.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstring>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    struct TDWDate;
    struct TDWTime;
    struct TDWTimestamp;
    struct TDWGuid;
    struct TDWExactNumericType;
    struct TDWSingleFieldInterval;
    struct TDWSecondInterval;
    struct TDWDayHourInterval;
    struct TDWDayMinuteInterval;
    struct TDWDaySecondInterval;
    struct TDWHourMinuteInterval;
    struct TDWHourSecondInterval;
    struct TDWMinuteSecondInterval;
    struct TDWYearMonthInterval;

    namespace SqlToSqlDetail
    {
        /// The value of a fixed-size SqlData, read and written by copy (the
        /// inline value of a value kind whose storage type differs in sign).
        template <typename T>
        inline T Load(const SqlData& in_data)
        {
            T value;
            std::memcpy(&value, in_data.GetBuffer(), sizeof(T));
            return value;
        }

        template <typename T>
        inline void Store(SqlData& io_data, const T& in_value)
        {
            std::memcpy(io_data.GetBuffer(), &in_value, sizeof(T));
        }

        constexpr bool IsCharId(int in_id) { return (in_id >= TDW_SQL_CHAR) && (in_id <= TDW_SQL_LONGVARCHAR); }
        constexpr bool IsWCharId(int in_id) { return (in_id >= TDW_SQL_WCHAR) && (in_id <= TDW_SQL_WLONGVARCHAR); }
        constexpr bool IsTextId(int in_id) { return IsCharId(in_id) || IsWCharId(in_id); }
        constexpr bool IsBinaryId(int in_id) { return (in_id >= TDW_SQL_BINARY) && (in_id <= TDW_SQL_LONGVARBINARY); }
        constexpr bool IsExactId(int in_id) { return (TDW_SQL_NUMERIC == in_id) || (TDW_SQL_DECIMAL == in_id); }
        constexpr bool IsIntegerId(int in_id) { return (in_id >= TDW_SQL_STINYINT) && (in_id <= TDW_SQL_UBIGINT); }
        constexpr bool IsApproxId(int in_id) { return (in_id >= TDW_SQL_REAL) && (in_id <= TDW_SQL_DOUBLE); }
        constexpr bool IsNumberId(int in_id) { return IsIntegerId(in_id) || IsApproxId(in_id); }
        constexpr bool IsIntervalId(int in_id)
        {
            return (in_id >= TDW_SQL_INTERVAL_DAY) && (in_id <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
        }
        constexpr bool IsDateTimeId(int in_id) { return (in_id >= TDW_SQL_TYPE_DATE) && (in_id <= TDW_SQL_TYPE_TIMESTAMP); }

        template <int Id, typename Enable = void>
        struct ValueTypeOf
        {
            using type = void;
        };

#define QUARN_SQL_VALUE_TYPE(Id, Type)                                                                            \
    template <>                                                                                                   \
    struct ValueTypeOf<Id>                                                                                        \
    {                                                                                                             \
        using type = Type;                                                                                        \
    };
        QUARN_SQL_VALUE_TYPE(TDW_SQL_BIT, quarn_uint8)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_STINYINT, quarn_int8)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_UTINYINT, quarn_uint8)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_SSMALLINT, quarn_int16)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_USMALLINT, quarn_uint16)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_SINTEGER, quarn_int32)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_UINTEGER, quarn_uint32)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_SBIGINT, quarn_int64)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_UBIGINT, quarn_uint64)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_REAL, quarn_double32)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_FLOAT, quarn_double64)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_DOUBLE, quarn_double64)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_NUMERIC, TDWExactNumericType)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_DECIMAL, TDWExactNumericType)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_TYPE_DATE, TDWDate)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_TYPE_TIME, TDWTime)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_TYPE_TIMESTAMP, TDWTimestamp)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_DAY, TDWSingleFieldInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_HOUR, TDWSingleFieldInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_MINUTE, TDWSingleFieldInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_MONTH, TDWSingleFieldInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_YEAR, TDWSingleFieldInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_SECOND, TDWSecondInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_DAY_TO_HOUR, TDWDayHourInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_DAY_TO_MINUTE, TDWDayMinuteInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_DAY_TO_SECOND, TDWDaySecondInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_HOUR_TO_MINUTE, TDWHourMinuteInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_HOUR_TO_SECOND, TDWHourSecondInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_MINUTE_TO_SECOND, TDWMinuteSecondInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_INTERVAL_YEAR_TO_MONTH, TDWYearMonthInterval)
        QUARN_SQL_VALUE_TYPE(TDW_SQL_GUID, TDWGuid)
#undef QUARN_SQL_VALUE_TYPE

        /// The value type of a fixed-size SQL type id; void for the others.
        template <int Id>
        using ValueType = typename ValueTypeOf<Id>::type;

        /// The tag of a character side: `char *` narrow, `wchar_t *` wide.
        template <int Id>
        using TextTag = std::conditional_t<IsWCharId(Id), wchar_t*, char*>;

        /// Runs in_parse(text, length) on the source's text as single bytes;
        /// an InvalidCharValForCast result when wide text does not narrow.
        template <bool Wide, typename Parser>
        AutoPtr<ConversionResult> ParseText(SqlData& in_source, Parser&& in_parse)
        {
            const char* text = static_cast<const char*>(in_source.GetBuffer());
            const quarn_int32 length = static_cast<quarn_int32>(in_source.GetLength());
            if constexpr (Wide)
            {
                AsciiBuffer narrow;
                if (!ConversionUtilities::ConvertToAsciiBuffer(text, length, in_source.GetMetadata()->GetEncoding(),
                                                               narrow))
                {
                    return ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST_COPY();
                }
                return in_parse(narrow.GetText(), narrow.GetLength());
            }
            else
            {
                return in_parse((nullptr != text) ? text : "", length);
            }
        }

        /// ASCII text into a narrow target as it is, or into a wide one as
        /// code units of its encoding; the target is sized for it.
        /// NumericValOutOfRange/2 when the target cannot take it.
        AutoPtr<ConversionResult> WriteAsciiText(const char* in_text, quarn_int32 in_length,
                                                         SqlData& io_target, bool in_wide);

        /// The settings switch, false without settings.
        inline bool ReadSwitch(IConversionSettings* in_settings, bool (IConversionSettings::*in_switch)())
        {
            return (nullptr != in_settings) && (in_settings->*in_switch)();
        }
    }

    /// The frame of the converter class Derived.
    template <typename Derived>
    class SqlToSqlCvt : public ISqlToSqlConverter
    {
    public:
        AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& io_target) override
        {
            QUARN_ASSERT(in_source.GetMetadata());
            QUARN_ASSERT(io_target.GetMetadata());
            QUARN_ASSERT(Derived::Accepts(*in_source.GetMetadata(), *io_target.GetMetadata()));
            if (in_source.IsNull())
            {
                io_target.SetNull(true);
                return nullptr;
            }
            io_target.SetNull(false);
            return static_cast<Derived*>(this)->ConvertValue(in_source, io_target);
        }

        /// Every pair: the classes that check theirs hide this.
        static bool Accepts(const SqlTypeMetadata&, const SqlTypeMetadata&) { return true; }
    };

    /// The creator of class C: with the settings when C copies some at its
    /// making, without them otherwise.
    template <typename C>
    AutoPtr<ISqlToSqlConverter>& CreateSqlToSqlConverter(AutoPtr<ISqlToSqlConverter>& out_converter,
                                                         SqlTypeMetadata*, SqlTypeMetadata*,
                                                         IConversionSettings* in_settings)
    {
        if constexpr (std::is_constructible_v<C, IConversionSettings*>)
        {
            out_converter.Reset(new C(in_settings));
        }
        else
        {
            out_converter.Reset(new C());
        }
        return out_converter;
    }
}
}
