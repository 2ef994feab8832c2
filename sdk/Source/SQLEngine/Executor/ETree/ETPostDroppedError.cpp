// PostDroppedError: an error a destructor must not throw goes to the
// statement's warning listener as an error.
#include "SQLEngine/ETree/ETPostDroppedError.h"

#include <exception>

#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    // Rethrows a captured exception inside a try block to recover its type, then posts it as a
    // diagnostic in the form that type allows. Without a context or a listener the error is
    // dropped silently. The caller must pass a pointer that holds an exception, since rethrowing a
    // null one is undefined.
    void PostDroppedError(DSIExtExecutorContext* in_context, std::exception_ptr in_error)
    {
        Support::IWarningListener* listener = (nullptr == in_context) ? nullptr : in_context->FindWarningListener();
        if (nullptr == listener)
        {
            return;
        }
        try
        {
            std::rethrow_exception(in_error);
        }
        catch (const Support::ErrorException& e)
        {
            // The first matching handler wins, so this one stands before the general ones and lets
            // the diagnostic be built from the error object itself.
            listener->Post(Support::PostedDiagnostic::FromErrorException(e, true));
        }
        catch (const std::exception& e)
        {
            Support::PostedDiagnostic diagnostic;
            diagnostic.m_isError = true;
            diagnostic.m_isPreformatted = true;
            // Only the text of a standard exception is available, so it is posted as a finished
            // message.
            diagnostic.m_messageKey = Support::quarn_wstring(e.what());
            listener->Post(diagnostic);
        }
        catch (...)
        {
            Support::PostedDiagnostic diagnostic;
            diagnostic.m_isError = true;
            diagnostic.m_isPreformatted = true;
            // An exception of any other type offers no text to read, hence the fixed message.
            diagnostic.m_messageKey = Support::quarn_wstring(u"Ending the statement's execution failed.");
            listener->Post(diagnostic);
        }
    }
}
}
