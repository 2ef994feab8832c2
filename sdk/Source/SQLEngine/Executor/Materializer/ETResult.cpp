// ETResult, ETResultSet and ETQueryResult.
#include "SQLEngine/Materializer/ETResult.h"

#include <limits>

#include "DSI/DSIColumn.h"
#include "DSI/DSIException.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/DSIResults.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AEQuery.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETDataRequest.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/ETree/ETMemoryManager.h"
#include "SQLEngine/ETree/ETQuery.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    quarn_unsigned_native ETResult::BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*)
    {
        QR_THROW_INVALID_OPERATION("BulkFetch");
    }

    ETProcedureResult* ETResult::GetAsProcedureResult() { QR_THROW_INVALID_OPERATION("GetAsProcedureResult"); }
    ETResultSet* ETResult::GetAsResultSet() { QR_THROW_INVALID_OPERATION("GetAsResultSet"); }
    ETRowCountResult* ETResult::GetAsRowCountResult() { QR_THROW_INVALID_OPERATION("GetAsRowCountResult"); }

    const DSI::ExecutedSQLInfo& GetSelectCursorInfo()
    {
        static const DSI::ExecutedSQLInfo info{85, Support::quarn_wstring(u"SELECT CURSOR")};
        return info;
    }

    ETResultSet::ETResultSet(AEQuery* in_aeQuery, bool in_ownsQuery, Support::SharedPtr<ETQuery> in_etQuery) :
        m_aeQuery(in_aeQuery), m_ownsQuery(in_ownsQuery), m_etQuery(std::move(in_etQuery)), m_etRelExpr(nullptr)
    {
        QUARN_ASSERT(in_aeQuery);
        QUARN_ASSERT(!m_etQuery.IsNull());
        m_etRelExpr = m_etQuery->GetRelationalExpr();
        m_columns = AEMetadataUtils::CreateRelationalColumnMetadata(m_aeQuery->GetOperand());
    }

    ETResultSet::~ETResultSet()
    {
        // The tree goes before the algebraic query it was made from.
        m_columns.Reset();
        m_etRelExpr = nullptr;
        m_etQuery.Reset();
        if (m_ownsQuery)
        {
            delete m_aeQuery;
        }
    }

    void ETResultSet::SetCursorType(quarn_int32)
    {
        // The tree's memory is reserved before it opens and given back when
        // opening fails.
        ETMemoryManager* memory = m_etQuery->GetMemoryManager();
        if (nullptr != memory)
        {
            memory->Allocate();
        }
        try
        {
            m_etRelExpr->Open(ETRelationalExpr::Context());
        }
        catch (...)
        {
            // What opened before the failure is closed: the data source's
            // tables belong to the prepared statement and are read again,
            // from their start, by its next execution.
            try
            {
                m_etRelExpr->Close();
            }
            catch (...)
            {
            }
            if (nullptr != memory)
            {
                memory->Deallocate();
            }
            throw;
        }
        m_isOpen = true;
    }

    bool ETResultSet::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        if (!m_isOpen)
        {
            QR_THROW_INVALID_OPERATION("Move");
        }
        if (DSI::DSI_DIR_NEXT != in_direction)
        {
            QUARN_THROW(DSI::DSIException(quarn_wstring(u"ResultSetTraverseDirNotSupported"),
                                          {Support::NumberConverter::ConvertInt32ToWString(in_direction)}));
        }
        ETMoveRequest request;
        request.m_direction = in_direction;
        request.m_offset = in_offset;
        return m_etRelExpr->Move(request);
    }

    quarn_int64 ETResultSet::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                          quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(m_etRelExpr);
        QUARN_ASSERT(io_data);
        if (in_offset > static_cast<quarn_uint64>(std::numeric_limits<quarn_int64>::max()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_int64 maxSize = (in_maxSize > static_cast<quarn_unsigned_native>(std::numeric_limits<quarn_int64>::max()))
                                        ? -1
                                        : static_cast<quarn_int64>(in_maxSize);
        ETDataRequest request(io_data, static_cast<quarn_int64>(in_offset), maxSize);
        if (m_etRelExpr->RetrieveData(in_column, request))
        {
            return DSI::DSI_RETRIEVE_NO_TOTAL;
        }
        return io_data->IsNull() ? 0 : static_cast<quarn_int64>(io_data->GetLength());
    }

    bool ETResultSet::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                   quarn_unsigned_native in_maxSize)
    {
        QUARN_ASSERT(m_etRelExpr);
        if (in_offset < 0)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_int64 maxSize = (in_maxSize > static_cast<quarn_unsigned_native>(std::numeric_limits<quarn_int64>::max()))
                                        ? -1
                                        : static_cast<quarn_int64>(in_maxSize);
        ETDataRequest request(io_data, static_cast<quarn_int64>(in_offset), maxSize);
        return m_etRelExpr->RetrieveData(in_column, request);
    }

    void ETResultSet::MarkCell(const void* in_cellMark)
    {
        QUARN_ASSERT(in_cellMark);
        MarkColumn(*static_cast<const quarn_uint16*>(in_cellMark));
    }

    bool ETResultSet::MarkColumn(quarn_uint16 in_column) { return m_etRelExpr->MarkCell(in_column); }

    bool ETResultSet::TryGetRowCount(quarn_uint64& out_rowCount) { return m_etRelExpr->GetRowCount(out_rowCount); }

    bool ETResultSet::HasRowCount()
    {
        quarn_uint64 count = 0;
        return m_etRelExpr->GetRowCount(count);
    }

    void ETResultSet::CloseCursor()
    {
        const bool wasOpen = m_isOpen;
        m_isOpen = false;
        ETMemoryManager* memory = wasOpen ? m_etQuery->GetMemoryManager() : nullptr;
        try
        {
            m_etRelExpr->Close();
        }
        catch (...)
        {
            if (nullptr != memory)
            {
                memory->Deallocate();
            }
            throw;
        }
        if (nullptr != memory)
        {
            memory->Deallocate();
        }
    }

    DSI::IColumns* ETResultSet::GetSelectColumns() { return m_columns.Get(); }

namespace
{
    /// Result sets of one query result must read alike.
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
        if (!m_results.empty())
        {
            ValidateMetadataEqual(m_results.front().m_resultSet->GetSelectColumns(), in_resultSet->GetSelectColumns());
        }
        m_results.push_back(Entry{std::move(in_resultSet), in_paramSet});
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
            io_results.AddResult(Support::AutoPtr<DSI::IResult>(entry.m_resultSet.Detach()), entry.m_paramSet);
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
