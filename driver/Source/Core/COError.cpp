// Recognising the driver's own failures.
#include "Core/COError.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // Both the component and the message key must match, since the key alone does not say which
    // component raised it.
    bool IsCOError(const Support::ErrorException& in_exception, const char* in_key)
    {
        return (CO_MESSAGE_COMPONENT == in_exception.GetComponentId()) &&
               (in_exception.GetLocalizableDiagnostic().GetMessageKey() == Support::quarn_wstring(in_key));
    }
}
}
