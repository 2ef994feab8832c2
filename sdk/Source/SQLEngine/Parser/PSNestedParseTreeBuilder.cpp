// PSNestedParseTreeBuilder: a builder whose nodes live in the parse of an
// enclosing builder.
#include "SQLEngine/Parser/PSNestedParseTreeBuilder.h"

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
PSNestedParseTreeBuilder::PSNestedParseTreeBuilder(
    PSAbstractParseTreeBuilder& in_parent,
    DSI::IConnection* in_connection,
    PSLimitChecker& in_limitChecker,
    const quarn_wstring& in_statement) :
    PSAbstractParseTreeBuilder(in_connection, in_limitChecker, in_statement),
    m_parent(in_parent)
{
}
}
}
