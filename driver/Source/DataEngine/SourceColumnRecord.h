// The record of one write-statement parameter: a Cassandra column that a
// table writes (or, nested, a field or element type below it), the result
// columns whose values make it up, and what binding needs to know of its
// type.  Tables build the records; binding fills the per-row lists and reads
// the rest.
#pragma once

#include "cass.h"

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <vector>

namespace Quarn
{
namespace ZizedovirIROZ
{
    struct SourceColumnRecord
    {
        // The table's result columns that the record covers, the first being
        // its first result column; one per element.
        std::vector<quarn_int32> m_columnIndices;
        // The Cassandra column name, or the field name of a field.
        Support::quarn_string m_columnName;
        // Per element: the row's value (not owned; may be absent).
        std::vector<Support::SqlData*> m_values;
        bool m_disableDecimalPadding = false;
        // Per element: the statement writes this column.
        std::vector<quarn_uint8> m_writtenFlags;
        Support::quarn_string m_keyspace;
        bool m_isUserDefinedType = false;
        // Per element, may be shorter: the stored value was read back to
        // complete the record's value.
        std::vector<quarn_uint8> m_completedFlags;
        std::vector<Support::quarn_string> m_fieldNames;
        std::vector<quarn_int32> m_fieldTypes;
        Support::quarn_string m_typeName;
        // Borrowed from the schema metadata; may be absent.
        const CassDataType* m_dataType = nullptr;
        std::vector<SourceColumnRecord> m_nestedRecords;
        quarn_int32 m_valueType = CASS_VALUE_TYPE_UNKNOWN;
        // Top-level records only: the Cassandra type code of the column (of
        // its first field column for a user-defined type) and the record's
        // one-based place among the table's records.
        quarn_int32 m_typeCode = CASS_VALUE_TYPE_UNKNOWN;
        quarn_uint32 m_position = 0;
    };
}
}
