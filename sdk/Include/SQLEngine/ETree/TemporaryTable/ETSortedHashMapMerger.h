// ETSortedHashMapMerger: merges the sorted runs a hash map flushed back into
// one stream of groups in (hash, key) order, each group once with its partial
// states combined by the entry merger. One reader per run reads whole records
// into a buffer; a min-heap of readers picks the next group. While there are
// more runs than the memory budget reads at once, they are merged that many
// at a time, oldest first, into new runs at the end of the same file; the
// last runs are merged as the groups are read.
#pragma once

#include <vector>

#include "SQLEngine/ETree/TemporaryTable/ETAggStateAllocator.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMap.h"
#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETSortedHashMapMerger
    {
    public:
        virtual ~ETSortedHashMapMerger();

        ETSortedHashMapMerger(const ETSortedHashMapMerger&) = delete;
        ETSortedHashMapMerger& operator=(const ETSortedHashMapMerger&) = delete;

        /// The next merged group; false when every run is exhausted.
        bool MoveToNext();

        /// The current group and the allocator holding its states;
        /// "InvalidOperation" ("GetRow") without one.
        void GetRow(ETHashMapRow& out_values, IAggStateAllocator*& out_allocator);

        /// Readers get at least this many bytes, and the budget at least
        /// five readers.
        static constexpr quarn_uint32 MIN_BUFFER_SIZE = 16384;

        /// The runs read at once and each reader's buffer, for a budget.
        static void GetRunsLimit(quarn_uint64 in_runCount, quarn_uint32 in_averageRecordLength,
                                 quarn_uint32 in_alignment, quarn_uint64& io_budget, quarn_uint64& out_runsLimit,
                                 quarn_uint64& out_bufferSize);

        quarn_uint32 GetMergePassCount() const { return m_mergePasses; }
        quarn_uint64 GetRunsLimit() const { return m_runsLimit; }

    protected:
        /// The reader of one run.
        class HeapElement
        {
        public:
            HeapElement(Support::IFile* in_file, ETSortedHashMapMerger* in_merger);
            virtual ~HeapElement();

            /// The allocator of this reader's states.
            virtual IAggStateAllocator* GetAllocator();

            /// A buffer of exactly in_size bytes; its contents are dropped.
            void GrowBuffer(quarn_uint64 in_size);

            /// Reads from the run; the buffer keeps its size.
            void Assign(const ETHashMapRun& in_run);

            /// A buffer of in_size bytes (contents dropped), then the first record.
            bool SetBufferAndFetch(quarn_uint64 in_size);

            /// The next record; false at the run's end. "HashmapFileCorrupted"
            /// when a record passes the run's end.
            bool FetchNextRow();

            quarn_uint8* GetRow() const { return m_currentRow; }
            quarn_uint32 GetHash() const { return m_currentHash; }
            const rowval& GetKey() const { return m_currentKey; }

        protected:
            /// Reads whole records from the read position into the buffer.
            virtual void LoadChunk();

            /// Reads the record's hash and row into the buffer at m_loaded;
            /// returns the row's offset in the buffer.
            quarn_uint64 LoadHashAndRow(quarn_uint32 in_rowLength);

            /// Reads the next record's length (at least in_minimum); false
            /// when it does not fit behind the records already loaded. The
            /// buffer grows for a first record longer than it.
            bool NextRecordFits(quarn_uint32 in_minimum, quarn_uint32& out_recordLength);
            void Read(void* out_bytes, quarn_uint64 in_size);
            quarn_uint32 ReadUInt32();
            [[noreturn]] void ThrowCorrupted();

            Support::IFile* m_file;
            ETSortedHashMapMerger* m_merger;
            quarn_uint64 m_readPosition = 0;
            quarn_uint64 m_runEnd = 0;
            quarn_uint8* m_currentRow = nullptr;
            quarn_uint32 m_currentHash = 0;
            rowval m_currentKey{nullptr, 0};
            Support::AutoArrayPtr<quarn_uint8> m_buffer;
            quarn_uint64 m_capacity = 0;
            quarn_uint64 m_cursor = 0;
            quarn_uint64 m_loaded = 0;
        };

        ETSortedHashMapMerger(const rowform* in_rowForm, quarn_uint32 in_alignment, quarn_uint32 in_averageRecordLength,
                              const std::vector<ETHashMapRun>& in_runs, ETHashMapEntryMerger* in_entryMerger,
                              Support::IFile* in_flushFile, quarn_uint64 in_memoryBudget,
                              ETAggStateAllocator* in_allocator, const std::atomic<bool>* in_cancelFlag);

        /// Makes the first readers and runs the intermediate passes; the
        /// subclass constructor calls it.
        void Start();

        /// A reader with its buffer size and its share of state memory.
        virtual Support::AutoPtr<HeapElement> MakeReader(quarn_uint64 in_runsLimit);

        /// Appends the current reader's row as a record.
        virtual void WriteRow();

        void WriteBytes(const void* in_bytes, quarn_uint64 in_size);

        /// Writes what WriteBytes gathered, at the file's end.
        void FlushPending();

        const rowform* m_rowForm;
        Support::IFile* m_flushFile;
        bool m_seekNeeded;
        quarn_uint32 m_alignment;
        ETHashMapEntryMerger* m_entryMerger;
        HeapElement* m_currentReader;
        ETHashMapRow m_currentValues;
        std::vector<ETHashMapRun> m_runs;
        std::vector<HeapElement*> m_heap;
        std::vector<Support::AutoPtr<HeapElement>> m_readers;
        quarn_uint32 m_averageRecordLength;
        quarn_uint64 m_memoryBudget;
        ETHashMapRow m_otherValues;
        ETAggStateAllocator* m_allocator;

    private:
        void InternalMerge(quarn_uint64 in_limit);
        void PrepareHeap(quarn_uint64 in_count, quarn_uint64 in_previous);
        void MergeDuplicates();
        void Push(HeapElement* in_reader);
        HeapElement* Pop();

        std::vector<quarn_uint8> m_pending;
        /// The statement's cancel flag (may be null), polled between records
        /// of the intermediate passes.
        const std::atomic<bool>* m_cancelFlag;
        quarn_uint64 m_runsLimit = 0;
        quarn_uint32 m_mergePasses = 0;
    };

    class ETSortedHashMapMergerFixedLengAggState final : public ETSortedHashMapMerger
    {
    public:
        ETSortedHashMapMergerFixedLengAggState(const rowform* in_rowForm, quarn_uint32 in_alignment,
                                               quarn_uint32 in_averageRecordLength,
                                               const std::vector<ETHashMapRun>& in_runs,
                                               ETHashMapEntryMerger* in_entryMerger, Support::IFile* in_flushFile,
                                               quarn_uint64 in_memoryBudget, ETAggStateAllocator* in_allocator,
                                               const std::atomic<bool>* in_cancelFlag = nullptr);
    };

    class ETSortedHashMapMergerVarLengAggState final : public ETSortedHashMapMerger
    {
    public:
        ETSortedHashMapMergerVarLengAggState(const rowform* in_rowForm, quarn_uint32 in_alignment,
                                             quarn_uint32 in_averageRecordLength,
                                             const std::vector<ETHashMapRun>& in_runs,
                                             ETHashMapEntryMerger* in_entryMerger, Support::IFile* in_flushFile,
                                             quarn_uint64 in_memoryBudget, quarn_uint64 in_stateLimit,
                                             const std::vector<quarn_uint32>& in_varLengColumns,
                                             ETAggStateAllocator* in_allocator,
                                             const std::atomic<bool>* in_cancelFlag = nullptr);

    protected:
        Support::AutoPtr<HeapElement> MakeReader(quarn_uint64 in_runsLimit) override;
        void WriteRow() override;

    private:
        class VarLengReader;

        quarn_uint64 m_stateLimit;
        std::vector<quarn_uint32> m_varLengColumns;
    };
}
}
