// The names of the client library's value types as CQL writes them, for the
// client's own messages and for the data engine's type tables alike.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    // "ascii" ... "tuple" ("udt" for a user type); nullptr for a code the
    // driver does not present.
    const char* CassValueTypeName(quarn_int32 in_cassType);

    // The words that name a type in a refusal: its CQL name, "duration" for
    // the type the driver does not present, and the code for any other.
    Support::quarn_wstring CassTypeWords(quarn_int32 in_cassType);
}
}
