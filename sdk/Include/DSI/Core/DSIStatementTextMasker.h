// DSIStatementTextMasker: the form of a statement text that may be written
// to a log.  Statements that create or alter a role or user carry the new
// password as a string literal; every layer that logs statement text passes
// it through Mask first, so that no secret reaches a log file in the clear.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    using Support::quarn_wstring;

    class DSIStatementTextMasker
    {
    public:
        DSIStatementTextMasker() = delete;

        /// The text with the content of every string literal that follows a
        /// PASSWORD keyword replaced by a fixed mask.  The scan is lexical:
        /// the keyword counts in any letter case, but not inside literals,
        /// quoted identifiers or comments; blanks, comments and one "=" may
        /// stand between it and the literal.  A literal left open is masked
        /// to the end of the text.  A null text stays null, and a text
        /// without a secret comes back unchanged.
        static quarn_wstring Mask(const quarn_wstring& in_statement);
    };
}
}
