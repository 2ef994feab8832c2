// EventHandlerHelper: tells the data source's event handler, when it has
// one, that an ODBC function starts on one of its objects, and that the
// function has ended when the helper goes.
#pragma once

#include "DSI/Core/IDriver.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
    class IEnvironment;
    class IStatement;
}

namespace ODBC
{
    enum EventCode : quarn_int32
    {
        EVENT_ENVIRONMENT_FUNCTION_START = 2,
        EVENT_CONNECTION_FUNCTION_START = 3,
        EVENT_STATEMENT_FUNCTION_START = 4,
        EVENT_FUNCTION_END = 5
    };

    class EventHandlerHelper
    {
    public:
        explicit EventHandlerHelper(quarn_uint32 in_functionId) : m_functionId(in_functionId) {}
        ~EventHandlerHelper();

        EventHandlerHelper(const EventHandlerHelper&) = delete;
        EventHandlerHelper& operator=(const EventHandlerHelper&) = delete;

        void StartEnvironmentFunction(DSI::IEnvironment* in_environment);
        void StartConnectionFunction(DSI::IConnection* in_connection);
        void StartStatementFunction(DSI::IStatement* in_statement);

    private:
        void Start(EventCode in_code, const void* in_object);

        quarn_uint32 m_functionId;
        DSI::IDriver::EventHandler m_callback = nullptr;
    };
}
}
