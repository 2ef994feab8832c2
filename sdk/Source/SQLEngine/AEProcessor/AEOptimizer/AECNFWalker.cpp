// AECNFWalker: the clause walk over a conjunction and the removal of clauses.
// Every step climbs or descends without recursion, so a long chain of ANDs
// costs no stack.
#include "SQLEngine/AEOptimizer/AECNFWalker.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

#include <vector>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        bool IsAndNode(const AEBooleanExpr* in_node) { return AE_NT_BX_AND == in_node->GetNodeType(); }

        // Climbing from a clause towards the root may meet nothing but ANDs; the assertion holds
        // callers to that.
        AEAnd* AsAnd(AENode* in_node)
        {
            QUARN_ASSERT(in_node && (AE_NT_BX_AND == in_node->GetNodeType()) && "AE_NT_BX_AND == parent->GetNodeType()");
            return in_node->GetAsBooleanExpr()->GetAsAnd();
        }
    }

    // Keeps the address of the caller's pointer, not the tree, because removals replace the root
    // through it. That pointer must therefore outlive the walker.
    AECNFWalker::AECNFWalker(Support::AutoPtr<AEBooleanExpr>& io_expression) : m_expression(&io_expression)
    {
        if (io_expression.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_nextClause = FindLeftMostClause(io_expression.Get());
    }

    quarn_uint32 AECNFWalker::GetClauseCount() const
    {
        QUARN_ASSERT(!m_expression->IsNull());
        return CountClause(m_expression->Get());
    }

    // Every node that is not an AND counts as one clause, whatever lies below it: (a AND b) AND (c
    // OR d) gives 3.
    quarn_uint32 AECNFWalker::CountClause(const AEBooleanExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        // Iterative: a left-deep or right-deep chain of thousands of ANDs is
        // counted without deep recursion.
        quarn_uint32 count = 0;
        std::vector<const AEBooleanExpr*> pending{in_node};
        while (!pending.empty())
        {
            const AEBooleanExpr* node = pending.back();
            pending.pop_back();
            if (!IsAndNode(node))
            {
                ++count;
                continue;
            }
            const AEAnd* andNode = const_cast<AEBooleanExpr*>(node)->GetAsAnd();
            QUARN_ASSERT(andNode && "andNode");
            pending.push_back(andNode->GetRightOperand());
            pending.push_back(andNode->GetLeftOperand());
        }
        return count;
    }

    AEBooleanExpr* AECNFWalker::FindLeftMostClause(AEBooleanExpr* in_node)
    {
        AEBooleanExpr* leftMost = in_node;
        QUARN_ASSERT(leftMost && "leftMost");
        while (IsAndNode(leftMost))
        {
            leftMost = leftMost->GetAsAnd()->GetLeftOperand();
            QUARN_ASSERT(leftMost && "leftMost");
        }
        return leftMost;
    }

    bool AECNFWalker::IsLeftChild(const AEBooleanExpr* in_child, const AEBooleanExpr* in_parent)
    {
        QUARN_ASSERT(in_child && in_parent && (in_child->GetParent() == in_parent));
        return const_cast<AEBooleanExpr*>(in_parent)->GetAsAnd()->GetLeftOperand() == in_child;
    }

    // The following clause is worked out before the current one is returned, so the caller may
    // remove the current one and go on walking.
    AEBooleanExpr* AECNFWalker::GetNextClause()
    {
        if (nullptr == m_nextClause)
        {
            QR_THROW_INVALID_OPERATION("GetNextClause");
        }
        m_curClause = m_nextClause;
        PrepareNextClause();
        return m_curClause;
    }

    // Climbs until it leaves a left operand, then takes the leftmost clause on the right. In (a
    // AND b) AND c, a leads to b; from b the climb passes the inner AND and reaches c; from c it
    // arrives at the root's parent, and the next clause stays null.
    void AECNFWalker::PrepareNextClause()
    {
        QUARN_ASSERT((nullptr != m_curClause) && "NULL != m_curClause");
        m_nextClause = nullptr;
        // The expression may hang below another node, so the climb ends at the root's parent and
        // not at null.
        AENode* rootParent = (*m_expression)->GetParent();
        AENode* child = m_curClause;
        AENode* parent = child->GetParent();
        while (parent != rootParent)
        {
            AEAnd* andNode = AsAnd(parent);
            if (andNode->GetRightOperand() != child)
            {
                m_nextClause = FindLeftMostClause(andNode->GetRightOperand());
                return;
            }
            child = parent;
            parent = parent->GetParent();
        }
    }

    // Removing a clause dissolves its AND, and the sibling moves up into that place. Taking a out
    // of (a AND b) AND c leaves b AND c. m_nextClause stays valid, since it points to a clause and
    // never to an AND.
    void AECNFWalker::RemoveCurClause(Support::AutoPtr<AEBooleanExpr>& out_removed)
    {
        if (nullptr == m_curClause)
        {
            QR_THROW_INVALID_OPERATION("RemoveCurClause");
        }
        AEBooleanExpr* clause = m_curClause;
        // Cleared at once, so a second removal without another GetNextClause throws.
        m_curClause = nullptr;
        Support::AutoPtr<AEBooleanExpr>& root = *m_expression;
        // The last clause is the root itself. Moving it out leaves no expression, after which
        // GetClauseCount must not be called.
        if (clause == root.Get())
        {
            out_removed = std::move(root);
            return;
        }
        AEAnd* parent = AsAnd(clause->GetParent());
        // Which side the clause is on has to be read before the operands are taken out.
        const bool clauseIsLeft = IsLeftChild(clause, parent);
        if (parent == root.Get())
        {
            AENode* rootParent = parent->GetParent();
            Support::AutoPtr<AEBooleanExpr> removed = clauseIsLeft ? parent->TakeLeftOperand() : parent->TakeRightOperand();
            Support::AutoPtr<AEBooleanExpr> sibling = clauseIsLeft ? parent->TakeRightOperand() : parent->TakeLeftOperand();
            // The sibling becomes the root and needs the old root's parent, because
            // PrepareNextClause reads its stopping point from there.
            sibling->SetParent(rootParent);
            root = std::move(sibling);
            out_removed = std::move(removed);
            return;
        }
        AEAnd* grandParent = AsAnd(parent->GetParent());
        const bool parentIsLeft = IsLeftChild(parent, grandParent);
        Support::AutoPtr<AEBooleanExpr> sibling = clauseIsLeft ? parent->TakeRightOperand() : parent->TakeLeftOperand();
        Support::AutoPtr<AEBooleanExpr> removed = parentIsLeft ? grandParent->TakeLeftOperand() : grandParent->TakeRightOperand();
        if (parentIsLeft)
        {
            grandParent->SetLeftOperand(std::move(sibling));
        }
        else
        {
            grandParent->SetRightOperand(std::move(sibling));
        }
        out_removed = std::move(removed);
    }

    // Both clause pointers are dropped first, as they point into the tree that is destroyed when
    // the local owner goes out of scope.
    void AECNFWalker::RemoveAllClauses()
    {
        m_curClause = nullptr;
        m_nextClause = nullptr;
        if (!m_expression->IsNull())
        {
            Support::AutoPtr<AEBooleanExpr> expression(m_expression->Detach());
        }
    }

    // Starts again from the tree as it now stands, removals included. With no expression left
    // there is no next clause, and GetNextClause throws.
    void AECNFWalker::Reset()
    {
        m_curClause = nullptr;
        m_nextClause = m_expression->IsNull() ? nullptr : FindLeftMostClause(m_expression->Get());
    }
}
}
