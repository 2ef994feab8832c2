// ETBoolean: the three-valued result of every condition of the execution
// tree. The numbers are fixed (TRUE is 0, not 1) and are stored and compared
// as numbers throughout the engine.
#pragma once

#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace SQLEngine
{
    enum ETBoolean : int
    {
        ET_TRUE = 0,
        ET_FALSE = 1,
        ET_UNKNOWN = 2
    };

    /// SQL NOT: TRUE and FALSE swap, UNKNOWN stays; any other stored number
    /// is a broken invariant.
    inline ETBoolean operator!(ETBoolean in_value)
    {
        switch (in_value)
        {
            case ET_TRUE:
                return ET_FALSE;
            case ET_FALSE:
                return ET_TRUE;
            case ET_UNKNOWN:
                return ET_UNKNOWN;
        }
        QUARN_INVALID_ENUM(in_value);
    }
}
}
