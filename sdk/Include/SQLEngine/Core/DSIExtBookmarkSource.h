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

        /// Whether the bookmarks come in ascending order of the comparator.
        virtual bool AreBookmarksSorted() = 0;

        /// Advances to the next bookmark and makes it current; false past the last.
        virtual bool MoveNext() = 0;

        /// A flag the source was made with, for the table that reads it.
        virtual bool GetBookmarkSourceFlag() = 0;

        /// Back to before the first bookmark; true when the bookmarks that
        /// come next may differ from the last pass.
        virtual bool Reset() = 0;

        /// The current bookmark; the invalid-operation error when none is current.
        const quarn_uint8* GetBookmark() const;

        /// The comparator, which must have been set.
        IBookmarkComparator* GetBookmarkComparator() const;

    protected:
        /// A null comparator is the invalid-operation error "DSIExtBookmarkSource".
        explicit DSIExtBookmarkSource(IBookmarkComparator* in_comparator);

        const quarn_uint8* m_currentBookmark = nullptr;
        IBookmarkComparator* m_comparator = nullptr;
    };
}
}
