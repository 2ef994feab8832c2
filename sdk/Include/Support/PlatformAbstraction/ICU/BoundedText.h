// BoundedText: a text kept to a number of UTF-16 units, its first
// characters and "..." when it is longer, a surrogate pair never split.
// What a diagnostic keeps of a long text, and what a message shows of a
// long value it quotes, so that both stay within what a client reads.
#pragma once

#include "Support/PlatformAbstraction/ICU/TextBoundary.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    inline quarn_wstring BoundedText(const quarn_wstring& in_text, quarn_int32 in_maximum)
    {
        if (in_text.IsNull() || (in_text.GetLength() <= in_maximum))
        {
            return in_text;
        }
        const quarn_wstring omission(u"...");
        quarn_int32 kept = in_maximum - omission.GetLength();
        if (TextBoundary::IsLeadSurrogate(in_text.GetConstBuffer()[kept - 1]))
        {
            --kept;
        }
        return in_text.Substr(0, kept) + omission;
    }
}
}
