// The constructors of the Support exception classes.
#include "Support/Exceptions/SupportException.h"

#include "Support/PlatformAbstraction/NumberConverter.h"

namespace Quarn
{
namespace Support
{
    // Support errors become exceptions by handing a state, a message key and the message
    // parameters to the ErrorException base, which the constructors here do without logic of their
    // own. The two Make functions build the parameter lists for invalid argument and invalid
    // operation errors, and ThrowSupportException raises a ready-made exception.
    SupportException::SupportException(const SupportError& in_error) : ErrorException(in_error, LocalizableStringVec())
    {
    }

    SupportException::SupportException(const SupportError& in_error, LocalizableStringVec in_parameters) :
        ErrorException(in_error, std::move(in_parameters))
    {
    }

    // Takes the error apart and passes its pieces one by one, including row and column, so that
    // parameters given as plain strings keep the same position information.
    SupportException::SupportException(const SupportError& in_error, const std::vector<quarn_wstring>& in_parameters) :
        ErrorException(
            in_error.GetDiagState(), SUPPORT_ERROR, in_error.GetMessageKey(), in_parameters, in_error.GetRowNum(),
            in_error.GetColumnNum())
    {
    }

    SupportException::SupportException(DiagState in_diagState, const LocalizableDiagnostic& in_diagnostic) :
        ErrorException(in_diagState, in_diagnostic)
    {
    }

    InvalidArgumentException::InvalidArgumentException(const SupportError& in_error, LocalizableStringVec in_parameters) :
        ErrorException(in_error, std::move(in_parameters))
    {
    }

    InvalidOperationException::InvalidOperationException(const SupportError& in_error, LocalizableStringVec in_parameters) :
        ErrorException(in_error, std::move(in_parameters))
    {
    }

    // Has no SupportError to take a state from, so the caller supplies only the key and the state
    // is the general error.
    ProductException::ProductException(const quarn_wstring& in_messageKey) :
        ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, in_messageKey)
    {
    }

    ProductException::ProductException(const LocalizableDiagnostic& in_diagnostic) :
        ErrorException(DIAG_GENERAL_ERROR, in_diagnostic)
    {
    }

    // Throws a copy whose type is exactly SupportException, so an object of a derived class passed
    // in loses its derived part and cannot be caught as that class.
    void ThrowSupportException(const SupportException& in_exception)
    {
        QUARN_THROW(SupportException(in_exception));
    }

    // The order, file and then line, is the order in which the message receives its parameters, so
    // it must agree with the message text.
    LocalizableStringVec MakeInvalidArgumentParameters(const char* in_fileName, quarn_int32 in_line)
    {
        LocalizableStringVec parameters;
        parameters.emplace_back(quarn_wstring(in_fileName, QUARN_NTS, ENC_UTF8));
        parameters.emplace_back(NumberConverter::ConvertInt32ToWString(in_line));
        return parameters;
    }

    // The function name comes first here, which moves file and line to the second and third place.
    LocalizableStringVec MakeInvalidOperationParameters(
        const char* in_functionName,
        const char* in_fileName,
        quarn_int32 in_line)
    {
        LocalizableStringVec parameters;
        parameters.emplace_back(quarn_wstring(in_functionName, QUARN_NTS, ENC_UTF8));
        parameters.emplace_back(quarn_wstring(in_fileName, QUARN_NTS, ENC_UTF8));
        parameters.emplace_back(NumberConverter::ConvertInt32ToWString(in_line));
        return parameters;
    }
}
}
