// The fixed table of statement attributes.
#include "ODBC/Statement/StatementAttributesInfo.h"

#include <sqlext.h>

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace StatementAttributesInfoDetail
{
    // These are the value rules a table row can carry. IsValidValue applies them to the value
    // after SaiAsUnsigned has turned it into an unsigned native number, so they compare plain
    // magnitudes whatever type the attribute data has.
    enum SaiValueCheck
    {
        SaiCHECK_ANY,
        SaiCHECK_ONLY_0,
        SaiCHECK_ONLY_1,
        SaiCHECK_0_OR_1
    };

    // One row describes one attribute: where its value lives, whether it may be written, and which
    // values pass. The rows are aggregate-initialized by position, so a change in the order of
    // these fields means reordering each row of the table too.
    struct SaiEntry
    {
        SQLINTEGER m_id;
        const char* m_name;
        AttributeType m_type;
        StatementAttributesInfo::Home m_home;
        // This key has meaning where m_home is HOME_DATA_STORE; the other rows carry -1, and
        // GetDataStoreProperty refuses to hand that out.
        quarn_int32 m_dataStoreKey;
        bool m_readOnly;
        bool m_substitutable;
        SaiValueCheck m_check;
    };

    using SaiH = StatementAttributesInfo;

    // Ids must stay unique, since SaiFind returns the first match and a second row with the same
    // id would never be reached. The rows happen to be sorted by id, but the lookup does not
    // depend on it. A new attribute needs one row here, and the query functions below then answer
    // for it.
    constexpr SaiEntry Sais_entries[] = {
        {-2, "SQL_ATTR_CURSOR_SENSITIVITY", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, false, false, SaiCHECK_ONLY_1},
        {-1, "SQL_ATTR_CURSOR_SCROLLABLE", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, false, false, SaiCHECK_ONLY_0},
        {0, "SQL_ATTR_QUERY_TIMEOUT", ATTR_UINT_NATIVE, SaiH::HOME_DATA_STORE, 3, false, true, SaiCHECK_ANY},
        {1, "SQL_ATTR_MAX_ROWS", ATTR_UINT_NATIVE, SaiH::HOME_DATA_STORE, 2, false, true, SaiCHECK_ANY},
        {2, "SQL_ATTR_NOSCAN", ATTR_UINT_NATIVE, SaiH::HOME_DATA_STORE, 108, false, true, SaiCHECK_0_OR_1},
        {3, "SQL_ATTR_MAX_LENGTH", ATTR_UINT_NATIVE, SaiH::HOME_DATA_STORE, 1, false, true, SaiCHECK_ANY},
        {4, "SQL_ATTR_ASYNC_ENABLE", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, false, false, SaiCHECK_0_OR_1},
        {5, "SQL_ATTR_ROW_BIND_TYPE", ATTR_UINT_NATIVE, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {6, "SQL_ATTR_CURSOR_TYPE", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, false, true, SaiCHECK_ONLY_0},
        {7, "SQL_ATTR_CONCURRENCY", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, false, true, SaiCHECK_ONLY_1},
        {9, "SQL_ROWSET_SIZE", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, false, false, SaiCHECK_ANY},
        {11, "SQL_ATTR_RETRIEVE_DATA", ATTR_UINT_NATIVE, SaiH::HOME_DATA_STORE, 5, false, true, SaiCHECK_0_OR_1},
        {12, "SQL_ATTR_USE_BOOKMARKS", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, false, false, SaiCHECK_ONLY_0},
        {14, "SQL_ATTR_ROW_NUMBER", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, true, false, SaiCHECK_ANY},
        {15, "SQL_ATTR_ENABLE_AUTO_IPD", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, false, false, SaiCHECK_0_OR_1},
        {17, "SQL_ATTR_PARAM_BIND_OFFSET_PTR", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {18, "SQL_ATTR_PARAM_BIND_TYPE", ATTR_UINT_NATIVE, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {19, "SQL_ATTR_PARAM_OPERATION_PTR", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {20, "SQL_ATTR_PARAM_STATUS_PTR", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {21, "SQL_ATTR_PARAMS_PROCESSED_PTR", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {22, "SQL_ATTR_PARAMSET_SIZE", ATTR_UINT_NATIVE, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {23, "SQL_ATTR_ROW_BIND_OFFSET_PTR", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {24, "SQL_ATTR_ROW_OPERATION_PTR", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {25, "SQL_ATTR_ROW_STATUS_PTR", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {26, "SQL_ATTR_ROWS_FETCHED_PTR", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, false, SaiCHECK_ANY},
        {27, "SQL_ATTR_ROW_ARRAY_SIZE", ATTR_UINT_NATIVE, SaiH::HOME_DESCRIPTOR_HEADER, -1, false, true, SaiCHECK_ANY},
        {10010, "SQL_ATTR_APP_ROW_DESC", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HANDLE, -1, false, false, SaiCHECK_ANY},
        {10011, "SQL_ATTR_APP_PARAM_DESC", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HANDLE, -1, false, false, SaiCHECK_ANY},
        {10012, "SQL_ATTR_IMP_ROW_DESC", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HANDLE, -1, true, false, SaiCHECK_ANY},
        {10013, "SQL_ATTR_IMP_PARAM_DESC", ATTR_POINTER, SaiH::HOME_DESCRIPTOR_HANDLE, -1, true, false, SaiCHECK_ANY},
        {10014, "SQL_ATTR_METADATA_ID", ATTR_UINT_NATIVE, SaiH::HOME_STORED, -1, false, false, SaiCHECK_0_OR_1},
    };

    // The scan is linear over a small constant table. The returned pointer refers to static
    // storage, so it stays valid for the life of the program and must not be freed; null means the
    // id has no row.
    const SaiEntry* SaiFind(SQLINTEGER in_attribute)
    {
        for (const SaiEntry& entry : Sais_entries)
        {
            if (entry.m_id == in_attribute)
            {
                return &entry;
            }
        }
        return nullptr;
    }

    // Brings the numeric and pointer kinds of attribute data to one unsigned type, so that
    // IsValidValue needs a single set of comparisons.
    quarn_unsigned_native SaiAsUnsigned(const AttributeData& in_value)
    {
        switch (in_value.GetAttributeType())
        {
            case ATTR_UINT_NATIVE:
                return in_value.GetUIntNativeValue();
            case ATTR_INT_NATIVE:
                // A negative number wraps to a very large one, so -1 fails the checks for 0, for 1
                // and for 0 or 1 instead of slipping under an upper bound.
                return static_cast<quarn_unsigned_native>(in_value.GetIntNativeValue());
            case ATTR_UINT32:
                return in_value.GetUInt32Value();
            case ATTR_INT32:
                // The step through quarn_uint32 keeps the value within 32 bits: -1 becomes
                // 4294967295 and is not sign-extended to the native width.
                return static_cast<quarn_unsigned_native>(static_cast<quarn_uint32>(in_value.GetInt32Value()));
            case ATTR_POINTER:
                return reinterpret_cast<quarn_unsigned_native>(in_value.GetPointerValue());
            default:
                // A type without a case above counts as 0, which SaiCHECK_ONLY_1 refuses and the
                // other rules accept.
                return 0;
        }
    }
}

using namespace StatementAttributesInfoDetail;

// For an id without a row the result is false and out_type keeps what the caller put there, so the
// return value must be tested before out_type is used.
bool StatementAttributesInfo::GetAttributeType(SQLINTEGER in_attribute, AttributeType& out_type)
{
    const SaiEntry* entry = SaiFind(in_attribute);
    if (nullptr == entry)
    {
        return false;
    }
    out_type = entry->m_type;
    return true;
}

bool StatementAttributesInfo::IsStatementAttribute(SQLINTEGER in_attribute)
{
    return nullptr != SaiFind(in_attribute);
}

// An id without a row is reported as HOME_DATA_STORE, the same answer as for a known data store
// attribute. IsStatementAttribute tells the two apart, and GetDataStoreProperty returns false for
// the unknown one.
StatementAttributesInfo::Home StatementAttributesInfo::GetHome(SQLINTEGER in_attribute)
{
    const SaiEntry* entry = SaiFind(in_attribute);
    return nullptr == entry ? HOME_DATA_STORE : entry->m_home;
}

bool StatementAttributesInfo::IsStored(SQLINTEGER in_attribute)
{
    const SaiEntry* entry = SaiFind(in_attribute);
    return (nullptr != entry) && (HOME_STORED == entry->m_home);
}

// An unknown id is reported as not read-only, so a false result does not prove that the attribute
// exists.
bool StatementAttributesInfo::IsReadOnly(SQLINTEGER in_attribute)
{
    const SaiEntry* entry = SaiFind(in_attribute);
    return (nullptr != entry) && entry->m_readOnly;
}

bool StatementAttributesInfo::IsSubstitutable(SQLINTEGER in_attribute)
{
    const SaiEntry* entry = SaiFind(in_attribute);
    return (nullptr != entry) && entry->m_substitutable;
}

// Succeeds just for rows whose home is the data store. SQL_ATTR_MAX_ROWS gives key 2, while
// SQL_ATTR_CURSOR_TYPE, which is stored, gives false and leaves out_key untouched.
bool StatementAttributesInfo::GetDataStoreProperty(SQLINTEGER in_attribute, quarn_int32& out_key)
{
    const SaiEntry* entry = SaiFind(in_attribute);
    if ((nullptr == entry) || (HOME_DATA_STORE != entry->m_home))
    {
        return false;
    }
    out_key = entry->m_dataStoreKey;
    return true;
}

// Judges the value alone, not whether the attribute is known or writable. With
// SQL_ATTR_CONCURRENCY, for example, 1 passes and 2 is refused.
bool StatementAttributesInfo::IsValidValue(SQLINTEGER in_attribute, const AttributeData& in_value)
{
    const SaiEntry* entry = SaiFind(in_attribute);
    if (nullptr == entry)
    {
        // An id without a row has no rule to break, so its value passes; rejecting unknown ids is
        // a separate question for IsStatementAttribute.
        return true;
    }
    const quarn_unsigned_native value = SaiAsUnsigned(in_value);
    switch (entry->m_check)
    {
        case SaiCHECK_ONLY_0:
            return 0 == value;
        case SaiCHECK_ONLY_1:
            return 1 == value;
        case SaiCHECK_0_OR_1:
            // The value is unsigned, so this one comparison admits exactly 0 and 1.
            return value <= 1;
        case SaiCHECK_ANY:
            break;
    }
    return true;
}

// The result is a string literal in either case, never null, so it can go straight into a log
// format and needs no release.
const char* StatementAttributesInfo::GetAttributeLogName(SQLINTEGER in_attribute)
{
    const SaiEntry* entry = SaiFind(in_attribute);
    return nullptr == entry ? "Unknown Attribute" : entry->m_name;
}
