// The in-memory temporary table: rows of copied cells.
#include "SQLEngine/ETree/ETMemoryTemporaryTable.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "DSI/ICollation.h"
#include "DSI/DSIColumn.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/ETRelationalRetriever.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        enum MoveDirection : quarn_int32
        {
            MOVE_FIRST = 0,
            MOVE_LAST = 1,
            MOVE_NEXT = 2,
            MOVE_PRIOR = 3,
            MOVE_ABSOLUTE = 4
        };

        bool IsByteSized(const Support::SqlTypeMetadata* in_metadata)
        {
            return in_metadata->IsCharacterType() || in_metadata->IsBinaryType();
        }
    }

    ETMemoryTemporaryTable::ETMemoryTemporaryTable(DSI::IColumns* in_columns, bool in_compress,
                                                   quarn_uint32 in_blockSizeHint,
                                                   DSI::IMemoryContext* in_memoryContext) :
        m_columns(in_columns), m_columnCount(0), m_reservation(in_memoryContext), m_compress(in_compress),
        m_blockSizeHint(in_blockSizeHint)
    {
        QUARN_ASSERT(in_columns);
        m_columnCount = in_columns->GetColumnCount();
    }

    ETMemoryTemporaryTable::~ETMemoryTemporaryTable() = default;

    void ETMemoryTemporaryTable::AppendRow()
    {
        m_reservation.Take(sizeof(Row) + sizeof(Cell) * m_columnCount);
        m_rows.emplace_back(m_columnCount);
    }

    bool ETMemoryTemporaryTable::WriteData(quarn_uint16 in_column, const Support::SqlData* in_data,
                                           quarn_int64 in_offset)
    {
        QUARN_ASSERT(in_data);
        QUARN_ASSERT(in_column < m_columnCount);
        QUARN_ASSERT(0 <= in_offset);
        if (m_rows.empty())
        {
            QR_THROW_INVALID_OPERATION("WriteData");
        }
        Cell& cell = m_rows.back()[in_column];
        if (in_data->IsNull())
        {
            cell.m_isNull = true;
            cell.m_bytes.clear();
            return false;
        }
        const char* bytes = static_cast<const char*>(in_data->GetBuffer());
        const quarn_uint64 grown = static_cast<quarn_uint64>(in_offset) + in_data->GetLength();
        if (grown > cell.m_bytes.size())
        {
            m_reservation.Take(grown - cell.m_bytes.size());
        }
        cell.m_isNull = false;
        cell.m_bytes.resize(std::min<quarn_uint64>(cell.m_bytes.size(), static_cast<quarn_uint64>(in_offset)));
        cell.m_bytes.resize(static_cast<size_t>(in_offset), '\0');
        cell.m_bytes.append(bytes, in_data->GetLength());

        DSI::IColumn* column = m_columns->GetColumn(in_column);
        Support::SqlTypeMetadata* metadata = column->GetMetadata();
        if (IsByteSized(metadata) && !metadata->IsLOBType())
        {
            const quarn_unsigned_native size = column->GetColumnSize();
            if ((0 < size) && (size < cell.m_bytes.size()))
            {
                cell.m_bytes.resize(size);
                return true;
            }
        }
        return false;
    }

    bool ETMemoryTemporaryTable::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        const quarn_signed_native count = static_cast<quarn_signed_native>(m_rows.size());
        switch (in_direction)
        {
            case MOVE_FIRST: m_cursor = 0; break;
            case MOVE_LAST: m_cursor = count - 1; break;
            case MOVE_NEXT: m_cursor = std::min(m_cursor + 1, count); break;
            case MOVE_PRIOR: m_cursor = std::max<quarn_signed_native>(m_cursor - 1, -1); break;
            case MOVE_ABSOLUTE: m_cursor = std::max<quarn_signed_native>(std::min(in_offset, count), -1); break;
            default: QR_THROW_INVALID_ARGUMENT();
        }
        if (count <= m_cursor)
        {
            m_cursor = count;
        }
        return IsOnRow();
    }

    bool ETMemoryTemporaryTable::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) const
    {
        QUARN_ASSERT(in_column < m_columnCount);
        if (!IsOnRow())
        {
            QR_THROW_INVALID_OPERATION("RetrieveData");
        }
        const Cell& cell = m_rows[static_cast<size_t>(m_cursor)][in_column];
        if (cell.m_isNull)
        {
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        return io_request.SatisfyWith(cell.m_bytes.data(), static_cast<quarn_uint32>(cell.m_bytes.size()));
    }

    quarn_uint64 ETMemoryTemporaryTable::GetCurrentRow() const
    {
        return IsOnRow() ? static_cast<quarn_uint64>(m_cursor) : m_rows.size();
    }

    void ETMemoryTemporaryTable::CloseCursor()
    {
        m_rows.clear();
        m_rows.shrink_to_fit();
        m_reservation.Clear();
        m_cursor = -1;
    }
}
}
