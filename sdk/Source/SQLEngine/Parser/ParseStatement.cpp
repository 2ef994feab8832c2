// ParseStatement: one limit checker and one builder per statement.
#include "SQLEngine/Parser/ParseStatement.h"

#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "quarn_trace.h"

namespace Quarn
{
namespace SQLEngine
{
void PSTraceScannerFault(const char* in_message)
{
    // The message is an argument to %s, not the format itself, so a percent sign in it is traced
    // as it stands.
    QUARN_TRACE(1, "Scanner fault: %s", in_message);
}

Support::AutoPtr<PSRootParseNode> ParseStatement(
    DSI::IConnection* in_connection,
    const Support::quarn_wstring& in_statement,
    bool in_skipLimitChecks)
{
    return ParseUtf8Statement(in_connection, in_statement.GetAsAnsiString(Support::ENC_UTF8), in_skipLimitChecks);
}

Support::AutoPtr<PSRootParseNode> ParseUtf8Statement(
    DSI::IConnection* in_connection,
    const Support::quarn_string& in_utf8Statement,
    bool in_skipLimitChecks)
{
    return RunWithScannerFaultsAsEngineErrors([&] {
        // Both objects are built inside the lambda, so their construction runs under the same
        // fault wrapper as the parse. The checker comes first because the builder takes it, and
        // being destroyed last it outlives the builder.
        PSLimitChecker limitChecker(in_connection, true, in_skipLimitChecks);
        PSParseTreeBuilder builder(in_connection, limitChecker, PSUtf8Statement{in_utf8Statement});
        return builder.BuildParseTree();
    });
}
}
}
