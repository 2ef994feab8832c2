// ETHeapTable: the bounded heap fill, the sort of the kept rows and the
// forward reads over them.
#include "SQLEngine/ETree/TemporaryTable/ETHeapTable.h"

#include <algorithm>
#include <string>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/TemporaryTable/MoveRowCursor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortSupport.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace ETHeapTableDetail
{
    constexpr quarn_int32 DIR_FIRST = 0;
    constexpr quarn_int32 DIR_RELATIVE = 6;

    /// Orders row slots as the row comparator does over raw rows.
    struct SlotLess
    {
        const ETRowComparator* m_comparator;
        bool operator()(const quarn_uint8* in_left, const quarn_uint8* in_right) const
        {
            return (*m_comparator)(in_left, in_right);
        }
    };
}

    ETHeapTable::ETHeapTable(DSI::IColumns* in_columns, DSIExtEngineServices* in_provider,
                             const ETSortSpecs& in_sortSpecs, quarn_uint32 in_nullCollation,
                             ETRelationalExpr* in_source, quarn_uint32 in_heapSize, bool in_isExactCount,
                             const DSI::RowProperties& in_rowProperties, DSIExtDataEngineContext* in_context) :
        m_heapSize(in_heapSize),
        m_size(0),
        m_isExactCount(in_isExactCount),
        m_columns(in_columns),
        m_keySet(MakeKeySet(in_sortSpecs, in_columns, in_provider, in_nullCollation)),
        m_rowProperties(in_rowProperties),
        m_rowComparator(&m_rowProperties),
        m_srcRelExpr(in_source),
        m_rowLength(in_rowProperties.GetMaxRowSize()),
        m_context(in_context),
        m_isStarted(false),
        m_currentRow(0)
    {
        QUARN_ASSERT(m_srcRelExpr);
        QUARN_ASSERT(!m_rowProperties.UseCompression());
        // One allocation for every slot: N kept rows and the one being read.
        m_rowBuffer.Reset(new quarn_uint8[(static_cast<quarn_uint64>(m_heapSize) + 1) * m_rowLength]);
        m_rowComparator.SetKeySet(m_keySet.Get());
    }

    ETHeapTable::~ETHeapTable() = default;

    Support::AutoPtr<ETKeySet> ETHeapTable::MakeKeySet(const ETSortSpecs& in_sortSpecs, DSI::IColumns* in_columns,
                                                      DSIExtEngineServices* in_provider,
                                                      quarn_uint32 in_nullCollation)
    {
        QUARN_ASSERT(!in_sortSpecs.empty());
        QUARN_ASSERT(in_columns);
        std::vector<ETColumnKeyInfo> keys;
        keys.reserve(in_sortSpecs.size());
        for (const AESortSpec& spec : in_sortSpecs)
        {
            DSI::IColumn* column = in_columns->GetColumn(spec.m_column);
            QUARN_ASSERT(column);
            keys.emplace_back(spec.m_column, column->GetMetadata(), column->GetCollation(), spec.m_isAscending);
        }
        return Support::MakeAutoPtr<ETKeySet>(keys, in_provider, in_nullCollation);
    }

    quarn_unsigned_native ETHeapTable::BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*)
    {
        QR_THROW_INVALID_OPERATION("BulkFetch");
    }

    void ETHeapTable::CloseCursor()
    {
        m_size = 0;
        m_isStarted = false;
        m_currentRow = 0;
    }

    bool ETHeapTable::SetDataNeeded(quarn_uint16, bool) { QR_THROW_INVALID_OPERATION("SetDataNeeded"); }

    bool ETHeapTable::GetDataNeeded(quarn_uint16) { QR_THROW_INVALID_OPERATION("GetDataNeeded"); }

    bool ETHeapTable::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                   quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(io_data);
        if (in_column >= m_rowProperties.GetColumnCount())
        {
            QUARN_THROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"SwapInvalidColumnNum")));
        }
        QUARN_ASSERT(m_isStarted && (m_currentRow < m_size));
        quarn_uint32 length = 0;
        const quarn_uint8* cell = m_rowProperties.RetrieveData(in_column, m_rows[m_currentRow], length);
        return m_rowProperties.WriteSqlData(in_column, cell, length, io_data, in_offset,
                                            static_cast<quarn_signed_native>(in_maxSize));
    }

    void ETHeapTable::SetCursorType(quarn_int32 in_cursorType) { QUARN_ASSERT(DSI::DSI_FORWARD_ONLY == in_cursorType); }

    bool ETHeapTable::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        quarn_int32 direction = in_direction;
        quarn_int64 offset = static_cast<quarn_int64>(in_offset);
        if (!m_isStarted)
        {
            m_isStarted = true;
            m_currentRow = 0;
            if (DSI::DSI_DIR_NEXT == direction)
            {
                direction = ETHeapTableDetail::DIR_FIRST;
            }
            else if (ETHeapTableDetail::DIR_RELATIVE == direction)
            {
                offset -= 1;
            }
        }
        return DSI::MoveRowCursor(direction, offset, m_size, m_currentRow);
    }

    void ETHeapTable::AppendRow()
    {
        QUARN_THROW(DSI::DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"FuncNotSupported")));
    }

    bool ETHeapTable::WriteData(quarn_uint16, Support::SqlData*, quarn_int32) { QR_THROW_INVALID_OPERATION("WriteData"); }

    void ETHeapTable::Rewind()
    {
        m_isStarted = false;
        m_currentRow = 0;
    }

    quarn_uint64 ETHeapTable::GetCurrentRow() const
    {
        QUARN_ASSERT(m_currentRow < m_size);
        return m_currentRow;
    }

    bool ETHeapTable::MoveSource()
    {
        if (nullptr != m_cancelFlag)
        {
            CheckAndThrowIfCanceled(*m_cancelFlag);
        }
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        return m_srcRelExpr->Move(next);
    }

    void ETHeapTable::ReadSourceRow(quarn_uint8* io_slot, quarn_uint16 in_first, quarn_uint16 in_end)
    {
        // Every cell is written: a slot reused after a dropped row keeps nothing of it.
        for (quarn_uint16 column = in_first; column < in_end; ++column)
        {
            Support::SqlData* value = m_scratch[column].Get();
            ReadWholeCell(*m_srcRelExpr, column, value);
            if (value->IsNull())
            {
                m_rowProperties.WriteData(column, nullptr, 0, io_slot);
            }
            else
            {
                m_rowProperties.WriteData(column, value->GetBuffer(), value->GetLength(), io_slot);
            }
        }
    }

    void ETHeapTable::RetrieveAndSort()
    {
        QUARN_ASSERT(m_srcRelExpr->IsOpen());
        m_rows.clear();
        m_size = 0;
        quarn_uint64 reported = 0;
        if ((0 == m_heapSize) || (m_srcRelExpr->GetRowCount(reported) && (0 == reported)))
        {
            return;
        }
        const quarn_uint16 count = m_columns->GetColumnCount();
        Support::SqlDataFactory factory;
        m_scratch.clear();
        for (quarn_uint16 column = 0; column < count; ++column)
        {
            Support::SqlTypeMetadata* type = m_columns->GetColumn(column)->GetMetadata();
            // The wrapper never chooses a heap table for long data.
            QUARN_ASSERT(!type->IsLOBType());
            m_scratch.push_back(factory.CreateNewSqlData(type));
        }

        m_rows.reserve(m_heapSize);
        quarn_uint8* slots = m_rowBuffer.Get();
        while ((m_rows.size() < m_heapSize) && MoveSource())
        {
            quarn_uint8* slot = slots + m_rows.size() * m_rowLength;
            ReadSourceRow(slot, 0, count);
            m_rows.push_back(slot);
        }
        if (m_isExactCount && (m_rows.size() < m_heapSize))
        {
            try
            {
                QUARN_LOG_WARNING(DSI::DSIDriverSingleton::GetDriverLog(), "Quarn::SQLEngine", "ETHeapTable",
                                  "RetrieveAndSort", "Expecting %u rows, but only get %u rows.", m_heapSize,
                                  static_cast<quarn_uint32>(m_rows.size()));
            }
            catch (...)
            {
            }
        }

        const ETHeapTableDetail::SlotLess less{&m_rowComparator};
        if ((m_rows.size() < m_heapSize) || !MoveSource())
        {
            std::sort(m_rows.begin(), m_rows.end(), less);
        }
        else
        {
            if (m_isExactCount)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_MAX_ROW_SIZE_EXCEEDED,
                                             Support::LocalizableStringVecBuilder()
                                                 .AddParameter(quarn_wstring(std::to_string(m_heapSize)))
                                                 .GetParameters()));
            }
            // The kept rows form a heap whose top sorts last; the spare slot
            // takes each further row.
            std::make_heap(m_rows.begin(), m_rows.end(), less);
            quarn_uint8* receiving = slots + static_cast<quarn_uint64>(m_heapSize) * m_rowLength;
            // The columns up to the last key decide whether a row is kept;
            // the others are read only for a row that is.
            quarn_uint16 keyEnd = 0;
            for (const ETColumnKey& key : m_keySet->GetKeys())
            {
                keyEnd = std::max<quarn_uint16>(keyEnd, static_cast<quarn_uint16>(key.m_column + 1));
            }
            do
            {
                ReadSourceRow(receiving, 0, keyEnd);
                if (less(m_rows.front(), receiving))
                {
                    continue;
                }
                ReadSourceRow(receiving, keyEnd, count);
                std::pop_heap(m_rows.begin(), m_rows.end(), less);
                quarn_uint8* leaving = m_rows.back();
                m_rows.back() = receiving;
                std::push_heap(m_rows.begin(), m_rows.end(), less);
                receiving = leaving;
            } while (MoveSource());
            std::sort_heap(m_rows.begin(), m_rows.end(), less);
        }
        m_size = static_cast<quarn_uint32>(m_rows.size());
        m_scratch.clear();
    }
}
}
