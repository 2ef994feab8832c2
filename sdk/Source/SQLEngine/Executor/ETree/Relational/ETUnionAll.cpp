// ETUnionAll: the left operand's rows, then the right operand's.
#include "SQLEngine/ETree/Relational/ETUnionAll.h"

#include <algorithm>
#include <limits>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    ETUnionAll::ETUnionAll(Support::AutoPtr<ETRelationalExpr> in_left, Support::AutoPtr<ETRelationalExpr> in_right,
                           Support::AutoPtr<DSI::IColumns> in_columns) :
        ETBinaryExprT(std::move(in_left), std::move(in_right)),
        m_unionColumns(std::move(in_columns)),
        m_currentOperand(m_leftOperand.Get()),
        m_bookmarkSize(ComputeBookmarkSize(m_leftOperand->GetBookmarkSize(), m_rightOperand->GetBookmarkSize()))
    {
        if (m_unionColumns.IsNull() || (m_leftOperand->GetColumnCount() != m_unionColumns->GetColumnCount()) ||
            (m_rightOperand->GetColumnCount() != m_unionColumns->GetColumnCount()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    ETUnionAll::~ETUnionAll() = default;

    quarn_uint16 ETUnionAll::ComputeBookmarkSize(quarn_uint16 in_left, quarn_uint16 in_right)
    {
        if ((0xFFFF == in_left) || (0xFFFF == in_right))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if ((0 == in_left) || (0 == in_right))
        {
            return 0;
        }
        const quarn_uint16 size = static_cast<quarn_uint16>(std::max(in_left, in_right) + 1);
        return (0xFFFF == size) ? 0 : size;
    }

    void ETUnionAll::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitUnionAll(this);
    }

    void ETUnionAll::Open(const Context& in_context)
    {
        m_path.clear();
        m_leftOperand->Open(in_context);
        m_rightOperand->Open(in_context);
        m_currentOperand = m_leftOperand.Get();
    }

    void ETUnionAll::Close()
    {
        m_path.clear();
        m_leftOperand->Close();
        m_rightOperand->Close();
        m_currentOperand = m_leftOperand.Get();
    }

    void ETUnionAll::Reset()
    {
        m_path.clear();
        m_leftOperand->Reset();
        m_rightOperand->Reset();
        m_currentOperand = m_leftOperand.Get();
    }

    DSI::IColumn* ETUnionAll::GetColumn(quarn_uint16 in_column) { return m_unionColumns->GetColumn(in_column); }

    quarn_uint16 ETUnionAll::GetColumnCount() const
    {
        // The constructor checked both operands against the list; asking them
        // again here would cost a walk of the whole chain below at every level.
        return m_unionColumns->GetColumnCount();
    }

    bool ETUnionAll::GetDataNeeded(quarn_uint16 in_column)
    {
        // The materializer marks a column needed on both operands alike; one
        // operand answers for both, so a chain is asked once per level.
        return m_currentOperand->GetDataNeeded(in_column);
    }

    bool ETUnionAll::GetRowCount(quarn_uint64& out_rowCount)
    {
        quarn_uint64 left = 0;
        quarn_uint64 right = 0;
        if (!m_leftOperand->GetRowCount(left) || !m_rightOperand->GetRowCount(right))
        {
            return false;
        }
        if (left > std::numeric_limits<quarn_uint64>::max() - right)
        {
            return false;
        }
        out_rowCount = left + right;
        return true;
    }

    bool ETUnionAll::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return RowSource()->RetrieveData(in_column, io_request);
    }

    ETUnionAll* ETUnionAll::ChainedUnion(ETRelationalExpr* in_operand)
    {
        return ((ET_NT_UNION_ALL == in_operand->GetNodeType()) && !in_operand->HasCacheInvalidationListeners())
                   ? static_cast<ETUnionAll*>(in_operand)
                   : nullptr;
    }

    void ETUnionAll::EnsurePath()
    {
        if (!m_path.empty())
        {
            return;
        }
        m_path.push_back(this);
        for (ETUnionAll* next = ChainedUnion(m_currentOperand); nullptr != next;
             next = ChainedUnion(next->m_currentOperand))
        {
            m_path.push_back(next);
        }
    }

    ETRelationalExpr* ETUnionAll::RowSource()
    {
        EnsurePath();
        return m_path.back()->m_currentOperand;
    }

    bool ETUnionAll::DoMove(const ETMoveRequest& in_request)
    {
        if (DSI::DSI_DIR_NEXT != in_request.m_direction)
        {
            // Level by level, as each union moves its own operand.
            m_path.clear();
            if (m_currentOperand->Move(in_request))
            {
                return true;
            }
            if (m_currentOperand == m_leftOperand.Get())
            {
                m_currentOperand = m_rightOperand.Get();
                return m_currentOperand->Move(in_request);
            }
            return false;
        }
        // Each union of the path does what it would do moved itself: its
        // current operand gives the next row, or, run out, the union goes
        // on to its right operand once; a union run out on its right leaves
        // the turn to the one above it.
        EnsurePath();
        for (;;)
        {
            ETUnionAll* last = m_path.back();
            if (last->m_currentOperand->Move(in_request))
            {
                return true;
            }
            while (last->m_currentOperand != last->m_leftOperand.Get())
            {
                m_path.pop_back();
                if (m_path.empty())
                {
                    return false;
                }
                last = m_path.back();
            }
            last->m_currentOperand = last->m_rightOperand.Get();
            for (ETUnionAll* next = ChainedUnion(last->m_currentOperand); nullptr != next;
                 next = ChainedUnion(next->m_currentOperand))
            {
                m_path.push_back(next);
            }
        }
    }

    void ETUnionAll::TryDisableCaching()
    {
        m_leftOperand->TryDisableCaching();
        m_rightOperand->TryDisableCaching();
        m_bookmarkSize = ComputeBookmarkSize(m_leftOperand->GetBookmarkSize(), m_rightOperand->GetBookmarkSize());
    }

    void ETUnionAll::GetBookmark(quarn_uint8* out_bookmark)
    {
        QUARN_ASSERT(0 != m_bookmarkSize);
        QUARN_ASSERT(out_bookmark);
        m_currentOperand->GetBookmark(out_bookmark);
        out_bookmark[m_bookmarkSize - 1] = (m_currentOperand == m_leftOperand.Get()) ? 1 : 0;
    }

    void ETUnionAll::GotoBookmark(const quarn_uint8* in_bookmark)
    {
        QUARN_ASSERT(0 != m_bookmarkSize);
        QUARN_ASSERT(in_bookmark);
        m_path.clear();
        ETRelationalExpr* target = (0 != in_bookmark[m_bookmarkSize - 1]) ? m_leftOperand.Get() : m_rightOperand.Get();
        target->GotoBookmark(in_bookmark);
        m_currentOperand = target;
    }
}
}
