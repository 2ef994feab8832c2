// ETTop: TOP N, SKIP M TOP N and TOP P PERCENT over its operand.  It delivers
// the operand rows at positions M < r <= M + N (counted from 1) and opens
// the operand with the row limit M + N, so that an operand able to stop
// early produces no more rows than the window needs.
#pragma once

#include <atomic>

#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class ETTop : public ETRelationalExpr
    {
    public:
        /// SKIP M TOP N; the materializer converts both to SQL_BIGINT.  A null
        /// operand, count or skip throws the invalid-argument error.  With a
        /// cancel flag, skipping polls it.
        ETTop(Support::AutoPtr<ETRelationalExpr> in_operand,
              Support::SharedPtr<ETValueExpr> in_skipExpr,
              Support::SharedPtr<ETValueExpr> in_countExpr,
              const std::atomic<bool>* in_cancelFlag = nullptr);

        /// TOP N, or TOP P PERCENT with in_isPercent (the count then converted
        /// to SQL_DOUBLE).
        ETTop(Support::AutoPtr<ETRelationalExpr> in_operand,
              Support::SharedPtr<ETValueExpr> in_countExpr,
              bool in_isPercent,
              const std::atomic<bool>* in_cancelFlag = nullptr);

        ~ETTop() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_TOP; }
        quarn_size_t GetChildCount() const override { return 1; }

        /// 0 is the operand; the count and skip are not children.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        /// Reads M and N (or the percentage) and opens the operand with the
        /// window's row limit, or the caller's when that is smaller; an
        /// operand that knows its row count only once open (a sort) is
        /// opened first, for all its rows, for a percentage.  A NULL,
        /// negative or unreadable count or skip raises "InvalidValueForTopN";
        /// a NULL, unreadable, out-of-range or not-a-number percentage
        /// "InvalidValueForTopPercent".
        void Open(const Context& in_context) override;
        void Close() override;
        bool IsOpen() const override;

        /// Rewinds the window; M and N are not read again.
        void Reset() override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_operand->GetColumn(in_column); }
        quarn_uint16 GetColumnCount() const override { return m_operand->GetColumnCount(); }
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_operand->GetDataNeeded(in_column); }

        /// The operand's count cut to the window.
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override { return m_operand->IsOffsetSupported(); }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override { return m_operand->MarkCell(in_column); }

        quarn_uint16 GetBookmarkSize() const override { return m_operand->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_operand->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_operand->GotoBookmark(in_bookmark); }

        ETRelationalExpr* GetOperand() const { return m_operand.Get(); }
        quarn_uint64 GetSkipRows() const { return m_skipRows; }
        quarn_uint64 GetTopRows() const { return m_topRows; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        void ReadCount();
        /// Reads the percentage and the count it gives. An operand whose row
        /// count is known only once it is open (a sort) is opened here, for
        /// the whole of its rows; answers whether it was.
        bool ReadPercent(const Context& in_context);

        /// M + N, saturated.
        quarn_uint64 GetWindowEnd() const;

        Support::AutoPtr<ETRelationalExpr> m_operand;
        Support::SharedPtr<ETValueExpr> m_skipExpr;
        Support::SharedPtr<ETValueExpr> m_countExpr;
        const std::atomic<bool>* m_cancelFlag;
        quarn_uint64 m_position;
        bool m_isPercent;
        quarn_uint64 m_skipRows;
        quarn_uint64 m_topRows;
        double m_percent;
    };
}
}
