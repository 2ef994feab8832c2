// DSIExtIndex: the base of a data store's opened index, which the engine's
// index operator seeks, moves and reads, and writes through for UPDATE and
// DELETE. The data store keeps the current table bookmark up to date.
#pragma once

#include <vector>

#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace SQLEngine
{
    class DSIExtIndexMetadata;
    class DSIExtSeekCondition;
    class IBookmarkComparator;

    /// The one question the engine asks of an index's bookmark ordering.
    class IBookmarkOrdering
    {
    public:
        virtual ~IBookmarkOrdering() = default;
        virtual bool IsSorted() = 0;
    };

    class DSIExtIndex
    {
    public:
        virtual ~DSIExtIndex() = default;

        virtual void Open() = 0;
        virtual void Close() = 0;
        virtual void DeleteRow() = 0;
        virtual IBookmarkOrdering* GetBookmarkOrdering() = 0;
        virtual DSIExtIndexMetadata* GetMetadata() = 0;
        virtual bool MoveNext() = 0;
        virtual void OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& out_result) = 0;
        virtual void OnFinishRowUpdate() = 0;
        virtual void OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native in_rowCount,
                                     const std::vector<quarn_uint16>& in_requestedColumns) = 0;
        virtual void OnStartRowUpdate() = 0;
        virtual bool RetrieveData(quarn_uint16 in_position, Support::SqlData* io_data, quarn_signed_native in_offset,
                                  quarn_signed_native in_maxSize) = 0;
        virtual bool WriteData(quarn_uint16 in_position, Support::SqlData* in_value, quarn_signed_native in_offset,
                               bool in_isDefault) = 0;
        virtual void RestartSeek() = 0;
        virtual bool ProducesSortedBookmarks() = 0;
        /// With null, before the first entry of the whole index.
        virtual void Seek(DSIExtSeekCondition* in_condition) = 0;
        /// Null when the index's bookmarks cannot be compared (so not sorted).
        virtual IBookmarkComparator* GetBookmarkComparator() { return nullptr; }

        /// The invalid-operation error while no bookmark is current.
        const quarn_uint8* GetTableBookmark() const;

    protected:
        DSIExtIndex() = default;

        const quarn_uint8* m_tableBookmark = nullptr;
    };
}
}
