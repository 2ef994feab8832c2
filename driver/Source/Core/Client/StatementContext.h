// The state of one statement against Cassandra: its result and the page
// after it on its way, prepared and bound statement, row and element iterators, batch and asynchronous queue,
// and the fields of the row stepping of virtual tables.  The caller owns it;
// the Cassandra client fills it.
#pragma once

#include "Core/Client/CassHandle.h"
#include "Core/Client/RequestDeadline.h"
#include "Core/Schema/COSchemaMap.h"

#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <uv.h>

#include <atomic>
#include <utility>
#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COTableMetadata;
    class COColumnMetadata;

    // For each result column of a table the parts of its dotted name.
    using COTableColumnNames = std::vector<std::vector<Support::quarn_string>>;

    struct StatementContext
    {
        StatementContext() = default;
        ~StatementContext();

        StatementContext(const StatementContext&) = delete;
        StatementContext& operator=(const StatementContext&) = delete;

        // Frees every queued asynchronous statement and empties the queue,
        // its ranges and its threads.
        void ClearAsyncQueue();

        // Frees every batch statement and the batch.
        void ClearBatch();

        CassSession* m_session = nullptr;
        CassResultHandle m_result;
        CassPreparedHandle m_prepared;
        CassStatementHandle m_statement;
        std::vector<CassStatementHandle> m_asyncStatements;
        quarn_uint32 m_threadCount = 0;
        quarn_uint32 m_asyncStatementCount = 0;
        quarn_uint32 m_requestsPerThread = 0;
        std::vector<std::pair<quarn_uint32, quarn_uint32>> m_threadRanges;
        // Handles of the insertion threads of a flush; every one is joined
        // before the flush returns.
        std::vector<uv_thread_t> m_threads;
        std::vector<CassStatementHandle> m_batchStatements;
        CassBatchHandle m_batch;
        CassIteratorHandle m_rowIterator;
        // The page after m_result, asked for as m_result arrived when
        // m_readAhead is set; dropped whenever m_result is replaced otherwise.
        CassFutureHandle m_nextPage;
        bool m_readAhead = false;
        CassIteratorHandle m_elementIterator;
        const COTableMetadata* m_tableMetadata = nullptr;
        const std::vector<COColumnMetadata>* m_columnRecords = nullptr;
        const COTableColumnNames* m_tableColumns = nullptr;
        Support::IWarningListener* m_warningListener = nullptr;
        quarn_uint32 m_collectionSourceColumn = 0;
        quarn_uint32 m_collectionColumnNumber = 0;
        quarn_int16 m_parameterCount = 0;
        // The writes are counter updates: sent in counter batches, and never
        // again once they may have reached a node (adding twice is not
        // adding once).
        bool m_isCounterWrite = false;
        bool m_flattenCollection = false;
        quarn_int32 m_elementIndex = -1;
        quarn_int32 m_elementStep = 1;
        COSchemaMap m_schemaMap;
        // The user type's key in m_schemaMap, made again in place for each
        // row's map of user-type values.
        Support::quarn_string m_elementTypeKey;
        // In-elements, then new-base-row.
        bool m_elementFlags[2] = {false, false};
        // The deadline of the statement's call (its query timeout from when
        // the call began): each request gets what is left of it; none
        // leaves the client library's default request timeout.
        RequestDeadline m_callDeadline;
        // The statement's cancel flag, when a wait for the node's answer is
        // to end on a cancel ("OperationCanceled"); null waits for the
        // answer or the request timeout.
        const std::atomic<bool>* m_canceled = nullptr;
        // A read of the driver's own from the system tables: sent at ONE,
        // which every node answers, whatever level the statements take.
        bool m_isSystemRead = false;
    };

    // Releases everything the context holds from the client library and
    // empties its lists; pointers, counts and flags stay.
    void ResetStatementContext(StatementContext& io_context);

    // Frees the queued asynchronous statements and empties their bookkeeping.
    void ResetAsyncQueue(StatementContext& io_context);

    // Every field of the source into the target.  The library handles move:
    // the target's previous handles are freed and the source's pass to it, so
    // that no handle ends up owned twice.
    void AssignStatementContext(StatementContext& io_target, StatementContext& io_source);
}
}
