// How the ODBC layer describes and records an exception in flight.
#include "ODBC/ODBCExceptions.h"

#include <new>

using namespace Quarn::Support;

// Call it only from within a catch handler: the rethrow below needs an exception being handled,
// and without one the program terminates.
quarn_wstring Quarn::ODBC::DescribeCurrentException()
{
    try
    {
        throw;
    }
    catch (const ErrorException& e)
    {
        return e.GetMessageKeyOrText();
    }
    catch (const std::exception& e)
    {
        return quarn_wstring(e.what());
    }
    catch (const char* text)
    {
        return quarn_wstring(text);
    }
    catch (...)
    {
        return quarn_wstring(u"Unknown exception");
    }
}

ErrorException Quarn::ODBC::CurrentExceptionAsODBCError()
{
    try
    {
        throw;
    }
    catch (const ErrorException& e)
    {
        // Already an ODBC layer error, so it is passed on with its own state and text.
        return e;
    }
    catch (const std::bad_alloc&)
    {
        return ErrorException(DIAG_MEM_ALLOC_ERR, ODBC_ERROR, quarn_wstring(u"MemAllocErr"));
    }
    catch (...)
    {
        // The exception is still being handled here, so DescribeCurrentException can rethrow it
        // once more to get its text for the message parameter.
        return ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, quarn_wstring(u"GenErr1"),
                              std::vector<quarn_wstring>{DescribeCurrentException()});
    }
}
