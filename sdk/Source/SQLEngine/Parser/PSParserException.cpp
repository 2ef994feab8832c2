// The parser's exceptions: a syntax error with its error record, with or
// without parameters, and the parser's internal faults.
#include "SQLEngine/Parser/PSParserException.h"

namespace Quarn
{
namespace SQLEngine
{
// Every parser exception is the statement's fault (an interval precision out
// of range, a RETURN escape inside another): a syntax error or access
// violation, as the parse failures with parameters are.
PSParserException::PSParserException(const PSParserErrorData& in_errorData, const quarn_wstring& in_messageKey) :
    QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, in_messageKey),
    m_errorData(in_errorData)
{
}

PSParserException::PSParserException(
    const PSParserErrorData& in_errorData,
    const quarn_wstring& in_messageKey,
    LocalizableStringVec in_parameters) :
    QRSqlEngineException(Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, in_messageKey, std::move(in_parameters)),
    m_errorData(in_errorData)
{
}

PSParserLogicException::PSParserLogicException(const quarn_wstring& in_messageKey) :
    QRSqlEngineException(Support::DIAG_GENERAL_ERROR, in_messageKey)
{
}
}
}
