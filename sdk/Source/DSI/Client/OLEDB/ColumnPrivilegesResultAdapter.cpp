// The column-privileges rowset: IS_GRANTABLE (position 9) comes as text and
// goes out as a boolean.
#include "DSI/Client/OLEDB/ColumnPrivilegesResultAdapter.h"

namespace Quarn
{
namespace DSI
{
ColumnPrivilegesResultAdapter::ColumnPrivilegesResultAdapter() :
    SchemaResultAdapter([]() -> const Shape& {
        static const Shape s_shape{ .m_hasColumnsAdapter = true,
                                    .m_replacements = {
                                        { 9, u"IS_GRANTABLE", BIT_TYPE, false, 0 }
                                    },
                                    .m_yesColumns = { 9 },
                                    .m_sqlTypeColumn = NO_COLUMN,
                                    .m_unsignedColumn = NO_COLUMN,
                                    .m_ownColumns = {} };
        return s_shape;
    }())
{
}
}
}
