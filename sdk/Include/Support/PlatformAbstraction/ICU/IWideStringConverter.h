// IWideStringConverter: conversion between bytes in any EncodingType and the
// UTF-16 text of quarn_wstring. The platform object owns the one instance.
//
// Lengths are signed 32-bit; UTF-16 lengths count code units, encoded
// lengths count bytes.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class quarn_wstring;

    class IWideStringConverter
    {
    public:
        virtual ~IWideStringConverter() = default;

        /// in_lengthInBytes may be QUARN_NTS; a null buffer gives the null string.
        virtual void ConvertToWString(
            const void* in_buffer,
            quarn_int32 in_lengthInBytes,
            EncodingType in_encoding,
            quarn_wstring& out_string) = 0;

        /// Bytes the text may take in the encoding, without converting when possible.
        virtual quarn_int32 GetUpperBoundLengthAsEncoding(
            const char16_t* in_source,
            quarn_int32 in_length,
            EncodingType in_encoding) = 0;
        virtual quarn_int32 GetUpperBoundLengthAsEncoding(const quarn_wstring& in_source, EncodingType in_encoding) = 0;

        /// The exact bytes of the text in the encoding.
        virtual quarn_int32 GetLengthAsEncoding(
            const char16_t* in_source,
            quarn_int32 in_length,
            EncodingType in_encoding) = 0;
        virtual quarn_int32 GetLengthAsEncoding(const quarn_wstring& in_source, EncodingType in_encoding) = 0;

        /// Encodes into out_buffer (never NUL-terminated by the copy and
        /// transcoder roads). The result is the bytes written or, when ICU
        /// truncated, the bytes the whole text needs.
        virtual quarn_int32 ConvertFromWString(
            const char16_t* in_source,
            quarn_int32 in_length,
            void* out_buffer,
            quarn_int32 in_bufferLength,
            EncodingType in_encoding,
            bool& out_isTruncated) = 0;
        virtual quarn_int32 ConvertFromWString(
            const quarn_wstring& in_source,
            void* out_buffer,
            quarn_int32 in_bufferLength,
            EncodingType in_encoding,
            bool& out_isTruncated) = 0;

        /// Bytes before the encoding's NUL terminator.
        virtual quarn_int32 GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding) = 0;

        /// Each narrow byte as one code unit of the target encoding; false (and
        /// a zeroed target) when it does not fit.
        virtual bool ConvertFromASCIIString(
            const char* in_source,
            quarn_int32 in_length,
            void* out_buffer,
            quarn_int32 in_bufferLength,
            EncodingType in_encoding,
            bool in_addNull) = 0;

        /// Each code unit as one narrow byte plus a terminating zero; false when
        /// it does not fit or a unit does not fit one byte.
        virtual bool ConvertToASCIIString(
            const void* in_source,
            quarn_int32 in_lengthInBytes,
            EncodingType in_encoding,
            char* out_buffer,
            quarn_int32 in_bufferLength) = 0;
    };
}
}
