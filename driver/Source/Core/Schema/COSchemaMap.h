// The user-defined types of the cluster as the schema generation saw them:
// keyspace name, ".", type name, to the type's fields (field name to its
// data type).  Value conversion reads the field types through it.
#pragma once

#include "cass.h"

#include "Support/PlatformAbstraction/quarn_string.h"

#include <map>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The data types are borrowed from the client library's schema snapshots,
    // which the session keeps alive after the snapshot that handed them out.
    using COUserTypeFields = std::map<Support::quarn_string, const CassDataType*>;
    using COSchemaMap = std::map<Support::quarn_string, COUserTypeFields>;
}
}
