// QuarnWStringHelper: the one routine that copies a text into an
// application buffer: the buffer may be absent, the full length is reported
// whether or not it fits, a text that does not fit is cut and warned about
// with 01004.  Lengths count characters or bytes, as the ODBC function says.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ODBC
{
    class DiagManager;

    class QuarnWStringHelper
    {
    public:
        QuarnWStringHelper() = delete;

        /// For ODBC functions with 16-bit lengths; a length past 32767 is
        /// reported as 32767.
        static void DoExtract(const Support::quarn_wstring& in_source, bool in_lengthsInCharacters, void* out_buffer,
                              quarn_int16 in_bufferLength, quarn_int16* out_length, DiagManager* in_warningListener,
                              bool* out_truncated);

        /// For ODBC functions with 32-bit lengths.
        static void DoExtract(const Support::quarn_wstring& in_source, bool in_lengthsInCharacters, void* out_buffer,
                              quarn_int32 in_bufferLength, quarn_int32* out_length, DiagManager* in_warningListener,
                              bool* out_truncated);
    };
}
}
