// The procedures rowset: PROCEDURE_TYPE (position 3) counts from 1 where
// the catalog counts from 0.
#include "DSI/Client/OLEDB/ProceduresResultAdapter.h"

#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace DSI
{
namespace ProceduresResultAdapterDetail
{
    constexpr quarn_uint16 PROCEDURE_TYPE = 3;
}

namespace pra = ProceduresResultAdapterDetail;

ProceduresResultAdapter::ProceduresResultAdapter() :
    SchemaResultAdapter([]() -> const Shape& {
        // Naming the column as an own column makes SetResult create the cached value that
        // FetchWhole needs; without the entry its assertion would fail. The wrapped column list is
        // shown unchanged.
        static const Shape s_shape{ .m_hasColumnsAdapter = false,
                                    .m_replacements = {},
                                    .m_yesColumns = {},
                                    .m_sqlTypeColumn = NO_COLUMN,
                                    .m_unsignedColumn = NO_COLUMN,
                                    .m_ownColumns = { pra::PROCEDURE_TYPE } };
        return s_shape;
    }())
{
}

bool ProceduresResultAdapter::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                           quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
{
    // Other columns take the base path. For this one the offset and maximum size are ignored,
    // because the integer is delivered whole and false reports that nothing remains.
    if (pra::PROCEDURE_TYPE != in_column)
    {
        return SchemaResultAdapter::RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }
    const Support::SqlData* value = FetchWhole(in_column);
    if (value->IsNull())
    {
        io_data->SetNull(true);
        return false;
    }
    // A catalog value of 0 goes out as 1, and 2 as 3. StoreInteger picks the width from the
    // output's metadata and clears its null flag.
    StoreInteger(io_data, ReadInteger(*value) + 1);
    return false;
}
}
}
