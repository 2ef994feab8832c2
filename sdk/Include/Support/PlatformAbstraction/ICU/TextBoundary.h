// TextBoundary: where a character starts in UTF-8 and UTF-16 text. The
// places that count, find or cut characters of values and diagnostics in
// code units ask here (the text functions, the cut of a CAST to a length,
// the copy of text into a narrow or a wide buffer, the check of a bound
// value's text and of its length against a column, the pieces of
// SQLPutData, the cut of a long diagnostic), so that all of them agree on
// what one character is: a UTF-8 lead byte with its continuation bytes, or
// a UTF-16 lead surrogate with the trail surrogate after it. The LIKE
// matcher, the binary collation and the parser's positions and limits still
// test the same bits on their own.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
namespace TextBoundary
{
    /// A UTF-8 continuation byte (10xxxxxx): it belongs to the character before it.
    constexpr bool IsUtf8Continuation(quarn_uint32 in_byte)
    {
        return 0x80 == (in_byte & 0xC0);
    }

    /// The bytes of the UTF-8 sequence a lead byte opens (1 for ASCII and for
    /// a byte that opens none).
    constexpr quarn_int32 GetUtf8SequenceLength(quarn_uint32 in_lead)
    {
        return (in_lead >= 0xF0) ? 4 : ((in_lead >= 0xE0) ? 3 : ((in_lead >= 0xC0) ? 2 : 1));
    }

    /// A UTF-16 lead (high) surrogate: the first half of a supplementary character.
    constexpr bool IsLeadSurrogate(quarn_uint32 in_unit)
    {
        return (in_unit >= 0xD800) && (in_unit <= 0xDBFF);
    }

    /// A UTF-16 trail (low) surrogate: the second half of a supplementary character.
    constexpr bool IsTrailSurrogate(quarn_uint32 in_unit)
    {
        return (in_unit >= 0xDC00) && (in_unit <= 0xDFFF);
    }

    /// A code point that is a character: not past U+10FFFF and not a surrogate.
    constexpr bool IsScalarValue(quarn_uint32 in_point)
    {
        return (in_point <= 0x10FFFF) && ((in_point < 0xD800) || (in_point > 0xDFFF));
    }

    /// Whether a code unit of in_width bytes continues the character before
    /// it: a UTF-8 continuation byte or a UTF-16 trail surrogate (a UTF-32
    /// unit is always a character of its own).
    constexpr bool ContinuesCharacter(quarn_uint32 in_unit, quarn_uint32 in_width)
    {
        return (1 == in_width) ? IsUtf8Continuation(in_unit) : ((2 == in_width) && IsTrailSurrogate(in_unit));
    }
}
}
}
