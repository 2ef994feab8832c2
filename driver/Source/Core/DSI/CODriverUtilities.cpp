// The driver's shared small services: the default trusted-certificates path
// and the switch for the warning after an insert.
#include "Core/DSI/CODriverUtilities.h"

#include "Product/DSProductHelper.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    const Support::quarn_wstring& GetDefaultTrustedCertsPath()
    {
        // A function-local static is made once, under the runtime's own lock.
        static const Support::quarn_wstring s_path = [] {
            Support::quarn_wstring path = DriverSupport::DSProductHelper::GetModuleDirectory();
            path += Support::quarn_wstring(u"cacerts.pem");
            return path;
        }();
        return s_path;
    }

    bool IsPostInsertWarningEnabled()
    {
        return Support::quarn_wstring(u"1") ==
               DriverSupport::DSProductHelper::GetProductValue(Support::quarn_wstring(u"post-insert-warning"));
    }
}
}
