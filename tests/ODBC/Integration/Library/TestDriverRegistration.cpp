// Registers the test data source when the test driver library loads, as
// the real driver library registers its own.
#include "ODBCTestDriver.h"

namespace
{
    __attribute__((constructor)) void RegisterTestDataSource()
    {
        Quarn::DSI::SharedSingletonManager::SetDriverFactory(&QuarnOdbcTest::MakeTestDSIDriver);
    }
}
