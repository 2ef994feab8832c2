// The diagnostic states of failed CQL requests.
#include "DataEngine/CQLRequestErrors.h"

#include "Core/DSI/COError.h"
#include "DSI/Core/DSIStmtProperties.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/DiagState.h"

#include "cass.h"

#include <limits>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // The client library's code that the client put first, or CASS_OK.
        CassError RequestErrorCode(const Support::ErrorException& in_error)
        {
            return static_cast<CassError>(ClientErrorCodeOf(in_error));
        }
    }

    Support::ErrorException WithRequestState(const Support::ErrorException& in_error)
    {
        switch (RequestErrorCode(in_error))
        {
            case CASS_ERROR_LIB_REQUEST_TIMED_OUT:
                return Support::ErrorException(Support::DIAG_TIMEOUT_EXPIRED, in_error.GetLocalizableDiagnostic(),
                                               in_error.GetRowNumber(), in_error.GetColumnNumber());
            case CASS_ERROR_LIB_NO_HOSTS_AVAILABLE:
            case CASS_ERROR_LIB_UNABLE_TO_CONNECT:
            case CASS_ERROR_LIB_WRITE_ERROR:
                return Support::ErrorException(Support::DIAG_COMM_LINK_FAILURE, in_error.GetLocalizableDiagnostic(),
                                               in_error.GetRowNumber(), in_error.GetColumnNumber());
            default:
                return in_error;
        }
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
        const quarn_unsigned_native seconds = value->GetUIntNativeValue();
        return (seconds > std::numeric_limits<quarn_uint32>::max()) ? std::numeric_limits<quarn_uint32>::max()
                                                                    : static_cast<quarn_uint32>(seconds);
    }
}
}
