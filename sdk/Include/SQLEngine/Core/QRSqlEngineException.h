// The SQL engine's exceptions. SQL errors (caused by the statement or the
// data) come from the error-type table through QRSqlError; internal errors
// (a broken contract inside the engine) carry a fixed key and, as parameters,
// the repository-relative source path and line that raised them (the
// parameters of the support library's invalid-argument error).
#pragma once

#include "SQLEngine/Core/QRSqlError.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    using Support::LocalizableStringVec;

    /// Message keys of the engine's internal errors.
    extern const quarn_wstring QU_EK_INVALID_ARG;
    extern const quarn_wstring QU_EK_INVALID_OPR;
    extern const quarn_wstring QR_EK_LOGIC_ERROR;
    extern const quarn_wstring QR_EK_INVALID_PT;
    extern const quarn_wstring AE_EK_INVALID_AET;

    /// Message key of an exact result that its type cannot hold (22003):
    /// parameters the type's name, the result's digits, the type's precision
    /// and its digits before the point.
    extern const quarn_wstring QR_EK_EXACT_RESULT_OVERFLOW;

    class QRSqlEngineException : public Support::ErrorException
    {
    public:
        QRSqlEngineException(
            DiagState in_diagState,
            const Support::LocalizableDiagnostic& in_diagnostic,
            quarn_signed_native in_rowNumber,
            quarn_int32 in_columnNumber);

        /// Component SQL_ENGINE_ERROR, taking the parameters over.
        QRSqlEngineException(
            DiagState in_diagState,
            const quarn_wstring& in_messageKey,
            LocalizableStringVec in_parameters,
            quarn_signed_native in_rowNumber = -1,
            quarn_int32 in_columnNumber = -1);

        /// Component SQL_ENGINE_ERROR, no parameters.
        QRSqlEngineException(
            DiagState in_diagState,
            const quarn_wstring& in_messageKey,
            quarn_signed_native in_rowNumber = -1,
            quarn_int32 in_columnNumber = -1);
    };

    /// The user-facing SQL error: state and key from the error's table row.
    class QRSqlErrorException : public QRSqlEngineException
    {
    public:
        explicit QRSqlErrorException(const QRSqlError& in_error);
        QRSqlErrorException(const QRSqlError& in_error, LocalizableStringVec in_parameters);
        explicit QRSqlErrorException(QRSqlErrorType in_errorType);
        QRSqlErrorException(QRSqlErrorType in_errorType, LocalizableStringVec in_parameters);
    };

    /// General error (HY000) with the given key and the raising place as parameters.
    class QRLogicErrorException : public QRSqlEngineException
    {
    public:
        QRLogicErrorException(const quarn_wstring& in_messageKey, LocalizableStringVec in_parameters);
    };

    class QRInvalidParseTreeException : public QRSqlEngineException
    {
    public:
        QRInvalidParseTreeException(const quarn_wstring& in_messageKey, LocalizableStringVec in_parameters);
    };

    class AEInvalidAetException : public QRSqlEngineException
    {
    public:
        /// Copies the parameters.
        AEInvalidAetException(const quarn_wstring& in_messageKey, const LocalizableStringVec& in_parameters);
    };

    /// The support library's invalid-argument error (component 3), raised by the engine.
    class QRInvalidArgumentException : public Support::InvalidArgumentException
    {
    public:
        QRInvalidArgumentException(const quarn_wstring& in_messageKey, LocalizableStringVec in_parameters);
    };

    /// The support library's invalid-operation error (component 3), raised by the engine.
    class QRInvalidOperationException : public Support::InvalidOperationException
    {
    public:
        QRInvalidOperationException(const quarn_wstring& in_messageKey, LocalizableStringVec in_parameters);
    };

}
}

/// The throw of an engine exception, after the "Throwing: %s" trace.
#define QR_THROW(expression) QUARN_THROW(expression)

#define QR_THROW_INVALID_ARGUMENT()                                                             \
    QR_THROW(::Quarn::SQLEngine::QRInvalidArgumentException(                                   \
        ::Quarn::SQLEngine::QU_EK_INVALID_ARG, ::Quarn::Support::MakeInvalidArgumentParameters(__FILE__, __LINE__)))

#define QR_THROW_INVALID_OPERATION(operationName)                                               \
    QR_THROW(::Quarn::SQLEngine::QRInvalidOperationException(                                  \
        ::Quarn::SQLEngine::QU_EK_INVALID_OPR,                                                 \
        ::Quarn::Support::MakeInvalidOperationParameters((operationName), __FILE__, __LINE__)))

#define QR_THROW_LOGIC_ERROR()                                                                  \
    QR_THROW(::Quarn::SQLEngine::QRLogicErrorException(                                        \
        ::Quarn::SQLEngine::QR_EK_LOGIC_ERROR, ::Quarn::Support::MakeInvalidArgumentParameters(__FILE__, __LINE__)))

#define QR_THROW_INVALID_PARSE_TREE()                                                           \
    QR_THROW(::Quarn::SQLEngine::QRInvalidParseTreeException(                                  \
        ::Quarn::SQLEngine::QR_EK_INVALID_PT, ::Quarn::Support::MakeInvalidArgumentParameters(__FILE__, __LINE__)))

#define AE_THROW_INVALID_AET()                                                                  \
    QR_THROW(::Quarn::SQLEngine::AEInvalidAetException(                                        \
        ::Quarn::SQLEngine::AE_EK_INVALID_AET, ::Quarn::Support::MakeInvalidArgumentParameters(__FILE__, __LINE__)))
