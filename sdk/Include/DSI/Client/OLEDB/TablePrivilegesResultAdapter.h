// TablePrivilegesResultAdapter: the table privileges of a catalog request as
// the OLE DB table-privileges rowset, with IS_GRANTABLE as a boolean.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

namespace Quarn
{
namespace DSI
{
    class TablePrivilegesResultAdapter : public SchemaResultAdapter
    {
    public:
        TablePrivilegesResultAdapter();
    };
}
}
