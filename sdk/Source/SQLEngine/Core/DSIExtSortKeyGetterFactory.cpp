// DSIExtSortKeyGetterFactory and DSIExtHashAggregationTypeChecker.
#include "SQLEngine/Core/DSIExtSortKeyGetterFactory.h"

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/ICollation.h"
#include "SQLEngine/Core/DSIExtTypedSortKeyGetter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <sql.h>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        using Support::IntegerSortKeyGetter;
        using Getter = Support::AutoPtr<Support::ISortKeyGetter>;

        // The process-wide utilities, for code that has no connection at hand. CanHashAggregate
        // falls back on them too.
        Support::SqlDataTypeUtilities* ProcessTypeUtilities()
        {
            return Support::GetProcessSqlDataTypeUtilities();
        }

        // Custom types and approximate numerics have no usable sort key.
        bool HasNoSortKey(const Support::SqlTypeMetadata& in_metadata)
        {
            // The subcode is tested first, so a custom type is ruled out whatever its SQL type
            // code is. CreateSortKeyGetter and IsSortKeyUsable both start with this test and must
            // go on sharing it, or one could promise a key that the other does not deliver.
            return (0 != in_metadata.GetCustomTypeSubcode()) ||
                   ProcessTypeUtilities()->IsApproximateNumericType(in_metadata.GetSqlType());
        }

        // For types whose value is one fixed-size structure. Only the case label ties TValue to
        // the TDW type, so a wrong pairing would still compile.
        template <typename TValue>
        Getter Fixed()
        {
            return Getter(new FixedLenTypeSortKeyGetter<TValue>());
        }

        // Encode and Decode must be a matching pair, the one undoing the other. The compiler
        // checks only that both take TInteger.
        template <typename TInteger, void (*Encode)(TInteger, quarn_uint8*, quarn_size_t),
                  void (*Decode)(TInteger&, const quarn_uint8*, quarn_size_t)>
        Getter Integer()
        {
            return Getter(new IntegerTypeSortKeyGetter<TInteger, Encode, Decode>());
        }
    }

    // The result can be an empty pointer, either because HasNoSortKey rules the type out or
    // because the switch has no case for it, so a caller has to test it before use.
    Getter DSIExtSortKeyGetterFactory::CreateSortKeyGetter(DSI::IColumn* in_column)
    {
        QUARN_ASSERT(nullptr != in_column);
        Support::SqlTypeMetadata* metadata = in_column->GetMetadata();
        // Has to come before the switch, where a custom type could otherwise match a case and be
        // given the getter of an ordinary type.
        if (HasNoSortKey(*metadata))
        {
            return Getter();
        }
        // The TDW type is used because it tells signed integers from unsigned ones, which need
        // different encoders.
        switch (metadata->GetTDWType())
        {
            case Support::TDW_SQL_CHAR:
            case Support::TDW_SQL_VARCHAR:
            case Support::TDW_SQL_LONGVARCHAR:
            case Support::TDW_SQL_WCHAR:
            case Support::TDW_SQL_WVARCHAR:
            case Support::TDW_SQL_WLONGVARCHAR:
            {
                // The order of text depends on the collation, so the collation supplies the getter
                // when the column has one.
                Support::SharedPtr<DSI::ICollation> collation = in_column->GetCollation();
                if (collation.IsNull())
                {
                    // Text without a collation shares the getter of the binary types, so no
                    // language or case rule applies. In ASCII, for example, 'Z' is 0x5A and 'a' is
                    // 0x61, so byte order puts 'Z' first.
                    return Getter(new DSI::DSIBinarySortKeyGetter());
                }
                // The encoding is passed along because the same text has different bytes in
                // different encodings.
                return collation->CreateSortKeyGetter(metadata->GetEncoding());
            }
            case Support::TDW_SQL_BINARY:
            case Support::TDW_SQL_VARBINARY:
            case Support::TDW_SQL_LONGVARBINARY:
                return Getter(new DSI::DSIBinarySortKeyGetter());
            case Support::TDW_SQL_BIT:
                // BIT and UTINYINT both use quarn_uint8 but have their own encoders, so exchanging
                // the two pairs would go unnoticed by the compiler.
                return Integer<quarn_uint8, &IntegerSortKeyGetter::GetSortKeyFromQuarnBit,
                               &IntegerSortKeyGetter::GetQuarnBitFromSortKey>();
            case Support::TDW_SQL_NUMERIC:
            case Support::TDW_SQL_DECIMAL:
                return Fixed<Support::TDWExactNumericType>();
            case Support::TDW_SQL_STINYINT:
                return Integer<quarn_int8, &IntegerSortKeyGetter::GetSortKeyFromQuarnInt8,
                               &IntegerSortKeyGetter::GetQuarnInt8FromSortKey>();
            case Support::TDW_SQL_UTINYINT:
                return Integer<quarn_uint8, &IntegerSortKeyGetter::GetSortKeyFromQuarnUInt8,
                               &IntegerSortKeyGetter::GetQuarnUInt8FromSortKey>();
            case Support::TDW_SQL_SSMALLINT:
                return Integer<quarn_int16, &IntegerSortKeyGetter::GetSortKeyFromQuarnInt16,
                               &IntegerSortKeyGetter::GetQuarnInt16FromSortKey>();
            case Support::TDW_SQL_USMALLINT:
                return Integer<quarn_uint16, &IntegerSortKeyGetter::GetSortKeyFromQuarnUInt16,
                               &IntegerSortKeyGetter::GetQuarnUInt16FromSortKey>();
            case Support::TDW_SQL_SINTEGER:
                // Signedness changes the order: the bits 0xFFFFFFFF are -1 here, below 0, but
                // 4294967295 as UINTEGER, above every other value.
                return Integer<quarn_int32, &IntegerSortKeyGetter::GetSortKeyFromQuarnInt32,
                               &IntegerSortKeyGetter::GetQuarnInt32FromSortKey>();
            case Support::TDW_SQL_UINTEGER:
                return Integer<quarn_uint32, &IntegerSortKeyGetter::GetSortKeyFromQuarnUInt32,
                               &IntegerSortKeyGetter::GetQuarnUInt32FromSortKey>();
            case Support::TDW_SQL_SBIGINT:
                return Integer<quarn_int64, &IntegerSortKeyGetter::GetSortKeyFromQuarnInt64,
                               &IntegerSortKeyGetter::GetQuarnInt64FromSortKey>();
            case Support::TDW_SQL_UBIGINT:
                return Integer<quarn_uint64, &IntegerSortKeyGetter::GetSortKeyFromQuarnUInt64,
                               &IntegerSortKeyGetter::GetQuarnUInt64FromSortKey>();
            case Support::TDW_SQL_TYPE_DATE:
                return Fixed<Support::TDWDate>();
            case Support::TDW_SQL_TYPE_TIME:
                return Fixed<Support::TDWTime>();
            case Support::TDW_SQL_TYPE_TIMESTAMP:
                return Fixed<Support::TDWTimestamp>();
            case Support::TDW_SQL_INTERVAL_DAY:
            case Support::TDW_SQL_INTERVAL_HOUR:
            case Support::TDW_SQL_INTERVAL_MINUTE:
            case Support::TDW_SQL_INTERVAL_MONTH:
            case Support::TDW_SQL_INTERVAL_YEAR:
                // These five share one structure. SECOND has its own and therefore a separate case
                // below.
                return Fixed<Support::TDWSingleFieldInterval>();
            case Support::TDW_SQL_INTERVAL_DAY_TO_HOUR:
                return Fixed<Support::TDWDayHourInterval>();
            case Support::TDW_SQL_INTERVAL_DAY_TO_MINUTE:
                return Fixed<Support::TDWDayMinuteInterval>();
            case Support::TDW_SQL_INTERVAL_DAY_TO_SECOND:
                return Fixed<Support::TDWDaySecondInterval>();
            case Support::TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
                return Fixed<Support::TDWHourMinuteInterval>();
            case Support::TDW_SQL_INTERVAL_HOUR_TO_SECOND:
                return Fixed<Support::TDWHourSecondInterval>();
            case Support::TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
                return Fixed<Support::TDWMinuteSecondInterval>();
            case Support::TDW_SQL_INTERVAL_SECOND:
                return Fixed<Support::TDWSecondInterval>();
            case Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH:
                return Fixed<Support::TDWYearMonthInterval>();
            case Support::TDW_SQL_GUID:
                return Fixed<Support::TDWGuid>();
            default:
                // A type without a case is reported in the same way as one ruled out at the top,
                // by an empty pointer and not by an exception.
                return Getter();
        }
    }

    // Answers from the metadata and the collation alone, without building a getter. in_argument
    // matters only for text that has a collation; for other columns it is not looked at.
    bool DSIExtSortKeyGetterFactory::IsSortKeyUsable(quarn_int32 in_argument, DSI::IColumn* in_column)
    {
        QUARN_ASSERT(nullptr != in_column);
        const Support::SqlTypeMetadata& metadata = *in_column->GetMetadata();
        if (HasNoSortKey(metadata))
        {
            return false;
        }
        const quarn_int16 sqlType = metadata.GetSqlType();
        Support::SqlDataTypeUtilities* utilities = ProcessTypeUtilities();
        // Types that are neither narrow nor wide text do not depend on a collation, so the answer
        // for them is settled here.
        if (!utilities->IsCharacterType(sqlType) && !utilities->IsWideCharacterType(sqlType))
        {
            return true;
        }
        Support::SharedPtr<DSI::ICollation> collation = in_column->GetCollation();
        // Without a collation, CreateSortKeyGetter uses the binary getter, so there is nothing to
        // ask. The null test must stay on the left, as it keeps the call on the right from going
        // through a null pointer.
        return collation.IsNull() || collation->IsSupported(in_argument, sqlType);
    }

    Getter DSIExtSortKeyGetterFactory::CreateCustomSortKeyGetter(DSI::IColumn*)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "Not implemented!");
    }

    bool DSIExtHashAggregationTypeChecker::CanHashAggregate(quarn_int16 in_sqlType)
    {
        // The connection is optional. When there is one its own type utilities are preferred, so
        // the answer for a custom type can differ between connections.
        Support::SqlDataTypeUtilities* utilities =
            (nullptr != m_connection) ? m_connection->GetSqlDataTypeUtilities() : nullptr;
        // Covers both cases: no connection, and a connection that returns no utilities.
        if (nullptr == utilities)
        {
            utilities = ProcessTypeUtilities();
        }
        // Must come before the last line, which compares only with two standard codes and would
        // let a custom type through.
        if (utilities->IsCustomType(in_sqlType))
        {
            return false;
        }
        return (SQL_FLOAT != in_sqlType) && (SQL_DOUBLE != in_sqlType);
    }
}
}
