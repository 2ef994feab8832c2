// BoundedText: a text kept to a bound, its first characters and "..." when
// it is longer, a surrogate pair never split. What a diagnostic keeps of a
// long text, and what a message shows of a long value or name it quotes,
// so that both stay within what a client reads: counted in UTF-16 units, or
// also in the bytes the text takes in the application's narrow encoding,
// where a character may take up to four.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    enum class TextMeasure
    {
        /// UTF-16 units only.
        WIDE_UNITS,
        /// UTF-16 units and the bytes in the application's narrow encoding, each within the bound.
        WIDE_AND_NARROW
    };

    /// The larger of the text's UTF-16 units and its bytes in the
    /// application's narrow encoding: what it takes of a client's buffer in
    /// either form of the calls.
    quarn_int32 GetShownLength(const quarn_wstring& in_text);

    /// The text itself when it fits in_maximum, else its longest start that
    /// fits with "..." after it. A bound shorter than "..." keeps as much of
    /// the "..." as fits; none (zero or less) keeps nothing.
    quarn_wstring BoundedText(const quarn_wstring& in_text, quarn_int32 in_maximum,
                              TextMeasure in_measure = TextMeasure::WIDE_UNITS);
}
}
