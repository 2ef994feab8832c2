// The statistics adapter: whether the host needs it, and the tenth column
// read as NULL.
#include "ODBC/QueryManager/StatisticsResultAdapter.h"

#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

// Matches the text at any position of the application's path, a directory name included; position
// 0 counts too, hence the test for >= 0.
bool StatisticsResultAdapter::IsNeededByHost()
{
    return Platform::GetApplicationPath().Find(quarn_wstring(u"MSACCESS")) >= 0;
}

// Bytes are read from the wrapped result except for NULL_COLUMN, which never reaches it: the value
// is marked null and 0 is returned.
quarn_int64 StatisticsResultAdapter::RetrieveData(quarn_uint16 in_column, SqlData* io_data, quarn_uint64 in_offset,
                                                  quarn_unsigned_native in_maxSize)
{
    if (NULL_COLUMN == in_column)
    {
        io_data->SetNull(true);
        return 0;
    }
    return m_result->RetrieveData(in_column, io_data, in_offset, in_maxSize);
}

// The same rule for the overload with a signed offset; its answer for the null column is false.
bool StatisticsResultAdapter::RetrieveData(quarn_uint16 in_column, SqlData* io_data, quarn_signed_native in_offset,
                                           quarn_unsigned_native in_maxSize)
{
    if (NULL_COLUMN == in_column)
    {
        io_data->SetNull(true);
        return false;
    }
    return m_result->RetrieveData(in_column, io_data, in_offset, in_maxSize);
}
