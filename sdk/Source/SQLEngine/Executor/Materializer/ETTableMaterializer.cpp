// ETTableMaterializer: the node that reads one table: when the data engine
// uses indexes and they serve the filters pushed down to the table, a direct
// read through one index or a read of the table by the bookmarks of one
// index or of the intersection of several; else a plain or a cached table
// read.
#include "SQLEngine/Materializer/ETTableMaterializer.h"

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/ETree/Relational/ETBookmarkSource.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/Relational/ETIndexedTable.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "SQLEngine/ETree/Relational/ETCachedTable.h"
#include "SQLEngine/Materializer/ETIndexUsage.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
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

    /// The DML usage flag of an index that may serve a DML target through
    /// table bookmarks.
    constexpr quarn_uint32 DML_USAGE_BOOKMARKS = 2;

    /// Whether the statement updates a key column of the index in a way
    /// that needs the bookmarks collected before the first write: decided
    /// at the first key column that is updated.
    bool IsKeyUpdate(AETable* in_node, DSIExtIndexMetadata* in_index, bool in_dmlBookmarks)
    {
        const std::set<quarn_uint16>& updated = in_node->GetUpdatedColumnIndexes();
        for (const DSIExtIndexColumn& key : in_index->GetIndexColumns())
        {
            const quarn_uint16 column = ETIndexUsage::FindIndexOfColumn(in_node, const_cast<DSIExtIndexColumn&>(key));
            if (0 != updated.count(column))
            {
                return in_dmlBookmarks && in_index->KeepsBookmarkOrder();
            }
        }
        return false;
    }

    /// A data engine that lists an index must open it.
    Support::AutoPtr<DSIExtIndex> OpenIndex(DSIExtSimpleResultSet& in_table, DSIExtIndexMetadata* in_index,
                                           bool in_sorted, bool in_forBookmarks)
    {
        Support::AutoPtr<DSIExtIndex> opened;
        in_table.OpenIndex(opened, in_index, in_sorted, in_forBookmarks);
        if (!opened)
        {
            QR_THROW_INVALID_OPERATION("OpenIndex");
        }
        return opened;
    }

    /// The record's screening predicates less those a plan predicate was
    /// taken from: the seek answers those.
    std::vector<AEBooleanExpr*> ScreeningList(const ProspectiveIndexUsageInfo& in_record,
                                              const ETIndexUsagePlan& in_plan)
    {
        std::set<AEBooleanExpr*> planSources;
        for (AEIndexablePredicate* predicate : in_plan)
        {
            for (AEBooleanExpr* source : predicate->GetBooleanExprs())
            {
                planSources.insert(source);
            }
        }
        std::vector<AEBooleanExpr*> screening;
        for (AEBooleanExpr* expression : in_record.GetScreeningPredicates())
        {
            if (0 == planSources.count(expression))
            {
                screening.push_back(expression);
            }
        }
        return screening;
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
                result.Reset(new ETCachedTable(executor, table, ETIndexUsage::ShouldCompress(engine), outerJoin));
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

        // The writes of UPDATE, DELETE and upsert reach a table node: a
        // DML target is read through table bookmarks or plainly, never by
        // an index read alone.
        const bool isDmlTarget = in_node->IsMarkedForUpdate() || in_node->IsMarkedForDelete() ||
                                 in_node->IsMarkedForUpsert();
        const bool compress = ETIndexUsage::ShouldCompress(engine);
        DSIExtExecutorContext* executor = m_materializer->GetExecutorContext();
        Support::AutoPtr<ETBookmarkSource> bookmarkSource;
        for (size_t position = 0; position < usable.size(); ++position)
        {
            const ProspectiveIndexUsageInfo& curr = usable[position];
            DSIExtIndexMetadata* index = curr.GetIndex();
            const bool dmlBookmarks = 0 != (ETIndexUsage::GetDmlIndexUsage(in_node, index) & DML_USAGE_BOOKMARKS);
            if (bookmarkSource && (!curr.CanProduceTableBookmarks() || (isDmlTarget && !dmlBookmarks)))
            {
                continue;
            }
            ETIndexUsagePlan plan;
            const bool canBeUsed = ETIndexUsage::GetPredicateUsagePlanForIndex(
                in_node, index, manager.GetIndexablePredicates(), manager.GetSatisfiedIndexablePredicates(), plan);
            if (!canBeUsed)
            {
                QUARN_ASSERT(curr.IncludesAllNeededColumns() && "canBeUsed || curr.IncludesAllNeededColumns()");
                plan.clear();
            }
            const bool keyUpdate = IsKeyUpdate(in_node, index, isDmlTarget && dmlBookmarks);

            if (!bookmarkSource && curr.IncludesAllNeededColumns() && (plan.empty() || (position >= bookmarkLimit)) &&
                !keyUpdate)
            {
                if (isDmlTarget)
                {
                    // The executor writes through a table node.
                    return {};
                }
                Support::AutoPtr<ETSeekConditionGenerator> generator;
                if (!plan.empty())
                {
                    generator = ETIndexUsage::CreateSeekConditionGenerator(in_node, index, plan, m_materializer);
                }
                Support::AutoPtr<DSIExtIndex> opened = OpenIndex(*table, index, false, false);
                Support::AutoPtr<ETRelationalExpr> result(
                    new ETIndex(table, std::move(opened), std::move(generator), in_node->IsOuterJoinOperand()));
                manager.UpdateSatisfiedIndexablePredicates(plan);
                return result;
            }

            // The record adds bookmarks only for a predicate no index answered yet.
            bool addsPredicate = false;
            for (AEIndexablePredicate* predicate : plan)
            {
                addsPredicate = addsPredicate ||
                                ((0 == manager.GetSatisfiedIndexablePredicates().count(predicate)) &&
                                 (0 == manager.GetPartiallySatisfiedIndexablePredicates().count(predicate)));
            }
            if (!addsPredicate)
            {
                continue;
            }

            Support::AutoPtr<ETSeekConditionGenerator> generator =
                ETIndexUsage::CreateSeekConditionGenerator(in_node, index, plan, m_materializer);
            Support::AutoPtr<DSIExtIndex> opened = OpenIndex(*table, index, index->CanProduceSortedBookmarks(), true);
            auto indexRead = Support::MakeAutoPtr<ETIndex>(table, std::move(opened), std::move(generator),
                                                       in_node->IsOuterJoinOperand());
            const std::vector<AEBooleanExpr*> screening = ScreeningList(curr, plan);
            Support::AutoPtr<ETBookmarkSource> source = ETIndexUsage::CreateIndexBookmarkSource(
                in_node, std::move(indexRead), screening, m_materializer, keyUpdate);
            manager.UpdateSatisfiedIndexablePredicates(plan);
            manager.UpdateSatisfiedBooleanExpressions(screening);
            if (!bookmarkSource)
            {
                bookmarkSource = std::move(source);
            }
            else
            {
                bookmarkSource = Support::MakeAutoPtr<ETBookmarkSourceIntersection>(
                    std::move(source), std::move(bookmarkSource), executor, compress);
            }
        }
        if (!bookmarkSource)
        {
            QR_THROW_INVALID_OPERATION("MaterializeTable");
        }
        return Support::AutoPtr<ETRelationalExpr>(
            new ETIndexedTable(table, std::move(bookmarkSource), in_node->IsOuterJoinOperand()));
    }
}
}
