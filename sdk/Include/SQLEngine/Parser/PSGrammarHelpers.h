// Helpers the grammar's actions call with the builder: null tests, joined
// type-name words, and the placement of ORDER BY and LIMIT on a query.
#pragma once

#include "SQLEngine/Parser/PSParseLocation.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSAbstractParseTreeBuilder;

    /// Whether the node is a PSNullParseNode.
    bool IsNullNode(const PSParseNode* in_node);

    /// A builder buffer holding the first text, one blank and the second (as
    /// DOUBLE PRECISION is joined); null when no buffer is had.
    char* strcatWithSpace(const char* in_first, const char* in_second, PSAbstractParseTreeBuilder* in_ptBuilder);

    /// Puts a LIMIT into the query's TOP slot and wraps the query with its
    /// ORDER BY. False on success with the result stored; true when an error
    /// has been reported (LIMIT on a set operation, TOP with LIMIT) or a node
    /// could not be made.
    bool AttachOrderByAndLimit(
        PSParseNode* in_query,
        PSParseNode* in_orderBy,
        PSParseNode* in_limit,
        PSParseNode** out_result,
        PSAbstractParseTreeBuilder* in_ptBuilder,
        PSParseLocation* io_location);

    /// Puts a LIMIT into the TOP slot of a simple table's SELECT; false on
    /// success, true on a reported error or a missing node.
    bool AttachLimit(
        PSParseNode* in_simpleTable,
        PSParseNode* in_limit,
        PSAbstractParseTreeBuilder* in_ptBuilder,
        PSParseLocation* io_location);
}
}
