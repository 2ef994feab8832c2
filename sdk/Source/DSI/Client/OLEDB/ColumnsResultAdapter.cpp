// The columns rowset: IS_NULLABLE (position 10) as a boolean, DATA_TYPE
// (position 11) as the OLE DB type with the unsigned attribute of position
// 28, and the ordinal, octet length and numeric precision unsigned.
#include "DSI/Client/OLEDB/ColumnsResultAdapter.h"

namespace Quarn
{
namespace DSI
{
ColumnsResultAdapter::ColumnsResultAdapter() :
    SchemaResultAdapter([]() -> const Shape& {
        static const Shape s_shape{ .m_hasColumnsAdapter = true,
                                    .m_replacements = {
                                        { 6, u"ORDINAL_POSITION", INTEGER_TYPE, true, 1 },
                                        { 10, u"IS_NULLABLE", BIT_TYPE, false, 0 },
                                        { 11, u"DATA_TYPE", SMALLINT_TYPE, true, 0 },
                                        { 14, u"CHARACTER_OCTET_LENGTH", INTEGER_TYPE, true, 1 },
                                        { 15, u"NUMERIC_PRECISION", SMALLINT_TYPE, true, 1 }
                                    },
                                    .m_yesColumns = { 10 },
                                    .m_sqlTypeColumn = 11,
                                    .m_unsignedColumn = 28,
                                    .m_ownColumns = {} };
        return s_shape;
    }())
{
}
}
}
