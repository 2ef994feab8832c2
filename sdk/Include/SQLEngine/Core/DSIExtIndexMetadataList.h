// DSIExtIndexMetadata and its list: what a data-source table reports about
// its indexes, and the capabilities the engine's planner asks about before
// it seeks an index instead of scanning the table.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtIndexColumn;

    /// The condition kinds a seek's last key column can carry.
    enum DSIExtColumnConditionKind : quarn_int32
    {
        DSIEXT_CONDITION_NOT_NULL = 1,
        DSIEXT_CONDITION_RANGE = 2,
        DSIEXT_CONDITION_IN_SET = 4,
        DSIEXT_CONDITION_PREFIX = 8,
        DSIEXT_CONDITION_INVALID = 64
    };

    class DSIExtIndexMetadata
    {
    public:
        virtual ~DSIExtIndexMetadata() = default;

        /// The metadata the engine plans with (may be this object); never null.
        virtual DSIExtIndexMetadata* GetSeekMetadata() = 0;
        /// The ordered key columns: at least one, at most 65535.
        virtual const std::vector<DSIExtIndexColumn>& GetIndexColumns() = 0;
        virtual Support::quarn_wstring GetName() = 0;
        virtual quarn_int16 GetType() = 0;
        virtual bool IsPrimaryKey() = 0;
        virtual bool IsUnique() = 0;
        virtual bool IsSeekable() = 0;
        virtual bool SupportsNullKeySeek(quarn_uint16 in_keyColumn) = 0;
        virtual bool CanProduceTableBookmarks() = 0;
        /// Table column position to the position the opened index delivers it under.
        virtual const std::map<quarn_uint16, quarn_uint16>& GetColumnMap() = 0;
        virtual const std::map<quarn_uint16, quarn_uint16>& GetColumnMapForIndex() { return GetColumnMap(); }
        virtual bool SupportsColumnCondition(DSIExtColumnConditionKind in_kind, quarn_uint16 in_keyColumn) = 0;
        virtual bool CanProduceSortedBookmarks() = 0;
        virtual bool SupportsPartialKeySeek() = 0;
        virtual quarn_uint32 GetUpdateSupport() = 0;
        /// The lowest bit does not count.
        virtual quarn_uint32 GetUpsertSupport() = 0;
        virtual quarn_uint32 GetDeleteSupport() = 0;

        /// The table column positions whose values the index stores; an
        /// index that reports none can only produce table bookmarks.
        virtual const std::set<quarn_uint16>& GetIncludedColumns();
        /// Whether the engine may use the index at all.
        virtual bool IsUsable() { return true; }
        /// Whether the index's bookmarks keep their order while a statement
        /// updates its key, so that an UPDATE must collect them first.
        virtual bool KeepsBookmarkOrder() { return false; }
    };

    class DSIExtIndexMetadataList
    {
    public:
        explicit DSIExtIndexMetadataList(bool in_isCaseSensitive) : m_isCaseSensitive(in_isCaseSensitive) {}

        DSIExtIndexMetadataList(const DSIExtIndexMetadataList&) = delete;
        DSIExtIndexMetadataList& operator=(const DSIExtIndexMetadataList&) = delete;

        virtual ~DSIExtIndexMetadataList() = default;

        /// The first entry of that name (letter case by the list's flag), or null.
        virtual DSIExtIndexMetadata* FindByName(const Support::quarn_wstring& in_name);

        /// The entry at the position (invalid argument past the end).
        virtual DSIExtIndexMetadata* GetIndexMetadata(quarn_uint32 in_position);

        virtual quarn_uint32 GetCount() const { return static_cast<quarn_uint32>(m_entries.size()); }

        /// Whether an entry has the name; its position goes to out_position.
        bool FindByName(const Support::quarn_wstring& in_name, quarn_uint32& out_position) const;

        /// The data store adds its entries; the list owns them.
        void AddIndexMetadata(Support::AutoPtr<DSIExtIndexMetadata> in_entry);

        bool IsCaseSensitive() const { return m_isCaseSensitive; }

    private:
        std::vector<Support::AutoPtr<DSIExtIndexMetadata>> m_entries;
        bool m_isCaseSensitive;
    };
}
}
