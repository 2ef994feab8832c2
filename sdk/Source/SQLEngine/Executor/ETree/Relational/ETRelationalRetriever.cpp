// ETRelationalRetriever: the table makers and the data requests of a copy
// into a temporary table.
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"

#include <cstring>
#include <vector>


#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/ETree/TemporaryTable/ETHeapTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortSupport.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortedTemporaryTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTable.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    bool ETRelationalRetriever::ShouldCompress(DSIExtDataEngineContext* in_context)
    {
        if (nullptr == in_context)
        {
            return false;
        }
        const Support::AttributeData* value = in_context->GetConnectionProperty(DSI::DSI_CONN_SHOULD_COMPRESS);
        if (nullptr == value)
        {
            return false;
        }
        return 0 != ((Support::ATTR_UINT16 == value->GetAttributeType()) ? value->GetUInt16Value()
                                                                           : value->GetUInt32Value());
    }

    Support::AutoPtr<ETTemporaryTable> ETRelationalRetriever::CreateTable(
        DSI::IStatement* in_statement, DSI::IMemoryContext* in_memoryContext, DSI::IColumns* in_columns,
        ETRelationalExpr* in_source, bool in_compress, quarn_uint64 in_blockSizeHint, quarn_uint64 in_swapBlocks,
        size_t in_minBlocks, bool in_useSourceBookmarks, DSI::MemoryManager* in_memoryManager)
    {
        QUARN_ASSERT(in_columns);
        Support::AutoPtr<ETTemporaryTableInfo> info(new ETTemporaryTableInfo(
            in_statement, in_memoryContext, in_compress, in_columns, in_source, !in_useSourceBookmarks, in_memoryManager));
        Support::AutoPtr<DSI::ISwapAssistant> assistant(
            new ETMSSwapAssistant(ETMSSwapAssistant::GetBlockLimit(in_swapBlocks, in_memoryManager), in_memoryManager));
        return Support::MakeAutoPtr<ETTemporaryTable>(in_memoryContext, std::move(info), in_source, in_blockSizeHint,
                                                  in_minBlocks, std::move(assistant), in_compress, in_memoryManager);
    }

    Support::AutoPtr<ETSortedTemporaryTable> ETRelationalRetriever::CreateTable(
        DSIExtDataEngineContext* in_context, const ETSortSpecs& in_sortSpecs, DSI::IColumns* in_columns,
        ETRelationalExpr* in_operand, quarn_uint64 in_blockSizeHint, quarn_uint32 in_maxBlocks,
        const std::atomic<bool>* in_isCanceled, DSI::MemoryManager* in_memoryManager)
    {
        QUARN_ASSERT(in_context);
        QUARN_ASSERT(in_columns);
        const bool compress = ShouldCompress(in_context);
        // The whole of a long value goes to the cache: the operand is read
        // once and need not find its rows again.
        Support::AutoPtr<ETTemporaryTableInfo> info(new ETTemporaryTableInfo(
            in_context->GetStatement(), in_context->GetMemoryContext(), compress, in_columns, in_operand, true,
            in_memoryManager));
        return Support::MakeAutoPtr<ETSortedTemporaryTable>(in_context->GetMemoryContext(), in_sortSpecs, std::move(info),
                                                        in_operand, in_blockSizeHint, in_maxBlocks, in_isCanceled,
                                                        in_context->GetEngineServices(), GetNullCollation(in_context),
                                                        compress, in_memoryManager);
    }

    Support::AutoPtr<ETHeapTable> ETRelationalRetriever::CreateHeapTable(DSIExtDataEngineContext* in_context,
                                                                        const ETSortSpecs& in_sortSpecs,
                                                                        DSI::IColumns* in_columns,
                                                                        ETRelationalExpr* in_operand,
                                                                        quarn_uint32 in_rowLimit, bool in_isExactCount,
                                                                        const DSI::RowProperties& in_rowProperties)
    {
        QUARN_ASSERT(in_context);
        QUARN_ASSERT(in_columns);
        return Support::MakeAutoPtr<ETHeapTable>(in_columns, in_context->GetEngineServices(), in_sortSpecs,
                                             GetNullCollation(in_context), in_operand, in_rowLimit, in_isExactCount,
                                             in_rowProperties, in_context);
    }

    void ETRelationalRetriever::CompleteValue(ETRelationalExpr& in_relExpr, quarn_uint16 in_column,
                                              ETDataRequest& io_request, bool in_hasMore,
                                              bool in_keepLongDataPrefix)
    {
        Support::SqlData* value = io_request.GetSqlData();
        if (!in_hasMore || value->IsNull() || (0 == value->GetLength()) ||
            (in_keepLongDataPrefix && value->GetMetadata()->IsLOBType()))
        {
            return;
        }
        GatherPieces(*value, [&](Support::SqlData& io_piece, quarn_int64 in_offset) {
            ETDataRequest pieceRequest(&io_piece, in_offset, io_request.GetMaxSize());
            return in_relExpr.RetrieveData(in_column, pieceRequest);
        });
    }

    void ETRelationalRetriever::GatherPieces(Support::SqlData& io_value, const ReadPiece& in_readPiece,
                                             Support::SqlDataFactory* in_factory)
    {
        std::vector<quarn_uint8> whole(static_cast<const quarn_uint8*>(io_value.GetBuffer()),
                                       static_cast<const quarn_uint8*>(io_value.GetBuffer()) + io_value.GetLength());
        Support::SqlDataFactory plainFactory;
        Support::SqlDataFactory* factory = (nullptr == in_factory) ? &plainFactory : in_factory;
        Support::AutoPtr<Support::SqlData> piece = factory->CreateNewSqlData(io_value.GetMetadata());
        for (bool more = true; more;)
        {
            piece->SetNull(false);
            more = in_readPiece(*piece, static_cast<quarn_int64>(whole.size()));
            if (piece->IsNull() || (0 == piece->GetLength()))
            {
                break;
            }
            const quarn_uint8* bytes = static_cast<const quarn_uint8*>(piece->GetBuffer());
            whole.insert(whole.end(), bytes, bytes + piece->GetLength());
        }
        io_value.SetLength(static_cast<quarn_uint32>(whole.size()));
        std::memcpy(io_value.GetBuffer(), whole.data(), whole.size());
    }

    void ETRelationalRetriever::InitDataRequests(DSI::IColumns* in_columns, std::vector<ETDataRequest>& io_dataRequests)
    {
        QUARN_ASSERT(in_columns);
        QUARN_ASSERT(io_dataRequests.empty());
        const quarn_uint16 count = in_columns->GetColumnCount();
        io_dataRequests.reserve(count);
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            Support::SqlTypeMetadata* metadata = in_columns->GetColumn(column)->GetMetadata();
            io_dataRequests.emplace_back(metadata, false);
            io_dataRequests.back().SetMaxSize(metadata->IsLOBType() ? MAX_CACHED_LOB_SIZE : -1);
        }
    }
}
}
