// DSIReturnEscapeClause: the bits of the connection property that says which
// statements may return the rows they change, and which of their columns.
// An ANY mask holds its ROWID mask; the multiple-row INSERT masks hold the
// single-row ones.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    constexpr quarn_uint32 DSI_RC_INSERT_SINGLE_ROWID = 0x1;
    constexpr quarn_uint32 DSI_RC_INSERT_SINGLE_ANY = 0x3;
    constexpr quarn_uint32 DSI_RC_INSERT_MULTIPLE_ROWID = 0x5;
    constexpr quarn_uint32 DSI_RC_INSERT_MULTIPLE_ANY = 0xF;
    constexpr quarn_uint32 DSI_RC_INSERT_SELECT_ROWID = 0x10;
    constexpr quarn_uint32 DSI_RC_INSERT_SELECT_ANY = 0x30;
    constexpr quarn_uint32 DSI_RC_UPDATE_ROWID = 0x40;
    constexpr quarn_uint32 DSI_RC_UPDATE_ANY = 0xC0;
    constexpr quarn_uint32 DSI_RC_DELETE_ROWID = 0x100;
    constexpr quarn_uint32 DSI_RC_DELETE_ANY = 0x300;

    /// Whether every bit of the mask is set in the value.
    constexpr bool BitmaskIsSubset(quarn_uint32 in_mask, quarn_uint32 in_value) { return in_mask == (in_value & in_mask); }
}
}
