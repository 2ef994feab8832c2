// ETJoin and the nested-loop joins: ETCrossJoin (every pair), ETInnerJoin,
// ETLeftOuterJoin, ETRightOuterJoin and ETFullOuterJoin. They hold no rows of
// their own: for every row of the left operand the right operand is reset
// and read again, so they also serve joins whose right operand reads values
// of the current left row. A join's row is its left operand's columns
// followed by its right operand's.
#pragma once

#include <vector>

#include "SQLEngine/ETree/ETBinaryExprT.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    using ETRelationalOperands = ETBinaryExprT<ETRelationalExpr,
                                               ETRelationalExpr,
                                               ETRelationalExpr,
                                               Support::AutoPtr<ETRelationalExpr>>;

    class ETJoin : public ETRelationalOperands
    {
    public:
        /// Takes both operands over; a null one throws the invalid-argument error.
        ETJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right);

        bool IsJoin() const override { return true; }
        ETJoin* GetAsJoin() override { return this; }

        /// Only the left operand is told: the right one is rescanned.
        void TryDisableCaching() override;

        /// Split at the left operand's column count, read at each call; a
        /// column past both throws the invalid-argument error.
        bool GetDataNeeded(quarn_uint16 in_column) override;

        /// The left operand's columns, then the right operand's.
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        quarn_uint16 GetColumnCount() const override;

        /// When both operands support offsets.
        bool IsOffsetSupported() const override;

        /// Both operands' sizes, read once; 0 when either has none.
        quarn_uint16 GetBookmarkSize() const override;

        /// The left operand's bookmark followed by the right operand's.
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

    protected:
        /// The context an operand is opened with: the cursor type, no row limit.
        static Context OperandContext(const Context& in_context) { return Context::ForCursorType(in_context.GetCursorType()); }

        /// Sets the request's value NULL; false (no more data).
        static bool RetrieveNull(ETDataRequest& io_request);

        mutable bool m_bookmarkSizesCached;
        mutable quarn_uint16 m_leftBookmarkSize;
        mutable quarn_uint16 m_rightBookmarkSize;
    };

    class ETCrossJoin : public ETJoin
    {
    public:
        ETCrossJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CROSS_JOIN; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETCrossJoin"); }

        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;


        /// The product when both counts are known and it fits in 64 bits.
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        quarn_uint16 m_leftColumnCount;
        bool m_advanceLeft;
    };

    class ETInnerJoin : public ETJoin
    {
    public:
        /// A null condition throws the invalid-argument error.
        ETInnerJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                    Support::AutoPtr<ETRelationalExpr> in_right,
                    Support::AutoPtr<ETBooleanExpr> in_condition);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_INNER_JOIN; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETInnerJoin"); }

        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;

        bool GetRowCount(quarn_uint64&) override { return false; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        ETBooleanExpr* GetCondition() const { return m_condition.Get(); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        bool AdvanceLeft(const ETMoveRequest& in_request);

        Support::AutoPtr<ETBooleanExpr> m_condition;
        quarn_uint16 m_leftColumnCount;
        bool m_advanceLeft;
    };

    class ETLeftOuterJoin : public ETJoin
    {
    public:
        /// A null condition throws the invalid-argument error.
        ETLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                        Support::AutoPtr<ETRelationalExpr> in_right,
                        Support::AutoPtr<ETBooleanExpr> in_condition);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_LEFT_OUTER_JOIN; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETLeftOuterJoin"); }

        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;

        bool GetRowCount(quarn_uint64&) override { return false; }

        /// A right column is NULL while the left row stands alone.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

        /// Positions both operands, then tells whether the pair matches.
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        ETBooleanExpr* GetCondition() const { return m_condition.Get(); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

        quarn_uint16 m_leftColumnCount;
        Support::AutoPtr<ETBooleanExpr> m_condition;
        bool m_advanceLeft;
        bool m_rightMatched;
    };

    /// A left outer join over the exchanged operands: the stored left operand
    /// (child 0) is the query's right input, the preserved one. The columns
    /// stay in the query's order: the query's left input's first.
    class ETRightOuterJoin : public ETLeftOuterJoin
    {
    public:
        ETRightOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                         Support::AutoPtr<ETRelationalExpr> in_right,
                         Support::AutoPtr<ETBooleanExpr> in_condition);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_RIGHT_OUTER_JOIN; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETRightOuterJoin"); }

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;

    private:
        quarn_uint16 m_outerColumnCount;
    };

    class ETFullOuterJoin : public ETJoin
    {
    public:
        /// A null condition throws the invalid-argument error.
        ETFullOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                        Support::AutoPtr<ETRelationalExpr> in_right,
                        Support::AutoPtr<ETBooleanExpr> in_condition);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_FULL_OUTER_JOIN; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETFullOuterJoin"); }

        /// Presizes the matched flags from the right operand's row count
        /// (1000 when it is not known).
        void Open(const Context& in_context) override;
        void Close() override;
        void Reset() override;
        bool IsOpen() const override;

        bool GetRowCount(quarn_uint64&) override { return false; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16 in_column) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        ETBooleanExpr* GetCondition() const { return m_condition.Get(); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        bool ScanUnmatchedRight(const ETMoveRequest& in_request);
        void ClearPass();

        quarn_uint16 m_leftColumnCount;
        Support::AutoPtr<ETBooleanExpr> m_condition;
        quarn_int32 m_rightRowIndex;
        std::vector<quarn_uint8> m_rightMatchedFlags;
        bool m_leftMatched;
        bool m_advanceLeft;
        bool m_unmatchedRightPhase;
    };
}
}
