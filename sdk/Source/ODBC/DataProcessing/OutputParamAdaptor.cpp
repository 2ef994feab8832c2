// The output parameter's value handed out as its one chunk.
#include "ODBC/DataProcessing/OutputParamAdaptor.h"

#include "ODBC/ODBCExceptions.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace ODBC
{
    OutputParamAdaptor::OutputParamAdaptor(Support::SqlData* in_value, quarn_uint16 in_parameter)
        : OutputDataAdaptor(in_value, in_value ? in_value->GetMetadata() : nullptr, in_parameter)
    {
        QUARN_ASSERT(in_value);
    }

    Support::SqlData* OutputParamAdaptor::GetData(quarn_uint64, quarn_int32)
    {
        if (m_retrieved)
        {
            QUARN_THROW(ODBCInternalException(u"NoMoreDataToGet"));
        }
        m_retrieved = true;
        m_remainingLength = 0;
        return m_value;
    }

    void OutputParamAdaptor::ResetSqlData(Support::SqlData* in_value)
    {
        QUARN_ASSERT(in_value);
        m_value = in_value;
        m_metadata = in_value->GetMetadata();
    }
}
}
