// ETQueryResult: the result sets of every parameter set of one execution.
#include "SQLEngine/Results/ETQueryResult.h"

#include <limits>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The result sets coalesced into one result must read alike.
    void ValidateMetadataEqual(DSI::IColumns* in_first, DSI::IColumns* in_next)
    {
        const quarn_uint16 count = in_first->GetColumnCount();
        if (count != in_next->GetColumnCount())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            if (!ETMaterializerUtils::TypesMatch(in_first->GetColumn(i)->GetMetadata(),
                                                 in_next->GetColumn(i)->GetMetadata(), false))
            {
                QR_THROW_INVALID_ARGUMENT();
            }
        }
    }
}

    ETQueryResult::~ETQueryResult() = default;

    void ETQueryResult::AddResult(Support::AutoPtr<ETResultSet> in_resultSet, quarn_uint32 in_paramSet)
    {
        if (in_resultSet.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Each result set of the list is a result of its own with a 16-bit
        // count; coalesced they make one result, which has no such bound.
        if (!m_coalesce && (m_results.size() >= MAX_RESULT_SETS))
        {
            QR_THROW_INVALID_OPERATION("AddResult");
        }
        // A result set of its own is described by itself: a later set's
        // value may give a column another type (more digits, a longer text)
        // than the first set's, as its own execution would.
        if (m_coalesce && !m_results.empty())
        {
            ValidateMetadataEqual(m_results.front().m_resultSet->GetSelectColumns(), in_resultSet->GetSelectColumns());
        }
        m_results.push_back(Entry{std::move(in_resultSet), in_paramSet});
    }

    void ETQueryResult::ReadFirstRow()
    {
        if (!m_results.empty())
        {
            m_results.front().m_resultSet->ReadFirstRow();
        }
    }

    void ETQueryResult::MoveInto(Support::AutoPtr<ETQueryResult> in_result, DSI::DSIResults& io_results)
    {
        QUARN_ASSERT(!in_result.IsNull());
        if (in_result->m_coalesce)
        {
            if (in_result->m_results.empty())
            {
                return;
            }
            const quarn_uint32 paramSet = (1 == in_result->m_results.size()) ? in_result->m_results[0].m_paramSet : 0;
            io_results.AddResult(Support::AutoPtr<DSI::IResult>(static_cast<ETResult*>(in_result.Detach())), paramSet);
            return;
        }
        for (Entry& entry : in_result->m_results)
        {
            io_results.AddResult(std::move(entry.m_resultSet), entry.m_paramSet);
        }
        in_result->m_results.clear();
    }

    DSI::IResult* ETQueryResult::GetCurrentResult()
    {
        if (m_results.empty())
        {
            return nullptr;
        }
        if (m_coalesce)
        {
            return (0 == m_index) ? static_cast<ETResult*>(this) : nullptr;
        }
        return (m_index < m_results.size()) ? m_results[m_index].m_resultSet.Get() : nullptr;
    }

    bool ETQueryResult::GetCurrentResultParamSet(quarn_uint32& out_paramSet)
    {
        out_paramSet = 0;
        if (m_results.empty())
        {
            return false;
        }
        if (m_coalesce)
        {
            if (1 == m_results.size())
            {
                out_paramSet = m_results[0].m_paramSet;
            }
        }
        else if (m_index < m_results.size())
        {
            out_paramSet = m_results[m_index].m_paramSet;
        }
        return 0 != out_paramSet;
    }

    quarn_uint16 ETQueryResult::GetCount()
    {
        if (m_results.empty())
        {
            return 0;
        }
        return m_coalesce ? 1 : static_cast<quarn_uint16>(m_results.size());
    }

    bool ETQueryResult::MoveToNextResult()
    {
        const quarn_uint16 count = GetCount();
        if (m_index >= count)
        {
            return false;
        }
        ++m_index;
        return m_index < count;
    }

    void ETQueryResult::SetCursorType(quarn_int32 in_cursorType)
    {
        QUARN_ASSERT(m_coalesce);
        QUARN_ASSERT(DSI::DSI_FORWARD_ONLY == in_cursorType);
        QUARN_ASSERT(!m_results.empty());
        m_results.front().m_resultSet->SetCursorType(DSI::DSI_FORWARD_ONLY);
    }

    bool ETQueryResult::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        QUARN_ASSERT(m_coalesce);
        QUARN_ASSERT(DSI::DSI_DIR_NEXT == in_direction);
        while (m_index < m_results.size())
        {
            ETResultSet* current = m_results[m_index].m_resultSet.Get();
            if (current->Move(in_direction, in_offset))
            {
                return true;
            }
            // At most one tree is open: the exhausted one closes first.
            current->CloseCursor();
            ++m_index;
            if (m_index < m_results.size())
            {
                m_results[m_index].m_resultSet->SetCursorType(DSI::DSI_FORWARD_ONLY);
            }
        }
        return false;
    }

    quarn_int64 ETQueryResult::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                            quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(m_coalesce);
        QUARN_ASSERT(m_index < m_results.size());
        return m_results[m_index].m_resultSet->RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }

    bool ETQueryResult::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                     quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(m_coalesce);
        QUARN_ASSERT(m_index < m_results.size());
        return m_results[m_index].m_resultSet->RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }

    void ETQueryResult::MarkCell(const void* in_cellMark)
    {
        QUARN_ASSERT(m_coalesce);
        QUARN_ASSERT(m_index < m_results.size());
        m_results[m_index].m_resultSet->MarkCell(in_cellMark);
    }

    void ETQueryResult::CloseCursor()
    {
        QUARN_ASSERT(m_coalesce);
        for (Entry& entry : m_results)
        {
            entry.m_resultSet->CloseCursor();
        }
    }

    bool ETQueryResult::HasRowCount()
    {
        QUARN_ASSERT(m_coalesce);
        for (Entry& entry : m_results)
        {
            if (!entry.m_resultSet->HasRowCount())
            {
                return false;
            }
        }
        return true;
    }

    bool ETQueryResult::TryGetRowCount(quarn_uint64& out_rowCount)
    {
        QUARN_ASSERT(m_coalesce);
        quarn_uint64 total = 0;
        for (Entry& entry : m_results)
        {
            quarn_uint64 count = 0;
            if (!entry.m_resultSet->TryGetRowCount(count) || (count > std::numeric_limits<quarn_uint64>::max() - total))
            {
                return false;
            }
            total += count;
        }
        out_rowCount = total;
        return true;
    }

    DSI::IColumns* ETQueryResult::GetSelectColumns()
    {
        QUARN_ASSERT(m_coalesce);
        QUARN_ASSERT(!m_results.empty());
        return m_results.front().m_resultSet->GetSelectColumns();
    }

    bool ETQueryResult::GetDataNeeded(quarn_uint16)
    {
        QUARN_ASSERT(m_coalesce);
        QUARN_ASSERT(!m_results.empty());
        return true;
    }

    bool ETQueryResult::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
    {
        QUARN_ASSERT(m_coalesce);
        for (Entry& entry : m_results)
        {
            entry.m_resultSet->SetDataNeeded(in_column, in_needed);
        }
        return true;
    }

    void ETQueryResult::SetFetchRowsetSize(quarn_unsigned_native in_rowsetSize)
    {
        QUARN_ASSERT(m_coalesce);
        for (Entry& entry : m_results)
        {
            entry.m_resultSet->SetFetchRowsetSize(in_rowsetSize);
        }
    }
}
}
