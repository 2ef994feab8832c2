// Row views over memory blocks and key columns, and the row hasher.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowView.h"

#include <cstring>

#include <sql.h>
#include <sqlext.h>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "Support/Hashing/DSIBinaryHasher.h"
#include "Support/Hashing/IHasher.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The bytes of a stored hash.
    const quarn_uint32 ROW_HASH_LENGTH = 8;

    /// The hash of a NULL key value.
    const quarn_uint64 NULL_KEY_HASH = 0;

    // The callers here hand the new object straight to a member's Reset.
    Support::SqlTypeMetadata* NewRowViewType(quarn_int16 in_sqlType)
    {
        return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_sqlType);
    }
}

    // IndexRowView.

    IndexRowView::IndexRowView(std::vector<MemBlock*> in_blocks,
                               DSI::IColumns* in_columns,
                               const std::vector<quarn_int16>* in_dataNeeded,
                               quarn_uint16 in_blockColumnCount,
                               const std::vector<quarn_uint32>* in_inlineLimits) :
        m_readFromInfoColumn(false),
        m_hashValue(0),
        m_memBlocks(std::move(in_blocks)),
        m_dataNeeded(in_dataNeeded),
        m_currentRow(-1),
        m_currentBlock(-1),
        m_columnMeta(in_columns)
    {
        QUARN_ASSERT(in_columns);
        // The last entry is the block column of the info cell, so the vector cannot be empty.
        QUARN_ASSERT(in_dataNeeded && !in_dataNeeded->empty());
        PrepareRequests(in_blockColumnCount, in_inlineLimits);
    }

    IndexRowView::IndexRowView(MemBlock* in_block,
                               DSI::IColumns* in_columns,
                               const std::vector<quarn_int16>* in_dataNeeded,
                               quarn_uint16 in_blockColumnCount,
                               const std::vector<quarn_uint32>* in_inlineLimits) :
        IndexRowView(std::vector<MemBlock*>{in_block}, in_columns, in_dataNeeded, in_blockColumnCount, in_inlineLimits)
    {
    }

    IndexRowView::~IndexRowView() = default;

    // Builds one request per block column, in block order. m_dataNeeded maps a source column to
    // its block column, with a negative value for one that is not held and the info cell as the
    // last entry. For {0, -1, 1, 2}, source columns 0 and 2 sit in cells 0 and 1, and the hash in
    // cell 2.
    void IndexRowView::PrepareRequests(quarn_uint16 in_blockColumnCount,
                                       const std::vector<quarn_uint32>* in_inlineLimits)
    {
        QUARN_ASSERT((nullptr == in_inlineLimits) || (in_inlineLimits->size() == in_blockColumnCount));
        m_requests.clear();
        m_requests.reserve(in_blockColumnCount);
        std::vector<Support::SqlTypeMetadata*> types(in_blockColumnCount, nullptr);
        // Leaves out the last entry, which belongs to the info cell and has no source column.
        const size_t columns = m_dataNeeded->size() - 1;
        for (size_t column = 0; column < columns; ++column)
        {
            const quarn_int16 blockColumn = (*m_dataNeeded)[column];
            if (blockColumn < 0)
            {
                continue;
            }
            QUARN_ASSERT(blockColumn < in_blockColumnCount);
            Support::SqlTypeMetadata* type = m_columnMeta->GetColumn(static_cast<quarn_uint16>(column))->GetMetadata();
            // The limits are indexed by block column, not source column, and a nonzero limit means
            // the cell is marked. Its type then allows 9 bytes: the mark and 8 more.
            if ((nullptr != in_inlineLimits) && (0 != (*in_inlineLimits)[static_cast<size_t>(blockColumn)]))
            {
                // A marked cell: its mark byte, then the value or a locator.
                if (m_markedCellMetadata.IsNull())
                {
                    m_markedCellMetadata.Reset(NewRowViewType(SQL_VARBINARY));
                    m_markedCellMetadata->SetLengthOrIntervalPrecision(ROW_HASH_LENGTH + 1);
                }
                type = m_markedCellMetadata.Get();
            }
            else if (type->IsLOBType())
            {
                // A long value is kept as an 8-byte reference.
                if (m_longValueMetadata.IsNull())
                {
                    m_longValueMetadata.Reset(NewRowViewType(SQL_BINARY));
                    m_longValueMetadata->SetLengthOrIntervalPrecision(ROW_HASH_LENGTH);
                }
                type = m_longValueMetadata.Get();
            }
            types[static_cast<size_t>(blockColumn)] = type;
        }
        const quarn_int16 infoColumn = m_dataNeeded->back();
        // A view may have no info cell among its block columns; the request is then left to the
        // loop below.
        if ((infoColumn >= 0) && (infoColumn < in_blockColumnCount))
        {
            m_hashMetadata.Reset(NewRowViewType(SQL_BIGINT));
            types[static_cast<size_t>(infoColumn)] = m_hashMetadata.Get();
        }
        for (Support::SqlTypeMetadata* type : types)
        {
            if (nullptr == type)
            {
                // A block column nobody reads keeps no request of its own type.
                if (m_hashMetadata.IsNull())
                {
                    m_hashMetadata.Reset(NewRowViewType(SQL_BIGINT));
                }
                type = m_hashMetadata.Get();
            }
            m_requests.emplace_back(type, false);
            m_requests.back().SetMaxSize(-1);
        }
    }

    // Gives the description of the column, not its value. The info cell has none, so its position
    // is refused here, although the overload that reads bytes accepts it.
    DSI::IColumn* IndexRowView::GetColumn(quarn_uint16 in_column)
    {
        QUARN_ASSERT((in_column < m_dataNeeded->size()) && ((*m_dataNeeded)[in_column] >= 0) &&
                     (in_column < m_columnMeta->GetColumnCount()));
        return m_columnMeta->GetColumn(in_column);
    }

    // Reads one cell of the selected row through that column's request. SetRowNum must have chosen
    // a block and row first. The request is used again for the next read of the same column, so
    // the bytes should be consumed before then.
    const void* IndexRowView::ReadBlockColumn(quarn_uint32& out_length, quarn_int16 in_blockColumn)
    {
        QUARN_ASSERT(in_blockColumn >= 0);
        QUARN_ASSERT((m_currentBlock >= 0) && (static_cast<quarn_uint32>(m_currentBlock) < m_memBlocks.size()));
        MemBlock* block = m_memBlocks[static_cast<size_t>(m_currentBlock)];
        QUARN_ASSERT((static_cast<quarn_uint16>(in_blockColumn) < block->GetNumCols()) && (m_currentRow >= 0) &&
                     (static_cast<quarn_uint32>(m_currentRow) < block->GetNumRows()));
        ETDataRequest& request = m_requests.at(static_cast<size_t>(in_blockColumn));
        Support::SqlData* value = request.GetSqlData();
        // The value object serves row after row, so a NULL from an earlier row must not carry
        // over.
        value->SetNull(false);
        block->RetrieveData(static_cast<quarn_uint16>(in_blockColumn), static_cast<quarn_uint32>(m_currentRow), value,
                            static_cast<quarn_uint32>(request.GetOffset()), -1);
        out_length = value->GetLength();
        // NULL comes back as a null pointer, which is what RowHasher::Hash and the partition
        // writes test for.
        return value->IsNull() ? nullptr : value->GetBuffer();
    }

    const void* IndexRowView::GetColumn(quarn_uint32& out_length, quarn_uint16 in_column)
    {
        QUARN_ASSERT(in_column < m_dataNeeded->size());
        // A column that is not held maps to a negative number, which the assertion in
        // ReadBlockColumn rejects.
        return ReadBlockColumn(out_length, (*m_dataNeeded)[in_column]);
    }

    quarn_uint64 IndexRowView::ReadInfoColumn()
    {
        // The flag chooses between two places: the value last set on the view, or the 8 bytes
        // stored in the row's info cell.
        if (!m_readFromInfoColumn)
        {
            return m_hashValue;
        }
        quarn_uint32 length = 0;
        const void* bytes = ReadBlockColumn(length, m_dataNeeded->back());
        QUARN_ASSERT((nullptr != bytes) && (ROW_HASH_LENGTH == length));
        quarn_uint64 hash = 0;
        // Copied bytewise because the cell need not be aligned for a 64-bit read.
        std::memcpy(&hash, bytes, sizeof(hash));
        return hash;
    }

    // Changes the info cell in the block itself; the hash value held by the view stays as it is.
    void IndexRowView::UpdateInfoColumn(const void* in_data, quarn_int32 in_length)
    {
        m_memBlocks.at(static_cast<size_t>(m_currentBlock))
            ->UpdateColumn(in_data, in_length, static_cast<quarn_uint16>(m_dataNeeded->back()),
                           static_cast<quarn_uint32>(m_currentRow));
    }

    // The row number is not compared with the block's row count until a cell is read.
    void IndexRowView::SetRowNum(quarn_uint32 in_block, quarn_uint32 in_row)
    {
        QUARN_ASSERT(in_block < m_memBlocks.size());
        m_currentBlock = static_cast<quarn_int32>(in_block);
        m_currentRow = static_cast<quarn_int32>(in_row);
    }

    void IndexRowView::SetMemBlocks(std::vector<MemBlock*> in_blocks)
    {
        m_memBlocks = std::move(in_blocks);
        // The old position means nothing in the new blocks. A read before the next SetRowNum fails
        // the assertions in ReadBlockColumn.
        m_currentBlock = -1;
        m_currentRow = -1;
    }

    void IndexRowView::SetMemBlock(MemBlock* in_block) { SetMemBlocks(std::vector<MemBlock*>{in_block}); }

    // HashRowView.

    HashRowView::HashRowView(RowView* in_rowView, const std::vector<quarn_uint16>* in_keyColumns) :
        m_rowView(in_rowView), m_keyColumns(in_keyColumns)
    {
        QUARN_ASSERT(in_keyColumns);
        // The hash columns are positions in the key list, not source columns. With keys {4, 2}
        // they are 0 and 1, and GetColumn(1) reads source column 2.
        for (size_t position = 0; position < in_keyColumns->size(); ++position)
        {
            m_hashColumns.push_back(static_cast<quarn_uint16>(position));
        }
    }

    HashRowView::~HashRowView() = default;

    DSI::IColumn* HashRowView::GetColumn(quarn_uint16 in_column)
    {
        QUARN_ASSERT(m_rowView);
        return m_rowView->GetColumn(m_keyColumns->at(in_column));
    }

    const void* HashRowView::GetColumn(quarn_uint32& out_length, quarn_uint16 in_column)
    {
        QUARN_ASSERT(m_rowView);
        return m_rowView->GetColumn(out_length, m_keyColumns->at(in_column));
    }

    // The hash and the read flag live in the wrapped view, so several HashRowViews over one view
    // see the same state.
    quarn_uint64 HashRowView::ReadInfoColumn() { return m_rowView->ReadInfoColumn(); }
    void HashRowView::SetHashValue(quarn_uint64 in_hash) { m_rowView->SetHashValue(in_hash); }
    void HashRowView::UpdateInfoColumn(const void* in_data, quarn_int32 in_length)
    {
        m_rowView->UpdateInfoColumn(in_data, in_length);
    }
    void HashRowView::SetReadFromInfoColumn(bool in_read) { m_rowView->SetReadFromInfoColumn(in_read); }
    bool HashRowView::IsReadFromInfoColumn() const { return m_rowView->IsReadFromInfoColumn(); }

    // RowHasher.

    RowHasher::RowHasher(quarn_uint32 in_modulus, quarn_uint8 in_shift, std::mt19937* in_randomEngine, bool in_computeHash) :
        m_randomEngine(in_randomEngine),
        m_mask(in_modulus - 1),
        m_shift(in_shift),
        m_computeHash(in_computeHash),
        m_maskBits(1)
    {
        // A power of two lets a mask stand in for the remainder: modulus 16 gives mask 15, the
        // lowest 4 bits.
        QUARN_ASSERT(!(in_modulus & (in_modulus - 1)));
        QUARN_ASSERT(in_randomEngine);
        // Counts the mask's bits: 15 passes through 7, 3 and 1, which makes 4. The count starts at
        // 1, so a mask of 0 also gives 1.
        for (quarn_uint32 rest = m_mask >> 1; 0 != rest; rest >>= 1)
        {
            ++m_maskBits;
        }
    }

    RowHasher::~RowHasher() = default;

    // The next computed hash draws new seeds, so hashes from before and after this call are not
    // comparable.
    void RowHasher::ResetHashers() { m_hashers.clear(); }

    // Makes one hasher per key column from the first view's column types, so later views must
    // bring keys of the same types in the same order. Each seed advances the shared random engine,
    // and a hasher created later therefore gets seeds of its own.
    void RowHasher::InitHashers(HashRowView& in_view)
    {
        const std::vector<quarn_uint16>& columns = in_view.GetHashColumns();
        QUARN_ASSERT(!columns.empty());
        m_hashBuffer.assign(columns.size(), 0);
        for (quarn_uint16 column : columns)
        {
            const quarn_uint32 seed = static_cast<quarn_uint32>((*m_randomEngine)());
            Support::AutoPtr<Support::IHasher> hasher = in_view.GetColumn(column)->CreateHasher(seed);
            if (hasher.IsNull())
            {
                // A type without a hasher of its own is hashed by its bytes.
                hasher.Reset(new Support::DSIBinaryHasher());
                // CreateHasher was given the seed directly; the fallback has to be told it
                // separately.
                hasher->SetSeed(seed);
            }
            m_hashers.emplace_back(hasher.Detach());
        }
        if (columns.size() > 1)
        {
            // Several keys need one more hasher to combine their hashes. It goes last, where Hash
            // picks it up with back().
            m_hashers.emplace_back(new Support::DSIBinaryHasher());
        }
    }

    quarn_uint32 RowHasher::Hash(HashRowView& io_view, quarn_uint64* out_hash)
    {
        quarn_uint64 hash = 0;
        if (!m_computeHash)
        {
            // The keys are not looked at on this path: the view must already supply the row's
            // hash.
            hash = io_view.ReadHashValue();
        }
        else
        {
            // Built on first use, since the column types are known only once a view is at hand.
            if (m_hashers.empty())
            {
                InitHashers(io_view);
            }
            const std::vector<quarn_uint16>& columns = io_view.GetHashColumns();
            // Either one key with its own hasher, or one hasher per key plus the combining one.
            QUARN_ASSERT((1 == m_hashers.size()) || (columns.size() == m_hashers.size() - 1));
            for (size_t i = 0; i < columns.size(); ++i)
            {
                quarn_uint32 length = 0;
                const void* bytes = io_view.GetColumn(length, columns[i]);
                // A NULL never matches: its hash only has to be the same every
                // time, and the fixed-size hashers take no empty value.
                m_hashBuffer[i] = (nullptr == bytes) ? NULL_KEY_HASH : m_hashers[i]->Hash(bytes, length);
            }
            // A single key's hash is used as it stands. Otherwise the array of hashes is hashed as
            // bytes, 24 for three keys, so the order of the keys affects the result.
            hash = (1 == columns.size()) ? m_hashBuffer[0]
                                         : m_hashers.back()->Hash(m_hashBuffer.data(), m_hashBuffer.size() * sizeof(quarn_uint64));
        }
        if (nullptr != out_hash)
        {
            *out_hash = hash;
        }
        // The hash is kept in the view and the flag then turned off, so that ReadInfoColumn
        // returns this value and not the stored cell. A caller that reads stored hashes must turn
        // the flag on again for its next row.
        io_view.WriteHashValue(hash);
        io_view.SetReadFromInfoColumn(false);
        // Every bit shifted out leaves bucket 0.
        const quarn_uint64 shifted = (m_shift >= 64) ? 0 : (hash >> m_shift);
        // For hash 0x1234, shift 4 and mask 15, the shifted value 0x123 gives bucket 3. The test
        // for 64 is needed because C++ leaves a shift by the full width undefined.
        return static_cast<quarn_uint32>(shifted & m_mask);
    }
}
}
