// DSIExtSimpleResultSet: a forward-only data-source result set's row
// movement, with and without a bookmark source.
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"

#include "DSI/Core/DSIException.h"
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
    // ---------------------------------------------------------------- DSIExtSimpleResultSet

    DSIExtSimpleResultSet::DSIExtSimpleResultSet() : m_indexes(false) {}

    DSIExtSimpleResultSet::~DSIExtSimpleResultSet() = default;

    void DSIExtSimpleResultSet::CloseCursor()
    {
        // -1 stands for before the first row; Move adds one, so the first row is 0.
        m_currentRow = -1;
        m_bookmarkSource = nullptr;
        // Runs last, so it finds the position and the bookmark source already cleared.
        DoCloseCursor();
    }

    bool DSIExtSimpleResultSet::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
    {
        // Grows on demand: setting column 4 in an empty vector makes 5 entries, with 0 to 3 marked
        // as not needed.
        if (in_column >= m_dataNeeded.size())
        {
            m_dataNeeded.resize(static_cast<size_t>(in_column) + 1, 0);
        }
        m_dataNeeded[in_column] = in_needed ? 1 : 0;
        return true;
    }

    bool DSIExtSimpleResultSet::GetDataNeeded(quarn_uint16 in_column)
    {
        // A column that was never set counts as not needed.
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
        // Counted once per call, before the outcome is known, so a call that returns false has
        // advanced it too.
        ++m_currentRow;
        if (nullptr == m_bookmarkSource)
        {
            return MoveToNextRow();
        }
        // If the second of three bookmarks cannot be reached, two calls deliver the first and
        // third as rows 0 and 1, and the next call returns false.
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
        // With a bookmark source only the source is rewound, since Move takes its positions from
        // there.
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
        // A bookmark size of 0 means rows cannot be reached by bookmark. Null is accepted
        // regardless and returns Move to the table's own order.
        if ((nullptr != in_source) && (0 == GetBookmarkSize()))
        {
            QR_THROW_INVALID_OPERATION("SetBookmarkSource");
        }
        m_bookmarkSource = in_source;
    }
}
}
