// StatementAttributesInfo: the process-wide table of statement attributes:
// each standard attribute's value kind, where it lives (the statement's own
// map, a data store statement property, a descriptor header, or the current
// descriptors), which are read-only, which may be substituted, and the value
// check the statement and the connection apply to the attributes they keep.
#pragma once

#include <sql.h>

#include "Support/AttributeData.h"

namespace Quarn
{
namespace ODBC
{
    class StatementAttributesInfo
    {
    public:
        enum Home
        {
            HOME_STORED,
            HOME_DATA_STORE,
            HOME_DESCRIPTOR_HEADER,
            HOME_DESCRIPTOR_HANDLE
        };

        StatementAttributesInfo() = delete;

        /// False for an id that is no standard statement attribute.
        static bool GetAttributeType(SQLINTEGER in_attribute, Support::AttributeType& out_type);
        static bool IsStatementAttribute(SQLINTEGER in_attribute);
        static Home GetHome(SQLINTEGER in_attribute);
        static bool IsStored(SQLINTEGER in_attribute);
        static bool IsReadOnly(SQLINTEGER in_attribute);
        static bool IsSubstitutable(SQLINTEGER in_attribute);
        /// The data store statement property of an attribute held there.
        static bool GetDataStoreProperty(SQLINTEGER in_attribute, quarn_int32& out_key);
        /// The value check of the stored attributes (and of those the
        /// connection keeps); true for an attribute without a check.
        static bool IsValidValue(SQLINTEGER in_attribute, const Support::AttributeData& in_value);
        /// The name in log lines ("Unknown Attribute" when it has none).
        static const char* GetAttributeLogName(SQLINTEGER in_attribute);
    };
}
}
