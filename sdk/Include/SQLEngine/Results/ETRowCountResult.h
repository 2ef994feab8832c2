// ETRowCountResult: the affected-row counts of a statement run for one or
// more parameter sets, one result per set that reported a count or one total;
// ETResults: the result lists of the statements of one execution, walked as
// one list; ETModifiedRowsResult: a result list that keeps the target table of
// its statement alive.
#pragma once

#include <utility>
#include <vector>

#include "DSI/Client/DSIResults.h"
#include "SQLEngine/Results/ETResult.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtResultSet;

    class ETRowCountResult : public ETResult, public DSI::IResults
    {
    public:
        /// The descriptor is borrowed (a process-wide constant).
        ETRowCountResult(quarn_uint32 in_numParamSets, bool in_coalesce, const DSI::ExecutedSQLInfo* in_info);

        // Filling: both refuse after Finalize; a set (from 0) past the
        // count is an assertion failure.
        void AddRowCount(quarn_uint32 in_paramSet, quarn_uint64 in_rowCount, bool in_isKnown);
        void EraseRowCount(quarn_uint32 in_paramSet);

        /// Ends the filling; a second call does nothing.
        void Finalize();

        /// Finalizes the counts and hands them to a result list: the whole as
        /// one result when coalesced, else one result per set that reported
        /// a count, numbered by its set.
        static void MoveInto(Support::AutoPtr<ETRowCountResult> in_result, DSI::DSIResults& io_results);

        // The list: GetCount and MoveToNextResult refuse before Finalize.
        DSI::IResult* GetCurrentResult() override;
        bool GetCurrentResultParamSet(quarn_uint32& out_paramSet) override;
        quarn_uint16 GetCount() override;
        bool MoveToNextResult() override;
        void Reset() override;

        // The result.
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;
        bool HasRowCount() override;
        DSI::DSIResultType GetResultType() override { return DSI::ROW_COUNT; }
        DSI::IColumns* GetSelectColumns() override { return nullptr; }
        void CloseCursor() override {}
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() override { return *m_info; }
        ETRowCountResult* GetAsRowCountResult() override { return this; }

        // A count has no cursor: each refuses naming itself.
        void MarkCell(const void* in_cellMark) override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        quarn_int64 RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                 quarn_unsigned_native in_maxSize) override;
        void SetCursorType(quarn_int32 in_cursorType) override;

    private:
        enum State : quarn_int32
        {
            NONE = 0,
            KNOWN = 1,
            UNKNOWN = 2
        };

        void SkipErased();

        std::vector<std::pair<State, quarn_uint64>> m_rowCounts;
        const DSI::ExecutedSQLInfo* m_info;
        quarn_uint64 m_total = 0;
        quarn_int64 m_numResults = -1;
        quarn_uint32 m_currentResult = 0;
        bool m_coalesce;
        bool m_isTotalKnown = true;
        bool m_isFinished = false;
    };
}
}
