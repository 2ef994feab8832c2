// ETUnionAll: every row of the left operand, then every row of the right
// (UNION ALL). The materializer converts both operands to the union's
// column types first; the node never converts. Bookmarks are the operand's
// followed by one byte naming it (1 left, 0 right).
#pragma once

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    class ETUnionAll : public ETBinaryExprT<ETRelationalExpr, ETRelationalExpr, ETRelationalExpr,
                                            Support::AutoPtr<ETRelationalExpr>>
    {
    public:
        /// A null operand or column list, or an operand of another column
        /// count than the list's, throws the invalid-argument error.
        ETUnionAll(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
                   Support::AutoPtr<DSI::IColumns> in_columns);
        ~ETUnionAll() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_UNION_ALL; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETUnionAll"); }

        /// Both operands with the same context (row limit included).
        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override { return m_leftOperand->IsOpen() && m_rightOperand->IsOpen(); }

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override { return m_unionColumns.Get(); }
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16 in_column) override;

        /// The sum, when both counts are known and it fits 64 bits.
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override
        {
            return m_leftOperand->IsOffsetSupported() && m_rightOperand->IsOffsetSupported();
        }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override { return RowSource()->MarkCell(in_column); }

        void TryDisableCaching() override;
        quarn_uint16 GetBookmarkSize() const override { return m_bookmarkSize; }
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        /// 0 when either has none; otherwise the larger plus one (0 when that
        /// reaches 0xFFFF). A size of 0xFFFF throws the invalid-argument error.
        static quarn_uint16 ComputeBookmarkSize(quarn_uint16 in_left, quarn_uint16 in_right);

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        /// The operand as a UNION ALL whose rows pass through it unchanged
        /// (nothing listens to its moves), or null.
        static ETUnionAll* ChainedUnion(ETRelationalExpr* in_operand);

        /// m_path made again from this union down, when it is empty.
        void EnsurePath();

        /// The operand the current row comes from, at the end of the chain
        /// of unions below this one.
        ETRelationalExpr* RowSource();

        Support::AutoPtr<DSI::IColumns> m_unionColumns;
        ETRelationalExpr* m_currentOperand;
        quarn_uint16 m_bookmarkSize;
        /// This union and the chained unions below it along their current
        /// operands: a chain of n UNION ALLs moves and reads each row at the
        /// last of them, not through every level, and steps along the path
        /// only when an operand runs out. Empty until it is needed again.
        std::vector<ETUnionAll*> m_path;
    };
}
}
