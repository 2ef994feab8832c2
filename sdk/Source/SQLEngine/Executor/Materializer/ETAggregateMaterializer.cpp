// The choice and construction of the grouping operator of an aggregate.
#include "SQLEngine/Materializer/ETAggregateMaterializer.h"

#include <vector>

#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/IConnection.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AEColumnInfo.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QREngineStage.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtSortKeyGetterFactory.h"
#include "SQLEngine/ETree/Relational/ETAggregation.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// A statement that would need a column number past the 16-bit range.
    [[noreturn]] void ThrowTooManyColumns()
    {
        // The message carries the limit itself, QR_MAX_COLUMN_NUMBER, as its one parameter.
        QR_THROW(QRSqlEngineException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"MaxColumnsInAggregationExceeded"),
                                      Support::LocalizableStringVecBuilder(1)
                                          .AddParameter(Support::NumberConverter::ConvertUInt32ToWString(QR_MAX_COLUMN_NUMBER))
                                          .GetParameters()));
    }

    // Appends the expression to the projection and returns a proxy that refers to it by its
    // position there. The list and the proxy both hold the expression through shared pointers.
    Support::SharedPtr<AEValueExpr> CreateProxyExpr(AEValueList* io_projList, Support::SharedPtr<AEValueExpr> in_valueExpr,
                                                    AEQueryScope* in_queryScope)
    {
        QUARN_ASSERT(io_projList);
        QUARN_ASSERT(!in_valueExpr.IsNull());
        QUARN_ASSERT(in_queryScope);
        // The test comes before the append, so it uses >= where the checks in Materialize use >.
        // It also keeps the index within range for the 16-bit cast below.
        if (io_projList->GetChildCount() >= QR_MAX_COLUMN_NUMBER)
        {
            ThrowTooManyColumns();
        }
        const quarn_uint32 index = io_projList->AddNode(in_valueExpr);
        return Support::SharedPtr<AEValueExpr>(
            new AEProxyColumn(in_valueExpr, in_queryScope, nullptr, static_cast<quarn_uint16>(index)));
    }

    /// The projection below a grouped aggregate: the grouping expressions
    /// (first in the aggregate list, so columns 0 to n-1), then the
    /// arguments of the aggregate functions; the list entries and the
    /// function operands become proxies for those columns.
    Support::AutoPtr<AEValueList> CreateProjListFromAggrList(AEValueList* io_aggrList, AEQueryScope* in_groupQs)
    {
        QUARN_ASSERT(io_aggrList);
        QUARN_ASSERT(in_groupQs);
        Support::AutoPtr<AEValueList> projList(new AEValueList());
        // For GROUP BY a, b with SUM(c) the list a, b, SUM(c) yields the projection a, b, c as
        // columns 0, 1 and 2, and the list itself becomes proxy 0, proxy 1, SUM(proxy 2). The list
        // keeps its length and order; entries are only replaced in place.
        for (quarn_uint32 i = 0; i < io_aggrList->GetChildCount(); ++i)
        {
            AENode* node = io_aggrList->GetChild(i);
            QUARN_ASSERT(node);
            AEValueExpr* expr = node->GetAsValueExpr();
            switch (expr->GetNodeType())
            {
                case AE_NT_VX_AGGR_FN:
                {
                    AEAggrFunction* fn = static_cast<AEAggrFunction*>(expr);
                    // A function for which no unique query scope is found keeps its operand as it
                    // is and adds no column to the projection.
                    if (nullptr == AESemantics::FindUniqueQueryScope(fn, true))
                    {
                        break;
                    }
                    // The function has no operand between this call and SetOperand. The operand
                    // has to be taken out first because the projection becomes its new home.
                    Support::SharedPtr<AEValueExpr> operand = fn->TakeOperand();
                    fn->SetOperand(CreateProxyExpr(projList.Get(), std::move(operand), in_groupQs));
                    break;
                }
                case AE_NT_VX_COUNTSTAR:
                case AE_NT_VX_CUSTOM_AGGR_FN:
                    // COUNT(*) reads nothing; a data source's own aggregate
                    // is refused when it is materialized.
                    break;
                default:
                {
                    // A null scope is accepted, so a grouping expression tied to no query block
                    // still gets its column. Skipping it would shift the later keys away from
                    // positions 0 to n-1.
                    AEQueryScope* scope = AESemantics::FindUniqueQueryScope(expr, true);
                    if ((nullptr != scope) && (in_groupQs != scope))
                    {
                        // A grouping expression over an outer query block.
                        QR_THROW_LOGIC_ERROR();
                    }
                    // The expression is held here and added to the projection before ReplaceNode
                    // overwrites its slot, so it stays alive when the aggregate list lets go of
                    // it.
                    Support::SharedPtr<AEValueExpr> keep(expr);
                    Support::SharedPtr<AEValueExpr> proxy = CreateProxyExpr(projList.Get(), keep, in_groupQs);
                    io_aggrList->ReplaceNode(i, std::move(proxy));
                    break;
                }
            }
        }
        return projList;
    }

    /// No key column of a long-data type.
    bool GroupKeysAreSortable(AEAggregate* in_node)
    {
        // Column i of the operand is read as grouping key i. This holds only once the projection
        // from CreateProjListFromAggrList is below the node, so the function must not be called on
        // the original operand.
        AERelationalExpr* operand = in_node->GetOperand();
        const quarn_uint32 count = in_node->GetGroupingList()->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            const quarn_int16 type = operand->GetColumn(static_cast<quarn_uint16>(i))->GetMetadata()->GetSqlType();
            if ((SQL_LONGVARCHAR == type) || (SQL_WLONGVARCHAR == type) || (SQL_LONGVARBINARY == type))
            {
                return false;
            }
        }
        return true;
    }

    // One DISTINCT function is enough to return true: for SUM(a), COUNT(DISTINCT b) the loop stops
    // at the second entry. Materialize then takes the sorting path for the whole aggregate.
    bool HasDistinctAggregate(AEValueList* in_aggrList)
    {
        for (quarn_uint32 i = 0; i < in_aggrList->GetChildCount(); ++i)
        {
            AENode* node = in_aggrList->GetChild(i);
            if ((AE_NT_VX_AGGR_FN == node->GetNodeType()) &&
                (QR_SQ_DISTINCT == static_cast<AEAggrFunction*>(node)->GetSetQuantifier()))
            {
                return true;
            }
        }
        return false;
    }
}

    ETAggregateMaterializer::ETAggregateMaterializer(ETMaterializer* in_materializer,
                                                     IPushDownContainer* in_pushDownContainer) :
        m_materializer(in_materializer), m_pushDownContainer(in_pushDownContainer)
    {
        // The other methods use the materializer without testing it, so null is refused here. Both
        // pointers are held without ownership and must outlive this object.
        if (nullptr == m_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    Support::AutoPtr<ETRelationalExpr> ETAggregateMaterializer::DoMaterialize(AERelationalExpr* in_node)
    {
        // Each operand gets its own container, built on the one given to the constructor. It lives
        // on the stack and is gone when this call returns.
        ETPushDownContainer container(m_pushDownContainer);
        return m_materializer->MaterializeRelationalExpr(in_node, &container);
    }

    Support::AutoPtr<ETValueList> ETAggregateMaterializer::DoMaterialize(AEValueList* in_list)
    {
        return m_materializer->MaterializeValueList(in_list);
    }

    // Picks one of three forms: a plain aggregation when there is no grouping list, a hash
    // aggregation when the functions and keys permit it, and otherwise an aggregation over sorted
    // input. The grouped forms rewrite in_node, replacing its operand and the entries of its
    // aggregate list, so the node can't be materialized a second time from its original shape.
    Support::AutoPtr<ETRelationalExpr> ETAggregateMaterializer::Materialize(AEAggregate* in_node)
    {
        QUARN_ASSERT(in_node);
        DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
        QUARN_ASSERT(context);
        // Every output column and every projected column needs a column
        // number of its own.
        if (in_node->GetAggregateList()->GetChildCount() > QR_MAX_COLUMN_NUMBER)
        {
            ThrowTooManyColumns();
        }
        Support::AutoPtr<ETRelationalExpr> result;
        if (!in_node->HasGroupingList())
        {
            // Without grouping no projection is put in between: the functions keep their own
            // operands and work directly on the rows of the operand.
            Support::AutoPtr<ETRelationalExpr> operand = DoMaterialize(in_node->GetOperand());
            Support::AutoPtr<ETValueList> aggregates = DoMaterialize(in_node->GetAggregateList());
            result.Reset(new ETAggregation(std::move(operand), std::move(aggregates), in_node->GetAggregateList(),
                                           context->GetCancelFlag(), false));
        }
        else
        {
            if (in_node->GetGroupingList()->GetChildCount() > QR_MAX_COLUMN_NUMBER)
            {
                ThrowTooManyColumns();
            }
            // The DISTINCT test comes first and makes the key checks unnecessary when it succeeds.
            // SELECT a, COUNT(DISTINCT b) GROUP BY a is sorted even if a could be hashed. Both
            // tests must run before either Create method, since those rewrite the node.
            if (!HasDistinctAggregate(in_node->GetAggregateList()) && GroupKeysAllowHashAggregation(in_node))
            {
                result = CreateETHashAggregation(in_node);
            }
            else
            {
                result = CreateETAggregation(in_node);
            }
        }
        QUARN_ASSERT(!result.IsNull());
        // The node records a plain pointer while ownership goes to the caller, so the record is
        // valid only as long as the caller keeps the returned operator.
        in_node->SetMaterializedRelationalExpr(static_cast<void*>(result.Get()));
        return result;
    }

    // Every key has to pass two tests, one on its SQL type and one on whether a sort key can be
    // used for it; the first failure sends the aggregate to the sorting path.
    bool ETAggregateMaterializer::GroupKeysAllowHashAggregation(AEAggregate* in_node)
    {
        QUARN_ASSERT(in_node);
        DSIExtDataEngineContext* engine = m_materializer->GetExecutorContext()->GetDataEngineContext();
        DSIExtEngineServices* services = (nullptr == engine) ? nullptr : engine->GetEngineServices();
        DSI::IConnection* connection = m_materializer->GetParentConnection();
        // The local defaults serve when there is no engine context or no services object. Each is
        // replaced separately, so a data source may supply its own type checker and still use the
        // default factory, or the reverse.
        DSIExtHashAggregationTypeChecker defaultChecker(connection);
        DSIExtHashAggregationTypeChecker* checker = &defaultChecker;
        DSIExtSortKeyGetterFactory defaultFactory;
        DSIExtSortKeyGetterFactory* factory = &defaultFactory;
        if (nullptr != services)
        {
            if (nullptr != services->GetHashAggregationTypeChecker())
            {
                checker = services->GetHashAggregationTypeChecker();
            }
            if (nullptr != services->GetSortKeyGetterFactory())
            {
                factory = services->GetSortKeyGetterFactory();
            }
        }
        AEValueList* grouping = in_node->GetGroupingList();
        for (quarn_uint32 i = 0; i < grouping->GetChildCount(); ++i)
        {
            // The original grouping expressions are examined here, because the projection and its
            // proxies do not exist yet.
            AEValueExpr* expr = grouping->GetChild(i)->GetAsValueExpr();
            if (!checker->CanHashAggregate(expr->GetMetadata()->GetSqlType()))
            {
                return false;
            }
            if (!factory->IsSortKeyUsable(0, expr))
            {
                Support::ILogger* log = m_materializer->GetLog();
                QUARN_LOG_DEBUG(log, "Quarn::SQLEngine", "ETAggregateMaterializer", "GroupKeysAllowHashAggregation", "%s",
                                "Hash Aggregation disabled due to sort key not meeting requirements on the column");
                if (nullptr != log)
                {
                    expr->LogColumn(log);
                }
                return false;
            }
        }
        return true;
    }

    // Offers the operand to the data engine and puts the engine's relation in its place if one
    // comes back; otherwise the node is left as it was. Callers must read GetOperand again
    // afterwards, as a pointer taken earlier may refer to the replaced operand.
    void ETAggregateMaterializer::Passdown(AEAggregate* in_node, bool in_operandWasTable)
    {
        DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
        // The flag has to come from the caller: by now the operand is a projection or a sort, so
        // its node type no longer tells whether a table was underneath. A long-data key also stops
        // the attempt.
        if (!in_operandWasTable || (nullptr == context->GetOperationHandlerFactory()) || !GroupKeysAreSortable(in_node))
        {
            return;
        }
        AERelationalExprHandler handler(context->GetOperationHandlerFactory());
        Support::AutoPtr<AERelationalExpr> replacement = handler.Passdown(in_node->GetOperand());
        if (!replacement.IsNull())
        {
            in_node->ReplaceNode(std::move(replacement));
            // The statement marked the columns it reads before this passdown;
            // the data engine's relation is new, and the aggregation reads
            // every column of it (keys and arguments).
            AERelationalExpr* operand = in_node->GetOperand();
            const quarn_uint16 count = operand->GetColumnCount();
            for (quarn_uint16 column = 0; column < count; ++column)
            {
                operand->SetDataNeeded(column, true);
            }
        }
    }

    // Puts a projection and a sort below the node, lets the data engine take them over if it can,
    // and wraps the materialized result in an ETDistinctMove on the key columns.
    Support::AutoPtr<ETRelationalExpr> ETAggregateMaterializer::MaterializeAggrInput(AEAggregate* in_node)
    {
        QUARN_ASSERT(in_node);
        AEValueList* aggrList = in_node->GetAggregateList();
        AEQueryScope* scope = in_node->GetQueryScope();
        // Read before TakeOperand, since the node's operand is about to change.
        const bool operandWasTable = (AE_NT_RX_TABLE == in_node->GetOperand()->GetNodeType());
        Support::AutoPtr<AEValueList> projList = CreateProjListFromAggrList(aggrList, scope);
        Support::AutoPtr<AERelationalExpr> project(new AEProject(in_node->TakeOperand(), std::move(projList)));
        const quarn_uint32 keyCount = in_node->GetGroupingList()->GetChildCount();
        std::vector<quarn_uint16> keys;
        Support::AutoPtr<AESortSpecs> specs(new AESortSpecs());
        // The keys are projected columns 0 to keyCount - 1, so two grouping expressions give keys
        // 0 and 1, both ascending. Sorting on all of them brings equal keys together: 2, 1, 2
        // arrives as 1, 2, 2, and each group is one unbroken run of rows.
        for (quarn_uint32 i = 0; i < keyCount; ++i)
        {
            keys.push_back(static_cast<quarn_uint16>(i));
            AESortSpec spec;
            spec.m_column = static_cast<quarn_uint16>(i);
            spec.m_isAscending = true;
            specs->push_back(spec);
        }
        in_node->SetOperand(Support::AutoPtr<AERelationalExpr>(new AESort(std::move(project), std::move(specs), 0)));
        DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
        QUARN_ASSERT(context);
        QUARN_ASSERT(context->GetDataEngineContext());
        // Taken from the operand built above, before Passdown may exchange it for a relation of
        // the data engine.
        const bool sortable = GroupKeysAreSortable(in_node);
        Passdown(in_node, operandWasTable);

        AERelationalExpr* operand = in_node->GetOperand();
        Support::AutoPtr<ETRelationalExpr> etOperand = DoMaterialize(operand);
        // Passdown may have changed the operand, so the proxies are pointed at the current one.
        ETMaterializerUtils::UpdateProxyColRefs(aggrList, operand, scope);
        Support::AutoPtr<DSI::DSIResultSetColumns> keyColumns = AEMetadataUtils::CreateColumnsFromIndexes(operand, keys);
        return Support::AutoPtr<ETRelationalExpr>(new ETDistinctMove(std::move(etOperand),
                                                                     std::move(keyColumns),
                                                                     keys, context->GetDataEngineContext(), sortable));
    }

    // Builds the sorted form, in which the aggregation takes its rows from the ETDistinctMove made
    // by MaterializeAggrInput.
    Support::AutoPtr<ETRelationalExpr> ETAggregateMaterializer::CreateETAggregation(AEAggregate* in_node)
    {
        Support::AutoPtr<ETRelationalExpr> input = MaterializeAggrInput(in_node);
        AEValueList* aggrList = in_node->GetAggregateList();
        QUARN_ASSERT(aggrList);
        // The cast relies on MaterializeAggrInput returning an ETDistinctMove in every case. The
        // plain pointer is taken before input is moved away and stays usable because the
        // aggregation then owns the object.
        ETDistinctMove* move = static_cast<ETDistinctMove*>(input.Get());
        // The proxies were last tied to the operand below the move. They are now tied to the move
        // itself, and this must precede the materialization of the aggregates, which is done from
        // those proxies.
        ETMaterializerUtils::UpdateProxyColRefs(aggrList, input.Get(), in_node->GetQueryScope());
        Support::AutoPtr<ETValueList> aggregates = DoMaterialize(aggrList);
        Support::AutoPtr<ETAggregation> aggregation(
            new ETAggregation(std::move(input), std::move(aggregates), aggrList,
                              m_materializer->GetExecutorContext()->GetCancelFlag(), true));
        // The listener belongs to the aggregation, so the link can be made only after both
        // operators exist.
        move->SetRowListener(aggregation->GetRowListener());
        return aggregation;
    }

    // Builds the hash form: the same projection as in the sorted form but no AESort above it,
    // since groups are not formed from neighbouring rows.
    Support::AutoPtr<ETRelationalExpr> ETAggregateMaterializer::CreateETHashAggregation(AEAggregate* in_node)
    {
        AEValueList* aggrList = in_node->GetAggregateList();
        AEQueryScope* scope = in_node->GetQueryScope();
        const bool operandWasTable = (AE_NT_RX_TABLE == in_node->GetOperand()->GetNodeType());
        Support::AutoPtr<AEValueList> projList = CreateProjListFromAggrList(aggrList, scope);
        const quarn_uint32 keyCount = in_node->GetGroupingList()->GetChildCount();
        // The operator is told only how many keys there are, so the leading keyCount columns of
        // the projection must be the keys.
        QUARN_ASSERT(projList->GetChildCount() >= keyCount);
        Support::AutoPtr<AERelationalExpr> project(new AEProject(in_node->TakeOperand(), std::move(projList)));
        in_node->SetOperand(std::move(project));
        Passdown(in_node, operandWasTable);

        AERelationalExpr* operand = in_node->GetOperand();
        // This follows Passdown, which may have replaced the projection, and comes before the
        // aggregates are materialized from the proxies.
        ETMaterializerUtils::UpdateProxyColRefs(aggrList, operand, scope);
        Support::AutoPtr<ETRelationalExpr> etOperand = DoMaterialize(operand);
        Support::AutoPtr<ETValueList> aggregates = DoMaterialize(aggrList);
        // Metadata is made for the whole operand, keys and function arguments alike, whereas the
        // sorted form describes the key columns alone.
        Support::AutoPtr<DSI::DSIResultSetColumns> columns = AEMetadataUtils::CreateRelationalColumnMetadata(operand);
        DSIExtExecutorContext* context = m_materializer->GetExecutorContext();
        // The key count fits the 16-bit cast because Materialize has already refused a grouping
        // list longer than QR_MAX_COLUMN_NUMBER.
        return Support::AutoPtr<ETRelationalExpr>(new ETHashAggregation(
            std::move(etOperand), std::move(aggregates), aggrList, std::move(columns),
            context->GetCancelFlag(), context->GetDataEngineContext(), static_cast<quarn_uint16>(keyCount)));
    }
}
}
