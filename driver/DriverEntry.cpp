// The library's load-time entry: records where the library lives and
// registers the Cassandra data source as the driver factory, so the first
// environment allocation starts the driver.  Nothing else runs at load.
#include "Core/DSI/CODriver.h"
#include "Product/DSProductHelper.h"

namespace
{
    // Any address inside the library stands for the library.
    char s_moduleAnchor = 0;

    __attribute__((constructor)) void RegisterCassandraDataSource()
    {
        Quarn::DriverSupport::DSProductHelper::SetModuleHandle(&s_moduleAnchor);
        Quarn::ZizedovirIROZ::RegisterDriverFactory();
    }
}
