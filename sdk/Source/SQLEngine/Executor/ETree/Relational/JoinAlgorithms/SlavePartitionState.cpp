// The build side of a partition pair: its rows in memory blocks under a hash
// table, matched against master rows by bucket and by key values.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/SlavePartitionState.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Core/IColumn.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The bytes of a stored hash.
    const quarn_int32 STORED_HASH_LENGTH = 8;


    /// The key values of the source view's row, typed by the target's
    /// columns: the target's own value objects, refilled on every call.
    void GetRowData(RowView& in_source, HHDataSource& in_target, const std::vector<quarn_uint16>& in_keyColumns,
                    ETRowComparator::Row& out_values)
    {
        // The pointers handed out belong to the target's requests, so a second call with the same
        // target overwrites the values of the first. Two rows can be compared only when their
        // values come from two different targets.
        out_values.clear();
        const HHDataSource::DataNeededMap& map = *in_target.GetDataNeededMap();
        for (size_t i = 0; i < in_keyColumns.size(); ++i)
        {
            // The map is indexed by the column number, while the source view below is asked by
            // position in the key list. A negative entry would mean the key column is not held in
            // the blocks, and the cast to size_t would turn it into a huge index.
            const quarn_int16 blockColumn = map[in_keyColumns[i]];
            QUARN_ASSERT(blockColumn >= 0);
            Support::SqlData* value = in_target.GetDataRequest(static_cast<size_t>(blockColumn)).GetSqlData();
            quarn_uint32 length = 0;
            const void* bytes = in_source.GetColumn(length, static_cast<quarn_uint16>(i));
            if (nullptr == bytes)
            {
                value->SetNull(true);
            }
            else
            {
                // The value object is reused from row to row, so the NULL mark of an earlier row
                // has to be taken off explicitly.
                value->SetNull(false);
                // The master's own view reads into these very objects.
                if (bytes != value->GetBuffer())
                {
                    value->SetLength(length);
                    std::memcpy(value->GetBuffer(), bytes, length);
                }
            }
            out_values.push_back(value);
        }
    }

    /// The bytes of a key of a type whose equal values are equal bytes in
    /// the comparison type both sides were converted to; 0 for the others
    /// (texts compare by collation, numbers of a scale and floating-point
    /// values have more than one form of a value, a GUID value carries a
    /// validity mark beside its bytes).
    quarn_uint32 InlineKeyWidth(const Support::SqlTypeMetadata& in_type)
    {
        // The widths are the sizes of the C values, for instance 6 for a date of three two-byte
        // fields without padding. A type may be added here only if equal values can never differ
        // in a byte, since inline keys are compared with memcmp.
        switch (in_type.GetSqlType())
        {
            case SQL_TINYINT:
                return 1;
            case SQL_SMALLINT:
                return 2;
            case SQL_INTEGER:
                return 4;
            case SQL_BIGINT:
                return 8;
            case SQL_TYPE_DATE:
                return 6;
            default:
                return 0;
        }
    }

    /// Two NULLs at one key position: such rows never match.
    bool ContainNull(const ETRowComparator::Row& in_first, const ETRowComparator::Row& in_second)
    {
        QUARN_ASSERT(in_first.size() == in_second.size());
        for (size_t i = 0; i < in_first.size(); ++i)
        {
            // A NULL on one side only is not caught here and is left to the comparator.
            if (in_first[i]->IsNull() && in_second[i]->IsNull())
            {
                return true;
            }
        }
        return false;
    }
}

    // Takes over the partition's settings and splits the grant: one block becomes the read cache
    // of the source, the others hold rows. With in_deferLoading the derived class fills
    // m_memBlocks itself, sets the kind and then calls BuildHashTable; otherwise the rows are
    // loaded and hashed before the constructor returns.
    SlavePartitionState::SlavePartitionState(const Partition& in_partition, Partition* in_masterPartition,
                                             ETRowComparator* in_comparator, quarn_uint64 in_numMemBlocks,
                                             bool in_deferLoading) :
        Partition(in_partition),
        m_stride(2),
        m_inlineKeys(false),
        m_probeKey{},
        m_probeHasNullKey(false),
        m_candidateIndex(0),
        m_candidateEnd(0),
        m_probeHash(0),
        m_probeKeysRead(false),
        m_matchBlock(0),
        m_matchRow(0),
        m_probeRow(nullptr),
        m_comparator(in_comparator),
        m_onUnmatchedRow(false),
        m_storeHashInBlock(false),
        m_tableShift(0),
        m_rowCount(0)
    {
        // One block reads the records; a state without another holds no row.
        if (in_numMemBlocks < 2)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        QUARN_ASSERT(m_dataSource);
        m_pairedPartion = in_masterPartition;
        m_numOfAssignedMemBlocks = in_numMemBlocks;
        m_cacheBlock = Support::MakeAutoPtr<MemBlock>(m_dataSource->GetNumColumns(), m_rowSize);
        if (m_dataSource->IsFileDataSource())
        {
            m_dataSource->Reset();
        }
        m_cacheBlock->AddAllocatedMemory(m_blockSize);
        // The source gets a plain pointer while m_cacheBlock keeps the ownership, so the source
        // has to give the block up before m_cacheBlock is reset.
        m_dataSource->SetCache(m_cacheBlock.Get());
        if (!in_deferLoading)
        {
            m_kind = SLAVE_PARTITION;
            LoadData();
        }
    }

    SlavePartitionState::~SlavePartitionState() = default;

    Support::AutoPtr<MemBlock> SlavePartitionState::NewBlock() const
    {
        Support::AutoPtr<MemBlock> block = Support::MakeAutoPtr<MemBlock>(m_dataSource->GetNumColumns(), m_rowSize);
        block->AddAllocatedMemory(m_blockSize);
        return block;
    }

    HHDataSource* SlavePartitionState::GetMasterSource() const
    {
        QUARN_ASSERT(m_pairedPartion && m_pairedPartion->GetDataSource());
        return m_pairedPartion->GetDataSource();
    }

    // Reads the whole partition into new blocks until LoadBlock reports that no records are left,
    // then builds the table over them. Only a file data source may be loaded this way.
    void SlavePartitionState::LoadData()
    {
        QUARN_ASSERT(m_dataSource->IsFileDataSource());
        HHFileDataSource* source = static_cast<HHFileDataSource*>(m_dataSource.Get());
        // A partition of which nothing was written has no rows.
        if (source->GetPartitionFile()->HasPartition(source->GetPartitionNumber()))
        {
            // The cache block is already part of the grant. A grant of 5 leaves 4 blocks for rows,
            // and the subtraction cannot wrap because the constructor refuses fewer than 2.
            quarn_uint64 remaining = m_numOfAssignedMemBlocks - 1;
            bool moreRecords = true;
            while (moreRecords)
            {
                // The test comes before a block is created, so a partition that ends exactly in
                // the last permitted block passes: moreRecords is then false and the loop is not
                // entered again.
                if (0 == remaining)
                {
                    // The grant does not hold the partition: joining without
                    // the records left would lose rows.
                    QR_THROW_LOGIC_ERROR();
                }
                m_memBlocks.push_back(NewBlock());
                --remaining;
                moreRecords = m_dataSource->LoadBlock(m_memBlocks.back().Get());
            }
        }
        // This also runs for a partition without rows, because StartMatch needs the row views that
        // are set up on the way.
        BuildHashTable(nullptr);
    }

    // Builds the views over the blocks as they are now and returns the number of rows. The views
    // work on plain block pointers, so m_memBlocks must be complete before this call and keep its
    // blocks as long as rows are read.
    quarn_uint64 SlavePartitionState::InitializeRowViews()
    {
        std::vector<MemBlock*> blocks;
        for (const Support::AutoPtr<MemBlock>& block : m_memBlocks)
        {
            blocks.push_back(block.Get());
        }
        m_indexRowView = Support::MakeAutoPtr<IndexRowView>(std::move(blocks), m_dataSource->GetColumns(),
                                                        m_dataSource->GetDataNeededMap(), m_dataSource->GetNumColumns(),
                                                        m_dataSource->GetInlineLimits());
        m_buildRowView = Support::MakeAutoPtr<HashRowView>(m_indexRowView.Get(), m_keyColumns);
        QUARN_ASSERT(m_pairedPartion);
        m_probeRowView = Support::MakeAutoPtr<HashRowView>(nullptr, m_pairedPartion->GetKeyColumns());
        quarn_uint64 rows = 0;
        // Running totals give each row a place in one flat flag array. Blocks of 3, 0 and 2 rows
        // yield 0, 3, 3, 5, so row 1 of block 2 has flag 4. The extra last entry lets the row
        // count of a block be taken as the difference of two neighbours.
        m_blockFirstRow.clear();
        for (const Support::AutoPtr<MemBlock>& block : m_memBlocks)
        {
            m_blockFirstRow.push_back(static_cast<quarn_uint32>(rows));
            rows += block->GetNumRows();
        }
        m_blockFirstRow.push_back(static_cast<quarn_uint32>(rows));
        m_matchedFlags.assign(static_cast<size_t>(rows), false);
        return rows;
    }

    // Chooses the hash bits, hashes every row once and lays the entries out by bucket. A parent
    // hasher means the rows were already split by its bits, so the table starts right after them;
    // without one the start follows from the remaining bits of the partition.
    void SlavePartitionState::BuildHashTable(const RowHasher* in_parent)
    {
        m_rowCount = InitializeRowViews();
        m_bucketStarts.clear();
        m_table.clear();
        const int remaining = m_remainingHashBits;
        // No hasher is made for an empty build side. StartMatch sees the null hasher and leaves
        // the candidate range empty, so no master row finds a match.
        if (0 == m_rowCount)
        {
            const int left = (nullptr != in_parent) ? 64 - (in_parent->GetShift() + in_parent->GetNumBits())
                                                    : remaining - REPARTITION_HASH_BITS;
            m_remainingHashBits = static_cast<quarn_uint8>(std::max(0, left));
            return;
        }
        quarn_uint64 buckets = 1;
        // The bucket count is the smallest power of two above the row count: 3 rows give 4
        // buckets, 4 rows give 8. There is therefore always less than one row per bucket on
        // average.
        while (buckets <= m_rowCount)
        {
            buckets <<= 1;
        }
        int available = 0;
        int shift = 0;
        bool compute = false;
        if (nullptr == in_parent)
        {
            // The bits already consumed and the 4 of a 16-way split are skipped.
            available = remaining - REPARTITION_HASH_BITS;
            // The shift and the available bits add up to 64. With 64 bits remaining and 4 skipped,
            // the shift is 4 and 60 bits are available; with 60 remaining they are 8 and 56.
            shift = 64 + REPARTITION_HASH_BITS - remaining;
            compute = m_computeHash;
        }
        else
        {
            shift = in_parent->GetShift() + in_parent->GetNumBits();
            available = 64 - shift;
        }
        m_hasher = Support::MakeAutoPtr<RowHasher>(static_cast<quarn_uint32>(buckets), static_cast<quarn_uint8>(shift),
                                               m_randomEngine, compute);
        // Taking more bits than are left would run past the end of the 64-bit hash, for example a
        // table that needs 10 bits when 8 are available.
        if (available < m_hasher->GetNumBits())
        {
            // The hash is used up: a new one, from new seeds, goes with each row.
            m_storeHashInBlock = true;
            SetRemainingHashBits(64);
            ResetRepartitionHasher();
            shift = REPARTITION_HASH_BITS;
            m_hasher->SetShift(static_cast<quarn_uint8>(shift));
            m_hasher->SetComputeHash(true);
            m_hasher->ResetHashers();
        }
        m_tableShift = static_cast<quarn_uint8>(shift);
        // This must come before the entries are allocated, since it sets m_stride, the number of
        // 64-bit words per entry.
        InitializeInlineKeys();
        // Each row's bucket and entry first, then the entries laid out bucket
        // after bucket in one array (a counting sort, which keeps load order).
        std::vector<quarn_uint32> rowBuckets;
        rowBuckets.reserve(static_cast<size_t>(m_rowCount));
        std::vector<quarn_uint64> entries(static_cast<size_t>(m_rowCount) * m_stride, 0);
        m_bucketStarts.assign(static_cast<size_t>(buckets) + 1, 0);
        HashRowView view(m_indexRowView.Get(), m_keyColumns);
        size_t at = 0;
        for (quarn_uint32 block = 0; block < m_memBlocks.size(); ++block)
        {
            view.SetReadFromInfoColumn(true);
            for (quarn_uint32 row = 0; row < m_memBlocks[block]->GetNumRows(); ++row)
            {
                m_indexRowView->SetRowNum(block, row);
                quarn_uint64 hash = 0;
                const quarn_uint32 bucket = m_hasher->Hash(view, &hash);
                rowBuckets.push_back(bucket);
                quarn_uint64* entry = &entries[at];
                at += m_stride;
                entry[0] = hash;
                // The block number is in the upper 32 bits and the row number in the lower 32, so
                // block 2, row 5 is stored as 0x0000000200000005. NULL_KEY_FLAG shares this word
                // and has to be masked off wherever a flagged entry may be read.
                entry[1] = (static_cast<quarn_uint64>(block) << 32) | row;
                // ReadInlineKeys can switch m_inlineKeys off in the middle of the load. The rows
                // after that skip the reading, but the stride stays as it was, so all entries keep
                // the same size.
                if (m_inlineKeys && !ReadInlineKeys(view, entry + 2))
                {
                    entry[1] |= NULL_KEY_FLAG;
                }
                // Counting one place further on makes the running sum below produce starts instead
                // of ends. Counts of 2, 0 and 3 become the starts 0, 2, 2 and the final end 5.
                ++m_bucketStarts[static_cast<size_t>(bucket) + 1];
                if (m_storeHashInBlock)
                {
                    // The renewed hash is written into the row itself, so that whoever reads the
                    // row later can take it from there.
                    const quarn_uint64 stored = view.ReadHashValue();
                    view.UpdateInfoColumn(&stored, STORED_HASH_LENGTH);
                }
                view.SetReadFromInfoColumn(true);
            }
        }
        if (!m_inlineKeys)
        {
            // A key was not of its type's width: the keys are compared by the
            // comparator, and no row is taken for one of a NULL key.
            for (size_t i = 0; i < entries.size(); i += m_stride)
            {
                entries[i + 1] &= ~NULL_KEY_FLAG;
            }
        }
        for (size_t bucket = 1; bucket < m_bucketStarts.size(); ++bucket)
        {
            m_bucketStarts[bucket] += m_bucketStarts[bucket - 1];
        }
        m_table.assign(entries.size(), 0);
        // A copy of the starts serves as the write positions, because m_bucketStarts itself must
        // stay unchanged for the lookups. The final end is left out, as it belongs to no bucket.
        std::vector<quarn_uint32> next(m_bucketStarts.begin(), m_bucketStarts.end() - 1);
        for (size_t i = 0; i < rowBuckets.size(); ++i)
        {
            std::memcpy(&m_table[static_cast<size_t>(next[rowBuckets[i]]++) * m_stride], &entries[i * m_stride],
                        m_stride * sizeof(quarn_uint64));
        }
        // What is left for a further split begins after the table's own bits: a shift of 4 and 10
        // table bits leave 50. This replaces the 64 that was set if the hash was renewed above.
        m_remainingHashBits = static_cast<quarn_uint8>(std::max(0, 64 - (shift + m_hasher->GetNumBits())));
    }

    // The number is not used: the master's data source is itself the row view, standing on its
    // current row.
    void SlavePartitionState::StartMatch(quarn_uint32) { StartMatch(GetMasterSource()); }

    // Lists the block and row numbers of a bucket in load order, without comparing keys. The
    // checked access throws for a bucket outside the table, and for any bucket when the build side
    // is empty.
    std::vector<SlavePartitionState::RowPosition> SlavePartitionState::GetBucket(quarn_uint32 in_bucket) const
    {
        std::vector<RowPosition> rows;
        for (quarn_uint32 i = m_bucketStarts.at(in_bucket); i < m_bucketStarts.at(in_bucket + 1); ++i)
        {
            const quarn_uint64 place = m_table[static_cast<size_t>(i) * m_stride + 1] & ~NULL_KEY_FLAG;
            rows.emplace_back(static_cast<quarn_uint32>(place >> 32), static_cast<quarn_uint32>(place));
        }
        return rows;
    }

    // Sets up the candidate range for one master row; MoveToNextRow then walks it. The master row
    // must stay current until the walk is over, since its keys may be read only at the first
    // candidate.
    void SlavePartitionState::StartMatch(RowView* in_masterRow)
    {
        QUARN_ASSERT(in_masterRow && m_probeRowView);
        m_probeRowView->SetRowView(in_masterRow);
        m_candidateIndex = 0;
        m_candidateEnd = 0;
        m_probeKeysRead = false;
        if (nullptr != m_hasher)
        {
            // The hasher must treat the master row exactly as it treated the build rows, because
            // both the bucket and the full hash in m_probeHash are compared with what the table
            // holds.
            const quarn_uint32 bucket = m_hasher->Hash(*m_probeRowView, &m_probeHash);
            m_candidateIndex = m_bucketStarts[bucket];
            m_candidateEnd = m_bucketStarts[static_cast<size_t>(bucket) + 1];
            if (m_storeHashInBlock)
            {
                const quarn_uint64 hash = m_probeRowView->ReadHashValue();
                m_probeRowView->UpdateInfoColumn(&hash, STORED_HASH_LENGTH);
            }
        }
        m_probeRow = in_masterRow;
        m_probeHasNullKey = false;
        if (m_inlineKeys && (m_candidateIndex < m_candidateEnd))
        {
            // The master row's keys once, beside its hash; a NULL key or a
            // key not of its width leaves its candidates to the comparator.
            m_probeHasNullKey = !ReadInlineKeys(*m_probeRowView, m_probeKey);
            m_probeKeysRead = false;
        }
    }

    // Decides whether the keys fit into the table entries. All key columns must have a fixed width
    // and together stay within MAX_INLINE_KEY_BYTES; one column that fails sends all of them to
    // the comparator.
    void SlavePartitionState::InitializeInlineKeys()
    {
        m_inlineKeys = false;
        m_stride = 2;
        m_keyWidths.clear();
        m_keyOffsets.clear();
        quarn_uint32 bytes = 0;
        bool inlinable = !m_keyColumns->empty();
        for (size_t i = 0; inlinable && (i < m_keyColumns->size()); ++i)
        {
            const quarn_uint32 width =
                InlineKeyWidth(*m_buildRowView->GetColumn(static_cast<quarn_uint16>(i))->GetMetadata());
            inlinable = (0 != width) && (bytes + width <= MAX_INLINE_KEY_BYTES);
            m_keyOffsets.push_back(bytes);
            m_keyWidths.push_back(width);
            bytes += width;
        }
        if (inlinable)
        {
            m_inlineKeys = true;
            // The key bytes are rounded up to whole words after the hash and the place: 4 bytes
            // need one word and give a stride of 3, 10 bytes need two and give 4.
            m_stride = 2 + (bytes + 7) / 8;
        }
    }

    // Packs the keys of the view's row into the words after one another. It returns false for a
    // NULL key and for a key of unexpected width, and only the latter turns inline keys off for
    // the whole state.
    bool SlavePartitionState::ReadInlineKeys(HashRowView& io_view, quarn_uint64* io_words)
    {
        // Padding and the bytes of NULL keys must be zero on both sides, since whole words are
        // compared later.
        std::memset(io_words, 0, (m_stride - 2) * sizeof(quarn_uint64));
        quarn_uint8* bytes = reinterpret_cast<quarn_uint8*>(io_words);
        bool hasNull = false;
        for (size_t i = 0; i < m_keyWidths.size(); ++i)
        {
            quarn_uint32 length = 0;
            const void* value = io_view.GetColumn(length, static_cast<quarn_uint16>(i));
            if (nullptr == value)
            {
                hasNull = true;
                // The remaining columns are still read, so a wrong width behind a NULL is noticed
                // as well.
                continue;
            }
            if (length != m_keyWidths[i])
            {
                m_inlineKeys = false;
                return false;
            }
            std::memcpy(bytes + m_keyOffsets[i], value, length);
        }
        return !hasNull;
    }

    // Compares the real key values of one build row with the master row. It is needed when the
    // entries do not hold the keys or the master row has a NULL key.
    bool SlavePartitionState::ConfirmCandidate(quarn_uint32 in_block, quarn_uint32 in_row)
    {
        if (!m_probeKeysRead)
        {
            // The master row stays while its candidates are walked.
            GetRowData(*m_probeRowView, *GetMasterSource(), *m_pairedPartion->GetKeyColumns(), m_probeKeys);
            m_probeKeysRead = true;
        }
        // m_buildRowView reads through m_indexRowView, so moving the index view also moves the
        // build view to the candidate.
        m_indexRowView->SetRowNum(in_block, in_row);
        GetRowData(*m_buildRowView, *m_dataSource, *m_keyColumns, m_buildKeys);
        // A bucket holds rows of other keys too: only equal keys match.
        return !ContainNull(m_buildKeys, m_probeKeys) && m_comparator->Equal(m_buildKeys, m_probeKeys);
    }

    // Goes on from the candidate after the last one returned, so repeated calls deliver every
    // match of the master row, and false means there are no more. Match and RetrieveData work on
    // the position set here and are meant for use after a true result.
    bool SlavePartitionState::MoveToNextRow()
    {
        m_onUnmatchedRow = false;
        if (m_inlineKeys && !m_probeHasNullKey)
        {
            // The entry holds the keys: a candidate is confirmed without
            // reading its row.
            const size_t keyBytes = (m_stride - 2) * sizeof(quarn_uint64);
            while (m_candidateIndex < m_candidateEnd)
            {
                const quarn_uint64* entry = &m_table[static_cast<size_t>(m_candidateIndex++) * m_stride];
                // The flag has to be tested as well as the bytes: a NULL integer is stored as
                // zeros and would otherwise look equal to the key 0.
                if ((entry[0] != m_probeHash) || (0 != (entry[1] & NULL_KEY_FLAG)) ||
                    (0 != std::memcmp(entry + 2, m_probeKey, keyBytes)))
                {
                    continue;
                }
                // No mask is needed here, since flagged entries were passed over above.
                m_matchBlock = static_cast<quarn_uint32>(entry[1] >> 32);
                m_matchRow = static_cast<quarn_uint32>(entry[1]);
                return true;
            }
            return false;
        }
        while (m_candidateIndex < m_candidateEnd)
        {
            const quarn_uint64* entry = &m_table[static_cast<size_t>(m_candidateIndex++) * m_stride];
            // Entries may still carry the flag when the master row has a NULL key or inline keys
            // were switched off by a master row.
            const quarn_uint64 place = entry[1] & ~NULL_KEY_FLAG;
            m_matchBlock = static_cast<quarn_uint32>(place >> 32);
            m_matchRow = static_cast<quarn_uint32>(place);
            // Equal keys hash alike: a row of another hash is passed over
            // without reading it.
            if (entry[0] != m_probeHash)
            {
                continue;
            }
            if (ConfirmCandidate(m_matchBlock, m_matchRow))
            {
                return true;
            }
        }
        return false;
    }

    // Records that the current build row found a partner, which keeps it out of the unmatched
    // rows. Marking a row twice changes nothing.
    void SlavePartitionState::Match()
    {
        // The block is tested first, because the row count of a block past the end cannot be
        // looked up.
        if ((m_matchBlock >= GetFlaggedBlockCount()) ||
            (m_matchRow >= m_blockFirstRow[m_matchBlock + 1] - m_blockFirstRow[m_matchBlock]))
        {
            QUARN_TRACE_THROW("std::out_of_range(\"Match\")");
            throw std::out_of_range("Match");
        }
        m_matchedFlags[m_blockFirstRow[m_matchBlock] + m_matchRow] = true;
    }

    // Serves matched and unmatched rows alike, as both walks leave their position in m_matchBlock
    // and m_matchRow. A position past the last block makes the checked access throw.
    bool SlavePartitionState::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_dataSource->RetrieveBlockCell(*m_memBlocks.at(m_matchBlock), in_column, m_matchRow, io_request);
    }

    // Ends the reading from the source only; the loaded blocks, the table and the match flags stay
    // usable.
    void SlavePartitionState::Clear()
    {
        m_dataSource->ReleaseMemBlock();
        m_dataSource->Close();
    }

    SlavePartitionState::RowPosition SlavePartitionState::FindNextUnmatchedRow(quarn_uint32 in_block,
                                                                              quarn_uint32 in_row) const
    {
        const quarn_uint32 blocks = GetFlaggedBlockCount();
        // A block number past the end means start from the beginning. StartUnmatched and
        // HasUnmatchedRows rely on this to ask for the first unmatched row.
        if (in_block >= blocks)
        {
            in_block = 0;
            in_row = 0;
        }
        for (; in_block < blocks; ++in_block, in_row = 0)
        {
            const quarn_uint32 first = m_blockFirstRow[in_block];
            const quarn_uint32 count = m_blockFirstRow[in_block + 1] - first;
            for (; in_row < count; ++in_row)
            {
                if (!m_matchedFlags[first + in_row])
                {
                    return RowPosition(in_block, in_row);
                }
            }
        }
        return RowPosition(blocks, 0);
    }

    bool SlavePartitionState::MoveToNextUnmatchedRow()
    {
        // After StartUnmatched the position is the block count and row 0, so the call asks for row
        // 1 of a block past the end and is sent back to block 0, row 0. The end position has the
        // same form, so callers must stop at the first false or the walk begins again.
        const RowPosition next = FindNextUnmatchedRow(m_matchBlock, m_matchRow + 1);
        m_matchBlock = next.first;
        m_matchRow = next.second;
        if (m_matchBlock >= GetFlaggedBlockCount())
        {
            return false;
        }
        m_onUnmatchedRow = true;
        return true;
    }

    // Must follow the last Match call, since the walk reads the flags as they stand. It also
    // discards the position of the current match.
    void SlavePartitionState::StartUnmatched()
    {
        m_matchBlock = GetFlaggedBlockCount();
        m_matchRow = 0;
    }

    // Only looks, without moving the current position.
    bool SlavePartitionState::HasUnmatchedRows()
    {
        return FindNextUnmatchedRow(GetFlaggedBlockCount(), 0).first < GetFlaggedBlockCount();
    }

    // The source lets go of the cache block before the block is destroyed. Afterwards no row can
    // be read, as the views still refer to the destroyed blocks; the match flags are kept. The
    // result is what TakeAssignedBlocks returns.
    quarn_uint64 SlavePartitionState::ReleaseMemory()
    {
        m_dataSource->ReleaseMemBlock();
        m_cacheBlock.Reset();
        m_memBlocks.clear();
        return TakeAssignedBlocks();
    }
}
}
