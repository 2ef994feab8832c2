// TextCut: where text written into an application's character buffer stops
// when it does not fit. Every writer of terminated text (the stream
// converters, the conversions of bound and fetched values, the hexadecimal
// and GUID text of binary values, the names and messages) takes its room
// here, so that all of them cut alike; where a character starts is
// TextBoundary's.
//
// An application counts a character buffer in code units of its encoding:
// it reads BufferLength / unit - 1 units. So the room is whole code units,
// one kept for the terminator, which is written wherever it fits, also when
// no text does.
//
// A value read in pieces (SQLGetData) goes on from where a piece stops: a
// wide (UTF-16) buffer is filled to the last unit even when that splits a
// surrogate pair, its low half starting the next piece; a narrow buffer
// keeps whole characters, except that it never comes back empty while text
// remains: a piece that no whole character fits gets the first bytes of the
// next one, or a reader would ask for ever.
//
// A name or a message has no next piece: a narrow buffer keeps whole
// characters only, and one that no whole character fits gets the
// terminator alone (and the cut is reported, 01004); a wide one is filled
// to its last unit as a piece is.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
namespace TextCut
{
    /// The bytes text may fill in a buffer of in_capacity bytes: whole code
    /// units of in_unit bytes less one for the terminator; 0 when the buffer
    /// cannot even hold the terminator.
    constexpr quarn_int64 GetTextRoom(quarn_int64 in_capacity, quarn_int64 in_unit)
    {
        return (in_capacity < in_unit) ? 0 : ((in_capacity / in_unit) * in_unit - in_unit);
    }

    /// Whether a character that does not fit whole in the room left gives
    /// its first code units to this piece, in_written bytes being already in it.
    constexpr bool MaySplitCharacter(quarn_int64 in_unit, quarn_int64 in_written)
    {
        return (in_unit > 1) || (0 == in_written);
    }

    /// The same for text that has no next piece (a name, a message): only a
    /// wide buffer takes part of a character.
    constexpr bool MaySplitCharacterOfWholeText(quarn_int64 in_unit)
    {
        return in_unit > 1;
    }
}
}
}
