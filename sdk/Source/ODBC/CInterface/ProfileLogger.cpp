// Entry and exit records of the entry layer's bodies.
#include "ODBC/CInterface/ProfileLogger.h"

#include "ODBC/Driver/Driver.h"
#include "Support/Logging/QuarnLog.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;

ProfileLogger::ProfileLogger(const char* in_functionName) : m_functionName(in_functionName), m_log(nullptr)
{
    try
    {
        m_log = Driver::HasInstance() ? Driver::GetInstanceUnlocked()->GetDriverLog() : nullptr;
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, "", "CInterface", m_functionName);
    }
    catch (...)
    {
        QUARN_TRACE(1, "%s", "Exception thrown during ENTRANCE_LOG_SWALLOW_EXCEPTIONS.");
    }
}

ProfileLogger::~ProfileLogger()
{
    try
    {
        QUARN_LOG_TRACE(m_log, "", "CInterface", m_functionName, "%s", "----- exit -----");
    }
    catch (...)
    {
        QUARN_TRACE(1, "Exception thrown during %s", "TRACE_LOG");
    }
}
