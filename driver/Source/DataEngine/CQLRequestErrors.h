// The diagnostic states of failed CQL requests.  The client raises its
// failures with the state of their client-library code already
// (Core/Client/ClientErrors.h); a failure made elsewhere with a code as its
// first parameter takes the same state here, so that every road gives one.
#pragma once

#include "Core/Client/RequestDeadline.h"
#include "DSI/Core/IStatement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/ILogger.h"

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

    // The statement's deadline: that of the call running on it, taken when
    // the call began (DSI::IStatement::GetCallDeadline); outside a call, the
    // query timeout from each request.  None when there is no statement or
    // no limit.
    RequestDeadline StatementDeadline(DSI::IStatement* in_statement);

    // When in_error is a schema change whose agreement the client did not
    // see (CASS_ERROR_LIB_SCHEMA_NOT_AGREED): logs it and posts the warning
    // COSchemaNotAgreed on the statement, and answers true; the change was
    // made all the same, so the statement succeeds with that warning, and
    // the application neither takes it for undone nor runs it again.  Every
    // road of a schema change (CQL, the SQL engine's CREATE and DROP TABLE)
    // answers so.  False for any other error.
    bool PostSchemaNotAgreed(const Support::ErrorException& in_error, DSI::IStatement* in_statement,
                             Support::ILogger* in_log);

    // Whether the request in_error ended may have reached a node and been
    // applied there, wholly or in part: a time-out (the driver's or the
    // node's), a cancel, a connection that broke once it was sent, a write
    // the replicas failed. A request that no connection could take was never
    // sent.
    bool MayHaveBeenApplied(const Support::ErrorException& in_error);

    // When in_error ends a counter update that may have reached a node (a
    // time-out, a cancel, a connection that broke once it was sent), adds
    // the record that the counters of in_table may or may not have changed
    // (COCounterOutcomeUnknown): the update is never sent again, and the
    // application reads them before it runs the statement again.  A request
    // that no connection could take was never sent and gets none.
    void AddCounterOutcomeUnknown(Support::ErrorException& io_error, const Support::quarn_wstring& in_table);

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
