// ETConditionedJoin: a join whose pairing is done by a join algorithm. The
// algorithm hands it pairs of join units; the node walks them through a
// five-state machine, evaluates its optional remaining condition on each
// candidate pair, has the algorithm record matches, and produces the
// NULL-padded unmatched rows of outer joins that the algorithm announces.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "SQLEngine/ETree/Relational/ETJoin.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETJoinAlgorithm.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETConditionedJoin : public ETRelationalOperands, public MemManagerConsumer
    {
    public:
        /// Takes over the condition (may be null), the operands and the
        /// algorithm; the cancel flag is borrowed and polled before every
        /// pair of units.
        ETConditionedJoin(Support::AutoPtr<ETBooleanExpr> in_condition,
                          Support::AutoPtr<ETRelationalExpr> in_left,
                          Support::AutoPtr<ETRelationalExpr> in_right,
                          Support::AutoPtr<IJoinAlgorithm> in_algorithm,
                          const std::atomic<bool>* in_cancelFlag);

        /// The algorithm goes first: it works on the operands until it is gone.
        ~ETConditionedJoin() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CONDITIONED_JOIN; }
        /// "ETConditionedJoin", with the algorithm's name when it has one.
        quarn_wstring GetLogString() const override;

        /// 3 with a condition (child 2), else 2.
        quarn_size_t GetChildCount() const override;
        ETNode* GetChild(quarn_size_t in_index) const override;

        /// Replaces the condition; the one before is destroyed.
        void SetCondition(Support::AutoPtr<ETBooleanExpr> in_condition);
        void SetJoinCondition(Support::AutoPtr<ETBooleanExpr> in_condition) { SetCondition(std::move(in_condition)); }
        ETBooleanExpr* GetCondition() const { return m_condition.Get(); }
        IJoinAlgorithm* GetAlgorithm() const { return m_joinAlgorithm.Get(); }

        void Open(const Context& in_context) override;
        void Close() override;
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override;
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        bool MarkCell(quarn_uint16) override { return false; }

        /// No bookmarks: GetBookmark and GotoBookmark throw.
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

        // The memory-consumer operations go to the algorithm.
        void SetMemManagerAgent(MemManagerAgent* in_agent) override { m_joinAlgorithm->SetMemManagerAgent(in_agent); }
        quarn_uint64 AssignMemory(quarn_uint64 in_offered) override { return m_joinAlgorithm->AssignMemory(in_offered); }
        quarn_uint64 GetMinimumMemory() override { return m_joinAlgorithm->GetMinimumMemory(); }

    protected:
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        enum State : quarn_uint32
        {
            NO_UNITS = 0,
            NEED_MASTER_ROW = 1,
            SCANNING_SLAVE = 2,
            UNMATCHED_SLAVE_ROWS = 3,
            UNMATCHED_MASTER_ROW = 4
        };

        void ReleaseUnits();

        /// The operand that holds in_column of this join, with io_column made
        /// its number there.
        ETRelationalExpr* ResolveColumn(quarn_uint16& io_column) const;

        Support::AutoPtr<ETBooleanExpr> m_condition;
        Support::AutoPtr<IJoinAlgorithm> m_joinAlgorithm;
        JoinUnit* m_leftUnit;
        JoinUnit* m_rightUnit;
        bool m_isOpen;
        quarn_uint32 m_state;
        const std::atomic<bool>* m_cancelFlag;
        /// Pairs looked at since the cancel flag was last polled; it runs on
        /// across calls, so a condition that matches now and then is polled
        /// as often as one that matches nothing.
        quarn_uint32 m_pairsSincePoll = 0;
        quarn_uint16 m_leftColumnCount;
        quarn_uint16 m_rightColumnCount;
        /// The joins of a left-deep chain from its bottom up to this one,
        /// shared by all of them: a column of the chain is found in one
        /// search instead of a step down through every join below, which
        /// made a look at every column of every level cost the cube of the
        /// chain's length.
        std::shared_ptr<std::vector<ETConditionedJoin*>> m_chain;
        size_t m_chainIndex = 0;
    };
}
}
