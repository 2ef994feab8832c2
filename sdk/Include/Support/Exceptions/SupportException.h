// The exception classes of the Support layer. They add no fields to
// ErrorException; catching goes by type.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace Support
{
    class SupportException : public ErrorException
    {
    public:
        /// Component SUPPORT_ERROR, the error's state, key, row and column, no parameters.
        explicit SupportException(const SupportError& in_error);
        SupportException(const SupportError& in_error, LocalizableStringVec in_parameters);
        SupportException(const SupportError& in_error, const std::vector<quarn_wstring>& in_parameters);
        SupportException(DiagState in_diagState, const LocalizableDiagnostic& in_diagnostic);
    };

    class InvalidArgumentException : public ErrorException
    {
    public:
        /// Thrown with QU_ERR_INVALID_ARG: parameters source file and line.
        InvalidArgumentException(const SupportError& in_error, LocalizableStringVec in_parameters);
    };

    class InvalidOperationException : public ErrorException
    {
    public:
        /// Thrown with QU_ERR_INVALID_OPR: parameters function, source file and line.
        InvalidOperationException(const SupportError& in_error, LocalizableStringVec in_parameters);
    };

    class InvalidTypeConversionException : public SupportException
    {
    public:
        using SupportException::SupportException;
    };

    class BadTypeMetadataException : public SupportException
    {
    public:
        using SupportException::SupportException;
    };

    class BadPrecisionException : public BadTypeMetadataException
    {
    public:
        using BadTypeMetadataException::BadTypeMetadataException;
    };

    class BadScaleException : public BadTypeMetadataException
    {
    public:
        using BadTypeMetadataException::BadTypeMetadataException;
    };

    class ProductException : public ErrorException
    {
    public:
        /// DIAG_GENERAL_ERROR, component SUPPORT_ERROR, no parameters.
        explicit ProductException(const quarn_wstring& in_messageKey);
        /// DIAG_GENERAL_ERROR with the diagnostic given.
        explicit ProductException(const LocalizableDiagnostic& in_diagnostic);
    };

    class StartupInitException : public ProductException
    {
    public:
        using ProductException::ProductException;
    };

    /// Throws a copy of the exception (after the throw trace).
    [[noreturn]] void ThrowSupportException(const SupportException& in_exception);

    /// The parameters of an InvalidArgumentException: source file and line.
    LocalizableStringVec MakeInvalidArgumentParameters(const char* in_fileName, quarn_int32 in_line);

    /// The parameters of an InvalidOperationException: function, source file and line.
    LocalizableStringVec MakeInvalidOperationParameters(
        const char* in_functionName,
        const char* in_fileName,
        quarn_int32 in_line);
}
}

/// Throws InvalidArgumentException (QU_ERR_INVALID_ARG) for this source line.
#define QUARN_THROW_INVALID_ARGUMENT()                                                         \
    QUARN_THROW(::Quarn::Support::InvalidArgumentException(                                   \
        ::Quarn::Support::SupportError(::Quarn::Support::QU_ERR_INVALID_ARG),                 \
        ::Quarn::Support::MakeInvalidArgumentParameters(__FILE__, __LINE__)))

/// Throws InvalidOperationException (QU_ERR_INVALID_OPR) naming the function.
#define QUARN_THROW_INVALID_OPERATION(functionName)                                            \
    QUARN_THROW(::Quarn::Support::InvalidOperationException(                                  \
        ::Quarn::Support::SupportError(::Quarn::Support::QU_ERR_INVALID_OPR),                 \
        ::Quarn::Support::MakeInvalidOperationParameters((functionName), __FILE__, __LINE__)))
