// The mapping between the application's parameter rows and the dense sets
// the data store walks, and its iterator.
#include "ODBC/QueryManager/ParameterSets.h"

#include <algorithm>
#include <climits>

#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;

namespace
{
    // Compresses the application's rows into runs, called chunks, that leave out ignored rows, and
    // translates numbers between the two sides. A chunk holds its first application row, its
    // length and the zero-based number of its first data store set. Chunks are in ascending order
    // on both scales, which is what lets the mapping methods use binary search. The iterator walks
    // the same chunks to yield application rows one after another.
    quarn_uint32 ApplicationSetCount(SQLULEN in_arraySize, bool in_hasParameters)
    {
        if (!in_hasParameters)
        {
            return 1;
        }
        // The array size is checked against 32 bits when it is set.
        return static_cast<quarn_uint32>(std::min<SQLULEN>(in_arraySize, UINT32_MAX));
    }
}

// The data store's set count is where the last chunk ends on the dense scale. It is computed from
// m_chunks, so that member has to be initialised before it.
ParameterSets::ParameterSets(SQLULEN in_arraySize, const SQLUSMALLINT* in_operations, bool in_hasParameters)
    : m_chunks(CreateChunks(in_arraySize, in_operations, in_hasParameters)),
      m_numApplicationSets(ApplicationSetCount(in_arraySize, in_hasParameters)),
      m_numDataStoreSets(m_chunks.empty() ? 0 : m_chunks.back().FirstDataStoreSet + m_chunks.back().Count)
{
}

ParameterSets::ParameterSets(const ParameterSets& in_other)
    : m_chunks(in_other.m_chunks),
      m_numApplicationSets(in_other.m_numApplicationSets),
      m_numDataStoreSets(in_other.m_numDataStoreSets)
{
}

ParameterSets& ParameterSets::operator=(const ParameterSets& in_other)
{
    m_chunks = in_other.m_chunks;
    m_numApplicationSets = in_other.m_numApplicationSets;
    m_numDataStoreSets = in_other.m_numDataStoreSets;
    // The cached index referred to the old chunks and could lie beyond the end of the new ones.
    m_cachedChunk = 0;
    return *this;
}

std::vector<ParameterSets::Chunk> ParameterSets::CreateChunks(SQLULEN in_arraySize, const SQLUSMALLINT* in_operations,
                                                              bool in_hasParameters)
{
    std::vector<Chunk> chunks;
    if (!in_hasParameters)
    {
        // A statement without parameters still executes once, so it gets a single set at row 0.
        chunks.push_back({0, 1, 0});
        return chunks;
    }
    const quarn_uint32 count = ApplicationSetCount(in_arraySize, true);
    if (0 == count)
    {
        return chunks;
    }
    if (nullptr == in_operations)
    {
        // Without an operation array no row is ignored, and one chunk covers them all.
        chunks.push_back({0, count, 0});
        return chunks;
    }
    // Counts the sets in chunks already closed. For 6 rows with rows 2 and 5 ignored, the loop
    // closes {0, 2, 0} at row 2 and {3, 2, 2} at row 5, which makes 4 data store sets.
    quarn_uint32 nextSet = 0;
    bool open = false;
    quarn_uint32 start = 0;
    for (quarn_uint32 i = 0; i < count; ++i)
    {
        if (SQL_PARAM_IGNORE != in_operations[i])
        {
            if (!open)
            {
                open = true;
                start = i;
            }
        }
        else if (open)
        {
            chunks.push_back({start, i - start, nextSet});
            nextSet += i - start;
            open = false;
        }
    }
    // A run that reaches the last row meets no ignored row to close it, so it is closed here.
    if (open)
    {
        chunks.push_back({start, count - start, nextSet});
    }
    return chunks;
}

// Takes a zero-based set index and returns a zero-based row. The index must be below
// m_numDataStoreSets, which the callers check and which also guarantees that a chunk exists. The
// chunk used last is tried first, so walking the sets in order searches only when it crosses into
// another chunk.
quarn_uint32 ParameterSets::MapInternal(quarn_uint32 in_index)
{
    const Chunk& cached = m_chunks[m_cachedChunk];
    if ((cached.FirstDataStoreSet <= in_index) && (in_index < cached.FirstDataStoreSet + cached.Count))
    {
        return cached.StartOffset - cached.FirstDataStoreSet + in_index;
    }
    // The last chunk whose first set is not above the index.
    auto found = std::upper_bound(m_chunks.begin(), m_chunks.end(), in_index,
                                  [](quarn_uint32 in_value, const Chunk& in_chunk)
                                  { return in_value < in_chunk.FirstDataStoreSet; });
    QUARN_ASSERT(found != m_chunks.begin());
    --found;
    m_cachedChunk = static_cast<size_t>(found - m_chunks.begin());
    // In the chunk {3, 2, 2}, index 3 gives 3 - 2 + 3 = 4. A chunk never starts at a lower row
    // than its first set number, so the unsigned subtraction cannot wrap.
    return found->StartOffset - found->FirstDataStoreSet + in_index;
}

// Takes and returns 1-based numbers, passing zero and negative values through unchanged. A set
// beyond the last one, or a row too large for a signed 32-bit number, yields -2 instead of an
// abort.
quarn_signed_native ParameterSets::MapDSIIParameterSetToApplicationParameterSet(quarn_signed_native in_set)
{
    if (in_set <= 0)
    {
        return in_set;
    }
    if (static_cast<quarn_unsigned_native>(in_set) > m_numDataStoreSets)
    {
        Support::Impl::TraceError(__func__, __FILE__, __LINE__, "Invalid DSII paramset %ld, only %u non-ignored paramsets in total.",
                          static_cast<long>(in_set), static_cast<unsigned>(m_numDataStoreSets));
        return -2;
    }
    // The sum is done in 64 bits so that adding 1 cannot wrap before the range check.
    const quarn_uint64 row = static_cast<quarn_uint64>(MapInternal(static_cast<quarn_uint32>(in_set - 1))) + 1;
    if (row > static_cast<quarn_uint64>(INT32_MAX))
    {
        return -2;
    }
    return static_cast<quarn_signed_native>(row);
}

// The same 1-based mapping for callers that must already have a valid number: anything outside the
// range aborts.
quarn_uint32 ParameterSets::MapDSIIParameterSetToApplicationParameterSetStrict(quarn_uint32 in_set)
{
    if ((0 == in_set) || (in_set > m_numDataStoreSets))
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Invalid row %u passed in (must be in [1, %u])",
                             static_cast<unsigned>(in_set), static_cast<unsigned>(m_numDataStoreSets));
    }
    return MapInternal(in_set - 1) + 1;
}

// The reverse mapping takes a zero-based row but returns a 1-based set. Row 4 in the chunk {3, 2,
// 2} gives 2 + (4 - 3) + 1 = 4.
quarn_uint32 ParameterSets::MapApplicationParameterSetToDSIIParameterSet(quarn_uint32 in_row) const
{
    QUARN_ASSERT(in_row < GetTotalNumParameterSets());
    auto found = std::upper_bound(m_chunks.begin(), m_chunks.end(), in_row,
                                  [](quarn_uint32 in_value, const Chunk& in_chunk)
                                  { return in_value < in_chunk.StartOffset; });
    // The row lies before the first chunk or in the gap behind the chunk found, so it is ignored
    // and has no set number.
    if ((found == m_chunks.begin()) || (in_row >= (found - 1)->StartOffset + (found - 1)->Count))
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Ignored parameter set index %u passed in.",
                             static_cast<unsigned>(in_row));
    }
    --found;
    return found->FirstDataStoreSet + (in_row - found->StartOffset) + 1;
}

// Holds iterators into the chunks of in_sets, so that object must stay alive and must not be
// assigned to while the walk lasts.
ParameterSets::Iterator::Iterator(const ParameterSets& in_sets, bool in_firstDelivered)
    : m_numDataStoreSets(in_sets.m_numDataStoreSets),
      m_end(in_sets.m_chunks.end()),
      m_current(in_sets.m_chunks.begin()),
      m_position(0)
{
    if (in_firstDelivered)
    {
        while ((m_current != m_end) && (0 == m_current->Count))
        {
            ++m_current;
        }
        if (m_current == m_end)
        {
            Support::quarn_abort(__func__, __FILE__, __LINE__, "GetNextParameterSet(unused)");
        }
        // The first row counts as already returned, so the next call continues with the second
        // one.
        m_position = 1;
    }
}

// Yields zero-based application rows. At the end it returns false, leaves out_row untouched and
// keeps returning false if called again.
bool ParameterSets::Iterator::GetNextParameterSet(quarn_uint32& out_row)
{
    while (m_current != m_end)
    {
        // The position moves on before the test. A chunk that is used up is left behind and the
        // position starts again at 0 in the next one.
        const quarn_uint32 position = m_position++;
        if (position < m_current->Count)
        {
            out_row = m_current->StartOffset + position;
            return true;
        }
        ++m_current;
        m_position = 0;
    }
    return false;
}
