// DSIExtBookmarkSource: a stream of table bookmarks that a table follows in
// place of its own row order. The execution tree builds the concrete ones.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class IBookmarkComparator;

    class DSIExtBookmarkSource
    {
    public:
        virtual ~DSIExtBookmarkSource() = default;

        /// Advances to the next bookmark and makes it current; false past the last.
        virtual bool MoveNext() = 0;

        /// Back to before the first bookmark.
        virtual void Reset() = 0;

        /// The current bookmark; the invalid-operation error when none is current.
        const quarn_uint8* GetBookmark() const;

        /// The comparator, which must have been set.
        IBookmarkComparator* GetBookmarkComparator() const;

    protected:
        DSIExtBookmarkSource() = default;

        const quarn_uint8* m_currentBookmark = nullptr;
        IBookmarkComparator* m_comparator = nullptr;
    };
}
}
