// SQLEndTranTask: the transaction end of one connection as a task-capable
// call (the environment's form runs directly).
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
    struct SQLEndTranTask
    {
        typedef Connection THandle;
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLENDTRAN;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLENDTRAN;
        static constexpr const char* TASK_NAME = "SQLEndTranTask";

        struct Arguments
        {
            SQLSMALLINT m_completionType;
        };

        struct StoredArguments
        {
            explicit StoredArguments(const Arguments& in_arguments) : m_completionType(in_arguments.m_completionType)
            {
            }
            SQLSMALLINT m_completionType;
        };

        static HandleUse<Connection> Find(Driver* in_driver, SQLHANDLE in_handle) { return in_driver->UseConnection(in_handle); }

        static SQLRETURN DoSynchronously(Connection& io_connection, Arguments& in_arguments)
        {
            TaskSupport::RefuseWhileStatementTasksPending(io_connection);
            return io_connection.SQLEndTran(SQL_HANDLE_DBC, in_arguments.m_completionType);
        }

        static SQLRETURN RunAsynchronously(Connection& io_connection, StoredArguments& in_arguments)
        {
            return io_connection.SQLEndTran(SQL_HANDLE_DBC, in_arguments.m_completionType);
        }

        static SQLRETURN Complete(ODBCTask&, Arguments&, SQLRETURN in_result) { return in_result; }
    };
}
}
