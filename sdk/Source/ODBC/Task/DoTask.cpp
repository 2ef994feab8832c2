// What the dispatcher records when a dispatch itself fails.
#include "ODBC/Task/DoTask.h"

#include <new>

using namespace Quarn::ODBC;
using namespace Quarn::Support;

void DoTaskDetail::RecordFailure(DiagManager& io_diagnostics) noexcept
{
    try
    {
        const ErrorException error = CurrentExceptionAsODBCError();
        io_diagnostics.Clear();
        io_diagnostics.PostError(error);
    }
    catch (...)
    {
        QUARN_TRACE(1, "Exception thrown during %s", "DoTask");
    }
}
