// ETTableMaterializer: turns one table reference into the node that reads
// the table: a direct index read when the data engine uses indexes and one
// serves the pushed-down filters, else a plain table read, or a cached one
// when the data engine caches tables and the reference is read again and again.
#pragma once

#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class AETable;
    class ETMaterializer;
    class ETRelationalExpr;
    class IPushDownContainer;

    class ETTableMaterializer
    {
    public:
        /// A null materializer throws the invalid-argument error.
        explicit ETTableMaterializer(ETMaterializer* in_materializer);

        /// The read of the node's table, recorded on the node. A table takes
        /// no sort; the filters an index read answers are marked as pushed down.
        Support::AutoPtr<ETRelationalExpr> Materialize(AETable* in_node, IPushDownContainer* in_container);

        /// The read through one of the table's indexes, or null when there is
        /// none to use (no container, a table that is the target of a write,
        /// no usable index, or only indexes that would serve through table
        /// bookmarks).
        Support::AutoPtr<ETRelationalExpr> AttemptPushDown(AETable* in_node, IPushDownContainer* in_container);

    private:
        ETMaterializer* m_materializer;
    };
}
}
