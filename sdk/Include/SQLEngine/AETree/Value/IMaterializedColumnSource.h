// IMaterializedColumnSource: the execution node that a column reference of
// the algebra tree reads through once the tree is materialized, as far as the
// column asks it: whether the node describes the columns it delivers, and the
// description of one of them. The execution tree's relational nodes are the
// ones there are; of them only the joins describe their columns, the others
// leave a column's description to its named relation.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    class IColumn;
}
namespace SQLEngine
{
    class IMaterializedColumnSource
    {
    public:
        /// True when a column reading through the node takes its description
        /// from the node (and keeps one even once its named relation is gone).
        virtual bool DescribesColumns() const = 0;

        /// The description of the node's column in_column.
        virtual DSI::IColumn* GetColumn(quarn_uint16 in_column) = 0;

    protected:
        ~IMaterializedColumnSource() = default;
    };
}
}
