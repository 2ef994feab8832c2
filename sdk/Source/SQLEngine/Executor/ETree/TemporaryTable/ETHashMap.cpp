// The hash map of the hash aggregation: lookup, insertion, buffer growth,
// sorting and flushing of runs, and iteration.
#include "SQLEngine/ETree/TemporaryTable/ETHashMap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "DSI/MemoryManager/IMemoryContext.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "SQLEngine/ETree/TemporaryTable/ETStandaloneMemoryContext.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMapEntryMerger.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortedHashMapMerger.h"
#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"
#include "ETHashMapRecords.h"
#include "quarn_trace.h"
#include "rowhash.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// By trial division: bucket counts stay small.
    bool IsPrimeBucketCount(quarn_uint64 in_value)
    {
        // Sorts out 0 and 1, which the loop below would pass as primes.
        if (in_value < 2)
        {
            return false;
        }
        // Divisors up to the square root are enough: 21 fails at 3, while 23 passes after 2, 3 and
        // 4.
        for (quarn_uint64 d = 2; d * d <= in_value; ++d)
        {
            if (0 == in_value % d)
            {
                return false;
            }
        }
        return true;
    }
}

    // Rows lie one after another in m_buffer with the encoded key as column 0, and m_buckets maps
    // a hash to a row's offset by linear probing. Offset 0 marks an empty bucket, so m_writeOffset
    // starts at 1. When the buffer cannot grow, the entries are sorted and written to the file as
    // a run, and reading then goes through a merger over the runs.
    ETHashMap::ETHashMap(const rowform* in_rowForm, quarn_uint32 in_alignment,
                         Support::AutoPtr<ETHashMapEntryMerger> in_entryMerger, ETAggStateAllocator* in_allocator,
                         DSI::IMemoryContext* in_requester, DSI::MemoryManager* in_manager) :
        m_buckets(INITIAL_BUCKET_COUNT, Bucket{0, 0}),
        m_entryCount(0),
        m_runsWritten(0),
        m_flushed(false),
        m_averageRecordLength(0),
        m_rowForm(in_rowForm),
        m_alignment(in_alignment),
        m_entryMerger(std::move(in_entryMerger)),
        m_columnCount(0),
        m_allocator(in_allocator),
        m_bufferSize(INITIAL_BUFFER_SIZE),
        m_writeOffset(1),
        m_iterationOffset(1),
        m_iterated(0),
        m_iterating(false),
        m_requester(in_requester),
        m_manager((nullptr != in_manager) ? in_manager : DSI::MemoryManager::GetInstance()),
        m_token(0),
        m_reservedBytes(0)
    {
        QUARN_ASSERT(nullptr != m_rowForm);
        // The middle test accepts powers of two only: 8 & 7 is 0, but 12 & 11 is 8. Zero would
        // pass it as well and is excluded separately.
        QUARN_ASSERT((0 != m_alignment) && (0 == (m_alignment & (m_alignment - 1))) && (m_alignment <= 16));
        m_columnCount = rowform_colcount(m_rowForm);
        if (nullptr == m_requester)
        {
            m_ownContext = Support::MakeAutoPtr<ETStandaloneMemoryContext>();
            // The destructor removes this private context's records from the manager; a requester
            // passed in is left to its owner.
            m_requester = m_ownContext.Get();
        }
        m_token = DSI::MemoryManager::GetUniqueMemoryToken();
        try
        {
            // The map cannot work without its first buffer.
            AllocateNeeded(m_token, INITIAL_BUFFER_SIZE);
        }
        catch (...)
        {
            // The destructor does not run for a constructor that throws, so the token has to be
            // given back here.
            m_manager->ReleaseMemoryToken(m_token);
            throw;
        }
        // Tracks the bytes granted under m_token, so that later growth asks only for the
        // difference.
        m_reservedBytes = INITIAL_BUFFER_SIZE;
        m_buffer.Reset(new quarn_uint8[INITIAL_BUFFER_SIZE]);
        m_existing.assign(m_columnCount, rowval{nullptr, -1});
        m_building.assign(m_columnCount, rowval{nullptr, -1});
    }

    ETHashMap::~ETHashMap()
    {
        // Goes first, because it was given raw pointers to the flush file and the entry merger,
        // which this map owns.
        m_merger.Reset();
        m_manager->ReleaseMemoryToken(m_token);
        if (m_ownContext)
        {
            m_manager->CleanupMemoryRecords(m_ownContext.Get());
        }
    }

    quarn_uint32 ETHashMap::Hash(const quarn_uint8* in_key, quarn_uint32 in_keyLength)
    {
        return quarn_cityhash32(in_key, in_keyLength);
    }

    quarn_size_t ETHashMap::RowLength(const rowform* in_form, const quarn_uint8* in_row)
    {
        return rowform_length(in_form, in_row, 0);
    }

    // Probes from hash modulo bucket count, wrapping at the end: with 11 buckets, hash 32 starts
    // at 10 and goes on at 0. A hit needs equal hash, equal length and equal bytes.
    bool ETHashMap::Find(const quarn_uint8* in_key, quarn_uint32 in_keyLength, quarn_uint32 in_hash,
                         quarn_uint32& out_bucket)
    {
        const quarn_uint32 count = static_cast<quarn_uint32>(m_buckets.size());
        quarn_uint32 index = in_hash % count;
        while (0 != m_buckets[index].m_offset)
        {
            // Comparing the stored hash first avoids touching the row for most other keys.
            if (m_buckets[index].m_hash == in_hash)
            {
                const rowval key = rowform_get(m_rowForm, RowAt(m_buckets[index].m_offset), 0);
                if ((key.leng == static_cast<quarn_int64>(in_keyLength)) &&
                    ((0 == in_keyLength) || (0 == std::memcmp(key.data, in_key, in_keyLength))))
                {
                    out_bucket = index;
                    return true;
                }
            }
            index = (index + 1 == count) ? 0 : index + 1;
        }
        // On a miss this is the empty bucket where the key belongs, and Insert uses it directly.
        out_bucket = index;
        return false;
    }

    bool ETHashMap::GetPayloads(const quarn_uint8* in_key, quarn_uint32 in_keyLength, ETHashMapRow& io_values)
    {
        QUARN_ASSERT(io_values.size() == m_columnCount);
        quarn_uint32 bucket = 0;
        if (!Find(in_key, in_keyLength, Hash(in_key, in_keyLength), bucket))
        {
            return false;
        }
        // The values are pointers into m_buffer, not copies. An insertion that grows the buffer,
        // or a flush, makes them stale.
        rowform_get_all(m_rowForm, io_values.data(), RowAt(m_buckets[bucket].m_offset));
        return true;
    }

    void ETHashMap::CreateInsertionEntry(const quarn_uint8* in_key, quarn_uint32 in_keyLength,
                                         const ETHashMapRow& in_payloads)
    {
        QUARN_ASSERT(in_payloads.size() + 1 == m_columnCount);
        // m_building only borrows the key and payload bytes; they are copied when Insert puts the
        // row into the buffer.
        m_building[0] = rowval{in_key, static_cast<int64_t>(in_keyLength)};
        std::copy(in_payloads.begin(), in_payloads.end(), m_building.begin() + 1);
    }

    void ETHashMap::InsertOrMerge(const quarn_uint8* in_key, quarn_uint32 in_keyLength,
                                  const ETHashMapRow& in_payloads, ETHashMapRow& io_values)
    {
        QUARN_ASSERT(io_values.size() == m_columnCount);
        const quarn_uint32 hash = Hash(in_key, in_keyLength);
        quarn_uint32 bucket = 0;
        if (!Find(in_key, in_keyLength, hash, bucket))
        {
            // Passes on the hash and the empty bucket, so that Insert need not search again unless
            // the table changes.
            Insert(in_key, in_keyLength, in_payloads, hash, bucket, io_values);
            return;
        }
        const quarn_uint8* row = RowAt(m_buckets[bucket].m_offset);
        rowform_get_all(m_rowForm, m_existing.data(), row);
        // The merge may change its right side: it works on a copy of the
        // caller's states.
        quarn_size_t bytes = 0;
        for (const rowval& payload : in_payloads)
        {
            // A null payload has length -1 and counts as 0. Lengths 5, -1 and 16 take 8 + 0 + 16 =
            // 24 bytes.
            bytes += HashMapRecords::AlignUp(static_cast<quarn_uint64>(std::max<int64_t>(payload.leng, 0)), 8);
        }
        // Those 24 bytes give 3 words plus 1; the extra word keeps the vector non-empty when there
        // are no payload bytes at all.
        std::vector<quarn_uint64> copy(bytes / 8 + 1);
        quarn_uint8* next = reinterpret_cast<quarn_uint8*>(copy.data());
        m_building[0] = rowval{in_key, static_cast<int64_t>(in_keyLength)};
        for (quarn_size_t i = 0; i < in_payloads.size(); ++i)
        {
            const rowval& payload = in_payloads[i];
            if (payload.leng > 0)
            {
                std::memcpy(next, payload.data, static_cast<quarn_size_t>(payload.leng));
            }
            // Null stays visible through its length of -1, although the pointer is set.
            m_building[i + 1] = rowval{next, payload.leng};
            next += HashMapRecords::AlignUp(static_cast<quarn_uint64>(std::max<int64_t>(payload.leng, 0)), 8);
        }
        // The states are merged where they lie in the row; their sizes do
        // not change, so the row keeps its layout.
        m_entryMerger->MergeEntries(m_existing, m_building, m_existing);
        rowform_get_all(m_rowForm, io_values.data(), row);
    }

    // Stores a key known to be absent. Order matters: first make room, which may flush and empty
    // the table, then adjust the bucket count, and only then write the row and fill the bucket.
    void ETHashMap::Insert(const quarn_uint8* in_key, quarn_uint32 in_keyLength, const ETHashMapRow& in_payloads,
                           quarn_uint32 in_hash, quarn_uint32 in_bucket, ETHashMapRow& io_values)
    {
        QUARN_ASSERT(io_values.size() == m_columnCount);
        CreateInsertionEntry(in_key, in_keyLength, in_payloads);
        const quarn_uint64 rowSize = rowform_size(m_rowForm, m_building.data());
        // The alignment is added as the largest padding that may precede the row: at write offset
        // 13 with alignment 8, the row starts at 16 and uses 3 bytes of it.
        const quarn_uint64 needed = m_alignment + rowSize;
        if (!CheckRowBuffSpace(needed, false))
        {
            if (0 != m_entryCount)
            {
                // The run must be written before ResetEntries forgets the rows, and the hook for
                // subclasses comes once the table is empty.
                FlushToRun();
                ResetEntries();
                OnEntriesFlushed();
                // Sorting has shrunk the table to the number of flushed entries, so the old index
                // may be out of range. All buckets are empty now, so the hash's first bucket is
                // free.
                in_bucket = in_hash % static_cast<quarn_uint32>(m_buckets.size());
            }
            // A row larger than the whole buffer: the buffer grows to it when
            // the manager grants the bytes, whatever the usual limit.
            if (!CheckRowBuffSpace(needed, false) && !CheckRowBuffSpace(needed, true))
            {
                QUARN_TRACE(1, "row of %llu bytes does not fit the hash map", static_cast<unsigned long long>(rowSize));
                QR_THROW(QRSqlErrorException(QR_ERR_HASHAGG_INSUFFICIENT_MEMORY));
            }
        }
        if (MaintainLoadFactor())
        {
            // Rehashing moved the buckets, so the free one must be searched again; the key itself
            // is still absent.
            const bool found = Find(in_key, in_keyLength, in_hash, in_bucket);
            QUARN_ASSERT(!found);
        }
        const quarn_uint64 offset = HashMapRecords::AlignUp(m_writeOffset, m_alignment);
        QUARN_ASSERT(offset + rowSize <= m_bufferSize);
        const rowval destination{m_buffer.Get() + offset, static_cast<int64_t>(rowSize)};
        rowform_put(m_rowForm, m_building.data(), &destination);
        // The narrowing relies on MAX_BUFFER_SIZE fitting into 32 bits.
        m_buckets[in_bucket] = Bucket{in_hash, static_cast<quarn_uint32>(offset)};
        m_writeOffset = offset + rowSize;
        ++m_entryCount;
        // The caller gets pointers to the stored row and can update its states in place.
        rowform_get_all(m_rowForm, io_values.data(), m_buffer.Get() + offset);
        QUARN_TRACE(3, "Size hash map [%u]", m_entryCount);
    }

    // Picks a new buffer size by doubling and then cutting back under the limit. From 100 with 150
    // extra, fraction 0.2 and 1500 available, the limit is 300 and the need 250: 100 doubles to
    // 400, which is cut to 266. With 1300 available the limit is 260, the cuts go to 266 and 177,
    // and the result is 260.
    quarn_uint64 ETHashMap::GrowSize(quarn_uint64 in_current, quarn_uint64 in_extra, double in_fraction,
                                     quarn_uint64 in_available, quarn_uint64 in_cap)
    {
        const quarn_uint64 required = in_current + in_extra;
        const quarn_uint64 limit = std::min(static_cast<quarn_uint64>(static_cast<double>(in_available) * in_fraction), in_cap);
        if (required > limit)
        {
            // An unchanged size means no growth is possible; the caller sees that it is below the
            // need.
            return in_current;
        }
        // Starting from at least 1 lets the doubling get away from zero.
        quarn_uint64 size = std::max<quarn_uint64>(in_current, 1);
        while (size < required)
        {
            size *= 2;
        }
        while (size > limit)
        {
            size = static_cast<quarn_uint64>(static_cast<double>(size) / 1.5);
        }
        // Cut back below the need: the limit itself, never the bare need.  A
        // buffer grown by the need alone grows again (a copy of all of it) at
        // nearly every insertion until it reaches the limit.
        return (size < required) ? limit : size;
    }

    // Waits for memory the map cannot do without, and turns the manager's plain allocation failure
    // into the hash aggregation's own error. Other exceptions pass through unchanged.
    void ETHashMap::AllocateNeeded(quarn_uint32 in_token, quarn_uint64 in_bytes)
    {
        try
        {
            m_manager->AllocateBlocksWaiting(m_requester, in_token, in_bytes);
        }
        catch (const Support::ErrorException& e)
        {
            // The wait's time-out and cancel keep their own states, and a
            // wait that could not end says who holds the memory.
            if ((Support::DIAG_MEM_ALLOC_ERR != e.GetDiagState()) ||
                (Support::quarn_wstring(u"DSIMemAllocErr") != e.GetMessageKeyOrText()))
            {
                throw;
            }
            QR_THROW(QRSqlErrorException(QR_ERR_HASHAGG_INSUFFICIENT_MEMORY));
        }
    }

    // Makes sure in_needed bytes fit after m_writeOffset, growing the buffer if it must. A false
    // result leaves buffer, size and reservation as they were, so Insert can flush and try again.
    // With in_beyondLimit the call may wait, and may throw instead of returning false.
    bool ETHashMap::CheckRowBuffSpace(quarn_uint64 in_needed, bool in_beyondLimit)
    {
        const quarn_uint64 required = m_writeOffset + in_needed;
        if (required <= m_bufferSize)
        {
            return true;
        }
        if (required > MAX_BUFFER_SIZE)
        {
            return false;
        }
        const quarn_uint64 newSize =
            in_beyondLimit ? required
                           : GrowSize(m_bufferSize, required - m_bufferSize, 0.2, m_manager->GetAvailableMemory(), MAX_BUFFER_SIZE);
        if (newSize < required)
        {
            return false;
        }
        // Only bytes above the present reservation are requested: with 64 reserved, a new size of
        // 128 asks for 64.
        const quarn_uint64 extra = (newSize > m_reservedBytes) ? newSize - m_reservedBytes : 0;
        if (0 != extra)
        {
            if (in_beyondLimit)
            {
                // A row larger than the empty buffer: nothing can spill to
                // make room, so the map waits for the bytes.
                AllocateNeeded(m_token, extra);
            }
            else if (!m_manager->TryAllocateBlocks(m_requester, m_token, extra))
            {
                return false;
            }
        }
        // A failed allocation becomes a false result here, which leaves the caller the choice of
        // flushing.
        Support::AutoArrayPtr<quarn_uint8> grown(new (std::nothrow) quarn_uint8[newSize]);
        if (!grown)
        {
            QUARN_TRACE(1, "std::bad_alloc on alloc of %llu", static_cast<unsigned long long>(newSize));
            if (0 != extra)
            {
                // Hands back what was just granted, so that m_reservedBytes still matches the
                // manager's count.
                m_manager->ReleaseBlock(m_token, extra);
            }
            return false;
        }
        // Rows keep their offsets, so the buckets stay valid; pointers into the old buffer do not.
        std::memcpy(grown.Get(), m_buffer.Get(), m_writeOffset);
        m_buffer = std::move(grown);
        m_bufferSize = newSize;
        m_reservedBytes += extra;
        QUARN_TRACE(1, "ETHashMap::CheckRowBuffSpace() resized to %llu", static_cast<unsigned long long>(newSize));
        return true;
    }

    // Enlarges the bucket table once three quarters of it are used. True tells the caller that
    // bucket indexes found earlier no longer hold.
    bool ETHashMap::MaintainLoadFactor()
    {
        const quarn_uint64 oldCount = m_buckets.size();
        if (static_cast<double>(m_entryCount) / static_cast<double>(oldCount) < 0.75)
        {
            return false;
        }
        // Takes the largest prime not above twice the count less one: 11 buckets with 9 entries
        // give 21, then 20, then 19.
        quarn_uint64 newCount = 2 * oldCount - 1;
        if (newCount < 2)
        {
            // Reached with a single bucket, where 2 * 1 - 1 would be no growth.
            newCount = 2 * oldCount;
        }
        else
        {
            while (!IsPrimeBucketCount(newCount))
            {
                --newCount;
            }
        }
        std::vector<Bucket> old(static_cast<quarn_size_t>(newCount), Bucket{0, 0});
        old.swap(m_buckets);
        const quarn_uint32 count = static_cast<quarn_uint32>(newCount);
        for (const Bucket& bucket : old)
        {
            if (0 == bucket.m_offset)
            {
                continue;
            }
            // The stored hash is enough to place an entry again. Keys in the table are distinct,
            // so none are compared and no row is read.
            quarn_uint32 index = bucket.m_hash % count;
            while (0 != m_buckets[index].m_offset)
            {
                index = (index + 1 == count) ? 0 : index + 1;
            }
            m_buckets[index] = bucket;
        }
        QUARN_TRACE(1, "HashMap vec bumped up from [%llu] to [%llu], current elements size [%u]",
                    static_cast<unsigned long long>(oldCount), static_cast<unsigned long long>(newCount), m_entryCount);
        return true;
    }

    void ETHashMap::CompactEntries()
    {
        quarn_size_t next = 0;
        for (quarn_size_t i = 0; i < m_buckets.size(); ++i)
        {
            if (0 != m_buckets[i].m_offset)
            {
                // next never passes i, so nothing is overwritten before it has been moved. Probe
                // positions are lost, and Find cannot be used until ResetEntries.
                m_buckets[next++] = m_buckets[i];
            }
        }
        QUARN_ASSERT(next == m_entryCount);
    }

    // Orders the buckets by hash and, within equal hashes, by key. Only the buckets move; the rows
    // stay where they are in the buffer.
    void ETHashMap::SortEntries()
    {
        CompactEntries();
        // From here the bucket count equals the entry count, and ResetEntries keeps that size.
        m_buckets.resize(m_entryCount);
        // Three stable counting passes over bits 0-10, 11-21 and 22-31.
        std::vector<Bucket> other(m_entryCount);
        // One counter for each value of an 11-bit digit; the last pass has 10 bits and uses the
        // lower half.
        std::vector<quarn_uint32> counts(2048);
        for (const quarn_uint32 shift : {0u, 11u, 22u})
        {
            std::fill(counts.begin(), counts.end(), 0);
            for (const Bucket& bucket : m_buckets)
            {
                ++counts[(bucket.m_hash >> shift) & 2047];
            }
            // Turns counts into first positions: 3, 0, 2 becomes 0, 3, 3.
            quarn_uint32 sum = 0;
            for (quarn_uint32& count : counts)
            {
                const quarn_uint32 c = count;
                count = sum;
                sum += c;
            }
            for (const Bucket& bucket : m_buckets)
            {
                // Reading in the present order and raising the position after each write keeps
                // equal digits in order, so the work of the earlier passes on the lower bits
                // survives.
                other[counts[(bucket.m_hash >> shift) & 2047]++] = bucket;
            }
            m_buckets.swap(other);
        }
        // Equal hashes by key.
        quarn_size_t begin = 0;
        while (begin < m_buckets.size())
        {
            quarn_size_t end = begin + 1;
            while ((end < m_buckets.size()) && (m_buckets[end].m_hash == m_buckets[begin].m_hash))
            {
                ++end;
            }
            // Insertion sort inside one stretch of equal hashes; a stretch of a single bucket
            // skips the loop.
            for (quarn_size_t i = begin + 1; i < end; ++i)
            {
                const Bucket moving = m_buckets[i];
                const rowval key = rowform_get(m_rowForm, RowAt(moving.m_offset), 0);
                quarn_size_t j = i;
                while ((j > begin) && HashMapRecords::KeyLess(key, rowform_get(m_rowForm, RowAt(m_buckets[j - 1].m_offset), 0)))
                {
                    m_buckets[j] = m_buckets[j - 1];
                    --j;
                }
                m_buckets[j] = moving;
            }
            begin = end;
        }
    }

    Support::IFile& ETHashMap::FlushFile()
    {
        if (m_flushFile.IsNull())
        {
            m_flushFile = DSI::FileFactory::Create(nullptr);
            // Set once at creation: file errors surface as exceptions, and the writes below check
            // no results.
            m_flushFile->SetErrorMode(Support::ERRORMODE_THROW);
        }
        // Runs are appended, so the position goes to the end whatever was read or written before.
        m_flushFile->Seek(0, Support::DIRECTION_FROM_END);
        return *m_flushFile;
    }

    // Writes the current entries as one sorted run, each as record length, hash and row bytes. The
    // entries stay in memory; emptying the table is left to the caller.
    void ETHashMap::FlushToRun()
    {
        Support::IFile& file = FlushFile();
        SortEntries();
        // Taken after FlushFile has moved to the end, so it is where this run begins.
        const quarn_uint64 start = static_cast<quarn_uint64>(file.GetPosition());
        std::vector<quarn_uint8> pending;
        pending.reserve(HashMapRecords::WRITE_CHUNK);
        for (const Bucket& bucket : m_buckets)
        {
            const quarn_uint8* row = RowAt(bucket.m_offset);
            const quarn_uint32 rowLength = static_cast<quarn_uint32>(RowLength(m_rowForm, row));
            // Counts the 4 hash bytes and the row but not the length field: a row of 40 bytes is
            // recorded as 44 and takes 48 in the file.
            const quarn_uint32 recordLength = rowLength + 4;
            const quarn_uint8* length = reinterpret_cast<const quarn_uint8*>(&recordLength);
            const quarn_uint8* hash = reinterpret_cast<const quarn_uint8*>(&bucket.m_hash);
            pending.insert(pending.end(), length, length + 4);
            pending.insert(pending.end(), hash, hash + 4);
            pending.insert(pending.end(), row, row + rowLength);
            WritePending(pending, false);
        }
        // Writes the rest that did not fill a chunk; EndRun reads the file position and would
        // otherwise miss it.
        WritePending(pending, true);
        EndRun(start);
    }

    void ETHashMap::WritePending(std::vector<quarn_uint8>& io_pending, bool in_all)
    {
        // Small records are collected into chunks, so the file is not written once per entry.
        if (!io_pending.empty() && (in_all || (io_pending.size() >= HashMapRecords::WRITE_CHUNK)))
        {
            m_flushFile->Write(io_pending.data(), static_cast<quarn_int64>(io_pending.size()));
            io_pending.clear();
        }
    }

    void ETHashMap::EndRun(quarn_uint64 in_start)
    {
        const quarn_uint64 end = static_cast<quarn_uint64>(m_flushFile->GetPosition());
        m_runs.push_back(ETHashMapRun{in_start, end});
        ++m_runsWritten;
        // Set by the first run with entries and then kept for the merger. It includes both 4-byte
        // fields: 10 entries in 480 bytes give 48. It needs m_entryCount, so EndRun must come
        // before ResetEntries.
        if ((0 == m_averageRecordLength) && (0 != m_entryCount))
        {
            m_averageRecordLength = static_cast<quarn_uint32>((end - in_start) / m_entryCount);
        }
        // Switches MoveToNextRow and GetRow from the buffer to the merger.
        m_flushed = true;
    }

    // Empties the table but keeps the row buffer and the present number of buckets.
    void ETHashMap::ResetEntries()
    {
        m_entryCount = 0;
        m_writeOffset = 1;
        m_iterating = false;
        m_iterated = 0;
        m_iterationOffset = 1;
        m_buckets.assign(m_buckets.size(), Bucket{0, 0});
    }

    // Only the memory goes; m_bufferSize and m_reservedBytes stay, so the reservation can pass to
    // the merger and Reset can allocate the same size again.
    void ETHashMap::FreeRowBuffer() { m_buffer.Reset(); }

    bool ETHashMap::MoveToNextRow()
    {
        if (m_flushed)
        {
            if (!m_merger)
            {
                if (0 != m_entryCount)
                {
                    // Entries still in memory become the last run, so the merger sees every group.
                    FlushToRun();
                }
                CreateMerger();
            }
            return m_merger->MoveToNext();
        }
        if (!m_iterating)
        {
            m_iterating = true;
            m_iterated = 0;
            m_iterationOffset = 1;
        }
        if (m_iterated >= m_entryCount)
        {
            // Stands for a position past the end, which GetRow refuses; further calls keep
            // returning false.
            m_iterated = m_entryCount + 1;
            return false;
        }
        // Entries come in the order they were made.
        const quarn_uint64 offset = HashMapRecords::AlignUp(m_iterationOffset, m_alignment);
        // Points to the end of this row, without padding. The rounding above repeats the one in
        // Insert: with alignment 8, a row of 21 bytes at 8 ends at 29 and the next is found at 32.
        m_iterationOffset = offset + RowLength(m_rowForm, RowAt(static_cast<quarn_uint32>(offset)));
        m_currentOffset = offset;
        ++m_iterated;
        QUARN_TRACE(4, "Curr Index [%u], numElems [%u]", m_iterated - 1, m_entryCount);
        return true;
    }

    void ETHashMap::GetRow(ETHashMapRow& out_values, IAggStateAllocator*& out_allocator)
    {
        if (m_flushed)
        {
            if (!m_merger)
            {
                // The merger is made by the first MoveToNextRow after a flush, so reading before
                // it is refused.
                QR_THROW_INVALID_OPERATION("GetRow");
            }
            m_merger->GetRow(out_values, out_allocator);
            return;
        }
        // A row is current only after a successful MoveToNextRow and before the end is reached.
        if (!m_iterating || (0 == m_iterated) || (m_iterated > m_entryCount))
        {
            QR_THROW_INVALID_OPERATION("GetRow");
        }
        out_values.resize(m_columnCount);
        // The values point into m_buffer, and out_allocator is left as the caller set it.
        rowform_get_all(m_rowForm, out_values.data(), RowAt(static_cast<quarn_uint32>(m_currentOffset)));
    }

    void ETHashMap::Reset()
    {
        // Dropped before the flush file it reads from is cleared.
        m_merger.Reset();
        ResetEntries();
        if (!m_flushFile.IsNull())
        {
            // The file object is kept, and the next flush writes into it again.
            m_flushFile->Clear();
        }
        m_runs.clear();
        m_runsWritten = 0;
        m_flushed = false;
        if (!m_buffer)
        {
            // The merger had it back; its bytes are still reserved.
            m_buffer.Reset(new quarn_uint8[m_bufferSize]);
        }
        // Lets a subclass reset its own state once the map is empty and has its buffer.
        OnReset();
    }

    quarn_uint32 ETHashMap::GetMergePassCount() const { return m_merger ? m_merger->GetMergePassCount() : 0; }

    void ETHashMapFixedLengAggState::CreateMerger()
    {
        // MoveToNextRow has written all entries to runs by now. The merger is given the map's
        // reserved bytes as its budget, so the row buffer is released first.
        FreeRowBuffer();
        m_merger.Reset();
        m_merger = Support::MakeAutoPtr<ETSortedHashMapMergerFixedLengAggState>(
            m_rowForm, m_alignment, m_averageRecordLength, m_runs, m_entryMerger.Get(), m_flushFile.Get(),
            GetReservedBytes(), m_allocator, CancelFlag());
    }
}
}
