// The node's types against the connection's description of a table.
#include "Core/Client/TypeAgreement.h"

#include "Core/Client/CassTypeNames.h"
#include "Core/Client/ClientErrors.h"

#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <algorithm>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // Gives the two spellings of one type a single code, for comparison only. A code not
        // listed comes back unchanged and so equals nothing but itself.
        quarn_int32 Canonical(quarn_int32 in_type)
        {
            switch (in_type)
            {
                case CASS_VALUE_TYPE_TEXT:
                    return CASS_VALUE_TYPE_VARCHAR;
                case CASS_VALUE_TYPE_COUNTER:
                    return CASS_VALUE_TYPE_BIGINT;
                default:
                    return in_type;
            }
        }

        // Takes the code as the caller has it, not the canonical one. A code without a name still
        // gives a readable text: 99 would become "type 99".
        Support::quarn_string TypeText(quarn_int32 in_type)
        {
            const char* name = CassValueTypeName(in_type);
            return (nullptr != name) ? Support::quarn_string(name)
                                     : "type " + Support::NumberConverter::ConvertInt32ToString(in_type);
        }

        // Copies by length, since the library does not promise a terminating zero. A type whose
        // name can't be read gives an empty text, so two such types compare as equally named.
        Support::quarn_string TypeName(const CassDataType* in_type)
        {
            const char* name = nullptr;
            size_t length = 0;
            if ((CASS_OK != cass_data_type_type_name(in_type, &name, &length)) || (nullptr == name))
            {
                return Support::quarn_string();
            }
            return Support::quarn_string(name, length);
        }
    }

    bool SameValueType(quarn_int32 in_left, quarn_int32 in_right)
    {
        return Canonical(in_left) == Canonical(in_right);
    }

    // Walks both types in step and stops at the first difference. map<text, int> agrees with
    // map<varchar, int>; against map<text, bigint> the keys agree and the values, at index 1, do
    // not.
    bool SameDataType(const CassDataType* in_node, const CassDataType* in_described)
    {
        // This also holds inside the recursion: an inner type missing on either side counts as
        // agreeing and doesn't fail the whole.
        if ((nullptr == in_node) || (nullptr == in_described))
        {
            return true;
        }
        const CassValueType type = cass_data_type_type(in_node);
        if (!SameValueType(type, cass_data_type_type(in_described)))
        {
            return false;
        }
        // User types with the same field types would otherwise pass as one. Field names are not
        // compared here; FieldNotKnown looks at those.
        if ((CASS_VALUE_TYPE_UDT == type) && (TypeName(in_node) != TypeName(in_described)))
        {
            return false;
        }
        const size_t count = cass_data_type_sub_type_count(in_node);
        // Equal counts let the loop use one index for both sides. They also tell tuple<int> from
        // tuple<int, text>, whose first items agree.
        if (count != cass_data_type_sub_type_count(in_described))
        {
            return false;
        }
        for (size_t i = 0; i < count; ++i)
        {
            if (!SameDataType(cass_data_type_sub_data_type(in_node, i), cass_data_type_sub_data_type(in_described, i)))
            {
                return false;
            }
        }
        return true;
    }

    // Goes through the fields in the node's order and looks only at this type's own, not at those
    // of a user type nested in a field. With street, city and zip on the node and street and city
    // known, it returns zip. A known field that the node lacks is not reported.
    Support::quarn_string FieldNotKnown(const CassDataType* in_node,
                                        const std::vector<Support::quarn_string>& in_knownFields)
    {
        if ((nullptr == in_node) || (CASS_VALUE_TYPE_UDT != cass_data_type_type(in_node)))
        {
            return Support::quarn_string();
        }
        for (size_t i = 0, n = cass_data_type_sub_type_count(in_node); i < n; ++i)
        {
            const char* name = nullptr;
            size_t length = 0;
            if ((CASS_OK != cass_data_type_sub_type_name(in_node, i, &name, &length)) || (nullptr == name))
            {
                // A field whose name can't be read is passed over, so the result never stands for
                // a field that could not be named.
                continue;
            }
            const Support::quarn_string field(name, length);
            // The match is exact, upper and lower case included.
            if (std::find(in_knownFields.begin(), in_knownFields.end(), field) == in_knownFields.end())
            {
                return field;
            }
        }
        return Support::quarn_string();
    }

    void ThrowUserTypeFieldNotKnown(const Support::quarn_string& in_table, const Support::quarn_string& in_column,
                                    const Support::quarn_string& in_field)
    {
        const Support::quarn_string text = "the user type of the column " + in_column + " of " + in_table +
                                           " has the field " + in_field +
                                           " on the node, which the statement does not know and would write as NULL";
        // The size is in bytes, as the UTF-8 conversion needs: a name with an "é" counts two for
        // that letter.
        ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_TABLE_CHANGED,
                         Support::quarn_wstring(text.data(), static_cast<quarn_int32>(text.size()), Support::ENC_UTF8));
    }

    // Expects types that SameValueType found different. The codes go into the text as given, so
    // the message shows what each side really has.
    void ThrowColumnTypeChanged(const Support::quarn_string& in_table, const Support::quarn_string& in_column,
                                quarn_int32 in_nodeType, quarn_int32 in_describedType)
    {
        const Support::quarn_string text = "the column " + in_column + " of " + in_table + " is " +
                                           TypeText(in_nodeType) + " on the node, the statement has it as " +
                                           TypeText(in_describedType);
        ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_TABLE_CHANGED,
                         Support::quarn_wstring(text.data(), static_cast<quarn_int32>(text.size()), Support::ENC_UTF8));
    }
}
}
