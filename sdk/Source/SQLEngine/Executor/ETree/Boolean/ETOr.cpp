// ETOr: the disjunction of two conditions, true when either is.
#include "SQLEngine/ETree/Boolean/ETOr.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // Combines two child conditions under three-valued logic. Open, Close and Reset go to both
    // children, left first, and the node counts as open only while both are. Evaluate keeps FALSE
    // and UNKNOWN apart, while IsTrue tells only whether the disjunction holds.
    ETOr::ETOr(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right) :
        ETBinaryExprT(std::move(in_left), std::move(in_right))
    {
    }

    void ETOr::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitOr(this);
    }

    void ETOr::Open()
    {
        m_leftOperand->Open();
        m_rightOperand->Open();
    }

    void ETOr::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
    }

    void ETOr::Reset()
    {
        m_leftOperand->Reset();
        m_rightOperand->Reset();
    }

    bool ETOr::IsOpen() const { return m_leftOperand->IsOpen() && m_rightOperand->IsOpen(); }

    ETBoolean ETOr::Evaluate()
    {
        const ETBoolean left = m_leftOperand->Evaluate();
        // A TRUE left side settles the result, so the right side is not evaluated for this call.
        if (ET_TRUE == left)
        {
            return ET_TRUE;
        }
        const ETBoolean right = m_rightOperand->Evaluate();
        if (ET_FALSE == left)
        {
            return right;
        }
        // Left is UNKNOWN here, so only a TRUE right side can settle the result; UNKNOWN with
        // FALSE stays UNKNOWN.
        return (ET_TRUE == right) ? ET_TRUE : ET_UNKNOWN;
    }

    bool ETOr::IsTrue() { return m_leftOperand->IsTrue() || m_rightOperand->IsTrue(); }
}
}
