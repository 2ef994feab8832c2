// NumberTextException: the error of a number that the exact numeric type
// cannot hold (more digits than it has), carrying the number's exact text.
//
// A data source that only hands such a value on, where nothing computes
// with it, throws this in place of the plain error: the cursor delivers the
// text to a character buffer (SQL_C_CHAR, SQL_C_WCHAR) as it would the
// value's own text, and posts the error for any other buffer.  Whoever
// names the error again keeps the text with it.
#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <string>
#include <utility>

namespace Quarn
{
namespace Support
{
    class NumberTextException : public ErrorException
    {
    public:
        /// in_text: ASCII, an optional '-', digits and at most one '.'.
        NumberTextException(const ErrorException& in_error, std::string in_text)
            : ErrorException(in_error), m_text(std::move(in_text))
        {
        }

        const std::string& GetNumberText() const { return m_text; }

    private:
        std::string m_text;
    };
}
}
