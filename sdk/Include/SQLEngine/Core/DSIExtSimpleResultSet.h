// DSIExtSimpleResultSet: the base of a forward-only data-source table. It
// keeps the current row number, the engine's data-needed flags and the index
// list, and moves either in the table's own order or through the bookmarks
// of a bookmark source.
#pragma once

#include <vector>

#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/Core/DSIExtResultSet.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtSimpleResultSet : public DSIExtResultSet
    {
    public:
        DSIExtSimpleResultSet();

        void CloseCursor() override;
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        using DSIExtResultSet::RetrieveData;
        void SetCursorType(quarn_int32 in_cursorType) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;
        DSIExtIndexMetadataList* GetIndexes() override { return &m_indexes; }
        void Reset() override;
        void SetBookmarkSource(DSIExtBookmarkSource* in_source) override;

        /// -1 before the first row.
        quarn_int32 GetCurrentRow() const { return m_currentRow; }

    protected:
        ~DSIExtSimpleResultSet() override;

        virtual void DoCloseCursor() = 0;
        virtual void MoveToBeforeFirstRow() = 0;
        virtual bool MoveToNextRow() = 0;

        /// Copies the other table's data-needed flags; everything else of the
        /// base starts afresh.
        void CopyDataNeeded(const DSIExtSimpleResultSet& in_other) { m_dataNeeded = in_other.m_dataNeeded; }

        quarn_int32 m_currentRow = -1;

    private:
        std::vector<quarn_uint8> m_dataNeeded;
        DSIExtIndexMetadataList m_indexes;
        DSIExtBookmarkSource* m_bookmarkSource = nullptr;
    };
}
}
