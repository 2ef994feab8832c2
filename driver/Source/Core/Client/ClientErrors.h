// The failed requests of the client library as the application sees them:
// the diagnostic state each failure stands for, so that an application can
// tell a lost node (retry elsewhere or later) from a time-out (retry with more
// time) from a refused statement (fix it), and the cause in words instead of
// the library's number.  Every road to Cassandra raises its failures here, so
// reads, writes, metadata and catalog requests all answer alike.
#pragma once

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/quarn_string.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include "cass.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // The state of a failed request: 08S01 when the node could not be
    // reached or the connection broke, HYT00 when the request ran out of
    // time (on the client or on the node), 42000 / 42S02 / 42S22 / 42S01 for
    // the node's refusals of the statement (42S02 also for a table made again
    // since the statement was prepared), 28000 for refused credentials,
    // HY000 for the rest.  The node's invalid-query refusals share one code;
    // their message says which object was missing.
    Support::DiagState ClientErrorState(CassError in_code, const Support::quarn_string& in_message);

    // The cause of a failure in words: the client library's description of
    // its code.
    Support::quarn_wstring ClientErrorCause(CassError in_code);

    // Whether the failure says that the statement's table is no longer the
    // one it was prepared for: the client library found the markers of a
    // prepared statement changed on the node, or the node itself no longer
    // knows the table the statement refers to (dropped and made again by
    // another client, the node's "Unknown CF" server error).
    bool IsTableMadeAgain(CassError in_code, const Support::quarn_string& in_message);

    // The client's message without the TLS library's source locations
    // (":../ssl/statem/statem_clnt.c:1889:" becomes ":"), which tell a user
    // nothing; a colon that then ends the text goes too.  One pass over the
    // text, whatever it echoes of a statement or a value.
    Support::quarn_string WithoutSourceLocations(const Support::quarn_string& in_message);

    // Raises the one plain record of a connection used in a process it was
    // not made in (a forked child's copy of its parent's): its session
    // refuses every request there, so the link to Cassandra is not there
    // (08S01), whatever the call.
    [[noreturn]] void ThrowSessionOfOtherProcess();
    /// ThrowSessionOfOtherProcess for a session (not null) made before a fork.
    void RefuseSessionOfOtherProcess(const CassSession* in_session);
    Support::ErrorException SessionOfOtherProcessError();

    // Raises the failure under the message key ("COExecutionFailed" or
    // "COPrepareFailed"; "COTableMadeAgain" in its place for a failure of
    // IsTableMadeAgain, "COStatementForgotten" for a statement the node
    // answered UNPREPARED for each time it was prepared again; a session of
    // another process raises ThrowSessionOfOtherProcess's record) with the
    // state of ClientErrorState; its parameters are the code (for the
    // driver's own use, never shown), the text and the cause in words.
    [[noreturn]] void ThrowClientError(const char* in_messageKey, CassError in_code,
                                       const Support::quarn_wstring& in_text);

    // The failure ThrowClientError raises, for one that is kept rather
    // than thrown (a write of an asynchronous flush, each its own).
    Support::ErrorException ClientError(const char* in_messageKey, CassError in_code,
                                        const Support::quarn_wstring& in_text);
}
}
