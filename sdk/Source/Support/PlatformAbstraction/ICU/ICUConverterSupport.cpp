// Opening ICU converters and reporting their failures, for the converters of
// this layer.
#include "PlatformAbstraction/ICU/ICUConverterSupport.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

#include <cstring>
#include <string>

#include <unicode/ucnv.h>

namespace Quarn
{
namespace Support
{
    // The caller owns the returned converter and has to close it with ucnv_close. The result is
    // never null, since each failure throws.
    UConverter* OpenICUConverter(EncodingType in_encoding)
    {
        const char* name = ICUUtils::GetEncoding(in_encoding);
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(name, &status);
        // The test is stricter than U_FAILURE: a warning other than the ambiguous alias is refused
        // too, even though ICU then hands out a converter.
        if ((nullptr == converter) || ((U_ZERO_ERROR != status) && (U_AMBIGUOUS_ALIAS_WARNING != status)))
        {
            // A converter that came with a refused warning is closed before the throw, or nobody
            // would hold it any more.
            if (converter)
            {
                ucnv_close(converter);
            }
            QUARN_TRACE(1, "ucnv_open() failed with %s", u_errorName(status));
            // Converter names are ASCII; widened here, not through the
            // application encoding, which may be the one that failed to open.
            const std::u16string wideName(name, name + std::strlen(name));
            QUARN_THROW(ErrorException(DIAG_GENERAL_ERROR,
                                       LocalizableDiagnosticBuilder(SUPPORT_ERROR, u"ICUCreateUConverterErr", 1)
                                           .AddParameter(quarn_wstring(wideName.c_str()))
                                           .Build()));
        }
        return converter;
    }

    // Since this does not return, a caller that keeps its converter has to mark it for a reset
    // beforehand. ODBCStringConverter sets m_needsReset ahead of each call for that reason.
    void ThrowICUConvError(UErrorCode in_status)
    {
        QUARN_THROW(ErrorException(
            DIAG_GENERAL_ERROR,
            LocalizableDiagnosticBuilder(SUPPORT_ERROR, u"ICUConvError", 2)
                .AddParameter(NumberConverter::ConvertInt32ToString(static_cast<quarn_int32>(in_status)))
                .AddParameter(u_errorName(in_status))
                .Build()));
    }
}
}
