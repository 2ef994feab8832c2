// BatchResult: the entries of one batch as it runs (added in text order),
// then walked by the caller.  Entries with diagnostics keep their lists in a
// second vector, in the same order, so that row-count entries stay small.
#pragma once

#include "DSI/Core/IBatchResult.h"

#include <utility>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class BatchResult : public IBatchResult
    {
    public:
        /// What one text gave; the names appear in the log.
        enum ResultKind : quarn_int32
        {
            KNOWN_ROWCOUNT = 0,
            UNKNOWN_ROWCOUNT = 1,
            ERRORS = 2
        };

        static const char* GetKindName(ResultKind in_kind);

        explicit BatchResult(std::vector<Support::quarn_wstring>::size_type in_expectedCount);

        /// While the batch runs.
        void AddRowCount(quarn_uint64 in_rowCount, bool in_isKnown);

        /// Swaps the list in; io_errors is left with what the entry held (nothing).
        void AddErrors(std::vector<Support::ErrorException>& io_errors);

        /// Ends the adding; the walk starts before the first entry.
        void Finish();

        DSIBatchMoveResult MoveNext() override;
        bool GetCurrentRowCount(quarn_uint64& out_rowCount) override;
        const std::vector<Support::ErrorException>& GetCurrentErrors() override;

    private:
        enum AddState
        {
            ADDING = 0,
            FINISHED = 1,
            RETURNING = 2
        };

        DSIBatchMoveResult Current();

        std::vector<std::pair<ResultKind, quarn_uint64>> m_results;
        std::vector<std::vector<Support::ErrorException>> m_errors;
        std::vector<std::pair<ResultKind, quarn_uint64>>::iterator m_resultItr;
        std::vector<std::vector<Support::ErrorException>>::iterator m_errorItr;
        AddState m_addState;
    };
}
}
