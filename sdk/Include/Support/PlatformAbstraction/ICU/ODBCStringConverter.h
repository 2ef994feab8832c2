// ODBCStringConverter: the one IODBCStringConverter of the process.
//
// Decoding goes through the platform's pooled wide-string converter and takes
// no lock here. Encoding to SQLWCHAR text uses this object's own ICU
// converter under its lock, so that a cut falls on a whole character and the
// terminator always fits. The driver-manager encoding is read once, when the
// object is built, and kept.
#pragma once

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ICU/IODBCStringConverter.h"

struct UConverter;

namespace Quarn
{
namespace Support
{
    /// The component of the ODBC layer's messages.
    constexpr quarn_int32 ODBC_ERROR = 1;

    class ODBCStringConverter : public IODBCStringConverter
    {
    public:
        /// ErrorException "ICUCreateUConverterErr" when ICU cannot open the
        /// driver-manager encoding.
        ODBCStringConverter();
        ~ODBCStringConverter() override;
        ODBCStringConverter(const ODBCStringConverter&) = delete;
        ODBCStringConverter& operator=(const ODBCStringConverter&) = delete;

        quarn_int32 ConvertWStringToSQLWCHARString(
            const quarn_wstring& in_source,
            void* out_buffer,
            quarn_int32 in_bufferLength,
            bool in_isLengthInBytes,
            bool& out_isTruncated) override;
        quarn_int32 GetLengthAsSQLWCHARString(const quarn_wstring& in_source, bool in_isLengthInBytes) override;
        void ConvertSQLWCHARCharsToWString(
            const void* in_buffer,
            quarn_int32 in_length,
            bool in_isLengthInBytes,
            quarn_wstring& out_string,
            bool in_keepEmbeddedNuls) override;
        using IODBCStringConverter::ConvertSQLCHARCharsToWString;
        void ConvertSQLCHARCharsToWString(
            const void* in_buffer,
            EncodingType in_encoding,
            quarn_int32 in_length,
            bool in_isLengthInBytes,
            quarn_wstring& out_string) override;
        quarn_int64 GetSQLCHARToSQLWCHARMaxBufferLength(
            const void* in_buffer,
            quarn_int32 in_length,
            bool in_isInBytes,
            bool in_includeNull) override;

        /// Byte length of a NUL-terminated SQLWCHAR text, without the terminator.
        quarn_int32 GetSQLWCHARStringLength(const void* in_buffer);

        EncodingType GetEncoding() const { return m_encoding; }

        /// The lock of the one ICU converter, which a fork holds (Platform.cpp).
        CriticalSection& GetLock() { return m_lock; }

    private:
        // Brings m_converter back to its initial state when a call stopped short.
        void FlushConverter();

        EncodingType m_encoding;
        quarn_uint8 m_codeUnitSize;
        quarn_uint8 m_maxCodeUnitsPerCodePoint;
        quarn_uint8 m_maxBytesPerCodePoint;
        UConverter* m_converter;
        CriticalSection m_lock;
        bool m_needsReset;
    };
}
}
