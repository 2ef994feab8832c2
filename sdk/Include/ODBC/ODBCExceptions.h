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

    /// The text that describes the exception in flight (call inside a handler).
    Support::quarn_wstring DescribeCurrentException();

    /// The exception in flight as the one error it becomes on a handle: an
    /// ErrorException as it is, exhausted memory as HY001 "MemAllocErr",
    /// anything else as HY000 "GenErr1" with its description (call inside a handler).
    Support::ErrorException CurrentExceptionAsODBCError();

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
