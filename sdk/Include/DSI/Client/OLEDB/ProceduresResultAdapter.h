// ProceduresResultAdapter: the procedures of a catalog request as the OLE DB
// procedures rowset: the procedure type counted from 1. Its column list is
// the wrapped one.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

namespace Quarn
{
namespace DSI
{
    class ProceduresResultAdapter : public SchemaResultAdapter
    {
    public:
        ProceduresResultAdapter();

        using SchemaResultAdapter::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
    };
}
}
