// DSIExtBooleanExprPassdownVisitor: a condition node to the filter handler's
// operation of its kind; and the column reference of a plain table column.
#include "SQLEngine/Passdown/DSIExtBooleanExprPassdownVisitor.h"
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"
#include "SQLEngine/Core/DSIExtColumnRef.h"

#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    // The handler must not be null, since the Visit methods call through it without a check.
    DSIExtBooleanExprPassdownVisitor::DSIExtBooleanExprPassdownVisitor(DSIExtAbstractBooleanExprHandler* in_handler)
        : m_handler(in_handler)
    {
        QUARN_ASSERT(nullptr != in_handler);
    }

    // Turns the visitor's void callbacks into a return value: the node calls back the Visit method
    // of its kind, which leaves the handler's verdict in m_answer.
    bool DSIExtBooleanExprPassdownVisitor::Passdown(AENode* in_node)
    {
        QUARN_ASSERT(nullptr != in_node);
        // Cleared for each call, so a visit that sets nothing counts as a refusal and doesn't
        // repeat the answer for an earlier node.
        m_answer = false;
        in_node->AcceptVisitor(*this);
        return m_answer;
    }

    // The assignment happens after the handler returns. If the handler passes the operands through
    // this same visitor, their answers are overwritten by the one for the whole AND.
    void DSIExtBooleanExprPassdownVisitor::VisitAnd(AEAnd* in_node) { m_answer = m_handler->PassdownAnd(in_node); }

    void DSIExtBooleanExprPassdownVisitor::VisitBooleanTrue(AEBooleanTrue* in_node)
    {
        m_answer = m_handler->PassdownBooleanTrue(in_node);
    }

    void DSIExtBooleanExprPassdownVisitor::VisitComparison(AEComparison* in_node)
    {
        m_answer = m_handler->PassdownComparison(in_node);
    }

    void DSIExtBooleanExprPassdownVisitor::VisitExistsPredicate(AEExistsPredicate* in_node)
    {
        m_answer = m_handler->PassdownExistsPredicate(in_node);
    }

    void DSIExtBooleanExprPassdownVisitor::VisitInPredicate(AEInPredicate* in_node)
    {
        m_answer = m_handler->PassdownInPredicate(in_node);
    }

    void DSIExtBooleanExprPassdownVisitor::VisitLikePredicate(AELikePredicate* in_node)
    {
        m_answer = m_handler->PassdownLikePredicate(in_node);
    }

    // NOT is handed over whole, like AND and OR; the visitor doesn't descend into operands itself,
    // so that is left to the handler.
    void DSIExtBooleanExprPassdownVisitor::VisitNot(AENot* in_node) { m_answer = m_handler->PassdownNot(in_node); }

    void DSIExtBooleanExprPassdownVisitor::VisitNullPredicate(AENullPredicate* in_node)
    {
        m_answer = m_handler->PassdownNullPredicate(in_node);
    }

    void DSIExtBooleanExprPassdownVisitor::VisitOr(AEOr* in_node) { m_answer = m_handler->PassdownOr(in_node); }

    void DSIExtBooleanExprPassdownVisitor::VisitQuantifiedComparison(AEQuantifiedComparison* in_node)
    {
        m_answer = m_handler->PassdownQuantifiedComparison(in_node);
    }

    // Succeeds only for a column node that belongs directly to a base table. On false the
    // reference is left unchanged, so callers must not read it.
    bool GetTableColRef(AENode* in_node, DSIExtColumnRef& out_reference)
    {
        QUARN_ASSERT(nullptr != in_node);
        if (AE_NT_VX_COLUMN != in_node->GetNodeType())
        {
            return false;
        }
        AEColumn* column = static_cast<AEColumn*>(in_node);
        AENamedRelationalExpr* relation = column->GetNamedRelationalExpr();
        // A column may belong to some other kind of named relation, whose column numbers would not
        // be indexes into a data source table. This test also makes the AETable cast below valid.
        if ((nullptr == relation) || (AE_NT_RX_TABLE != relation->GetNodeType()))
        {
            return false;
        }
        out_reference.m_colIndex = column->GetColumnNum();
        out_reference.m_table = static_cast<AETable*>(relation)->GetTable();
        return true;
    }
}
}
