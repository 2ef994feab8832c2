// ETIndexedTable: reads the rows of a data-store table in the order of the
// bookmarks a bookmark source delivers, for example those of the rows an
// index seek found. Forward only. The source is opened and handed to the
// table by the first move after Open, and taken back by Close.
#pragma once

#include "SQLEngine/ETree/Relational/ETTable.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETBookmarkSource;

    class ETIndexedTable final : public ETTable
    {
    public:
        /// Takes the source; a null one is the invalid-argument error.
        ETIndexedTable(Support::SharedPtr<DSIExtSimpleResultSet> in_table,
                       Support::AutoPtr<ETBookmarkSource> in_bookmarkSource, bool in_outerJoin);
        ~ETIndexedTable() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_INDEXED_TABLE; }
        quarn_size_t GetChildCount() const override { return 1; }
        /// The bookmark source; any other index is the invalid-argument error.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETIndexedTable"); }

        /// Forward-only cursors only (else the invalid-argument error).
        void Open(const Context& in_context) override;
        void Close() override;

        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }

        ETBookmarkSource* GetBookmarkSource() const { return m_bookmarkSource.Get(); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        Support::AutoPtr<ETBookmarkSource> m_bookmarkSource;
        bool m_isAttached = false;
    };
}
}
