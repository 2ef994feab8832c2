// The diagnostic states of failed CQL requests.
#include "DataEngine/CQLRequestErrors.h"

#include "Core/Client/ClientErrors.h"
#include "Core/DSI/COError.h"
#include "DataEngine/COFallbackRefusal.h"
#include "DSI/Core/DSIStmtProperties.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/IWarningListener.h"
#include "Support/Logging/QuarnLog.h"

#include "cass.h"

#include <limits>

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Gives a failed client request the diagnostic state that fits its client error code. Only the
    // state changes: the diagnostic and the row and column numbers carry over to the new
    // exception. An error without a client code (CASS_OK here) comes back as it was.
    Support::ErrorException WithRequestState(const Support::ErrorException& in_error)
    {
        const CassError code = static_cast<CassError>(ClientErrorCodeOf(in_error));
        if (CASS_OK == code)
        {
            return in_error;
        }
        // The second parameter is the message text; an error with fewer than two parameters is
        // classified by its code and an empty message.
        const std::vector<Support::quarn_wstring>& parameters = in_error.GetParameterTexts();
        const Support::quarn_string message =
            (parameters.size() >= 2) ? parameters[1].GetAsAnsiString(Support::ENC_UTF8) : Support::quarn_string();
        const Support::DiagState state = ClientErrorState(code, message);
        // DIAG_GENERAL_ERROR counts as no better answer, so a more specific state already on the
        // error is not overwritten by it.
        if ((state == in_error.GetDiagState()) || (Support::DIAG_GENERAL_ERROR == state))
        {
            return in_error;
        }
        return Support::ErrorException(state, in_error.GetLocalizableDiagnostic(), in_error.GetRowNumber(),
                                       in_error.GetColumnNumber());
    }

    // Whether a failed request may still have changed data, which decides if the outcome must be
    // reported as unknown.
    bool MayHaveBeenApplied(const Support::ErrorException& in_error)
    {
        const quarn_int64 code = ClientErrorCodeOf(in_error);
        // Tested before IsRequestFailure, so a write failure answers true whatever that function
        // says of it.
        if (CASS_ERROR_SERVER_WRITE_FAILURE == code)
        {
            return true;
        }
        // With these two codes the request is taken as never having reached a node, so nothing can
        // have been applied.
        return IsRequestFailure(in_error) && (CASS_ERROR_LIB_NO_HOSTS_AVAILABLE != code) &&
               (CASS_ERROR_LIB_UNABLE_TO_CONNECT != code);
    }

    // Changes the error in place: its own state stays first and the note naming the table follows
    // as a further record.
    void AddCounterOutcomeUnknown(Support::ErrorException& io_error, const Support::quarn_wstring& in_table)
    {
        if (!IsRequestFailure(io_error) || !MayHaveBeenApplied(io_error))
        {
            return;
        }
        io_error.AddFollowingRecord(Support::ErrorException(Support::DIAG_GENERAL_ERROR, CO_MESSAGE_COMPONENT,
                                                            Support::quarn_wstring(u"COCounterOutcomeUnknown"),
                                                            {in_table}));
    }

    // True tells the caller to treat the request as done, false to go on handling the error.
    bool PostSchemaNotAgreed(const Support::ErrorException& in_error, DSI::IStatement* in_statement,
                             Support::ILogger* in_log)
    {
        if (CASS_ERROR_LIB_SCHEMA_NOT_AGREED != ClientErrorCodeOf(in_error))
        {
            return false;
        }
        const std::vector<Support::quarn_wstring>& parameters = in_error.GetParameterTexts();
        const Support::quarn_wstring cause = (parameters.size() >= 2) ? parameters[1] : Support::quarn_wstring();
        QUARN_LOG_WARNING(in_log, "Quarn::ZizedovirIROZ", "CQLRequestErrors", "PostSchemaNotAgreed", "%s",
                          cause.GetAsAnsiString(Support::ENC_UTF8).c_str());
        // Without a statement or listener the cause is only in the log, and the answer is still
        // true.
        Support::IWarningListener* listener = (nullptr != in_statement) ? in_statement->GetWarningListener() : nullptr;
        if (nullptr != listener)
        {
            const Support::ErrorException warning(Support::DIAG_GENERAL_WARNING, CO_MESSAGE_COMPONENT,
                                                  Support::quarn_wstring(u"COSchemaNotAgreed"), {cause});
            listener->Post(Support::PostedDiagnostic::FromErrorException(warning, false));
        }
        return true;
    }

    quarn_uint32 StatementQueryTimeout(DSI::IStatement* in_statement)
    {
        if (nullptr == in_statement)
        {
            return 0;
        }
        const Support::AttributeData* value = in_statement->GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT);
        if (nullptr == value)
        {
            return 0;
        }
        // Capped rather than cut: where the native type has 64 bits, a plain cast would turn
        // 4294967301 seconds into 5.
        const quarn_unsigned_native seconds = value->GetUIntNativeValue();
        return (seconds > std::numeric_limits<quarn_uint32>::max()) ? std::numeric_limits<quarn_uint32>::max()
                                                                    : static_cast<quarn_uint32>(seconds);
    }

    // CQLQueryExecutor takes a new deadline before each prepare or run; the resends within one run
    // share it.
    RequestDeadline StatementDeadline(DSI::IStatement* in_statement)
    {
        return RequestDeadline(in_statement, StatementQueryTimeout(in_statement));
    }
}
}
