// SQLDisconnectTask: closing a connection as a task-capable call.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Task/AsyncConfig.h"
#include "ODBC/Task/ODBCTask.h"
#include "ODBC/Task/TaskSupport.h"

namespace Quarn
{
namespace ODBC
{
    struct SQLDisconnectTask
    {
        typedef Connection THandle;
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLDISCONNECT;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLDISCONNECT;
        static constexpr const char* TASK_NAME = "SQLDisconnectTask";

        struct Arguments
        {
        };

        struct StoredArguments
        {
            explicit StoredArguments(const Arguments&) {}
        };

        static HandleUse<Connection> Find(Driver* in_driver, SQLHANDLE in_handle) { return in_driver->UseConnection(in_handle); }

        static SQLRETURN DoSynchronously(Connection& io_connection, Arguments&)
        {
            TaskSupport::RefuseWhileStatementTasksPending(io_connection);
            return io_connection.SQLDisconnect();
        }

        static SQLRETURN RunAsynchronously(Connection& io_connection, StoredArguments&)
        {
            return io_connection.SQLDisconnect();
        }

        static SQLRETURN Complete(ODBCTask&, Arguments&, SQLRETURN in_result) { return in_result; }
    };
}
}
