// The door into the parser: SQL text in, a parse tree out, or the error that
// explains why not.
#pragma once

#include "SQLEngine/Parser/PSParserException.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}

namespace SQLEngine
{
    /// Parses one statement of the connection. The caller owns the result.
    /// Raises PSParserException for a statement the parser rejects (with the
    /// statement marked where it stopped), QRSqlErrorException for a broken
    /// limit or reserved keyword, PSParserLogicException for a failure of the
    /// parser itself and std::bad_alloc when memory runs out.
    /// Writes the message of a fatal scanner fault to the trace.
    void PSTraceScannerFault(const char* in_message);

    /// Runs a step of the parser with a fatal scanner fault (a bare message)
    /// turned into PSParserLogicException "UknownParsingFailure": it is a
    /// failure of the parser, not of the statement.
    template <typename Step>
    auto RunWithScannerFaultsAsEngineErrors(Step in_step) -> decltype(in_step())
    {
        try
        {
            return in_step();
        }
        catch (const char* in_scannerFault)
        {
            PSTraceScannerFault(in_scannerFault);
            QR_THROW(PSParserLogicException(Support::quarn_wstring(u"UknownParsingFailure")));
        }
    }

    Support::AutoPtr<PSRootParseNode> ParseStatement(
        DSI::IConnection* in_connection,
        const Support::quarn_wstring& in_statement,
        bool in_skipLimitChecks);

    /// ParseStatement of a text already in the UTF-8 the lexer reads (well
    /// formed, as a wide text's conversion gives it): the same tree, the same
    /// errors, without converting the text again.
    Support::AutoPtr<PSRootParseNode> ParseUtf8Statement(
        DSI::IConnection* in_connection,
        const Support::quarn_string& in_utf8Statement,
        bool in_skipLimitChecks);
}
}
