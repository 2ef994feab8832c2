// The process-wide security object: it makes the Kerberos credential
// factories.  The shared start-up holds it in SingletonWrapperT<QuarnSecurity>.
#pragma once

#include "Support/Security/SecurityInterfaces.h"

namespace Quarn
{
namespace Support
{
    class QuarnSecurity
    {
    public:
        QuarnSecurity() = default;
        virtual ~QuarnSecurity() = default;

        QuarnSecurity(const QuarnSecurity&) = delete;
        QuarnSecurity& operator=(const QuarnSecurity&) = delete;

        /// A new credential factory that logs through in_log (may be null).
        virtual AutoPtr<ICredentialFactory> CreateCredentialFactory(ILogger* in_log);
    };
}
}
