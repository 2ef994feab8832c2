// ETMaterializerUtils: conjunct splitting, filter inheritance and the column
// offsets of relations under joins.
#include "SQLEngine/Materializer/ETMaterializerUtils.h"

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AEBinaryRelationalExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEUnaryRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "DSI/Core/IColumn.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <map>
#include <set>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IStatement.h"
#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"

namespace Quarn
{
namespace SQLEngine
{
    // Holds the helpers the materializers share: they build converted value lists and OR chains,
    // split filters into conjuncts and carry them down through sub-queries, and redirect column
    // references once relations are joined. Filters travel as plain pointers in push-down
    // containers, while a vector of the caller owns those made here. Column redirection relies on
    // the materialized relation recorded on AETree nodes, so the relations below a join must be
    // materialized before UpdateColRefs runs for it. The cloning helpers let a filter be rewritten
    // without touching the tree it came from.
    Support::AutoPtr<ETBooleanExpr> ETMaterializerUtils::ChainOrComparisons(
        ETMaterializer* in_materializer, AEValueList* in_valueList, const Support::SqlTypeMetadata* in_metadata,
        const ETComparisonMaker& in_makeComparison, const ETOrMaker& in_makeOr)
    {
        QUARN_ASSERT(in_materializer);
        QUARN_ASSERT(in_valueList);
        QUARN_ASSERT(in_metadata);
        Support::IWarningListener* listener = in_materializer->GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = in_materializer->GetParentConnection();
        const quarn_uint32 count = in_valueList->GetChildCount();
        std::vector<Support::AutoPtr<ETBooleanExpr>> comparisons;
        comparisons.reserve(count);
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AEValueExpr* element = in_valueList->GetChild(i)->GetAsValueExpr();
            Support::AutoPtr<ETValueExpr> value = in_materializer->MaterializeValueExpr(element);
            // The conversion is put on the value before the comparison takes it over; after the
            // move below, value is empty and could no longer be wrapped.
            AddConversionNode(element, in_metadata, value, listener, false, connection);
            Support::AutoPtr<ETBooleanExpr> comparison = in_makeComparison(std::move(value));
            QUARN_ASSERT(!comparison.IsNull());
            comparisons.push_back(std::move(comparison));
        }
        // The comparisons are all collected first, since the OR tree is built from the whole list
        // at once. For an empty value list this passes an empty vector on.
        return BuildBalancedOr(std::move(comparisons), in_makeOr);
    }

    // A connection without the property counts as not compressing, the same as a value of 0.
    bool ETMaterializerUtils::ShouldCompressRows(DSIExtExecutorContext* in_context)
    {
        QUARN_ASSERT(in_context);
        const Support::AttributeData* value =
            in_context->GetDataEngineContext()->GetConnectionProperty(DSI::DSI_CONN_SHOULD_COMPRESS);
        return (nullptr != value) && (0 != value->GetUInt16Value());
    }

    // Appends one filter per conjunct to out_filters, leaving what it already holds. The filters
    // point at nodes still in the AETree, which therefore must outlive them. An OR is kept whole,
    // even with ANDs below it.
    void ETMaterializerUtils::SplitFilterForPushDown(AEBooleanExpr* in_filter,
                                                     std::vector<Support::AutoPtr<ETPushDownFilter>>& out_filters)
    {
        QUARN_ASSERT(in_filter);
        // A long AND chain nests as deep as it is long: walk it with a stack
        // of our own, the right operand pushed first so the left comes out first.
        std::vector<AEBooleanExpr*> pending{in_filter};
        // For (a AND b) AND c, the root puts c and then a AND b on the stack; the latter is popped
        // next and puts b and then a there, so the filters come out as a, b, c.
        while (!pending.empty())
        {
            AEBooleanExpr* current = pending.back();
            pending.pop_back();
            QUARN_ASSERT(current);
            if (AE_NT_BX_AND == current->GetNodeType())
            {
                AEBinaryBooleanExpr* conjunction = current->GetAsBinaryBooleanExpr();
                pending.push_back(conjunction->GetRightOperand());
                pending.push_back(conjunction->GetLeftOperand());
                continue;
            }
            out_filters.push_back(Support::MakeAutoPtr<ETPushDownFilter>(current));
        }
    }

    // Parent and child then hold the same filter objects, so a filter marked as pushed down below
    // is seen as such above. The parent's sort is not handed on here.
    void ETMaterializerUtils::InheritFilters(const IPushDownContainer* in_parent, ETPushDownContainer* in_child)
    {
        QUARN_ASSERT(in_child);
        if (nullptr == in_parent)
        {
            return;
        }
        const std::vector<ETPushDownFilter*>& filters = in_parent->GetFilters();
        in_child->AddFilters(filters.begin(), filters.end());
    }

    // The form for a single root, which must be present; the longer overload accepts null for
    // either root.
    void ETMaterializerUtils::UpdateColRefs(AENode* in_root, AENode* in_skip, AERelationalExpr* in_relation,
                                            ETRelationalExpr* in_join)
    {
        QUARN_ASSERT(in_root);
        UpdateColRefs(in_root, in_skip, nullptr, in_relation, in_join);
    }

    // Makes the columns under both roots that read from a relation below in_relation read from
    // in_join instead, and renumbers them to the join's columns. Taking two roots in one call
    // spares gathering the relations twice. in_skip applies to the first root alone.
    void ETMaterializerUtils::UpdateColRefs(AENode* in_root, AENode* in_skip, AENode* in_alsoRoot,
                                            AERelationalExpr* in_relation, ETRelationalExpr* in_join)
    {
        QUARN_ASSERT(in_relation);
        QUARN_ASSERT(in_join);
        // A sorted array, not a set: a chain of joins calls this at every
        // level over every relation below it, and a node per relation was
        // most of the cost. Conditions and values are passed over: a
        // relation of a sub-query in them is not visible outside it.
        std::vector<void*> materialized;
        for (AETreeWalker walker(in_relation); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (!node->IsRelationalExpr())
            {
                walker.SkipCurSubTree();
                continue;
            }
            // A relation not materialized yet has no ETree node a column could be reading from, so
            // it has no place in the list.
            if (nullptr != node->GetAsRelationalExpr()->GetMaterializedRelationalExpr())
            {
                materialized.push_back(node->GetAsRelationalExpr()->GetMaterializedRelationalExpr());
            }
        }
        // The binary search below depends on this order.
        std::sort(materialized.begin(), materialized.end());
        auto updateUnder = [&](AENode* in_under, AENode* in_skipped) {
            for (AETreeWalker walker(in_under); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                QUARN_ASSERT(node);
                if (node == in_skipped)
                {
                    // Without this the walk would go on into the children of the skipped node and
                    // renumber their columns too.
                    walker.SkipCurSubTree();
                    continue;
                }
                if (AE_NT_VX_COLUMN != node->GetNodeType())
                {
                    continue;
                }
                AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
                // The column's own record goes first: after an earlier join it names that join,
                // while its named relation still names the relation it came from. That relation is
                // asked just when the column has no record.
                void* source = column->GetMaterializedRelationalExpr();
                if ((nullptr == source) && (nullptr != column->GetNamedRelationalExpr()))
                {
                    source = column->GetNamedRelationalExpr()->GetMaterializedRelationalExpr();
                }
                // A column with no known source, or one that reads from a relation outside this
                // join, as in a correlated condition, keeps its binding and its number.
                if ((nullptr == source) || !std::binary_search(materialized.begin(), materialized.end(), source))
                {
                    continue;
                }
                // Taken before the column is redirected, so that the sum below starts from the
                // number within the old source.
                const quarn_uint16 columnNum = column->GetColumnNum();
                column->SetMaterializedRelationalExpr(in_join, in_join);
                // The number is set even without an offset: once the column reads
                // through the join, its number is the join's and must not be left
                // to whatever the join's numbering held before.
                quarn_uint16 offset = 0;
                GetRelationColumnOffset(in_relation, static_cast<const ETRelationalExpr*>(source), offset);
                // Added in 32 bits so that an overflow shows. Column 2 of a source at offset 3
                // becomes 5, but 65530 at offset 10 gives 65540, which would wrap to 4 in 16 bits
                // and name a wrong column; it is refused instead.
                const quarn_uint32 moved = static_cast<quarn_uint32>(columnNum) + offset;
                if (moved > 0xFFFF)
                {
                    QR_THROW_INVALID_ARGUMENT();
                }
                column->SetColumnNum(static_cast<quarn_uint16>(moved));
            }
        };
        if (nullptr != in_root)
        {
            updateUnder(in_root, in_skip);
        }
        if (nullptr != in_alsoRoot)
        {
            updateUnder(in_alsoRoot, nullptr);
        }
    }

    // Finds where in_target's columns begin among those of in_node, a join's left columns coming
    // before its right ones. For (A JOIN B) JOIN C with 3, 2 and 4 columns, A gives 0, B gives 3
    // and C gives 5. io_offset is written just when a join finds the target on its right, so a
    // failed search leaves it as it was.
    bool ETMaterializerUtils::GetRelationColumnOffset(AERelationalExpr* in_node, const ETRelationalExpr* in_target,
                                                      quarn_uint16& io_offset)
    {
        QUARN_ASSERT(in_node);
        // Selections are followed in a loop and only the join's right
        // operand recurses, after the left one was searched.
        AERelationalExpr* current = in_node;
        while (true)
        {
            // Tested before going down, so a join that is itself the target adds nothing for its
            // operands. A null target matches no node, not even one that is not materialized yet.
            if ((nullptr != in_target) && (current->GetMaterializedRelationalExpr() == in_target))
            {
                return true;
            }
            const AENodeType type = current->GetNodeType();
            if ((AE_NT_RX_CROSSJOIN == type) || (AE_NT_RX_JOIN == type))
            {
                AEBinaryRelationalExpr* join = current->GetAsBinaryRelationalExpr();
                // The left operand's columns start where the join's do, so a hit there needs no
                // addition at this level.
                if (GetRelationColumnOffset(join->GetLeftOperand(), in_target, io_offset))
                {
                    return true;
                }
                // Counted from 0 within the right operand and added to the left's width
                // afterwards. In A JOIN (B JOIN C) with widths 3, 2 and 4, C is at 2 inside the
                // right operand and at 0 + 3 + 2 = 5 in the whole.
                quarn_uint16 rightOffset = 0;
                if (!GetRelationColumnOffset(join->GetRightOperand(), in_target, rightOffset))
                {
                    return false;
                }
                const quarn_uint32 total = static_cast<quarn_uint32>(io_offset) +
                                           join->GetLeftOperand()->GetColumnCount() + rightOffset;
                if (total > 0xFFFF)
                {
                    QR_THROW_INVALID_ARGUMENT();
                }
                io_offset = static_cast<quarn_uint16>(total);
                return true;
            }
            // A selection drops rows but not columns, so the offset below it is the same and the
            // loop goes on with its operand.
            if (AE_NT_RX_SELECT == type)
            {
                current = current->GetAsUnaryRelationalExpr()->GetOperand();
                QUARN_ASSERT(current);
                continue;
            }
            // Other kinds of relation are not entered: their columns need not line up with those
            // of what lies below them.
            return false;
        }
    }

    // Owns the rewritten condition and keeps a plain pointer to the filter it was made from, which
    // must outlive it. The base class is initialized before the members, so it reads the
    // condition's address before in_rewritten is moved from.
    RewrittenPushDownFilter::RewrittenPushDownFilter(ETPushDownFilter* in_outer,
                                                     Support::AutoPtr<AEBooleanExpr> in_rewritten) :
        ETPushDownFilter(in_rewritten.Get()), m_outer(in_outer), m_rewritten(std::move(in_rewritten))
    {
        // The members are tested, not the parameters, since in_rewritten is already empty by now.
        if ((nullptr == m_outer) || m_rewritten.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    RewrittenPushDownFilter::~RewrittenPushDownFilter() = default;

namespace
{
    /// The parameter type of a procedure's return-value marker.
    constexpr quarn_int32 RETURN_VALUE_PARAMETER = 5;

    /// Whether a column of in_relation is read anywhere under in_subtree.
    bool IsRelationReferenced(AERelationalExpr* in_relation, AENode* in_subtree)
    {
        for (AETreeWalker walker(in_subtree); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            // Relations are compared by address, so another sub-query with the same text or name
            // does not count. The first hit ends the walk.
            if ((AE_NT_VX_COLUMN == node->GetNodeType()) &&
                (static_cast<AERelationalExpr*>(node->GetAsValueExpr()->GetAsColumn()->GetNamedRelationalExpr()) ==
                 in_relation))
            {
                return true;
            }
        }
        return false;
    }

    /// The outer conjunct rewritten over the projection's select list: every
    /// column of the sub-query becomes a copy of the value it names.
    Support::AutoPtr<ETPushDownFilter> RemoveProjections(AEStatement* in_parentStatement, AESubQuery* in_subquery,
                                                        AEValueList* in_projectionNode,
                                                        ETPushDownFilter* in_pushDownFilter)
    {
        QUARN_ASSERT(in_parentStatement);
        QUARN_ASSERT(in_subquery);
        QUARN_ASSERT(in_projectionNode);
        QUARN_ASSERT(in_pushDownFilter);
        // The work is done on a copy, because the parent may still have to apply the original
        // condition over the sub-query's own columns.
        Support::AutoPtr<AEBooleanExpr> copy =
            ETMaterializerUtils::CloneBooleanSubtree(in_pushDownFilter->GetCondition());
        AENamedRelationalExpr* subquery = in_subquery;
        bool replaced = true;
        // Each round replaces one column and starts over, until a whole walk finds none left. A
        // condition comparing two columns of the sub-query takes three rounds: two that replace
        // and a last one that finds nothing.
        while (replaced)
        {
            replaced = false;
            for (AETreeWalker walker(copy.Get()); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                QUARN_ASSERT(node);
                if (AE_NT_VX_COLUMN != node->GetNodeType())
                {
                    continue;
                }
                AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
                // Columns of other relations, such as those of an outer query, stay in the
                // condition unchanged.
                if (column->GetNamedRelationalExpr() != subquery)
                {
                    continue;
                }
                const quarn_uint16 number = column->GetColumnNum();
                // The column number is used as an index into the select list, so one past its end
                // has no value to stand in and is refused.
                if (number >= in_projectionNode->GetChildCount())
                {
                    QR_THROW_INVALID_ARGUMENT();
                }
                // Cloned anew for each occurrence: the tree takes the value over, and one node
                // cannot hang in two places or be taken out of the select list.
                Support::AutoPtr<AENode> value = ETMaterializerUtils::CloneSubtree(in_projectionNode->GetChild(number));
                AETreeManipulator::ReplaceValueExpr(column,
                                                    Support::AutoPtr<AEValueExpr>(value.Detach()->GetAsValueExpr()));
                // The walk's position may be gone with the column: start again.
                replaced = true;
                break;
            }
        }
        return Support::MakeAutoPtr<RewrittenPushDownFilter>(in_pushDownFilter, std::move(copy));
    }
}

    Support::AutoPtr<ETValueList> ETMaterializerUtils::MaterializeConvertedValueList(
        ETMaterializer* in_materializer, AEValueList* in_valueList,
        const std::vector<const Support::SqlTypeMetadata*>& in_targetTypes)
    {
        QUARN_ASSERT(in_materializer);
        QUARN_ASSERT(in_valueList);
        const quarn_uint32 count = in_valueList->GetChildCount();
        // How far the target types are shifted against the arguments. It becomes 1 for a procedure
        // with a return value whose first argument is a parameter not marked as that return value:
        // argument 0 then takes type 1, and argument 1 takes type 2. Otherwise argument i takes
        // type i.
        quarn_size_t offset = 0;
        AENode* parent = in_valueList->GetParent();
        // The count is tested here because the first child is read just below; with no target
        // types there is nothing to shift.
        if ((nullptr != parent) && (AE_NT_RX_PROCEDURE == parent->GetNodeType()) && !in_targetTypes.empty() &&
            (0 < count))
        {
            AEProcedure* procedure = parent->GetAsRelationalExpr()->GetAsProcedure();
            AENode* first = in_valueList->GetChild(0);
            if (!procedure->GetProcedure().IsNull() && procedure->GetProcedure()->HasReturnValue() &&
                (AE_NT_VX_PARAMETER == first->GetNodeType()) &&
                (RETURN_VALUE_PARAMETER != first->GetAsValueExpr()->GetAsParameter()->GetParamType()))
            {
                offset = 1;
            }
        }
        Support::IWarningListener* listener = in_materializer->GetExecutorContext()->GetWarningListener();
        DSI::IConnection* connection = in_materializer->GetParentConnection();
        Support::AutoPtr<ETValueList> list(new ETValueList());
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AEValueExpr* argument = in_valueList->GetChild(i)->GetAsValueExpr();
            Support::AutoPtr<ETValueExpr> value = in_materializer->MaterializeValueExpr(argument);
            // Arguments beyond the target types are kept, but without a conversion, so the list
            // has as many values as the source.
            if (i + offset < in_targetTypes.size())
            {
                AddConversionNode(argument, in_targetTypes[i + offset], value, listener, false, connection);
            }
            list->AppendNode(Support::SharedPtr<ETValueExpr>(value.Detach()));
        }
        return list;
    }

    // Offers the parent's filters and sort to the relation inside a sub-query. Rewritten filters
    // are owned by io_owned while in_subContainer holds plain pointers to them, so io_owned must
    // live as long as the container is used.
    void ETMaterializerUtils::PushDownThroughSubquery(ETMaterializer* in_materializer, AESubQuery* in_subQueryNode,
                                                      const IPushDownContainer* in_parent,
                                                      ETPushDownContainer* in_subContainer,
                                                      std::vector<Support::AutoPtr<ETPushDownFilter>>& io_owned)
    {
        QUARN_ASSERT(in_subQueryNode);
        QUARN_ASSERT(in_subContainer);
        if (nullptr == in_parent)
        {
            return;
        }
        AERelationalExpr* operand = in_subQueryNode->GetOperand();
        QUARN_ASSERT(operand);
        // A break inside the switch leaves the switch alone, so this flag is what ends the loop.
        bool looking = true;
        while (looking)
        {
            switch (operand->GetNodeType())
            {
                case AE_NT_RX_DISTINCT:
                case AE_NT_SORT:
                case AE_NT_RX_TOP:
                case AE_NT_TOPNSORT:
                    operand = operand->GetAsUnaryRelationalExpr()->GetOperand();
                    QUARN_ASSERT(operand);
                    break;
                case AE_NT_RX_PROJECT:
                case AE_NT_RX_UNION:
                case AE_NT_RX_TABLE:
                case AE_NT_RX_NATIVE:
                    looking = false;
                    break;
                case AE_NT_RX_AGGREGATE:
                    // An aggregate directly below is accepted just for a sub-query of a PIVOT
                    // clause; elsewhere it is an invalid operation and throws.
                    if (!in_subQueryNode->IsInPivotClause())
                    {
                        QR_THROW_INVALID_OPERATION("PushDownThroughSubquery");
                    }
                    looking = false;
                    break;
                default:
                    // A table value constructor, a join, a set operation the
                    // walk cannot see through: the filters and the sort stay
                    // with the parent, which applies what is not pushed down.
                    return;
            }
        }
        // Filters are handed on for a projection alone, since the rewriting needs its select list.
        // For a union, a table, a native relation or a pivot's aggregate they stay with the
        // parent, and just the sort goes down.
        if (AE_NT_RX_PROJECT == operand->GetNodeType())
        {
            QUARN_ASSERT(in_materializer);
            AEStatement* statement = in_materializer->GetExecutorContext()->GetCurrentlyMaterializingStatement();
            AEValueList* selectList = operand->GetAsProject()->GetProjectionList();
            for (ETPushDownFilter* filter : in_parent->GetFilters())
            {
                QUARN_ASSERT(filter);
                // A filter that was already pushed down must not be offered a second time.
                QUARN_ASSERT(!filter->IsPushedDown());
                // The sub-query's own columns mean nothing below its projection, so a filter
                // reading them is rewritten over the select list. One that reads none of them is
                // passed down as the same object.
                if (IsRelationReferenced(in_subQueryNode, filter->GetCondition()))
                {
                    io_owned.push_back(RemoveProjections(statement, in_subQueryNode, selectList, filter));
                    // The pointer stays good when io_owned grows, since growing moves the owners
                    // and not the filters.
                    in_subContainer->AddFilter(io_owned.back().Get());
                }
                else
                {
                    in_subContainer->AddFilter(filter);
                }
            }
        }
        if (nullptr != in_parent->GetSort())
        {
            in_subContainer->SetSort(in_parent->GetSort());
        }
    }

    // Copies a subtree so that it stands on its own: references to relations inside it are turned
    // to their copies, while references to relations outside stay as they were. It works in two
    // passes, as the first must have paired all relations before the second can look any of them
    // up.
    Support::AutoPtr<AENode> ETMaterializerUtils::CloneSubtree(AENode* in_subtree)
    {
        QUARN_ASSERT(in_subtree);
        QUARN_ASSERT(!in_subtree->IsStatement());
        Support::AutoPtr<AENode> copy(in_subtree->Clone());
        // The copy has the shape of the original: walking both side by side
        // pairs each relation with its copy.
        std::map<AERelationalExpr*, AERelationalExpr*> copies;
        // Both walkers must advance together, one step each per round; the assertions on count and
        // node type catch a copy of another shape before wrong pairs are used.
        AETreeWalker original(in_subtree);
        for (AETreeWalker copied(copy.Get()); copied.HasMore();)
        {
            AENode* node = copied.GetNext();
            QUARN_ASSERT(node);
            QUARN_ASSERT(original.HasMore());
            AENode* source = original.GetNext();
            QUARN_ASSERT(source->GetNodeType() == node->GetNodeType());
            if (node->IsRelationalExpr())
            {
                copies[source->GetAsRelationalExpr()] = node->GetAsRelationalExpr();
            }
        }
        // Without a relation inside, no reference can point into the subtree, and the second pass
        // is spared.
        if (copies.empty())
        {
            return copy;
        }
        for (AETreeWalker walker(copy.Get()); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if (AE_NT_VX_COLUMN == node->GetNodeType())
            {
                AEColumn* column = node->GetAsValueExpr()->GetAsColumn();
                auto found = copies.find(column->GetNamedRelationalExpr());
                // A relation missing from the map lies outside the subtree, so the column keeps
                // it. The copy must also be a named relation, because a column can be bound to no
                // other kind.
                if ((copies.end() != found) && found->second->IsNamedRelationalExpr())
                {
                    column->SetNamedRelationalExpr(found->second->GetAsNamedRelationalExpr());
                }
            }
            else if (AE_NT_VX_PROXYCOLUMN == node->GetNodeType())
            {
                AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
                // A proxy can refer to any kind of relation, so here being in the map is enough.
                auto found = copies.find(proxy->GetRelationalExpr());
                if (copies.end() != found)
                {
                    proxy->SetRelationalExpr(found->second);
                }
            }
        }
        return copy;
    }

    Support::AutoPtr<AEBooleanExpr> ETMaterializerUtils::CloneBooleanSubtree(AEBooleanExpr* in_subtree)
    {
        Support::AutoPtr<AENode> copy = CloneSubtree(in_subtree);
        // The copy has the class of its source, so it is again a boolean expression; Detach passes
        // it from one owner to the other.
        return Support::AutoPtr<AEBooleanExpr>(copy.Detach()->GetAsBooleanExpr());
    }

    // Binds the childless proxy columns below in_node to an AETree relation. They must belong to
    // in_queryScope and be unbound, so one subtree goes through here once.
    void ETMaterializerUtils::UpdateProxyColRefs(AENode* in_node, AERelationalExpr* in_aeRelExpr,
                                                 AEQueryScope* in_queryScope)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_aeRelExpr);
        for (AETreeWalker walker(in_node); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            // A proxy with a child is left alone, and the walk still goes on into that child.
            if ((AE_NT_VX_PROXYCOLUMN != node->GetNodeType()) || (0 != node->GetChildCount()))
            {
                continue;
            }
            AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
            QUARN_ASSERT(in_queryScope == proxy->GetQueryScopeResolved());
            QUARN_ASSERT(nullptr == proxy->GetRelationalExpr());
            proxy->SetRelationalExpr(in_aeRelExpr);
        }
    }

    // The counterpart for the materialized relation. It checks and sets a different link of the
    // proxy than the AETree overload, so the same proxy may pass through both, once each.
    void ETMaterializerUtils::UpdateProxyColRefs(AENode* in_node, ETRelationalExpr* in_etRelExpr,
                                                 AEQueryScope* in_queryScope)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_etRelExpr);
        for (AETreeWalker walker(in_node); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            if ((AE_NT_VX_PROXYCOLUMN != node->GetNodeType()) || (0 != node->GetChildCount()))
            {
                continue;
            }
            AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
            QUARN_ASSERT(in_queryScope == proxy->GetQueryScopeResolved());
            // A proxy already reading from a materialized relation must not be silently turned to
            // another one.
            QUARN_ASSERT(nullptr == proxy->GetMaterializedRelationalExpr());
            proxy->SetMaterializedRelationalExpr(in_etRelExpr);
        }
    }
}
}
