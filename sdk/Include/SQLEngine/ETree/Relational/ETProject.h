// ETProject: each row of its operand turned into a row of computed values
// (the select list).  The row count and bookmarks are the operand's.
#pragma once

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEValueList;

    class ETProject : public ETBinaryExprT<ETRelationalExpr,
                                           ETRelationalExpr,
                                           ETValueList,
                                           Support::AutoPtr<ETRelationalExpr>,
                                           Support::AutoPtr<ETValueList>>
    {
    public:
        /// The column source is the algebraic select list the values were
        /// made from (not owned); it describes the columns.  A null operand,
        /// list or column source throws the invalid-argument error.
        ETProject(Support::AutoPtr<ETRelationalExpr> in_operand,
                  Support::AutoPtr<ETValueList> in_projectionList,
                  AEValueList* in_columnSource);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_PROJECT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETProject"); }

        /// Opens the values, then the operand with the same context.
        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override { return m_leftOperand->IsOpen(); }

        /// The algebraic value's column face, or null past the list.
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16) override { return true; }
        bool GetRowCount(quarn_uint64& out_rowCount) override { return m_leftOperand->GetRowCount(out_rowCount); }
        bool IsOffsetSupported() const override { return m_leftOperand->IsOffsetSupported(); }

        /// The value of the list's expression number in_column.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        quarn_uint16 GetBookmarkSize() const override { return m_leftOperand->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_leftOperand->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_leftOperand->GotoBookmark(in_bookmark); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override { return m_leftOperand->Move(in_request); }

    private:
        AEValueList* m_columnSource;
    };
}
}
