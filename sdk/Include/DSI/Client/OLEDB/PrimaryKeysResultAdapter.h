// PrimaryKeysResultAdapter: the primary keys of a catalog request as the
// OLE DB primary-keys rowset: the key position unsigned.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

namespace Quarn
{
namespace DSI
{
    class PrimaryKeysResultAdapter : public SchemaResultAdapter
    {
    public:
        PrimaryKeysResultAdapter();
    };
}
}
