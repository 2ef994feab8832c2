// TaskCall: the exported form of a task-capable function: the driver-state
// gate and floating-point masking, then the dispatcher for the task class.
#pragma once

#include <sql.h>

#include "ODBC/CInterface/FPExceptionDisabler.h"
#include "ODBC/CInterface/HandleCall.h"
#include "ODBC/Task/DoTask.h"

namespace Quarn
{
namespace ODBC
{
    namespace TaskCall
    {
        template <typename T>
        SQLRETURN Run(const char* in_name, SQLHANDLE in_handle, typename T::Arguments& io_arguments)
        {
            if (SQLRETURN refused = SQL_ERROR; HandleCall::IsRefused(in_name, refused))
            {
                return refused;
            }
            FPExceptionDisabler masking;
            return DoTask<T>(in_name, in_handle, io_arguments);
        }

        template <typename T>
        SQLRETURN Run(const char* in_name, SQLHANDLE in_handle, typename T::Arguments&& io_arguments)
        {
            return Run<T>(in_name, in_handle, io_arguments);
        }
    }
}
}
