// AND, OR, NOT and IS NULL.
#include "SQLEngine/ETree/ETAnd.h"
#include "SQLEngine/ETree/ETNot.h"
#include "SQLEngine/ETree/ETNullPredicate.h"
#include "SQLEngine/ETree/ETOr.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    // Evaluates AND and OR in three-valued logic over two operands, and defines the NOT node and a
    // null test over one value. AND and OR pass Open, Close and Reset to both operands, left
    // first, while Evaluate and IsTrue leave the right one alone when the left settles the answer.
    // AcceptVisitor hands each node to the visitor method for its kind. The null test owns one
    // data request, which every evaluation clears and fills again.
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

    // A FALSE left operand ends the evaluation, so the right one is not run at all. A TRUE left
    // leaves the answer to the right. UNKNOWN AND FALSE is FALSE, but UNKNOWN AND TRUE stays
    // UNKNOWN.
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

    // UNKNOWN and FALSE need no telling apart here, so the operands are asked through IsTrue
    // instead of combining their Evaluate results.
    bool ETAnd::IsTrue() { return m_leftOperand->IsTrue() && m_rightOperand->IsTrue(); }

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

    // Mirrors AND: a TRUE left skips the right operand, a FALSE left returns the right result
    // unchanged, and UNKNOWN OR TRUE is TRUE while UNKNOWN OR FALSE is UNKNOWN.
    ETBoolean ETOr::Evaluate()
    {
        const ETBoolean left = m_leftOperand->Evaluate();
        if (ET_TRUE == left)
        {
            return ET_TRUE;
        }
        const ETBoolean right = m_rightOperand->Evaluate();
        if (ET_FALSE == left)
        {
            return right;
        }
        return (ET_TRUE == right) ? ET_TRUE : ET_UNKNOWN;
    }

    bool ETOr::IsTrue() { return m_leftOperand->IsTrue() || m_rightOperand->IsTrue(); }

    ETNot::ETNot(Support::AutoPtr<ETBooleanExpr> in_operand) : ETUnaryExprT(std::move(in_operand)) {}

    void ETNot::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitNot(this);
    }

    ETNullPredicate::ETNullPredicate(Support::SqlTypeMetadata* in_metadata,
                                     Support::SharedPtr<ETValueExpr> in_operand,
                                     bool in_isEmptyNull) :
        ETUnaryExprT(std::move(in_operand)),
        m_dataRequest(in_metadata, true),
        m_sqlData(m_dataRequest.GetSqlData()),
        m_isEmptyNull(in_isEmptyNull)
    {
        m_dataRequest.SetMaxSize(-1);
    }

    void ETNullPredicate::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitNullPredicate(this);
    }

    ETBoolean ETNullPredicate::Evaluate()
    {
        // The request is reused, so the null flag and length of the previous evaluation are
        // cleared before the operand writes.
        m_sqlData->SetNull(false);
        m_sqlData->SetLength(0);
        m_operand->RetrieveData(m_dataRequest);
        // A value of length 0 counts as NULL only with m_isEmptyNull set. The answer is TRUE or
        // FALSE, never UNKNOWN.
        if (m_sqlData->IsNull() || (m_isEmptyNull && (0 == m_sqlData->GetLength())))
        {
            return ET_TRUE;
        }
        return ET_FALSE;
    }
}
}
