// The folders of the build that the ODBC tests read.  They reach this one
// source only (tests/ODBC/CMakeLists.txt), so that every other source of the
// tests compiles the same in every checkout and the compiler cache serves a
// fresh clone.
#include "ODBCTestFixture.h"

namespace QuarnOdbcTest
{
    const char* TestMessagesDirectory()
    {
        return QUARN_TEST_MESSAGES_DIR;
    }
}
