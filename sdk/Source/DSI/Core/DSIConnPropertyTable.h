// The defaults table of the connection properties, read by the connection
// base when it applies the defaults.
#pragma once

#include "DSI/Core/DSIConnProperties.h"

namespace Quarn
{
namespace DSI
{
    enum DSIConnPropertyKind
    {
        K_WSTRING,
        K_UINT32,
        K_UINT16,
        K_INT16,
        K_INT32,
        K_UINT_NATIVE,
        // A deep copy of the driver property m_number.
        K_COPY,
        // Computed by the connection (collation sequence, application encoding).
        K_SPECIAL
    };

    struct DSIConnPropertyDefault
    {
        DSIConnPropertyKey m_key;
        const char16_t* m_name;
        DSIConnPropertyKind m_kind;
        const char16_t* m_text;
        quarn_uint32 m_number;
    };

    /// One row per key 1 to 186, in key order.
    const DSIConnPropertyDefault* GetConnPropertyDefaults(quarn_size_t& out_count);
}
}
