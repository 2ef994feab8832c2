// IBatchResult: what a batch of statement texts reports, one entry per text
// that ran: its row count, or the diagnostics it produced.  The caller walks
// the entries once with MoveNext.
#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    /// What MoveNext found.
    enum DSIBatchMoveResult : quarn_int32
    {
        /// The entry carries a row count, known or unknown.
        DSI_BATCH_ROW_COUNT = 0,
        /// The entry carries the diagnostics of a text that failed or posted any.
        DSI_BATCH_ERRORS = 1,
        /// There is no further entry.
        DSI_BATCH_NO_MORE = 2
    };

    class IBatchResult
    {
    public:
        virtual ~IBatchResult() = default;

        /// The first call moves to the first entry.
        virtual DSIBatchMoveResult MoveNext() = 0;

        /// True with the count for an entry whose count is known, false for
        /// one whose count is unknown; only on a row-count entry.
        virtual bool GetCurrentRowCount(quarn_uint64& out_rowCount) = 0;

        /// The current entry's diagnostics; empty for a row-count entry.
        virtual const std::vector<Support::ErrorException>& GetCurrentErrors() = 0;
    };
}
}
