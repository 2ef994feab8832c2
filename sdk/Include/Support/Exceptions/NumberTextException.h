// NumberTextException: the error of a number that the exact numeric type
// cannot hold (more digits than it has), carrying what the number's exact
// text is made from.
//
// A data source that only hands such a value on, where nothing computes
// with it, throws this in place of the plain error: the cursor delivers the
// text to a character buffer (SQL_C_CHAR, SQL_C_WCHAR) as it would the
// value's own text, and posts the error for any other buffer.  The text is
// made only when a character buffer asks for it (by the data source's
// maker, from the number's bytes), so a read into any other buffer costs no
// more than the error.  Whoever names the error again keeps the number with it.
#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <string>
#include <utility>
#include <vector>

namespace Quarn
{
namespace Support
{
    class NumberTextException : public ErrorException
    {
    public:
        /// Makes the exact text of the bytes at the scale into out_text:
        /// ASCII, an optional '-', digits and at most one '.'; false for a
        /// number of more digits than a text is made for.
        using TextMaker = bool (*)(const std::vector<quarn_uint8>& in_bytes, quarn_int32 in_scale,
                                   std::string& out_text);

        NumberTextException(const ErrorException& in_error, std::vector<quarn_uint8> in_bytes, quarn_int32 in_scale,
                            TextMaker in_maker)
            : ErrorException(in_error), m_bytes(std::move(in_bytes)), m_scale(in_scale), m_maker(in_maker)
        {
        }

        /// The number's text, made on the first call; null when the maker
        /// makes none (the error then stands for every buffer).
        const std::string* GetNumberText() const
        {
            if (!m_tried)
            {
                m_tried = true;
                m_made = (nullptr != m_maker) && m_maker(m_bytes, m_scale, m_text);
            }
            return m_made ? &m_text : nullptr;
        }

    private:
        std::vector<quarn_uint8> m_bytes;
        quarn_int32 m_scale;
        TextMaker m_maker;
        mutable std::string m_text;
        mutable bool m_tried = false;
        mutable bool m_made = false;
    };
}
}
