// The primary-keys rowset: the key position (ORDINAL, position 6) shown as
// an unsigned integer.
#include "DSI/Client/OLEDB/PrimaryKeysResultAdapter.h"

namespace Quarn
{
namespace DSI
{
PrimaryKeysResultAdapter::PrimaryKeysResultAdapter() :
    SchemaResultAdapter([]() -> const Shape& {
        // The shape is a function-local static, built on first use and then shared, so the
        // returned reference outlives the lambda. No conversion is named here; SetResult adds one
        // for position 6 only if the shown and wrapped integer widths differ.
        static const Shape s_shape{ .m_hasColumnsAdapter = true,
                                    .m_replacements = {
                                        { 6, u"ORDINAL", INTEGER_TYPE, true, 0 }
                                    },
                                    .m_yesColumns = {},
                                    .m_sqlTypeColumn = NO_COLUMN,
                                    .m_unsignedColumn = NO_COLUMN,
                                    .m_ownColumns = {} };
        return s_shape;
    }())
{
}
}
}
