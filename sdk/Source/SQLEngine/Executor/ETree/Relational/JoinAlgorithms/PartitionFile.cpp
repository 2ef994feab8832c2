// The hash join's partition file: record slots, partition chains and the
// free list, with every length and link read back checked before use.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"

#include <algorithm>

#include "DSI/Core/DSIException.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/IFile.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Stores blocks in one file of equal-sized record slots, where the records of a partition form
    // a linked chain. A record is a 4-byte length, the saved block and the 8-byte offset of the
    // next slot, all little-endian. WriteBlock reserves the following slot before it writes, so
    // the link is known at once and a chain ends at a slot that is reserved but not yet written.
    // LoadPartition follows the links; if SetPartitionToRemove named the partition beforehand, the
    // slots go to the free list as they are read, and AllocateRecord hands them out again before
    // the file grows.
    void PutU32(quarn_uint8* out_bytes, quarn_uint32 in_value)
    {
        for (int i = 0; i < 4; ++i)
        {
            out_bytes[i] = static_cast<quarn_uint8>(in_value >> (8 * i));
        }
    }

    void PutU64(quarn_uint8* out_bytes, quarn_uint64 in_value)
    {
        for (int i = 0; i < 8; ++i)
        {
            out_bytes[i] = static_cast<quarn_uint8>(in_value >> (8 * i));
        }
    }

    // Starts at the highest byte, so it undoes PutU32 on any host byte order: bytes 01 02 00 00
    // give 513.
    quarn_uint32 GetU32(const quarn_uint8* in_bytes)
    {
        quarn_uint32 value = 0;
        for (int i = 3; i >= 0; --i)
        {
            value = (value << 8) | in_bytes[i];
        }
        return value;
    }

    quarn_uint64 GetU64(const quarn_uint8* in_bytes)
    {
        quarn_uint64 value = 0;
        for (int i = 7; i >= 0; --i)
        {
            value = (value << 8) | in_bytes[i];
        }
        return value;
    }
}

    // A m_partitionToRemove of -1 means that no partition is marked for release.
    PartitionFile::PartitionFile() :
        m_fileEnd(0),
        m_nextPartitionNum(0),
        m_partitionToRemove(-1),
        m_recordSize(DEFAULT_RECORD_SIZE)
    {
    }

    PartitionFile::PartitionFile(Support::AutoPtr<Support::IFile> in_file) : PartitionFile()
    {
        QUARN_ASSERT(!in_file.IsNull());
        m_file = std::move(in_file);
        // Errors have to throw, because the calls to Seek, Write and Extend here do not look at a
        // result.
        m_file->SetErrorMode(Support::ERRORMODE_THROW);
    }

    Support::IFile& PartitionFile::File()
    {
        // Opened for the first record: most joins never spill, and a chain
        // of joins has a partition file at every level.
        if (m_file.IsNull())
        {
            m_file = DSI::FileFactory::Create(nullptr);
            m_file->SetErrorMode(Support::ERRORMODE_THROW);
        }
        return *m_file;
    }

    PartitionFile::~PartitionFile() = default;

    // The payload size is the limit that both WriteBlock and DeserializeData hold a block's length
    // to.
    quarn_uint32 PartitionFile::GetBlockSize(bool in_wholeRecord) const
    {
        return in_wholeRecord ? m_recordSize : m_recordSize - RECORD_OVERHEAD;
    }

    quarn_uint8* PartitionFile::RecordBuffer()
    {
        // Made when a record is first written or read: most joins never
        // spill, and a chain of joins has a file at every level, each sized
        // to the widest row of its inputs.
        if (m_recordBuffer.size() != m_recordSize)
        {
            m_recordBuffer.resize(static_cast<size_t>(m_recordSize));
        }
        return m_recordBuffer.data();
    }

    quarn_uint32 PartitionFile::SetBlockSize(quarn_uint32 in_minimumSize)
    {
        // Keeps the addition below from wrapping round to a small size.
        if (in_minimumSize > 0xFFFFFFFFu - 20)
        {
            QUARN_THROW(DSI::DSIException(Support::DIAG_MEM_ALLOC_ERR, quarn_wstring(u"DSIMemAllocErr")));
        }
        const quarn_uint32 need = in_minimumSize + 20;
        const quarn_uint32 size = GetBlockSize(true);
        if (need > size)
        {
            // Growth goes in steps of one half until it reaches the need, capped at
            // MAX_RECORD_SIZE. From 1000 with a need of 2000, and a cap above that, the steps are
            // 1500 and 2250, so 2250 is taken.
            const quarn_uint64 target = std::min<quarn_uint64>(need, MAX_RECORD_SIZE);
            double grown = size;
            do
            {
                grown *= 1.5;
            } while (static_cast<quarn_uint64>(grown) < target);
            // A need above the cap is still met in full, since the larger of the two values wins.
            const quarn_uint64 newSize = std::max<quarn_uint64>(need, static_cast<quarn_uint64>(grown));
            // The slots already handed out are multiples of the old size.
            if (0 != m_fileEnd)
            {
                QR_THROW_INVALID_OPERATION("SetBlockSize");
            }
            m_recordSize = static_cast<quarn_uint32>(newSize);
        }
        // The caller gets the payload capacity, not the record size. A request that already fits
        // changes nothing and is allowed even after records exist.
        return GetBlockSize(false);
    }

    bool PartitionFile::Fits(quarn_uint64 in_blockSize, quarn_uint64 in_rowSize) const
    {
        const quarn_uint64 capacity = GetBlockSize(false);
        // The row is tested first so that the subtraction cannot go below zero, and no sum can
        // overflow. With a capacity of 100 and a row of 30, blocks of up to 70 bytes pass.
        return (in_rowSize <= capacity) && (in_blockSize <= capacity - in_rowSize);
    }

    // Reuses the slot freed longest ago, or else adds one at the end. With records of 1000 bytes a
    // new file hands out 0, 1000, 2000.
    quarn_uint64 PartitionFile::AllocateRecord()
    {
        if (!m_freeRecords.empty())
        {
            const quarn_uint64 offset = m_freeRecords.front();
            m_freeRecords.pop_front();
            return offset;
        }
        const quarn_uint64 offset = m_fileEnd;
        File().Extend(static_cast<quarn_int64>(offset + GetBlockSize(true)));
        // Moved only after Extend has returned, so a failed extension leaves the recorded end
        // where it was.
        m_fileEnd = offset + GetBlockSize(true);
        return offset;
    }

    bool PartitionFile::HasPartition(quarn_uint64 in_partitionNum) const
    {
        return m_partitionLookupMap.end() != m_partitionLookupMap.find(in_partitionNum);
    }

    // The reference ends its life when ReleasePartition erases the entry.
    PartitionFile::PartitionInfo& PartitionFile::Find(quarn_uint64 in_partitionNum)
    {
        const auto found = m_partitionLookupMap.find(in_partitionNum);
        if (m_partitionLookupMap.end() == found)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return found->second;
    }

    quarn_uint64 PartitionFile::GetFirstRecordOffset(quarn_uint64 in_partitionNum) const
    {
        return const_cast<PartitionFile*>(this)->Find(in_partitionNum).firstRecordOffset;
    }

    // This is the slot reserved for the partition's next block; nothing of this chain has been
    // written there yet.
    quarn_uint64 PartitionFile::GetNextRecordOffset(quarn_uint64 in_partitionNum) const
    {
        return const_cast<PartitionFile*>(this)->Find(in_partitionNum).nextRecordOffset;
    }

    void PartitionFile::WriteBlock(quarn_uint64 in_partitionNum, const MemBlock& in_block)
    {
        // The block's size is known before it is saved: a block that does not
        // fit is refused before a byte of the buffer is touched.
        const quarn_uint64 size = in_block.GetSize();
        if (size > GetBlockSize(false))
        {
            QR_THROW_LOGIC_ERROR();
        }
        quarn_uint64 offset = 0;
        quarn_uint64 link = 0;
        const auto found = m_partitionLookupMap.find(in_partitionNum);
        if (m_partitionLookupMap.end() != found)
        {
            // The block goes into the slot reserved by the previous write, and a fresh slot
            // becomes its link. If the first block took slot 0 and reserved 1000, the second is
            // written at 1000 and links to, say, 2000.
            offset = found->second.nextRecordOffset;
            link = AllocateRecord();
            found->second.nextRecordOffset = link;
            ++found->second.recordCount;
        }
        else
        {
            // A new partition takes two slots: one for this block and one for the block that may
            // follow.
            offset = AllocateRecord();
            link = AllocateRecord();
            m_partitionLookupMap[in_partitionNum] = PartitionInfo{offset, link, offset, 1, 0};
        }
        File().Seek(static_cast<quarn_int64>(offset), Support::DIRECTION_FROM_START);
        quarn_uint8* buffer = RecordBuffer();
        const quarn_uint64 saved = in_block.Save(buffer + 4);
        QUARN_ASSERT(saved == size);
        PutU32(buffer, static_cast<quarn_uint32>(saved));
        // The link directly follows the payload, not the end of the slot, so a reader needs the
        // length to find it. The full record is written regardless, which keeps slots at multiples
        // of the record size.
        PutU64(buffer + 4 + saved, link);
        File().Write(buffer, static_cast<quarn_int64>(m_recordSize));
    }

    void PartitionFile::DeserializeData(quarn_uint64 in_offset, MemBlock* io_block, quarn_uint64& out_link,
                                        bool in_release)
    {
        File().Seek(static_cast<quarn_int64>(in_offset), Support::DIRECTION_FROM_START);
        quarn_uint8* buffer = RecordBuffer();
        File().ReadFully(buffer, static_cast<quarn_int64>(m_recordSize));
        const quarn_uint32 length = GetU32(buffer);
        // Checked before use, because the length decides both how much is loaded and where the
        // link is read from the buffer.
        if (length > GetBlockSize(false))
        {
            QR_THROW_LOGIC_ERROR();
        }
        try
        {
            io_block->Load(buffer + 4, length);
        }
        catch (const QRInvalidOperationException&)
        {
            // The record's payload is not a saved block: the file is damaged.
            QR_THROW_LOGIC_ERROR();
        }
        out_link = GetU64(buffer + 4 + length);
        const quarn_uint64 recordSize = GetBlockSize(true);
        // Even the last record links to an allocated slot, so a valid link lies below the file's
        // end on a record boundary. With records of 1000 bytes and an end of 3000, 2000 passes
        // while 2500 and 3000 are refused.
        if ((out_link >= m_fileEnd) || (0 != (out_link % recordSize)))
        {
            QR_THROW_LOGIC_ERROR();
        }
        // The slot is given up only once its block is loaded and its link has passed the check.
        if (in_release)
        {
            m_freeRecords.push_back(in_offset);
        }
    }

    // The chain must reach its reserved slot exactly at the last record written. Of three records,
    // the first two must link elsewhere and the third must link there; this stops a chain that
    // ends early as well as one that runs in a circle.
    void PartitionFile::CheckLink(const PartitionInfo& in_info, quarn_uint64 in_link, quarn_uint64 in_recordsRead) const
    {
        const bool chainEnds = (in_link == in_info.nextRecordOffset);
        const bool lastWritten = (in_recordsRead == in_info.recordCount);
        if (chainEnds != lastWritten)
        {
            QR_THROW_LOGIC_ERROR();
        }
    }

    void PartitionFile::ReleasePartition(quarn_uint64 in_partitionNum, PartitionInfo& io_info)
    {
        // The slots of the records were freed as they were read, which leaves the reserved one.
        // Its offset must be taken before the erase, which destroys io_info.
        m_freeRecords.push_back(io_info.nextRecordOffset);
        m_partitionLookupMap.erase(in_partitionNum);
        m_partitionToRemove = -1;
    }

    // Loads one block per call and returns true while more remain. To free the whole chain, mark
    // the partition before its first block is read, since a slot is freed only by a read that
    // finds the mark.
    bool PartitionFile::LoadPartition(quarn_uint64 in_partitionNum, MemBlock* io_block)
    {
        const bool release =
            (m_partitionToRemove >= 0) && (static_cast<quarn_uint64>(m_partitionToRemove) == in_partitionNum);
        const auto found = m_partitionLookupMap.find(in_partitionNum);
        if ((m_partitionLookupMap.end() == found) || (found->second.readOffset == found->second.nextRecordOffset) ||
            (nullptr == io_block))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        PartitionInfo& info = found->second;
        quarn_uint64 link = 0;
        DeserializeData(info.readOffset, io_block, link, release);
        // The count is raised only after this check, hence the 1 added for the record just read.
        CheckLink(info, link, info.readCount + 1);
        info.readOffset = link;
        ++info.readCount;
        if (info.readOffset != info.nextRecordOffset)
        {
            return true;
        }
        if (release)
        {
            ReleasePartition(in_partitionNum, info);
        }
        else
        {
            // A partition that is kept rewinds itself, so the next call starts again at its first
            // block.
            info.readOffset = info.firstRecordOffset;
            info.readCount = 0;
        }
        return false;
    }

    // Reads the whole chain from its first record, whatever the one-block overload has read so
    // far, and leaves that position alone. The caller must supply at least one block per record;
    // io_position ends up just past the last block filled.
    MemBlockIterator PartitionFile::LoadPartition(quarn_uint64 in_partitionNum, MemBlock* const*& io_position,
                                                  MemBlock* const* in_end)
    {
        const bool release =
            (m_partitionToRemove >= 0) && (static_cast<quarn_uint64>(m_partitionToRemove) == in_partitionNum);
        PartitionInfo& info = Find(in_partitionNum);
        MemBlock* const* start = io_position;
        quarn_uint64 current = info.firstRecordOffset;
        quarn_uint64 recordsRead = 0;
        while (current != info.nextRecordOffset)
        {
            if (io_position == in_end)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            quarn_uint64 link = 0;
            DeserializeData(current, *io_position, link, release);
            ++recordsRead;
            CheckLink(info, link, recordsRead);
            current = link;
            ++io_position;
        }
        if (release)
        {
            ReleasePartition(in_partitionNum, info);
        }
        return MemBlockIterator(start, io_position);
    }

    void PartitionFile::Reset(quarn_uint64 in_partitionNum)
    {
        PartitionInfo& info = Find(in_partitionNum);
        info.readOffset = info.firstRecordOffset;
        // The count goes back together with the offset, because CheckLink judges the end of the
        // chain by it.
        info.readCount = 0;
    }

    void PartitionFile::SetPartitionToRemove(quarn_uint64 in_partitionNum)
    {
        if (!HasPartition(in_partitionNum))
        {
            QR_THROW_LOGIC_ERROR();
        }
        // One partition can be marked at a time: a later call replaces the mark, and the release
        // itself happens during loading.
        m_partitionToRemove = static_cast<quarn_int64>(in_partitionNum);
    }
}
}
