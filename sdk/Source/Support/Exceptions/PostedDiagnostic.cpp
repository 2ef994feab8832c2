// The two conversions between a posted diagnostic record and the exception
// it describes.  Listeners that collect warnings keep them as exceptions and
// hand them on as records later; both directions must agree on where the
// SQLSTATE, the key or the ready text and the position go.
#include "Support/IWarningListener.h"

#include "Support/Exceptions/ErrorException.h"

namespace Quarn::Support {

PostedDiagnostic PostedDiagnostic::FromErrorException(const ErrorException& in_exception, bool in_isError)
{
    PostedDiagnostic record;
    record.m_isError = in_isError;
    if (in_exception.HasCustomSQLState())
    {
        record.m_sqlState = in_exception.GetSQLState();
    }
    else
    {
        record.m_diagState = in_exception.GetDiagState();
    }
    const LocalizableDiagnostic& diagnostic = in_exception.GetLocalizableDiagnostic();
    record.m_messageKey = diagnostic.GetMessageKey();
    if (diagnostic.IsPreformatted())
    {
        record.m_isPreformatted = true;
    }
    else
    {
        record.m_componentId = diagnostic.GetComponentId();
        record.m_parameters = in_exception.GetParameterTexts();
    }
    record.m_rowNumber = in_exception.GetRowNumber();
    record.m_columnNumber = in_exception.GetColumnNumber();
    return record;
}

ErrorException PostedDiagnostic::ToErrorException() const
{
    const bool useSqlState = (DIAG_INVALID == m_diagState) && m_sqlState.IsSet();
    DiagState state = m_diagState;
    if ((DIAG_INVALID == state) && !useSqlState)
    {
        state = m_isError ? DIAG_GENERAL_ERROR : DIAG_GENERAL_WARNING;
    }
    if (m_isPreformatted)
    {
        return useSqlState
                   ? ErrorException(PreformattedMessageTag(), m_sqlState, 0, m_messageKey, m_rowNumber, m_columnNumber)
                   : ErrorException(PreformattedMessageTag(), state, 0, m_messageKey, m_rowNumber, m_columnNumber);
    }
    return useSqlState
               ? ErrorException(m_sqlState, m_componentId, m_messageKey, m_parameters, m_rowNumber, m_columnNumber)
               : ErrorException(state, m_componentId, m_messageKey, m_parameters, m_rowNumber, m_columnNumber);
}

} // namespace Quarn::Support
