// ETHashMap: the groups of a hash aggregation. Each entry is one packed row
// (the row format of the tools library) whose column 0 is the group key and
// whose other columns hold the group's aggregate states; rows lie back to
// back in one row buffer counted against the memory manager, found through
// an open-addressing table of (hash, offset) buckets. When the buffer may not
// grow any further the map sorts its entries by (hash, key), appends them as
// one run to its flush file and starts empty again; iterating a map that
// flushed merges the runs (ETSortedHashMapMerger), so every group still comes
// out once.
//
// Run records, little-endian, unpadded: fixed-length states: record length
// (4 + row length), hash, row; variable-length states: record length, hash,
// row length, row, then per variable-length column its state length and
// bytes (see ETHashMapVarLengAggState).
#pragma once

#include <atomic>
#include <vector>

#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/IFile.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "rowform.h"

namespace Quarn
{
namespace DSI
{
    class IMemoryContext;
    class MemoryManager;
}
namespace SQLEngine
{
    class ETAggStateAllocator;
    class ETStandaloneMemoryContext;
    class ETHashMapEntryMerger;
    class ETSortedHashMapMerger;
    class IAggStateAllocator;

    /// The values of one entry, one per column of the row form.
    using ETHashMapRow = std::vector<rowval>;

    /// [start, end) of one run in the flush file.
    struct ETHashMapRun
    {
        quarn_uint64 m_start;
        quarn_uint64 m_end;
    };

    class ETHashMap
    {
    public:
        /// The row buffer at construction, and the state memory of the
        /// variable-length map.
        static constexpr quarn_uint32 INITIAL_BUFFER_SIZE = 2097152;

        /// The row buffer's offsets are 32-bit: it stays below 2^31 bytes,
        /// and past that the map flushes as it does at the memory limit.
        static constexpr quarn_uint64 MAX_BUFFER_SIZE = 0x7FFFF000ULL;

        static constexpr quarn_uint32 INITIAL_BUCKET_COUNT = 8191;

        /// in_rowForm (not owned) lays out the entries, column 0 the key;
        /// in_alignment (a power of two) aligns every stored row. The entry
        /// merger is taken over; the allocator (not owned) holds the
        /// variable-length states. The memory is counted for in_requester
        /// (null: a context of the map's own) against in_manager (null: the
        /// process's). "HashAggInsufficientMemory" when the manager refuses
        /// the first buffer.
        ETHashMap(const rowform* in_rowForm, quarn_uint32 in_alignment,
                  Support::AutoPtr<ETHashMapEntryMerger> in_entryMerger, ETAggStateAllocator* in_allocator,
                  DSI::IMemoryContext* in_requester, DSI::MemoryManager* in_manager = nullptr);
        virtual ~ETHashMap();

        ETHashMap(const ETHashMap&) = delete;
        ETHashMap& operator=(const ETHashMap&) = delete;

        /// The entry's values (out_values must hold n values) when the key
        /// is present. Values point into the map until the next insertion,
        /// flush or reset.
        bool GetPayloads(const quarn_uint8* in_key, quarn_uint32 in_keyLength, ETHashMapRow& io_values);

        /// A new entry from the key and the n-1 payloads, or the payloads
        /// merged into the existing entry's states; io_values then holds the
        /// stored entry.
        void InsertOrMerge(const quarn_uint8* in_key, quarn_uint32 in_keyLength, const ETHashMapRow& in_payloads,
                           ETHashMapRow& io_values);

        /// Stores a new entry; in_bucket is the empty bucket Find reported.
        void Insert(const quarn_uint8* in_key, quarn_uint32 in_keyLength, const ETHashMapRow& in_payloads,
                    quarn_uint32 in_hash, quarn_uint32 in_bucket, ETHashMapRow& io_values);

        bool Find(const quarn_uint8* in_key, quarn_uint32 in_keyLength, quarn_uint32 in_hash, quarn_uint32& out_bucket);

        /// The next entry; no lookups or insertions once iteration started.
        bool MoveToNextRow();

        /// The current entry and the allocator that holds its states (left
        /// untouched by maps whose states need none). "InvalidOperation"
        /// ("GetRow") without a current entry.
        virtual void GetRow(ETHashMapRow& out_values, IAggStateAllocator*& out_allocator);

        /// Empties the map, its runs and its flush file for the next use.
        void Reset();

        /// The statement's cancel flag (not owned; may be null), polled by
        /// the merge passes over the runs.
        void SetCancelFlag(const std::atomic<bool>* in_cancelFlag) { m_cancelFlag = in_cancelFlag; }

        /// The key's hash.
        static quarn_uint32 Hash(const quarn_uint8* in_key, quarn_uint32 in_keyLength);

        /// The size a store of in_current bytes may grow to for in_extra
        /// more: doubled until it holds them, within in_fraction of
        /// in_available and below in_cap (the limit itself where cutting the
        /// doubled size back to the limit falls below the need); in_current
        /// when the limit is too little.
        static quarn_uint64 GrowSize(quarn_uint64 in_current, quarn_uint64 in_extra, double in_fraction,
                                     quarn_uint64 in_available, quarn_uint64 in_cap);

        // For reports and tests.
        quarn_uint32 GetEntryCount() const { return m_entryCount; }
        quarn_uint32 GetBucketCount() const { return static_cast<quarn_uint32>(m_buckets.size()); }
        quarn_uint64 GetBufferSize() const { return m_bufferSize; }
        quarn_uint64 GetReservedBytes() const { return m_reservedBytes; }
        quarn_size_t GetRunsWritten() const { return m_runsWritten; }
        bool IsFlushed() const { return m_flushed; }

        /// Merge passes over runs before the final one (0 without a merger).
        quarn_uint32 GetMergePassCount() const;

    protected:
        struct Bucket
        {
            quarn_uint32 m_hash;
            quarn_uint32 m_offset;
        };

        /// Writes the entries as one sorted run.
        virtual void FlushToRun();

        /// Makes the merger of the runs (after the last flush).
        virtual void CreateMerger() = 0;

        /// Called after a flush emptied the map during insertion.
        virtual void OnEntriesFlushed() {}

        /// Called at the end of Reset.
        virtual void OnReset() {}

        /// The flush file, made on first use.
        Support::IFile& FlushFile();

        /// Sorts the entries by (hash, key); the table holds them in order
        /// afterwards (it is no longer a hash table).
        void SortEntries();

        /// Empties the entries, keeping the bucket count.
        void ResetEntries();

        /// Writes the gathered record bytes to the flush file once there are
        /// enough of them, or all of them.
        void WritePending(std::vector<quarn_uint8>& io_pending, bool in_all);

        /// Records a run just written from in_start to the file's position.
        void EndRun(quarn_uint64 in_start);

        /// Gives the row buffer back to the heap (its bytes stay reserved
        /// for the merger).
        void FreeRowBuffer();

        const quarn_uint8* RowAt(quarn_uint32 in_offset) const { return m_buffer.Get() + in_offset; }
        static quarn_size_t RowLength(const rowform* in_form, const quarn_uint8* in_row);

        DSI::MemoryManager* Manager() const { return m_manager; }
        DSI::IMemoryContext* Requester() const { return m_requester; }

        /// Allocates bytes the map cannot work without under in_token,
        /// waiting while other statements hold the memory; a statement that
        /// alone would pass the budget gets "HashAggInsufficientMemory", one
        /// whose wait no release could end the manager's own error.
        void AllocateNeeded(quarn_uint32 in_token, quarn_uint64 in_bytes);
        const std::atomic<bool>* CancelFlag() const { return m_cancelFlag; }

        std::vector<Bucket> m_buckets;
        quarn_uint32 m_entryCount;
        Support::AutoPtr<Support::IFile> m_flushFile;
        std::vector<ETHashMapRun> m_runs;
        quarn_size_t m_runsWritten;
        bool m_flushed;
        quarn_uint32 m_averageRecordLength;
        const rowform* m_rowForm;
        quarn_uint32 m_alignment;
        Support::AutoPtr<ETSortedHashMapMerger> m_merger;
        Support::AutoPtr<ETHashMapEntryMerger> m_entryMerger;
        quarn_uint32 m_columnCount;
        ETAggStateAllocator* m_allocator;

    private:
        void CreateInsertionEntry(const quarn_uint8* in_key, quarn_uint32 in_keyLength, const ETHashMapRow& in_payloads);
        bool CheckRowBuffSpace(quarn_uint64 in_needed, bool in_beyondLimit);
        bool MaintainLoadFactor();
        void CompactEntries();

        Support::AutoArrayPtr<quarn_uint8> m_buffer;
        quarn_uint64 m_bufferSize;
        quarn_uint64 m_writeOffset;
        // In-memory iteration walks the row buffer in write order.
        quarn_uint64 m_iterationOffset;
        quarn_uint64 m_currentOffset = 0;
        quarn_uint32 m_iterated;
        bool m_iterating;
        ETHashMapRow m_existing;
        ETHashMapRow m_building;
        /// The requester of a map made outside a statement.
        Support::AutoPtr<ETStandaloneMemoryContext> m_ownContext;
        DSI::IMemoryContext* m_requester;
        DSI::MemoryManager* m_manager;
        const std::atomic<bool>* m_cancelFlag = nullptr;
        quarn_uint32 m_token;
        quarn_uint64 m_reservedBytes;
    };

    /// A map whose states all live in the rows.
    class ETHashMapFixedLengAggState final : public ETHashMap
    {
    public:
        using ETHashMap::ETHashMap;

    protected:
        void CreateMerger() override;
    };
}
}
