// Text routines of the driver-support settings: sizes with an optional unit
// (the maximum log file size), counts (the number of log files), and a
// cursor that skips white space in narrow text.  The sizes and counts follow
// the same rules as the data store interface's loggers, which own the
// parsing; these names are the driver-support library's view of it.
#pragma once

#include <string>

#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DriverSupport
{
    /// A byte count with an optional unit: K, M or G (1024-based), each with
    /// an optional B, or B alone; white space may stand between number and
    /// unit.  The fallback for empty, unreadable, negative or not-a-number
    /// text; 4294967295 when the size does not fit 32 bits.
    quarn_uint32 ParseSize(const std::string& in_text, quarn_uint32 in_fallback);

    /// An unsigned decimal count; the fallback when the text is empty, does
    /// not read, or reads as 0.
    quarn_int32 ParseCount(const std::string& in_text, quarn_int32 in_fallback);

    /// The whole text as a decimal number (a leading "-" only where in_min is
    /// negative) within [in_min, in_max]; false when it is none.
    bool ReadDecimal(const Support::quarn_wstring& in_text, quarn_int64 in_min, quarn_int64 in_max,
                     quarn_int64& out_value);

    /// Advances io_cursor over the characters 9 to 13 and 32, never past
    /// in_last (the last character that may be examined).
    void SkipWhitespace(const char*& io_cursor, const char* in_last);
}
}
