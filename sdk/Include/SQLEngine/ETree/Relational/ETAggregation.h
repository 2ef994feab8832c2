// The grouping operators. ETAggregation is the sort-based one: ungrouped it
// folds its whole operand into the aggregates and yields one row (also over
// no rows); grouped, its operand yields one group per move and tells the
// aggregation's row listener about every row of the group. ETHashAggregation
// reads its whole operand into an ETHashAggWrapper and yields its groups.
// Both deliver one column per entry of the aggregate list.
#pragma once

#include <atomic>
#include <vector>

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IColumns;
}
namespace SQLEngine
{
    class AEValueList;
    class DSIExtDataEngineContext;
    class ETHashAggWrapper;
    class ETHashAggrFnWrapper;

    /// Tells the aggregates of a list about one more row of the group.
    class ETDuplicatedRowListener : public ETRowListener
    {
    public:
        explicit ETDuplicatedRowListener(ETValueList* in_aggrProjList);

        /// Every aggregate folds the operand's current row in.
        void OnRow() override { m_aggrProjList->Update(); }

    private:
        ETValueList* m_aggrProjList;
    };

    class ETAggregation : public ETBinaryExprT<ETRelationalExpr,
                                               ETRelationalExpr,
                                               ETValueList,
                                               Support::AutoPtr<ETRelationalExpr>,
                                               Support::AutoPtr<ETValueList>>
    {
    public:
        /// The column source is the algebraic aggregate list (not owned). A
        /// null operand, list or column source throws the invalid-argument error.
        ETAggregation(Support::AutoPtr<ETRelationalExpr> in_operand, Support::AutoPtr<ETValueList> in_aggrProjList,
                      AEValueList* in_columnSource, const std::atomic<bool>* in_cancelFlag, bool in_isGrouped);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_AGGREGATION; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETAggregation"); }

        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override { return m_leftOperand->IsOpen(); }

        /// The aggregate list entry's column face; an index at or past the
        /// count throws the invalid-argument error.
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        quarn_uint16 GetColumnCount() const override;
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return m_leftOperand->IsOffsetSupported(); }

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        quarn_uint16 GetBookmarkSize() const override { return m_leftOperand->GetBookmarkSize(); }
        void GetBookmark(quarn_uint8* out_bookmark) override { m_leftOperand->GetBookmark(out_bookmark); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { m_leftOperand->GotoBookmark(in_bookmark); }

        /// The listener the grouped operand tells about each row of a group.
        ETDuplicatedRowListener* GetRowListener() { return &m_rowListener; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

        void CheckCanceled() const;

        AEValueList* m_columnSource;
        const std::atomic<bool>* m_cancelFlag;

    private:
        ETDuplicatedRowListener m_rowListener;
        bool m_isGrouped;
        bool m_isDone;
    };

    class ETHashAggregation final : public ETAggregation
    {
    public:
        /// The first in_keyColumnCount entries of the list are the grouping
        /// keys (the operand's first columns); every later entry must be an
        /// aggregate wrapper, else the invalid-argument error. in_columns
        /// describes the operand's columns and is taken over.
        ETHashAggregation(Support::AutoPtr<ETRelationalExpr> in_operand, Support::AutoPtr<ETValueList> in_aggrProjList,
                          AEValueList* in_columnSource, Support::AutoPtr<DSI::IColumns> in_columns,
                          const std::atomic<bool>* in_cancelFlag, DSIExtDataEngineContext* in_context,
                          quarn_uint16 in_keyColumnCount);
        ~ETHashAggregation() override;

        ETNodeType GetNodeType() const override { return ET_NT_HASH_AGGREGATION; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETHashAggregation"); }

        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool IsOffsetSupported() const override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        quarn_uint16 m_keyColumnCount;
        Support::AutoPtr<DSI::IColumns> m_columns;
        std::vector<ETHashAggrFnWrapper*> m_aggregateFunctions;
        Support::AutoPtr<ETHashAggWrapper> m_engine;
    };
}
}
