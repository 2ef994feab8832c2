// PostDroppedError: the way out for an error that a destructor must not
// throw (the end of a begun execution, which flushes its writes): it goes to
// the statement's warning listener as an error, so it still reaches the
// application.
#pragma once

#include <exception>

namespace Quarn
{
namespace SQLEngine
{
    class DSIExtExecutorContext;

    /// Without a context or a listener the error is dropped.
    void PostDroppedError(DSIExtExecutorContext* in_context, std::exception_ptr in_error);
}
}
