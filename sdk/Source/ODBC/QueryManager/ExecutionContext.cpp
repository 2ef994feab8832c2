#include "ODBC/QueryManager/ExecutionContext.h"

#include "ODBC/ODBCExceptions.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::DSI;

ParameterSetStatusSet::ParameterSetStatusSet(quarn_uint32 in_setCount) : m_statuses(in_setCount, DSI_PARAM_SET_UNUSED)
{
}

DSIParamSetStatus ParameterSetStatusSet::GetStatus(quarn_uint32 in_statusIndex)
{
    if ((0 == in_statusIndex) || (in_statusIndex > m_statuses.size()))
    {
        QUARN_THROW(ODBCInternalException(u"InvalidParamSetNumber"));
    }
    return m_statuses[in_statusIndex - 1];
}

void ParameterSetStatusSet::SetStatus(quarn_uint32 in_statusIndex, DSIParamSetStatus in_status)
{
    // The number comes from the data store's executor: a wrong one is its
    // fault, reported rather than written past the array.
    if ((0 == in_statusIndex) || (in_statusIndex > m_statuses.size()))
    {
        QUARN_THROW(ODBCInternalException(u"InvalidParamSetNumber"));
    }
    m_statuses[in_statusIndex - 1] = in_status;
}

quarn_uint32 ParameterSetStatusSet::GetProcessedCount() const
{
    for (size_t i = m_statuses.size(); i > 0; --i)
    {
        if (DSI_PARAM_SET_UNUSED != m_statuses[i - 1])
        {
            return static_cast<quarn_uint32>(i);
        }
    }
    return 0;
}

bool ParameterlessSetIter::Next()
{
    if (m_current >= m_setCount)
    {
        return false;
    }
    ++m_current;
    return true;
}

IParameterSet* ParameterlessSetIter::GetCurrentParameterSet()
{
    return ((0 == m_current) || (m_current > m_setCount)) ? nullptr : this;
}
