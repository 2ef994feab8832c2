// HandleCall: the common skeleton of an exported function on a connection or
// statement handle: the driver-state gate, floating-point masking, the
// profile, the lookup of the object behind the handle, its start event, and
// any escaping failure logged and answered with SQL_ERROR.
#pragma once


#include <sql.h>

#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/FPExceptionDisabler.h"
#include "ODBC/CInterface/ProfileLogger.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Logging/QuarnLog.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace ODBC
{
    namespace HandleCall
    {
        /// The gate (CInterface::IsRefused): true, with the answer, when the call may not run.
        inline bool IsRefused(const char* in_function, SQLRETURN& out_answer)
        {
            return CInterface::IsRefused(in_function, out_answer);
        }

        inline HandleUse<Connection> Find(Driver& in_driver, SQLHANDLE in_handle, Connection*)
        {
            return in_driver.UseConnection(in_handle);
        }

        inline HandleUse<Statement> Find(Driver& in_driver, SQLHANDLE in_handle, Statement*)
        {
            return in_driver.UseStatement(in_handle);
        }

        inline void Start(EventHandlerHelper& io_events, Connection& in_connection)
        {
            io_events.StartConnectionFunction(in_connection.GetDSIConnection());
        }

        inline void Start(EventHandlerHelper& io_events, Statement& in_statement)
        {
            io_events.StartStatementFunction(in_statement.GetDSIStatement());
        }

        /// A statement with an installed task takes no other call but a cancel
        /// (and the attribute call, which refuses some attributes only): the
        /// call answers HY010, recorded apart from the task's own records,
        /// which stay as they are (ODBCTaskContainer::RefuseUnderTask).
        inline bool IsRefusedUnderTask(Connection&, SQLUSMALLINT) { return false; }
        inline bool IsRefusedUnderTask(Statement& in_statement, SQLUSMALLINT in_functionId)
        {
            if ((SQL_API_SQLCANCEL == in_functionId) || (SQL_API_SQLSETSTMTATTR == in_functionId))
            {
                return false;
            }
            Support::CriticalSectionLock lock(in_statement.GetContainerLock());
            if (nullptr == in_statement.GetTask())
            {
                return false;
            }
            in_statement.RefuseUnderTask();
            return true;
        }

        inline SQLSMALLINT HandleType(Connection*) { return SQL_HANDLE_DBC; }
        inline SQLSMALLINT HandleType(Statement*) { return SQL_HANDLE_STMT; }

        template <typename TObject, typename TOperation>
        SQLRETURN Run(const char* in_name, SQLUSMALLINT in_functionId, SQLHANDLE in_handle, TOperation in_operation)
        {
            if (SQLRETURN refused = SQL_ERROR; IsRefused(in_name, refused))
            {
                return refused;
            }
            FPExceptionDisabler masking;
            ProfileLogger profile(in_name);
            EventHandlerHelper events(in_functionId);
            try
            {
                Driver* driver = Driver::GetInstanceUnlocked();
                const HandleUse<TObject> object = Find(*driver, in_handle, static_cast<TObject*>(nullptr));
                if (!object)
                {
                    QUARN_LOG_ERROR(driver->GetDriverLog(), "", "CInterface", in_name, "Invalid handle of type %d.",
                                    static_cast<int>(HandleType(static_cast<TObject*>(nullptr))));
                    return SQL_INVALID_HANDLE;
                }
                if (IsRefusedUnderTask(*object, in_functionId))
                {
                    return SQL_ERROR;
                }
                Start(events, *object);
                return in_operation(*object);
            }
            catch (...)
            {
                CInterface::LogODBCApiException(HandleType(static_cast<TObject*>(nullptr)), in_handle, in_name);
                return SQL_ERROR;
            }
        }
    }
}
}
