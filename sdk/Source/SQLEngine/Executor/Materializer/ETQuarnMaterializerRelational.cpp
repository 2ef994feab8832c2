// ETQuarnMaterializer: the relational kinds over tables, selections and
// projections, and the value and condition kinds those trees read.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include <set>
#include <vector>

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Value/ETBooleanValueExpr.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Boolean/ETComparison.h"
#include "SQLEngine/ETree/Relational/ETCorrelatedProbe.h"
#include "SQLEngine/ETree/ETCustomOperatorProvider.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIHasherFactory.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/ETree/Value/ETDefault.h"
#include "SQLEngine/ETree/Relational/ETDummyTable.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Boolean/ETNullPredicate.h"
#include "SQLEngine/ETree/Boolean/ETOr.h"
#include "SQLEngine/Materializer/ETOrChain.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/ETree/Relational/ETProject.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/Materializer/ETTableMaterializer.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The execution node a relational node was materialized as, as the
    /// algebraic tree records it (always through the relational base).
    void Record(AERelationalExpr* in_node, ETRelationalExpr* in_result)
    {
        in_node->SetMaterializedRelationalExpr(static_cast<void*>(in_result));
    }

    /// A chain of one connective (a OR b OR c ..., as deep as it is long) as
    /// a balanced tree of that connective over its other operands, in their
    /// left-to-right order: the connective is associative, and the operands
    /// are still evaluated left to right. The chain is walked with a stack of
    /// its own, so neither building nor evaluating it recurses per term.
    Support::AutoPtr<ETBooleanExpr> MaterializeChain(ETMaterializer* in_materializer, AEBinaryBooleanExpr* in_root,
                                                     const ETOrMaker& in_join)
    {
        const AENodeType connective = in_root->GetNodeType();
        std::vector<AEBooleanExpr*> pending{in_root};
        std::vector<Support::AutoPtr<ETBooleanExpr>> operands;
        while (!pending.empty())
        {
            AEBooleanExpr* node = pending.back();
            pending.pop_back();
            QUARN_ASSERT(node);
            if (connective == node->GetNodeType())
            {
                AEBinaryBooleanExpr* binary = node->GetAsBinaryBooleanExpr();
                pending.push_back(binary->GetRightOperand());
                pending.push_back(binary->GetLeftOperand());
                continue;
            }
            operands.push_back(in_materializer->MaterializeBooleanExpr(node));
        }
        return BuildBalancedOr(std::move(operands), in_join);
    }

    /// The family a key's type hashes in: equal values of two types of one
    /// family compare equal in the compared type and hash equal there. 0: no
    /// key (floating point, binary and long data, intervals and the rest).
    int KeyFamily(const Support::SqlTypeMetadata* in_type)
    {
        if ((nullptr == in_type) || in_type->IsLOBType() || (0 != in_type->GetCustomTypeSubcode()))
        {
            return 0;
        }
        if (in_type->IsIntegerType() || in_type->IsExactNumericType())
        {
            return 1;
        }
        if (in_type->IsAnyCharacterType())
        {
            return 2;
        }
        if (in_type->IsDatetimeType())
        {
            return 3;
        }
        return 0;
    }

    /// A column of the selection's own table, read where it stands.
    bool IsInnerColumn(AEValueExpr* in_value, AERelationalExpr* in_table)
    {
        if (AE_NT_VX_COLUMN != in_value->GetNodeType())
        {
            return false;
        }
        const AEColumn* column = static_cast<AEColumn*>(in_value);
        return !column->GetColumnRefFlag() &&
               (static_cast<AERelationalExpr*>(column->GetNamedRelationalExpr()) == in_table);
    }

    /// A value of the plain operators over columns of one side only: the
    /// table's own (in_outer false) or the enclosing queries' (in_outer
    /// true), at least one column, so that it is one value per row of that
    /// side. Functions, sub-queries, markers and aggregates are left out.
    bool IsKeyValue(AEValueExpr* in_value, AERelationalExpr* in_table, bool in_outer)
    {
        bool hasColumn = false;
        for (AETreeWalker walker(in_value); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            switch (node->GetNodeType())
            {
                case AE_NT_VX_LITERAL:
                case AE_NT_VALUELIST:
                case AE_NT_VX_ADD:
                case AE_NT_VX_SUBTRACT:
                case AE_NT_VX_MULTIPLY:
                case AE_NT_VX_NEGATE:
                    break;
                case AE_NT_VX_COLUMN:
                {
                    AEValueExpr* column = static_cast<AEValueExpr*>(node);
                    if (in_outer ? !static_cast<AEColumn*>(column)->GetColumnRefFlag()
                                 : !IsInnerColumn(column, in_table))
                    {
                        return false;
                    }
                    hasColumn = true;
                    break;
                }
                default:
                    return false;
            }
        }
        return hasColumn;
    }

    /// A conjunct over the table's own columns, literals and the plain
    /// operators only, which gives one answer per row: it may be judged once
    /// per row when the rows are filed.
    bool IsRowFilter(AEBooleanExpr* in_conjunct, AERelationalExpr* in_table)
    {
        for (AETreeWalker walker(in_conjunct); walker.HasMore();)
        {
            AENode* node = walker.GetNext();
            switch (node->GetNodeType())
            {
                case AE_NT_BX_AND:
                case AE_NT_BX_OR:
                case AE_NT_BX_NOT:
                case AE_NT_BX_COMPARISON:
                case AE_NT_BX_NULL:
                case AE_NT_BX_LIKE:
                case AE_NT_BX_IN:
                case AE_NT_BX_BOOLEANTRUE:
                case AE_NT_VX_LITERAL:
                case AE_NT_VX_NULL:
                case AE_NT_VALUELIST:
                case AE_NT_VX_ADD:
                case AE_NT_VX_SUBTRACT:
                case AE_NT_VX_MULTIPLY:
                case AE_NT_VX_DIVIDE:
                case AE_NT_VX_NEGATE:
                    break;
                case AE_NT_VX_COLUMN:
                    if (!IsInnerColumn(static_cast<AEValueExpr*>(node), in_table))
                    {
                        return false;
                    }
                    break;
                default:
                    return false;
            }
        }
        return true;
    }

    /// The sole element of a comparison side, or null for a row value.
    AEValueExpr* SoleValue(AEValueList* in_list)
    {
        if ((nullptr == in_list) || (1 != in_list->GetChildCount()))
        {
            return nullptr;
        }
        return in_list->GetChild(0)->GetAsValueExpr();
    }

    /// A correlated selection over a cached table (a sub-query read again
    /// for every outer row) whose condition ties a column of the table to a
    /// column of an enclosing query by an equality among its conjuncts that
    /// the selection evaluates itself: the table is put under a probe that
    /// delivers only the rows filed under the outer values' hash. Anything
    /// else, and a key of a type that does not hash as it compares, leaves
    /// the operand as it is.
    Support::AutoPtr<ETRelationalExpr> ProbeCorrelatedKeys(ETMaterializer* in_materializer, AESelect* in_node,
                                                           const std::set<AEBooleanExpr*>& in_remaining,
                                                           Support::AutoPtr<ETRelationalExpr> in_operand)
    {
        AERelationalExpr* table = in_node->GetOperand();
        if ((AE_NT_RX_TABLE != table->GetNodeType()) || (ET_NT_CACHED_TABLE != in_operand->GetNodeType()) ||
            !static_cast<ETCachedTable*>(in_operand.Get())->IsCaching())
        {
            return in_operand;
        }
        DSIExtExecutorContext* executor = in_materializer->GetExecutorContext();
        const bool emptyIsNull = executor->GetDataEngineContext()->GetProperty0Flag();
        ETCustomOperatorProvider* provider = in_materializer->GetCustomOperatorProvider();
        std::vector<AEValueExpr*> innerKeys;
        std::vector<AEValueExpr*> outerKeys;
        std::vector<AEComparison*> comparisons;
        std::vector<AEBooleanExpr*> filters;
        std::vector<AEBooleanExpr*> pending{in_node->GetSelectCond()};
        while (!pending.empty())
        {
            AEBooleanExpr* node = pending.back();
            pending.pop_back();
            if (AE_NT_BX_AND == node->GetNodeType())
            {
                AEBinaryBooleanExpr* conjunction = node->GetAsBinaryBooleanExpr();
                pending.push_back(conjunction->GetRightOperand());
                pending.push_back(conjunction->GetLeftOperand());
                continue;
            }
            if (0 == in_remaining.count(node))
            {
                continue;
            }
            if (IsRowFilter(node, table))
            {
                filters.push_back(node);
                continue;
            }
            if (AE_NT_BX_COMPARISON != node->GetNodeType())
            {
                continue;
            }
            AEComparison* comparison = static_cast<AEComparison*>(node);
            if (QR_COMP_EQ != comparison->GetComparisonType())
            {
                continue;
            }
            AEValueExpr* left = SoleValue(comparison->GetLeftOperand());
            AEValueExpr* right = SoleValue(comparison->GetRightOperand());
            if ((nullptr == left) || (nullptr == right))
            {
                continue;
            }
            AEValueExpr* inner = nullptr;
            AEValueExpr* outer = nullptr;
            if (IsKeyValue(left, table, false) && IsKeyValue(right, table, true))
            {
                inner = left;
                outer = right;
            }
            else if (IsKeyValue(right, table, false) && IsKeyValue(left, table, true))
            {
                inner = right;
                outer = left;
            }
            else
            {
                continue;
            }
            const Support::SqlTypeMetadata* type = comparison->GetMetadata();
            const int family = KeyFamily(type);
            if ((0 == family) || (family != KeyFamily(inner->GetMetadata())) ||
                (family != KeyFamily(outer->GetMetadata())))
            {
                continue;
            }
            if ((3 == family) && ((type->GetTDWType() != inner->GetMetadata()->GetTDWType()) ||
                                  (type->GetTDWType() != outer->GetMetadata()->GetTDWType())))
            {
                continue;
            }
            if ((2 == family) && emptyIsNull)
            {
                // An empty text then stands for NULL and equals it.
                continue;
            }
            if (nullptr != provider)
            {
                Support::AutoPtr<ETComparisonFunctor> custom;
                provider->CreateComparisonFunctor(custom, QR_COMP_EQ, type, comparison->GetColumnMetadata());
                if (!custom.IsNull() || !provider->GetCustomComparator(QR_COMP_EQ, type, comparison->GetColumnMetadata()).IsNull())
                {
                    // The data engine compares these values its own way.
                    continue;
                }
            }
            innerKeys.push_back(inner);
            outerKeys.push_back(outer);
            comparisons.push_back(comparison);
        }
        if (comparisons.empty())
        {
            return in_operand;
        }
        std::vector<ETCorrelatedProbe::Key> keys;
        Support::AutoPtr<ETValueList> innerList(new ETValueList());
        Support::AutoPtr<ETValueList> outerList(new ETValueList());
        Support::IWarningListener* listener = executor->GetWarningListener();
        DSI::IConnection* connection = in_materializer->GetParentConnection();
        for (size_t i = 0; i < comparisons.size(); ++i)
        {
            const Support::SqlTypeMetadata* type = comparisons[i]->GetMetadata();
            const DSI::DSIColumnMetadata* column = comparisons[i]->GetColumnMetadata();
            DSI::DSIColumn keyColumn(Support::AutoPtr<Support::SqlTypeMetadata>(type->Clone()),
                                     Support::AutoPtr<DSI::DSIColumnMetadata>(column->Clone()));
            ETCorrelatedProbe::Key key;
            DSI::DSIHasherFactory::CreateHasher(key.m_hasher, &keyColumn, static_cast<quarn_uint32>(0x5bd1e995u + i));
            if (key.m_hasher.IsNull())
            {
                return in_operand;
            }
            key.m_type.Reset(type->Clone());
            keys.push_back(std::move(key));
            Support::AutoPtr<ETValueExpr> inner = in_materializer->MaterializeValueExpr(innerKeys[i]);
            Support::AutoPtr<ETValueExpr> outer = in_materializer->MaterializeValueExpr(outerKeys[i]);
            ETMaterializerUtils::AddConversionNode(innerKeys[i], type, inner, listener, false, connection);
            ETMaterializerUtils::AddConversionNode(outerKeys[i], type, outer, listener, false, connection);
            innerList->AppendNode(Support::SharedPtr<ETValueExpr>(inner.Detach()));
            outerList->AppendNode(Support::SharedPtr<ETValueExpr>(outer.Detach()));
        }
        std::vector<Support::AutoPtr<ETBooleanExpr>> filterNodes;
        for (AEBooleanExpr* filter : filters)
        {
            filterNodes.push_back(in_materializer->MaterializeBooleanExpr(filter));
        }
        Support::AutoPtr<ETBooleanExpr> filter;
        for (Support::AutoPtr<ETBooleanExpr>& node : filterNodes)
        {
            filter = filter.IsNull() ? std::move(node)
                                     : Support::AutoPtr<ETBooleanExpr>(new ETAnd(std::move(filter), std::move(node)));
        }
        Support::AutoPtr<ETCachedTable> cached(static_cast<ETCachedTable*>(in_operand.Detach()));
        return Support::AutoPtr<ETRelationalExpr>(new ETCorrelatedProbe(std::move(cached), std::move(innerList),
                                                                        std::move(outerList), std::move(keys),
                                                                        std::move(filter), executor->GetCancelFlag(),
                                                                        DSI::MemoryManager::GetInstance(),
                                                                        executor->GetDataEngineContext()->GetMemoryContext()));
    }
}

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeTable(AETable* in_node,
                                                                             IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        ETTableMaterializer materializer(this);
        return materializer.Materialize(in_node, in_container);
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeSelect(AESelect* in_node,
                                                                              IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        ETPushDownContainer local(in_container);
        if (nullptr != in_container)
        {
            if (nullptr != in_container->GetSort())
            {
                local.SetSort(in_container->GetSort());
            }
            ETMaterializerUtils::InheritFilters(in_container, &local);
        }
        std::vector<Support::AutoPtr<ETPushDownFilter>> own;
        ETMaterializerUtils::SplitFilterForPushDown(in_node->GetSelectCond(), own);
        for (const Support::AutoPtr<ETPushDownFilter>& filter : own)
        {
            local.AddFilter(filter.Get());
        }
        Support::AutoPtr<ETRelationalExpr> operand = MaterializeRelationalExpr(in_node->GetOperand(), &local);
        std::set<AEBooleanExpr*> remaining;
        for (ETPushDownFilter* filter : local.GetFilters())
        {
            if (!filter->IsPushedDown())
            {
                remaining.insert(filter->GetCondition());
            }
        }
        Support::AutoPtr<ETRelationalExpr> result;
        if (remaining.empty())
        {
            result = std::move(operand);
        }
        else
        {
            // The parent's conjuncts are not in this node's condition: they
            // stay with the parent, which sees them still unmarked.
            Support::AutoPtr<ETBooleanExpr> condition = MaterializeBooleanExpr(in_node->GetSelectCond(), remaining);
            operand = ProbeCorrelatedKeys(this, in_node, remaining, std::move(operand));
            result.Reset(
                new ETSelect(std::move(operand), std::move(condition), GetExecutorContext()->GetCancelFlag()));
        }
        Record(in_node, result.Get());
        return result;
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeProject(AEProject* in_node,
                                                                               IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        // The parent's filters pass through; the order asked of the
        // projection is not handed below it.
        ETPushDownContainer local(in_container);
        ETMaterializerUtils::InheritFilters(in_container, &local);
        Support::AutoPtr<ETRelationalExpr> operand = MaterializeRelationalExpr(in_node->GetOperand(), &local);
        Support::AutoPtr<ETValueList> values = MaterializeValueList(in_node->GetProjectionList());
        Support::AutoPtr<ETRelationalExpr> result(
            new ETProject(std::move(operand), std::move(values), in_node->GetProjectionList()));
        Record(in_node, result.Get());
        return result;
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeDummyTable(AEDummyTable* in_node,
                                                                                  IPushDownContainer*)
    {
        QUARN_ASSERT(in_node);
        return Support::AutoPtr<ETRelationalExpr>(new ETDummyTable());
    }

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeBooleanTrue(AEBooleanTrue* in_node)
    {
        QUARN_ASSERT(in_node);
        return Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue());
    }

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeAnd(AEAnd* in_node)
    {
        QUARN_ASSERT(in_node);
        return MaterializeChain(this, in_node, [](Support::AutoPtr<ETBooleanExpr> in_left,
                                                  Support::AutoPtr<ETBooleanExpr> in_right) {
            return Support::AutoPtr<ETBooleanExpr>(new ETAnd(std::move(in_left), std::move(in_right)));
        });
    }

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeOr(AEOr* in_node)
    {
        QUARN_ASSERT(in_node);
        return MaterializeChain(this, in_node, [](Support::AutoPtr<ETBooleanExpr> in_left,
                                                  Support::AutoPtr<ETBooleanExpr> in_right) {
            return Support::AutoPtr<ETBooleanExpr>(new ETOr(std::move(in_left), std::move(in_right)));
        });
    }

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeNot(AENot* in_node)
    {
        QUARN_ASSERT(in_node);
        return Support::AutoPtr<ETBooleanExpr>(new ETNot(MaterializeBooleanExpr(in_node->GetOperand())));
    }

    Support::AutoPtr<ETBooleanExpr> ETQuarnMaterializer::MaterializeNullPredicate(AENullPredicate* in_node)
    {
        QUARN_ASSERT(in_node);
        AEValueList* operand = in_node->GetOperand();
        if (1 != operand->GetChildCount())
        {
            // A row value tested for NULL is not executed.
            AE_THROW_INVALID_AET();
        }
        Support::AutoPtr<ETValueExpr> value = MaterializeValueExpr(operand->GetChild(0)->GetAsValueExpr());
        return Support::AutoPtr<ETBooleanExpr>(
            new ETNullPredicate(in_node->GetMetadata(), Support::SharedPtr<ETValueExpr>(value.Detach()),
                                GetExecutorContext()->GetDataEngineContext()->GetProperty0Flag()));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeColumn(AEColumn* in_node)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT((nullptr != in_node->GetNamedRelationalExpr()) || (nullptr != in_node->GetMaterializedRelationalExpr()));
        QUARN_ASSERT(QR_INVALID_COLUMN_NUMBER != in_node->GetColumnNum());
        void* relation = in_node->GetMaterializedRelationalExpr();
        if ((nullptr == relation) && (nullptr != in_node->GetNamedRelationalExpr()))
        {
            relation = in_node->GetNamedRelationalExpr()->GetMaterializedRelationalExpr();
        }
        if (nullptr == relation)
        {
            QR_THROW_LOGIC_ERROR();
        }
        return Support::AutoPtr<ETValueExpr>(
            new ETColumnRef(static_cast<ETRelationalExpr*>(relation), in_node->GetColumnNum(), false));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeProxyColumn(AEProxyColumn* in_node)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT((nullptr != in_node->GetMaterializedRelationalExpr()) || (nullptr != in_node->GetRelationalExpr()));
        ETRelationalExpr* relation = in_node->GetMaterializedRelationalExpr();
        if ((nullptr == relation) && (nullptr != in_node->GetRelationalExpr()))
        {
            relation = static_cast<ETRelationalExpr*>(in_node->GetRelationalExpr()->GetMaterializedRelationalExpr());
        }
        if (nullptr == relation)
        {
            QR_THROW_LOGIC_ERROR();
        }
        return Support::AutoPtr<ETValueExpr>(new ETColumnRef(relation, in_node->GetColumnNum(), false));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeNull(AENull* in_node)
    {
        QUARN_ASSERT(in_node);
        return Support::AutoPtr<ETValueExpr>(new ETNull());
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeDefault(AEDefault* in_node)
    {
        QUARN_ASSERT(in_node);
        return Support::AutoPtr<ETValueExpr>(new ETDefault());
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeParameter(AEParameter* in_node)
    {
        QUARN_ASSERT(in_node);
        if (0xFFFF == in_node->GetIndex())
        {
            return Support::AutoPtr<ETValueExpr>(new ETDefault());
        }
        AEStatement* statement = GetExecutorContext()->GetCurrentlyMaterializingStatement();
        QUARN_ASSERT(statement);
        return Support::AutoPtr<ETValueExpr>(new ETParameter(statement->GetOrCreateParameterData(in_node)));
    }

    Support::AutoPtr<ETValueExpr> ETQuarnMaterializer::MaterializeBooleanValue(AEBooleanValueExpr* in_node)
    {
        QUARN_ASSERT(in_node);
        return Support::AutoPtr<ETValueExpr>(new ETBooleanValueExpr(MaterializeBooleanExpr(in_node->GetBooleanExpr())));
    }
}
}
