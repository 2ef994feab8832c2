// CInterfaceUtilities: moving text between the driver manager's buffers and
// the driver at the edge (copies of wide input that a task can own, wide
// results written back with truncation, ANSI input and output in the
// application encoding), finding a handle's diagnostics, the wide
// diagnostic functions, and the decoding of the signed lengths that C-to-SQL
// conversion routines report.
#pragma once

#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "ODBC/Driver/HandleUse.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ODBC
{
    class DiagManager;
    class Driver;

    class CInterfaceUtilities
    {
    public:
        CInterfaceUtilities() = delete;

        /// The code-unit size of the driver manager's wide encoding.
        static quarn_uint32 GetCodeUnitSize();

        /// Copies a wide input (length in characters, or SQL_NTS) so that it
        /// outlives the call; gives the number of code units.  Other negative
        /// lengths are HY090.
        static quarn_int32 CopySQLWCHARBufferFromDriverManager(const SQLWCHAR* in_buffer, SQLINTEGER in_length,
                                                               std::vector<quarn_uint8>& out_buffer);

        /// Writes a wide result (in the driver manager's encoding) into the caller's buffer.
        static void CopySQLWCHARBufferToDriverManager(const std::vector<quarn_uint8>& in_source,
                                                      quarn_int32 in_sourceLength, void* out_destination,
                                                      quarn_int32 in_destinationLength, bool in_lengthsInBytes,
                                                      bool& out_truncated, bool in_terminate);

        /// An ANSI input in the application encoding, written as wide text; gives the length written.
        static quarn_int32 ConvertSQLCHARToSQLWCHAR(const SQLCHAR* in_text, SQLINTEGER in_length,
                                                    void* out_destination, quarn_int32 in_destinationLength,
                                                    bool in_destinationLengthInBytes, bool& out_conversionFailed);

        /// A wide result written into the caller's ANSI buffer in the application encoding.
        static void ConvertSQLWCHARToSQLCHAR(const void* in_text, quarn_int32 in_length, SQLCHAR* out_destination,
                                             SQLSMALLINT in_destinationLength, SQLSMALLINT* out_length,
                                             bool in_sourceLengthInBytes, bool& out_truncated);

        /// The handle's diagnostics, or none; the call on the handle counts while the use is held.
        static HandleUse<DiagManager> GetDiagManager(Driver* in_driver, SQLSMALLINT in_handleType, SQLHANDLE in_handle);

        static SQLRETURN DoGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                         SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo,
                                         SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);

        static SQLRETURN DoGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                       SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                                       SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength);
    };
}
}
