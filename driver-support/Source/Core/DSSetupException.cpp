// The setup's failure: its installer error code and the user's text, read
// from the string table by the failure's code.
#include "Core/DSSetupException.h"

#include <odbcinst.h>

#include "Product/DSProductHelper.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace SetupExceptionDetail
    {
        struct CodeEntry
        {
            quarn_uint32 m_installerError;
            quarn_uint32 m_stringId;
        };

        // By code.
        constexpr CodeEntry s_codes[] = {
            {ODBC_ERROR_INVALID_HWND, 9102},
            {ODBC_ERROR_INVALID_KEYWORD_VALUE, 9103},
            {ODBC_ERROR_INVALID_NAME, 9104},
            {ODBC_ERROR_INVALID_REQUEST_TYPE, 9105},
            {ODBC_ERROR_REQUEST_FAILED, 9106},
            {ODBC_ERROR_REQUEST_FAILED, 9107},
            {ODBC_ERROR_WRITING_SYSINFO_FAILED, 9110},
            // A data source name the installer refuses is a bad value of the
            // DSN keyword, whichever request carried it.
            {ODBC_ERROR_INVALID_KEYWORD_VALUE, 9109},
            {ODBC_ERROR_REQUEST_FAILED, 9111},
            {ODBC_ERROR_REQUEST_FAILED, 9112},
        };
        constexpr quarn_uint32 s_codeCount = sizeof(s_codes) / sizeof(s_codes[0]);
    }

    quarn_uint32 DSSetupException::GetErrorCode() const
    {
        return (m_code < SetupExceptionDetail::s_codeCount) ? SetupExceptionDetail::s_codes[m_code].m_installerError
                                                            : ODBC_ERROR_REQUEST_FAILED;
    }

    quarn_wstring DSSetupException::GetMessage() const
    {
        // An unknown code reads as a failed request, as its installer error does.
        const quarn_uint32 id = (m_code < SetupExceptionDetail::s_codeCount)
                                    ? SetupExceptionDetail::s_codes[m_code].m_stringId
                                    : SetupExceptionDetail::s_codes[DS_SETUP_REQUEST_FAILED].m_stringId;
        return DSProductHelper::LoadStringResource(id);
    }
}
}
