#include "Resources/Dialogs/DSStringTable.h"

namespace Quarn
{
namespace DriverSupport
{
    namespace StringTableDetail
    {
        struct Entry
        {
            quarn_uint32 m_id;
            const char16_t* m_text;
        };

        // Sorted by id.
        constexpr Entry s_entries[] = {
            {DS_STRING_DSN_CONFIGURATION_ERROR, u"DSN Configuration Error"},
        };
    }

    const char16_t* FindStringResource(quarn_uint32 in_id)
    {
        for (const StringTableDetail::Entry& entry : StringTableDetail::s_entries)
        {
            if (entry.m_id == in_id)
            {
                return entry.m_text;
            }
        }
        return nullptr;
    }
}
}
