// PartitionFile: the spill file of the hash join. It holds any number of
// partitions, each a chain of fixed-size records of R bytes, one per block of
// rows: a u32 payload length L (at most R - 12), the block as MemBlock::Save
// writes it, then the u64 offset of the slot that follows in the partition.
// All integers are little-endian. A partition's last link names a slot kept
// for its next record, so that no record is rewritten to patch a link.
// Released slots go to a free list that later writes use first, oldest first.
// The map from partitions to records lives only in memory; the file has no
// header. Whatever is read back is checked: a bad length, a payload that does
// not load, a link that is no slot of the file, or a chain longer or shorter
// than the partition written is the engine's internal error, never a crash
// or an endless walk.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace Support
{
    class IFile;
}
namespace SQLEngine
{
    class PartitionFile : public Support::UnsafeSharedObject
    {
    public:
        /// The record size of a new file.
        static constexpr quarn_uint32 DEFAULT_RECORD_SIZE = 8192;

        /// The bytes of a record beside its payload: the length and the link.
        static constexpr quarn_uint32 RECORD_OVERHEAD = 12;

        /// The largest record size whose next growth step fits 32 bits.
        static constexpr quarn_uint32 MAX_RECORD_SIZE = 2863311530u;

        /// The file from the file factory, at the first record written.
        PartitionFile();

        /// Over the file given (tests).
        explicit PartitionFile(Support::AutoPtr<Support::IFile> in_file);

        /// Numbers are never reused within one file.
        quarn_uint64 GetNewPartitionNumber() { return m_nextPartitionNum++; }

        /// The record size R (true) or the payload capacity R - 12 (false).
        quarn_uint32 GetBlockSize(bool in_wholeRecord) const;

        /// Makes the payload capacity at least in_minimumSize + 8 and returns
        /// it. Only before the first write: once records exist a change of
        /// the record size throws the invalid-operation error "SetBlockSize".
        quarn_uint32 SetBlockSize(quarn_uint32 in_minimumSize);

        /// Whether a block of in_blockSize serialized bytes grown by a row of
        /// in_rowSize serialized bytes still fits one record.
        bool Fits(quarn_uint64 in_blockSize, quarn_uint64 in_rowSize) const;

        /// Appends the block as the partition's newest record. A block larger
        /// than a record's payload is refused with the internal error before
        /// anything is written or allocated.
        void WriteBlock(quarn_uint64 in_partitionNum, const MemBlock& in_block);

        /// Reads the record at the partition's read cursor into the block;
        /// true while more records follow. After the last record the cursor
        /// starts again at the first (or the partition is removed, when it
        /// was marked).
        bool LoadPartition(quarn_uint64 in_partitionNum, MemBlock* io_block);

        /// Reads every record, one into each block from io_position on (the
        /// position is advanced); too few blocks throw the invalid-argument
        /// error after the blocks given were filled.
        MemBlockIterator LoadPartition(quarn_uint64 in_partitionNum, MemBlock* const*& io_position,
                                       MemBlock* const* in_end);

        /// The read cursor back to the partition's first record.
        void Reset(quarn_uint64 in_partitionNum);

        /// The next complete read of the partition releases its slots.
        void SetPartitionToRemove(quarn_uint64 in_partitionNum);

        bool HasPartition(quarn_uint64 in_partitionNum) const;
        quarn_uint64 GetFileEnd() const { return m_fileEnd; }
        const std::deque<quarn_uint64>& GetFreeRecords() const { return m_freeRecords; }
        /// Null until the first record is written (a file given is there from the start).
        Support::IFile* GetFile() const { return m_file.Get(); }

        /// The partition's first record and reserved slot (tests).
        quarn_uint64 GetFirstRecordOffset(quarn_uint64 in_partitionNum) const;
        quarn_uint64 GetNextRecordOffset(quarn_uint64 in_partitionNum) const;

    protected:
        ~PartitionFile() override;

    private:
        struct PartitionInfo
        {
            quarn_uint64 firstRecordOffset;
            quarn_uint64 nextRecordOffset;
            quarn_uint64 readOffset;
            /// Records written, and records read by the one-block form since
            /// the cursor last stood at the first record.
            quarn_uint64 recordCount;
            quarn_uint64 readCount;
        };

        quarn_uint64 AllocateRecord();
        PartitionInfo& Find(quarn_uint64 in_partitionNum);
        void DeserializeData(quarn_uint64 in_offset, MemBlock* io_block, quarn_uint64& out_link, bool in_release);

        /// After a record was read: its link must be the partition's end
        /// exactly when it was the last record written.
        void CheckLink(const PartitionInfo& in_info, quarn_uint64 in_link, quarn_uint64 in_recordsRead) const;
        void ReleasePartition(quarn_uint64 in_partitionNum, PartitionInfo& io_info);
        /// The buffer of one record, of the record size in force.
        quarn_uint8* RecordBuffer();
        /// The file, from the file factory at the first call without a file given.
        Support::IFile& File();

        Support::AutoPtr<Support::IFile> m_file;
        std::map<quarn_uint64, PartitionInfo> m_partitionLookupMap;
        quarn_uint64 m_fileEnd;
        std::deque<quarn_uint64> m_freeRecords;
        quarn_uint64 m_nextPartitionNum;
        quarn_int64 m_partitionToRemove;
        quarn_uint32 m_recordSize;
        std::vector<quarn_uint8> m_recordBuffer;
    };
}
}
