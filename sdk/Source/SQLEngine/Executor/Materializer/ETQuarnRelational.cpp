// ETQuarnMaterializer: the relational kinds over tables, selections and
// projections, and the value and condition kinds those trees read.
#include "SQLEngine/Materializer/ETQuarnMaterializer.h"

#include <set>
#include <vector>

#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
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
        std::vector<std::unique_ptr<ETPushDownFilter>> own;
        ETMaterializerUtils::SplitFilterForPushDown(in_node->GetSelectCond(), own);
        for (const std::unique_ptr<ETPushDownFilter>& filter : own)
        {
            local.AddFilter(filter.get());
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
