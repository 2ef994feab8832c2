// The connection test of the setup: it connects with the settings on screen
// through the library's own ODBC functions, in process and without the
// driver manager, and writes a report of the attempt.  The six functions it
// calls are reached through COConnectionCalls, by default the ones this
// library exports, looked up in the library itself when the test runs.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "Setup/CODSNConfiguration.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COConnectionCalls
    {
    public:
        virtual ~COConnectionCalls() = default;

        virtual SQLRETURN AllocHandle(SQLSMALLINT in_type, SQLHANDLE in_input, SQLHANDLE* out_handle) = 0;
        virtual SQLRETURN SetEnvAttr(SQLHENV in_env, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                     SQLINTEGER in_length) = 0;
        virtual SQLRETURN DriverConnectW(SQLHDBC in_dbc, SQLHWND in_window, SQLWCHAR* in_connectionString,
                                         SQLSMALLINT in_length, SQLWCHAR* out_connectionString,
                                         SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length,
                                         SQLUSMALLINT in_completion) = 0;
        virtual SQLRETURN GetDiagRecW(SQLSMALLINT in_type, SQLHANDLE in_handle, SQLSMALLINT in_record,
                                      SQLWCHAR* out_state, SQLINTEGER* out_native, SQLWCHAR* out_message,
                                      SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length) = 0;
        virtual SQLRETURN Disconnect(SQLHDBC in_dbc) = 0;
        virtual SQLRETURN FreeHandle(SQLSMALLINT in_type, SQLHANDLE in_handle) = 0;

        /// The functions of the library that holds this code.
        static Support::AutoPtr<COConnectionCalls> FromThisLibrary();

        /// The functions of a loaded library (the handle of dlopen, not owned).
        static Support::AutoPtr<COConnectionCalls> FromLibrary(void* in_libraryHandle);

        /// Whether all six functions were found (a library that cannot
        /// connect yet lacks them).
        virtual bool IsComplete() const { return true; }
    };

    /// The "Driver Version: V" line's version when the product value is empty.
    constexpr const char16_t* CO_FALLBACK_VERSION = u"2.7.7.1009";

    /// Runs the test and answers the report, every line ended by CR LF.
    /// in_typedPassword: the password box's text (may be empty).
    quarn_wstring RunConnectionTest(COConnectionCalls& in_calls, CODSNConfiguration& in_configuration,
                                    const quarn_wstring& in_typedPassword);

    /// The connection string of the test: the configuration's, and the typed
    /// password in its protected form when there is one.
    quarn_wstring MakeTestConnectionString(CODSNConfiguration& in_configuration, const quarn_wstring& in_typedPassword);
}
}
