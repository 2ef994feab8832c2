// RowBlock: a run of consecutive rows of one temporary table, from its start
// row number up to its row count.  Uncompressed, the rows sit in one raw byte
// array in the layout of RowProperties, packed when the layout packs them;
// compressed, they are fed cell by cell into a Plait encoder while written,
// serialised into one encoded string for a swap device, and decoded whole
// with a cell map when read back.
//
// Packed, the rows follow one another from the start of the array and a
// table of their offsets runs back from its end; the row being written has
// the raw layout at the end of the rows, and is packed when the next row is
// appended or the block's bytes are wanted.  A swap device stores the packed
// rows only; the table is made again, and every row checked, when they are
// read back.
#pragma once

#include "DSI/TemporaryTable/RowBlockProperties.h"
#include "Support/Plait/Plait.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Quarn
{
namespace Support
{
    class SqlData;
}

namespace DSI
{
    class RowBlock
    {
        /// Fetches the cache line of an address into the cache; never faults.
        /// GCC drops a plain __builtin_prefetch here as dead code, so on x86-64
        /// it is an instruction of its own that stays where it is written.
        static void Prefetch(const void* in_address)
        {
#if defined(__x86_64__)
            asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(in_address)));
#else
            __builtin_prefetch(in_address);
#endif
        }

    public:
        /// Most rows a compressed block is allowed to aim for.
        static constexpr quarn_uint32 MAX_WRITABLE_ROWS = 4000000000u;

        /// The layout is not owned.
        explicit RowBlock(RowBlockProperties* in_properties);
        ~RowBlock();

        RowBlock(const RowBlock&) = delete;
        RowBlock& operator=(const RowBlock&) = delete;

        /// Makes the block ready to take rows.
        void PrepareWrite();

        /// Starts the next row; false when the block is full or no longer appendable.
        bool AppendRow();

        /// Writes into the current row; a value whose null flag is set writes NULL.
        void WriteData(quarn_uint16 in_column, const Support::SqlData* in_data);

        /// Writes into the current row; null bytes write NULL.
        void WriteData(quarn_uint16 in_column, const void* in_data, quarn_uint32 in_length);

        /// Copies a row of another block into the current row.
        void WriteRow(RowBlock& in_other, quarn_uint64 in_rowNumber);

        /// Puts the rows of a readable block in the order given, in_rows[i]
        /// (a row number of the block) becoming its i-th row; every row once.
        /// A compressed block reorders its decoded cells only: read back from
        /// a swap device it has its old order. False when nothing was done.
        bool ReorderRows(const std::vector<quarn_uint64>& in_rows);

        /// Compressed: encodes the written rows; uncompressed: nothing.
        void Serialize();

        /// The bytes a swap device writes out (io_length -1) or reads into
        /// (io_length the stored byte count); io_length becomes their number.
        quarn_uint8* GetBuffer(quarn_int64& io_length);

        /// Sets the row range; uncompressed rows are validated.
        void SetRowRange(quarn_uint64 in_startRowNum, quarn_uint32 in_numRows);

        /// Uncompressed: checks every row of the block.
        void ValidateRows();

        /// Makes the block readable; a compressed block is decoded whole.
        void PrepareRead();

        bool HasRow(quarn_uint64 in_rowNumber) const
        {
            return (m_startRowNum <= in_rowNumber) && (in_rowNumber - m_startRowNum < m_numRows);
        }

        /// The cell's value bytes and length; null with length 0 for NULL.
        const quarn_uint8* GetCellBuffer(quarn_uint16 in_column, quarn_uint64 in_rowNumber, quarn_uint32& out_length);

        /// Hints that the row is read soon: an uncompressed row's bytes, or a
        /// decoded row's cell values, are fetched into the cache. The row
        /// must lie in the block.
        void PrefetchRow(quarn_uint64 in_rowNumber) const
        {
            const quarn_uint64 blockRow = in_rowNumber - m_startRowNum;
            if (m_dataBlock && m_properties->IsPacked())
            {
                const quarn_uint8* row = m_dataBlock.get() + RowOffset(blockRow);
                Prefetch(row);
                Prefetch(row + 63);
                return;
            }
            if (m_dataBlock)
            {
                const quarn_uint64 rowSize = m_properties->GetMaxRowSize();
                const quarn_uint8* row = m_dataBlock.get() + blockRow * rowSize;
                Prefetch(row);
                if (64 < rowSize)
                {
                    Prefetch(row + rowSize - 1);
                }
                return;
            }
            // The cell map is read in row order: its entries a few rows on are
            // fetched too, so that the next hint finds this row's entries
            // cached. The values they point at lie anywhere in the decoded
            // block once the block was put in order.
            if (!m_plaitDataMap.empty())
            {
                constexpr quarn_uint64 MAP_AHEAD = 8;
                const bool ahead = blockRow + MAP_AHEAD < m_numRows;
                const Plait::plait_cell* cell = m_plaitDataMap.data() + blockRow;
                for (size_t column = 0; column < m_columnTypes.size(); ++column, cell += m_numRows)
                {
                    if (ahead)
                    {
                        Prefetch(cell + MAP_AHEAD);
                    }
                    if (nullptr != cell->ptr)
                    {
                        Prefetch(cell->ptr);
                    }
                }
            }
        }

        /// Copies a cell into the typed value; true when bytes remain.
        bool RetrieveData(quarn_uint64 in_rowNumber, quarn_uint16 in_column, Support::SqlData* io_target,
                          quarn_signed_native in_offset, quarn_signed_native in_maxSize);

        /// Takes the other block's encoder and writable-row count.
        void TransferPlait(RowBlock& io_other);

        /// Empties the block for reuse.
        void Reset();

        /// Binds the block to another table's layout of the same geometry
        /// (a block handed from one swap manager to another); not owned.
        void SetProperties(RowBlockProperties* in_properties);

        /// No row may follow the last one: the block's rows are all taken
        /// or, packed, the next raw row would no longer fit.
        bool IsFull() const;

        bool IsWritable() const { return !m_properties->UseCompression() || (nullptr != m_enplait); }
        bool IsReadable() const { return !m_properties->UseCompression() || (nullptr != m_deplait); }

        quarn_uint64 GetStartRowNum() const { return m_startRowNum; }
        quarn_uint32 GetNumRows() const { return m_numRows; }
        quarn_uint32 GetWritableRows() const { return m_writableRows; }
        const RowBlockProperties& GetProperties() const { return *m_properties; }

    private:
        struct FreeBlock
        {
            void operator()(quarn_uint8* in_block) const { std::free(in_block); }
        };
        using BlockBuffer = std::unique_ptr<quarn_uint8[], FreeBlock>;

        /// A zeroed block of in_size bytes.
        static BlockBuffer NewBlock(size_t in_size);

        void CheckColumn(quarn_uint16 in_column) const;
        void BuildColumnTypes();
        /// Compressed: puts every unwritten column of the current row as NULL.
        void CompleteRow();
        void SetAllWritten(bool in_written);
        quarn_uint8* RawBlock();
        quarn_uint8* RowAt(quarn_uint64 in_blockRow);

        /// Packed rows: the offset of a row from the row table.
        quarn_uint32 RowOffset(quarn_uint64 in_blockRow) const
        {
            quarn_uint32 offset = 0;
            std::memcpy(&offset, RowTableEntry(in_blockRow), sizeof(offset));
            return offset;
        }
        const quarn_uint8* RowTableEntry(quarn_uint64 in_blockRow) const
        {
            return m_dataBlock.get() + m_properties->GetMaxBlockSize() -
                   RowBlockProperties::ROW_TABLE_ENTRY_BYTES * (in_blockRow + 1);
        }
        void SetRowOffset(quarn_uint64 in_blockRow, quarn_uint32 in_offset);
        /// Packs the row being written, when there is one.
        void PackWrittenRow();
        /// Makes the last row the row being written again (raw).
        void UnpackLastRow();
        /// A cell of a packed block's row.
        const quarn_uint8* PackedCell(quarn_uint16 in_column, quarn_uint64 in_blockRow, quarn_uint32& out_length);
        /// Packed rows read back: the row table made again, every row checked.
        void IndexPackedRows();

        RowBlockProperties* m_properties;
        quarn_uint32 m_writableRows;
        std::vector<bool> m_writtenColumns;
        std::vector<Plait::plait_cell> m_plaitDataMap;
        std::vector<quarn_uint8> m_compPlaitData;
        Plait::enplait* m_enplait;
        Plait::deplait* m_deplait;
        BlockBuffer m_dataBlock;
        std::vector<std::int32_t> m_columnTypes;
        quarn_uint64 m_startRowNum;
        quarn_uint32 m_numRows;
        quarn_uint64 m_currentRowOffset;
        quarn_uint64 m_currentRowIndex;
        /// Compressed, once serialised: the bytes the block holds when read back.
        double m_readMemory;
        bool m_isAppendable;
        /// Packed: the bytes of the packed rows.
        quarn_uint32 m_packedBytes;
        /// Packed: the last row is being written, raw, at m_packedBytes.
        bool m_isWritingRow;
        /// Packed: where the last cell found starts, to find the next cell
        /// of the same row from there.
        quarn_uint64 m_cursorRow;
        quarn_uint16 m_cursorColumn;
        quarn_uint32 m_cursorOffset;
        std::vector<quarn_uint8> m_scratch;
    };
}
}
