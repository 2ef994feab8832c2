// DSIExtIndexMetadataList: checked access to the entries and lookup by name,
// and the index metadata's defaults (no included columns).
#include "SQLEngine/Core/DSIExtIndexMetadataList.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Keeps index descriptions in the order they were added and finds them by position or by name.
    // AddIndexMetadata refuses null, and the name search relies on that when it reads each entry.
    // This method turns the position found by the other overload into a pointer, or null when no
    // name matches.
    DSIExtIndexMetadata* DSIExtIndexMetadataList::FindByName(const Support::quarn_wstring& in_name)
    {
        quarn_uint32 position = 0;
        return FindByName(in_name, position) ? m_entries[position].Get() : nullptr;
    }

    DSIExtIndexMetadata* DSIExtIndexMetadataList::GetIndexMetadata(quarn_uint32 in_position)
    {
        // Valid positions run from 0 to size - 1, so an empty list refuses 0 as well.
        if (in_position >= m_entries.size())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_entries[in_position].Get();
    }

    bool DSIExtIndexMetadataList::FindByName(const Support::quarn_wstring& in_name, quarn_uint32& out_position) const
    {
        for (quarn_uint32 i = 0; i < m_entries.size(); ++i)
        {
            QUARN_ASSERT(m_entries[i]);
            const Support::quarn_wstring name = m_entries[i]->GetName();
            const bool same = m_isCaseSensitive ? (name == in_name) : name.IsEqual(in_name, false);
            if (same)
            {
                // The first match wins. When nothing matches, out_position is left as the caller
                // set it.
                out_position = i;
                return true;
            }
        }
        return false;
    }

    void DSIExtIndexMetadataList::AddIndexMetadata(Support::AutoPtr<DSIExtIndexMetadata> in_entry)
    {
        if (!in_entry)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_entries.push_back(std::move(in_entry));
    }
}
}

namespace Quarn
{
namespace SQLEngine
{
    const std::set<quarn_uint16>& DSIExtIndexMetadata::GetIncludedColumns()
    {
        // Static because the set is returned by reference; a local one would be gone on return.
        static const std::set<quarn_uint16> s_none;
        return s_none;
    }
}
}
