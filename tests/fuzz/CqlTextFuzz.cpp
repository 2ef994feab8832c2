// The driver's readings of CQL text sent as it stands, over any text: the
// counter-update scan, the scan for texts never sent twice, the bind-marker count and the clean-ups before the
// text leaves.  Each answers in one pass, and what it answers fits the text:
// the counter table is a piece of it, and a comment before the text changes
// no answer.
#include "FuzzSupport.h"

#include "DataEngine/CQLTextCleanup.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    using namespace Quarn::ZizedovirIROZ;
    const Quarn::Support::quarn_string text(QuarnFuzz::Text(in_data, in_size));

    const Quarn::Support::quarn_string table = CounterUpdateTable(text);
    if (!table.empty())
    {
        QuarnFuzz::NoteParsed();
        if (Quarn::Support::quarn_string::npos == text.find(table))
        {
            std::abort();
        }
    }
    // A comment that ends before the text: the text's first token is still
    // first, whatever the text holds.
    if (CounterUpdateTable("/* c */\n" + text) != table)
    {
        std::abort();
    }

    // A text sent once for its counter is sent once whatever else it holds,
    // and the comment changes nothing either.
    const bool once = IsSentOnceOnly(text);
    if ((!table.empty() && !once) || (IsSentOnceOnly("/* c */\n" + text) != once))
    {
        std::abort();
    }

    const size_t markers = CountBindMarkers(text);
    if (markers > static_cast<size_t>(std::count(text.begin(), text.end(), '?')))
    {
        std::abort();
    }
    Quarn::Support::quarn_string cleaned(text);
    RemoveCatalogQualifiers(cleaned);
    StripStatementTerminators(cleaned);
    if (cleaned.size() > text.size())
    {
        std::abort();
    }
    Quarn::Support::quarn_string truncate(text);
    RewriteTruncateTable(truncate);
    return 0;
}
