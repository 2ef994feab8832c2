// The behaviour IResult gives every result: the checked 64-bit data
// retrieval, the row-count answers and the empty executed-statement record.
#include "DSI/Core/IResult.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace DSI
{
const ExecutedSQLInfo& ExecutedSQLInfo::GetEmpty()
{
    static const ExecutedSQLInfo s_empty;
    return s_empty;
}

quarn_int64 IResult::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                  quarn_unsigned_native in_maxSize)
{
    // Offsets reach the data sources as 32-bit values; the checked cast runs
    // only for one that does not fit, to report it.
    if (in_offset > 0x7FFFFFFFu)
    {
        static_cast<void>(QUARN_NUMERIC_CAST(quarn_int32, in_offset));
    }
    if (RetrieveData(in_column, io_data, static_cast<quarn_signed_native>(in_offset), in_maxSize))
    {
        return DSI_RETRIEVE_NO_TOTAL;
    }
    return io_data->IsNull() ? 0 : static_cast<quarn_int64>(io_data->GetLength());
}

bool IResult::RetrieveData(quarn_uint16, Support::SqlData*, quarn_signed_native, quarn_unsigned_native)
{
    Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "Not implemented!");
}

bool IResult::TryGetRowCount(quarn_uint64& out_rowCount)
{
    if (!HasRowCount())
    {
        return false;
    }
    const quarn_unsigned_native count = GetRowCount();
    if (0xFFFFFFFFu == count)
    {
        return false;
    }
    out_rowCount = count;
    return true;
}

quarn_unsigned_native IResult::GetRowCount()
{
    QUARN_THROW_INVALID_OPERATION("Quarn::DSI::IResult::GetRowCount");
}
}
}
