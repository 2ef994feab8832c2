// The qualified-name splitter.
#include "Core/Schema/SplitQualifiedName.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Walks the text once, collecting characters until a point or bracket outside quotes ends the
    // part. For a."b.c"[d] the quoted point is kept, the opening bracket ends b.c and the closing
    // one ends d, so a, b.c and d are appended.
    void SplitQualifiedName(const Support::quarn_string& in_text, std::vector<Support::quarn_string>& io_parts)
    {
        Support::quarn_string part;
        bool quoted = false;
        const size_t length = in_text.size();
        for (size_t i = 0; i < length; ++i)
        {
            const char c = in_text[i];
            if ('"' == c)
            {
                if (0 == i)
                {
                    quoted = true;
                }
                else if (quoted && (i + 1 < length) && ('"' == in_text[i + 1]))
                {
                    // A doubled quote inside a quoted part is one quote of
                    // the name.
                    part.push_back('"');
                    // Skips the second quote of the pair, which would otherwise close the part.
                    ++i;
                }
                else
                {
                    quoted = !quoted;
                }
                continue;
            }
            if (!quoted && (('.' == c) || ('[' == c) || (']' == c)))
            {
                // Pushed even when empty: a..b gives a, an empty part and b.
                io_parts.push_back(part);
                part.clear();
                continue;
            }
            part.push_back(c);
        }
        if (!part.empty())
        {
            io_parts.push_back(part);
        }
    }
}
}
