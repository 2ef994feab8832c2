// ETDistinctMove: one row per group of equal consecutive rows.
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortSupport.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    const quarn_int32 DISTINCT_DIR_PRIOR = 3;
    // DoMove accepts a relative move only with offset 1, where it means the same as a move to the
    // next row.
    const quarn_int32 DISTINCT_DIR_RELATIVE = 6;

    // The cells are raw pointers that InitCache detached from their smart pointers, so the row
    // owns them, and clearing the vector without the deletes would leak them.
    void DeleteCells(ETRowComparator::Row& io_values)
    {
        for (Support::SqlData* cell : io_values)
        {
            delete cell;
        }
        io_values.clear();
    }
}

    // Takes over the operand and the key columns. in_keyColumnNums names, in the same order as
    // in_keyColumns, the operand column each key is read from. The argument checks come before
    // InitCache and InitRowComparator because both read m_distinctCols.
    ETDistinctMove::ETDistinctMove(Support::AutoPtr<ETRelationalExpr> in_operand,
                                   Support::AutoPtr<DSI::IColumns> in_keyColumns,
                                   const std::vector<quarn_uint16>& in_keyColumnNums,
                                   DSIExtDataEngineContext* in_context,
                                   bool in_guaranteedNoLOB) :
        m_operand(std::move(in_operand)),
        m_distinctCols(std::move(in_keyColumns)),
        m_distinctColNums(in_keyColumnNums),
        m_guaranteedNoLOB(in_guaranteedNoLOB)
    {
        if (m_operand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        if (m_distinctCols.IsNull() || (0 == m_distinctCols->GetColumnCount()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        InitCache();
        InitRowComparator(in_context);
    }

    ETDistinctMove::~ETDistinctMove()
    {
        DeleteCells(m_cacheA.m_values);
        DeleteCells(m_cacheB.m_values);
    }

    // Gives both caches one cell per key, typed from the key column's metadata, so that two
    // neighbouring rows can be held at once and compared. Also builds the lookup that tells
    // RetrieveData which operand columns are answered from a cache.
    void ETDistinctMove::InitCache()
    {
        QUARN_ASSERT(!m_distinctCols.IsNull());
        QUARN_ASSERT(m_distinctCols->GetColumnCount() == m_distinctColNums.size());
        Support::SqlDataFactory factory;
        for (RowCache* cache : {&m_cacheA, &m_cacheB})
        {
            cache->m_rowNum.reset();
            for (quarn_uint16 key = 0; key < m_distinctColNums.size(); ++key)
            {
                cache->m_values.push_back(
                    factory.CreateNewSqlData(m_distinctCols->GetColumn(key)->GetMetadata()).Detach());
            }
        }
        // m_keyPositions maps an operand column to its key position, with -1 for a column that is
        // no key. For key columns 4, 1, 4 it becomes -1, 1, -1, -1, 0: the second 4 is a
        // duplicate, and the first position is kept.
        for (quarn_uint16 key = 0; key < m_distinctColNums.size(); ++key)
        {
            const quarn_uint16 column = m_distinctColNums[key];
            if (m_keyPositions.size() <= column)
            {
                m_keyPositions.resize(static_cast<size_t>(column) + 1, -1);
            }
            if (m_keyPositions[column] < 0)
            {
                m_keyPositions[column] = key;
            }
        }
    }

    void ETDistinctMove::InitRowComparator(DSIExtDataEngineContext* in_context)
    {
        QUARN_ASSERT(m_distinctCols->GetColumnCount() == m_distinctColNums.size());
        std::vector<ETColumnKeyInfo> keys;
        for (quarn_uint16 key = 0; key < m_distinctColNums.size(); ++key)
        {
            DSI::IColumn* column = m_distinctCols->GetColumn(key);
            // The key is numbered by its place in the cache row, not by its operand column,
            // because the comparator is given cache rows.
            keys.emplace_back(key, column->GetMetadata(), column->GetCollation(), true);
        }
        // m_keySet stays a member because the comparator receives only a plain pointer to it.
        m_keySet = Support::MakeAutoPtr<ETKeySet>(
            keys, (nullptr == in_context) ? nullptr : in_context->GetEngineServices(), GetNullCollation(in_context));
        m_comparator.SetKeySet(m_keySet.Get());
    }

    void ETDistinctMove::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitDistinctMove(this);
    }

    ETNode* ETDistinctMove::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    // Puts the row state back to before the first row, while the cells keep their old values. Both
    // row numbers must go: counting restarts at 0, and a stale number equal to m_currRow would
    // make DoMove take old cells for a row already read.
    void ETDistinctMove::Forget()
    {
        m_currRow.reset();
        m_rowListenerCounter.reset();
        m_cacheA.m_rowNum.reset();
        m_cacheB.m_rowNum.reset();
        m_groupSize = 0;
        m_toggle = false;
        m_hasMoreRows = true;
    }

    void ETDistinctMove::Open(const Context& in_context)
    {
        m_operand->Open(Context::ForCursorType(in_context.GetCursorType()));
        Forget();
    }

    void ETDistinctMove::Close()
    {
        m_operand->Close();
        Forget();
    }

    void ETDistinctMove::Reset()
    {
        m_operand->Reset();
        Forget();
    }

    void ETDistinctMove::SetRowListener(ETRowListener* in_rowListener)
    {
        QUARN_ASSERT(in_rowListener);
        m_rowListener = in_rowListener;
    }

    void ETDistinctMove::GotoBookmark(const quarn_uint8*)
    {
        QR_THROW_INVALID_OPERATION("ETDistinctMove::GotoBookmark");
    }

    // Copies the keys of the operand's current row into the cache in use and stamps it with
    // m_currRow. The caller must have advanced m_currRow first, since DoMove later trusts the
    // stamp to decide whether a row still has to be read.
    void ETDistinctMove::FetchCurrentRowIntoCache()
    {
        RowCache& cache = CurrentCache();
        for (quarn_uint16 key = 0; key < m_distinctColNums.size(); ++key)
        {
            ReadWholeCell(*m_operand, m_distinctColNums[key], cache.m_values[key]);
        }
        QUARN_ASSERT(m_currRow.has_value());
        cache.m_rowNum = m_currRow;
    }

    // Reached only when m_guaranteedNoLOB is false, so in that mode the operand must be able to
    // move backwards.
    void ETDistinctMove::MoveOperandBack()
    {
        ETMoveRequest back;
        back.m_direction = DISTINCT_DIR_PRIOR;
        back.m_offset = 0;
        m_operand->Move(back);
    }

    // Consumes one whole group per call and reads one row ahead to find its end. For keys 5, 5, 7
    // the first call puts row 0 in cache A, row 1 in B and row 2 in A, sees 7 differ from 5, and
    // ends on B with a group of 2. The second call starts with row 2 and returns a group of 1; the
    // third returns false.
    bool ETDistinctMove::DoMove(const ETMoveRequest& in_request)
    {
        const bool isNext = (DSI::DSI_DIR_NEXT == in_request.m_direction) ||
                            ((DISTINCT_DIR_RELATIVE == in_request.m_direction) && (1 == in_request.m_offset));
        if (!isNext)
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        if (!m_hasMoreRows)
        {
            return false;
        }
        m_groupSize = 0;
        for (;;)
        {
            // Switching caches for each row keeps the previous row's keys intact for the
            // comparison below.
            m_toggle = !m_toggle;
            RowCache& cache = CurrentCache();
            // A cache already stamped with m_currRow holds the row that ended the last group, so
            // it is used without moving the operand. After a step back the numbers differ, and the
            // row is read again.
            if (!(m_currRow.has_value() && (cache.m_rowNum == m_currRow)))
            {
                if (!m_operand->Move(in_request))
                {
                    m_hasMoreRows = false;
                    // With an empty operand no row was counted, and there is none to go back to.
                    if (!m_guaranteedNoLOB && (0 < m_groupSize))
                    {
                        // The last group's other columns are read from its
                        // last row, not from past the operand's end.
                        MoveOperandBack();
                    }
                    break;
                }
                m_currRow = m_currRow.has_value() ? (*m_currRow + 1) : 0;
                FetchCurrentRowIntoCache();
            }
            m_hasMoreRows = true;
            if (0 < m_groupSize)
            {
                RowCache& previous = m_toggle ? m_cacheB : m_cacheA;
                if (!m_comparator.Equal(previous.m_values, cache.m_values))
                {
                    // This row opens the next group and stays in its cache.
                    if (!m_guaranteedNoLOB)
                    {
                        QUARN_ASSERT(m_currRow.has_value());
                        // Cannot drop below zero: the group already holds a row, so this one is at
                        // least row 1.
                        m_currRow = *m_currRow - 1;
                        MoveOperandBack();
                    }
                    break;
                }
            }
            ++m_groupSize;
            // Runs on across groups, unlike m_groupSize. It is raised before OnRow, so a listener
            // that calls RetrieveData finds it equal to m_currRow.
            m_rowListenerCounter = m_rowListenerCounter.has_value() ? (*m_rowListenerCounter + 1) : 0;
            if (nullptr != m_rowListener)
            {
                m_rowListener->OnRow();
            }
        }
        // The loop leaves m_toggle on the cache after the last counted row. Switching back makes
        // RetrieveData answer from the group just finished.
        m_toggle = !m_toggle;
        return 0 < m_groupSize;
    }

    bool ETDistinctMove::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        if ((in_column < m_keyPositions.size()) && (0 <= m_keyPositions[in_column]))
        {
            RowCache& cache = CurrentCache();
            QUARN_ASSERT(cache.m_rowNum.has_value());
            return DeliverCell(cache.m_values[static_cast<size_t>(m_keyPositions[in_column])], io_request);
        }
        // A column that is no key comes from the operand itself, which must therefore stand on the
        // last counted row. Stepping back in DoMove ensures this when a new group has been met;
        // without the step m_currRow is one ahead.
        QUARN_ASSERT(m_rowListenerCounter.has_value() && m_currRow.has_value() && (m_rowListenerCounter == m_currRow));
        return m_operand->RetrieveData(in_column, io_request);
    }
}
}
