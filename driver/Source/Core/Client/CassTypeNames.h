// The names of the client library's value types as CQL writes them, for the
// client's own messages and for the data engine's type tables alike.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // "ascii" ... "tuple" ("udt" for a user type); nullptr for a code the
    // driver does not present.
    const char* CassValueTypeName(quarn_int32 in_cassType);
}
}
