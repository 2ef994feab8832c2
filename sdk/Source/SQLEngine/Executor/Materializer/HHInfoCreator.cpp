// HHInfoCreator: the equality keys of a join condition.
#include "SQLEngine/ETree/HHInfoCreator.h"

#include "SQLEngine/AEManipulator/AETreeSearcher.h"
#include "SQLEngine/AETree/AEAnd.h"
#include "SQLEngine/AETree/AEColumn.h"
#include "SQLEngine/AETree/AEComparison.h"
#include "SQLEngine/AETree/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AEProxyColumn.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    HHInfoCreator::HHInfoCreator(AEStatement* in_statement,
                                 AERelationalExpr* in_outer,
                                 AERelationalExpr* in_inner,
                                 AEBooleanExpr* in_condition) :
        m_statement(in_statement), m_condition(in_condition)
    {
        QUARN_ASSERT(in_outer);
        QUARN_ASSERT(in_inner);
        m_outerRelations = AETreeSearcher::GetAllRelationsInSubtree(in_outer);
        m_innerRelations = AETreeSearcher::GetAllRelationsInSubtree(in_inner);
    }

    int HHInfoCreator::SideOf(AEValueExpr* in_value) const
    {
        bool outer = false;
        bool inner = false;
        for (AETreeWalker walker(in_value); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            AERelationalExpr* relation = nullptr;
            if (AE_NT_VX_COLUMN == node->GetNodeType())
            {
                relation = static_cast<AEColumn*>(node)->GetNamedRelationalExpr();
            }
            else if (AE_NT_VX_PROXYCOLUMN == node->GetNodeType())
            {
                relation = static_cast<AEProxyColumn*>(node)->GetRelationalExpr();
            }
            else
            {
                continue;
            }
            if (0 != m_outerRelations.count(relation))
            {
                outer = true;
            }
            else if (0 != m_innerRelations.count(relation))
            {
                inner = true;
            }
            else
            {
                // A value of a query outside the join is no key.
                return 0;
            }
        }
        if (outer == inner)
        {
            return 0;
        }
        return outer ? 1 : 2;
    }

    void HHInfoCreator::Create(std::vector<AEValueExpr*>& out_outerExprs,
                               std::vector<AEValueExpr*>& out_innerExprs,
                               std::vector<AEComparison*>& out_comparisons)
    {
        out_outerExprs.clear();
        out_innerExprs.clear();
        out_comparisons.clear();
        if (nullptr == m_condition)
        {
            return;
        }
        // The AND tree is walked with an explicit stack, left conjuncts first.
        std::vector<AEBooleanExpr*> pending{m_condition};
        while (!pending.empty())
        {
            AEBooleanExpr* conjunct = pending.back();
            pending.pop_back();
            if (AE_NT_BX_AND == conjunct->GetNodeType())
            {
                AEAnd* both = static_cast<AEAnd*>(conjunct);
                pending.push_back(both->GetRightOperand());
                pending.push_back(both->GetLeftOperand());
                continue;
            }
            if (AE_NT_BX_COMPARISON != conjunct->GetNodeType())
            {
                continue;
            }
            AEComparison* comparison = static_cast<AEComparison*>(conjunct);
            if (QR_COMP_EQ != comparison->GetComparisonType())
            {
                continue;
            }
            AEValueList* left = comparison->GetLeftOperand();
            AEValueList* right = comparison->GetRightOperand();
            if ((1 != left->GetChildCount()) || (1 != right->GetChildCount()))
            {
                // A row value is no single key.
                continue;
            }
            AEValueExpr* leftValue = left->GetChild(0)->GetAsValueExpr();
            AEValueExpr* rightValue = right->GetChild(0)->GetAsValueExpr();
            const int leftSide = SideOf(leftValue);
            const int rightSide = SideOf(rightValue);
            if ((1 == leftSide) && (2 == rightSide))
            {
                out_outerExprs.push_back(leftValue);
                out_innerExprs.push_back(rightValue);
                out_comparisons.push_back(comparison);
            }
            else if ((2 == leftSide) && (1 == rightSide))
            {
                out_outerExprs.push_back(rightValue);
                out_innerExprs.push_back(leftValue);
                out_comparisons.push_back(comparison);
            }
        }
    }
}
}
