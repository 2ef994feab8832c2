// ETQueryResult: the result sets of every parameter set of one execution,
// one after the other when they are coalesced.
#pragma once

#include <vector>

#include "SQLEngine/Results/ETResultSet.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class DSIResults;
}

namespace SQLEngine
{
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

        /// The first result set opened and moved to its first row within
        /// the execution (ETResultSet::ReadFirstRow); the later ones open
        /// when the fetches reach them.
        void ReadFirstRow();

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
