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
}
}
