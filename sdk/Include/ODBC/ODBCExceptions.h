// The ODBC layer's own exceptions: internal inconsistencies reported as a
// general error with a message key, and the no-data condition that entry
// operations answer with SQL_NO_DATA and no record.
#pragma once

#include "Support/Exceptions/ErrorException.h"

namespace Quarn
{
namespace ODBC
{
    /// The component id of the ODBC layer's messages.
    constexpr quarn_int32 ODBC_ERROR = 1;

    class ODBCInternalException : public Support::ErrorException
    {
    public:
        explicit ODBCInternalException(const Support::quarn_wstring& in_messageKey)
            : Support::ErrorException(Support::DIAG_GENERAL_ERROR, ODBC_ERROR, in_messageKey)
        {
        }
    };

    class NoDataException : public std::exception
    {
    public:
        explicit NoDataException(const char* in_messageKey) : m_messageKey(in_messageKey) {}
        const char* what() const noexcept override { return m_messageKey; }

    private:
        const char* m_messageKey;
    };
}
}
