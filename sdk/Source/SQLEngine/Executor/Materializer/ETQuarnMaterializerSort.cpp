// ETQuarnMaterializer: the kinds whose result depends on row order (ORDER BY,
// DISTINCT, UNION, TOP) and the VALUES tables. A node that needs an order
// first adopts a compatible order the node above asked for, makes one sort,
// and reports the order it delivers to the node above, which then makes no
// sort of its own. Duplicates are removed by sorting on every column.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include <set>
#include <utility>
#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AETopNSort.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETRelationalConvert.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/ETTableConstructor.h"
#include "SQLEngine/ETree/Relational/ETTop.h"
#include "SQLEngine/ETree/Relational/ETUnionAll.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    void RecordOrdered(AERelationalExpr* in_node, ETRelationalExpr* in_result)
    {
        in_node->SetMaterializedRelationalExpr(static_cast<void*>(in_result));
    }

    bool HasDuplicateKeys(const ETSortSpecs& in_specs)
    {
        std::set<quarn_uint16> seen;
        for (const AESortSpec& spec : in_specs)
        {
            if (!seen.insert(spec.m_column).second)
            {
                return true;
            }
        }
        return false;
    }

    Support::AutoPtr<DSI::IColumns> ColumnsOf(AEQueryOperation* in_operation)
    {
        return AEMetadataUtils::CreateRelationalColumnMetadata(in_operation);
    }

    Support::AutoPtr<ETRelationalExpr> MaterializeUnionAllHelper(ETMaterializer* in_materializer,
                                                                 IPushDownContainer* in_container, AEUnion* in_union)
    {
        // Neither filters nor orders pass through a union; only the
        // dependencies of its operands travel up.
        ETPushDownContainer leftContainer(in_container);
        ETPushDownContainer rightContainer(in_container);
        Support::AutoPtr<ETRelationalExpr> left =
            in_materializer->MaterializeRelationalExpr(in_union->GetLeftOperand(), &leftContainer);
        Support::AutoPtr<ETRelationalExpr> right =
            in_materializer->MaterializeRelationalExpr(in_union->GetRightOperand(), &rightContainer);

        std::vector<const Support::SqlTypeMetadata*> types;
        const quarn_uint16 count = in_union->GetColumnCount();
        types.reserve(count);
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            types.push_back(in_union->GetColumn(column)->GetMetadata());
        }
        Support::IWarningListener* listener = in_materializer->GetExecutorContext()->GetWarningListener();
        // A set operation's inputs are brought to its columns' types as
        // arithmetic results are held to theirs: an exact value of more
        // fraction digits than the column's scale is rounded.
        for (auto [operand, relation] : {std::pair{in_union->GetLeftOperand(), &left},
                                         std::pair{in_union->GetRightOperand(), &right}})
        {
            const ETRelationalExpr* before = relation->Get();
            ETMaterializerUtils::AddConversionNode(types, operand, *relation, listener, false,
                                                   in_materializer->GetParentConnection());
            if (before != relation->Get())
            {
                static_cast<ETRelationalConvert*>(relation->Get())->RoundExactToScale();
            }
        }
        return Support::AutoPtr<ETRelationalExpr>(new ETUnionAll(std::move(left), std::move(right), ColumnsOf(in_union)));
    }

    /// The relation materialized so that its rows come out in the order of
    /// io_specs, which may change: it takes the order the parent asks for
    /// when io_specs leads it, and every column when it came in empty.
    Support::AutoPtr<ETRelationalExpr> MaterializeSortHelper(ETMaterializer* in_materializer,
                                                             IPushDownContainer* in_container,
                                                             AERelationalExpr* in_relationToSort, ETSortSpecs& io_specs,
                                                             quarn_uint16 in_restrictedColCount, bool in_isUnion)
    {
        const bool wasEmpty = io_specs.empty();
        RemoveDuplicateSortKeys(io_specs);

        ETPushDownContainer local(in_container);
        IPushDownSort* parentSort = (nullptr != in_container) ? in_container->GetSort() : nullptr;
        if (nullptr != in_container)
        {
            local.AddFilters(in_container->GetFilters().begin(), in_container->GetFilters().end());
            if (nullptr != parentSort)
            {
                const ETSortSpecs& parentSortSpecs = parentSort->GetSortSpecs();
                QUARN_ASSERT(!HasDuplicateKeys(parentSortSpecs));
                if (IsPrefixOf(io_specs, parentSortSpecs))
                {
                    io_specs = parentSortSpecs;
                }
            }
        }

        const quarn_uint16 columnCount = in_relationToSort->GetColumnCount();
        if (wasEmpty)
        {
            for (quarn_uint16 column = 0; column < columnCount; ++column)
            {
                io_specs.push_back(AESortSpec{column, true});
            }
            RemoveDuplicateSortKeys(io_specs);
        }

        ETPushDownSort localSort(io_specs, false, false);
        local.SetSort(&localSort);
        for (quarn_uint16 column = 0; column < columnCount; ++column)
        {
            in_relationToSort->SetDataNeeded(column, true);
        }

        Support::AutoPtr<ETRelationalExpr> relation;
        if (in_isUnion)
        {
            QUARN_ASSERT(AE_NT_RX_UNION == in_relationToSort->GetNodeType());
            AEUnion* unionNode = in_relationToSort->GetAsUnion();
            relation = MaterializeUnionAllHelper(in_materializer, &local, unionNode);
            RecordOrdered(unionNode, relation.Get());
        }
        else
        {
            relation = in_materializer->MaterializeRelationalExpr(in_relationToSort, &local);
        }

        if (localSort.IsSortSatisfied())
        {
            // A sort below already delivers this order.
            const ETSortSpecs* accepted = localSort.GetPushedDownSort();
            QUARN_ASSERT(accepted);
            if ((nullptr != parentSort) && IsPrefixOf(parentSort->GetSortSpecs(), *accepted))
            {
                parentSort->SetPushedDownSort(*accepted);
            }
            return relation;
        }

        if ((nullptr != parentSort) && IsPrefixOf(parentSort->GetSortSpecs(), io_specs))
        {
            parentSort->SetPushedDownSort(io_specs);
        }
        DSIExtExecutorContext* executorContext = in_materializer->GetExecutorContext();
        ETSort* sort = new ETSort(executorContext->GetDataEngineContext(), std::move(relation),
                                  ColumnsOf(in_relationToSort), io_specs, in_restrictedColCount,
                                  executorContext->GetCancelFlag(), executorContext);
        Support::AutoPtr<ETRelationalExpr> result(sort);
        sort->GetCacheInvalidationListener()->RegisterDependencies(local.GetSubtreeDependencies());
        return result;
    }

    /// Duplicate removal over a relation sorted on every column.
    Support::AutoPtr<ETRelationalExpr> MakeDistinct(ETMaterializer* in_materializer, AEQueryOperation* in_node,
                                                    Support::AutoPtr<ETRelationalExpr> in_sorted,
                                                    const ETSortSpecs& in_specs, const char* in_operation)
    {
        if (in_specs.size() != in_node->GetColumnCount())
        {
            QR_THROW_INVALID_OPERATION(in_operation);
        }
        std::vector<quarn_uint16> keys;
        keys.reserve(in_specs.size());
        for (const AESortSpec& spec : in_specs)
        {
            keys.push_back(spec.m_column);
        }
        Support::AutoPtr<DSI::IColumns> keyColumns(AEMetadataUtils::CreateColumnsFromIndexes(in_node, keys).Detach());
        return Support::AutoPtr<ETRelationalExpr>(
            new ETDistinctMove(std::move(in_sorted), std::move(keyColumns), keys,
                               in_materializer->GetExecutorContext()->GetDataEngineContext(), false));
    }

    /// The count (or skip) converted to the type the TOP reads it in.
    Support::SharedPtr<ETValueExpr> MaterializeTopCount(ETMaterializer* in_materializer, AEValueExpr* in_count,
                                                        quarn_int16 in_sqlType)
    {
        Support::AutoPtr<ETValueExpr> count = in_materializer->MaterializeValueExpr(in_count);
        Support::AutoPtr<Support::SqlTypeMetadata> type(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType, false));
        ETMaterializerUtils::AddConversionNode(in_count, type.Get(), count,
                                               in_materializer->GetExecutorContext()->GetWarningListener(), false,
                                               in_materializer->GetParentConnection());
        return Support::SharedPtr<ETValueExpr>(count.Detach());
    }

    Support::AutoPtr<ETRelationalExpr> MaterializeTopHelper(ETMaterializer* in_materializer,
                                                            IPushDownContainer* in_container,
                                                            AERelationalExpr* in_operand, AEValueExpr* in_skip,
                                                            AEValueExpr* in_count, bool in_isPercent,
                                                            const ETSortSpecs* in_specs,
                                                            quarn_uint16 in_restrictedColCount)
    {
        // The parent's filters never pass below a TOP: they would change
        // which rows it counts.
        ETPushDownContainer local(in_container);
        if ((nullptr == in_specs) && (nullptr != in_container) && (nullptr != in_container->GetSort()))
        {
            local.SetSort(in_container->GetSort());
        }
        Support::AutoPtr<ETRelationalExpr> operand;
        if (nullptr == in_specs)
        {
            operand = in_materializer->MaterializeRelationalExpr(in_operand, &local);
        }
        else
        {
            ETSortSpecs specs(*in_specs);
            operand = MaterializeSortHelper(in_materializer, &local, in_operand, specs, in_restrictedColCount, false);
        }

        const std::atomic<bool>* cancelFlag = in_materializer->GetExecutorContext()->GetCancelFlag();
        Support::SharedPtr<ETValueExpr> count =
            MaterializeTopCount(in_materializer, in_count, in_isPercent ? SQL_DOUBLE : SQL_BIGINT);
        if (nullptr != in_skip)
        {
            Support::SharedPtr<ETValueExpr> skip = MaterializeTopCount(in_materializer, in_skip, SQL_BIGINT);
            return Support::AutoPtr<ETRelationalExpr>(
                new ETTop(std::move(operand), std::move(skip), std::move(count), cancelFlag));
        }
        return Support::AutoPtr<ETRelationalExpr>(new ETTop(std::move(operand), std::move(count), in_isPercent, cancelFlag));
    }
}

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeSort(AESort* in_node,
                                                                            IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        ETSortSpecs specs(in_node->GetSortSpecs());
        Support::AutoPtr<ETRelationalExpr> result = MaterializeSortHelper(
            this, in_container, in_node->GetOperand(), specs, in_node->GetRestrictedColCount(), false);
        RecordOrdered(in_node, result.Get());
        return result;
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeDistinct(AEDistinct* in_node,
                                                                                IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        ETSortSpecs specs;
        Support::AutoPtr<ETRelationalExpr> sorted =
            MaterializeSortHelper(this, in_container, in_node->GetOperand(), specs, 0, false);
        Support::AutoPtr<ETRelationalExpr> result = MakeDistinct(this, in_node, std::move(sorted), specs,
                                                                 "MaterializeDistinct");
        RecordOrdered(in_node, result.Get());
        return result;
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeUnion(AEUnion* in_node,
                                                                             IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        Support::AutoPtr<ETRelationalExpr> result;
        if (in_node->IsAll())
        {
            result = MaterializeUnionAllHelper(this, in_container, in_node);
        }
        else
        {
            // The union's own sort is never satisfied from below: its
            // operands get containers without one.
            ETSortSpecs specs;
            Support::AutoPtr<ETRelationalExpr> sorted = MaterializeSortHelper(this, in_container, in_node, specs, 0, true);
            result = MakeDistinct(this, in_node, std::move(sorted), specs, "MaterializeUnion");
        }
        RecordOrdered(in_node, result.Get());
        return result;
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeTop(AETop* in_node,
                                                                           IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        Support::AutoPtr<ETRelationalExpr> result =
            MaterializeTopHelper(this, in_container, in_node->GetOperand(), in_node->GetSkipValueExpr(),
                                 in_node->GetTopValueExpr(), in_node->IsPercent(), nullptr, 0);
        RecordOrdered(in_node, result.Get());
        return result;
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeTopNSort(AETopNSort* in_node,
                                                                               IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        Support::AutoPtr<ETRelationalExpr> result = MaterializeTopHelper(
            this, in_container, in_node->GetOperand(), in_node->GetSkipValueExpr().Get(),
            in_node->GetTopValueExpr().Get(), in_node->IsPercent(), &in_node->GetSortSpecs(),
            in_node->GetRestrictedColCount());
        RecordOrdered(in_node, result.Get());
        return result;
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeTableConstructor(AETableConstructor* in_node,
                                                                                        IPushDownContainer*)
    {
        QUARN_ASSERT(in_node);
        if ((0 == in_node->GetColumnCount()) || (nullptr == in_node->GetOperand()))
        {
            AE_THROW_INVALID_AET();
        }
        ETTableConstructor* table = new ETTableConstructor(ColumnsOf(in_node));
        Support::AutoPtr<ETRelationalExpr> result(table);
        table->AddRow(in_node->GetOperand(), this);
        RecordOrdered(in_node, result.Get());
        return result;
    }

    Support::AutoPtr<ETRelationalExpr> ETQuarnMaterializer::MaterializeInsertionTable(AEInsertionTable* in_node,
                                                                                      IPushDownContainer*)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT((in_node->GetChildCount() >= 1) && (in_node->GetColumnCount() >= 1) &&
                     "(in_node->GetChildCount() >= 1) && (in_node->GetColumnCount() >= 1)");
        ETTableConstructor* table = new ETTableConstructor(ColumnsOf(in_node));
        Support::AutoPtr<ETRelationalExpr> result(table);
        // The rows of an INSERT's VALUES are read by the insert only: nothing
        // above reads through them, so they are not recorded.
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            AEValueList* row = in_node->GetChild(i)->GetAsValueList();
            QUARN_ASSERT(row && "row");
            table->AddRow(row, this);
        }
        return result;
    }
}
}
