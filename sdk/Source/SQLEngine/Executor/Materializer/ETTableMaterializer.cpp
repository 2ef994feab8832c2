// ETTableMaterializer.
#include "SQLEngine/Materializer/ETTableMaterializer.h"

#include "DSI/DSIConnProperties.h"
#include "SQLEngine/AETree/AETable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/ETree/ETTable.h"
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

    Support::AutoPtr<ETRelationalExpr> ETTableMaterializer::AttemptPushDown(AETable* in_node, IPushDownContainer*)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(!in_node->GetTable().IsNull());
        return {};
    }
}
}
