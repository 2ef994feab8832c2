// The shared pieces of the routines that turn one application parameter value
// (a C buffer) into one SQL value: the stored form of a reported length and
// the verifier of a source length.
//
// A C-to-SQL routine object F answers two calls, both made by the converter
// frame for every value that is not null:
//   GetTargetSize(source length)  the byte size the target gets before the
//                                 routine runs (a fixed value size, a text
//                                 capacity, or a bound computed per value);
//   operator()(source, source length, target, in/out length, listener)
//                                 writes the value, reports the length it
//                                 produced and posts data problems.
// Everything a routine needs is copied into F once, when its converter is
// made; no routine reads type descriptions per value.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    /// A reported length as the stored unsigned length: 0 or more stays, a
    /// length -L from -1 down to -2147483642 (a cut value of L bytes) is L,
    /// and the six most negative values are 0.
    constexpr quarn_uint32 NormalizeConvertedLength(quarn_int32 in_reportedLength)
    {
        if (in_reportedLength >= 0)
        {
            return static_cast<quarn_uint32>(in_reportedLength);
        }
        if (in_reportedLength >= -2147483642)
        {
            return static_cast<quarn_uint32>(-static_cast<quarn_int64>(in_reportedLength));
        }
        return 0;
    }

    /// The verifier of a source length that the ODBC layer has already
    /// checked (it refuses negative lengths and lengths over 2^31 - 1 with
    /// HY090): a length outside [0, 2^31 - 1] here is a broken invariant and
    /// ends the process with the cast-failure text.
    void CheckFailedCastAbort(quarn_signed_native in_length, const char* in_function, const char* in_file,
                              int in_line);
}
}
