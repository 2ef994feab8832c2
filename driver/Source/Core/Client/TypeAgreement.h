// Whether the types the node gives for a statement (its markers when it is
// prepared, its columns with every result) are those of the connection's
// description of the table.  Another client may drop a table and make it
// again under the same name with other column types; until the connection
// reads the schema again its description is the old one, and a value
// converted for it would be written as, or read from, the wrong type's
// bytes.  The node's types are the truth for the statement; a disagreement
// ends the statement with nothing written or read.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"

#include "cass.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Whether the two are one Cassandra type: text and varchar are, and so
    // are counter and bigint (a counter's marker and column hold a bigint).
    bool SameValueType(quarn_int32 in_left, quarn_int32 in_right);

    // The same for whole types, their element, field and item types too, and
    // a user-defined type's name; a missing type agrees with anything (the
    // description had none to compare with).
    bool SameDataType(const CassDataType* in_node, const CassDataType* in_described);

    // Raises "COTableMadeAgain" (42S02) naming the table, the column and the
    // two types.
    [[noreturn]] void ThrowColumnTypeChanged(const Support::quarn_string& in_table, const Support::quarn_string& in_column,
                                             quarn_int32 in_nodeType, quarn_int32 in_describedType);
}
}
