// The keys of a data engine's properties and the bits of its debug-dump
// property.  Values are "Y"/"N" texts except the debug dumps, a 32-bit mask.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    enum DSIExtDataEngineProperty : quarn_int32
    {
        DSIEXT_DATAENGINE_MATERIALIZER_NULL_COMPARISONS = 0,
        /// "Y": a table that a plan reads more than once (the inner table of
        /// a correlated sub-query, an operand a join scans again) is read from
        /// the data source once and then from the engine's cache.
        DSIEXT_DATAENGINE_TABLE_CACHING = 2,
        DSIEXT_DATAENGINE_OPTIMIZE = 3,
        DSIEXT_DATAENGINE_DEBUG_DUMPS = 4,
        DSIEXT_DATAENGINE_QUERY_SCOPE = 5,
        DSIEXT_DATAENGINE_SKIP_PARSER_LIMITS = 6,
        DSIEXT_DATAENGINE_LOG_PARSE_TREE = 7,
        DSIEXT_DATAENGINE_LOG_EXECUTION_TREE = 8,
        DSIEXT_DATAENGINE_TABLE_MATERIALIZER = 9,
        DSIEXT_DATAENGINE_TRY_TABLE_PASSDOWN = 10,
        DSIEXT_DATAENGINE_DYNAMIC_PARAMETERS = 11,
        DSIEXT_DATAENGINE_CHECK_SCALAR_ARGUMENTS = 17,
        DSIEXT_DATAENGINE_PUSH_PARAMS_DURING_EXECUTE = 18,
        /// "Y": the data source's character and binary columns take values
        /// of any length, so a parameter's column size describes its value
        /// and does not bound it.
        DSIEXT_DATAENGINE_UNBOUNDED_CHARACTER_DATA = 19,
        /// A number: the column size the data source gives its text columns,
        /// which a marker typed by a character value that is not a column
        /// (a literal, a CAST to a character type) is described with at the
        /// least, as a variable-length type; 0 keeps that value's own size.
        DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH = 20,
        /// A number: the scale the data source gives its decimal columns,
        /// which a marker typed by an exact numeric literal is described with
        /// at the least (beside the literal's own), so that a client binding
        /// what SQLDescribeParam says keeps the digits a decimal column keeps.
        DSIEXT_DATAENGINE_DECIMAL_PARAMETER_SCALE = 21
    };

    enum DSIExtDebugDump : quarn_uint32
    {
        /// The algebraic tree before optimisation, into "AETree.log".
        DSIEXT_DUMP_AETREE_PRE_OPTIMIZE = 0x01,
        /// With the one above: the same tree as "AETreePreOptimize.dot".
        DSIEXT_DUMP_AETREE_GRAPHVIZ = 0x20
    };
}
}
