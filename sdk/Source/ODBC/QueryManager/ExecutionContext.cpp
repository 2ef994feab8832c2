#include "ODBC/QueryManager/ExecutionContext.h"

#include "ODBC/ODBCExceptions.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::DSI;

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
