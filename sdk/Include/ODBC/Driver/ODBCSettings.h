// ODBCSettings: the driver-wide boolean settings that the ODBC layer reads,
// by name, with the one boolean rule of the settings (absent or empty is
// false).
#pragma once

namespace Quarn
{
namespace ODBC
{
    class ODBCSettings
    {
    public:
        ODBCSettings() = delete;

        static constexpr const char* SQL_GET_DATA_ASYNC = "SqlGetDataCanBeCancelledOrRunAsynchronously";
        static constexpr const char* DISABLE_ASYNC = "DisableOdbcAsyncExecution";
        static constexpr const char* SKIP_FP_EXCEPTION_DISABLE = "SkipFPExceptionDisable";
        static constexpr const char* RELAXED_UNLOAD = "RelaxedErrorReportingDuringUnload";

        static bool ReadBool(const char* in_key);
    };
}
}
