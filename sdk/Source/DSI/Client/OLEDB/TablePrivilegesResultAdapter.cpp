// The table-privileges rowset: IS_GRANTABLE (position 6) comes as text and
// goes out as a boolean.
#include "DSI/Client/OLEDB/TablePrivilegesResultAdapter.h"

namespace Quarn
{
namespace DSI
{
// Sets up the schema adapter base with one fixed shape, which replaces column 6 with a BIT_TYPE
// column and also lists it among the yes columns.
TablePrivilegesResultAdapter::TablePrivilegesResultAdapter() :
    SchemaResultAdapter([]() -> const Shape& {
        // A function-local static, so the reference returned here stays valid after the lambda
        // ends.
        static const Shape s_shape{ .m_hasColumnsAdapter = true,
                                    .m_replacements = {
                                        { 6, u"IS_GRANTABLE", BIT_TYPE, false, 0 }
                                    },
                                    .m_yesColumns = { 6 },
                                    .m_sqlTypeColumn = NO_COLUMN,
                                    .m_unsignedColumn = NO_COLUMN,
                                    .m_ownColumns = {} };
        return s_shape;
    }())
{
}
}
}
