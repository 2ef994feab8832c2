// Start and end events of ODBC functions for data sources that want them.
#include "ODBC/CInterface/EventHandlerHelper.h"

#include "ODBC/Driver/Driver.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;

// Reports the start of an ODBC function to the driver's event handler, if there is one, and its
// end when the helper is destroyed. The start passes the address of the environment, connection or
// statement, the end passes m_functionId. The handler is kept in m_callback, so the end goes to
// the one that was told of the start.
void EventHandlerHelper::Start(EventCode in_code, const void* in_object)
{
    m_callback = Driver::GetInstanceUnlocked()->GetEventHandler();
    if (nullptr != m_callback)
    {
        m_callback(in_code, reinterpret_cast<quarn_signed_native>(in_object));
    }
}

void EventHandlerHelper::StartEnvironmentFunction(DSI::IEnvironment* in_environment)
{
    QUARN_ASSERT(in_environment);
    Start(EVENT_ENVIRONMENT_FUNCTION_START, in_environment);
}

void EventHandlerHelper::StartConnectionFunction(DSI::IConnection* in_connection)
{
    QUARN_ASSERT(in_connection);
    Start(EVENT_CONNECTION_FUNCTION_START, in_connection);
}

void EventHandlerHelper::StartStatementFunction(DSI::IStatement* in_statement)
{
    QUARN_ASSERT(in_statement);
    Start(EVENT_STATEMENT_FUNCTION_START, in_statement);
}

EventHandlerHelper::~EventHandlerHelper()
{
    if (nullptr == m_callback)
    {
        return;
    }
    // A destructor is noexcept by default, so an exception leaving the handler would end the
    // process. Logging can throw as well, hence the second try inside the catch.
    try
    {
        m_callback(EVENT_FUNCTION_END, static_cast<quarn_signed_native>(m_functionId));
    }
    catch (...)
    {
        try
        {
            Quarn::Support::ILogger* log = Driver::HasInstance() ? Driver::GetInstanceUnlocked()->GetDriverLog() : nullptr;
            QUARN_LOG_ERROR(log, "Quarn::ODBC", "EventHandlerHelper", "~EventHandlerHelper", "%s",
                            "The event handler failed at the end of a function.");
        }
        catch (...)
        {
            QUARN_TRACE(1, "%s", "Exception thrown during EXCEPTION_LOG_SWALLOW_EXCEPTIONS.");
        }
    }
}
