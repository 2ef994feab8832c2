// The procedure-columns rowset: IS_NULLABLE (position 8) as a boolean,
// DATA_TYPE (position 9) as the OLE DB type with the unsigned attribute of
// position 16, and the ordinal, octet length and numeric precision unsigned.
#include "DSI/Client/OLEDB/ProcedureColumnsResultAdapter.h"

namespace Quarn
{
namespace DSI
{
ProcedureColumnsResultAdapter::ProcedureColumnsResultAdapter() :
    SchemaResultAdapter([]() -> const Shape& {
        static const Shape s_shape{ .m_hasColumnsAdapter = true,
                                    .m_replacements = {
                                        { 7, u"ORDINAL_POSITION", INTEGER_TYPE, true, 1 },
                                        { 8, u"IS_NULLABLE", BIT_TYPE, false, 0 },
                                        { 9, u"DATA_TYPE", SMALLINT_TYPE, true, 0 },
                                        { 12, u"CHARACTER_OCTET_LENGTH", INTEGER_TYPE, true, 0 },
                                        { 13, u"NUMERIC_PRECISION", INTEGER_TYPE, true, 0 }
                                    },
                                    .m_yesColumns = { 8 },
                                    .m_sqlTypeColumn = 9,
                                    .m_unsignedColumn = 16,
                                    .m_ownColumns = {} };
        return s_shape;
    }())
{
}
}
}
