// The diagnostic states of failed CQL requests.  The client raises its
// failures with the state of their client-library code already
// (Core/Client/ClientErrors.h); a failure made elsewhere with a code as its
// first parameter takes the same state here, so that every road gives one.
#pragma once

#include "DSI/Core/IStatement.h"
#include "Support/Exceptions/ErrorException.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The error with the state that its client-library code stands for
    // (ClientErrorState); an error without a code, or whose code stands for
    // no better state than a general error, unchanged.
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
