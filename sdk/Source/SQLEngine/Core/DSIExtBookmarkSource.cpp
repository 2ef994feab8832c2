// DSIExtBookmarkSource: the bookmarks a result set reads its rows by, and the
// comparator that orders them; a source without a comparator is refused.
#include "SQLEngine/Core/DSIExtBookmarkSource.h"

#include "DSI/Core/DSIException.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtIndex.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace SQLEngine
{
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
}
}
