// The bound of a handle's diagnostic records: which records a call keeps
// once it has many, which one a new record pushes out, and the tally of the
// records left out, each change keeping the count of the bound, its last
// record and the tally true.
#include "ODBC/ODBCDiagnostics/DiagRecordBound.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "Support/AutoPtr.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace DiagRecordBoundDetail
{
    /// Whether a record comes before another when read: by row, then rank
    /// (higher first), then column, then the order of posting. The bound
    /// keeps the first records in this order, so which ones are kept does
    /// not depend on the order in which the data store posted them.
    bool Precedes(const DiagRecord& in_first, const DiagRecord& in_second)
    {
        if (in_first.m_rowNumber != in_second.m_rowNumber)
        {
            return in_first.m_rowNumber < in_second.m_rowNumber;
        }
        if (in_first.m_rank != in_second.m_rank)
        {
            return in_first.m_rank > in_second.m_rank;
        }
        if (in_first.m_columnNumber != in_second.m_columnNumber)
        {
            return in_first.m_columnNumber < in_second.m_columnNumber;
        }
        return in_first.m_sequence < in_second.m_sequence;
    }
}

using namespace DiagRecordBoundDetail;

// The runs stay disjoint and never touch, so each row lies in at most one run and consecutive rows
// cost one entry. A row already inside a run changes nothing, which makes adding it twice
// harmless.
void DiagRecordBound::RowRuns::Add(quarn_signed_native in_row)
{
    // The run that starts after the row, and the one before it.
    auto next = m_runs.upper_bound(in_row);
    if (next != m_runs.begin())
    {
        auto previous = std::prev(next);
        if (in_row <= previous->second)
        {
            return;
        }
        // The row extends the run before it, and may also close the gap to the next one: with runs
        // 1-3 and 5-5, adding 4 first gives 1-4, then joins 5-5 to it as 1-5.
        if (in_row == previous->second + 1)
        {
            previous->second = in_row;
            if ((next != m_runs.end()) && (next->first == in_row + 1))
            {
                previous->second = next->second;
                m_runs.erase(next);
            }
            return;
        }
    }
    if ((next != m_runs.end()) && (next->first == in_row + 1))
    {
        // The start of a run is its map key and cannot be changed in place, so the run is erased
        // and entered again. Its end must be copied before the erase.
        const quarn_signed_native last = next->second;
        m_runs.erase(next);
        m_runs.emplace(in_row, last);
        return;
    }
    m_runs.emplace(in_row, in_row);
}

// Decides only; no record or count changes until Settle applies the result. The result says
// whether the candidate is kept, in which class, and which record has to give way, if there is
// one.
DiagRecordBound::Placement DiagRecordBound::Place(const DiagRecord& in_candidate, KeepRule in_rule)
{
    // Records of this class do not count towards MAX_KEPT_RECORDS and are never chosen to give
    // way.
    if (KEEP_ALWAYS == in_rule)
    {
        return {true, DiagRecord::KEPT_ALWAYS, nullptr};
    }
    if (m_boundCount < MAX_KEPT_RECORDS)
    {
        return {true, DiagRecord::KEPT_IN_BOUND, nullptr};
    }
    // The bound is full, so the candidate must come before the last record in it. If that one is
    // for row 900, a candidate for row 12 takes its place, while one for row 950 goes on to the
    // rule below.
    DiagRecord* worst = WorstInBound();
    if (Precedes(in_candidate, *worst))
    {
        return {true, DiagRecord::KEPT_IN_BOUND, worst};
    }
    if (KEEP_FIRST_OF_STATE != in_rule)
    {
        return {false, DiagRecord::KEPT_IN_BOUND, nullptr};
    }
    DiagRecord* firstOfState = nullptr;
    for (const AutoPtr<DiagRecord>& record : m_records)
    {
        if (record->m_sqlState != in_candidate.m_sqlState)
        {
            continue;
        }
        // One record of the state inside the bound is enough to show it, even if an extra one was
        // found earlier in the loop. Records kept always are passed over and do not stand for
        // their state.
        if (DiagRecord::KEPT_IN_BOUND == record->m_keep)
        {
            return {false, DiagRecord::KEPT_IN_BOUND, nullptr};
        }
        if (DiagRecord::KEPT_FIRST_OF_STATE == record->m_keep)
        {
            firstOfState = record.Get();
        }
    }
    if (nullptr == firstOfState)
    {
        return {true, DiagRecord::KEPT_FIRST_OF_STATE, nullptr};
    }
    // At most one record per state is kept beyond the bound: the earlier in reading order stays,
    // whichever was posted first.
    if (Precedes(in_candidate, *firstOfState))
    {
        return {true, DiagRecord::KEPT_FIRST_OF_STATE, firstOfState};
    }
    return {false, DiagRecord::KEPT_IN_BOUND, nullptr};
}

// The last bounded record in reading order, found by a full scan and then cached. Whatever adds to
// or takes from the bound has to reset the cache, or a later Place would compare against the wrong
// record.
DiagRecord* DiagRecordBound::WorstInBound()
{
    if (nullptr == m_worstInBound)
    {
        for (const AutoPtr<DiagRecord>& record : m_records)
        {
            if ((DiagRecord::KEPT_IN_BOUND == record->m_keep) &&
                ((nullptr == m_worstInBound) || Precedes(*m_worstInBound, *record)))
            {
                m_worstInBound = record.Get();
            }
        }
    }
    return m_worstInBound;
}

DiagRecord& DiagRecordBound::Acquire()
{
    return m_pool.Acquire(m_records);
}

// Takes back the record that Acquire appended. Neither the count of the bound nor the tally is
// touched, so this fits only a record that Settle has not counted yet.
void DiagRecordBound::AbandonLast() noexcept
{
    m_pool.ReleaseLast(m_records);
}

void DiagRecordBound::Drop(DiagRecord* in_record)
{
    // The tally needs the row and state of the record, so it is updated before the record goes
    // back to the pool for reuse.
    Omit(in_record->m_rowNumber, in_record->m_diagState, in_record->m_sqlState);
    for (auto record = m_records.begin(); record != m_records.end(); ++record)
    {
        if (record->Get() == in_record)
        {
            if (DiagRecord::KEPT_IN_BOUND == in_record->m_keep)
            {
                --m_boundCount;
            }
            if (m_worstInBound == in_record)
            {
                m_worstInBound = nullptr;
            }
            // The pool takes records as a list, so this one travels in a list of its own. The
            // erase invalidates the iterator, hence the return straight after.
            DiagRecordList dropped;
            dropped.push_back(std::move(*record));
            m_records.erase(record);
            m_pool.Release(dropped);
            return;
        }
    }
}

void DiagRecordBound::Settle(DiagRecord& io_record, const Placement& in_placement)
{
    // Set before the searches below, so that a new record already in the list counts as another
    // record of its state.
    io_record.m_keep = in_placement.m_keep;
    DiagRecord* evicted = in_placement.m_evicted;
    if (DiagRecord::KEPT_IN_BOUND == io_record.m_keep)
    {
        m_worstInBound = nullptr;
        // When a record gives way, the count is one too high for a moment. Either the change of
        // class below or Drop brings it back.
        ++m_boundCount;
        if (nullptr != evicted)
        {
            // Out of the bound: still kept when it is an error whose state
            // no other kept record has.
            const bool lastOfState =
                evicted->m_isError &&
                std::none_of(m_records.begin(), m_records.end(), [evicted](const AutoPtr<DiagRecord>& in_other) {
                    return (in_other.Get() != evicted) && (DiagRecord::KEPT_ALWAYS != in_other->m_keep) &&
                           (in_other->m_sqlState == evicted->m_sqlState);
                });
            if (lastOfState)
            {
                evicted->m_keep = DiagRecord::KEPT_FIRST_OF_STATE;
                --m_boundCount;
            }
            else
            {
                Drop(evicted);
            }
            // Already dealt with; cleared so that the Drop at the end does not take it a second
            // time. The variable may be set again by the search that follows.
            evicted = nullptr;
        }
        if (io_record.m_isError)
        {
            // A first error of this state kept beyond the bound is no longer needed.
            for (const AutoPtr<DiagRecord>& record : m_records)
            {
                if ((DiagRecord::KEPT_FIRST_OF_STATE == record->m_keep) && (record->m_sqlState == io_record.m_sqlState))
                {
                    evicted = record.Get();
                    break;
                }
            }
        }
    }
    // Reached with a record kept beyond the bound that is now replaced, either by an error of its
    // state inside the bound or by an earlier one beyond it. Its class is not KEPT_IN_BOUND, so
    // Drop leaves the count alone.
    if (nullptr != evicted)
    {
        Drop(evicted);
    }
}

void DiagRecordBound::Omit(quarn_signed_native in_row, DiagState in_diagState, const SQLState& in_sqlState)
{
    // Records of one kind often come in a row, so the entry used last is tried before searching.
    // The index is checked first because the list may be empty or shorter than before.
    if ((m_lastOmittedKind >= m_omitted.size()) || (m_omitted[m_lastOmittedKind].m_diagState != in_diagState) ||
        (m_omitted[m_lastOmittedKind].m_sqlState != in_sqlState))
    {
        const auto found = std::find_if(m_omitted.begin(), m_omitted.end(), [&](const OmittedKind& in_kind) {
            return (in_kind.m_diagState == in_diagState) && (in_kind.m_sqlState == in_sqlState);
        });
        if (m_omitted.end() == found)
        {
            m_omitted.push_back(OmittedKind{in_diagState, in_sqlState, 0, false, {}});
            m_lastOmittedKind = m_omitted.size() - 1;
        }
        else
        {
            m_lastOmittedKind = static_cast<size_t>(found - m_omitted.begin());
        }
    }
    OmittedKind& kind = m_omitted[m_lastOmittedKind];
    ++kind.m_records;
    ++m_omittedRecords;
    // Records and rows are tallied apart: two records left out for row 7 add two to the records
    // but one row to the runs. A row number of zero or less means no row and only sets the flag.
    if (in_row > 0)
    {
        kind.m_rows.Add(in_row);
    }
    else
    {
        kind.m_hasRowless = true;
    }
}

// Takes out the records of one diagnostic state, kept or only tallied, and returns their rows,
// each once, in the order first met and not sorted.
std::vector<quarn_signed_native> DiagRecordBound::Remove(DiagState in_diagState,
                                                         std::vector<CarriedRecord>* out_followers)
{
    std::vector<quarn_signed_native> rows;
    std::unordered_set<quarn_signed_native> seen;
    const auto addRow = [&rows, &seen](quarn_signed_native in_row) {
        if (seen.insert(in_row).second)
        {
            rows.push_back(in_row);
        }
    };
    DiagRecordList removed;
    DiagRecordList kept;
    bool afterRemoved = false;
    quarn_signed_native leaderRow = -1;
    for (AutoPtr<DiagRecord>& record : m_records)
    {
        const bool isRemoved = (in_diagState == record->m_diagState);
        // Following goes on through a chain: if A is removed and B and C each follow the one
        // before, both are handed over with the row of A, and the first record not marked as
        // following ends the chain. Without an output list, followers stay.
        const bool isCarried = !isRemoved && afterRemoved && record->m_followsPrevious && (nullptr != out_followers);
        if (isRemoved)
        {
            addRow(record->m_rowNumber);
            leaderRow = record->m_rowNumber;
        }
        if (isCarried)
        {
            // Copied out in full, text included, because the record itself goes back to the pool.
            out_followers->push_back({leaderRow, record->m_rowNumber, record->m_columnNumber, record->m_diagState,
                                      record->m_sqlState, record->m_nativeErrorCode, *record->m_text});
        }
        if ((isRemoved || isCarried) && (DiagRecord::KEPT_IN_BOUND == record->m_keep))
        {
            --m_boundCount;
        }
        afterRemoved = isRemoved || isCarried;
        ((isRemoved || isCarried) ? removed : kept).push_back(std::move(record));
    }
    m_records = std::move(kept);
    m_pool.Release(removed);
    m_worstInBound = nullptr;

    for (auto kind = m_omitted.begin(); kind != m_omitted.end();)
    {
        if (in_diagState != kind->m_diagState)
        {
            ++kind;
            continue;
        }
        if (kind->m_hasRowless)
        {
            addRow(-1);
        }
        for (const auto& run : kind->m_rows.Runs())
        {
            // Runs are unfolded into single rows, 4-6 into 4, 5 and 6; rows already returned for a
            // kept record are skipped by addRow.
            for (quarn_signed_native row = run.first; row <= run.second; ++row)
            {
                addRow(row);
            }
        }
        m_omittedRecords -= kind->m_records;
        kind = m_omitted.erase(kind);
    }
    // Erasing shifts the entries. Any index would do here, since Omit checks the range and the
    // kind before using it.
    m_lastOmittedKind = 0;
    return rows;
}

void DiagRecordBound::Clear()
{
    m_pool.Release(m_records);
    m_boundCount = 0;
    m_worstInBound = nullptr;
    m_omittedRecords = 0;
    m_omitted.clear();
    m_lastOmittedKind = 0;
}

// Needs at least one record in the list. Remove reads the mark to find the records that go with a
// removed one.
void DiagRecordBound::MarkLastAsFollowing()
{
    m_records.back()->m_followsPrevious = true;
}

quarn_uint64 DiagRecordBound::GetOmittedRowCount() const
{
    if (m_omitted.empty())
    {
        return 0;
    }
    // The runs of a single kind never overlap, so their lengths can simply be added up.
    if (1 == m_omitted.size())
    {
        quarn_uint64 count = 0;
        for (const auto& run : m_omitted.front().m_rows.Runs())
        {
            count += static_cast<quarn_uint64>(run.second - run.first + 1);
        }
        return count;
    }
    // A row may have records of several kinds left out: the runs of all
    // kinds merged, each row counted once.
    std::vector<std::pair<quarn_signed_native, quarn_signed_native>> runs;
    for (const OmittedKind& kind : m_omitted)
    {
        runs.insert(runs.end(), kind.m_rows.Runs().begin(), kind.m_rows.Runs().end());
    }
    std::sort(runs.begin(), runs.end());
    quarn_uint64 count = 0;
    // The highest row counted so far; omitted rows start at 1. For the sorted runs 1-5, 3-8 and
    // 4-6, the first adds 5, the second only 6-8, and the third nothing, which gives 8.
    quarn_signed_native counted = 0;
    for (const auto& run : runs)
    {
        const quarn_signed_native first = std::max(run.first, counted + 1);
        if (run.second >= first)
        {
            count += static_cast<quarn_uint64>(run.second - first + 1);
            counted = run.second;
        }
    }
    return count;
}

std::vector<SQLState> DiagRecordBound::GetOmittedStates(size_t in_max) const
{
    std::vector<SQLState> states;
    for (const OmittedKind& kind : m_omitted)
    {
        if (states.size() >= in_max)
        {
            break;
        }
        // Kinds differ by diagnostic state as well, so one SQL state may appear in several of
        // them.
        if (states.end() == std::find(states.begin(), states.end(), kind.m_sqlState))
        {
            states.push_back(kind.m_sqlState);
        }
    }
    return states;
}

bool DiagRecordBound::HasOmittedState(const SQLState& in_state) const
{
    return std::any_of(m_omitted.begin(), m_omitted.end(),
                       [&in_state](const OmittedKind& in_kind) { return in_kind.m_sqlState == in_state; });
}
