// ETAnd: the conjunction of two conditions, true when both are.
#include "SQLEngine/ETree/Boolean/ETAnd.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    ETAnd::ETAnd(Support::AutoPtr<ETBooleanExpr> in_left, Support::AutoPtr<ETBooleanExpr> in_right) :
        ETBinaryExprT(std::move(in_left), std::move(in_right))
    {
    }

    void ETAnd::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitAnd(this);
    }

    void ETAnd::Open()
    {
        m_leftOperand->Open();
        m_rightOperand->Open();
    }

    void ETAnd::Close()
    {
        m_leftOperand->Close();
        m_rightOperand->Close();
    }

    void ETAnd::Reset()
    {
        m_leftOperand->Reset();
        m_rightOperand->Reset();
    }

    bool ETAnd::IsOpen() const { return m_leftOperand->IsOpen() && m_rightOperand->IsOpen(); }

    ETBoolean ETAnd::Evaluate()
    {
        const ETBoolean left = m_leftOperand->Evaluate();
        if (ET_FALSE == left)
        {
            return ET_FALSE;
        }
        const ETBoolean right = m_rightOperand->Evaluate();
        if (ET_TRUE == left)
        {
            return right;
        }
        return (ET_FALSE == right) ? ET_FALSE : ET_UNKNOWN;
    }

    bool ETAnd::IsTrue() { return m_leftOperand->IsTrue() && m_rightOperand->IsTrue(); }
}
}
