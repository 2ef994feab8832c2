// What the fallback mode reports when the SQL engine refused a statement
// text and Cassandra, given the text as CQL, refused it too.
#pragma once

#include "Support/Exceptions/ErrorException.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Whether the error is a failure to reach the node (a lost connection, a
    // time-out, a cancel) rather than the node's judgement of the text.
    bool IsRequestFailure(const Support::ErrorException& in_error);

    // Whether the engine's refusal came from something other than the text:
    // a request that failed as IsRequestFailure says, the schema read for
    // the statement's table that failed or was not read in agreement, a
    // table another client changed under the statement, a statement the
    // node kept forgetting, a session of another process, or the node's
    // own failure (its general error) of a request the engine sent.  CQL
    // would meet the same cause, and its refusal of the text (parameter
    // markers, SQL words) would only add one the statement did not have.
    bool IsFailureBesideTheText(const Support::ErrorException& in_error);

    // Both refusals as one error of two records.  The engine's comes first:
    // its state (a missing column, a syntax error) is what applications act
    // on, and the node's answer to a text that never was CQL only says that
    // it is not CQL.  When the node could not be reached, the text may well
    // have been CQL, and that failure (which an application may retry) comes
    // first instead.
    Support::ErrorException BothRefusals(const Support::ErrorException& in_engineRefusal,
                                         const Support::ErrorException& in_cassandraRefusal);
}
}
