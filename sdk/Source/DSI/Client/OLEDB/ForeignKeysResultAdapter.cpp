// The foreign-keys rowset: the update and delete rules (positions 13 and 14)
// come as the ODBC rule numbers and go out as the OLE DB rule words; the key
// position (ORDINAL, position 12) is shown unsigned.
#include "DSI/Client/OLEDB/ForeignKeysResultAdapter.h"

#include "DSI/Core/DSITypeUtilities.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace DSI
{
namespace ForeignKeysResultAdapterDetail
{
    constexpr quarn_uint16 UPDATE_RULE = 13;
    constexpr quarn_uint16 DELETE_RULE = 14;

    /// The word of an ODBC rule; null for a rule without one (1, restrict,
    /// has no OLE DB word, nor has anything from 5 on).
    const quarn_wstring* GetRuleWord(quarn_int64 in_rule)
    {
        static const quarn_wstring s_cascade(u"CASCADE");
        static const quarn_wstring s_setNull(u"SET NULL");
        static const quarn_wstring s_noAction(u"NO ACTION");
        static const quarn_wstring s_setDefault(u"SET DEFAULT");
        switch (in_rule)
        {
        case 0:
            return &s_cascade;
        case 2:
            return &s_setNull;
        case 3:
            return &s_noAction;
        case 4:
            return &s_setDefault;
        default:
            return nullptr;
        }
    }
}

namespace fkra = ForeignKeysResultAdapterDetail;

ForeignKeysResultAdapter::ForeignKeysResultAdapter() :
    SchemaResultAdapter([]() -> const Shape& {
        static const Shape s_shape{ .m_hasColumnsAdapter = true,
                                    .m_replacements = {
                                        { 12, u"ORDINAL", INTEGER_TYPE, true, 0 },
                                        { fkra::UPDATE_RULE, u"UPDATE_RULE", WVARCHAR_TYPE, false, 1 },
                                        { fkra::DELETE_RULE, u"DELETE_RULE", WVARCHAR_TYPE, false, 1 }
                                    },
                                    .m_yesColumns = {},
                                    .m_sqlTypeColumn = NO_COLUMN,
                                    .m_unsignedColumn = NO_COLUMN,
                                    .m_ownColumns = { fkra::UPDATE_RULE, fkra::DELETE_RULE } };
        return s_shape;
    }())
{
}

bool ForeignKeysResultAdapter::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                            quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
{
    if ((fkra::UPDATE_RULE != in_column) && (fkra::DELETE_RULE != in_column))
    {
        return SchemaResultAdapter::RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }
    const Support::SqlData* rule = FetchWhole(in_column);
    const quarn_wstring* word = rule->IsNull() ? nullptr : fkra::GetRuleWord(ReadInteger(*rule));
    return DSITypeUtilities::OutputVarCharStringData(word, io_data, in_offset,
                                                     static_cast<quarn_signed_native>(in_maxSize));
}
}
}
