// ParseStatement: one limit checker and one builder per statement.
#include "SQLEngine/Parser/ParseStatement.h"

#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace SQLEngine
{
Support::AutoPtr<PSRootParseNode> ParseStatement(
    DSI::IConnection* in_connection,
    const Support::quarn_wstring& in_statement,
    bool in_skipLimitChecks)
{
    try
    {
        PSLimitChecker limitChecker(in_connection, true, in_skipLimitChecks);
        PSParseTreeBuilder builder(in_connection, limitChecker, in_statement);
        return builder.BuildParseTree();
    }
    catch (const char* in_scannerFault)
    {
        // A fatal scanner fault carries only its message: it is a failure of
        // the parser, not of the statement, and leaves as one of the engine's.
        QUARN_TRACE(1, "Scanner fault: %s", in_scannerFault);
        QR_THROW(PSParserLogicException(quarn_wstring(u"UknownParsingFailure")));
    }
}
}
}
