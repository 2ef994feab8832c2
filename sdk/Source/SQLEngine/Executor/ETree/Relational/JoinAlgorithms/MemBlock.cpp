// MemBlock over the tools library's row store, and the counting DummyMemBlock.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"

#include <algorithm>
#include <cstring>

#include "RowStore.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// What a block costs beside its cells.
    const quarn_uint64 MEM_BLOCK_OVERHEAD = 40;

    /// The rows a block's first reservation makes room for; a block that
    /// takes more grows its areas as rows come.
    const quarn_uint64 ROWS_RESERVED_AT_FIRST = 64;

    // The constructor, Reset and Load get their stores here, so a new store always starts without
    // rows and with the block's own column count.
    Support::AutoPtr<RowStore> NewRowStore(quarn_uint16 in_columnCount)
    {
        return Support::MakeAutoPtr<RowStore>(in_columnCount, nullptr, 0);
    }
}

    // The allowance starts at zero, so CanAppendRow refuses rows until memory is granted: even an
    // empty block counts its overhead.
    MemBlock::MemBlock(quarn_uint16 in_columnCount, quarn_uint64 in_rowSize) :
        m_allocatedMemory(0), m_rowSize(in_rowSize), m_columnCount(in_columnCount), m_cellCount(0)
    {
        // A block of zero columns gets no row store. GetNumCols copes with that, while the methods
        // that call RequireRowStore demand a store. DummyMemBlock builds its base this way.
        if (0 != in_columnCount)
        {
            m_rowStore = NewRowStore(in_columnCount);
        }
    }

    MemBlock::~MemBlock() = default;

    // Used on every cell: inlined here, where all its callers are.
    inline void MemBlock::RequireRowStore() const { QUARN_ASSERT(nullptr != m_rowStore); }

    // Swaps in a new store, where Clear keeps the old one and its areas. The allowance is
    // unchanged either way.
    void MemBlock::Reset()
    {
        RequireRowStore();
        m_rowStore = NewRowStore(m_columnCount);
        m_cellCount = 0;
    }

    void MemBlock::Clear()
    {
        // Emptied in place: a block refilled row after row keeps its areas.
        RequireRowStore();
        m_rowStore->Clear();
        // The cell count is also the write position, so the next cell written goes to column 0 of
        // row 0.
        m_cellCount = 0;
    }

    // Asks for room for a whole row of m_rowSize bytes, whatever the next row really needs. With
    // an allowance of 1000 and a row size of 100, a block using 900 still accepts a row and one
    // using 901 does not. The flag chooses between the saved size and the memory use as the
    // measure.
    bool MemBlock::CanAppendRow(bool in_useSerializedSize) const
    {
        RequireRowStore();
        return m_allocatedMemory >= m_rowSize + (in_useSerializedSize ? GetSize() : GetMemUsage());
    }

    // Copies a cell, or a piece of it, and returns true when bytes remain beyond the piece. A
    // 10-byte cell read at offset 4 with a maximum of 4 gives 4 bytes and true; a second read at
    // offset 8 gives the last 2 and false. A maximum of -1 means no limit, and a NULL cell returns
    // false.
    bool MemBlock::RetrieveData(quarn_uint16 in_column,
                                quarn_uint32 in_row,
                                Support::SqlData* io_value,
                                quarn_uint32 in_offset,
                                quarn_int32 in_maxSize) const
    {
        RequireRowStore();
        QUARN_ASSERT(io_value);
        const quarn_int32 length = m_rowStore->Len(in_row, in_column);
        if (length < 0)
        {
            io_value->SetNull(true);
            return false;
        }
        io_value->SetNull(false);
        // Computed in signed 64 bits, so an offset past the end of the cell turns negative and
        // meets the assertion below instead of wrapping to a huge size.
        quarn_int64 readSize = static_cast<quarn_int64>(length) - in_offset;
        bool more = false;
        if ((-1 != in_maxSize) && (readSize > in_maxSize))
        {
            readSize = in_maxSize;
            more = true;
        }
        QUARN_ASSERT(readSize >= 0);
        // The length is set before the copy, and the assertion checks that the value took it. An
        // empty cell ends here as a non-NULL value of length 0.
        io_value->SetLength(static_cast<quarn_uint32>(readSize));
        QUARN_ASSERT(static_cast<quarn_uint64>(readSize) <= io_value->GetLength());
        if (0 != readSize)
        {
            std::memcpy(io_value->GetBuffer(), m_rowStore->Data(in_row, in_column) + in_offset,
                        static_cast<size_t>(readSize));
        }
        return more;
    }

    // Cells arrive row by row, left to right, and their place follows from the running count
    // alone. With 3 columns, the cell written when the count is 7 goes to column 1 of row 2. A
    // caller must therefore write every column, NULLs included, or later cells shift.
    void MemBlock::WriteData(const void* in_data, quarn_uint32 in_length)
    {
        RequireRowStore();
        const quarn_uint32 column = static_cast<quarn_uint32>(m_cellCount % m_columnCount);
        const quarn_uint32 row = static_cast<quarn_uint32>(m_cellCount / m_columnCount);
        RowStoreValue value;
        // The store marks NULL by length -1, which RetrieveData recognises as a negative length;
        // length 0 stays an empty value.
        value.leng = (NULL_CELL == in_length) ? -1 : static_cast<int32_t>(in_length);
        value.data = in_data;
        m_rowStore->Put(value, column, row);
        ++m_cellCount;
    }

    void MemBlock::WriteData(const Support::SqlData* in_value)
    {
        if ((nullptr == in_value) || in_value->IsNull())
        {
            WriteData(nullptr, NULL_CELL);
            return;
        }
        WriteData(in_value->GetBuffer(), in_value->GetLength());
    }

    // Copies the first in_count cells of a source row to the write position, without passing
    // through SqlData. Calls can be chained to build one row from several sources: 2 cells from
    // one block and 3 from another fill a row of 5 columns. NULL cells carry over through their
    // length.
    void MemBlock::AppendCells(const MemBlock& in_source, quarn_uint32 in_row, quarn_uint16 in_count)
    {
        RequireRowStore();
        in_source.RequireRowStore();
        // GetNumRows counts complete rows, so a row still being written cannot serve as the
        // source.
        QUARN_ASSERT((in_count <= in_source.m_columnCount) && (in_row < in_source.GetNumRows()));
        for (quarn_uint16 column = 0; column < in_count; ++column)
        {
            RowStoreValue value;
            value.leng = in_source.m_rowStore->Len(in_row, column);
            value.data = in_source.m_rowStore->Data(in_row, column);
            m_rowStore->Put(value, static_cast<quarn_uint32>(m_cellCount % m_columnCount),
                            static_cast<quarn_uint32>(m_cellCount / m_columnCount));
            ++m_cellCount;
        }
    }

    // Overwrites a cell already written. The new length must equal the stored one, so a NULL cell
    // stays NULL and a value cannot grow or shrink. The write position does not move.
    void MemBlock::UpdateColumn(const void* in_data, quarn_int32 in_length, quarn_uint16 in_column, quarn_uint32 in_row)
    {
        RequireRowStore();
        QUARN_ASSERT(m_rowStore->Len(in_row, in_column) == in_length);
        QUARN_ASSERT(in_column < GetNumCols());
        QUARN_ASSERT(in_row < GetNumRows());
        if (-1 == in_length)
        {
            return;
        }
        RowStoreValue value;
        value.leng = in_length;
        value.data = in_data;
        m_rowStore->Put(value, in_column, in_row);
    }

    // Replaces the contents with a saved block. The bytes are checked and loaded into a separate
    // store first, so a refused buffer leaves the present rows untouched.
    void MemBlock::Load(const quarn_uint8* in_buffer, quarn_uint64 in_length)
    {
        RequireRowStore();
        // The saved form is checked whole first: a cell count, 8 bytes per
        // cell, a data length and exactly that many data bytes.
        quarn_uint32 cells = 0;
        quarn_uint32 dataLength = 0;
        // Eight bytes is the smallest saved form: a count of zero and a data length of zero.
        if (in_length >= 8)
        {
            std::memcpy(&cells, in_buffer, 4);
        }
        // Worked out in 64 bits, because the count comes from the buffer: 0xFFFFFFFF cells give
        // 34359738364, which fails the length test rather than wrapping to a small offset.
        const quarn_uint64 dataAt = 4 + 8 * static_cast<quarn_uint64>(cells);
        if ((in_length < 8) || (in_length < dataAt + 4))
        {
            QR_THROW_INVALID_OPERATION("Load");
        }
        std::memcpy(&dataLength, in_buffer + dataAt, 4);
        // Trailing bytes are refused as well as missing ones. Two cells with 5 data bytes must
        // come to exactly 20 + 4 + 5 = 29.
        if (in_length != dataAt + 4 + dataLength)
        {
            QR_THROW_INVALID_OPERATION("Load");
        }
        // Every cell must lie in the data area: a saved block read back from
        // a file is refused here rather than by the row store, which ends
        // the process.
        for (quarn_uint32 cell = 0; cell < cells; ++cell)
        {
            quarn_uint32 offset = 0;
            quarn_int32 length = 0;
            std::memcpy(&offset, in_buffer + 4 + 8 * static_cast<quarn_uint64>(cell), 4);
            std::memcpy(&length, in_buffer + 8 + 8 * static_cast<quarn_uint64>(cell), 4);
            // The offset matters only for cells that have bytes; NULL and empty cells pass with
            // any offset. With 5 data bytes, offset 3 and length 3 reach 6 and are refused.
            if ((length < -1) ||
                ((length > 0) && (static_cast<quarn_uint64>(offset) + static_cast<quarn_uint64>(length) > dataLength)))
            {
                QR_THROW_INVALID_OPERATION("Load");
            }
        }
        Support::AutoPtr<RowStore> loaded = NewRowStore(m_columnCount);
        if (loaded->Load(in_buffer, static_cast<size_t>(in_length)) != in_length)
        {
            QR_THROW_INVALID_OPERATION("Load");
        }
        m_rowStore = std::move(loaded);
        // Taken from the store so that later writes continue after the loaded cells.
        m_cellCount = m_rowStore->ValueCount();
    }

    quarn_uint64 MemBlock::Save(quarn_uint8* out_buffer) const
    {
        RequireRowStore();
        return m_rowStore->Save(out_buffer);
    }

    // Size of the saved form that Load checks: 4 bytes of count, 8 per cell, 4 of data length,
    // then the data.
    quarn_uint64 MemBlock::GetSize() const
    {
        RequireRowStore();
        return 8 + 8 * m_cellCount + m_rowStore->DataSize();
    }

    void MemBlock::Reserve(quarn_uint32 in_rows)
    {
        RequireRowStore();
        // A block fills up to its allowance: its cells and data areas are
        // made large once rather than grown row by row, but for no more
        // rows at first than a block commonly takes. The allowance follows
        // the widest row of both inputs, so a narrow side's block holds
        // many rows it may never get (a chain of joins of small tables
        // would make each level's blocks as large as all the rows below).
        const quarn_uint64 cells = static_cast<quarn_uint64>(in_rows) * m_columnCount;
        // Reserving is only a help, so nothing happens when the cell entries alone exceed the
        // allowance. For 1000 rows of 4 columns, an allowance of 100000 and a row size of 50, the
        // entries need 32000; the store is then asked for 64 rows, which is 256 cells and 3200
        // data bytes.
        if ((0 != cells) && (8 * cells <= m_allocatedMemory))
        {
            const quarn_uint64 rows = std::min<quarn_uint64>(in_rows, ROWS_RESERVED_AT_FIRST);
            const quarn_uint64 data = std::min<quarn_uint64>(m_allocatedMemory - (8 * cells), rows * m_rowSize);
            m_rowStore->Reserve(static_cast<size_t>(rows * m_columnCount), static_cast<size_t>(data));
        }
    }

    // The division drops an unfinished last row. A count of 0xFFFFFFFF or more is refused rather
    // than cut to 32 bits.
    quarn_uint32 MemBlock::GetNumRows() const
    {
        RequireRowStore();
        const quarn_uint64 rows = m_cellCount / m_columnCount;
        if (rows >= 0xFFFFFFFFu)
        {
            QR_THROW_INVALID_OPERATION("GetNumRows");
        }
        return static_cast<quarn_uint32>(rows);
    }

    quarn_uint16 MemBlock::GetNumCols() const { return (nullptr == m_rowStore) ? 0 : m_columnCount; }

    quarn_int32 MemBlock::GetCellLength(quarn_uint16 in_column, quarn_uint32 in_row) const
    {
        RequireRowStore();
        return m_rowStore->Len(in_row, in_column);
    }

    quarn_int64 MemBlock::GetRowSize(quarn_uint32 in_row) const
    {
        RequireRowStore();
        quarn_int64 size = 0;
        for (quarn_uint16 column = 0; column < m_columnCount; ++column)
        {
            size += m_rowStore->Len(in_row, column);
        }
        return size;
    }

    // The least allowance with which an empty block passes CanAppendRow by memory use: one row
    // plus the fixed overhead.
    quarn_uint64 MemBlock::GetRequiredMemory() const
    {
        RequireRowStore();
        return m_rowSize + MEM_BLOCK_OVERHEAD;
    }

    // Lowers the allowance to what is in use and returns the difference for the caller to account
    // for. An allowance of 1000 with 300 in use gives back 700. The result is negative if use had
    // exceeded the allowance.
    quarn_int64 MemBlock::ReleaseUnusedMemory()
    {
        RequireRowStore();
        const quarn_uint64 previous = m_allocatedMemory;
        m_allocatedMemory = GetMemUsage();
        return static_cast<quarn_int64>(previous) - static_cast<quarn_int64>(m_allocatedMemory);
    }

    quarn_uint64 MemBlock::GetMemUsage() const
    {
        RequireRowStore();
        return m_cellCount * 8 + m_rowStore->DataSize() + m_rowStore->AlignCount() + MEM_BLOCK_OVERHEAD;
    }

    MemBlockIterator::MemBlockIterator(MemBlock* const* in_begin, MemBlock* const* in_end) :
        m_current(in_begin), m_end(in_end)
    {
        // Equal bounds are accepted as an empty range.
        if (in_end < in_begin)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    // The base is given zero columns and so holds no row store. The real column count is kept
    // apart, for turning counted cells into rows.
    DummyMemBlock::DummyMemBlock(quarn_uint16 in_columnCount) :
        MemBlock(0, 0), m_dummyColumnCount(in_columnCount), m_writtenCells(0)
    {
    }

    bool DummyMemBlock::RetrieveData(quarn_uint16, quarn_uint32, Support::SqlData*, quarn_uint32, quarn_int32) const
    {
        QR_THROW_INVALID_OPERATION("RetrieveData");
    }

    quarn_uint32 DummyMemBlock::GetNumRows() const
    {
        // Without columns there is nothing to divide by, so each counted cell stands for a row.
        if (0 == m_dummyColumnCount)
        {
            return m_writtenCells;
        }
        // An unfinished row is an error here, whereas MemBlock ignores it: with 3 columns, 6 cells
        // are 2 rows and 7 cells throw.
        if (0 != (m_writtenCells % m_dummyColumnCount))
        {
            QR_THROW_INVALID_OPERATION("GetNumRows");
        }
        return m_writtenCells / m_dummyColumnCount;
    }
}
}
