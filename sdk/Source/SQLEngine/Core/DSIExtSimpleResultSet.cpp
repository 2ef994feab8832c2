// DSIExtResultSet's refusing defaults and DSIExtSimpleResultSet's row
// movement, with and without a bookmark source.
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"

#include "DSI/DSIException.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtBookmarkSource.h"
#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
    // ---------------------------------------------------------------- bookmarks

    void IBookmarkable::GetBookmark(quarn_uint8* /* out_bookmark */)
    {
        QR_THROW_INVALID_OPERATION("GetBookmark");
    }

    bool IBookmarkable::GotoBookmark(const quarn_uint8* /* in_bookmark */)
    {
        QR_THROW_INVALID_OPERATION("GotoBookmark");
    }

    DSIExtBookmarkSource::DSIExtBookmarkSource(IBookmarkComparator* in_comparator) : m_comparator(in_comparator)
    {
        if (nullptr == m_comparator)
        {
            QR_THROW_INVALID_OPERATION("DSIExtBookmarkSource");
        }
    }

    const quarn_uint8* DSIExtBookmarkSource::GetBookmark() const
    {
        if (nullptr == m_currentBookmark)
        {
            QR_THROW_INVALID_OPERATION("GetBookmark");
        }
        return m_currentBookmark;
    }

    IBookmarkComparator* DSIExtBookmarkSource::GetBookmarkComparator() const
    {
        QUARN_ASSERT(nullptr != m_comparator);
        return m_comparator;
    }

    // ---------------------------------------------------------------- DSIExtResultSet

    quarn_unsigned_native DSIExtResultSet::BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*)
    {
        QR_THROW_INVALID_OPERATION("BulkFetch");
    }

    void DSIExtResultSet::MarkCell(const void* /* in_cellMark */) {}

    void DSIExtResultSet::Reset()
    {
        QR_THROW_INVALID_OPERATION("Reset");
    }

    void DSIExtResultSet::SetBookmarkSource(DSIExtBookmarkSource* /* in_source */)
    {
        QR_THROW_INVALID_OPERATION("SetBookmarkSource");
    }

    void DSIExtResultSet::OpenIndex(Support::AutoPtr<DSIExtIndex>&, DSIExtIndexMetadata*, bool, bool)
    {
        QR_THROW_INVALID_OPERATION("OpenIndex");
    }

    void DSIExtResultSet::AppendRow()
    {
        QR_THROW_INVALID_OPERATION("AppendRow");
    }

    void DSIExtResultSet::CreateIndex(const quarn_wstring&, const std::vector<DSIExtIndexColumn>&, const quarn_wstring&,
                                      bool)
    {
        QR_THROW_INVALID_OPERATION("CreateIndex");
    }

    void DSIExtResultSet::DeleteRow()
    {
        QR_THROW_INVALID_OPERATION("DeleteRow");
    }

    void DSIExtResultSet::DropIndex(DSIExtIndexMetadata*)
    {
        QR_THROW_INVALID_OPERATION("DropIndex");
    }

    void DSIExtResultSet::ResolveColumn()
    {
        QR_THROW_INVALID_OPERATION("ResolveColumn");
    }

    bool DSIExtResultSet::WriteData(quarn_uint16, Support::SqlData*, quarn_signed_native, bool)
    {
        QR_THROW_INVALID_OPERATION("WriteData");
    }

    void DSIExtResultSet::OnStartDMLBatch(quarn_int32 in_kind, quarn_signed_native in_rowCount,
                                          const std::vector<quarn_uint16>& in_requestedColumns)
    {
        if (!in_requestedColumns.empty())
        {
            QR_THROW_INVALID_OPERATION("OnStartDMLBatch");
        }
        OnStartDMLBatch(in_kind, in_rowCount);
    }

    void DSIExtResultSet::OnFinishDMLBatch(Support::AutoPtr<DSI::IResult>& out_result)
    {
        out_result.Reset();
        OnFinishDMLBatch();
    }

    // ---------------------------------------------------------------- DSIExtSimpleResultSet

    DSIExtSimpleResultSet::DSIExtSimpleResultSet() : m_indexes(false) {}

    DSIExtSimpleResultSet::~DSIExtSimpleResultSet() = default;

    void DSIExtSimpleResultSet::CloseCursor()
    {
        m_currentRow = -1;
        m_bookmarkSource = nullptr;
        DoCloseCursor();
    }

    bool DSIExtSimpleResultSet::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
    {
        if (in_column >= m_dataNeeded.size())
        {
            m_dataNeeded.resize(static_cast<size_t>(in_column) + 1, 0);
        }
        m_dataNeeded[in_column] = in_needed ? 1 : 0;
        return true;
    }

    bool DSIExtSimpleResultSet::GetDataNeeded(quarn_uint16 in_column)
    {
        return (in_column < m_dataNeeded.size()) && (0 != m_dataNeeded[in_column]);
    }

    void DSIExtSimpleResultSet::SetCursorType(quarn_int32 in_cursorType)
    {
        if (DSI::DSI_FORWARD_ONLY != in_cursorType)
        {
            throw DSI::DSIException(quarn_wstring("CursorTypeNotSupported"),
                                    {Support::NumberConverter::ConvertInt32ToWString(in_cursorType)});
        }
    }

    bool DSIExtSimpleResultSet::Move(quarn_int32 in_direction, quarn_signed_native /* in_offset */)
    {
        if (DSI::DSI_DIR_NEXT != in_direction)
        {
            throw DSI::DSIException(quarn_wstring("ResultSetTraverseDirNotSupported"),
                                    {Support::NumberConverter::ConvertInt32ToWString(in_direction)});
        }
        ++m_currentRow;
        if (nullptr == m_bookmarkSource)
        {
            return MoveToNextRow();
        }
        while (m_bookmarkSource->MoveNext())
        {
            // A bookmark the table cannot reach is skipped.
            if (GotoBookmark(m_bookmarkSource->GetBookmark()))
            {
                return true;
            }
        }
        return false;
    }

    void DSIExtSimpleResultSet::Reset()
    {
        if (nullptr != m_bookmarkSource)
        {
            m_bookmarkSource->Reset();
        }
        else
        {
            MoveToBeforeFirstRow();
        }
        m_currentRow = -1;
    }

    void DSIExtSimpleResultSet::SetBookmarkSource(DSIExtBookmarkSource* in_source)
    {
        if ((nullptr != in_source) && (0 == GetBookmarkSize()))
        {
            QR_THROW_INVALID_OPERATION("SetBookmarkSource");
        }
        m_bookmarkSource = in_source;
    }
}
}
