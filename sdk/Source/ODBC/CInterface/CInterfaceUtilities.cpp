// Text at the edge between the driver manager and the driver, and the
// lookup of a handle's diagnostics.
#include "ODBC/CInterface/CInterfaceUtilities.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/PlatformAbstraction/ICU/IODBCStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "quarn_trace.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace CInterfaceUtilitiesDetail
{
    // Moves text between the driver manager's code units and the driver, converts between narrow
    // and wide forms, and finds the diagnostics behind a handle. The copy methods take the width
    // of a code unit from GetCodeUnitSize, so one body serves UTF-16 and UTF-32 alike. The two
    // diagnostic functions look the handle up through the driver, then let the DiagManager they
    // find fill the caller's buffers. For connections and statements that lookup prefers the
    // diagnostics of a refused call to the object's own.
    [[noreturn]] void ThrowInvalidLength()
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
    }
}

// Gives the bytes of one code unit in the driver manager's encoding. An encoding other than UTF-16
// and UTF-32 counts as one byte per unit, so the result is never zero and callers may divide by
// it.
quarn_uint32 CInterfaceUtilities::GetCodeUnitSize()
{
    switch (quarn_wstring::GetDriverManagerEncoding())
    {
        case ENC_UTF16_LE:
        case ENC_UTF16_BE:
            return 2;
        case ENC_UTF32_LE:
        case ENC_UTF32_BE:
            return 4;
        default:
            return 1;
    }
}

// Returns the length in code units while out_buffer holds the same text as raw bytes, without the
// terminator when the length was SQL_NTS. A null buffer with SQL_NTS gives an empty vector and 0.
quarn_int32 CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(const SQLWCHAR* in_buffer, SQLINTEGER in_length,
                                                                     std::vector<quarn_uint8>& out_buffer)
{
    const quarn_uint32 unit = GetCodeUnitSize();
    quarn_int64 bytes = 0;
    if (SQL_NTS == in_length)
    {
        if (nullptr != in_buffer)
        {
            // The terminator is one whole code unit of zero bytes.
            const quarn_uint8* start = reinterpret_cast<const quarn_uint8*>(in_buffer);
            while (true)
            {
                bool zero = true;
                // Every byte of the unit has to be zero. In little-endian UTF-16 the letter A is
                // 41 00, so stopping at the first zero byte would cut the text inside a character.
                for (quarn_uint32 i = 0; i < unit; ++i)
                {
                    zero = zero && (0 == start[bytes + i]);
                }
                if (zero)
                {
                    break;
                }
                bytes += unit;
                if (bytes > std::numeric_limits<quarn_int32>::max())
                {
                    CInterfaceUtilitiesDetail::ThrowInvalidLength();
                }
            }
        }
    }
    else if (in_length < 0)
    {
        CInterfaceUtilitiesDetail::ThrowInvalidLength();
    }
    else
    {
        // Widened before the multiplication: 1073741824 units of 4 bytes are 4294967296 bytes,
        // more than 32 bits hold.
        bytes = static_cast<quarn_int64>(in_length) * unit;
    }
    out_buffer.resize(static_cast<size_t>(bytes));
    if (bytes > 0)
    {
        std::memcpy(out_buffer.data(), in_buffer, static_cast<size_t>(bytes));
    }
    return static_cast<quarn_int32>(bytes / unit);
}

// Takes both lengths in bytes or both in code units, as in_lengthsInBytes says. in_sourceLength
// leaves out the terminator, which is added here when in_terminate is set.
void CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(const std::vector<quarn_uint8>& in_source,
                                                            quarn_int32 in_sourceLength, void* out_destination,
                                                            quarn_int32 in_destinationLength, bool in_lengthsInBytes,
                                                            bool& out_truncated, bool in_terminate)
{
    const quarn_int64 unit = GetCodeUnitSize();
    const quarn_int64 terminator = in_terminate ? 1 : 0;
    quarn_int64 needed = 0;
    quarn_int64 available = 0;
    // Both branches arrive at bytes. Three UTF-16 units with a terminator need 6 + 2 = 8 bytes in
    // the first and (3 + 1) * 2 = 8 in the second.
    if (in_lengthsInBytes)
    {
        needed = in_sourceLength + terminator * unit;
        available = in_destinationLength;
    }
    else
    {
        needed = (in_sourceLength + terminator) * unit;
        available = static_cast<quarn_int64>(in_destinationLength) * unit;
    }
    // No buffer or a negative size counts as no room, so text that needs any bytes is reported as
    // truncated and nothing is written.
    if (nullptr == out_destination || available < 0)
    {
        available = 0;
    }
    // The source holds the text and, when terminating, its terminator.
    const quarn_int64 sourceBytes = static_cast<quarn_int64>(in_source.size());
    quarn_uint8* target = static_cast<quarn_uint8*>(out_destination);
    if (needed <= available)
    {
        out_truncated = false;
        // The source may end before its terminator; the zero fill below supplies the missing bytes
        // instead of reading past the vector.
        const quarn_int64 copied = std::min(needed, sourceBytes);
        std::memcpy(target, in_source.data(), static_cast<size_t>(copied));
        if (copied < needed)
        {
            std::memset(target + copied, 0, static_cast<size_t>(needed - copied));
        }
        return;
    }
    out_truncated = true;
    if (nullptr == target || available < unit)
    {
        return;
    }
    // Whole code units only, then one code unit of zero bytes.
    quarn_int64 textBytes = ((available - (in_terminate ? unit : 0)) / unit) * unit;
    // With 2-byte units, 7 bytes of room and a terminator, (7 - 2) / 2 * 2 leaves 4 bytes of text,
    // the terminator goes to bytes 4 and 5, and byte 6 is not written. The bound on sourceBytes
    // keeps the read inside the vector.
    textBytes = std::min(textBytes, sourceBytes);
    std::memcpy(target, in_source.data(), static_cast<size_t>(textBytes));
    if (in_terminate)
    {
        std::memset(target + textBytes, 0, static_cast<size_t>(unit));
    }
}

quarn_int32 CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(const SQLCHAR* in_text, SQLINTEGER in_length,
                                                          void* out_destination, quarn_int32 in_destinationLength,
                                                          bool in_destinationLengthInBytes,
                                                          bool& out_conversionFailed)
{
    out_conversionFailed = false;
    // Checked ahead of the length, so a null text counts as empty whatever length comes with it.
    if (nullptr == in_text)
    {
        return 0;
    }
    if (in_length < 0 && SQL_NTS != in_length)
    {
        CInterfaceUtilitiesDetail::ThrowInvalidLength();
    }
    // Only an ErrorException from the conversion becomes out_conversionFailed with a result of 0.
    // The length check stands outside the try, so a bad length reaches the caller as an exception.
    try
    {
        IODBCStringConverter* converter = Platform::GetPlatform()->GetODBCStringConverter();
        quarn_wstring text;
        converter->ConvertSQLCHARCharsToWString(in_text, quarn_wstring::GetAppCharEncoding(), in_length, true, text);
        bool truncated = false;
        return converter->ConvertWStringToSQLWCHARString(text, out_destination, in_destinationLength,
                                                         in_destinationLengthInBytes, truncated);
    }
    catch (const ErrorException&)
    {
        out_conversionFailed = true;
        return 0;
    }
}

// Goes through quarn_wstring to the application's narrow encoding, then copies what fits. A null
// destination ends it early, with out_length left as it was.
void CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(const void* in_text, quarn_int32 in_length,
                                                   SQLCHAR* out_destination, SQLSMALLINT in_destinationLength,
                                                   SQLSMALLINT* out_length, bool in_sourceLengthInBytes,
                                                   bool& out_truncated)
{
    out_truncated = false;
    if (nullptr == out_destination)
    {
        return;
    }
    quarn_wstring text;
    Platform::GetPlatform()->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_text, in_length,
                                                                                  in_sourceLengthInBytes, text, false);
    quarn_string narrow;
    text.GetAsAnsiStringInAppEncoding(narrow);
    const quarn_int64 length = static_cast<quarn_int64>(narrow.size());
    // Reports the whole converted text, before any cut, held at 32767 so that the cast to
    // SQLSMALLINT cannot wrap.
    if (nullptr != out_length)
    {
        *out_length = static_cast<SQLSMALLINT>(std::min<quarn_int64>(length, std::numeric_limits<SQLSMALLINT>::max()));
    }
    const quarn_int64 room = std::max<quarn_int64>(in_destinationLength, 0);
    // n counts the terminator. Ten narrow bytes with room for 6 give n = 6: five bytes of text, a
    // zero at index 5, and truncation since 11 > 6. Room of 0 writes nothing.
    const quarn_int64 n = std::min(length + 1, room);
    out_truncated = (length + 1) > room;
    if (n > 0)
    {
        std::memcpy(out_destination, narrow.data(), static_cast<size_t>(n - 1));
        out_destination[n - 1] = 0;
    }
}

namespace
{
    /// The diagnostics of a found object, the object's call handed over to them.
    template <typename T>
    HandleUse<DiagManager> DiagnosticsOf(HandleUse<T> in_use)
    {
        DiagManager* diagnostics = in_use ? &in_use->GetDiagManager() : nullptr;
        return in_use.HandOver(diagnostics);
    }
}

namespace
{
    /// The diagnostics the diagnostic functions read: those of a call
    /// refused under the handle's task while it is the latest, else the
    /// handle's own.
    template <typename T>
    HandleUse<DiagManager> DiagnosticsToReadOf(HandleUse<T> in_use)
    {
        DiagManager* diagnostics = nullptr;
        if (in_use)
        {
            diagnostics = in_use->GetShownRefusal();
            if (nullptr == diagnostics)
            {
                diagnostics = &in_use->GetDiagManager();
            }
        }
        return in_use.HandOver(diagnostics);
    }

    HandleUse<DiagManager> GetDiagnosticsToRead(Driver* in_driver, SQLSMALLINT in_handleType, SQLHANDLE in_handle)
    {
        switch (in_handleType)
        {
            case SQL_HANDLE_DBC:
                return DiagnosticsToReadOf(in_driver->UseConnection(in_handle));
            case SQL_HANDLE_STMT:
                return DiagnosticsToReadOf(in_driver->UseStatement(in_handle));
            default:
                return CInterfaceUtilities::GetDiagManager(in_driver, in_handleType, in_handle);
        }
    }
}

// Gives the object's own diagnostics, without regard to a refused call. A handle type not listed
// gives an empty result, which the diagnostic functions turn into SQL_INVALID_HANDLE.
HandleUse<DiagManager> CInterfaceUtilities::GetDiagManager(Driver* in_driver, SQLSMALLINT in_handleType,
                                                           SQLHANDLE in_handle)
{
    switch (in_handleType)
    {
        case SQL_HANDLE_ENV:
            return DiagnosticsOf(in_driver->UseEnvironment(in_handle));
        case SQL_HANDLE_DBC:
            return DiagnosticsOf(in_driver->UseConnection(in_handle));
        case SQL_HANDLE_STMT:
            return DiagnosticsOf(in_driver->UseStatement(in_handle));
        case SQL_HANDLE_DESC:
            return DiagnosticsOf(in_driver->UseDescriptor(in_handle));
        default:
            return HandleUse<DiagManager>();
    }
}

SQLRETURN CInterfaceUtilities::DoGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                               SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier,
                                               SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                                               SQLSMALLINT* out_stringLength)
{
    // Row and column numbers are answered for statements only. The test comes before the lookup,
    // so another handle type gets SQL_ERROR here even if the handle itself is invalid.
    if (SQL_HANDLE_STMT != in_handleType
        && (SQL_DIAG_ROW_NUMBER == in_diagIdentifier || SQL_DIAG_COLUMN_NUMBER == in_diagIdentifier))
    {
        QUARN_TRACE(3, "HandleType: %d, DiagIdentifier: %d", in_handleType, in_diagIdentifier);
        return SQL_ERROR;
    }
    // Held in a local so that the use of the object lasts until the field has been written.
    const HandleUse<DiagManager> diagnostics =
        GetDiagnosticsToRead(Driver::GetInstanceUnlocked(), in_handleType, in_handle);
    if (!diagnostics)
    {
        return SQL_INVALID_HANDLE;
    }
    return diagnostics->SQLGetDiagFieldW(in_recNumber, in_diagIdentifier, out_diagInfo, in_bufferLength,
                                         out_stringLength);
}

SQLRETURN CInterfaceUtilities::DoGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                             SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError,
                                             SQLWCHAR* out_messageText, SQLSMALLINT in_bufferLength,
                                             SQLSMALLINT* out_textLength)
{
    const HandleUse<DiagManager> diagnostics =
        GetDiagnosticsToRead(Driver::GetInstanceUnlocked(), in_handleType, in_handle);
    if (!diagnostics)
    {
        return SQL_INVALID_HANDLE;
    }
    return diagnostics->SQLGetDiagRecW(in_recNumber, out_sqlState, out_nativeError, out_messageText, in_bufferLength,
                                       out_textLength);
}
