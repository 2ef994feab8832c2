// HHInfoCreator: the equality keys of a join condition.
#include "SQLEngine/Materializer/HHInfoCreator.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "DSI/Client/ICollation.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    HHInfoCreator::HHInfoCreator(void* in_owner,
                                 std::vector<AEValueExpr*>& io_leftKeys,
                                 std::vector<AEValueExpr*>& io_rightKeys,
                                 std::vector<AEComparison*>& io_comparisons) :
        m_owner(in_owner), m_leftKeys(io_leftKeys), m_rightKeys(io_rightKeys), m_comparisons(io_comparisons)
    {
    }

    void HHInfoCreator::Create(void* in_owner,
                               AERelationalExpr* in_left,
                               AERelationalExpr* in_right,
                               AEBooleanExpr* in_condition,
                               std::vector<AEValueExpr*>& out_leftKeys,
                               std::vector<AEValueExpr*>& out_rightKeys,
                               std::vector<AEComparison*>& out_comparisons)
    {
        HHInfoCreator creator(in_owner, out_leftKeys, out_rightKeys, out_comparisons);
        QUARN_ASSERT(in_left);
        QUARN_ASSERT(in_right);
        creator.m_left = in_left;
        creator.m_right = in_right;
        out_leftKeys.clear();
        out_rightKeys.clear();
        out_comparisons.clear();
        if (nullptr != in_condition)
        {
            creator.ProcessJoinCondition(in_condition);
        }
    }

    quarn_uint32 HHInfoCreator::SideOf(AERelationalExpr* in_source) const
    {
        if (nullptr == in_source)
        {
            return 0;
        }
        switch (in_source->GetNodeType())
        {
            case AE_NT_RX_CROSSJOIN:
            case AE_NT_RX_JOIN:
            case AE_NT_RX_SUBQUERY:
            case AE_NT_RX_TABLE:
                break;
            default:
                return 0;
        }
        for (const AENode* node = in_source; nullptr != node; node = node->GetParent())
        {
            if (node == m_left)
            {
                return REFERENCES_LEFT;
            }
            if (node == m_right)
            {
                return REFERENCES_RIGHT;
            }
        }
        return 0;
    }

namespace
{
    /// A text whose type gives no hasher of its own (a data source's type of
    /// its own) is still hashed by its collation: the join keeps that hash.
    bool HasCollationHasher(AEValueExpr* in_value)
    {
        const Support::SqlTypeMetadata* metadata = in_value->GetMetadata();
        if ((nullptr == metadata) || !metadata->IsAnyCharacterType() || metadata->IsLOBType())
        {
            return false;
        }
        Support::SharedPtr<DSI::ICollation> collation = in_value->GetCollation();
        return !collation.IsNull() && !collation->CreateHasher(metadata->GetEncoding()).IsNull();
    }
}

    quarn_uint32 HHInfoCreator::GetReferences(AEValueExpr* in_value) const
    {
        Support::SqlTypeMetadata* metadata = in_value->GetMetadata();
        if ((nullptr != metadata) && metadata->IsLOBType())
        {
            // Long data is never hashed whole.
            return 0;
        }
        if (in_value->CreateHasher(0).IsNull() && !HasCollationHasher(in_value))
        {
            return 0;
        }
        quarn_uint32 flags = 0;
        for (AETreeWalker walker(in_value); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            AERelationalExpr* source = nullptr;
            if (AE_NT_VX_COLUMN == node->GetNodeType())
            {
                source = static_cast<AEColumn*>(node)->GetNamedRelationalExpr();
            }
            else if (AE_NT_VX_PROXYCOLUMN == node->GetNodeType())
            {
                source = static_cast<AEProxyColumn*>(node)->GetRelationalExpr();
            }
            else
            {
                continue;
            }
            flags |= SideOf(source);
        }
        return flags;
    }

    void HHInfoCreator::ProcessJoinCondition(AEBooleanExpr* in_condition)
    {
        std::vector<AEBooleanExpr*> pending{in_condition};
        while (!pending.empty())
        {
            AEBooleanExpr* top = pending.back();
            pending.pop_back();
            const AENodeType kind = top->GetNodeType();
            if (AE_NT_BX_AND == kind)
            {
                AEAnd* asAnd = static_cast<AEAnd*>(top);
                QUARN_ASSERT(asAnd->GetLeftOperand() && asAnd->GetRightOperand());
                // Pushed left then right, so the right operand is met first.
                pending.push_back(asAnd->GetLeftOperand());
                pending.push_back(asAnd->GetRightOperand());
            }
            else if (AE_NT_BX_COMPARISON == kind)
            {
                ProcessComparison(static_cast<AEComparison*>(top));
            }
            else if ((AE_NT_BX_AND < kind) && (kind <= AE_NT_BX_QUANTIFIEDCOMPARISON))
            {
                // Under an OR, a NOT or any other predicate no equality holds
                // for every joined row: nothing below is a key.
            }
            else
            {
                QR_THROW_INVALID_OPERATION("ProcessJoinCondition");
            }
        }
    }

    void HHInfoCreator::ProcessComparison(AEComparison* in_comparison)
    {
        if (QR_COMP_EQ != in_comparison->GetComparisonType())
        {
            return;
        }
        AEValueList* leftList = in_comparison->GetLeftOperand();
        AEValueList* rightList = in_comparison->GetRightOperand();
        if ((nullptr == leftList) || (nullptr == rightList) ||
            (0 == leftList->GetChildCount()) || (0 == rightList->GetChildCount()))
        {
            return;
        }
        // A row-value comparison is judged on its first elements.
        AEValueExpr* a = leftList->GetChild(0)->GetAsValueExpr();
        AEValueExpr* b = rightList->GetChild(0)->GetAsValueExpr();
        const quarn_uint32 fa = GetReferences(a);
        const quarn_uint32 fb = GetReferences(b);
        if ((0 == fa) || (0 == fb) || (0 != (fa & fb)))
        {
            return;
        }
        if (0 != (fb & REFERENCES_RIGHT))
        {
            m_leftKeys.push_back(a);
            m_rightKeys.push_back(b);
        }
        else
        {
            const quarn_uint32 leftSideRefs = fa;
            QUARN_ASSERT(leftSideRefs & REFERENCES_RIGHT);
            m_leftKeys.push_back(b);
            m_rightKeys.push_back(a);
        }
        m_comparisons.push_back(in_comparison);
    }
}
}
