// ETRowCacheStore: a relation's rows as typed copies in memory.
#include "SQLEngine/ETree/ETRowCacheStore.h"

#include <limits>

#include "DSI/DSIColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// Long values are read from the operand in pieces of this size.
        constexpr quarn_int64 ROW_STORE_PIECE = 65536;

        /// The bytes a string keeps inside itself (its short-text buffer).
        const quarn_uint64 SHORT_TEXT_CAPACITY = std::string().capacity();

        bool IsVariableLength(const Support::SqlTypeMetadata* in_type)
        {
            return in_type->IsCharacterType() || in_type->IsWideCharacterType() || in_type->IsBinaryType();
        }
    }

    ETRowCacheStore::ETRowCacheStore(DSI::IColumns* in_columns, DSI::IMemoryContext* in_memoryContext,
                                     DSI::MemoryManager* in_memoryManager) :
        m_columns(in_columns), m_columnCount(0), m_rowCount(0), m_cursor(-1),
        m_reservation(in_memoryContext, in_memoryManager)
    {
        if (nullptr == m_columns)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_columnCount = m_columns->GetColumnCount();
    }

    void ETRowCacheStore::Fill(ETRelationalExpr* in_operand, const std::atomic<bool>* in_isCanceled)
    {
        Fill(in_operand, {}, std::numeric_limits<quarn_uint64>::max(), in_isCanceled);
    }

    bool ETRowCacheStore::Fill(ETRelationalExpr* in_operand,
                               const std::vector<quarn_uint16>& in_sourceColumns,
                               quarn_uint64 in_maxRows,
                               const std::atomic<bool>* in_isCanceled)
    {
        QUARN_ASSERT(in_operand);
        QUARN_ASSERT(in_operand->IsOpen());
        QUARN_ASSERT(in_sourceColumns.empty() || (in_sourceColumns.size() == m_columnCount));
        if (m_requests.empty())
        {
            m_requests.reserve(m_columnCount);
            for (quarn_uint16 column = 0; column < m_columnCount; ++column)
            {
                m_requests.emplace_back(m_columns->GetColumn(column)->GetMetadata(), false);
            }
        }
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        for (quarn_uint64 added = 0; added < in_maxRows; ++added)
        {
            if (nullptr != in_isCanceled)
            {
                CheckAndThrowIfCanceled(*in_isCanceled);
            }
            if (!in_operand->Move(next))
            {
                return false;
            }
            for (quarn_uint16 column = 0; column < m_columnCount; ++column)
            {
                const quarn_uint16 source = in_sourceColumns.empty() ? column : in_sourceColumns[column];
                ETDataRequest& request = m_requests[column];
                Support::SqlData* data = request.GetSqlData();
                Cell cell;
                if (!IsVariableLength(data->GetMetadata()))
                {
                    request.SetOffset(0);
                    request.SetMaxSize(-1);
                    data->SetNull(false);
                    in_operand->RetrieveData(source, request);
                    cell.m_isNull = data->IsNull();
                    if (!cell.m_isNull)
                    {
                        cell.m_bytes.assign(static_cast<const char*>(data->GetBuffer()), data->GetLength());
                    }
                }
                else
                {
                    // Character and binary values whole, a piece at a time.
                    quarn_int64 offset = 0;
                    bool more = true;
                    while (more)
                    {
                        request.SetOffset(offset);
                        request.SetMaxSize(ROW_STORE_PIECE);
                        data->SetNull(false);
                        more = in_operand->RetrieveData(source, request);
                        if (data->IsNull())
                        {
                            cell.m_isNull = true;
                            break;
                        }
                        cell.m_isNull = false;
                        cell.m_bytes.append(static_cast<const char*>(data->GetBuffer()), data->GetLength());
                        if (0 == data->GetLength())
                        {
                            break;
                        }
                        offset += data->GetLength();
                    }
                }
                try
                {
                    // A long value's bytes live beside the cell.
                    const quarn_uint64 outside = (cell.m_bytes.capacity() > SHORT_TEXT_CAPACITY) ? cell.m_bytes.capacity() : 0;
                    m_reservation.Take(sizeof(Cell) + outside);
                    m_cells.push_back(std::move(cell));
                }
                catch (...)
                {
                    // The budget refused: the rows read before this one stay whole.
                    m_cells.resize(static_cast<size_t>(m_rowCount) * m_columnCount);
                    throw;
                }
            }
            ++m_rowCount;
        }
        return true;
    }

    bool ETRowCacheStore::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        const quarn_signed_native rows = static_cast<quarn_signed_native>(m_rowCount);
        switch (in_direction)
        {
            case 0:
                m_cursor = 0;
                break;
            case 4:
                m_cursor = (in_offset < 0) ? rows : in_offset;
                break;
            default:
                m_cursor += (in_offset <= 0) ? 1 : in_offset;
                break;
        }
        if (m_cursor > rows)
        {
            m_cursor = rows;
        }
        return (m_cursor >= 0) && (m_cursor < rows);
    }

    bool ETRowCacheStore::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) const
    {
        if ((m_cursor < 0) || (static_cast<quarn_uint64>(m_cursor) >= m_rowCount) || (in_column >= m_columnCount))
        {
            QR_THROW_INVALID_OPERATION("RetrieveData");
        }
        const Cell& cell = m_cells[static_cast<size_t>(m_cursor) * m_columnCount + in_column];
        if (cell.m_isNull)
        {
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        static const char s_empty = 0;
        return io_request.SatisfyWith(cell.m_bytes.empty() ? &s_empty : cell.m_bytes.data(),
                                      static_cast<quarn_uint32>(cell.m_bytes.size()));
    }

    void ETRowCacheStore::Clear()
    {
        m_cells.clear();
        m_cells.shrink_to_fit();
        m_reservation.Clear();
        m_rowCount = 0;
        m_cursor = -1;
    }
}
}
