// The nested-loop joins: the shared base, the cross product, and the inner,
// left, right and full outer loops.
#include "SQLEngine/ETree/Relational/ETJoin.h"

#include <cstring>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The count of rows the matched flags of a full outer join start with
    /// when the right operand does not know its own.
    const quarn_uint64 FULL_OUTER_DEFAULT_RIGHT_ROWS = 1000;

}

    // ETJoin.

    ETJoin::ETJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right) :
        ETRelationalOperands(std::move(in_left), std::move(in_right)),
        m_bookmarkSizesCached(false),
        m_leftBookmarkSize(0xFFFF),
        m_rightBookmarkSize(0xFFFF)
    {
    }

    // Only the left operand is asked. It is read once per pass, while the loops below reset the
    // right operand and read it again for each left row.
    void ETJoin::TryDisableCaching() { m_leftOperand->TryDisableCaching(); }

    // The joined row is the left columns followed by the right ones. With 3 left and 2 right
    // columns, column 4 is column 1 of the right operand. The range is not checked here; the right
    // operand gets whatever number remains.
    DSI::IColumn* ETJoin::GetColumn(quarn_uint16 in_column)
    {
        const quarn_uint16 leftCount = m_leftOperand->GetColumnCount();
        if (in_column < leftCount)
        {
            return m_leftOperand->GetColumn(in_column);
        }
        return m_rightOperand->GetColumn(static_cast<quarn_uint16>(in_column - leftCount));
    }

    quarn_uint16 ETJoin::GetColumnCount() const
    {
        return static_cast<quarn_uint16>(m_leftOperand->GetColumnCount() + m_rightOperand->GetColumnCount());
    }

    bool ETJoin::IsOffsetSupported() const
    {
        return m_leftOperand->IsOffsetSupported() && m_rightOperand->IsOffsetSupported();
    }

    // Splits the number as GetColumn does, but refuses a column past the end itself.
    bool ETJoin::GetDataNeeded(quarn_uint16 in_column)
    {
        const quarn_uint16 leftCount = m_leftOperand->GetColumnCount();
        if (in_column < leftCount)
        {
            return m_leftOperand->GetDataNeeded(in_column);
        }
        if (in_column < GetColumnCount())
        {
            return m_rightOperand->GetDataNeeded(static_cast<quarn_uint16>(in_column - leftCount));
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // Asks both operands once and keeps the sizes, which GetBookmark and GotoBookmark rely on; it
    // must therefore be called before either of them.
    quarn_uint16 ETJoin::GetBookmarkSize() const
    {
        if (!m_bookmarkSizesCached)
        {
            m_leftBookmarkSize = m_leftOperand->GetBookmarkSize();
            m_rightBookmarkSize = m_rightOperand->GetBookmarkSize();
            m_bookmarkSizesCached = true;
        }
        // A joined row can be found again only if both halves can, so a size of 0 on one side
        // makes the whole 0.
        if ((0 == m_leftBookmarkSize) || (0 == m_rightBookmarkSize))
        {
            return 0;
        }
        return static_cast<quarn_uint16>(m_leftBookmarkSize + m_rightBookmarkSize);
    }

    // The left bookmark is written first and the right one directly after it. With sizes 4 and 8
    // the right one starts at byte 4, and the caller's buffer must hold 12 bytes.
    void ETJoin::GetBookmark(quarn_uint8* out_bookmark)
    {
        QUARN_ASSERT(m_bookmarkSizesCached);
        QUARN_ASSERT(0 != GetBookmarkSize());
        m_leftOperand->GetBookmark(out_bookmark);
        m_rightOperand->GetBookmark(out_bookmark + m_leftBookmarkSize);
    }

    void ETJoin::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        QUARN_ASSERT(m_bookmarkSizesCached);
        QUARN_ASSERT(0 != GetBookmarkSize());
        m_leftOperand->GotoBookmark(in_bookmark);
        m_rightOperand->GotoBookmark(in_bookmark + m_leftBookmarkSize);
    }

    // Answers a column of the side that has no row in an outer join, without touching that
    // operand.
    bool ETJoin::RetrieveNull(ETDataRequest& io_request)
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }

    // ETCrossJoin.

    ETCrossJoin::ETCrossJoin(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right) :
        ETJoin(std::move(in_left), std::move(in_right)), m_leftColumnCount(m_leftOperand->GetColumnCount()), m_advanceLeft(true)
    {
    }

    void ETCrossJoin::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitCrossJoin(this);
    }

    void ETCrossJoin::Open(const Context& in_context)
    {
        m_leftOperand->Open(OperandContext(in_context));
        m_rightOperand->Open(OperandContext(in_context));
    }

    // The flag is set again so that the first move after another Open fetches a left row.
    void ETCrossJoin::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
        m_advanceLeft = true;
    }

    // The right operand needs no reset here, because DoMove resets it after each left row it
    // fetches.
    void ETCrossJoin::Reset()
    {
        m_leftOperand->Reset();
        m_advanceLeft = true;
    }

    bool ETCrossJoin::IsOpen() const { return m_leftOperand->IsOpen() && m_rightOperand->IsOpen(); }

    // The count is the product of both counts. It returns false, leaving out_rowCount alone, if
    // either side does not know its count or the product does not fit in 64 bits.
    bool ETCrossJoin::GetRowCount(quarn_uint64& out_rowCount)
    {
        quarn_uint64 left = 0;
        quarn_uint64 right = 0;
        if (!m_leftOperand->GetRowCount(left) || !m_rightOperand->GetRowCount(right))
        {
            return false;
        }
        // Also keeps the division below from dividing by zero.
        if ((0 == left) || (0 == right))
        {
            out_rowCount = 0;
            return true;
        }
        // Tests for overflow before multiplying. With right at 2 the limit is 2^63 - 1, so a left
        // count of 2^63 is turned down.
        if (left > (~static_cast<quarn_uint64>(0)) / right)
        {
            return false;
        }
        out_rowCount = left * right;
        return true;
    }

    bool ETCrossJoin::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (in_column < m_leftColumnCount)
        {
            return m_leftOperand->RetrieveData(in_column, io_request);
        }
        return m_rightOperand->RetrieveData(static_cast<quarn_uint16>(in_column - m_leftColumnCount), io_request);
    }

    bool ETCrossJoin::MarkCell(quarn_uint16 in_column)
    {
        if (in_column < m_leftColumnCount)
        {
            return m_leftOperand->MarkCell(in_column);
        }
        return m_rightOperand->MarkCell(static_cast<quarn_uint16>(in_column - m_leftColumnCount));
    }

    // Pairs each left row with every right row. Left rows a, b and right rows x, y come out as ax,
    // ay, bx, by. If the right operand is empty, the loop runs through all left rows and returns
    // false.
    bool ETCrossJoin::DoMove(const ETMoveRequest& in_request)
    {
        for (;;)
        {
            if (m_advanceLeft)
            {
                if (!m_leftOperand->Move(in_request))
                {
                    return false;
                }
                m_rightOperand->Reset();
                m_advanceLeft = false;
            }
            if (m_rightOperand->Move(in_request))
            {
                return true;
            }
            // The right rows are used up, so the loop goes on with the next left row instead of
            // reporting the end.
            m_advanceLeft = true;
        }
    }

    // ETInnerJoin.

    ETInnerJoin::ETInnerJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                             Support::AutoPtr<ETRelationalExpr> in_right,
                             Support::AutoPtr<ETBooleanExpr> in_condition) :
        ETJoin(std::move(in_left), std::move(in_right)),
        m_condition(std::move(in_condition)),
        m_leftColumnCount(0),
        m_advanceLeft(true)
    {
        if (m_condition.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETInnerJoin::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitInnerJoin(this);
    }

    // The left column count is taken here, not in the constructor, so RetrieveData and MarkCell
    // depend on Open having run.
    void ETInnerJoin::Open(const Context& in_context)
    {
        m_condition->Open();
        m_leftOperand->Open(OperandContext(in_context));
        m_rightOperand->Open(OperandContext(in_context));
        m_leftColumnCount = m_leftOperand->GetColumnCount();
    }

    void ETInnerJoin::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
        m_condition->Close();
        m_advanceLeft = true;
    }

    // The right operand is left to AdvanceLeft, which resets it for the next left row.
    void ETInnerJoin::Reset()
    {
        m_leftOperand->Reset();
        m_condition->Reset();
        m_advanceLeft = true;
    }

    bool ETInnerJoin::IsOpen() const
    {
        return m_leftOperand->IsOpen() && m_rightOperand->IsOpen() && m_condition->IsOpen();
    }

    bool ETInnerJoin::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (in_column < m_leftColumnCount)
        {
            return m_leftOperand->RetrieveData(in_column, io_request);
        }
        return m_rightOperand->RetrieveData(static_cast<quarn_uint16>(in_column - m_leftColumnCount), io_request);
    }

    bool ETInnerJoin::MarkCell(quarn_uint16 in_column)
    {
        if (in_column < m_leftColumnCount)
        {
            return m_leftOperand->MarkCell(in_column);
        }
        return m_rightOperand->MarkCell(static_cast<quarn_uint16>(in_column - m_leftColumnCount));
    }

    // Fetches the next left row and rewinds the right operand for it. When the left rows run out,
    // m_advanceLeft stays set, so a further move asks the left operand again and does not read
    // right rows without a left one.
    bool ETInnerJoin::AdvanceLeft(const ETMoveRequest& in_request)
    {
        if (!m_leftOperand->Move(in_request))
        {
            return false;
        }
        m_rightOperand->Reset();
        m_advanceLeft = false;
        return true;
    }

    // Goes through the right rows for the current left row and stops at each pair that meets the
    // condition. The next call continues after that pair, so one left row can give several rows. A
    // left row without a match gives none.
    bool ETInnerJoin::DoMove(const ETMoveRequest& in_request)
    {
        if (m_advanceLeft && !AdvanceLeft(in_request))
        {
            return false;
        }
        for (;;)
        {
            // A loop and not a single test, because the right operand may have no rows for the new
            // left row either.
            while (!m_rightOperand->Move(in_request))
            {
                // Must be set before the call: AdvanceLeft only ever clears it, and a failure
                // would otherwise leave it false.
                m_advanceLeft = true;
                if (!AdvanceLeft(in_request))
                {
                    return false;
                }
            }
            // Evaluated only after both operands have moved, so that the condition sees the
            // current pair of rows.
            if (m_condition->IsTrue())
            {
                return true;
            }
        }
    }

    // ETLeftOuterJoin.

    ETLeftOuterJoin::ETLeftOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                                     Support::AutoPtr<ETRelationalExpr> in_right,
                                     Support::AutoPtr<ETBooleanExpr> in_condition) :
        ETJoin(std::move(in_left), std::move(in_right)),
        m_leftColumnCount(m_leftOperand->GetColumnCount()),
        m_condition(std::move(in_condition)),
        m_advanceLeft(true),
        m_rightMatched(false)
    {
        if (m_condition.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETLeftOuterJoin::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitLeftOuterJoin(this);
    }

    void ETLeftOuterJoin::Open(const Context& in_context)
    {
        m_condition->Open();
        m_leftOperand->Open(OperandContext(in_context));
        m_rightOperand->Open(OperandContext(in_context));
    }

    void ETLeftOuterJoin::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
        m_condition->Close();
        m_advanceLeft = true;
    }

    // The right operand and m_rightMatched are set up by DoMove when it fetches the next left row.
    void ETLeftOuterJoin::Reset()
    {
        m_leftOperand->Reset();
        m_condition->Reset();
        m_advanceLeft = true;
    }

    bool ETLeftOuterJoin::IsOpen() const
    {
        return m_leftOperand->IsOpen() && m_rightOperand->IsOpen() && m_condition->IsOpen();
    }

    // m_rightMatched is false on a returned row only if the left row found no partner. The right
    // operand then stands past its end and must not be read, so its columns are NULL.
    bool ETLeftOuterJoin::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (in_column < m_leftColumnCount)
        {
            return m_leftOperand->RetrieveData(in_column, io_request);
        }
        if (!m_rightMatched)
        {
            return RetrieveNull(io_request);
        }
        return m_rightOperand->RetrieveData(static_cast<quarn_uint16>(in_column - m_leftColumnCount), io_request);
    }

    bool ETLeftOuterJoin::MarkCell(quarn_uint16 in_column)
    {
        if (in_column < m_leftColumnCount)
        {
            return m_leftOperand->MarkCell(in_column);
        }
        // A NULL of the missing side has no cell to mark, hence false.
        return m_rightMatched && m_rightOperand->MarkCell(static_cast<quarn_uint16>(in_column - m_leftColumnCount));
    }

    // The bookmark does not record whether the row had a partner, so the condition is evaluated
    // again over the two restored rows.
    void ETLeftOuterJoin::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        ETJoin::GotoBookmark(in_bookmark);
        m_rightMatched = m_condition->IsTrue();
    }

    // Like the inner join, but a left row without a partner is returned once. With left rows 1, 2,
    // right rows 2, 2 and equality as the condition, the result is 1 with NULLs, then 2 with 2
    // twice.
    bool ETLeftOuterJoin::DoMove(const ETMoveRequest& in_request)
    {
        for (;;)
        {
            if (m_advanceLeft)
            {
                if (!m_leftOperand->Move(in_request))
                {
                    return false;
                }
                m_rightOperand->Reset();
                // Belongs to one left row; kept from the row before, it would suppress the row
                // with NULLs.
                m_rightMatched = false;
                m_advanceLeft = false;
            }
            for (;;)
            {
                if (!m_rightOperand->Move(in_request))
                {
                    // Set before the return below, so that the call after a row with NULLs moves
                    // on to the next left row.
                    m_advanceLeft = true;
                    if (!m_rightMatched)
                    {
                        // The left row once, with NULLs for the other side.
                        return true;
                    }
                    // The left row has already been returned with its partners, so only the next
                    // left row is wanted.
                    break;
                }
                if (m_condition->IsTrue())
                {
                    m_rightMatched = true;
                    return true;
                }
            }
        }
    }

    // ETRightOuterJoin.

    ETRightOuterJoin::ETRightOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                                       Support::AutoPtr<ETRelationalExpr> in_right,
                                       Support::AutoPtr<ETBooleanExpr> in_condition) :
        ETLeftOuterJoin(std::move(in_right), std::move(in_left), std::move(in_condition)),
        m_outerColumnCount(static_cast<quarn_uint16>(GetColumnCount() - m_leftColumnCount))
    {
    }

    void ETRightOuterJoin::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitRightOuterJoin(this);
    }

    // The constructor hands the operands to ETLeftOuterJoin swapped, so m_leftOperand is the
    // query's right side, and the inherited loop keeps all of its rows. The methods here put the
    // columns back in query order. With 2 columns on the query's left and 3 on its right,
    // m_outerColumnCount is 5 - 3 = 2, and column 3 is column 1 of m_leftOperand.
    DSI::IColumn* ETRightOuterJoin::GetColumn(quarn_uint16 in_column)
    {
        if (in_column < m_outerColumnCount)
        {
            return m_rightOperand->GetColumn(in_column);
        }
        return m_leftOperand->GetColumn(static_cast<quarn_uint16>(in_column - m_outerColumnCount));
    }

    bool ETRightOuterJoin::GetDataNeeded(quarn_uint16 in_column)
    {
        // The same number as m_outerColumnCount, asked from the operand at each call.
        const quarn_uint16 queryLeftCount = m_rightOperand->GetColumnCount();
        if (in_column < queryLeftCount)
        {
            return m_rightOperand->GetDataNeeded(in_column);
        }
        if (in_column < GetColumnCount())
        {
            return m_leftOperand->GetDataNeeded(static_cast<quarn_uint16>(in_column - queryLeftCount));
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    // The NULLs of an unmatched row fall on the first columns here, since those belong to the
    // operand that may lack a partner.
    bool ETRightOuterJoin::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (in_column < m_outerColumnCount)
        {
            if (!m_rightMatched)
            {
                return RetrieveNull(io_request);
            }
            return m_rightOperand->RetrieveData(in_column, io_request);
        }
        // This side drives the loop and has a current row whenever a move has returned true.
        return m_leftOperand->RetrieveData(static_cast<quarn_uint16>(in_column - m_outerColumnCount), io_request);
    }

    bool ETRightOuterJoin::MarkCell(quarn_uint16 in_column)
    {
        if (in_column < m_outerColumnCount)
        {
            return m_rightMatched && m_rightOperand->MarkCell(in_column);
        }
        return m_leftOperand->MarkCell(static_cast<quarn_uint16>(in_column - m_outerColumnCount));
    }

    // ETFullOuterJoin.

    ETFullOuterJoin::ETFullOuterJoin(Support::AutoPtr<ETRelationalExpr> in_left,
                                     Support::AutoPtr<ETRelationalExpr> in_right,
                                     Support::AutoPtr<ETBooleanExpr> in_condition) :
        ETJoin(std::move(in_left), std::move(in_right)),
        m_leftColumnCount(m_leftOperand->GetColumnCount()),
        m_condition(std::move(in_condition)),
        m_rightRowIndex(-1),
        m_leftMatched(false),
        m_advanceLeft(true),
        m_unmatchedRightPhase(false)
    {
        if (m_condition.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETFullOuterJoin::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitFullOuterJoin(this);
    }

    // Besides opening the operands, sizes the flags that record, by position, which right rows
    // have found a partner. The count is cut to 31 bits, so a huge count gives a smaller start:
    // 0x80000005 rows begin with 5 flags.
    void ETFullOuterJoin::Open(const Context& in_context)
    {
        m_condition->Open();
        m_leftOperand->Open(OperandContext(in_context));
        m_rightOperand->Open(OperandContext(in_context));
        quarn_uint64 rightRows = 0;
        if (!m_rightOperand->GetRowCount(rightRows))
        {
            rightRows = FULL_OUTER_DEFAULT_RIGHT_ROWS;
        }
        // The flags are only a first size: a longer right operand grows them.
        m_rightMatchedFlags.assign(static_cast<quarn_uint32>(rightRows & 0x7FFFFFFF), 0);
    }

    // Forgets all that one pass has learned. Flags left from an earlier pass would hide right rows
    // that have no partner in the new one. The emptied vector is filled again by DoMove as it
    // grows.
    void ETFullOuterJoin::ClearPass()
    {
        m_rightMatchedFlags.clear();
        m_leftMatched = false;
        m_unmatchedRightPhase = false;
        m_advanceLeft = true;
        m_rightRowIndex = -1;
    }

    void ETFullOuterJoin::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
        m_condition->Close();
        ClearPass();
    }

    // The right operand is not reset here: ClearPass sets m_advanceLeft, and DoMove then resets it
    // before fetching a left row.
    void ETFullOuterJoin::Reset()
    {
        m_leftOperand->Reset();
        m_condition->Reset();
        ClearPass();
    }

    bool ETFullOuterJoin::IsOpen() const
    {
        return m_leftOperand->IsOpen() && m_rightOperand->IsOpen() && m_condition->IsOpen();
    }

    // Either side may be missing. The left columns are NULL in the final phase over unmatched
    // right rows; the right ones are NULL for a left row without a partner.
    bool ETFullOuterJoin::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if (in_column < m_leftColumnCount)
        {
            if (m_unmatchedRightPhase)
            {
                return RetrieveNull(io_request);
            }
            return m_leftOperand->RetrieveData(in_column, io_request);
        }
        // DoMove sets m_leftMatched when the final phase begins, so this test lets the right
        // columns through there.
        if (!m_leftMatched)
        {
            return RetrieveNull(io_request);
        }
        return m_rightOperand->RetrieveData(static_cast<quarn_uint16>(in_column - m_leftColumnCount), io_request);
    }

    bool ETFullOuterJoin::MarkCell(quarn_uint16 in_column)
    {
        if (in_column < m_leftColumnCount)
        {
            return !m_unmatchedRightPhase && m_leftOperand->MarkCell(in_column);
        }
        return m_leftMatched && m_rightOperand->MarkCell(static_cast<quarn_uint16>(in_column - m_leftColumnCount));
    }

    // As in the left outer join, the match is worked out again from the restored pair.
    void ETFullOuterJoin::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        ETJoin::GotoBookmark(in_bookmark);
        m_leftMatched = m_condition->IsTrue();
    }

    // Returns the right rows that no left row matched. Rows are known only by their position, so
    // the right operand must deliver the same order after each reset. With flags 1, 0 it skips row
    // 0 and returns row 1.
    bool ETFullOuterJoin::ScanUnmatchedRight(const ETMoveRequest& in_request)
    {
        while (m_rightOperand->Move(in_request))
        {
            ++m_rightRowIndex;
            const quarn_uint64 index = static_cast<quarn_uint64>(m_rightRowIndex);
            // A position beyond the flags was never marked, so the row counts as unmatched.
            if ((index >= m_rightMatchedFlags.size()) || (0 == m_rightMatchedFlags[index]))
            {
                return true;
            }
        }
        return false;
    }

    // Works in two phases: the left outer loop, which also flags each right row that matches, then
    // a last scan for right rows without a flag. With left rows 1, 2, right rows 2, 3 and
    // equality, it returns 1 with NULLs, then 2 with 2, which sets flag 0, and finally NULLs with
    // 3.
    bool ETFullOuterJoin::DoMove(const ETMoveRequest& in_request)
    {
        // Once entered, this phase lasts until ClearPass, so later moves never go back to the left
        // operand.
        if (m_unmatchedRightPhase)
        {
            return ScanUnmatchedRight(in_request);
        }
        for (;;)
        {
            if (m_advanceLeft)
            {
                // Done before the left move, unlike in the other joins: if the left rows have run
                // out, the scan below needs the right operand at its start and the position at -1.
                m_rightOperand->Reset();
                m_rightRowIndex = -1;
                if (!m_leftOperand->Move(in_request))
                {
                    m_unmatchedRightPhase = true;
                    // There is no left row here; the flag is set so that RetrieveData and MarkCell
                    // pass right columns through to the operand.
                    m_leftMatched = true;
                    return ScanUnmatchedRight(in_request);
                }
                m_leftMatched = false;
                m_advanceLeft = false;
            }
            for (;;)
            {
                if (!m_rightOperand->Move(in_request))
                {
                    m_advanceLeft = true;
                    // The number of right rows read in this round; an empty right operand gives -1
                    // + 1 = 0. The flags then cover at least every row read.
                    const quarn_uint64 seen = static_cast<quarn_uint64>(m_rightRowIndex + 1);
                    if (m_rightMatchedFlags.size() < seen)
                    {
                        m_rightMatchedFlags.resize(seen, 0);
                    }
                    if (!m_leftMatched)
                    {
                        return true;
                    }
                    break;
                }
                // Counts every row read, matching or not, so that the position stays in step with
                // the one ScanUnmatchedRight counts.
                ++m_rightRowIndex;
                if (m_condition->IsTrue())
                {
                    m_leftMatched = true;
                    const quarn_uint64 index = static_cast<quarn_uint64>(m_rightRowIndex);
                    // The starting size may be too small. A match at position 1000 with 1000 flags
                    // grows them to 1001, with the new ones cleared.
                    if (m_rightMatchedFlags.size() <= index)
                    {
                        m_rightMatchedFlags.resize(index + 1, 0);
                    }
                    // The mark stays for the rest of the pass, so one partner among all left rows
                    // is enough to keep the row out of the final scan.
                    m_rightMatchedFlags[index] = 1;
                    return true;
                }
            }
        }
    }
}
}
