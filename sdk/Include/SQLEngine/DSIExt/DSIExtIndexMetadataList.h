// DSIExtIndexMetadataList: the indexes a data-source table reports. The tree
// only hands the list out; the entries belong to it.
#pragma once

#include <vector>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtIndexMetadata
    {
    public:
        virtual ~DSIExtIndexMetadata() = default;
    };

    class DSIExtIndexMetadataList
    {
    public:
        explicit DSIExtIndexMetadataList(bool in_isCaseSensitive) : m_isCaseSensitive(in_isCaseSensitive) {}

        DSIExtIndexMetadataList(const DSIExtIndexMetadataList&) = delete;
        DSIExtIndexMetadataList& operator=(const DSIExtIndexMetadataList&) = delete;

        virtual ~DSIExtIndexMetadataList()
        {
            for (DSIExtIndexMetadata* entry : m_entries)
            {
                delete entry;
            }
        }

        /// The entry at the position (invalid argument past the end).
        virtual DSIExtIndexMetadata* GetIndexMetadata(quarn_uint32 in_position);

        virtual quarn_uint32 GetCount() const { return static_cast<quarn_uint32>(m_entries.size()); }

        bool IsCaseSensitive() const { return m_isCaseSensitive; }

    private:
        std::vector<DSIExtIndexMetadata*> m_entries;
        bool m_isCaseSensitive;
    };
}
}
