// The library's string table: the texts of the setup dialogs and their
// message boxes, by id.  The ids are those the dialogs ask for.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DriverSupport
{
    /// The caption of the setup's error boxes.
    constexpr quarn_uint32 DS_STRING_DSN_CONFIGURATION_ERROR = 9101;

    /// The text of an id, or null when the table has none.
    const char16_t* FindStringResource(quarn_uint32 in_id);
}
}
