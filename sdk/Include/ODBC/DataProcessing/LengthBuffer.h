// Lengths and indicators in the application's buffers. Structures bound
// row-wise may place them off the alignment of SQLLEN (packed rows), so they
// are read and written through copies.
#pragma once

#include <sql.h>

#include <cstring>

namespace Quarn
{
namespace ODBC
{
    inline SQLLEN LoadLength(const SQLLEN* in_address)
    {
        SQLLEN value;
        std::memcpy(&value, in_address, sizeof(value));
        return value;
    }

    inline void StoreLength(SQLLEN* out_address, SQLLEN in_value)
    {
        std::memcpy(out_address, &in_value, sizeof(in_value));
    }
}
}
