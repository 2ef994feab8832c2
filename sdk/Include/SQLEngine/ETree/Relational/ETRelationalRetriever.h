// ETRelationalRetriever: copies the remaining rows of an open relational
// expression into a temporary table, one data request per column, checking
// the statement's cancel flag before every row and refusing to truncate a
// value silently. The table needs AppendRow() (opens a new last row) and
// WriteData(column, SqlData*, offset), true when the value was truncated.
// CreateTable hands out the executor's swap-backed temporary table, plain
// or sorted; CreateHeapTable the in-memory table of the first N rows.
#pragma once

#include <atomic>
#include <functional>
#include <type_traits>
#include <vector>

#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/TemporaryTable/ITemporaryTable.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETPushDownContainer.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace DSI
{
    class IMemoryContext;
    class IStatement;
    class MemoryManager;
    class RowProperties;
}
namespace Support
{
    class SqlDataFactory;
}
namespace SQLEngine
{
    class DSIExtDataEngineContext;
    class ETHeapTable;
    class ETSortedTemporaryTable;
    class ETTemporaryTable;

    class ETRelationalRetriever
    {
    public:
        /// A table for rows of in_columns (not null, not owned), in the order
        /// appended, in blocks of about in_blockSizeHint bytes, of which it
        /// owns at least in_minBlocks and keeps at most in_swapBlocks
        /// resident (under memory strategy 2; else the budget alone limits
        /// it). in_source (may be null, not owned) is the node the table is
        /// filled from: with in_useSourceBookmarks its bookmarks find long
        /// values again, else (or when it has none) a long-data cache table
        /// keeps them. The statement (may be null) gives the factories of the
        /// cache; a null memory manager is the process's.
        static Support::AutoPtr<ETTemporaryTable> CreateTable(DSI::IStatement* in_statement,
                                                             DSI::IMemoryContext* in_memoryContext,
                                                             DSI::IColumns* in_columns, ETRelationalExpr* in_source,
                                                             bool in_compress, quarn_uint64 in_blockSizeHint,
                                                             quarn_uint64 in_swapBlocks, size_t in_minBlocks,
                                                             bool in_useSourceBookmarks,
                                                             DSI::MemoryManager* in_memoryManager = nullptr);

        /// Whether the connection asks for compressed tables
        /// (DSI_CONN_SHOULD_COMPRESS, 16 or 32 bits wide, not 0); no context
        /// or no property does not.
        static bool ShouldCompress(DSIExtDataEngineContext* in_context);

        /// A table sorted on in_sortSpecs (see ETSortedTemporaryTable.h)
        /// for rows of in_operand (not owned; may be null), in blocks of
        /// about in_blockSizeHint bytes, at most in_maxBlocks of them resident
        /// (under memory strategy 2). From in_context (not null): the
        /// statement and memory context, the compression flag
        /// (DSI_CONN_SHOULD_COMPRESS not 0) and the null collation
        /// (DSI_CONN_NULL_COLLATION; NULLs low when the connection has none).
        /// Long values beyond the row's prefix are kept whole in the table's
        /// long-data cache. in_isCanceled is the statement's cancel flag.
        static Support::AutoPtr<ETSortedTemporaryTable> CreateTable(DSIExtDataEngineContext* in_context,
                                                                   const ETSortSpecs& in_sortSpecs,
                                                                   DSI::IColumns* in_columns,
                                                                   ETRelationalExpr* in_operand,
                                                                   quarn_uint64 in_blockSizeHint,
                                                                   quarn_uint32 in_maxBlocks,
                                                                   const std::atomic<bool>* in_isCanceled,
                                                                   DSI::MemoryManager* in_memoryManager = nullptr);

        /// A table of at most in_rowLimit rows of in_operand in the layout
        /// in_rowProperties, the first in in_sortSpecs order; with
        /// in_isExactCount the limit is the operand's own row count. Null
        /// collation and engine services from in_context (not null).
        static Support::AutoPtr<ETHeapTable> CreateHeapTable(DSIExtDataEngineContext* in_context,
                                                            const ETSortSpecs& in_sortSpecs,
                                                            DSI::IColumns* in_columns, ETRelationalExpr* in_operand,
                                                            quarn_uint32 in_rowLimit, bool in_isExactCount,
                                                            const DSI::RowProperties& in_rowProperties);

        /// The leading bytes of a long-data value that a temporary table keeps
        /// in its row blocks: long-data columns are read that far at a time.
        static constexpr quarn_int64 MAX_CACHED_LOB_SIZE = 256;

        /// Appends to the empty io_dataRequests one owning request per column
        /// of in_columns, for the whole value (at most MAX_CACHED_LOB_SIZE
        /// bytes of a long-data column). A null column list or a list that
        /// is not empty is a broken invariant.
        static void InitDataRequests(DSI::IColumns* in_columns, std::vector<ETDataRequest>& io_dataRequests);

        /// After the first piece of a value with more to come (in_hasMore),
        /// reads the rest into the request's value, so that it holds the
        /// value whole; any other value, and with in_keepLongDataPrefix a
        /// long-data value, stays as it is.
        static void CompleteValue(ETRelationalExpr& in_relExpr, quarn_uint16 in_column, ETDataRequest& io_request,
                                  bool in_hasMore, bool in_keepLongDataPrefix);

        /// Reads one more piece of a value into io_piece (cleared of NULL),
        /// from in_offset bytes on; true while more is to come.
        using ReadPiece = std::function<bool(Support::SqlData& io_piece, quarn_int64 in_offset)>;

        /// Appends to io_value, which holds the first piece of a value with
        /// more to come, every further piece in_readPiece reads, until it says
        /// nothing more comes or hands a NULL or empty piece; io_value then
        /// holds the value whole. The pieces are made by in_factory (a plain
        /// factory when null).
        static void GatherPieces(Support::SqlData& io_value, const ReadPiece& in_readPiece,
                                 Support::SqlDataFactory* in_factory = nullptr);

        /// Copies every remaining row of in_relExpr (open) into io_table; a
        /// value handed out in pieces is written piece by piece at its offsets
        /// (into a data store temporary table: whole, but for long data).
        /// Cancel: "OperationCanceled" before the next row, the rows copied so
        /// far stay. A truncated value: "RightDataTruncation", without row or
        /// column number; the row stays with the columns written so far.
        template <typename Table>
        static void RetrieveAll(DSI::IColumns* in_columns, ETRelationalExpr* in_relExpr, Table* io_table,
                                const std::atomic<bool>* in_isCanceled)
        {
            QUARN_ASSERT(in_relExpr);
            QUARN_ASSERT(in_relExpr->IsOpen());
            QUARN_ASSERT(in_columns);
            QUARN_ASSERT(io_table);
            QUARN_ASSERT(in_isCanceled);

            constexpr bool KEEPS_PREFIX = std::is_convertible_v<Table*, DSI::ITemporaryTable*>;
            std::vector<ETDataRequest> requests;
            InitDataRequests(in_columns, requests);
            ETMoveRequest next;
            next.m_direction = 2; // DSI_DIR_NEXT
            next.m_offset = 1;
            for (;;)
            {
                CheckAndThrowIfCanceled(*in_isCanceled);
                // Move tells the cache-invalidation listeners of the new row.
                if (!in_relExpr->Move(next))
                {
                    return;
                }
                io_table->AppendRow();
                for (quarn_uint16 column = 0; column < requests.size(); ++column)
                {
                    ETDataRequest& request = requests[column];
                    request.GetSqlData()->SetNull(false);
                    request.SetOffset(0);
                    // A long value comes in pieces of the request's size. A
                    // table that holds values whole takes each piece at its
                    // offset; a data store temporary table keeps the first
                    // piece in the row and finds the rest itself.
                    for (;;)
                    {
                        const bool hasMore = in_relExpr->RetrieveData(column, request);
                        bool truncated = false;
                        if constexpr (KEEPS_PREFIX)
                        {
                            // The table finds the rest of long data itself;
                            // any other value goes into the row whole.
                            CompleteValue(*in_relExpr, column, request, hasMore, true);
                            truncated = io_table->WriteData(column, request.GetSqlData(), 0);
                        }
                        else
                        {
                            truncated = io_table->WriteData(column, request.GetSqlData(), request.GetOffset());
                        }
                        if (truncated)
                        {
                            QR_THROW(QRSqlErrorException(QR_ERR_RIGHT_DATA_TRUNCATION));
                        }
                        if (KEEPS_PREFIX || !hasMore || request.GetSqlData()->IsNull() ||
                            (0 == request.GetSqlData()->GetLength()))
                        {
                            break;
                        }
                        request.SetOffset(request.GetOffset() + request.GetSqlData()->GetLength());
                    }
                }
            }
        }
    };
}
}
