// ETResult: the base of the engine's own results, with the downcasts to the
// three kinds; ETResultSet: the rows of one materialized query; ETQueryResult:
// the result sets of every parameter set of one execution, one after the
// other when they are coalesced.
#pragma once

#include <vector>

#include "DSI/IResult.h"
#include "SQLEngine/ETree/ETQuery.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class DSIResults;
    class DSIResultSetColumns;
}

namespace SQLEngine
{
    class AEQuery;
    class ETProcedureResult;
    class ETResultSet;
    class ETRowCountResult;

    class ETResult : public DSI::IResult
    {
    public:
        /// Refuses ("BulkFetch").
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, DSI::IBulkBindings* in_bindings) override;
        bool SetDataNeeded(quarn_uint16, bool) override { return true; }
        bool GetDataNeeded(quarn_uint16) override { return true; }
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool IsBulkFetchSupported(quarn_unsigned_native) override { return false; }

        // Each refuses naming itself unless the result is of that kind.
        virtual ETProcedureResult* GetAsProcedureResult();
        virtual ETResultSet* GetAsResultSet();
        virtual ETRowCountResult* GetAsRowCountResult();
    };

    /// What the diagnostic header reports of a query's cursor.
    const DSI::ExecutedSQLInfo& GetSelectCursorInfo();

    class ETResultSet : public ETResult
    {
    public:
        /// The column list comes from the algebraic query; with in_ownsQuery
        /// the result set deletes it. Null arguments are assertion failures.
        ETResultSet(AEQuery* in_aeQuery, bool in_ownsQuery, Support::SharedPtr<ETQuery> in_etQuery);
        ~ETResultSet() override;

        ETResultSet(const ETResultSet&) = delete;
        ETResultSet& operator=(const ETResultSet&) = delete;

        /// Opens the tree, forward only, without a row limit.
        void SetCursorType(quarn_int32 in_cursorType) override;

        /// Only DSI_DIR_NEXT ("ResultSetTraverseDirNotSupported" otherwise);
        /// refused ("Move") before the cursor is open.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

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
        AEQuery* m_aeQuery;
        bool m_ownsQuery;
        Support::SharedPtr<ETQuery> m_etQuery;
        ETRelationalExpr* m_etRelExpr;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        bool m_isOpen = false;
    };

    class ETQueryResult : public DSI::IResults, public ETResult
    {
    public:
        /// The most result sets one query result holds: its count is 16-bit.
        static constexpr quarn_size_t MAX_RESULT_SETS = 65534;

        explicit ETQueryResult(bool in_coalesce) : m_coalesce(in_coalesce) {}
        ~ETQueryResult() override;

        ETQueryResult(const ETQueryResult&) = delete;
        ETQueryResult& operator=(const ETQueryResult&) = delete;

        /// A null result set throws the invalid-argument error, as do columns
        /// other than the first result set's; a full list refuses ("AddResult").
        void AddResult(Support::AutoPtr<ETResultSet> in_resultSet, quarn_uint32 in_paramSet);

        bool IsCoalesced() const { return m_coalesce; }
        quarn_size_t GetResultSetCount() const { return m_results.size(); }

        /// Hands the results to a result list: the whole as one result when
        /// coalesced, else each result set with its parameter set.
        static void MoveInto(Support::AutoPtr<ETQueryResult> in_result, DSI::DSIResults& io_results);

        // The list of results.
        DSI::IResult* GetCurrentResult() override;
        bool GetCurrentResultParamSet(quarn_uint32& out_paramSet) override;
        quarn_uint16 GetCount() override;
        bool MoveToNextResult() override;
        void Reset() override { m_index = 0; }

        // The coalesced result: the rows of every result set in turn.
        void SetCursorType(quarn_int32 in_cursorType) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;
        quarn_int64 RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                 quarn_unsigned_native in_maxSize) override;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        void MarkCell(const void* in_cellMark) override;
        void CloseCursor() override;
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;
        bool HasRowCount() override;
        DSI::IColumns* GetSelectColumns() override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        void SetFetchRowsetSize(quarn_unsigned_native in_rowsetSize) override;
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() override { return GetSelectCursorInfo(); }

    private:
        struct Entry
        {
            Support::AutoPtr<ETResultSet> m_resultSet;
            quarn_uint32 m_paramSet;
        };

        std::vector<Entry> m_results;
        quarn_uint32 m_index = 0;
        bool m_coalesce;
    };
}
}
