// Moving through the result of a statement context: the next row, or for the
// virtual table of a collection column the next element of the collection
// held in the row, with further pages requested from Cassandra when allowed.
#pragma once

#include "Core/Client/StatementContext.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // True when the context now stands on a row (on an element in element
    // mode).  Callers pass EnablePaging as in_mayFetchPages.
    bool FetchNextRow(StatementContext& io_context, bool in_mayFetchPages);

    // Replaces the context's result and row iterator by the next page.  A
    // context that reads ahead (m_readAhead) takes the page already asked
    // for and asks for the one after it.
    void ExecuteWithPagingState(StatementContext& io_context);

    // Asks for the page after in_page with in_statement, bound by what is
    // left of in_deadline (the deadline of the call that asks).
    CassFuture* RequestPageAfter(CassSession* in_session, CassStatement* in_statement, const CassResult* in_page,
                                 const RequestDeadline& in_deadline);

    // Whether a page read ahead ended with the client's time-out while the
    // call waiting for it still has time: it had what was left of an
    // earlier call, the one that asked for it, and the waiting call asks
    // for it again within its own deadline.
    bool EndedWithEarlierCall(CassFuture* in_page, const RequestDeadline& in_deadline);
}
}
