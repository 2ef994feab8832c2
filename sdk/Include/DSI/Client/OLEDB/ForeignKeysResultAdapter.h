// ForeignKeysResultAdapter: the foreign keys of a catalog request as the
// OLE DB foreign-keys rowset: the update and delete rules as words, the key
// position unsigned.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

namespace Quarn
{
namespace DSI
{
    class ForeignKeysResultAdapter : public SchemaResultAdapter
    {
    public:
        ForeignKeysResultAdapter();

        using SchemaResultAdapter::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
    };
}
}
