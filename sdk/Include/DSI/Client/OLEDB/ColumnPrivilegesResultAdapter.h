// ColumnPrivilegesResultAdapter: the column privileges of a catalog request as
// the OLE DB column-privileges rowset, with IS_GRANTABLE as a boolean.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

namespace Quarn
{
namespace DSI
{
    class ColumnPrivilegesResultAdapter : public SchemaResultAdapter
    {
    public:
        ColumnPrivilegesResultAdapter();
    };
}
}
