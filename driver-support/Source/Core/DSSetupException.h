// DSSetupException: the one failure of the DSN setup.  Its code selects the
// text the user sees (from the library's string table) and the ODBC installer
// error that ConfigDSN posts for it.
#pragma once

#include <exception>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    using Support::quarn_wstring;

    /// The codes of the setup's failures.
    enum DSSetupErrorCode : quarn_uint32
    {
        DS_SETUP_INVALID_HWND = 0,
        DS_SETUP_INVALID_KEYWORD_VALUE = 1,
        DS_SETUP_INVALID_NAME = 2,
        DS_SETUP_INVALID_REQUEST_TYPE = 3,
        DS_SETUP_REQUEST_FAILED = 4,
        DS_SETUP_DRIVER_SPECIFIC = 5,
        DS_SETUP_WRITING_SYSINFO_FAILED = 6,
        DS_SETUP_INVALID_DSN_NAME = 7,
        DS_SETUP_INVALID_LOG_FILE_COUNT = 8,
        DS_SETUP_INVALID_LOG_FILE_SIZE = 9
    };

    class DSSetupException : public std::exception
    {
    public:
        explicit DSSetupException(quarn_uint32 in_code) : m_code(in_code) {}

        quarn_uint32 GetCode() const { return m_code; }

        /// The ODBC installer error of the code (11, request failed, for unknown codes).
        quarn_uint32 GetErrorCode() const;

        /// The code's text from the string table.
        quarn_wstring GetMessage() const;

        const char* what() const noexcept override { return "DSSetupException"; }

    private:
        quarn_uint32 m_code;
    };
}
}
