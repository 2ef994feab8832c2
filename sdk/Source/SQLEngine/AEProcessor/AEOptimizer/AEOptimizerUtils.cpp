// The tree helpers of the passdown classes.
#include "SQLEngine/AEOptimizer/AEOptimizerUtils.h"

#include <utility>
#include <vector>

#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AECommonTableExprScope.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        // Offers the operands of relational nodes to a passdown handler, puts the answers in their
        // place, and moves column references from one relation to another. The AEPassdownOperand
        // overloads and AEPassdownOperands report whether the operands are now tables. A caller
        // that gets true can then read those tables or their result sets through the AEGet...
        // accessors, which throw on other node types. AEUpdateColumns and AEReplaceProxyColumns
        // serve the step after that, when a new relation stands in for an old one and its readers
        // must follow.
        bool IsSubQueryNode(const AENode* in_node)
        {
            const AENodeType type = in_node->GetNodeType();
            return (AE_NT_RX_SUBQUERY == type) || (AE_NT_VX_SUBQUERY == type);
        }

        bool IsTableOrDummy(const AENode* in_node)
        {
            const AENodeType type = in_node->GetNodeType();
            return (AE_NT_RX_TABLE == type) || (AE_NT_RX_DUMMYTABLE == type);
        }

        /// The operand step of the unary shapes: a fresh handler offers the
        /// operand; an answer takes its place through the node's own
        /// replace operation (which rebinds what depends on the operand).
        template <typename Node>
        bool DoPassdownOperand(Node* in_node, DSIExtOperationHandlerFactory* in_opHandlerFactory)
        {
            QUARN_ASSERT(in_node);
            QUARN_ASSERT(in_opHandlerFactory);
            AERelationalExpr* operand = in_node->GetOperand();
            QUARN_ASSERT(operand);
            // A table has nothing left to pass down, so no handler is created. A dummy table also
            // counts as done here, yet AEGetAsTable rejects it, so a true result alone does not
            // make AEGetOperandAsTable usable.
            if (IsTableOrDummy(operand))
            {
                return true;
            }
            Support::AutoPtr<AERelationalExpr> result = AERelationalExprHandler(in_opHandlerFactory).Passdown(operand);
            // An empty answer means the operand was not passed down; the node keeps it untouched.
            if (result.IsNull())
            {
                return false;
            }
            // Read before the move below, which leaves result empty. The answer may be a
            // non-table, such as a selection over a table; it is still put in place, but the
            // method returns false. False therefore does not mean that the tree is unchanged.
            const bool isTable = (AE_NT_RX_TABLE == result->GetNodeType());
            // The replaced operand is owned here and is destroyed on return, after the node has
            // let go of it.
            Support::AutoPtr<AERelationalExpr> old = in_node->ReplaceNode(std::move(result));
            return isTable;
        }

        /// The first occurrence of every (parent, proxy) pair reading the
        /// relation, found before anything changes.
        struct ProxyPlace
        {
            // The node under which the proxy was found, which need not be the one the proxy names
            // as its parent.
            AENode* m_parent;
            AEProxyColumn* m_proxy;
        };

        // The search starts at the parent because the relation may itself be a subquery node, and
        // AEFindQueryRoot would then return the relation instead of the query around it. A
        // relation without a parent yields null.
        AENode* EnclosingQueryOf(AERelationalExpr* in_relation)
        {
            AENode* parent = in_relation->GetParent();
            return (nullptr == parent) ? nullptr : AEFindQueryRoot(parent);
        }
    }

    // Narrows a count and throws instead of wrapping: 65535 passes, while 65536 would become 0 in
    // the cast and is refused.
    quarn_uint16 AEToUInt16(quarn_uint32 in_count)
    {
        if (0xFFFFu < in_count)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return static_cast<quarn_uint16>(in_count);
    }

    // Climbs to the nearest subquery node, counting in_node itself, or to the top of the tree if
    // there is none. The result is never null.
    AENode* AEFindQueryRoot(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        AENode* node = in_node;
        while (!IsSubQueryNode(node) && (nullptr != node->GetParent()))
        {
            node = node->GetParent();
        }
        return node;
    }

    // The type is checked before the cast, so a dummy table, a selection or another relation
    // throws instead of being read as a table.
    AETable* AEGetAsTable(AENode* in_node)
    {
        QUARN_ASSERT(in_node);
        if (AE_NT_RX_TABLE != in_node->GetNodeType())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return static_cast<AERelationalExpr*>(in_node)->GetAsTable();
    }

    AETable* AEGetOperandAsTable(AEUnaryRelationalExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        return AEGetAsTable(in_node->GetOperand());
    }

    AETable* AEGetOperandAsTable(AEUnaryNamedRelationalExprBase* in_node)
    {
        QUARN_ASSERT(in_node);
        return AEGetAsTable(in_node->GetOperand());
    }

    AETable* AEGetLeftOperandAsTable(AEBinaryRelationalExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        return AEGetAsTable(in_node->GetLeftOperand());
    }

    AETable* AEGetRightOperandAsTable(AEBinaryRelationalExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        return AEGetAsTable(in_node->GetRightOperand());
    }

    // Throws through AEGetAsTable unless the left operand is already a table, so the operands have
    // to be passed down first.
    Support::SharedPtr<DSIExtResultSet> AEGetLeftOperandResultSet(AEBinaryRelationalExpr* in_node)
    {
        return AEGetLeftOperandAsTable(in_node)->GetTable();
    }

    Support::SharedPtr<DSIExtResultSet> AEGetRightOperandResultSet(AEBinaryRelationalExpr* in_node)
    {
        return AEGetRightOperandAsTable(in_node)->GetTable();
    }

    bool AEPassdownOperand(AEUnaryRelationalExpr* in_node, DSIExtOperationHandlerFactory* in_opHandlerFactory)
    {
        return DoPassdownOperand(in_node, in_opHandlerFactory);
    }

    bool AEPassdownOperand(AEUnaryNamedRelationalExprBase* in_node, DSIExtOperationHandlerFactory* in_opHandlerFactory)
    {
        return DoPassdownOperand(in_node, in_opHandlerFactory);
    }

    // Here just the right operand is offered; the left one is not touched. Apart from the
    // take-and-set exchange, the steps and the meaning of the result match DoPassdownOperand.
    bool AEPassdownOperand(AECommonTableExprScope* in_node, DSIExtOperationHandlerFactory* in_opHandlerFactory)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_opHandlerFactory);
        AERelationalExpr* operand = in_node->GetRightOperand();
        QUARN_ASSERT(operand);
        if (IsTableOrDummy(operand))
        {
            return true;
        }
        Support::AutoPtr<AERelationalExpr> result = AERelationalExprHandler(in_opHandlerFactory).Passdown(operand);
        if (result.IsNull())
        {
            return false;
        }
        const bool isTable = (AE_NT_RX_TABLE == result->GetNodeType());
        // Taking the operand empties its slot before the new one is set; the old subtree lives
        // until the method returns.
        Support::AutoPtr<AERelationalExpr> old = in_node->TakeRightOperand();
        in_node->SetRightOperand(std::move(result));
        return isTable;
    }

    // Both sides are tried even if the left one fails, so one side may be replaced although the
    // result is false. True means that both operands are AE_NT_RX_TABLE, which AEPassdownJoin
    // asserts on entry. A dummy table is not skipped here and does not count as a table.
    bool AEPassdownOperands(AEBinaryRelationalExpr* in_node, DSIExtOperationHandlerFactory* in_opHandlerFactory)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_opHandlerFactory);
        QUARN_ASSERT(in_node->GetLeftOperand());
        QUARN_ASSERT(in_node->GetRightOperand());
        if (AE_NT_RX_TABLE != in_node->GetLeftOperand()->GetNodeType())
        {
            Support::AutoPtr<AERelationalExpr> result =
                AERelationalExprHandler(in_opHandlerFactory).Passdown(in_node->GetLeftOperand());
            if (!result.IsNull())
            {
                Support::AutoPtr<AERelationalExpr> old = in_node->TakeLeftOperand();
                in_node->SetLeftOperand(std::move(result));
            }
        }
        if (AE_NT_RX_TABLE != in_node->GetRightOperand()->GetNodeType())
        {
            Support::AutoPtr<AERelationalExpr> result =
                AERelationalExprHandler(in_opHandlerFactory).Passdown(in_node->GetRightOperand());
            if (!result.IsNull())
            {
                Support::AutoPtr<AERelationalExpr> old = in_node->TakeRightOperand();
                in_node->SetRightOperand(std::move(result));
            }
        }
        // Re-read: a rewrite below may have put another node in either place.
        return (AE_NT_RX_TABLE == in_node->GetLeftOperand()->GetNodeType()) &&
               (AE_NT_RX_TABLE == in_node->GetRightOperand()->GetNodeType());
    }

    // Climbs the parent links from in_node. A node counts as part of its own subtree, and a null
    // in_node or in_ancestor gives false.
    bool AEIsInSubtree(const AENode* in_node, const AENode* in_ancestor)
    {
        for (const AENode* node = in_node; nullptr != node; node = node->GetParent())
        {
            if (node == in_ancestor)
            {
                return true;
            }
        }
        return false;
    }

    void AEUpdateColumns(AENamedRelationalExpr* in_oldRelation, AENamedRelationalExpr* in_newRelation)
    {
        QUARN_ASSERT(in_oldRelation);
        QUARN_ASSERT(in_newRelation);
        // Every reference to the relation is registered with it, wherever it
        // stands; the list changes while references move, so it is copied.
        const std::vector<AEColumn*> registered = in_oldRelation->GetRegisteredColumns();
        for (AEColumn* column : registered)
        {
            // Columns that already read another relation are left alone, and so are those inside
            // the old relation's own subtree, which must go on reading it. The column number is
            // not changed, so the new relation has to keep the old column positions.
            if ((nullptr != column) && (column->GetNamedRelationalExpr() == in_oldRelation) &&
                !AEIsInSubtree(column, in_oldRelation))
            {
                column->SetNamedRelationalExpr(in_newRelation);
            }
        }
    }

    void AEReplaceProxyColumns(AERelationalExpr* in_oldRelation, AENamedRelationalExpr* in_newRelation)
    {
        QUARN_ASSERT(in_oldRelation);
        QUARN_ASSERT(in_newRelation);
        AENode* root = EnclosingQueryOf(in_oldRelation);
        if (nullptr == root)
        {
            return;
        }
        // A proxy is shared: it stands under several parents (the select
        // list, ORDER BY, HAVING) but names one of them as its parent. Each
        // place is found first, then replaced on its own.
        std::vector<ProxyPlace> places;
        AETreeWalker walker(root);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            QUARN_ASSERT(node);
            // What lies below the old relation is not a reader of it from outside, so the walk
            // leaves that subtree out.
            if (node == in_oldRelation)
            {
                walker.SkipCurSubTree();
                continue;
            }
            // Children are examined from their parent, not when the walk reaches them, because the
            // parent is what tells one place of a shared proxy from another.
            const quarn_uint32 count = node->GetChildCount();
            for (quarn_uint32 i = 0; i < count; ++i)
            {
                AENode* child = node->GetChild(i);
                if ((nullptr != child) && (AE_NT_VX_PROXYCOLUMN == child->GetNodeType()))
                {
                    AEProxyColumn* proxy = child->GetAsValueExpr()->GetAsProxyColumn();
                    if (proxy->GetRelationalExpr() == in_oldRelation)
                    {
                        places.push_back({node, proxy});
                    }
                }
            }
        }
        for (const ProxyPlace& place : places)
        {
            // Held while it moves out of this place: its last place may be this one.
            Support::SharedPtr<AEValueExpr> keep(place.m_proxy);
            // ReplaceValueExpr receives the proxy but not the place, so the proxy must name this
            // parent first. A proxy under both the select list and ORDER BY gives two places, and
            // each gets its own new AEColumn with the same column number.
            place.m_proxy->SetParent(place.m_parent);
            Support::AutoPtr<AEValueExpr> column(new AEColumn(in_newRelation, place.m_proxy->GetColumnNum()));
            Support::SharedPtr<AEValueExpr> old = AETreeManipulator::ReplaceValueExpr(place.m_proxy, std::move(column));
        }
    }
}
}
