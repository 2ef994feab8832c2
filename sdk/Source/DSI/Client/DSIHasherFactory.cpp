// The per-type hashers and the factory that picks one for a column.
#include "DSI/Client/DSIHasherFactory.h"

#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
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

#include <cstring>

namespace Quarn
{
namespace DSI
{
using Support::AutoPtr;
using Support::IHasher;

template <quarn_size_t N>
quarn_uint64 IntegerTypeHasher<N>::Hash(const void* in_data, quarn_size_t in_length)
{
    if (N != in_length)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "Invalid length for IntegerTypeHasher");
    }
    return Support::DSIBinaryHasher::Hash(in_data, N, m_seed);
}

template <typename T, quarn_size_t N>
quarn_uint64 FixedLenTypeHasher<T, N>::Hash(const void* in_data, quarn_size_t in_length)
{
    static_assert(N <= sizeof(T));
    if (sizeof(T) != in_length)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "Invalid length for FixedLenTypeHasher");
    }
    return Support::DSIBinaryHasher::Hash(in_data, N, m_seed);
}

quarn_uint64 ExactNumericHasher::Hash(const void* in_data, quarn_size_t in_length)
{
    if (nullptr == in_data)
    {
        return m_seed;
    }
    if (sizeof(Support::TDWExactNumericType) != in_length)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "Invalid length for ExactNumericHasher");
    }
    char text[Support::TDWExactNumericType::CHAR_KEY_BUFFER_LENGTH];
    const quarn_size_t length = static_cast<const Support::TDWExactNumericType*>(in_data)->ToCharKey(text);
    return Support::DSIBinaryHasher::Hash(text, length, m_seed);
}

namespace HasherFactoryDetail
{
    // The meaningful bytes of each structure: its fields without the gap
    // that pads it. Checked against the layouts here, where they are used.
    static_assert(sizeof(Support::TDWDate) == 6);
    static_assert(sizeof(Support::TDWTime) == 12);
    static_assert(sizeof(Support::TDWTimestamp) == 16);
    static_assert(sizeof(Support::TDWSingleFieldInterval) == 8);
    static_assert(sizeof(Support::TDWDayHourInterval) == 12);
    static_assert(sizeof(Support::TDWDayMinuteInterval) == 16);
    static_assert(sizeof(Support::TDWHourSecondInterval) == 20);
    static_assert(sizeof(Support::TDWDaySecondInterval) == 24);
    static_assert(sizeof(Support::TDWGuid) == 20);
    static_assert(sizeof(Support::TDWExactNumericType) == 68);

    template <typename H>
    IHasher* Make()
    {
        return new H();
    }

    IHasher* MakeForType(Support::TDWType in_type)
    {
        using namespace Support;
        switch (in_type)
        {
            case TDW_SQL_BINARY:
            case TDW_SQL_VARBINARY:
            case TDW_SQL_LONGVARBINARY: return Make<DSIBinaryHasher>();
            case TDW_SQL_BIT:
            case TDW_SQL_STINYINT:
            case TDW_SQL_UTINYINT: return Make<IntegerTypeHasher<1>>();
            case TDW_SQL_SSMALLINT:
            case TDW_SQL_USMALLINT: return Make<IntegerTypeHasher<2>>();
            case TDW_SQL_SINTEGER:
            case TDW_SQL_UINTEGER: return Make<IntegerTypeHasher<4>>();
            case TDW_SQL_SBIGINT:
            case TDW_SQL_UBIGINT: return Make<IntegerTypeHasher<8>>();
            case TDW_SQL_NUMERIC:
            case TDW_SQL_DECIMAL: return Make<ExactNumericHasher>();
            case TDW_SQL_TYPE_DATE: return Make<FixedLenTypeHasher<TDWDate, 6>>();
            case TDW_SQL_TYPE_TIME: return Make<FixedLenTypeHasher<TDWTime, 6>>();
            case TDW_SQL_TYPE_TIMESTAMP: return Make<FixedLenTypeHasher<TDWTimestamp, 16>>();
            case TDW_SQL_INTERVAL_DAY:
            case TDW_SQL_INTERVAL_HOUR:
            case TDW_SQL_INTERVAL_MINUTE:
            case TDW_SQL_INTERVAL_MONTH:
            case TDW_SQL_INTERVAL_YEAR: return Make<FixedLenTypeHasher<TDWSingleFieldInterval, 5>>();
            case TDW_SQL_INTERVAL_DAY_TO_HOUR: return Make<FixedLenTypeHasher<TDWDayHourInterval, 9>>();
            case TDW_SQL_INTERVAL_HOUR_TO_MINUTE: return Make<FixedLenTypeHasher<TDWHourMinuteInterval, 9>>();
            case TDW_SQL_INTERVAL_SECOND: return Make<FixedLenTypeHasher<TDWSecondInterval, 9>>();
            case TDW_SQL_INTERVAL_YEAR_TO_MONTH: return Make<FixedLenTypeHasher<TDWYearMonthInterval, 9>>();
            case TDW_SQL_INTERVAL_DAY_TO_MINUTE: return Make<FixedLenTypeHasher<TDWDayMinuteInterval, 13>>();
            case TDW_SQL_INTERVAL_MINUTE_TO_SECOND: return Make<FixedLenTypeHasher<TDWMinuteSecondInterval, 13>>();
            case TDW_SQL_INTERVAL_HOUR_TO_SECOND: return Make<FixedLenTypeHasher<TDWHourSecondInterval, 17>>();
            case TDW_SQL_INTERVAL_DAY_TO_SECOND: return Make<FixedLenTypeHasher<TDWDaySecondInterval, 21>>();
            case TDW_SQL_GUID: return Make<FixedLenTypeHasher<TDWGuid, 16>>();
            default: return nullptr;
        }
    }
}

void DSIHasherFactory::CreateHasher(AutoPtr<IHasher>& out_hasher, IColumn* in_column, quarn_uint32 in_seed)
{
    out_hasher.Reset();
    const Support::SqlTypeMetadata* metadata = in_column->GetMetadata();
    if (0 != metadata->GetCustomTypeSubcode())
    {
        return;
    }
    const Support::TDWType type = metadata->GetTDWType();
    if (Support::TDW_SQL_CHAR <= type && type <= Support::TDW_SQL_WLONGVARCHAR)
    {
        Support::SharedPtr<ICollation> collation = in_column->GetCollation();
        out_hasher = collation->CreateHasher(metadata->GetEncoding());
    }
    else
    {
        out_hasher.Reset(HasherFactoryDetail::MakeForType(type));
    }
    if (!out_hasher.IsNull())
    {
        out_hasher->SetSeed(in_seed);
    }
}
}
}
