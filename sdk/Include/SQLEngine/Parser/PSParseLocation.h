// The position of a token and the semantic value the scanner and the parser
// pass along with it.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSParseNode;

    /// Lines and columns of a token, all 1 before the first; columns count
    /// bytes of the statement, comments included.
    struct PSParseLocation
    {
        quarn_int32 first_line;
        quarn_int32 first_column;
        quarn_int32 last_line;
        quarn_int32 last_column;
    };

    /// One pointer: a node for a non-terminal, a token's text (or null).
    union PSSemanticValue
    {
        PSParseNode* m_node;
        char* m_text;
    };
}
}
