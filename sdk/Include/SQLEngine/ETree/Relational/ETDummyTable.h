// ETDummyTable: the table of one row and no columns that stands in for a
// missing FROM clause, so that SELECT 1 + 1 yields exactly one row.
#pragma once

#include "SQLEngine/ETree/ETRelationalExpr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETDummyTable : public ETRelationalExpr
    {
    public:
        /// Starts before its row.
        ETDummyTable() = default;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_DUMMY_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// It has no children: throws the invalid-operation error "GetChild".
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        /// Both go back to before the row.
        void Close() override { m_hasMoved = false; }
        void Reset() override { m_hasMoved = false; }

        /// Open or not, the row is there to read.
        bool IsOpen() const override { return true; }

        /// The context (cursor type, row limit) does not matter to one row.
        void Open(const Context&) override {}

        DSI::IColumn* GetColumn(quarn_uint16) override { return nullptr; }
        DSI::IColumns* GetColumns() override { return nullptr; }
        quarn_uint16 GetColumnCount() const override { return 0; }
        bool GetDataNeeded(quarn_uint16) override { return false; }

        /// One, delivered or not.
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            out_rowCount = 1;
            return true;
        }
        bool IsOffsetSupported() const override { return false; }

        // There is no cell to read or mark: each throws the invalid-operation
        // error naming itself.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        /// No bookmarks (size 0); the two others throw naming themselves.
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

    protected:
        /// True once, then false until a Reset or Close; the request's
        /// direction and offset are not looked at.
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        bool m_hasMoved = false;
    };
}
}
