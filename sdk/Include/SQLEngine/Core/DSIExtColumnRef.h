// DSIExtColumnRef: one column of one data-source table, as passdown hands it
// to a data source; GetTableColRef recognises such a column in a tree.
#pragma once

#include "SQLEngine/Core/DSIExtResultSet.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class AENode;

    struct DSIExtColumnRef
    {
        static constexpr quarn_uint16 NO_COLUMN = 65535;

        Support::SharedPtr<DSIExtResultSet> m_table;
        quarn_uint16 m_colIndex = NO_COLUMN;
    };

    /// True when the node is a plain column of a data-source table (not of a
    /// sub-query or any other relation); the reference is then filled.
    bool GetTableColRef(AENode* in_node, DSIExtColumnRef& out_reference);
}
}
