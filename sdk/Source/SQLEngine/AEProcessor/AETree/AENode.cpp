// AENode: the defaults shared by every node of the algebraic tree.
#include "SQLEngine/AETree/AENode.h"

#include "SQLEngine/AETree/AENodeIterator.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    void AENode::Validate()
    {
        AENodeIterator children(this);
        while (children.HasMore())
        {
            AENode* child = children.GetNext();
            if (nullptr != child)
            {
                child->Validate();
            }
        }
    }

    bool AENode::IsEquivalent(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (!IsEqual(in_another))
        {
            return false;
        }
        const quarn_uint32 count = GetChildCount();
        if (in_another->GetChildCount() != count)
        {
            return false;
        }
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            const AENode* mine = GetChild(i);
            const AENode* theirs = in_another->GetChild(i);
            // An operand taken out matches only another empty place.
            if ((nullptr == mine) || (nullptr == theirs))
            {
                if (mine != theirs)
                {
                    return false;
                }
                continue;
            }
            if (!mine->IsEquivalent(theirs))
            {
                return false;
            }
        }
        return true;
    }

    AE_DEFINE_FAILING_DOWNCAST(AENode, BooleanExpr)
    AE_DEFINE_FAILING_DOWNCAST(AENode, QueryOperation)
    AE_DEFINE_FAILING_DOWNCAST(AENode, RelationalExpr)
    AE_DEFINE_FAILING_DOWNCAST(AENode, SetClause)
    AE_DEFINE_FAILING_DOWNCAST(AENode, SetClauseList)
    AE_DEFINE_FAILING_DOWNCAST(AENode, Statement)
    AE_DEFINE_FAILING_DOWNCAST(AENode, UnpivotGroupDefinition)
    AE_DEFINE_FAILING_DOWNCAST(AENode, ValueExpr)
    AE_DEFINE_FAILING_DOWNCAST(AENode, ValueList)
    AE_DEFINE_FAILING_DOWNCAST(AENode, WithClause)

    void AENode::CollectChildPointers(std::vector<AENode*>&) {}

    void AENode::UpdateMetadata(DSIExtDataEngineContext*) {}

    bool AENode::TryUpdateMetadata(DSIExtDataEngineContext* in_context)
    {
        UpdateMetadata(in_context);
        return true;
    }

    bool AENode::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        return in_another->GetNodeType() == GetNodeType();
    }

    AENode* AENode::GetRoot()
    {
        AENode* node = this;
        while (nullptr != node->m_parent)
        {
            node = node->m_parent;
        }
        return node;
    }

    AENodeIterator AENode::GetChildIterator()
    {
        return AENodeIterator(this);
    }
}
}
