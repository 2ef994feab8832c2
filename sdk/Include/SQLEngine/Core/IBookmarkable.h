// IBookmarkable: how the engine reads and revisits row positions of a
// data-source table. A table without bookmarks keeps the defaults: size 0,
// and the other two refuse.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class IBookmarkable
    {
    public:
        virtual ~IBookmarkable() = default;

        /// 0: the table has no bookmarks.
        virtual quarn_uint16 GetBookmarkSize() { return 0; }

        /// Writes the current row's bookmark (GetBookmarkSize bytes).
        virtual void GetBookmark(quarn_uint8* out_bookmark);

        /// True when the table now stands on the bookmarked row.
        virtual bool GotoBookmark(const quarn_uint8* in_bookmark);
    };
}
}
