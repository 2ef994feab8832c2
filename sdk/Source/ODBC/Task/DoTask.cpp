// What the dispatcher records when a dispatch itself fails.
#include "ODBC/Task/DoTask.h"

#include <new>

using namespace Quarn::ODBC;
using namespace Quarn::Support;

void DoTaskDetail::RecordFailure(DiagManager& io_diagnostics) noexcept
{
    try
    {
        io_diagnostics.Clear();
        try
        {
            throw;
        }
        catch (const ErrorException& e)
        {
            io_diagnostics.PostError(e);
        }
        catch (const std::bad_alloc&)
        {
            io_diagnostics.PostError(DIAG_MEM_ALLOC_ERR, ODBC_ERROR, u"MemAllocErr");
        }
        catch (const std::exception& e)
        {
            io_diagnostics.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, u"GenErr1", {quarn_wstring(e.what())});
        }
        catch (...)
        {
            io_diagnostics.PostError(DIAG_GENERAL_ERROR, ODBC_ERROR, u"GenErr1", {quarn_wstring(u"Unknown exception")});
        }
    }
    catch (...)
    {
        QUARN_TRACE(1, "Exception thrown during %s", "DoTask");
    }
}
