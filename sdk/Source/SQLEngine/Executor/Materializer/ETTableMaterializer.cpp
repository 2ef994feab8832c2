// ETTableMaterializer: the node that reads one table: a direct read through
// one of its indexes when the data engine uses indexes and one serves the
// filters pushed down to the table, else a plain or a cached table read.
#include "SQLEngine/Materializer/ETTableMaterializer.h"

#include "DSI/DSIConnProperties.h"
#include "SQLEngine/AETree/AETable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/ETree/ETIndex.h"
#include "SQLEngine/ETree/ETTable.h"
#include "SQLEngine/Materializer/ETIndexUsage.h"
#include "Support/AttributeData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// Index use: tables answer pushed-down filters through their indexes.
    constexpr quarn_int32 INDEX_USE = DSIEXT_DATAENGINE_TABLE_MATERIALIZER;

    /// Table caching: the tables the optimizer marked as read more than once
    /// are cached.
    constexpr quarn_int32 TABLE_CACHING = DSIEXT_DATAENGINE_TABLE_CACHING;

    /// An index that holds every needed column may be read whole when no
    /// filter fits its key.
    constexpr quarn_int32 FULL_INDEX_SCAN = DSIEXT_DATAENGINE_TRY_TABLE_PASSDOWN;


    /// Set only when the value is exactly "Y".
    bool IsExactlyYes(DSIExtDataEngineContext* in_context, quarn_int32 in_key)
    {
        const Support::AttributeData* value = in_context->GetProperty(in_key);
        return (nullptr != value) && (quarn_wstring(u"Y") == value->GetWStringValue());
    }

    bool ShouldCompress(DSIExtDataEngineContext* in_context)
    {
        const Support::AttributeData* value = in_context->GetConnectionProperty(DSI::DSI_CONN_SHOULD_COMPRESS);
        return (nullptr != value) && (0 != value->GetUInt16Value());
    }
}

    ETTableMaterializer::ETTableMaterializer(ETMaterializer* in_materializer) : m_materializer(in_materializer)
    {
        if (nullptr == in_materializer)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    Support::AutoPtr<ETRelationalExpr> ETTableMaterializer::Materialize(AETable* in_node, IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        DSIExtExecutorContext* executor = m_materializer->GetExecutorContext();
        DSIExtDataEngineContext* engine = executor->GetDataEngineContext();
        Support::AutoPtr<ETRelationalExpr> result;
        if (IsExactlyYes(engine, INDEX_USE))
        {
            result = AttemptPushDown(in_node, in_container);
        }
        if (result.IsNull())
        {
            Support::SharedPtr<DSIExtSimpleResultSet> table(dynamic_cast<DSIExtSimpleResultSet*>(in_node->GetTable().Get()));
            if (table.IsNull())
            {
                // Every data-engine table a statement reads is a simple result set.
                QR_THROW_INVALID_OPERATION("MaterializeTable");
            }
            const bool outerJoin = in_node->IsOuterJoinOperand();
            if (in_node->IsRepeatedlyScanned() && IsExactlyYes(engine, TABLE_CACHING))
            {
                result.Reset(new ETCachedTable(executor, table, ShouldCompress(engine), outerJoin));
            }
            else
            {
                result.Reset(new ETTable(table, outerJoin));
            }
        }
        in_node->SetMaterializedRelationalExpr(static_cast<void*>(result.Get()));
        return result;
    }

    Support::AutoPtr<ETRelationalExpr> ETTableMaterializer::AttemptPushDown(AETable* in_node,
                                                                            IPushDownContainer* in_container)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(!in_node->GetTable().IsNull());
        if (nullptr == in_container)
        {
            return {};
        }
        Support::SharedPtr<DSIExtSimpleResultSet> table(dynamic_cast<DSIExtSimpleResultSet*>(in_node->GetTable().Get()));
        if (table.IsNull())
        {
            return {};
        }
        // The writes of UPDATE, DELETE and upsert reach a table node, not an
        // index read: the target of a write is read plainly.
        if (in_node->IsMarkedForUpdate() || in_node->IsMarkedForDelete() || in_node->IsMarkedForUpsert())
        {
            return {};
        }
        // Hands the answered filters back to the container on every return.
        PushedDownFilterManager manager(in_node, in_container);
        DSIExtDataEngineContext* engine = m_materializer->GetExecutorContext()->GetDataEngineContext();
        const bool fullScan = IsExactlyYes(engine, FULL_INDEX_SCAN);
        const std::vector<ProspectiveIndexUsageInfo> usable = ETIndexUsage::GetUsableIndexes(
            in_node, fullScan, manager.GetPushedDownBooleanExprs(), manager.GetIndexablePredicates());
        if (usable.empty())
        {
            return {};
        }
        // Records before the limit could serve through table bookmarks.
        size_t bookmarkLimit = 0;
        for (size_t position = 0; position < usable.size(); ++position)
        {
            if (usable[position].CanProduceTableBookmarks())
            {
                bookmarkLimit = position + 1;
            }
        }

        for (size_t position = 0; position < usable.size(); ++position)
        {
            const ProspectiveIndexUsageInfo& curr = usable[position];
            DSIExtIndexMetadata* index = curr.GetIndex();
            ETIndexUsagePlan plan;
            const bool canBeUsed = ETIndexUsage::GetPredicateUsagePlanForIndex(
                in_node, index, manager.GetIndexablePredicates(), manager.GetSatisfiedIndexablePredicates(), plan);
            if (!canBeUsed)
            {
                QUARN_ASSERT(curr.IncludesAllNeededColumns());
                plan.clear();
            }

            if (curr.IncludesAllNeededColumns() && (plan.empty() || (position >= bookmarkLimit)))
            {
                std::unique_ptr<ETSeekConditionGenerator> generator;
                if (!plan.empty())
                {
                    generator = ETIndexUsage::CreateSeekConditionGenerator(in_node, index, plan, m_materializer);
                }
                std::unique_ptr<DSIExtIndex> opened;
                table->OpenIndex(opened, index, false, false);
                if (!opened)
                {
                    QR_THROW_INVALID_OPERATION("OpenIndex");
                }
                Support::AutoPtr<ETRelationalExpr> result(
                    new ETIndex(table, std::move(opened), std::move(generator), in_node->IsOuterJoinOperand()));
                manager.UpdateSatisfiedIndexablePredicates(plan);
                return result;
            }
            // A record that would read the table through table bookmarks is
            // passed over: the table is then read plainly, its filters left
            // to the operations above.
        }
        return {};
    }
}
}
