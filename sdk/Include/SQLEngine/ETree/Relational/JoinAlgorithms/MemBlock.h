// MemBlock: whole rows of a fixed number of columns kept by a join as
// length-prefixed byte cells, with the memory accounting by which the join
// algorithms decide when a block is full. DummyMemBlock only counts the rows
// of an input of which no column is needed. MemBlockIterator hands out the
// blocks of a sequence of block pointers one after the other.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
class RowStore;
namespace Support
{
    class SqlData;
}
namespace SQLEngine
{
    class MemBlock
    {
    public:
        /// The length of a NULL cell handed to WriteData.
        static const quarn_uint32 NULL_CELL = 0xFFFFFFFF;

        /// No row store with 0 columns (a dummy block).
        MemBlock(quarn_uint16 in_columnCount, quarn_uint64 in_rowSize);
        virtual ~MemBlock();

        MemBlock(const MemBlock&) = delete;
        MemBlock& operator=(const MemBlock&) = delete;

        /// Drops every cell and the memory that held them.
        virtual void Reset();

        /// Whether one more row fits in the memory allocated to the block.
        virtual bool CanAppendRow(bool in_useSerializedSize) const;

        /// A piece of a cell into the value (its length set to the piece's);
        /// true when bytes remain after it. A NULL cell makes the value NULL.
        virtual bool RetrieveData(quarn_uint16 in_column,
                                  quarn_uint32 in_row,
                                  Support::SqlData* io_value,
                                  quarn_uint32 in_offset,
                                  quarn_int32 in_maxSize) const;

        /// Appends one cell at the next free position; NULL_CELL appends a NULL.
        virtual void WriteData(const void* in_data, quarn_uint32 in_length);

        /// Appends a value's bytes; a null pointer or a NULL value appends a NULL.
        virtual void WriteData(const Support::SqlData* in_value);

        /// Appends the first in_count cells of a row of another block, each
        /// as it is stored there (a NULL stays NULL).
        void AppendCells(const MemBlock& in_source, quarn_uint32 in_row, quarn_uint16 in_count);

        /// Overwrites a cell in place with bytes of the same length.
        virtual void UpdateColumn(const void* in_data, quarn_int32 in_length, quarn_uint16 in_column, quarn_uint32 in_row);

        /// Replaces the contents by a saved block of exactly in_length bytes.
        virtual void Load(const quarn_uint8* in_buffer, quarn_uint64 in_length);

        /// Writes the contents (GetSize bytes); returns the bytes written.
        virtual quarn_uint64 Save(quarn_uint8* out_buffer) const;

        /// Serialized size: 8 + 8 per cell + the data bytes.
        virtual quarn_uint64 GetSize() const;
        virtual void Reserve(quarn_uint32 in_rows);

        /// Empties the cells.
        virtual void Clear();
        virtual quarn_uint32 GetNumRows() const;
        virtual quarn_uint16 GetNumCols() const;

        /// A cell's length (-1 for NULL).
        quarn_int32 GetCellLength(quarn_uint16 in_column, quarn_uint32 in_row) const;

        /// The sum of a row's cell lengths (a NULL cell adds -1).
        virtual quarn_int64 GetRowSize(quarn_uint32 in_row) const;

        /// The estimated row size plus the block's own 40 bytes.
        virtual quarn_uint64 GetRequiredMemory() const;
        virtual void AddAllocatedMemory(quarn_uint64 in_bytes) { m_allocatedMemory += in_bytes; }

        /// Cuts the allowance down to what is used; returns the difference.
        virtual quarn_int64 ReleaseUnusedMemory();
        virtual void ClearAllocatedMemory() { m_allocatedMemory = 0; }
        virtual quarn_uint64 GetMemUsage() const;

        quarn_uint64 GetAllocatedMemory() const { return m_allocatedMemory; }

    protected:
        void RequireRowStore() const;

        Support::AutoPtr<RowStore> m_rowStore;
        quarn_uint64 m_allocatedMemory;
        quarn_uint64 m_rowSize;
        quarn_uint16 m_columnCount;
        quarn_uint64 m_cellCount;
    };

    class DummyMemBlock : public MemBlock
    {
    public:
        explicit DummyMemBlock(quarn_uint16 in_columnCount);

        void Reset() override { m_writtenCells = 0; }
        void Clear() override { m_writtenCells = 0; }
        bool CanAppendRow(bool) const override { return true; }

        /// Always throws the invalid-operation error "RetrieveData".
        bool RetrieveData(quarn_uint16, quarn_uint32, Support::SqlData*, quarn_uint32, quarn_int32) const override;
        void WriteData(const void*, quarn_uint32) override { ++m_writtenCells; }
        void WriteData(const Support::SqlData*) override { ++m_writtenCells; }

        /// A count of cells that is not whole rows throws "GetNumRows".
        quarn_uint32 GetNumRows() const override;
        quarn_uint16 GetNumCols() const override { return m_dummyColumnCount; }
        quarn_uint64 GetRequiredMemory() const override { return 0; }
        quarn_uint64 GetMemUsage() const override { return 0; }

    private:
        quarn_uint16 m_dummyColumnCount;
        quarn_uint32 m_writtenCells;
    };

    /// The blocks between two positions of a contiguous sequence of block
    /// pointers (not owned), in order.
    class MemBlockIterator
    {
    public:
        /// An end before the begin throws the invalid-argument error.
        MemBlockIterator(MemBlock* const* in_begin, MemBlock* const* in_end);
        virtual ~MemBlockIterator() = default;

        /// The block at the current position, then one further; the caller
        /// compares with the end itself.
        MemBlock* Next() { return *m_current++; }
        bool IsAtEnd() const { return m_current == m_end; }
        MemBlock* const* GetCurrent() const { return m_current; }
        MemBlock* const* GetEnd() const { return m_end; }

    private:
        MemBlock* const* m_current;
        MemBlock* const* m_end;
    };
}
}
