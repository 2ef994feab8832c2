// ETResultSet: the rows of one materialized query, read through its
// execution tree.  Bound columns can be fetched a block at a time: the rows
// are moved and their values retrieved one at a time, and staged per column.
// Every move and read is a fetch's: a cast that cuts text meanwhile does not
// warn (ETConvert::FetchScope), so each fetch answers for its own buffers.
#pragma once

#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Results/ETResult.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

#include <optional>

namespace Quarn
{
namespace DSI
{
    class DSIResultSetColumns;
    class DSIStagedBlockFiller;
}

namespace SQLEngine
{
    class AEQuery;

    class ETResultSet : public ETResult
    {
    public:
        /// The column list comes from the algebraic query; with in_ownsQuery
        /// the result set deletes it. Null arguments are assertion failures.
        ETResultSet(AEQuery* in_aeQuery, bool in_ownsQuery, Support::SharedPtr<ETQuery> in_etQuery);
        ~ETResultSet() override;

        ETResultSet(const ETResultSet&) = delete;
        ETResultSet& operator=(const ETResultSet&) = delete;

        /// Opens the tree, forward only, without a row limit; a tree
        /// ReadFirstRow opened is the cursor's as it stands.
        void SetCursorType(quarn_int32 in_cursorType) override;

        /// Opens the tree and moves to its first row, within the execution:
        /// a read that fails before its first row (the data source refused
        /// it, timed out) fails the execution, not the first fetch, which an
        /// application may take for an empty result.  The first Move answers
        /// what this one found.  A failure closes the tree again.
        void ReadFirstRow();

        /// Only DSI_DIR_NEXT ("ResultSetTraverseDirNotSupported" otherwise);
        /// refused ("Move") before the cursor is open.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

        /// Up to in_rowsetSize rows, each bound column a block at a time;
        /// refused ("BulkFetch") before the cursor is open.
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, DSI::IBulkBindings* in_bindings) override;
        /// Any set of columns of the open result.
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>& in_columns) override;

        /// The offset is passed on whole.
        quarn_int64 RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                 quarn_unsigned_native in_maxSize) override;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;

        /// The mark is the 16-bit number of the column.
        void MarkCell(const void* in_cellMark) override;
        bool MarkColumn(quarn_uint16 in_column);

        bool TryGetRowCount(quarn_uint64& out_rowCount) override;
        bool HasRowCount() override;
        void CloseCursor() override;
        DSI::IColumns* GetSelectColumns() override;
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() override { return GetSelectCursorInfo(); }
        ETResultSet* GetAsResultSet() override { return this; }

        bool IsOpen() const { return m_isOpen; }
        ETQuery* GetQuery() const { return m_etQuery.Get(); }

    private:
        /// Null when the query is kept elsewhere; declared first, so that it
        /// goes last, after everything made from it.
        Support::AutoPtr<AEQuery> m_ownedQuery;
        AEQuery* m_aeQuery;
        Support::SharedPtr<ETQuery> m_etQuery;
        ETRelationalExpr* m_etRelExpr;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        bool m_isOpen = false;
        /// ReadFirstRow opened the tree and no cursor has taken it yet.
        bool m_isOpenedAtExecution = false;
        /// What ReadFirstRow's move found, until the first Move answers it.
        std::optional<bool> m_firstMove;
        Support::AutoPtr<DSI::DSIStagedBlockFiller> m_blockFiller;
    };
}
}
