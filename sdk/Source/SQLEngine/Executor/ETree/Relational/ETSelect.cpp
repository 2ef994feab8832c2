// Selection: the filter loop over the operand.
#include "SQLEngine/ETree/Relational/ETSelect.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// Rows dropped between two looks at the cancel flag.
        const quarn_uint32 SELECT_CANCEL_POLL_ROWS = 4096;
    }

    ETSelect::ETSelect(Support::AutoPtr<ETRelationalExpr> in_operand,
                       Support::AutoPtr<ETBooleanExpr> in_predicate,
                       const std::atomic<bool>* in_cancelFlag) :
        ETBinaryExprT(std::move(in_operand), std::move(in_predicate)), m_cancelFlag(in_cancelFlag), m_rowsSincePoll(0)
    {
    }

    void ETSelect::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitSelect(this);
    }

    void ETSelect::Open(const Context& in_context)
    {
        m_rightOperand->Open();
        m_leftOperand->Open(Context::ForCursorType(in_context.GetCursorType()));
    }

    void ETSelect::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
    }

    void ETSelect::Reset()
    {
        m_leftOperand->Reset();
        m_rightOperand->Reset();
    }

    bool ETSelect::IsOpen() const { return m_leftOperand->IsOpen() && m_rightOperand->IsOpen(); }

    bool ETSelect::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_leftOperand->RetrieveData(in_column, io_request);
    }

    bool ETSelect::DoMove(const ETMoveRequest& in_request)
    {
        // The count of operand rows runs on across calls, so a filter that
        // passes a row now and then is polled as often as one that passes none.
        while (m_leftOperand->Move(in_request))
        {
            if ((nullptr != m_cancelFlag) && (0 == (++m_rowsSincePoll % SELECT_CANCEL_POLL_ROWS)))
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
            if (m_rightOperand->IsTrue())
            {
                return true;
            }
        }
        return false;
    }
}
}
