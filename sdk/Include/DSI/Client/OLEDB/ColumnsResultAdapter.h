// ColumnsResultAdapter: the columns of a catalog request as the OLE DB
// columns rowset: IS_NULLABLE as a boolean, DATA_TYPE as the OLE DB type
// indicator, and the counts and positions unsigned.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

namespace Quarn
{
namespace DSI
{
    class ColumnsResultAdapter : public SchemaResultAdapter
    {
    public:
        ColumnsResultAdapter();
    };
}
}
