// ICacheInvalidationListener: what a value that changes tells a node that
// keeps something computed from it: that what it keeps is invalid. The
// parameter data, which the algebraic statement holds and the execution tree
// reads, knows its listeners only through this; the execution tree's
// listeners (ETCacheInvalidationListener) are the ones there are.
#pragma once

namespace Quarn
{
namespace SQLEngine
{
    class ICacheInvalidationListener
    {
    public:
        /// True marks what the listener keeps as stale; it computes again
        /// before it is next used.
        virtual void SetInvalid(bool in_invalid) = 0;

    protected:
        ~ICacheInvalidationListener() = default;
    };
}
}
