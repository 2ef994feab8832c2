// The exceptions of the data store interface: errors of component DSI_ERROR,
// the general error unless another state is given.
#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"

#include <vector>

namespace Quarn
{
namespace DSI
{
    using Support::quarn_wstring;

    /// The message-file component of the data store interface.
    constexpr quarn_int32 DSI_ERROR = 2;

    /// Row is the row (or parameter set), column the column (or parameter)
    /// that the failure concerns; -1 for none.  Keys are of the DSI
    /// component; a form without a state is the general error.
    class DSIException : public Support::ErrorException
    {
    public:
        explicit DSIException(const quarn_wstring& in_messageKey,
                              const std::vector<quarn_wstring>& in_parameters = {},
                              Support::DiagState in_diagState = Support::DIAG_GENERAL_ERROR);

        DSIException(Support::DiagState in_diagState, const quarn_wstring& in_messageKey,
                     const std::vector<quarn_wstring>& in_parameters = {}, quarn_signed_native in_row = -1,
                     quarn_int32 in_column = -1);

        DSIException(Support::DiagState in_diagState, const Support::LocalizableDiagnostic& in_diagnostic,
                     quarn_signed_native in_row = -1, quarn_int32 in_column = -1);

        explicit DSIException(const Support::LocalizableDiagnostic& in_diagnostic, quarn_signed_native in_row = -1,
                              quarn_int32 in_column = -1);

        DSIException(Support::DiagState in_diagState, const quarn_wstring& in_messageKey, quarn_signed_native in_row,
                     quarn_int32 in_column);

        DSIException(const quarn_wstring& in_messageKey, quarn_signed_native in_row, quarn_int32 in_column);

        DSIException(const quarn_wstring& in_messageKey, const std::vector<quarn_wstring>& in_parameters,
                     quarn_signed_native in_row, quarn_int32 in_column);
    };

    class BadColumnException : public DSIException
    {
    public:
        using DSIException::DSIException;
    };

    /// The invalid-catalog-name state (SQLSTATE 3D000), of the DSI component.
    /// Not a DSIException: a handler of those does not take it.
    class InvalidCatalogException : public Support::ErrorException
    {
    public:
        explicit InvalidCatalogException(const quarn_wstring& in_messageKey,
                                         const std::vector<quarn_wstring>& in_parameters = {});
    };

    /// A parameter that may not take its default (the parameter set as row,
    /// the parameter as column).
    class BadDefaultParamException : public DSIException
    {
    public:
        using DSIException::DSIException;
    };

    /// The failures of calls back into the ODBC layer during execution; the
    /// subclasses differ only in type, so callers can catch them apart.
    class CallbackException : public Support::ErrorException
    {
    public:
        using Support::ErrorException::ErrorException;
    };

    class BadStateException : public CallbackException { public: using CallbackException::CallbackException; };
    class ReadFromOutputParamException : public CallbackException { public: using CallbackException::CallbackException; };
    class NoDataInputParamException : public CallbackException { public: using CallbackException::CallbackException; };
    class WriteToDefaultParamException : public CallbackException { public: using CallbackException::CallbackException; };
    class WriteToInputParamException : public CallbackException { public: using CallbackException::CallbackException; };

    /// "DSIReqSettingNotFound" with the setting's name, state 28000.
    [[noreturn]] void ThrowReqSettingNotFound(const quarn_wstring& in_settingName);

    class DSIExceptionUtilities
    {
    public:
        /// "FuncNotSupported" with the optional-feature state (HYC00).
        [[noreturn]] static void DSIThrowFunctionNotSupportedException();

        /// As ThrowReqSettingNotFound, without the throw trace.
        [[noreturn]] static void DSIThrowRequiredSettingNotFound(const quarn_wstring& in_settingName)
        {
            ThrowReqSettingNotFound(in_settingName);
        }
    };
}
}
