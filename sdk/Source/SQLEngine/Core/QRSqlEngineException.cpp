// The SQL engine's exception classes and the parameters of its internal errors.
#include "SQLEngine/Core/QRSqlEngineException.h"

#include "SQLEngine/Core/QROperationCanceledException.h"

namespace Quarn
{
namespace SQLEngine
{
using Support::LocalizableDiagnostic;
using Support::SQL_ENGINE_ERROR;

const quarn_wstring QU_EK_INVALID_ARG(u"InvalidArgument");
const quarn_wstring QU_EK_INVALID_OPR(u"InvalidOperation");
const quarn_wstring QR_EK_LOGIC_ERROR(u"LogicError");
const quarn_wstring QR_EK_INVALID_PT(u"InvalidParseTree");
const quarn_wstring AE_EK_INVALID_AET(u"InvalidAET");
const quarn_wstring QR_EK_EXACT_RESULT_OVERFLOW(u"ExactResultOverflow");

QRSqlEngineException::QRSqlEngineException(
    DiagState in_diagState,
    const LocalizableDiagnostic& in_diagnostic,
    quarn_signed_native in_rowNumber,
    quarn_int32 in_columnNumber) :
    ErrorException(in_diagState, in_diagnostic, in_rowNumber, in_columnNumber)
{
}

QRSqlEngineException::QRSqlEngineException(
    DiagState in_diagState,
    const quarn_wstring& in_messageKey,
    LocalizableStringVec in_parameters,
    quarn_signed_native in_rowNumber,
    quarn_int32 in_columnNumber) :
    ErrorException(
        in_diagState,
        LocalizableDiagnostic(SQL_ENGINE_ERROR, in_messageKey, std::move(in_parameters)),
        in_rowNumber,
        in_columnNumber)
{
}

QRSqlEngineException::QRSqlEngineException(
    DiagState in_diagState,
    const quarn_wstring& in_messageKey,
    quarn_signed_native in_rowNumber,
    quarn_int32 in_columnNumber) :
    ErrorException(in_diagState, LocalizableDiagnostic(SQL_ENGINE_ERROR, in_messageKey), in_rowNumber, in_columnNumber)
{
}

QRSqlErrorException::QRSqlErrorException(const QRSqlError& in_error) :
    QRSqlErrorException(in_error, LocalizableStringVec())
{
}

QRSqlErrorException::QRSqlErrorException(const QRSqlError& in_error, LocalizableStringVec in_parameters) :
    QRSqlEngineException(
        in_error.GetDiagState(),
        LocalizableDiagnostic(SQL_ENGINE_ERROR, in_error.GetMessageKey(), std::move(in_parameters)),
        in_error.GetRowNumber(),
        in_error.GetColumnNumber())
{
}

QRSqlErrorException::QRSqlErrorException(QRSqlErrorType in_errorType) :
    QRSqlErrorException(QRSqlError(in_errorType), LocalizableStringVec())
{
}

QRSqlErrorException::QRSqlErrorException(QRSqlErrorType in_errorType, LocalizableStringVec in_parameters) :
    QRSqlErrorException(QRSqlError(in_errorType), std::move(in_parameters))
{
}

QRLogicErrorException::QRLogicErrorException(const quarn_wstring& in_messageKey, LocalizableStringVec in_parameters) :
    QRSqlEngineException(Support::DIAG_GENERAL_ERROR, in_messageKey, std::move(in_parameters))
{
}

QRInvalidParseTreeException::QRInvalidParseTreeException(
    const quarn_wstring& in_messageKey,
    LocalizableStringVec in_parameters) :
    QRSqlEngineException(Support::DIAG_GENERAL_ERROR, in_messageKey, std::move(in_parameters))
{
}

AEInvalidAetException::AEInvalidAetException(
    const quarn_wstring& in_messageKey,
    const LocalizableStringVec& in_parameters) :
    QRSqlEngineException(Support::DIAG_GENERAL_ERROR, in_messageKey, LocalizableStringVec(in_parameters))
{
}

// The support library's errors carry their own keys; the engine's key names
// the same error and is checked against it.
QRInvalidArgumentException::QRInvalidArgumentException(
    const quarn_wstring& in_messageKey,
    LocalizableStringVec in_parameters) :
    InvalidArgumentException(Support::SupportError(Support::QU_ERR_INVALID_ARG), std::move(in_parameters))
{
    QUARN_ASSERT(in_messageKey == GetLocalizableDiagnostic().GetMessageKey());
}

QRInvalidOperationException::QRInvalidOperationException(
    const quarn_wstring& in_messageKey,
    LocalizableStringVec in_parameters) :
    InvalidOperationException(Support::SupportError(Support::QU_ERR_INVALID_OPR), std::move(in_parameters))
{
    QUARN_ASSERT(in_messageKey == GetLocalizableDiagnostic().GetMessageKey());
}

void CheckAndThrowIfCanceled(const std::atomic<bool>& in_isCanceled)
{
    if (in_isCanceled.load(std::memory_order_relaxed))
    {
        QR_THROW(QRSqlEngineException(Support::DIAG_OPER_CANCELED, quarn_wstring(u"OperationCanceled"), -1, -1));
    }
}
}
}
