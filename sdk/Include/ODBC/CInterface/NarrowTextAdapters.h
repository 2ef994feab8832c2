// NarrowTextAdapters: the ANSI entry points around the wide ODBC methods.
// The output adapter gives a wide method a temporary buffer and writes what
// it produced into the application's narrow buffer; the input adapter turns
// the application's narrow text into a temporary wide buffer.  Both use the
// one application encoding of the handle, so that text read from and
// written to one application never passes through two encodings, and
// lengths reported to the application count bytes of that encoding.
#pragma once

#include <functional>
#include <vector>

#include <sql.h>

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ODBC
{
    class NarrowTextAdapters
    {
    public:
        NarrowTextAdapters() = delete;

        /// A wide method writing into (buffer, room in its unit), reporting the full length in its unit.
        typedef std::function<SQLRETURN(SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length)>
            WideTextMethod;

        /// The application encoding of a handle: its connection's, or the
        /// process-wide one for environments and handles not found.
        static Support::EncodingType GetApplicationEncoding(SQLSMALLINT in_handleType, SQLHANDLE in_handle);

        /// Runs the wide method and writes its text into the narrow buffer
        /// (at most in_bufferLength - 1 bytes and a terminator).  The full
        /// length in bytes goes to out_length, however little fits; a
        /// negative length with a buffer is HY090.
        static SQLRETURN ReadText(const WideTextMethod& in_method, bool in_wideLengthInBytes, quarn_int64 in_cap,
                                  SQLCHAR* out_buffer, quarn_int64 in_bufferLength, quarn_int64* out_length,
                                  Support::EncodingType in_encoding, bool& out_truncated);

        /// The narrow text as wide text in the driver manager's encoding
        /// (not terminated); gives its length in code units, or in bytes
        /// when asked.  Text that is not valid in the encoding is
        /// "InputStringToUnicodeConvErr" (22018), naming the encoding and
        /// the byte offset of the first character it cannot read.
        static quarn_int64 ConvertInput(const SQLCHAR* in_text, quarn_int64 in_length, bool in_lengthInBytes,
                                        Support::EncodingType in_encoding, std::vector<quarn_uint8>& out_wide);
    };
}
}
