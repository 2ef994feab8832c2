// The diagnostic states of failed CQL requests.  The client reports every
// failed request as a general error with the client library's code as its
// first parameter; an application that set a query timeout, or whose node
// went away, expects the standard states for those two cases.
#pragma once

#include "DSI/Core/IStatement.h"
#include "Support/Exceptions/ErrorException.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The error with the state that its client-library code stands for:
    // timeout expired for a request that timed out, communication link
    // failure when no node could be reached; any other error unchanged.
    Support::ErrorException WithRequestState(const Support::ErrorException& in_error);

    // The statement's query timeout (SQL_ATTR_QUERY_TIMEOUT) in seconds; 0
    // when there is no statement or no limit.
    quarn_uint32 StatementQueryTimeout(DSI::IStatement* in_statement);

    // Runs in_request; a client error leaves it with the state of
    // WithRequestState.
    template <typename TRequest>
    void RunClientRequest(TRequest&& in_request)
    {
        try
        {
            in_request();
        }
        catch (const Support::ErrorException& e)
        {
            throw WithRequestState(e);
        }
    }
}
}
