// Row hashing of the hash join: a row view is how the join reads one row's
// columns and its stored hash whatever holds the row; IndexRowView is the
// view over rows kept in memory blocks, whose last block column (the info
// column) holds each row's 8-byte hash; HashRowView presents only the key
// columns of another view, numbered from 0; RowHasher hashes a HashRowView's
// key columns with seeded per-type hashers and turns the hash into a bucket.
#pragma once

#include <random>
#include <vector>

#include "SQLEngine/Core/ETDataRequest.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IColumn;
    class IColumns;
}
namespace Support
{
    class IHasher;
}
namespace SQLEngine
{
    class MemBlock;

    class RowView
    {
    public:
        virtual ~RowView() = default;

        virtual DSI::IColumn* GetColumn(quarn_uint16 in_column) = 0;

        /// The bytes of the current row's column; null for NULL.
        virtual const void* GetColumn(quarn_uint32& out_length, quarn_uint16 in_column) = 0;

        /// The row's hash: the stored one, or the one last set when the view
        /// does not read from the info column.
        virtual quarn_uint64 ReadInfoColumn() = 0;
        virtual void SetHashValue(quarn_uint64 in_hash) = 0;

        /// Overwrites the current row's stored hash in place.
        virtual void UpdateInfoColumn(const void* in_data, quarn_int32 in_length) = 0;
        virtual void SetReadFromInfoColumn(bool in_read) = 0;
        virtual bool IsReadFromInfoColumn() const = 0;
    };

    class IndexRowView : public RowView
    {
    public:
        /// Nothing is owned. in_dataNeeded holds, per column of the list and
        /// then for the info column, the block column that keeps it (-1: not
        /// kept); a block row has in_blockColumnCount columns. A block column
        /// with a non-zero inline limit in in_inlineLimits (may be null) holds
        /// marked cells, read as raw bytes.
        IndexRowView(std::vector<MemBlock*> in_blocks,
                     DSI::IColumns* in_columns,
                     const std::vector<quarn_int16>* in_dataNeeded,
                     quarn_uint16 in_blockColumnCount,
                     const std::vector<quarn_uint32>* in_inlineLimits = nullptr);
        IndexRowView(MemBlock* in_block,
                     DSI::IColumns* in_columns,
                     const std::vector<quarn_int16>* in_dataNeeded,
                     quarn_uint16 in_blockColumnCount,
                     const std::vector<quarn_uint32>* in_inlineLimits = nullptr);
        ~IndexRowView() override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        const void* GetColumn(quarn_uint32& out_length, quarn_uint16 in_column) override;
        quarn_uint64 ReadInfoColumn() override;
        void SetHashValue(quarn_uint64 in_hash) override { m_hashValue = in_hash; }
        void UpdateInfoColumn(const void* in_data, quarn_int32 in_length) override;
        void SetReadFromInfoColumn(bool in_read) override { m_readFromInfoColumn = in_read; }
        bool IsReadFromInfoColumn() const override { return m_readFromInfoColumn; }

        void SetRowNum(quarn_uint32 in_block, quarn_uint32 in_row);
        void SetMemBlocks(std::vector<MemBlock*> in_blocks);
        void SetMemBlock(MemBlock* in_block);

    private:
        void PrepareRequests(quarn_uint16 in_blockColumnCount, const std::vector<quarn_uint32>* in_inlineLimits);
        const void* ReadBlockColumn(quarn_uint32& out_length, quarn_int16 in_blockColumn);

        bool m_readFromInfoColumn;
        quarn_uint64 m_hashValue;
        std::vector<MemBlock*> m_memBlocks;
        const std::vector<quarn_int16>* m_dataNeeded;
        quarn_int32 m_currentRow;
        quarn_int32 m_currentBlock;
        DSI::IColumns* m_columnMeta;
        std::vector<ETDataRequest> m_requests;
        Support::AutoPtr<Support::SqlTypeMetadata> m_longValueMetadata;
        Support::AutoPtr<Support::SqlTypeMetadata> m_markedCellMetadata;
        Support::AutoPtr<Support::SqlTypeMetadata> m_hashMetadata;
    };

    class HashRowView : public RowView
    {
    public:
        /// Key position i reads column in_keyColumns[i] of the view; neither is owned.
        HashRowView(RowView* in_rowView, const std::vector<quarn_uint16>* in_keyColumns);
        ~HashRowView() override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        const void* GetColumn(quarn_uint32& out_length, quarn_uint16 in_column) override;
        quarn_uint64 ReadInfoColumn() override;
        void SetHashValue(quarn_uint64 in_hash) override;
        void UpdateInfoColumn(const void* in_data, quarn_int32 in_length) override;
        void SetReadFromInfoColumn(bool in_read) override;
        bool IsReadFromInfoColumn() const override;

        /// Views another row (not owned) with the same key columns.
        void SetRowView(RowView* in_rowView) { m_rowView = in_rowView; }

        quarn_uint64 ReadHashValue() { return ReadInfoColumn(); }
        void WriteHashValue(quarn_uint64 in_hash) { SetHashValue(in_hash); }

        /// The key positions that are hashed: 0 .. k - 1.
        const std::vector<quarn_uint16>& GetHashColumns() const { return m_hashColumns; }

    private:
        RowView* m_rowView;
        const std::vector<quarn_uint16>* m_keyColumns;
        std::vector<quarn_uint16> m_hashColumns;
    };

    class RowHasher
    {
    public:
        /// The modulus must be a power of two; the engine is borrowed and
        /// seeds every hasher made; with in_computeHash false the hash is
        /// read from the view instead.
        RowHasher(quarn_uint32 in_modulus, quarn_uint8 in_shift, std::mt19937* in_randomEngine, bool in_computeHash);
        ~RowHasher();

        /// The bucket of the view's row: (hash >> shift) & (modulus - 1). The
        /// hash goes to out_hash when given, and into the view.
        quarn_uint32 Hash(HashRowView& io_view, quarn_uint64* out_hash);

        quarn_uint8 GetNumBits() const { return m_maskBits; }
        quarn_uint8 GetShift() const { return m_shift; }
        bool IsComputingHash() const { return m_computeHash; }
        void SetShift(quarn_uint8 in_shift) { m_shift = in_shift; }
        void SetComputeHash(bool in_computeHash) { m_computeHash = in_computeHash; }

        /// The next Hash makes new hashers with new seeds.
        void ResetHashers();

    private:
        void InitHashers(HashRowView& in_view);

        std::vector<quarn_uint64> m_hashBuffer;
        std::vector<Support::AutoPtr<Support::IHasher>> m_hashers;
        std::mt19937* m_randomEngine;
        quarn_uint32 m_mask;
        quarn_uint8 m_shift;
        bool m_computeHash;
        quarn_uint8 m_maskBits;
    };
}
}
