// ETSelect: the rows of its operand for which a condition is TRUE (WHERE and
// HAVING); rows where it is FALSE or UNKNOWN are dropped.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETSelect : public ETBinaryExprT<ETRelationalExpr,
                                          ETRelationalExpr,
                                          ETBooleanExpr,
                                          Support::AutoPtr<ETRelationalExpr>,
                                          Support::AutoPtr<ETBooleanExpr>>
    {
    public:
        /// A null operand or condition throws the invalid-argument error.
        /// With a cancel flag, the filter loop polls it every few thousand
        /// operand rows.
        ETSelect(Support::AutoPtr<ETRelationalExpr> in_operand,
                 Support::AutoPtr<ETBooleanExpr> in_predicate,
                 const std::atomic<bool>* in_cancelFlag = nullptr);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SELECT; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSelect"); }

        /// Opens the condition, then the operand without a row limit: a
        /// filter never hands a limit down.
        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_leftOperand->GetColumn(in_column); }
        quarn_uint16 GetColumnCount() const override { return m_leftOperand->GetColumnCount(); }
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_leftOperand->GetDataNeeded(in_column); }

        /// No count is known before filtering.
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return m_leftOperand->IsOffsetSupported(); }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override { return m_leftOperand->MarkCell(in_column); }

        quarn_uint16 GetBookmarkSize() const override { return m_leftOperand->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_leftOperand->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_leftOperand->GotoBookmark(in_bookmark); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        const std::atomic<bool>* m_cancelFlag;
        quarn_uint32 m_rowsSincePoll;
    };
}
}
