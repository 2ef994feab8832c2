// InfoTypes: what the ODBC layer knows of every SQLGetInfo information type
// apart from its value: the kind of value it answers, and its name in log lines.
#pragma once

#include <sql.h>

#include "Support/AttributeData.h"

namespace Quarn
{
namespace ODBC
{
    class InfoTypes
    {
    public:
        InfoTypes() = delete;

        /// The value kind; HY000 "InvalidGetInfoField" for a type that is none.
        static Support::AttributeType GetInfoSqlType(SQLUSMALLINT in_infoType);

        /// The name in log lines, "Unknown InfoType" when it has none.
        static const char* GetInfoTypeName(SQLUSMALLINT in_infoType);
    };
}
}
