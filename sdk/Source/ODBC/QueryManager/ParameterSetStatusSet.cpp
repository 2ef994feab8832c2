// The status of each parameter set: the data store's codes mapped to the
// application's array (or an internal one), processed sets counted, and
// whether any set failed.
#include "ODBC/QueryManager/ParameterSetStatusSet.h"

#include <algorithm>

#include "DSI/Core/DSIException.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::DSI;

namespace
{
    // Keeps one status per application row together with running counts, so that failure and
    // progress can be answered without scanning the array. SetStatus is the centre: it turns the
    // data store's 1-based set number into a row through RowOf, applies the allowed transition,
    // and updates the counts and the highest row set. Failed sets have no counter of their own;
    // they are what remains after the unused and successful ones. The status array itself is the
    // state that each transition starts from, whether it belongs to the application or to this
    // object.
    [[noreturn]] void ThrowInvalidStatus()
    {
        QUARN_THROW(CallbackException(Quarn::Support::DIAG_GENERAL_ERROR, ODBC_ERROR, u"InvalidExecStatusCode"));
    }

    SQLUSMALLINT ToApplicationStatus(DSIParamSetStatus in_status)
    {
        switch (in_status)
        {
            case DSI_PARAM_SET_SUCCESS:
                return SQL_PARAM_SUCCESS;
            case DSI_PARAM_SET_SUCCESS_WITH_INFO:
                return SQL_PARAM_SUCCESS_WITH_INFO;
            case DSI_PARAM_SET_UNUSED:
                return SQL_PARAM_UNUSED;
            case DSI_PARAM_SET_DIAG_UNAVAILABLE:
                return SQL_PARAM_DIAG_UNAVAILABLE;
            case DSI_PARAM_SET_ERROR:
                return SQL_PARAM_ERROR;
        }
        // Reached only for a value outside the enumerators above, since each of them returns.
        ThrowInvalidStatus();
    }
}

ParameterSetStatusSet::ParameterSetStatusSet(SQLUSMALLINT* in_applicationArray, ParameterSets& in_sets)
    : m_paramSets(in_sets), m_numUnusedSets(in_sets.GetNumParameterSets())
{
    if (nullptr == in_applicationArray)
    {
        UseInternalArray();
    }
    else
    {
        m_array = in_applicationArray;
        // The fill covers the total number of rows, not just those the data store walks, so rows
        // the application ignores read as unused without ever being set.
        std::fill_n(m_array, m_paramSets.GetTotalNumParameterSets(), static_cast<SQLUSMALLINT>(SQL_PARAM_UNUSED));
    }
}

void ParameterSetStatusSet::UseInternalArray()
{
    // The array is filled only on first use. Coming back to it later keeps the statuses it already
    // holds.
    if (m_internalArray.empty())
    {
        m_internalArray.assign(m_paramSets.GetTotalNumParameterSets(), SQL_PARAM_UNUSED);
    }
    m_array = m_internalArray.data();
}

// Switches the target array without copying statuses or filling the new one. The counts and the
// highest row are left alone, and later transitions start from whatever the attached array
// contains.
void ParameterSetStatusSet::AttachStatusArray(SQLUSMALLINT* in_applicationArray)
{
    if (nullptr == in_applicationArray)
    {
        UseInternalArray();
    }
    else
    {
        m_array = in_applicationArray;
    }
}

quarn_uint32 ParameterSetStatusSet::GetStatusSetCount()
{
    return m_paramSets.GetNumParameterSets();
}

// Returns the zero-based application row for a 1-based data store set. With rows 0, 1, 3 and 4 in
// use and row 2 ignored, set 3 gives row 3. Zero aborts, while a number above the set count
// throws. This check has to come before the strict mapping, which aborts on such a number.
quarn_uint32 ParameterSetStatusSet::RowOf(quarn_uint32 in_statusIndex)
{
    if (0 == in_statusIndex)
    {
        Quarn::Support::quarn_abort(__func__, __FILE__, __LINE__, "in_statusIndex is 1-based, and must be non-zero");
    }
    if (in_statusIndex > m_paramSets.GetNumParameterSets())
    {
        // The number comes from the data store's executor: a wrong one is
        // its fault, reported rather than written past the array.
        ThrowInvalidStatus();
    }
    return m_paramSets.MapDSIIParameterSetToApplicationParameterSetStrict(in_statusIndex) - 1;
}

DSIParamSetStatus ParameterSetStatusSet::GetStatus(quarn_uint32 in_statusIndex)
{
    const quarn_uint32 row = RowOf(in_statusIndex);
    switch (m_array[row])
    {
        case SQL_PARAM_SUCCESS:
            return DSI_PARAM_SET_SUCCESS;
        case SQL_PARAM_SUCCESS_WITH_INFO:
            return DSI_PARAM_SET_SUCCESS_WITH_INFO;
        case SQL_PARAM_UNUSED:
            return DSI_PARAM_SET_UNUSED;
        case SQL_PARAM_DIAG_UNAVAILABLE:
            return DSI_PARAM_SET_DIAG_UNAVAILABLE;
        case SQL_PARAM_ERROR:
            return DSI_PARAM_SET_ERROR;
        default:
            // The array may be application memory, so a value that is none of the known codes is
            // reported as an exception.
            ThrowInvalidStatus();
    }
}

// Applies one transition. Success, success with information and unavailable diagnostics all count
// as successful, so moving among them changes no counter. Leaving unused or returning to it
// adjusts the unused count. An invalid status is refused before anything is changed.
void ParameterSetStatusSet::SetStatus(quarn_uint32 in_statusIndex, DSIParamSetStatus in_status)
{
    const quarn_uint32 row = RowOf(in_statusIndex);
    if ((in_status < DSI_PARAM_SET_SUCCESS) || (in_status > DSI_PARAM_SET_ERROR))
    {
        ThrowInvalidStatus();
    }
    const SQLUSMALLINT current = m_array[row];
    const SQLUSMALLINT wanted = ToApplicationStatus(in_status);
    SQLUSMALLINT next = current;
    switch (current)
    {
        case SQL_PARAM_SUCCESS:
        case SQL_PARAM_DIAG_UNAVAILABLE:
        case SQL_PARAM_SUCCESS_WITH_INFO:
            if (SQL_PARAM_UNUSED == wanted)
            {
                QUARN_ASSERT(m_numSuccessfulSets > 0);
                --m_numSuccessfulSets;
                ++m_numUnusedSets;
                next = SQL_PARAM_UNUSED;
            }
            else if (SQL_PARAM_ERROR == wanted)
            {
                QUARN_ASSERT(m_numSuccessfulSets > 0);
                --m_numSuccessfulSets;
                // The set leaves the successful count and enters no other, which is how
                // AnyParameterSetFailed comes to see it.
                next = SQL_PARAM_ERROR;
            }
            else if ((SQL_PARAM_SUCCESS == wanted) && (SQL_PARAM_SUCCESS_WITH_INFO == current))
            {
                // A plain success never replaces success with information.
                next = SQL_PARAM_SUCCESS_WITH_INFO;
            }
            else
            {
                next = wanted;
            }
            break;
        case SQL_PARAM_ERROR:
            // A failed set stays failed.
            break;
        case SQL_PARAM_UNUSED:
            if (SQL_PARAM_UNUSED != wanted)
            {
                QUARN_ASSERT(m_numUnusedSets > 0);
                --m_numUnusedSets;
                // A first status of error only lowers the unused count. With 4 sets, all unused,
                // one error leaves 3 unused and 0 successful, and the missing one is the failure.
                if (SQL_PARAM_ERROR != wanted)
                {
                    ++m_numSuccessfulSets;
                }
                next = wanted;
            }
            break;
        default:
            Quarn::Support::quarn_abort(__func__, __FILE__, __LINE__, "Should never happen.");
    }
    m_array[row] = next;
    QUARN_ASSERT(m_numUnusedSets + m_numSuccessfulSets <= m_paramSets.GetNumParameterSets());

    if ((SQL_PARAM_UNUSED == current) && (SQL_PARAM_UNUSED != next))
    {
        // Statuses may arrive out of order, so the mark only moves up here.
        m_highestSetSet = std::max(m_highestSetSet, row);
    }
    else if ((SQL_PARAM_UNUSED != current) && (SQL_PARAM_UNUSED == next))
    {
        QUARN_ASSERT(row <= m_highestSetSet);
        if (row == m_highestSetSet)
        {
            // When the topmost row goes back to unused, the mark drops to the next lower row in
            // use, passing over unused and ignored ones. If rows 0, 1 and 3 were set and row 3 is
            // withdrawn, the mark moves from 3 over 2 to 1. It stops at 0, which keeps the
            // unsigned index from wrapping.
            while ((m_highestSetSet > 0) && (SQL_PARAM_UNUSED == m_array[m_highestSetSet]))
            {
                --m_highestSetSet;
            }
        }
    }
}

// Expects the set to be marked as an error already. The flags are allocated on the first call and
// indexed by application row, hence the total row count as their size.
void ParameterSetStatusSet::MarkOutcomeUnknown(quarn_uint32 in_statusIndex)
{
    const quarn_uint32 row = RowOf(in_statusIndex);
    QUARN_ASSERT(SQL_PARAM_ERROR == m_array[row]);
    if (m_outcomeUnknown.empty())
    {
        m_outcomeUnknown.assign(m_paramSets.GetTotalNumParameterSets(), false);
    }
    m_outcomeUnknown[row] = true;
}

// With 5 sets, 1 unused and 3 successful, 4 is less than 5, so one has failed.
bool ParameterSetStatusSet::AnyParameterSetFailed() const
{
    return m_numUnusedSets + m_numSuccessfulSets < m_paramSets.GetNumParameterSets();
}

quarn_uint32 ParameterSetStatusSet::GetNumProcessedSets() const
{
    const auto& chunks = m_paramSets.GetChunks();
    // No chunks means that every row is ignored or the array size is zero, so no row is left to
    // wait for.
    if (chunks.empty())
    {
        return m_paramSets.GetTotalNumParameterSets();
    }
    // One past the last row that is not ignored. Take 6 rows with rows 2 and 5 ignored, so last is
    // 5. If the highest row set is 3, the answer is 4. If row 4 was reached and failed, it is 5.
    // If row 4 was reached without an error, the ignored row at the end counts as well and the
    // answer is 6.
    const quarn_uint32 last = chunks.back().StartOffset + chunks.back().Count;
    if (last - 1 != m_highestSetSet)
    {
        return m_highestSetSet + 1;
    }
    if (SQL_PARAM_ERROR == m_array[last - 1])
    {
        return last;
    }
    return m_paramSets.GetTotalNumParameterSets();
}
