// Copying a text into an application buffer in the driver manager's wide
// encoding, with the ODBC truncation rules.
#include "ODBC/QuarnWStringHelper.h"

#include <sql.h>

#include <algorithm>
#include <limits>

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ICU/IODBCStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace QuarnWStringHelperDetail
{
    /// The common path; returns the full length of the source.
    quarn_int32 Extract(const quarn_wstring& in_source, bool in_lengthsInCharacters, void* out_buffer,
                        quarn_int32 in_bufferLength, DiagManager* in_warningListener, bool* out_truncated)
    {
        IODBCStringConverter* converter = Platform::GetPlatform()->GetODBCStringConverter();
        const bool inBytes = !in_lengthsInCharacters;
        bool truncated = false;
        if (nullptr != out_buffer)
        {
            // An output buffer has a size: SQL_NTS (or any negative length) would
            // mean a write without bound.
            if (in_bufferLength < 0)
            {
                QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, 1, u"InvalidStrOrBuffLen"));
            }
            converter->ConvertWStringToSQLWCHARString(in_source, out_buffer, in_bufferLength, inBytes, truncated);
            if (truncated && nullptr != in_warningListener)
            {
                in_warningListener->PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, 1, u"StrRightTruncWarn");
            }
        }
        if (nullptr != out_truncated)
        {
            *out_truncated = truncated;
        }
        return converter->GetLengthAsSQLWCHARString(in_source, inBytes);
    }
}

void QuarnWStringHelper::DoExtract(const quarn_wstring& in_source, bool in_lengthsInCharacters, void* out_buffer,
                                   quarn_int16 in_bufferLength, quarn_int16* out_length,
                                   DiagManager* in_warningListener, bool* out_truncated)
{
    const quarn_int32 length = QuarnWStringHelperDetail::Extract(in_source, in_lengthsInCharacters, out_buffer,
                                                                 in_bufferLength, in_warningListener, out_truncated);
    if (nullptr != out_length)
    {
        // A length past the field's range is reported as its largest value,
        // never wrapped into a negative one.
        *out_length = static_cast<quarn_int16>(std::min<quarn_int32>(length, std::numeric_limits<quarn_int16>::max()));
    }
}

void QuarnWStringHelper::DoExtract(const quarn_wstring& in_source, bool in_lengthsInCharacters, void* out_buffer,
                                   quarn_int32 in_bufferLength, quarn_int32* out_length,
                                   DiagManager* in_warningListener, bool* out_truncated)
{
    const quarn_int32 length = QuarnWStringHelperDetail::Extract(in_source, in_lengthsInCharacters, out_buffer,
                                                                 in_bufferLength, in_warningListener, out_truncated);
    if (nullptr != out_length)
    {
        *out_length = length;
    }
}
