// The exceptions of the data store interface.
#include "DSI/Core/DSIException.h"

#include "Messages/DSIErrorRaising.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
    // Builds the interface's exceptions by handing state, message key, parameters and position to
    // ErrorException. The forms that take a key file it under the DSI_ERROR component, which is
    // where the text is later looked up; the forms that take a LocalizableDiagnostic pass it on as
    // it is. Two helpers at the end throw ready-made errors for a missing setting and an
    // unsupported function.
    DSIException::DSIException(const quarn_wstring& in_messageKey, const std::vector<quarn_wstring>& in_parameters,
                               Support::DiagState in_diagState) :
        Support::ErrorException(in_diagState, DSI_ERROR, in_messageKey, in_parameters)
    {
    }

    DSIException::DSIException(Support::DiagState in_diagState, const quarn_wstring& in_messageKey,
                               const std::vector<quarn_wstring>& in_parameters, quarn_signed_native in_row,
                               quarn_int32 in_column) :
        Support::ErrorException(in_diagState, DSI_ERROR, in_messageKey, in_parameters, in_row, in_column)
    {
    }

    DSIException::DSIException(Support::DiagState in_diagState, const Support::LocalizableDiagnostic& in_diagnostic,
                               quarn_signed_native in_row, quarn_int32 in_column) :
        Support::ErrorException(in_diagState, in_diagnostic, in_row, in_column)
    {
    }

    // Without a state from the caller the error is a general one; use the form with a DiagState
    // when the application must tell the case apart.
    DSIException::DSIException(const Support::LocalizableDiagnostic& in_diagnostic, quarn_signed_native in_row,
                               quarn_int32 in_column) :
        Support::ErrorException(Support::DIAG_GENERAL_ERROR, in_diagnostic, in_row, in_column)
    {
    }

    DSIException::DSIException(Support::DiagState in_diagState, const quarn_wstring& in_messageKey,
                               quarn_signed_native in_row, quarn_int32 in_column) :
        Support::ErrorException(in_diagState, DSI_ERROR, in_messageKey, in_row, in_column)
    {
    }

    DSIException::DSIException(const quarn_wstring& in_messageKey, quarn_signed_native in_row, quarn_int32 in_column) :
        Support::ErrorException(Support::DIAG_GENERAL_ERROR, DSI_ERROR, in_messageKey, in_row, in_column)
    {
    }

    DSIException::DSIException(const quarn_wstring& in_messageKey, const std::vector<quarn_wstring>& in_parameters,
                               quarn_signed_native in_row, quarn_int32 in_column) :
        Support::ErrorException(Support::DIAG_GENERAL_ERROR, DSI_ERROR, in_messageKey, in_parameters, in_row, in_column)
    {
    }

    // Derives from ErrorException directly, so a handler for DSIException does not catch it.
    InvalidCatalogException::InvalidCatalogException(const quarn_wstring& in_messageKey,
                                                     const std::vector<quarn_wstring>& in_parameters) :
        Support::ErrorException(Support::DIAG_INVALID_CATALOG_NAME, DSI_ERROR, in_messageKey, in_parameters)
    {
    }

    void ThrowReqSettingNotFound(const quarn_wstring& in_settingName)
    {
        // The setting's name travels as a list of one, which a message text refers to as %1%.
        throw DSIException(Support::DIAG_INVALID_AUTH_SPEC, quarn_wstring(u"DSIReqSettingNotFound"),
                           { in_settingName });
    }
}
}

namespace Quarn
{
namespace DSI
{
void DSIExceptionUtilities::DSIThrowFunctionNotSupportedException()
{
    // The state for an unimplemented optional feature lets the caller tell this from a general
    // failure. The message takes no parameters.
    QUARN_RAISE_DSI_ERROR(u"FuncNotSupported", {}, Support::DIAG_OPTL_FEAT_NOT_IMPLD);
}
}
}
