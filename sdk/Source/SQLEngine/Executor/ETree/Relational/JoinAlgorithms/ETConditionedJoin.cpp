// ETConditionedJoin: the state machine over the pairs of units of its algorithm.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETConditionedJoin.h"

#include <algorithm>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Pairs of rows compared between two looks at the cancel flag: two
    /// loaded units can hold millions of pairs.
    const quarn_uint32 JOIN_CANCEL_POLL_PAIRS = 4096;
}

    // The base takes over both operands before the members are set, which is why the column counts
    // are read from m_leftOperand and not from the moved-from parameters. The counts are fixed
    // here, so the column numbering does not follow a later change of an operand. The condition
    // may be null, and then each pair of rows matches; the cancel flag may be null, and then it is
    // not polled.
    ETConditionedJoin::ETConditionedJoin(Support::AutoPtr<ETBooleanExpr> in_condition,
                                         Support::AutoPtr<ETRelationalExpr> in_left,
                                         Support::AutoPtr<ETRelationalExpr> in_right,
                                         Support::AutoPtr<IJoinAlgorithm> in_algorithm,
                                         const std::atomic<bool>* in_cancelFlag) :
        ETRelationalOperands(std::move(in_left), std::move(in_right)),
        m_condition(std::move(in_condition)),
        m_joinAlgorithm(std::move(in_algorithm)),
        m_leftUnit(nullptr),
        m_rightUnit(nullptr),
        m_isOpen(false),
        m_state(NO_UNITS),
        m_cancelFlag(in_cancelFlag),
        m_leftColumnCount(m_leftOperand->GetColumnCount()),
        m_rightColumnCount(m_rightOperand->GetColumnCount())
    {
        if (nullptr == m_joinAlgorithm)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Only the top of a chain grows it: a join is the left operand of
        // one join at most, and a chain left by a join destroyed before its
        // operand would not be the operand's to extend.
        ETConditionedJoin* left = dynamic_cast<ETConditionedJoin*>(m_leftOperand.Get());
        // The left join is the top of its chain when its own entry is the last one. Three nested
        // joins A, B over A, and C over B thus share one vector [A, B, C] with indexes 0, 1 and 2.
        if ((nullptr != left) && (left->m_chain->size() == left->m_chainIndex + 1))
        {
            m_chain = left->m_chain;
        }
        else
        {
            // Otherwise this join becomes the bottom of a new chain, at index 0.
            m_chain = std::make_shared<std::vector<ETConditionedJoin*>>();
        }
        m_chainIndex = m_chain->size();
        m_chain->push_back(this);
    }

    ETConditionedJoin::~ETConditionedJoin()
    {
        // A join removes only its own entry, and only from the end; popping otherwise would drop
        // another join's. When a whole tree goes, this body runs before the base destroys the left
        // operand, so that operand then finds itself last and can pop in turn.
        if (m_chain->size() == m_chainIndex + 1)
        {
            m_chain->pop_back();
        }
        // Both are released while the operands, which the base holds, still exist.
        m_joinAlgorithm.Reset();
        m_condition.Reset();
    }

    void ETConditionedJoin::AcceptVisitor(ETNodeVisitor* in_visitor) { in_visitor->VisitConditionedJoin(this); }

    quarn_wstring ETConditionedJoin::GetLogString() const
    {
        quarn_wstring text(u"ETConditionedJoin");
        const quarn_wstring algorithm = m_joinAlgorithm->GetLogString();
        if (0 != algorithm.GetLength())
        {
            text += quarn_wstring(u" (");
            text += algorithm;
            text += quarn_wstring(u")");
        }
        return text;
    }

    // Must agree with GetChild, where the condition is child 2 and exists only when set.
    quarn_size_t ETConditionedJoin::GetChildCount() const { return m_condition.IsNull() ? 2 : 3; }

    ETNode* ETConditionedJoin::GetChild(quarn_size_t in_index) const
    {
        if (0 == in_index)
        {
            return m_leftOperand.Get();
        }
        if (1 == in_index)
        {
            return m_rightOperand.Get();
        }
        if ((2 == in_index) && !m_condition.IsNull())
        {
            return m_condition.Get();
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // The new condition is not opened here. Open does that, so set the condition before opening
    // the join.
    void ETConditionedJoin::SetCondition(Support::AutoPtr<ETBooleanExpr> in_condition)
    {
        m_condition = std::move(in_condition);
    }

    // Only the algorithm and the condition are opened here, not the operands directly. The flag is
    // set last, so a throw from either leaves it as it was.
    void ETConditionedJoin::Open(const Context& in_context)
    {
        m_state = NO_UNITS;
        m_joinAlgorithm->Open(in_context.GetCursorType());
        if (!m_condition.IsNull())
        {
            m_condition->Open();
        }
        m_isOpen = true;
    }

    void ETConditionedJoin::Close()
    {
        m_joinAlgorithm->Close();
        if (!m_condition.IsNull())
        {
            m_condition->Close();
        }
        // The units are forgotten, not deleted: the join only borrows them from the algorithm.
        m_leftUnit = nullptr;
        m_rightUnit = nullptr;
        m_isOpen = false;
    }

    // With the algorithm reset and the state back at NO_UNITS, the next DoMove starts by loading a
    // pair of units again.
    void ETConditionedJoin::Reset()
    {
        m_joinAlgorithm->Reset();
        if (!m_condition.IsNull())
        {
            m_condition->Reset();
        }
        m_leftUnit = nullptr;
        m_rightUnit = nullptr;
        m_state = NO_UNITS;
    }

    // Finds the operand that holds a column and rewrites io_column to that operand's own
    // numbering. Take A = T1 (2 columns) with T2 (3), B = A with T3 (4), and C = B with T4: the
    // left counts are 2, 5 and 9. Asked of C, column 6 resolves to B's right operand T3, column 1;
    // column 3 to A's right operand T2, column 1; column 1 stays column 1 of T1.
    ETRelationalExpr* ETConditionedJoin::ResolveColumn(quarn_uint16& io_column) const
    {
        if (io_column >= m_leftColumnCount)
        {
            io_column = static_cast<quarn_uint16>(io_column - m_leftColumnCount);
            return m_rightOperand.Get();
        }
        // Each join below keeps its left operand's numbers, so the counts of
        // their left operands grow up the chain: the column is in the right
        // operand of the highest join whose left operand ends at or before
        // it, or in the left operand of the bottom one.
        const std::vector<ETConditionedJoin*>& chain = *m_chain;
        // The search stops short of this join's own entry, whose right operand was dealt with
        // above. One binary search replaces a call through each nested join.
        const auto below = chain.begin() + static_cast<std::ptrdiff_t>(m_chainIndex);
        const auto above = std::upper_bound(chain.begin(), below, io_column,
                                            [](quarn_uint16 in_column, const ETConditionedJoin* in_join)
                                            { return in_column < in_join->m_leftColumnCount; });
        if (chain.begin() == above)
        {
            return chain.front()->m_leftOperand.Get();
        }
        const ETConditionedJoin* holder = *(above - 1);
        io_column = static_cast<quarn_uint16>(io_column - holder->m_leftColumnCount);
        return holder->m_rightOperand.Get();
    }

    DSI::IColumn* ETConditionedJoin::GetColumn(quarn_uint16 in_column)
    {
        ETRelationalExpr* holder = ResolveColumn(in_column);
        return holder->GetColumn(in_column);
    }

    quarn_uint16 ETConditionedJoin::GetColumnCount() const
    {
        return static_cast<quarn_uint16>(m_leftColumnCount + m_rightColumnCount);
    }

    // The range is checked here because ResolveColumn does not check it and would hand an operand
    // a number beyond its columns.
    bool ETConditionedJoin::GetDataNeeded(quarn_uint16 in_column)
    {
        if (in_column >= GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        ETRelationalExpr* holder = ResolveColumn(in_column);
        return holder->GetDataNeeded(in_column);
    }

    bool ETConditionedJoin::IsOffsetSupported() const
    {
        return m_leftOperand->IsOffsetSupported() && m_rightOperand->IsOffsetSupported();
    }

    // Values come from the units, not through ResolveColumn: the left unit serves all the columns
    // of the left operand, even when that operand is itself a join. Only the three states in which
    // DoMove returns true have a row to read.
    bool ETConditionedJoin::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if ((nullptr == m_leftUnit) || (nullptr == m_rightUnit))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const bool isLeft = in_column < m_leftColumnCount;
        const quarn_uint16 column = isLeft ? in_column : static_cast<quarn_uint16>(in_column - m_leftColumnCount);
        switch (m_state)
        {
            case SCANNING_SLAVE:
                // A unit that reads a table straight through leaves the flag
                // as the request had it: a NULL of the row before must not stay.
                io_request.GetSqlData()->SetNull(false);
                return (isLeft ? m_leftUnit : m_rightUnit)->RetrieveData(column, io_request);
            case UNMATCHED_SLAVE_ROWS:
            case UNMATCHED_MASTER_ROW:
            {
                // Only the side of the unmatched row has values.
                const bool slaveIsRight = m_joinAlgorithm->IsSwapped();
                const bool slaveRow = (UNMATCHED_SLAVE_ROWS == m_state);
                // Example: in a left outer join with swapped roles the master is on the left. For
                // an unmatched master row rowIsRight is false, so left columns are read from the
                // left unit and right columns come out NULL.
                const bool rowIsRight = slaveRow ? slaveIsRight : !slaveIsRight;
                // True when the column lies on the side opposite the row.
                if (isLeft == rowIsRight)
                {
                    io_request.GetSqlData()->SetNull(true);
                    return false;
                }
                io_request.GetSqlData()->SetNull(false);
                return (rowIsRight ? m_rightUnit : m_leftUnit)->RetrieveData(column, io_request);
            }
            default:
                QR_THROW_INVALID_OPERATION("RetrieveData");
        }
    }

    void ETConditionedJoin::GetBookmark(quarn_uint8*) { QR_THROW_INVALID_OPERATION("GetBookmark"); }

    void ETConditionedJoin::GotoBookmark(const quarn_uint8*) { QR_THROW_INVALID_OPERATION("GotoBookmark"); }

    // Both units must be set. They are cleared before the pointers are dropped, and NO_UNITS then
    // makes DoMove ask for the next pair.
    void ETConditionedJoin::ReleaseUnits()
    {
        m_leftUnit->Clear();
        m_rightUnit->Clear();
        m_leftUnit = nullptr;
        m_rightUnit = nullptr;
        m_state = NO_UNITS;
    }

    // Moves one joined row forward per call; the request is not looked at. The loop changes state
    // until a state yields a row or the algorithm has no more units: load a pair, take a master
    // row, scan the slave rows against it, then go back for the next master row. Once the master
    // rows run out, the unmatched slave rows follow where the join keeps them.
    bool ETConditionedJoin::DoMove(const ETMoveRequest&)
    {
        for (;;)
        {
            switch (m_state)
            {
                case NO_UNITS:
                    // Checked before each load, so that a long run of units without a single match
                    // still notices a cancel.
                    if (nullptr != m_cancelFlag)
                    {
                        CheckAndThrowIfCanceled(*m_cancelFlag);
                    }
                    if (!m_joinAlgorithm->LoadNextJoinUnit(m_leftUnit, m_rightUnit))
                    {
                        m_leftUnit = nullptr;
                        m_rightUnit = nullptr;
                        return false;
                    }
                    m_state = NEED_MASTER_ROW;
                    break;
                case NEED_MASTER_ROW:
                // An unmatched master row was already returned by the call before, so the walk
                // goes on just as if a new master row were needed.
                case UNMATCHED_MASTER_ROW:
                {
                    const bool hasMaster = m_joinAlgorithm->MoveToNextMasterRow();
                    // Must come before the condition or a caller reads the new row, or values
                    // cached for the row before could be used.
                    NotifyCacheInvalidationListeners();
                    // The flag is read together with hasMaster: with a master row it means that
                    // row found no match, without one it means unmatched slave rows are waiting.
                    const bool outer = m_joinAlgorithm->IsOuterRow();
                    if (hasMaster && outer)
                    {
                        m_state = UNMATCHED_MASTER_ROW;
                        return true;
                    }
                    if (hasMaster)
                    {
                        // The slave must be rewound for each master row before the first
                        // MoveToNextSlaveRow, which would otherwise go on from the previous scan.
                        m_joinAlgorithm->RewindSlave();
                        m_state = SCANNING_SLAVE;
                    }
                    else if (outer)
                    {
                        m_state = UNMATCHED_SLAVE_ROWS;
                    }
                    else
                    {
                        ReleaseUnits();
                    }
                    break;
                }
                case SCANNING_SLAVE:
                    while (m_joinAlgorithm->MoveToNextSlaveRow())
                    {
                        // The count goes on across calls, so pairs that were returned as rows
                        // count too.
                        if ((nullptr != m_cancelFlag) && (0 == (++m_pairsSincePoll % JOIN_CANCEL_POLL_PAIRS)))
                        {
                            CheckAndThrowIfCanceled(*m_cancelFlag);
                        }
                        NotifyCacheInvalidationListeners();
                        if (m_condition.IsNull() || m_condition->IsTrue())
                        {
                            // Recorded before returning, since this is what keeps both rows from
                            // coming out again as unmatched. The state stays SCANNING_SLAVE, so
                            // the next call continues with the next slave row for the same master
                            // row.
                            m_joinAlgorithm->MatchCurrentRows();
                            return true;
                        }
                    }
                    // Whether the master row stayed unmatched is not decided here;
                    // MoveToNextMasterRow finds that out on the next turn.
                    m_state = NEED_MASTER_ROW;
                    break;
                case UNMATCHED_SLAVE_ROWS:
                    if (m_joinAlgorithm->MoveToNextSlaveRow())
                    {
                        QUARN_ASSERT(m_joinAlgorithm->IsOuterRow());
                        NotifyCacheInvalidationListeners();
                        return true;
                    }
                    ReleaseUnits();
                    break;
                default:
                    QR_THROW_INVALID_OPERATION("DoMove");
            }
        }
    }
}
}
