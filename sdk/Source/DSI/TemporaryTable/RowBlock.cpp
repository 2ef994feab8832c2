// Row blocks of temporary tables, raw or Plait-compressed.
//
// A new raw row starts with every cell NULL: a block is reused after Reset
// without clearing its bytes, so a cell the writer leaves unwritten would
// otherwise read back the value of the row that used that place before.  A
// compressed row completes its unwritten cells with NULL the same way.
#include "DSI/TemporaryTable/RowBlock.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "buf.h"
#include "quarn_trace.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Quarn
{
namespace DSI
{
namespace RowBlockDetail
{
    // Stores rows of a temporary table in one of three layouts: raw rows of fixed size, packed
    // rows with a table of row offsets, or columns encoded by Plait. A block is filled through
    // PrepareWrite, AppendRow and WriteData, and a compressed one is then turned into bytes by
    // Serialize. GetBuffer exposes the bytes to a swap device; on the way back GetBuffer, the read
    // itself, SetRowRange and PrepareRead follow in that order before cells are fetched. The
    // layouts share fields such as m_numRows, so a change for one must be checked against the
    // others. Reset empties a block for reuse.
    constexpr quarn_uint64 NO_CURRENT_ROW = std::numeric_limits<quarn_uint64>::max();

    /// The empty value of a compressed cell (not NULL).
    const quarn_uint8 s_emptyValue[1] = {0};

    // Types without a numeric counterpart here, such as character and binary ones, become ETC.
    // SQL_FLOAT is double precision in ODBC and so goes with SQL_DOUBLE, while SQL_REAL is single.
    // Encoder and decoder are both created from this list, so a changed mapping has to apply to
    // both.
    std::int32_t PlaitType(const Support::SqlTypeMetadata* in_metadata)
    {
        const bool isUnsigned = in_metadata->IsUnsigned();
        switch (in_metadata->GetSqlType())
        {
            case SQL_TINYINT:
                return isUnsigned ? Plait::U08 : Plait::I08;
            case SQL_SMALLINT:
                return isUnsigned ? Plait::U16 : Plait::I16;
            case SQL_INTEGER:
                return isUnsigned ? Plait::U32 : Plait::I32;
            case SQL_BIGINT:
                return isUnsigned ? Plait::U64 : Plait::I64;
            case SQL_BIT:
                return Plait::U08;
            case SQL_FLOAT:
            case SQL_DOUBLE:
                return Plait::DBL;
            case SQL_REAL:
                return Plait::FLT;
            default:
                return Plait::ETC;
        }
    }

    // Brings an estimate into the range from 1 to MAX_WRITABLE_ROWS: 0.4 gives 1 and 37.9 gives
    // 37. The upper test comes before the cast because converting a double that does not fit the
    // integer type is undefined. The minimum of 1 lets even a block of very wide rows take a row.
    quarn_uint32 LimitRows(double in_rows)
    {
        if (in_rows >= static_cast<double>(RowBlock::MAX_WRITABLE_ROWS))
        {
            return RowBlock::MAX_WRITABLE_ROWS;
        }
        return (in_rows < 1.0) ? 1u : static_cast<quarn_uint32>(in_rows);
    }

    [[noreturn]] void ThrowInvalidData()
    {
        QUARN_THROW(DSIException(quarn_wstring(u"InvalidTemporaryTableData")));
    }
}

    // An uncompressed block knows its row limit at once; a compressed one keeps 0 until
    // PrepareWrite or TransferPlait sets it. The written flags start as true because no row is
    // open yet, so the CompleteRow in the first AppendRow has nothing to fill in.
    RowBlock::RowBlock(RowBlockProperties* in_properties) :
        m_properties(in_properties),
        m_writableRows(0),
        m_writtenColumns(in_properties->GetColumnCount(), true),
        m_enplait(nullptr),
        m_deplait(nullptr),
        m_startRowNum(0),
        m_numRows(0),
        m_currentRowOffset(0),
        m_currentRowIndex(RowBlockDetail::NO_CURRENT_ROW),
        m_readMemory(0.0),
        m_isAppendable(true),
        m_packedBytes(0),
        m_isWritingRow(false),
        m_cursorRow(RowBlockDetail::NO_CURRENT_ROW),
        m_cursorColumn(0),
        m_cursorOffset(0)
    {
        if (!m_properties->UseCompression())
        {
            m_writableRows = m_properties->GetRowsPerBlock();
        }
    }

    RowBlock::~RowBlock()
    {
        Plait::enplait_free(m_enplait);
        Plait::deplait_free(m_deplait);
    }

    RowBlock::BlockBuffer RowBlock::NewBlock(size_t in_size)
    {
        // calloc, not new[]() : where the block comes from fresh memory
        // (the top of the heap, or its own mapping) calloc knows it is zero
        // already, and its pages are touched only as rows fill them, where
        // a small table uses a page or two of a block of megabytes (a joined
        // row of many text columns).  Zeroed, so that no stale bytes of the
        // heap reach a swap file.
        void* block = std::calloc(in_size, 1);
        if (nullptr == block)
        {
            throw std::bad_alloc();
        }
        // The memory comes from calloc, so BlockBuffer has to release it with free and not with
        // delete[].
        return BlockBuffer(static_cast<quarn_uint8*>(block));
    }

    // Allocated on first use and kept through Reset, so a reused block needs no new allocation.
    quarn_uint8* RowBlock::RawBlock()
    {
        if (!m_dataBlock)
        {
            const size_t size = static_cast<size_t>(m_properties->GetMaxBlockSize());
            m_dataBlock = NewBlock(size);
        }
        return m_dataBlock.get();
    }

    // Remembers the offset of the row asked for last, so reading several cells of one row
    // multiplies only once. It fits the raw layout only, where rows have equal size: with rows of
    // 64 bytes, row 3 starts at 192.
    quarn_uint8* RowBlock::RowAt(quarn_uint64 in_blockRow)
    {
        if (in_blockRow != m_currentRowIndex)
        {
            m_currentRowOffset = m_properties->GetMaxRowSize() * in_blockRow;
            m_currentRowIndex = in_blockRow;
        }
        return m_dataBlock.get() + m_currentRowOffset;
    }

    // Copied as bytes, so the table entry need not be aligned for a 32-bit access.
    void RowBlock::SetRowOffset(quarn_uint64 in_blockRow, quarn_uint32 in_offset)
    {
        std::memcpy(const_cast<quarn_uint8*>(RowTableEntry(in_blockRow)), &in_offset, sizeof(in_offset));
    }

    // The row being written lies at m_packedBytes in raw form, with its cells at fixed offsets. It
    // is packed in place and m_packedBytes moves behind it: with 300 bytes used and a row that
    // packs to 40, the next row starts at 340. A second call does nothing, because the flag is
    // cleared.
    void RowBlock::PackWrittenRow()
    {
        if (!m_isWritingRow)
        {
            return;
        }
        m_packedBytes += m_properties->PackRow(m_dataBlock.get() + m_packedBytes);
        m_isWritingRow = false;
    }

    // Reverses PackWrittenRow for the last row, so that its cells can be written at their fixed
    // offsets again. Only the last row can be widened this way, since the packed bytes of the next
    // row follow directly behind any other.
    void RowBlock::UnpackLastRow()
    {
        QUARN_ASSERT(!m_isWritingRow && (0 < m_numRows) && m_dataBlock);
        const quarn_uint64 last = m_numRows - 1;
        const quarn_uint32 offset = RowOffset(last);
        // The raw row must fit where the packed one starts, before the table.
        if (static_cast<quarn_uint64>(offset) + m_properties->GetMaxRowSize() +
                RowBlockProperties::ROW_TABLE_ENTRY_BYTES * m_numRows >
            m_properties->GetMaxBlockSize())
        {
            QUARN_THROW_INVALID_OPERATION("RowBlock::WriteData");
        }
        // The packed bytes are copied out first, because the raw row is written over the place
        // they occupy.
        m_scratch.assign(m_dataBlock.get() + offset, m_dataBlock.get() + m_packedBytes);
        m_properties->UnpackRow(m_scratch.data(), m_dataBlock.get() + offset);
        m_packedBytes = offset;
        m_isWritingRow = true;
        // The remembered cell offset may belong to the packed form of this row, which no longer
        // exists.
        m_cursorRow = RowBlockDetail::NO_CURRENT_ROW;
    }

    // Packed cells have no fixed offsets, so the cell is found by adding up the sizes of those
    // before it: after cells of 4 and 10 bytes, column 2 starts 14 bytes into the row. The row
    // still being written is raw and is read through its fixed offsets instead.
    const quarn_uint8* RowBlock::PackedCell(quarn_uint16 in_column, quarn_uint64 in_blockRow, quarn_uint32& out_length)
    {
        QUARN_ASSERT(m_dataBlock && (in_blockRow < m_numRows));
        CheckColumn(in_column);
        const quarn_uint8* block = m_dataBlock.get();
        if (m_isWritingRow && (in_blockRow + 1 == m_numRows))
        {
            return m_properties->RetrieveData(in_column, block + RowOffset(in_blockRow), out_length);
        }
        // The cells of a row are read mostly in column order: the walk goes
        // on from the cell found last when it lies before this one.
        quarn_uint32 offset = 0;
        quarn_uint16 column = 0;
        // The walk can only go forwards, as a cell's size leads to the next cell and not back.
        // After column 2, column 5 takes three steps; column 1 starts again from the beginning of
        // the row.
        if ((in_blockRow == m_cursorRow) && (in_column >= m_cursorColumn))
        {
            offset = m_cursorOffset;
            column = m_cursorColumn;
        }
        else
        {
            offset = RowOffset(in_blockRow);
        }
        for (; column < in_column; ++column)
        {
            offset += m_properties->GetPackedCellSize(column, block + offset);
        }
        m_cursorRow = in_blockRow;
        m_cursorColumn = in_column;
        m_cursorOffset = offset;
        return m_properties->RetrieveCell(in_column, block + offset, out_length);
    }

    // Rebuilds the row table from the packed bytes of a block that was read back, since GetBuffer
    // reports only the packed rows as content and not the table. CheckPackedRow is told how many
    // bytes are left, and the size it returns leads to the next row.
    void RowBlock::IndexPackedRows()
    {
        PackWrittenRow();
        m_cursorRow = RowBlockDetail::NO_CURRENT_ROW;
        if (0 == m_numRows)
        {
            m_packedBytes = 0;
            return;
        }
        const quarn_uint8* block = RawBlock();
        // Has to come before the loop, whose table entries could otherwise overwrite packed rows
        // that are still to be checked.
        if (static_cast<quarn_uint64>(m_packedBytes) + RowBlockProperties::ROW_TABLE_ENTRY_BYTES * m_numRows >
            m_properties->GetMaxBlockSize())
        {
            QUARN_TRACE(1, "The block at row %llu holds %u bytes of %u rows, too many for its table",
                        static_cast<unsigned long long>(m_startRowNum), m_packedBytes, m_numRows);
            RowBlockDetail::ThrowInvalidData();
        }
        quarn_uint64 position = 0;
        for (quarn_uint32 r = 0; r < m_numRows; ++r)
        {
            SetRowOffset(r, static_cast<quarn_uint32>(position));
            position += m_properties->CheckPackedRow(block + position, m_packedBytes - position);
        }
        // Rows of 40, 60 and 50 bytes must end exactly at 150. Anything else means that the row
        // count and the bytes do not belong together.
        if (position != m_packedBytes)
        {
            QUARN_TRACE(1, "The block at row %llu holds %u bytes, its %u rows %llu",
                        static_cast<unsigned long long>(m_startRowNum), m_packedBytes, m_numRows,
                        static_cast<unsigned long long>(position));
            RowBlockDetail::ThrowInvalidData();
        }
    }

    // A packed block counts as full once another row at its full raw size, with its table entry,
    // would not fit, even if that row would pack to far less. Take a block of 1000 bytes, raw rows
    // of 200, entries of 4 and 4 rows present: with 780 bytes used the sum is 780 + 200 + 20 =
    // 1000 and there is room; with 781 the block is full.
    bool RowBlock::IsFull() const
    {
        if (!m_isAppendable || (m_numRows >= m_writableRows))
        {
            return true;
        }
        if (!m_properties->IsPacked() || !m_dataBlock)
        {
            return false;
        }
        // The row being written as it will be packed.
        quarn_uint64 used = m_packedBytes;
        if (m_isWritingRow)
        {
            const quarn_uint8* row = m_dataBlock.get() + m_packedBytes;
            for (quarn_uint16 i = 0; i < m_properties->GetColumnCount(); ++i)
            {
                // The open row is only measured and stays raw, because the writer may still change
                // its cells.
                used += m_properties->GetPackedCellSize(i, row + m_properties->GetColProperty(i).m_offset);
            }
        }
        return used + m_properties->GetMaxRowSize() +
                   RowBlockProperties::ROW_TABLE_ENTRY_BYTES * (static_cast<quarn_uint64>(m_numRows) + 1) >
               m_properties->GetMaxBlockSize();
    }

    void RowBlock::CheckColumn(quarn_uint16 in_column) const
    {
        if (in_column >= m_properties->GetColumnCount())
        {
            QUARN_THROW(DSIException(quarn_wstring(u"SwapInvalidColumnNum")));
        }
    }

    void RowBlock::BuildColumnTypes()
    {
        // Built once and kept through Reset; SetProperties expects the column count to stay the
        // same.
        if (!m_columnTypes.empty())
        {
            return;
        }
        const quarn_uint16 count = m_properties->GetColumnCount();
        m_columnTypes.reserve(count);
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            m_columnTypes.push_back(RowBlockDetail::PlaitType(m_properties->GetColumns().GetColumn(i)->GetMetadata()));
        }
    }

    void RowBlock::SetAllWritten(bool in_written)
    {
        std::fill(m_writtenColumns.begin(), m_writtenColumns.end(), in_written);
    }

    // The encoder needs a value for each column of a row, so cells left unwritten are put as NULL.
    // The callers set the flags afterwards: to false when a new row is opened, to true when no
    // further row follows, so that completing the same row again adds nothing.
    void RowBlock::CompleteRow()
    {
        const quarn_uint32 count = static_cast<quarn_uint32>(m_writtenColumns.size());
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            if (!m_writtenColumns[i])
            {
                Plait::enplait_put(m_enplait, i, nullptr, Plait::PLAIT_NULL);
            }
        }
    }

    // Comes before the first AppendRow. The raw layouts only need their memory and row limit here,
    // while a compressed block needs an encoder for its column types.
    void RowBlock::PrepareWrite()
    {
        if (!m_properties->UseCompression())
        {
            RawBlock();
            m_writableRows = m_properties->GetRowsPerBlock();
            return;
        }
        // An encoder taken over by TransferPlait is kept, together with the row limit that was set
        // there.
        if (nullptr != m_enplait)
        {
            return;
        }
        QUARN_ASSERT(0 == m_writableRows);
        // The first limit assumes rows at full width: 65536 bytes over rows of 1000 bytes give 65.
        // TransferPlait later adapts it to the memory that rows really take.
        const quarn_uint64 rowSize = m_properties->GetMaxRowSize();
        // A table whose columns are all of width 0 has rows of 0 bytes.
        m_writableRows = (0 == rowSize) ? RowBlock::MAX_WRITABLE_ROWS
                                        : RowBlockDetail::LimitRows(static_cast<double>(m_properties->GetMaxBlockSize() / rowSize));
        BuildColumnTypes();
        m_enplait = Plait::enplait_create(static_cast<quarn_uint32>(m_columnTypes.size()), m_columnTypes.data(),
                                          Plait::PLAIT_VERSION);
        if (nullptr == m_enplait)
        {
            throw std::bad_alloc();
        }
        // Cell bytes stay out of the trace when they are kept out of the files.
        Plait::enplait_redact(m_enplait, FileFactory::IsSwapFileEncryptionOn());
    }

    // Opens a new row and returns true, or closes the block and returns false; only Reset opens it
    // again. The row before is finished here as well: it is packed in the packed layout and
    // completed with NULLs in the compressed one.
    bool RowBlock::AppendRow()
    {
        if (!m_isAppendable)
        {
            return false;
        }
        const bool compressed = m_properties->UseCompression();
        const bool packed = m_properties->IsPacked();
        if (packed)
        {
            // Done before the test for room, so that the row before counts with its packed size
            // and not its raw one.
            PackWrittenRow();
        }
        if (packed && (m_numRows < m_writableRows))
        {
            // Room for the raw row and its table entry.
            quarn_uint8* block = RawBlock();
            // If the raw row does not fit, control passes on to the closing steps below, although
            // the row limit has not been reached.
            if (static_cast<quarn_uint64>(m_packedBytes) + m_properties->GetMaxRowSize() +
                    RowBlockProperties::ROW_TABLE_ENTRY_BYTES * (static_cast<quarn_uint64>(m_numRows) + 1) <=
                m_properties->GetMaxBlockSize())
            {
                SetRowOffset(m_numRows, m_packedBytes);
                m_properties->ClearIndicators(block + m_packedBytes);
                m_isWritingRow = true;
                m_currentRowOffset = m_packedBytes;
                m_currentRowIndex = m_numRows;
                ++m_numRows;
                return true;
            }
        }
        else if (m_numRows < m_writableRows)
        {
            if (compressed)
            {
                CompleteRow();
                SetAllWritten(false);
            }
            else
            {
                // Uses the row count before it is raised, so the third row gets index 2 and starts
                // after two full rows.
                m_currentRowOffset = m_properties->GetMaxRowSize() * m_numRows;
                m_currentRowIndex = m_numRows;
                m_properties->ClearIndicators(RawBlock() + m_currentRowOffset);
            }
            ++m_numRows;
            return true;
        }
        // The last row is completed before the block closes. With all flags true afterwards, the
        // CompleteRow in Serialize adds nothing and WriteData refuses further cells.
        if (compressed)
        {
            CompleteRow();
            SetAllWritten(true);
        }
        m_isAppendable = false;
        return false;
    }

    // Translates the value into pointer and length, where a null pointer stands for NULL and a
    // length of 0 for an empty value.
    void RowBlock::WriteData(quarn_uint16 in_column, const Support::SqlData* in_data)
    {
        if (in_data->IsNull())
        {
            WriteData(in_column, nullptr, 0);
            return;
        }
        // An empty value may have no buffer at all; it is still not NULL.
        const void* bytes = in_data->GetBuffer();
        WriteData(in_column, (nullptr == bytes) ? RowBlockDetail::s_emptyValue : bytes, in_data->GetLength());
    }

    // Writes into the row opened last. The compressed layout takes each cell once per row; in the
    // raw and packed layouts a later value is written to the same place.
    void RowBlock::WriteData(quarn_uint16 in_column, const void* in_data, quarn_uint32 in_length)
    {
        CheckColumn(in_column);
        if (m_properties->UseCompression())
        {
            QUARN_ASSERT(nullptr != m_enplait);
            // The encoder takes a row's cells once each; a second value for a
            // cell would shift every cell after it.
            if (m_writtenColumns[in_column])
            {
                QUARN_THROW_INVALID_OPERATION("RowBlock::WriteData");
            }
            if ((nullptr != in_data) && (in_length > static_cast<quarn_uint32>(std::numeric_limits<std::int32_t>::max())))
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            const std::int32_t length = (nullptr == in_data) ? Plait::PLAIT_NULL : static_cast<std::int32_t>(in_length);
            if (0 != Plait::enplait_put(m_enplait, in_column, in_data, length))
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            // Set only once the encoder has taken the value, so a refused cell still counts as
            // unwritten and is completed with NULL.
            m_writtenColumns[in_column] = true;
            return;
        }
        QUARN_ASSERT(m_dataBlock);
        if (m_properties->IsPacked())
        {
            // Always the last row: the one being written, or made so again.
            QUARN_ASSERT(0 < m_numRows);
            // GetBuffer or PrepareRead may have packed the row in the meantime, and its cells need
            // their fixed offsets back before they can be written.
            if (!m_isWritingRow)
            {
                UnpackLastRow();
            }
            m_properties->WriteData(in_column, in_data, in_length, m_dataBlock.get() + m_packedBytes);
            return;
        }
        m_properties->WriteData(in_column, in_data, in_length, m_dataBlock.get() + m_currentRowOffset);
    }

    // Copies a row of in_other into the row opened last in this block. Row numbers count through
    // the whole table, so the source's start row is subtracted: row 130 of a block that starts at
    // 100 is its row 30. A packed target needs a packed source with the same raw row size, while a
    // compressed target takes its cells from a compressed or an uncompressed source.
    void RowBlock::WriteRow(RowBlock& in_other, quarn_uint64 in_rowNumber)
    {
        if (m_properties->IsPacked())
        {
            QUARN_ASSERT(in_other.m_properties->IsPacked() && in_other.m_dataBlock && m_dataBlock &&
                         (in_other.m_properties->GetMaxRowSize() == m_properties->GetMaxRowSize()) &&
                         (0 < m_numRows) && in_other.HasRow(in_rowNumber));
            if (!m_isWritingRow)
            {
                UnpackLastRow();
            }
            const quarn_uint64 sourceRow = in_rowNumber - in_other.m_startRowNum;
            const quarn_uint8* source = in_other.m_dataBlock.get() + in_other.RowOffset(sourceRow);
            quarn_uint8* target = m_dataBlock.get() + m_packedBytes;
            // The source's open row is still raw and is copied whole instead of being unpacked.
            // Source and target are the same place when a block copies its open row onto itself,
            // and memcpy must not be given overlapping memory.
            if (in_other.m_isWritingRow && (sourceRow + 1 == in_other.m_numRows))
            {
                if (source != target)
                {
                    std::memcpy(target, source, static_cast<size_t>(m_properties->GetMaxRowSize()));
                }
                return;
            }
            m_properties->UnpackRow(source, target);
            return;
        }
        if (!m_properties->UseCompression())
        {
            QUARN_ASSERT(!in_other.m_properties->UseCompression() && in_other.m_dataBlock && m_dataBlock);
            const quarn_uint64 rowSize = m_properties->GetMaxRowSize();
            const quarn_uint64 sourceOffset = (in_rowNumber - in_other.m_startRowNum) * rowSize;
            quarn_memcpy(m_dataBlock.get() + m_currentRowOffset,
                         static_cast<size_t>(m_properties->GetMaxBlockSize() - m_currentRowOffset),
                         in_other.m_dataBlock.get() + sourceOffset, static_cast<size_t>(rowSize));
            return;
        }
        const quarn_uint16 count = m_properties->GetColumnCount();
        if (!in_other.m_properties->UseCompression())
        {
            for (quarn_uint16 i = 0; i < count; ++i)
            {
                quarn_uint32 length = 0;
                const quarn_uint8* cell = in_other.GetCellBuffer(i, in_rowNumber, length);
                WriteData(i, cell, length);
            }
            return;
        }
        // A decoded row's cells go to the encoder as they are: a NULL as
        // NULL, an empty value as empty.
        QUARN_ASSERT((nullptr != in_other.m_deplait) && in_other.HasRow(in_rowNumber) && (nullptr != m_enplait) &&
                     (in_other.m_properties->GetColumnCount() == count));
        // The cell map holds one column after another, so a step of the source's row count leads
        // to the same row in the next column. With 3 rows, the cells of row 1 are at 1, 4 and 7.
        const Plait::plait_cell* cell = in_other.m_plaitDataMap.data() + (in_rowNumber - in_other.m_startRowNum);
        for (quarn_uint16 i = 0; i < count; ++i, cell += in_other.m_numRows)
        {
            if (m_writtenColumns[i])
            {
                QUARN_THROW_INVALID_OPERATION("RowBlock::WriteRow");
            }
            const void* bytes = (0 == cell->len) ? RowBlockDetail::s_emptyValue : cell->ptr;
            if (0 != Plait::enplait_put(m_enplait, i, bytes, cell->len))
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            m_writtenColumns[i] = true;
        }
    }

    // Puts the rows in the order of in_rows, which holds row numbers of the table: for a block
    // that starts at 100, {102, 100, 101} moves the third row to the front. Each row must be named
    // exactly once; the assertions cover the number of entries and their range, but not
    // duplicates. Start row and count stay, so the same row numbers then lead to other contents.
    // False means that nothing was reordered, because the block is empty, not decoded or without
    // memory.
    bool RowBlock::ReorderRows(const std::vector<quarn_uint64>& in_rows)
    {
        QUARN_ASSERT(in_rows.size() == m_numRows);
        if (0 == m_numRows)
        {
            return false;
        }
        if (m_properties->UseCompression())
        {
            // Decoded: the cell map is put in order; the encoded bytes, which
            // are what a swap device keeps, stay as they are.
            if ((nullptr == m_deplait) || m_plaitDataMap.empty())
            {
                return false;
            }
            const size_t columns = m_plaitDataMap.size() / m_numRows;
            std::vector<Plait::plait_cell> ordered(m_plaitDataMap.size());
            for (size_t column = 0; column < columns; ++column)
            {
                const Plait::plait_cell* from = m_plaitDataMap.data() + column * m_numRows;
                Plait::plait_cell* to = ordered.data() + column * m_numRows;
                for (size_t i = 0; i < in_rows.size(); ++i)
                {
                    QUARN_ASSERT(HasRow(in_rows[i]));
                    to[i] = from[in_rows[i] - m_startRowNum];
                }
            }
            m_plaitDataMap.swap(ordered);
            return true;
        }
        if (!m_dataBlock)
        {
            return false;
        }
        if (m_properties->IsPacked())
        {
            // With every row packed, each one ends where the next begins and the last one ends at
            // m_packedBytes.
            PackWrittenRow();
            const size_t size = static_cast<size_t>(m_properties->GetMaxBlockSize());
            BlockBuffer ordered = NewBlock(size);
            // New offsets are collected first, because the loop still reads the old table and
            // SetRowOffset writes into m_dataBlock, which is replaced only after the loop. Rows of
            // 40, 60 and 50 bytes in the order third, first, second get the offsets 0, 50 and 90.
            std::vector<quarn_uint32> offsets(m_numRows);
            quarn_uint32 position = 0;
            for (size_t i = 0; i < in_rows.size(); ++i)
            {
                QUARN_ASSERT(HasRow(in_rows[i]));
                const quarn_uint64 row = in_rows[i] - m_startRowNum;
                const quarn_uint32 start = RowOffset(row);
                const quarn_uint32 end = (row + 1 < m_numRows) ? RowOffset(row + 1) : m_packedBytes;
                std::memcpy(ordered.get() + position, m_dataBlock.get() + start, end - start);
                offsets[i] = position;
                position += end - start;
            }
            m_dataBlock = std::move(ordered);
            for (size_t i = 0; i < offsets.size(); ++i)
            {
                SetRowOffset(i, offsets[i]);
            }
            m_currentRowIndex = RowBlockDetail::NO_CURRENT_ROW;
            m_cursorRow = RowBlockDetail::NO_CURRENT_ROW;
            return true;
        }
        const size_t rowSize = static_cast<size_t>(m_properties->GetMaxRowSize());
        const size_t size = static_cast<size_t>(m_properties->GetMaxBlockSize());
        BlockBuffer ordered = NewBlock(size);
        quarn_uint8* target = ordered.get();
        for (const quarn_uint64 row : in_rows)
        {
            QUARN_ASSERT(HasRow(row));
            std::memcpy(target, m_dataBlock.get() + (row - m_startRowNum) * rowSize, rowSize);
            target += rowSize;
        }
        m_dataBlock = std::move(ordered);
        m_currentRowIndex = RowBlockDetail::NO_CURRENT_ROW;
        return true;
    }

    // Ends the writing of a compressed block by saving the encoder's content to m_compPlaitData.
    // That buffer must be empty, so a block is serialized once between two calls of Reset. The
    // other layouts already hold their bytes in the data block.
    void RowBlock::Serialize()
    {
        if (!m_properties->UseCompression())
        {
            return;
        }
        QUARN_ASSERT(m_compPlaitData.empty());
        if (nullptr == m_enplait)
        {
            QUARN_THROW_INVALID_OPERATION("DataSource::Serialize()");
        }
        const quarn_uint32 bound = Plait::enplait_size(m_enplait);
        QUARN_ASSERT(0 < bound);
        m_compPlaitData.resize(bound);
        CompleteRow();
        SetAllWritten(true);
        const std::int32_t written = Plait::enplait_save(m_enplait, m_compPlaitData.data());
        if (written <= 0)
        {
            m_compPlaitData.clear();
            QUARN_THROW_INVALID_OPERATION("DataSource::Serialize()");
        }
        // Cut from the bound to the real length, because GetBuffer reports the size of this vector
        // as the number of bytes to store.
        m_compPlaitData.resize(static_cast<size_t>(written));
        // Read back, the block holds its encoded bytes, its decoded values
        // (about the encoder's bound before saving) and a cell map.
        m_readMemory = static_cast<double>(bound) + static_cast<double>(written) +
                       static_cast<double>(m_numRows) * static_cast<double>(m_properties->GetColumnCount()) *
                           static_cast<double>(sizeof(Plait::plait_cell));
    }

    // Serves both directions. For packed and compressed blocks a negative length asks for the
    // content and receives its size, while a positive one makes the block ready to take that many
    // bytes. The raw layout ignores the length passed in and reports the full block size both
    // times.
    quarn_uint8* RowBlock::GetBuffer(quarn_int64& io_length)
    {
        if (m_properties->IsPacked())
        {
            // Out: the packed rows only; in: as many bytes as were stored.
            quarn_uint8* block = RawBlock();
            if (io_length < 0)
            {
                PackWrittenRow();
                io_length = static_cast<quarn_int64>(m_packedBytes);
                return block;
            }
            QUARN_ASSERT(static_cast<quarn_uint64>(io_length) <= m_properties->GetMaxBlockSize());
            // The bytes themselves arrive after this call. Until SetRowRange has indexed them, the
            // row table still describes the earlier content.
            m_packedBytes = static_cast<quarn_uint32>(io_length);
            m_isWritingRow = false;
            m_cursorRow = RowBlockDetail::NO_CURRENT_ROW;
            return block;
        }
        if (!m_properties->UseCompression())
        {
            io_length = static_cast<quarn_int64>(m_properties->GetMaxBlockSize());
            return RawBlock();
        }
        QUARN_ASSERT(0 != io_length);
        if (io_length > 0)
        {
            m_compPlaitData.resize(static_cast<size_t>(io_length), 0);
        }
        io_length = static_cast<quarn_int64>(m_compPlaitData.size());
        return m_compPlaitData.data();
    }

    // Comes after the bytes are in the buffer. Both fields are set before the check, which goes
    // through m_numRows rows and names the start row in its trace.
    void RowBlock::SetRowRange(quarn_uint64 in_startRowNum, quarn_uint32 in_numRows)
    {
        m_startRowNum = in_startRowNum;
        m_numRows = in_numRows;
        ValidateRows();
    }

    void RowBlock::ValidateRows()
    {
        // Compressed rows can be checked only once they are decoded, so PrepareRead compares their
        // count instead.
        if (m_properties->UseCompression())
        {
            return;
        }
        // A row count from outside the block must not reach past its bytes.
        if (m_numRows > m_properties->GetRowsPerBlock())
        {
            QUARN_TRACE(1, "Invalid row count of the block at row %llu: %u, at most %u",
                        static_cast<unsigned long long>(m_startRowNum), m_numRows, m_properties->GetRowsPerBlock());
            RowBlockDetail::ThrowInvalidData();
        }
        if (m_properties->IsPacked())
        {
            IndexPackedRows();
            return;
        }
        const quarn_uint8* block = RawBlock();
        const quarn_uint64 rowSize = m_properties->GetMaxRowSize();
        for (quarn_uint32 r = 0; r < m_numRows; ++r)
        {
            m_properties->Validate(block + rowSize * r);
        }
    }

    // Switches the block from writing to reading: with a row limit of 0, IsFull returns true and
    // AppendRow adds no row. A compressed block is decoded here, which requires the encoded bytes
    // to be present and no decoder to be left from an earlier call. An empty block is refused.
    void RowBlock::PrepareRead()
    {
        if (0 == m_numRows)
        {
            QUARN_THROW_INVALID_OPERATION("RowBlock::PrepareRead");
        }
        m_writableRows = 0;
        if (m_properties->IsPacked())
        {
            PackWrittenRow();
        }
        if (!m_properties->UseCompression())
        {
            m_currentRowOffset = 0;
            m_currentRowIndex = 0;
            return;
        }
        QUARN_ASSERT((nullptr == m_deplait) && !m_compPlaitData.empty());
        BuildColumnTypes();
        m_deplait = Plait::deplait_create(static_cast<quarn_uint32>(m_columnTypes.size()), m_columnTypes.data(),
                                          Plait::PLAIT_VERSION);
        if (nullptr == m_deplait)
        {
            throw std::bad_alloc();
        }
        Plait::deplait_redact(m_deplait, FileFactory::IsSwapFileEncryptionOn());
        try
        {
            if (0 != Plait::deplait_load(m_deplait, m_compPlaitData.data(), m_compPlaitData.size()))
            {
                QUARN_TRACE(1, "deplait_load failed for the block at row %llu", static_cast<unsigned long long>(m_startRowNum));
                RowBlockDetail::ThrowInvalidData();
            }
            // The cell map is sized from the recorded row count; a block whose
            // own row count differs would be mapped past its end.
            const quarn_uint32 decodedRows = Plait::deplait_rows(m_deplait);
            if (decodedRows != m_numRows)
            {
                QUARN_TRACE(1, "The block at row %llu decodes %u rows, %u were stored",
                            static_cast<unsigned long long>(m_startRowNum), decodedRows, m_numRows);
                RowBlockDetail::ThrowInvalidData();
            }
            QUARN_ASSERT(m_plaitDataMap.empty());
            // Multiplied in 64 bits, so the limit test sees the true product: 50000 columns of
            // 100000 rows make 5000000000 cells and are refused.
            const quarn_uint64 cells = static_cast<quarn_uint64>(m_columnTypes.size()) * m_numRows;
            if (cells > std::numeric_limits<quarn_uint32>::max())
            {
                RowBlockDetail::ThrowInvalidData();
            }
            m_plaitDataMap.assign(static_cast<size_t>(cells), Plait::plait_cell{nullptr, 0});
            Plait::deplait_map(m_deplait, m_plaitDataMap.data());
        }
        catch (...)
        {
            // Dropping the decoder and the map returns the block to its undecoded state, so
            // GetCellBuffer finds no half-built map and PrepareRead can be tried again.
            Plait::deplait_free(m_deplait);
            m_deplait = nullptr;
            m_plaitDataMap.clear();
            QUARN_TRACE(1, "Rethrowing current exception");
            throw;
        }
    }

    // Returns the bytes without copying them, so the pointer is not to be kept past a change or
    // Reset of the block. In a compressed block NULL gives a null pointer, while an empty value
    // gives a valid pointer with length 0, which keeps the two apart.
    const quarn_uint8* RowBlock::GetCellBuffer(quarn_uint16 in_column, quarn_uint64 in_rowNumber,
                                               quarn_uint32& out_length)
    {
        const quarn_uint64 blockRow = in_rowNumber - m_startRowNum;
        if (m_properties->IsPacked())
        {
            return PackedCell(in_column, blockRow, out_length);
        }
        if (!m_properties->UseCompression())
        {
            QUARN_ASSERT(m_dataBlock);
            return m_properties->RetrieveData(in_column, RowAt(blockRow), out_length);
        }
        QUARN_ASSERT(nullptr != m_deplait);
        CheckColumn(in_column);
        // Cells are stored column by column: with 50 rows, row 7 of column 2 is cell 2 * 50 + 7 =
        // 107.
        const Plait::plait_cell& cell = m_plaitDataMap[static_cast<size_t>(in_column) * m_numRows + blockRow];
        if (Plait::PLAIT_NULL == cell.len)
        {
            out_length = 0;
            return nullptr;
        }
        QUARN_ASSERT(0 <= cell.len);
        out_length = static_cast<quarn_uint32>(cell.len);
        return (0 == cell.len) ? RowBlockDetail::s_emptyValue : cell.ptr;
    }

    bool RowBlock::RetrieveData(quarn_uint64 in_rowNumber, quarn_uint16 in_column, Support::SqlData* io_target,
                                quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        if (nullptr == io_target)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        // Checked before GetCellBuffer, where subtracting the start row would wrap for a row that
        // lies before this block.
        if (!HasRow(in_rowNumber))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        quarn_uint32 length = 0;
        const quarn_uint8* cell = GetCellBuffer(in_column, in_rowNumber, length);
        return m_properties->WriteSqlData(in_column, cell, length, io_target, in_offset, in_maxSize);
    }

    // Moves the encoder of a written block to this one and derives the next row limit from how
    // that block turned out. It comes after Serialize on io_other, whose m_readMemory it uses, and
    // before io_other is reset, because Reset expects the encoder to be gone. This block must not
    // have an encoder yet.
    void RowBlock::TransferPlait(RowBlock& io_other)
    {
        if (!m_properties->UseCompression() || (nullptr == io_other.m_enplait))
        {
            return;
        }
        QUARN_ASSERT(nullptr == m_enplait);
        m_enplait = io_other.m_enplait;
        io_other.m_enplait = nullptr;
        // What the last block's rows take once read back: their encoded
        // bytes, decoded values and cell map, which is what a block is
        // accounted for; their encoded bytes alone are a fraction of it, and
        // blocks aimed at them would hold many times their accounted memory
        // resident.  The encoder's own memory counts the capacity of its
        // buffers, which never shrinks, so an estimate from it only falls and
        // blocks would dwindle to a row each.
        const double memory = io_other.m_compPlaitData.empty() ? static_cast<double>(Plait::enplait_memory(m_enplait))
                                                               : io_other.m_readMemory;
        const quarn_uint32 writable = io_other.m_writableRows;
        // Only a block filled up to its limit changes the limit; after a partly filled one the old
        // limit is carried over.
        if (io_other.m_numRows == writable)
        {
            // Halfway between the last row count and the count at which such
            // rows would fill a block.
            const double blockSize = static_cast<double>(m_properties->GetMaxBlockSize());
            // In a block of 1000000 bytes, 100 rows that take 250000 point to 400 rows, and
            // halfway from 100 that makes 250. A memory of 0 cannot be divided by and gives the
            // upper limit instead.
            const double target = (0.0 == memory) ? static_cast<double>(MAX_WRITABLE_ROWS)
                                                  : ((blockSize / memory) * writable + writable) * 0.5;
            m_writableRows = RowBlockDetail::LimitRows(target);
        }
        else
        {
            QUARN_ASSERT(writable > io_other.m_numRows);
            m_writableRows = writable;
        }
        if (m_columnTypes.empty())
        {
            m_columnTypes = io_other.m_columnTypes;
        }
    }

    // Empties the block but keeps m_dataBlock with its old bytes; AppendRow clears the indicators
    // of each new raw row. A compressed block must have handed its encoder on before.
    void RowBlock::Reset()
    {
        m_numRows = 0;
        m_startRowNum = 0;
        m_isAppendable = true;
        m_packedBytes = 0;
        m_isWritingRow = false;
        m_cursorRow = RowBlockDetail::NO_CURRENT_ROW;
        if (!m_properties->UseCompression())
        {
            m_currentRowOffset = 0;
            m_currentRowIndex = RowBlockDetail::NO_CURRENT_ROW;
            return;
        }
        QUARN_ASSERT(nullptr == m_enplait);
        m_writableRows = 0;
        m_readMemory = 0.0;
        // Swapping with an empty vector gives the memory back, whereas clear would keep the
        // capacity.
        std::vector<quarn_uint8>().swap(m_compPlaitData);
        std::vector<Plait::plait_cell>().swap(m_plaitDataMap);
        Plait::deplait_free(m_deplait);
        m_deplait = nullptr;
    }

    // Only the pointer is stored, so the properties must outlive their use here. The column count
    // has to match because m_writtenColumns was sized by it, the block size because m_dataBlock
    // may be allocated already, and the compression setting because it decides which fields are in
    // use.
    void RowBlock::SetProperties(RowBlockProperties* in_properties)
    {
        QUARN_ASSERT((nullptr != in_properties) && (in_properties->GetColumnCount() == m_properties->GetColumnCount()) &&
                     (in_properties->GetMaxBlockSize() == m_properties->GetMaxBlockSize()) &&
                     (in_properties->UseCompression() == m_properties->UseCompression()));
        m_properties = in_properties;
    }
}
}
