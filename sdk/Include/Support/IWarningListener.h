// IWarningListener: the receiver of warnings, and of errors that a caller
// asked to have posted instead of thrown (bulk fetches and parameter
// batches collect them per row).  One record form serves every kind: a
// diagnostic state or an explicit SQLSTATE, a message key with or without
// parameters, or a ready text (component -1).
#pragma once

#include <vector>

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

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
};

class IWarningListener
{
public:
    virtual ~IWarningListener() = default;

    virtual void Post(const PostedDiagnostic& in_diagnostic) = 0;
};

} // namespace Quarn::Support
