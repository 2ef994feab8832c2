// IODBCStringConverter: text between the buffers of an ODBC application and
// quarn_wstring, with the ODBC length and truncation rules.
//
// SQLCHAR text is narrow in a given encoding (normally the application char
// encoding); SQLWCHAR text is in the driver-manager encoding, whose code unit
// is 2 bytes (UTF-16), 4 (UTF-32) or 1. Lengths are signed 32-bit and
// QUARN_NTS (SQL_NTS) means "up to the terminator".
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class quarn_wstring;

    class IODBCStringConverter
    {
    public:
        virtual ~IODBCStringConverter() = default;

        /// Encodes into a SQLWCHAR buffer that always ends with one NUL code
        /// unit unless nothing is written; the result counts code units (or
        /// bytes) written without the terminator. Truncation stops at a whole
        /// character.
        virtual quarn_int32 ConvertWStringToSQLWCHARString(
            const quarn_wstring& in_source,
            void* out_buffer,
            quarn_int32 in_bufferLength,
            bool in_isLengthInBytes,
            bool& out_isTruncated) = 0;

        /// The length the text takes as SQLWCHAR text, in code units or bytes.
        virtual quarn_int32 GetLengthAsSQLWCHARString(const quarn_wstring& in_source, bool in_isLengthInBytes) = 0;

        virtual void ConvertSQLWCHARCharsToWString(
            const void* in_buffer,
            quarn_int32 in_length,
            bool in_isLengthInBytes,
            quarn_wstring& out_string,
            bool in_keepEmbeddedNuls) = 0;

        /// SQLCHAR text in the application char encoding. The flag is passed
        /// on but not consulted: a SQLCHAR length always counts bytes.
        virtual void ConvertSQLCHARCharsToWString(
            const void* in_buffer,
            quarn_int32 in_length,
            bool in_isLengthInBytes,
            quarn_wstring& out_string);

        virtual void ConvertSQLCHARCharsToWString(
            const void* in_buffer,
            EncodingType in_encoding,
            quarn_int32 in_length,
            bool in_isLengthInBytes,
            quarn_wstring& out_string) = 0;

        /// The most code units (or bytes) SQLCHAR text can take as SQLWCHAR text.
        virtual quarn_int64 GetSQLCHARToSQLWCHARMaxBufferLength(
            const void* in_buffer,
            quarn_int32 in_length,
            bool in_isInBytes,
            bool in_includeNull) = 0;
    };
}
}
