// ProcedureColumnsResultAdapter: the procedure columns of a catalog request
// as the OLE DB procedure-columns rowset: IS_NULLABLE as a boolean, DATA_TYPE
// as the OLE DB type indicator, and the counts and positions unsigned.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

namespace Quarn
{
namespace DSI
{
    class ProcedureColumnsResultAdapter : public SchemaResultAdapter
    {
    public:
        ProcedureColumnsResultAdapter();
    };
}
}
