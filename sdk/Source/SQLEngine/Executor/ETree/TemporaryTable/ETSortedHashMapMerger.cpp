// The merging of a hash map's sorted runs: run readers, the heap, the
// intermediate passes and the final pass.
#include "SQLEngine/ETree/TemporaryTable/ETSortedHashMapMerger.h"

#include <algorithm>
#include <cstring>

#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRSqlErrorType.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMapEntryMerger.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashMapVarLengAggState.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/QuarnAssert.h"
#include "ETHashMapRecords.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace SQLEngine
{

    // HeapElement

    ETSortedHashMapMerger::HeapElement::HeapElement(Support::IFile* in_file, ETSortedHashMapMerger* in_merger) :
        m_file(in_file), m_merger(in_merger)
    {
    }

    ETSortedHashMapMerger::HeapElement::~HeapElement() = default;

    // Readers of this class share the merger's allocator. VarLengReader returns its own instead,
    // which is why MergeEntries is given an allocator for each side.
    IAggStateAllocator* ETSortedHashMapMerger::HeapElement::GetAllocator() { return m_merger->m_allocator; }

    // Points the reader at a run without reading from it. The buffer is kept, and the zeroed
    // cursor makes the next FetchNextRow load a chunk.
    void ETSortedHashMapMerger::HeapElement::Assign(const ETHashMapRun& in_run)
    {
        m_readPosition = in_run.m_start;
        m_runEnd = in_run.m_end;
        m_cursor = 0;
        m_loaded = 0;
        m_currentRow = nullptr;
    }

    // Drops the rows held so far, so the current row and key point at freed memory until the next
    // fetch.
    void ETSortedHashMapMerger::HeapElement::GrowBuffer(quarn_uint64 in_size)
    {
        // Exactly the size asked, so that nothing may run past it unseen.
        m_buffer.Reset(new quarn_uint8[static_cast<quarn_size_t>(in_size)]);
        m_capacity = in_size;
        m_cursor = 0;
        m_loaded = 0;
    }

    // Gives a new reader its first buffer; Assign must already have set the run.
    bool ETSortedHashMapMerger::HeapElement::SetBufferAndFetch(quarn_uint64 in_size)
    {
        GrowBuffer(in_size);
        return FetchNextRow();
    }

    void ETSortedHashMapMerger::HeapElement::ThrowCorrupted()
    {
        QR_THROW(QRSqlErrorException(
            QR_ERR_HASHMAP_FILE_CORRUPTED,
            Support::LocalizableStringVecBuilder(1).AddParameter(m_file->GetName()).GetParameters()));
    }

    // Steps to the next row of the run and returns false at its end. Row and key point into the
    // buffer and stay valid until the next chunk is loaded or the buffer is replaced.
    bool ETSortedHashMapMerger::HeapElement::FetchNextRow()
    {
        if (m_cursor >= m_loaded)
        {
            // A position exactly at the end is the normal finish; one beyond it means that the
            // record lengths do not add up to the run.
            if (m_readPosition > m_runEnd)
            {
                ThrowCorrupted();
            }
            if (m_readPosition == m_runEnd)
            {
                return false;
            }
            LoadChunk();
            // Bytes were left in the run but no record came in, so going on would read stale
            // buffer contents.
            if (0 == m_loaded)
            {
                ThrowCorrupted();
            }
        }
        // These offsets must follow the same steps as the loading code. With the cursor at 21 and
        // an alignment of 8, the hash lies at 24 and the row at 32.
        const quarn_uint64 hashOffset = HashMapRecords::AlignUp(m_cursor, 4);
        std::memcpy(&m_currentHash, m_buffer.Get() + hashOffset, 4);
        const quarn_uint64 rowOffset = HashMapRecords::AlignUp(hashOffset + 4, m_merger->m_alignment);
        m_currentRow = m_buffer.Get() + rowOffset;
        // Column 0 holds the key.
        m_currentKey = rowform_get(m_merger->m_rowForm, m_currentRow, 0);
        // The row's own length must equal the length it was loaded with, or the cursor would miss
        // the next hash.
        m_cursor = rowOffset + rowform_length(m_merger->m_rowForm, m_currentRow, 0);
        return true;
    }

    void ETSortedHashMapMerger::HeapElement::Read(void* out_bytes, quarn_uint64 in_size)
    {
        if (0 != in_size)
        {
            m_file->ReadFully(out_bytes, static_cast<quarn_int64>(in_size));
        }
    }

    quarn_uint32 ETSortedHashMapMerger::HeapElement::ReadUInt32()
    {
        quarn_uint32 value = 0;
        Read(&value, 4);
        return value;
    }

    // Takes hash and row from the file in the order they are stored and adds the padding in
    // memory. The file position must be just past the record length.
    quarn_uint64 ETSortedHashMapMerger::HeapElement::LoadHashAndRow(quarn_uint32 in_rowLength)
    {
        const quarn_uint64 hashOffset = HashMapRecords::AlignUp(m_loaded, 4);
        const quarn_uint64 rowOffset = HashMapRecords::AlignUp(hashOffset + 4, m_merger->m_alignment);
        QUARN_ASSERT(rowOffset + in_rowLength <= m_capacity);
        Read(m_buffer.Get() + hashOffset, 4);
        Read(m_buffer.Get() + rowOffset, in_rowLength);
        m_loaded = rowOffset + in_rowLength;
        return rowOffset;
    }

    // Reads the length of the next record and tells whether the record fits in the rest of the
    // buffer. This moves the file position by four bytes but leaves m_readPosition at the record's
    // start, so a record that does not fit is read again in the next chunk.
    bool ETSortedHashMapMerger::HeapElement::NextRecordFits(quarn_uint32 in_minimum, quarn_uint32& out_recordLength)
    {
        // The caller has checked that the position is before the end, so the unsigned subtraction
        // cannot wrap.
        if (m_runEnd - m_readPosition < 4)
        {
            ThrowCorrupted();
        }
        out_recordLength = ReadUInt32();
        // in_minimum is the size of the fixed fields: 4 for a hash, 8 for a hash and a row length.
        // Checking it here lets callers subtract those sizes without wrapping.
        if ((out_recordLength < in_minimum) || (m_readPosition + 4 + out_recordLength > m_runEnd))
        {
            ThrowCorrupted();
        }
        // The hash goes to the next 4-byte boundary (up to 3 bytes on), the
        // row to the next multiple of the alignment after it.
        const quarn_uint64 need = static_cast<quarn_uint64>(out_recordLength) + m_merger->m_alignment + 3;
        // A record of 40 bytes at alignment 8 asks for 51. At worst it takes 3 bytes of padding, 4
        // of hash, 7 of padding and 36 of row, which is 50.
        if (need > m_capacity - m_loaded)
        {
            // A buffer that already holds rows must not be replaced, so the chunk ends here and
            // the record waits for the next one.
            if (0 != m_loaded)
            {
                return false;
            }
            // A record longer than the buffer.
            GrowBuffer(2 * need);
        }
        return true;
    }

    // Fills the buffer with as many whole records as fit, starting at m_readPosition.
    void ETSortedHashMapMerger::HeapElement::LoadChunk()
    {
        // Runs are read from the same file that a pass appends to, and both share one file
        // position. Pending output goes out before the position moves, and m_seekNeeded sends the
        // next flush back to the end; without it, that flush would overwrite existing runs.
        m_merger->FlushPending();
        m_merger->m_seekNeeded = true;
        m_file->Seek(static_cast<quarn_int64>(m_readPosition), Support::DIRECTION_FROM_START);
        m_loaded = 0;
        quarn_uint32 recordLength = 0;
        while ((m_readPosition < m_runEnd) && NextRecordFits(4, recordLength))
        {
            LoadHashAndRow(recordLength - 4);
            // The stored length does not count its own four bytes: a length of 40 moves the
            // position by 44.
            m_readPosition += 4 + static_cast<quarn_uint64>(recordLength);
        }
        m_cursor = 0;
    }

    // ETSortedHashMapMerger

    ETSortedHashMapMerger::ETSortedHashMapMerger(const rowform* in_rowForm, quarn_uint32 in_alignment,
                                                 quarn_uint32 in_averageRecordLength,
                                                 const std::vector<ETHashMapRun>& in_runs,
                                                 ETHashMapEntryMerger* in_entryMerger, Support::IFile* in_flushFile,
                                                 quarn_uint64 in_memoryBudget, ETAggStateAllocator* in_allocator,
                                                 const std::atomic<bool>* in_cancelFlag) :
        m_rowForm(in_rowForm),
        m_flushFile(in_flushFile),
        m_seekNeeded(false),
        m_alignment(in_alignment),
        m_entryMerger(in_entryMerger),
        m_currentReader(nullptr),
        m_runs(in_runs),
        m_averageRecordLength(in_averageRecordLength),
        m_memoryBudget(in_memoryBudget),
        m_allocator(in_allocator),
        m_cancelFlag(in_cancelFlag)
    {
        QUARN_ASSERT(nullptr != m_flushFile);
        // The results of reads, seeks and writes are not checked in the merger, so the file itself
        // must throw when one fails.
        if (!m_flushFile->ThrowsOnError())
        {
            Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                                 "hashmap flush file should be opened with ERROR_THROW_EXCEPTION mode");
        }
        // One entry per column, as rowform_get_all fills the whole row at once.
        const quarn_uint32 columns = rowform_colcount(m_rowForm);
        m_currentValues.assign(columns, rowval{nullptr, -1});
        m_otherValues.assign(columns, rowval{nullptr, -1});
    }

    ETSortedHashMapMerger::~ETSortedHashMapMerger() = default;

    // Works out how many runs are merged at a time and how large each reader's buffer is. An
    // average record of 100 bytes at alignment 8 gives 50 * 108 = 5400 bytes, if that is not below
    // MIN_BUFFER_SIZE. A budget of 20000 has room for just 3 such buffers, so it is raised to
    // 27000, and 12 runs are merged 5 at a time.
    void ETSortedHashMapMerger::GetRunsLimit(quarn_uint64 in_runCount, quarn_uint32 in_averageRecordLength,
                                             quarn_uint32 in_alignment, quarn_uint64& io_budget,
                                             quarn_uint64& out_runsLimit, quarn_uint64& out_bufferSize)
    {
        out_bufferSize = std::max<quarn_uint64>(50ULL * (static_cast<quarn_uint64>(in_averageRecordLength) + in_alignment),
                                                MIN_BUFFER_SIZE);
        // At least five buffers must fit. The raised budget goes back to the caller, and
        // PrepareHeap later divides it.
        if (io_budget / out_bufferSize < 5)
        {
            io_budget = 5 * out_bufferSize;
            QUARN_TRACE(3, "memory required to merge hashmap chunks increased to [%llu]",
                        static_cast<unsigned long long>(io_budget));
        }
        out_runsLimit = std::min<quarn_uint64>(in_runCount, io_budget / out_bufferSize);
        // When all runs fit in one pass, the whole budget is shared out: 3 runs with 27000 bytes
        // get 9000 each. The check for 0 avoids a division by zero when there are no runs.
        if ((0 != out_runsLimit) && (out_runsLimit == in_runCount))
        {
            out_bufferSize = io_budget / out_runsLimit;
        }
    }

    // Merges until the runs left can be read together, then leaves them in the heap for
    // MoveToNext. With 12 runs and a limit of 5, the first pass takes 5 and adds 1, leaving 8; the
    // second takes 5 and adds 1, leaving 4 for the final merge.
    void ETSortedHashMapMerger::Start()
    {
        quarn_uint64 bufferSize = 0;
        GetRunsLimit(m_runs.size(), m_averageRecordLength, m_alignment, m_memoryBudget, m_runsLimit, bufferSize);
        for (quarn_uint64 i = 0; i < m_runsLimit; ++i)
        {
            m_readers.push_back(MakeReader(m_runsLimit));
            m_readers.back()->Assign(m_runs[static_cast<quarn_size_t>(i)]);
            if (m_readers.back()->SetBufferAndFetch(bufferSize))
            {
                Push(m_readers.back().Get());
            }
        }
        // m_runs lists the runs not yet handed to a reader, so those just assigned are removed.
        m_runs.erase(m_runs.begin(), m_runs.begin() + static_cast<std::ptrdiff_t>(m_runsLimit));
        while (!m_runs.empty())
        {
            InternalMerge(m_runsLimit);
            if (m_runs.size() > m_runsLimit)
            {
                PrepareHeap(m_runsLimit, m_runsLimit);
            }
            else
            {
                // The last runs are merged as the groups are read.
                PrepareHeap(m_runs.size(), m_runsLimit);
            }
        }
        // MoveToNext advances the current reader first, so there must be none before the first
        // group.
        m_currentReader = nullptr;
    }

    Support::AutoPtr<ETSortedHashMapMerger::HeapElement> ETSortedHashMapMerger::MakeReader(quarn_uint64)
    {
        return Support::MakeAutoPtr<HeapElement>(m_flushFile, this);
    }

    // The standard heap keeps the largest element in front, so the comparison is reversed to put
    // the smallest hash there, with the key breaking ties. The runs must be sorted in this same
    // order.
    void ETSortedHashMapMerger::Push(HeapElement* in_reader)
    {
        m_heap.push_back(in_reader);
        std::push_heap(m_heap.begin(), m_heap.end(), [](const HeapElement* in_a, const HeapElement* in_b) {
            return (in_a->GetHash() != in_b->GetHash()) ? (in_a->GetHash() > in_b->GetHash())
                                                       : HashMapRecords::KeyLess(in_b->GetKey(), in_a->GetKey());
        });
    }

    ETSortedHashMapMerger::HeapElement* ETSortedHashMapMerger::Pop()
    {
        // Must be the same comparison as in Push, or the heap order is lost.
        std::pop_heap(m_heap.begin(), m_heap.end(), [](const HeapElement* in_a, const HeapElement* in_b) {
            return (in_a->GetHash() != in_b->GetHash()) ? (in_a->GetHash() > in_b->GetHash())
                                                       : HashMapRecords::KeyLess(in_b->GetKey(), in_a->GetKey());
        });
        HeapElement* top = m_heap.back();
        m_heap.pop_back();
        return top;
    }

    // Merges the runs in the heap into one new run at the end of the file and adds it to m_runs.
    // The heap is empty afterwards.
    void ETSortedHashMapMerger::InternalMerge(quarn_uint64)
    {
        // Nothing is pending at this point, so the end of the file is where the first record of
        // the new run will go.
        m_flushFile->Seek(0, Support::DIRECTION_FROM_END);
        const quarn_uint64 start = static_cast<quarn_uint64>(m_flushFile->GetPosition());
        m_seekNeeded = false;
        // A pass writes every group again: a long one can be canceled between records.
        constexpr quarn_uint32 CANCEL_POLL_RECORDS = 1024;
        quarn_uint32 records = 0;
        while (!m_heap.empty())
        {
            // The counter counts groups written, and the first one is checked as well.
            if ((nullptr != m_cancelFlag) && (0 == (records++ % CANCEL_POLL_RECORDS)))
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
            m_currentReader = Pop();
            MergeDuplicates();
            // The merged states lie in the reader's row already.
            WriteRow();
            // Comes after the row is written, because fetching may load a new chunk over the row
            // and its states.
            if (m_currentReader->FetchNextRow())
            {
                Push(m_currentReader);
            }
        }
        // The last bytes must be in the file before its end is taken as the end of the run.
        FlushPending();
        m_flushFile->Seek(0, Support::DIRECTION_FROM_END);
        m_runs.push_back(ETHashMapRun{start, static_cast<quarn_uint64>(m_flushFile->GetPosition())});
        m_currentReader = nullptr;
        ++m_mergePasses;
    }

    // Assigns the next in_count runs to the readers and refills the heap, which must be empty:
    // readers dropped here would otherwise still be referenced from it.
    void ETSortedHashMapMerger::PrepareHeap(quarn_uint64 in_count, quarn_uint64 in_previous)
    {
        // Fewer runs than readers leaves memory free, so the remaining readers share the budget.
        // With 27000 bytes and 4 runs, each buffer becomes 6750 bytes. in_count is at least 1,
        // because InternalMerge has just added a run.
        if (in_count < in_previous)
        {
            m_readers.resize(static_cast<quarn_size_t>(in_count));
            for (Support::AutoPtr<HeapElement>& reader : m_readers)
            {
                reader->GrowBuffer(m_memoryBudget / in_count);
            }
        }
        for (quarn_uint64 i = 0; i < in_count; ++i)
        {
            HeapElement* reader = m_readers[static_cast<quarn_size_t>(i)].Get();
            reader->Assign(m_runs[static_cast<quarn_size_t>(i)]);
            if (reader->FetchNextRow())
            {
                Push(reader);
            }
        }
        m_runs.erase(m_runs.begin(), m_runs.begin() + static_cast<std::ptrdiff_t>(in_count));
    }

    // Folds the rows that share the current key into the current reader's row. That reader must be
    // out of the heap. A second row with the same key in its own run would not be seen, so a run
    // must hold each key once.
    void ETSortedHashMapMerger::MergeDuplicates()
    {
        HeapElement* current = m_currentReader;
        rowform_get_all(m_rowForm, m_currentValues.data(), current->GetRow());
        // Heap order brings equal hash and key pairs to the front one after another, so the first
        // mismatch ends the group.
        while (!m_heap.empty() && (m_heap.front()->GetHash() == current->GetHash()) &&
               HashMapRecords::KeyEqual(m_heap.front()->GetKey(), current->GetKey()))
        {
            HeapElement* top = m_heap.front();
            rowform_get_all(m_rowForm, m_otherValues.data(), top->GetRow());
            IAggStateAllocator& allocator = *current->GetAllocator();
            // Source and target are both m_currentValues, so the result builds up in place over
            // several duplicates.
            m_entryMerger->MergeEntries(allocator, m_currentValues, *top->GetAllocator(), m_otherValues, allocator,
                                        m_currentValues);
            Pop();
            // Advanced only after the merge, as m_otherValues points into this reader's buffer and
            // a fetch may overwrite it.
            if (top->FetchNextRow())
            {
                Push(top);
            }
        }
    }

    // Collects small pieces and writes them together once WRITE_CHUNK is reached. What remains
    // needs a FlushPending at the end of the pass.
    void ETSortedHashMapMerger::WriteBytes(const void* in_bytes, quarn_uint64 in_size)
    {
        const quarn_uint8* bytes = static_cast<const quarn_uint8*>(in_bytes);
        m_pending.insert(m_pending.end(), bytes, bytes + in_size);
        if (m_pending.size() >= HashMapRecords::WRITE_CHUNK)
        {
            FlushPending();
        }
    }

    void ETSortedHashMapMerger::FlushPending()
    {
        if (m_pending.empty())
        {
            return;
        }
        // Seeks only if a reader has moved the file position since the last write.
        if (m_seekNeeded)
        {
            m_flushFile->Seek(0, Support::DIRECTION_FROM_END);
            m_seekNeeded = false;
        }
        m_flushFile->Write(m_pending.data(), static_cast<quarn_int64>(m_pending.size()));
        m_pending.clear();
    }

    // Stores the length of what follows, the hash and the row, without padding, as LoadChunk
    // expects. A row of 36 bytes gives a length of 40 and takes 44 bytes in the file.
    void ETSortedHashMapMerger::WriteRow()
    {
        const quarn_uint8* row = m_currentReader->GetRow();
        const quarn_uint32 rowLength = static_cast<quarn_uint32>(rowform_length(m_rowForm, row, 0));
        const quarn_uint32 recordLength = rowLength + 4;
        const quarn_uint32 hash = m_currentReader->GetHash();
        WriteBytes(&recordLength, 4);
        WriteBytes(&hash, 4);
        WriteBytes(row, rowLength);
    }

    // Produces the next merged group and returns false when none is left; further calls then also
    // return false.
    bool ETSortedHashMapMerger::MoveToNext()
    {
        // The previous group's reader is advanced here and not right after its merge, because the
        // values given out by GetRow still point into its buffer.
        if ((nullptr != m_currentReader) && m_currentReader->FetchNextRow())
        {
            Push(m_currentReader);
        }
        m_currentReader = nullptr;
        if (m_heap.empty())
        {
            return false;
        }
        m_currentReader = Pop();
        MergeDuplicates();
        return true;
    }

    void ETSortedHashMapMerger::GetRow(ETHashMapRow& out_values, IAggStateAllocator*& out_allocator)
    {
        // There is no group before the first MoveToNext or after one that returned false.
        if (nullptr == m_currentReader)
        {
            QR_THROW_INVALID_OPERATION("GetRow");
        }
        // Copies the references to the values, not their bytes, so they hold until the next
        // MoveToNext. The allocator is needed to resolve state handles in the row.
        out_values = m_currentValues;
        out_allocator = m_currentReader->GetAllocator();
    }

    ETSortedHashMapMergerFixedLengAggState::ETSortedHashMapMergerFixedLengAggState(
        const rowform* in_rowForm, quarn_uint32 in_alignment, quarn_uint32 in_averageRecordLength,
        const std::vector<ETHashMapRun>& in_runs, ETHashMapEntryMerger* in_entryMerger, Support::IFile* in_flushFile,
        quarn_uint64 in_memoryBudget, ETAggStateAllocator* in_allocator, const std::atomic<bool>* in_cancelFlag) :
        ETSortedHashMapMerger(in_rowForm, in_alignment, in_averageRecordLength, in_runs, in_entryMerger, in_flushFile,
                              in_memoryBudget, in_allocator, in_cancelFlag)
    {
        // Start calls MakeReader and WriteRow, which a derived class can replace. Inside the base
        // constructor those calls would not reach the derived versions.
        Start();
    }

    // The variable-length variant: each reader rebuilds the states of the
    // records it holds in an allocator of its own.

    class ETSortedHashMapMergerVarLengAggState::VarLengReader final : public HeapElement, public AggStateMemoryAgent
    {
    public:
        VarLengReader(Support::IFile* in_file, ETSortedHashMapMergerVarLengAggState* in_merger, quarn_uint64 in_stateLimit) :
            HeapElement(in_file, in_merger), m_owner(in_merger), m_stateLimit(in_stateLimit)
        {
            m_states.SetAllocationListener(this, m_stateLimit);
        }

        IAggStateAllocator* GetAllocator() override { return &m_states; }

        /// Never more: the chunk ends after the record that passed the limit.
        quarn_uint64 Require(quarn_uint64) override
        {
            // LoadChunk looks at this flag between records, so the record being loaded is still
            // completed.
            m_memoryExceeded = true;
            return m_stateLimit;
        }

    protected:
        // Loads rows like the base version, but also recreates the states stored behind each row
        // and puts their new handles into the row.
        void LoadChunk() override
        {
            // The states of the previous chunk are done with.
            m_states.SetAllocationListener(this, m_stateLimit);
            // Left set, the flag would keep the loop from loading anything, and FetchNextRow would
            // report the file as corrupted.
            m_memoryExceeded = false;
            m_owner->FlushPending();
            m_owner->m_seekNeeded = true;
            m_file->Seek(static_cast<quarn_int64>(m_readPosition), Support::DIRECTION_FROM_START);
            m_loaded = 0;
            const rowform* form = m_owner->m_rowForm;
            quarn_uint32 recordLength = 0;
            // The memory flag is tested before NextRecordFits, which already reads from the file.
            // The minimum of 8 covers the hash and the row length.
            while ((m_readPosition < m_runEnd) && !m_memoryExceeded && NextRecordFits(8, recordLength))
            {
                // Hash, row length, row: the row length is read between the two.
                const quarn_uint64 hashOffset = HashMapRecords::AlignUp(m_loaded, 4);
                Read(m_buffer.Get() + hashOffset, 4);
                const quarn_uint32 rowLength = ReadUInt32();
                // Checked before the row is read, since buffer space was reserved for recordLength
                // only. The sum is done in 64 bits so that a huge row length cannot wrap.
                if (8 + static_cast<quarn_uint64>(rowLength) > recordLength)
                {
                    ThrowCorrupted();
                }
                const quarn_uint64 rowOffset = HashMapRecords::AlignUp(hashOffset + 4, m_owner->m_alignment);
                QUARN_ASSERT(rowOffset + rowLength <= m_capacity);
                quarn_uint8* row = m_buffer.Get() + rowOffset;
                Read(row, rowLength);
                m_loaded = rowOffset + rowLength;
                // Counts the bytes left for states. A record of 60 with a row of 36 leaves 16:
                // four for a state length and 12 for the state itself.
                quarn_uint64 remaining = recordLength - 8 - static_cast<quarn_uint64>(rowLength);
                for (const quarn_uint32 column : m_owner->m_varLengColumns)
                {
                    if (remaining < 4)
                    {
                        ThrowCorrupted();
                    }
                    const quarn_uint32 stateLength = ReadUInt32();
                    remaining -= 4;
                    // Handle 0 stands for a state without storage, matching what WriteRow stores.
                    // A state of length 0 is different: it gets an allocation and a handle.
                    quarn_uint64 handle = 0;
                    if (ETHashMapVarLengAggState::NO_STORAGE != stateLength)
                    {
                        if (remaining < stateLength)
                        {
                            ThrowCorrupted();
                        }
                        handle = m_states.Create(stateLength);
                        Read(m_states.GetAllocation(handle), stateLength);
                        remaining -= stateLength;
                    }
                    const rowval reference = rowform_get(form, row, column);
                    QUARN_ASSERT(reference.leng >= static_cast<int64_t>(sizeof(quarn_uint64)));
                    // The handle saved in the file belonged to the allocator in use when the row
                    // was written, so it is replaced with the one just created.
                    std::memcpy(const_cast<unsigned char*>(reference.data), &handle, sizeof(handle));
                }
                // The states must use up the record exactly; leftover bytes mean that the file
                // does not match the columns.
                if (0 != remaining)
                {
                    ThrowCorrupted();
                }
                m_readPosition += 4 + static_cast<quarn_uint64>(recordLength);
            }
            m_cursor = 0;
        }

    private:
        // Typed as the derived merger, to reach its list of variable-length columns.
        ETSortedHashMapMergerVarLengAggState* m_owner;
        ETAggStateAllocator m_states;
        quarn_uint64 m_stateLimit;
        bool m_memoryExceeded = false;
    };

    ETSortedHashMapMergerVarLengAggState::ETSortedHashMapMergerVarLengAggState(
        const rowform* in_rowForm, quarn_uint32 in_alignment, quarn_uint32 in_averageRecordLength,
        const std::vector<ETHashMapRun>& in_runs, ETHashMapEntryMerger* in_entryMerger, Support::IFile* in_flushFile,
        quarn_uint64 in_memoryBudget, quarn_uint64 in_stateLimit, const std::vector<quarn_uint32>& in_varLengColumns,
        ETAggStateAllocator* in_allocator, const std::atomic<bool>* in_cancelFlag) :
        ETSortedHashMapMerger(in_rowForm, in_alignment, in_averageRecordLength, in_runs, in_entryMerger, in_flushFile,
                              in_memoryBudget, in_allocator, in_cancelFlag),
        m_stateLimit(in_stateLimit),
        m_varLengColumns(in_varLengColumns)
    {
        // Must run here, after m_stateLimit and m_varLengColumns are set, since the readers made
        // by Start use both.
        Start();
    }

    Support::AutoPtr<ETSortedHashMapMerger::HeapElement> ETSortedHashMapMergerVarLengAggState::MakeReader(
        quarn_uint64 in_runsLimit)
    {
        // The state memory is split evenly: a limit of 1000000 with 5 readers gives each 200000.
        // The share stays the same when PrepareHeap later drops readers.
        return Support::MakeAutoPtr<VarLengReader>(m_flushFile, this, m_stateLimit / std::max<quarn_uint64>(in_runsLimit, 1));
    }

    // Writes length, hash, row length and row, then a size and the bytes for each variable-length
    // state. The sizes are gathered first because the total length leads the record.
    void ETSortedHashMapMergerVarLengAggState::WriteRow()
    {
        const quarn_uint8* row = m_currentReader->GetRow();
        IAggStateAllocator& states = *m_currentReader->GetAllocator();
        const quarn_uint32 rowLength = static_cast<quarn_uint32>(rowform_length(m_rowForm, row, 0));
        quarn_uint64 recordLength = 8 + static_cast<quarn_uint64>(rowLength);
        std::vector<quarn_uint64> handles(m_varLengColumns.size());
        std::vector<quarn_uint32> sizes(m_varLengColumns.size());
        for (quarn_size_t c = 0; c < m_varLengColumns.size(); ++c)
        {
            const rowval reference = rowform_get(m_rowForm, row, m_varLengColumns[c]);
            std::memcpy(&handles[c], reference.data, sizeof(quarn_uint64));
            sizes[c] = (0 == handles[c]) ? ETHashMapVarLengAggState::NO_STORAGE : states.GetAllocationSize(handles[c]);
            // A row of 36 bytes with one state of 12 bytes and one without storage gives 44 + 16 +
            // 4 = 64.
            recordLength += 4 + ((ETHashMapVarLengAggState::NO_STORAGE == sizes[c]) ? 0 : sizes[c]);
        }
        // The stored length has 32 bits. A larger record is refused before any part of it is
        // written.
        if (recordLength > QUARN_UINT32_MAX)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_HASHAGG_INSUFFICIENT_MEMORY));
        }
        const quarn_uint32 length32 = static_cast<quarn_uint32>(recordLength);
        const quarn_uint32 hash = m_currentReader->GetHash();
        WriteBytes(&length32, 4);
        WriteBytes(&hash, 4);
        WriteBytes(&rowLength, 4);
        WriteBytes(row, rowLength);
        for (quarn_size_t c = 0; c < m_varLengColumns.size(); ++c)
        {
            WriteBytes(&sizes[c], 4);
            // An empty state is stored as a size of 0 with no bytes, which keeps it apart from
            // NO_STORAGE when it is read back.
            if ((ETHashMapVarLengAggState::NO_STORAGE != sizes[c]) && (0 != sizes[c]))
            {
                WriteBytes(states.GetAllocation(handles[c]), sizes[c]);
            }
        }
    }
}
}
