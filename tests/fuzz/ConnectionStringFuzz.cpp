// The connection-string parser over any text.  A text that parses is built
// back from its raw values (which keep their braces) into a connection
// string, which must parse again to the same pairs.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Support/ConnectionSettingParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    QuarnFuzz::InitializeProcess();
    using namespace Quarn::Support;
    const quarn_wstring text = QuarnFuzz::WideText(QuarnFuzz::Text(in_data, in_size));
    QuarnFuzz::Expecting([&] {
        DSIConnSettingRequestMap settings;
        DSIConnSettingRequestMap raw;
        ConnectionSettingParser::ParseConnectionString(text, settings, raw);
        if (!settings.empty())
        {
            QuarnFuzz::NoteParsed();
        }
        const quarn_wstring rebuilt = ConnectionSettingParser::BuildConnectionString(raw, false);
        DSIConnSettingRequestMap again;
        DSIConnSettingRequestMap againRaw;
        ConnectionSettingParser::ParseConnectionString(rebuilt, again, againRaw);
        if (again.size() != settings.size())
        {
            std::abort();
        }
        for (const auto& [key, value] : settings)
        {
            const auto found = again.find(key);
            if ((again.end() == found) || (found->second.GetWStringValue() != value.GetWStringValue()))
            {
                std::abort();
            }
        }
    });
    return 0;
}
