// CQLResultSet: the rows of a CQL query sent as it stands, read page by
// page from the Cassandra result held in the executor's statement context.
// With paging on, the next page is requested as soon as a page arrives, so
// that the node works while the application reads; at most two pages are
// held at a time.  Bound columns are also delivered a block at a time:
// values of the common fixed-size types and the bytes of text and blob
// columns straight from the current page, the others through a staged fill.
// A block never runs past its page, whose bytes it may point into.
#pragma once

#include "Core/Client/CassHandle.h"
#include "Core/Client/StatementContext.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Core/IStatement.h"
#include "Support/Logging/ILogger.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class DSIStagedBlockFiller;
}

namespace ZizedovirIROZ
{
    class CassandraClient;

    class CQLResultSet : public DSI::DSISimpleResultSet
    {
    public:
        // Describes the columns of the context's current result at once.  The
        // cancel flag (the executor's) stops the rows at the next one; the
        // statement gives the query timeout of every page request.  Either
        // may be null.
        CQLResultSet(StatementContext* in_context, CassandraClient* in_client, Support::ILogger* in_log,
                     const std::atomic<bool>* in_canceled = nullptr, DSI::IStatement* in_statement = nullptr);
        ~CQLResultSet() override;

        // The cell converters read every value through this form: one call
        // into the client, no detour through the checked base.
        quarn_int64 RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                 quarn_unsigned_native in_maxSize) override;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        // The number of rows is not known before they are read.
        bool HasRowCount() override { return false; }
        quarn_unsigned_native GetRowCount() override;
        DSI::IColumns* GetSelectColumns() override;
        // Every column of the result can be delivered in blocks.
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>& in_columns) override;

    protected:
        void DoCloseCursor() override;
        bool MoveToNextRow() override;
        // Up to in_rowsetSize rows, never past the end of the current page.
        quarn_unsigned_native DoBulkFetch(quarn_unsigned_native in_rowsetSize,
                                          DSI::IBulkBindings* in_bindings) override;

    private:
        struct BlockColumn;
        class StagedBindings;
        // Both forms of RetrieveData: the client's read, with a number's
        // exact text added to its failure.  Inlined into each, so that a
        // value read makes no call of one form through the other.
        bool ReadCell(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                      quarn_unsigned_native in_maxSize);
        // Deletes the block-path parts, which the block source's file
        // defines, so that this header's users need not see them.
        struct BlockPartDeleter
        {
            void operator()(BlockColumn* in_column) const;
            void operator()(StagedBindings* in_bindings) const;
            void operator()(DSI::DSIStagedBlockFiller* in_filler) const;
        };

        // The first row read makes the page iterator and asks for the next
        // page; false when the result has no rows at all.
        bool StartRows();
        // Makes the block columns when the bound columns differ from the
        // last block fetch's.
        void PrepareBlockColumns(DSI::IBulkBindings* in_bindings);
        // Steps to the next row of the current page, past empty pages while
        // the block is still empty; false at the end of the block's page.
        bool NextBlockRow(quarn_uint32 in_blockRow);
        // The value of the direct column in the row into block row
        // in_blockRow; throws what decoding it throws.
        void DecodeBlockValue(BlockColumn& io_column, const CassRow* in_row, quarn_uint32 in_blockRow);
        // Hands rows in_start to in_start + in_rows - 1 of the direct
        // columns among bindings in_from to in_to - 1 to the bindings.
        void ConvertDirect(quarn_uint16 in_from, quarn_uint16 in_to, quarn_uint32 in_start, quarn_uint32 in_rows);

        void ThrowIfCanceled() const;
        // Asks for the page after the current one, when Cassandra has one.
        void RequestNextPage();
        // Waits for the requested page and stands before its first row.
        void TakeNextPage();

        StatementContext* m_context;
        DSI::DSIResultSetColumns m_columns;
        CassandraClient* m_client;
        Support::ILogger* m_log;
        const std::atomic<bool>* m_canceled;
        DSI::IStatement* m_statement;
        CassFutureHandle m_nextPage;
        quarn_int32 m_rowCount = -1;
        // Cached per cursor: the setting cannot change while rows are read.
        bool m_paging = false;
        std::vector<std::unique_ptr<BlockColumn, BlockPartDeleter>> m_blockColumns;
        // The bindings of the columns read through SqlData, and their fill.
        std::unique_ptr<StagedBindings, BlockPartDeleter> m_stagedBindings;
        std::unique_ptr<DSI::DSIStagedBlockFiller, BlockPartDeleter> m_stagedFiller;
    };
}
}
