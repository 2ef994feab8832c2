// IWarningListener: the receiver of warnings, and of errors that a caller
// asked to have posted instead of thrown (bulk fetches and parameter
// batches collect them per row).  One record form serves every kind: a
// diagnostic state or an explicit SQLSTATE, a message key with or without
// parameters, or a ready text (component -1).  A record and an
// ErrorException describe the same diagnostic; the two conversions between
// them live with the record, so that every listener that keeps or forwards
// diagnostics as exceptions does it the same way.
#pragma once

#include <vector>

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

class ErrorException;

struct PostedDiagnostic
{
    bool m_isError = false;
    // DIAG_INVALID when the record carries its own SQLSTATE.
    DiagState m_diagState = DIAG_INVALID;
    SQLState m_sqlState;
    // -1 for a ready text.
    quarn_int32 m_componentId = -1;
    // The message key, or the ready text when m_isPreformatted.
    quarn_wstring m_messageKey;
    bool m_isPreformatted = false;
    std::vector<quarn_wstring> m_parameters;
    quarn_signed_native m_rowNumber = -1;
    quarn_int32 m_columnNumber = -1;
    // A following record of the one posted just before it
    // (ErrorException::GetFollowingRecords): it stays right after that one.
    bool m_followsPrevious = false;

    /// The record of an exception; in_isError tells whether it is posted as
    /// an error or as a warning.  The parameters become their log texts.
    static PostedDiagnostic FromErrorException(const ErrorException& in_exception, bool in_isError);

    /// The exception the record describes.  A ready text carries no native
    /// error code here and gets 0; a record with neither a diagnostic state
    /// nor an SQLSTATE gets the general warning or general error state.
    ErrorException ToErrorException() const;
};

class IWarningListener
{
public:
    virtual ~IWarningListener() = default;

    virtual void Post(const PostedDiagnostic& in_diagnostic) = 0;

    /// The locale in which the listener shows the texts it receives;
    /// listeners that keep none answer "en-US".
    virtual quarn_string GetLocale() { return "en-US"; }

    /// Listeners that keep no locale ignore it.
    virtual void SetLocale(const quarn_string& in_locale) {}
};

} // namespace Quarn::Support
