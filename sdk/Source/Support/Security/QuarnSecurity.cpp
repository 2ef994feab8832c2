// The security singleton's one operation.
#include "Support/Security/QuarnSecurity.h"

#include "Support/Security/QuarnCredentials.h"

namespace Quarn
{
namespace Support
{
    AutoPtr<ICredentialFactory> QuarnSecurity::CreateCredentialFactory(ILogger* in_log)
    {
        return AutoPtr<ICredentialFactory>(new QuarnCredentialFactory(in_log));
    }
}
}
