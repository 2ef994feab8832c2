// The entries of a batch: added while it runs, walked once afterwards.
// Misuse of the walk (reading before the first move, a row count of an entry
// with diagnostics) is a fault of the calling code, not of any input.
#include "Core/BatchResult.h"

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
// Records what each text of a batch gave, either a row count or a list of errors, and then plays
// the entries back in order. The calls go in one direction: the Add methods, then Finish, then
// MoveNext before each read of the current entry. Two iterators walk the two vectors, and the
// error iterator steps only when an entry with errors is left behind.
const char* BatchResult::GetKindName(ResultKind in_kind)
{
    switch (in_kind)
    {
        case KNOWN_ROWCOUNT:
            return "KNOWN_ROWCOUNT";
        case UNKNOWN_ROWCOUNT:
            return "UNKNOWN_ROWCOUNT";
        case ERRORS:
            return "ERRORS";
    }
    QUARN_INVALID_ENUM(in_kind);
}

BatchResult::BatchResult(std::vector<Support::quarn_wstring>::size_type in_expectedCount) :
    m_resultItr(),
    m_errorItr(),
    m_addState(ADDING)
{
    m_results.reserve(in_expectedCount);
}

void BatchResult::AddRowCount(quarn_uint64 in_rowCount, bool in_isKnown)
{
    QUARN_ASSERT(ADDING == m_addState);
    m_results.emplace_back(in_isKnown ? KNOWN_ROWCOUNT : UNKNOWN_ROWCOUNT, in_rowCount);
}

void BatchResult::AddErrors(std::vector<Support::ErrorException>& io_errors)
{
    QUARN_ASSERT(ADDING == m_addState);
    // The row count of 0 is only a filler; the list itself goes to m_errors, whose order matches
    // that of the ERRORS entries.
    m_results.emplace_back(ERRORS, 0);
    m_errors.emplace_back();
    m_errors.back().swap(io_errors);
}

void BatchResult::Finish()
{
    QUARN_ASSERT(ADDING == m_addState);
    // The iterators are taken only now because adding entries may reallocate the vectors and
    // invalidate them.
    m_resultItr = m_results.begin();
    m_errorItr = m_errors.begin();
    m_addState = FINISHED;
}

DSIBatchMoveResult BatchResult::MoveNext()
{
    QUARN_ASSERT(ADDING != m_addState);
    // Comes first so that an empty batch ends at once and moves after the end keep answering
    // DSI_BATCH_NO_MORE instead of starting again.
    if (m_results.end() == m_resultItr)
    {
        m_addState = FINISHED;
        return DSI_BATCH_NO_MORE;
    }
    if (FINISHED == m_addState)
    {
        // The first move stays on the first entry.
        m_addState = RETURNING;
        return Current();
    }
    // For the entries count, errors, count, the second move reaches the first error list, and the
    // third steps m_errorItr past it before returning the last count.
    if (ERRORS == m_resultItr->first)
    {
        QUARN_ASSERT(m_errorItr != m_errors.end());
        ++m_errorItr;
    }
    ++m_resultItr;
    if (m_results.end() == m_resultItr)
    {
        m_addState = FINISHED;
        return DSI_BATCH_NO_MORE;
    }
    return Current();
}

DSIBatchMoveResult BatchResult::Current()
{
    if (ERRORS == m_resultItr->first)
    {
        QUARN_ASSERT(m_errorItr != m_errors.end());
        return DSI_BATCH_ERRORS;
    }
    QUARN_ASSERT((KNOWN_ROWCOUNT == m_resultItr->first) || (UNKNOWN_ROWCOUNT == m_resultItr->first));
    return DSI_BATCH_ROW_COUNT;
}

// False means that the count is unknown, and out_rowCount is then left untouched.
bool BatchResult::GetCurrentRowCount(quarn_uint64& out_rowCount)
{
    QUARN_ASSERT(RETURNING == m_addState);
    QUARN_ASSERT(m_results.end() != m_resultItr);
    if (KNOWN_ROWCOUNT == m_resultItr->first)
    {
        out_rowCount = m_resultItr->second;
        return true;
    }
    QUARN_ASSERT(UNKNOWN_ROWCOUNT == m_resultItr->first);
    return false;
}

// An entry with a row count yields a shared empty list, so the caller gets a valid reference for
// either kind.
const std::vector<Support::ErrorException>& BatchResult::GetCurrentErrors()
{
    static const std::vector<Support::ErrorException> s_noErrors;
    QUARN_ASSERT(RETURNING == m_addState);
    QUARN_ASSERT(m_results.end() != m_resultItr);
    return (ERRORS == m_resultItr->first) ? *m_errorItr : s_noErrors;
}
}
}
