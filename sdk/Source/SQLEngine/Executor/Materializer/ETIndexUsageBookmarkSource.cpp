// ETIndexUsage: the bookmark source of an index read, its screening
// predicate, and the registration of that predicate with the outside
// relations it reads.
#include "SQLEngine/Materializer/ETIndexUsage.h"

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Relational/ETBookmarkSource.h"
#include "SQLEngine/ETree/Relational/ETIndex.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Boolean/ETScreeningPredicate.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    bool ETIndexUsage::ShouldCompress(DSIExtDataEngineContext* in_context)
    {
        QUARN_ASSERT(in_context);
        const Support::AttributeData* value = in_context->GetConnectionProperty(DSI::DSI_CONN_SHOULD_COMPRESS);
        if (nullptr == value)
        {
            return false;
        }
        return 0 != ((Support::ATTR_UINT16 == value->GetAttributeType()) ? value->GetUInt16Value()
                                                                           : value->GetUInt32Value());
    }

    Support::AutoPtr<ETBookmarkSource> ETIndexUsage::CreateIndexBookmarkSource(
        AETable* in_table, Support::AutoPtr<ETIndex> in_index, const std::vector<AEBooleanExpr*>& in_screening,
        ETMaterializer* in_materializer, bool in_keyUpdate)
    {
        QUARN_ASSERT(in_table && "in_indexedTable");
        QUARN_ASSERT(in_index && "!in_index.IsNull()");
        QUARN_ASSERT(in_materializer);
        DSIExtIndex* opened = in_index->GetIndex();
        const bool keepsOrder = opened->GetMetadata()->CanProduceSortedBookmarks() && opened->ProducesSortedBookmarks();
        const bool sortNeeded = (nullptr != opened->GetBookmarkComparator()) && !keepsOrder;
        DSIExtExecutorContext* executor = in_materializer->GetExecutorContext();
        const bool compress = ShouldCompress(executor->GetDataEngineContext());

        Support::AutoPtr<ETScreeningPredicate> predicate;
        if (!in_screening.empty())
        {
            predicate = MaterializeScreeningPredicates(in_table, in_index.Get(), in_screening, in_materializer);
        }
        Support::AutoPtr<ETBookmarkSource> source =
            Support::MakeAutoPtr<ETIndexBookmarkSource>(std::move(in_index), std::move(predicate), false);
        if (sortNeeded)
        {
            return Support::MakeAutoPtr<ETSortedBookmarkSource>(executor, std::move(source), compress);
        }
        if (in_keyUpdate)
        {
            return Support::MakeAutoPtr<ETCachedBookmarkSource>(executor, std::move(source), compress);
        }
        return source;
    }

    Support::AutoPtr<ETScreeningPredicate> ETIndexUsage::MaterializeScreeningPredicates(
        AETable* in_table, ETIndex* in_index, const std::vector<AEBooleanExpr*>& in_screening,
        ETMaterializer* in_materializer)
    {
        QUARN_ASSERT(in_table && "in_indexedTable");
        QUARN_ASSERT(in_index && "in_index");
        if (in_screening.empty())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(in_materializer && "in_materializer");
        AEStatement* parentStatement = in_materializer->GetExecutorContext()->GetCurrentlyMaterializingStatement();
        QUARN_ASSERT(parentStatement && "parentStatement");

        std::set<AERelationalExpr*> outsideRelations;
        Support::AutoPtr<ETBooleanExpr> combined;
        for (AEBooleanExpr* expression : in_screening)
        {
            Support::AutoPtr<AEBooleanExpr> copy = ETMaterializerUtils::CloneBooleanSubtree(expression);
            for (AETreeWalker walker(copy.Get()); walker.HasMore();)
            {
                AENode* node = walker.GetNext();
                QUARN_ASSERT(node && "currNode");
                if (AE_NT_VX_COLUMN == node->GetNodeType())
                {
                    AEColumn* column = static_cast<AEColumn*>(node);
                    AERelationalExpr* relation = column->GetNamedRelationalExpr();
                    if (relation == static_cast<AERelationalExpr*>(in_table))
                    {
                        // The copy reads the value from the index row.
                        const quarn_uint16 number = column->GetColumnNum();
                        ETRelationalExpr* index = in_index;
                        column->SetMaterializedRelationalExpr(index, index);
                        column->SetColumnNum(number);
                    }
                    else
                    {
                        outsideRelations.insert(relation);
                    }
                }
                else if (AE_NT_VX_PROXYCOLUMN == node->GetNodeType())
                {
                    AERelationalExpr* relation = static_cast<AEProxyColumn*>(node)->GetRelationalExpr();
                    if (relation == static_cast<AERelationalExpr*>(in_table))
                    {
                        QR_THROW_INVALID_OPERATION("MaterializeScreeningPredicates");
                    }
                    outsideRelations.insert(relation);
                }
            }
            Support::AutoPtr<ETBooleanExpr> materialized = in_materializer->MaterializeBooleanExpr(copy.Get());
            // Execution nodes may keep pointers into the copy: the statement keeps it.
            parentStatement->AddOwnedNode(copy.Detach());
            if (combined.IsNull())
            {
                combined = std::move(materialized);
            }
            else
            {
                combined.Reset(new ETAnd(std::move(materialized), std::move(combined)));
            }
        }
        auto predicate = Support::MakeAutoPtr<ETScreeningPredicate>(std::move(combined));
        RegisterCacheInvalidationListener(predicate.Get(), outsideRelations);
        return predicate;
    }

    void ETIndexUsage::RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener,
                                                         const std::set<AERelationalExpr*>& in_relations)
    {
        QUARN_ASSERT(in_listener);
        for (AERelationalExpr* curr : in_relations)
        {
            QUARN_ASSERT(curr && "curr");
            ETRelationalExpr* node = static_cast<ETRelationalExpr*>(curr->GetMaterializedRelationalExpr());
            if (nullptr == node)
            {
                QR_THROW_INVALID_OPERATION("RegisterCacheInvalidationListener");
            }
            node->RegisterCacheInvalidationListener(in_listener);
        }
    }
}
}
