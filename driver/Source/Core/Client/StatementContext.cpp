// The statement context's release steps.
#include "Core/Client/StatementContext.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Releases in a fixed order, whatever order the fields are declared in: the page on its way,
    // then the element iterator before the row iterator, both before the result whose rows they
    // walk, and the bound statement before the prepared one.
    StatementContext::~StatementContext()
    {
        m_nextPage.Reset();
        m_elementIterator.Reset();
        m_rowIterator.Reset();
        m_result.Reset();
        m_schemaMap.clear();
        ClearAsyncQueue();
        ClearBatch();
        m_statement.Reset();
        m_prepared.Reset();
    }

    // Clearing m_threads only forgets the handles and joins nothing. The threads must have ended
    // by now, because a ThreadSession_ holds plain pointers to the statements freed here.
    void StatementContext::ClearAsyncQueue()
    {
        m_asyncStatements.clear();
        m_threadRanges.clear();
        m_threads.clear();
    }

    void StatementContext::ClearBatch()
    {
        m_batchStatements.clear();
        m_batch.Reset();
    }

    // Leaves the context ready for another statement, but not as new: m_readAhead, m_elementIndex,
    // m_elementStep and the deadline keep the values of the last one.
    void ResetStatementContext(StatementContext& io_context)
    {
        // The session is only forgotten, not closed; the context needs another one before its next
        // request.
        io_context.m_session = nullptr;
        io_context.m_nextPage.Reset();
        io_context.m_result.Reset();
        io_context.m_prepared.Reset();
        io_context.m_statement.Reset();
        io_context.ClearAsyncQueue();
        io_context.ClearBatch();
        io_context.m_rowIterator.Reset();
        io_context.m_elementIterator.Reset();
        io_context.m_schemaMap.clear();
    }

    // The counts beside the lists stay: with 3 statements queued, m_asyncStatementCount reads the
    // same after the call as before it.
    void ResetAsyncQueue(StatementContext& io_context)
    {
        io_context.ClearAsyncQueue();
    }

    void AssignStatementContext(StatementContext& io_target, StatementContext& io_source)
    {
        // Without this check, assigning a context to itself would free its own queue in
        // ClearAsyncQueue before the move below.
        if (&io_target == &io_source)
        {
            return;
        }
        io_target.m_session = io_source.m_session;
        // The page on its way continues m_result, so the two must change owner together.
        io_target.m_nextPage = std::move(io_source.m_nextPage);
        io_target.m_readAhead = io_source.m_readAhead;
        io_target.m_result = std::move(io_source.m_result);
        io_target.m_prepared = std::move(io_source.m_prepared);
        io_target.m_statement = std::move(io_source.m_statement);
        io_target.ClearAsyncQueue();
        io_target.m_asyncStatements = std::move(io_source.m_asyncStatements);
        io_target.m_threadCount = io_source.m_threadCount;
        io_target.m_asyncStatementCount = io_source.m_asyncStatementCount;
        io_target.m_requestsPerThread = io_source.m_requestsPerThread;
        io_target.m_threadRanges = io_source.m_threadRanges;
        io_target.m_threads = std::move(io_source.m_threads);
        io_target.m_batchStatements = std::move(io_source.m_batchStatements);
        io_target.m_batch = std::move(io_source.m_batch);
        io_target.m_rowIterator = std::move(io_source.m_rowIterator);
        io_target.m_elementIterator = std::move(io_source.m_elementIterator);
        // From here to the listener the pointers are copied: both contexts then refer to the same
        // objects, which neither frees.
        io_target.m_tableMetadata = io_source.m_tableMetadata;
        io_target.m_columnRecords = io_source.m_columnRecords;
        io_target.m_tableColumns = io_source.m_tableColumns;
        io_target.m_warningListener = io_source.m_warningListener;
        io_target.m_collectionSourceColumn = io_source.m_collectionSourceColumn;
        io_target.m_collectionColumnNumber = io_source.m_collectionColumnNumber;
        io_target.m_parameterCount = io_source.m_parameterCount;
        io_target.m_isCounterWrite = io_source.m_isCounterWrite;
        io_target.m_flattenCollection = io_source.m_flattenCollection;
        io_target.m_elementIndex = io_source.m_elementIndex;
        io_target.m_elementStep = io_source.m_elementStep;
        io_target.m_schemaMap = io_source.m_schemaMap;
        io_target.m_elementFlags[0] = io_source.m_elementFlags[0];
        io_target.m_elementFlags[1] = io_source.m_elementFlags[1];
        // The target goes on with what is left of the source's call and gets no fresh timeout.
        io_target.m_callDeadline = io_source.m_callDeadline;
        // Both contexts watch the same flag, so one cancel reaches either; the flag must outlive
        // both.
        io_target.m_canceled = io_source.m_canceled;
        io_target.m_isSystemRead = io_source.m_isSystemRead;
    }
}
}
