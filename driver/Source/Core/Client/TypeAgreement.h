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

#include <vector>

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

    // The first field of the node's user type (a marker's) that is not among
    // the fields the connection knows, or an empty text when there is none.
    // A value of the type made from the known fields alone would be written
    // with that field NULL, whatever another client had stored in it.
    Support::quarn_string FieldNotKnown(const CassDataType* in_node,
                                        const std::vector<Support::quarn_string>& in_knownFields);

    // Raises "COTableMadeAgain" (42S02) naming the table, the column and the
    // field of its user type that the statement does not know.
    [[noreturn]] void ThrowUserTypeFieldNotKnown(const Support::quarn_string& in_table,
                                                 const Support::quarn_string& in_column,
                                                 const Support::quarn_string& in_field);

    // Raises "COTableMadeAgain" (42S02) naming the table, the column and the
    // two types.
    [[noreturn]] void ThrowColumnTypeChanged(const Support::quarn_string& in_table, const Support::quarn_string& in_column,
                                             quarn_int32 in_nodeType, quarn_int32 in_describedType);
}
}
