// IBookmarkComparator: how the engine orders the bookmarks of one data-store
// table without reading them. Every bookmark of a table has the one length
// the comparator reports; the same object sorts a column of bookmarks as its
// cell comparator.
#pragma once

#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"

namespace Quarn
{
namespace SQLEngine
{
    class IBookmarkComparator : public ETCellComparator
    {
    public:
        /// The length in bytes of every bookmark this comparator compares.
        virtual quarn_uint16 GetBookmarkLength() = 0;

        /// Whether Compare gives a total order, so that bookmarks may be sorted.
        virtual bool CanOrderBookmarks() = 0;
    };
}
}
