// ODBCFunctionsHelper: the two answers of SQLGetFunctions for all
// functions at once (the ODBC 3 bitmap and the ODBC 2 table of 100
// entries), and whether one function is supported.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace ODBC
{
    class ODBCFunctionsHelper
    {
    public:
        ODBCFunctionsHelper() = delete;

        /// Copies SQL_API_ODBC3_ALL_FUNCTIONS_SIZE words.
        static void GetFunctionsODBC3(SQLUSMALLINT* out_bitmap);

        /// Copies 100 entries.
        static void GetFunctionsODBC2(SQLUSMALLINT* out_table);

        /// One function; ODBC 2 identifiers count when their ODBC 3 counterpart is supported
        /// or the application asked for ODBC 2.
        static bool IsSupported(SQLUSMALLINT in_functionId, bool in_isOdbc2Application);
    };
}
}
