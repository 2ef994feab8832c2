// The delivery of a number's exact text (NumberTextException) to a
// character buffer, where a cell holds a number that the exact numeric type
// cannot: the per-value and the block paths write it by the one rule of
// exact numbers as text.
#pragma once

#include <sqlext.h>

#include <string>

#include "Support/PlatformAbstraction/ICU/EncodingType.h"

namespace Quarn
{
namespace Support
{
    class IConversionListener;
}

namespace ODBC
{
    /// Whether a buffer of the C type takes a number's text.
    bool TakesNumberText(SQLSMALLINT in_cType);

    /// The text into a buffer of in_capacity bytes (a null buffer takes
    /// only the length): the sign and integer digits whole, or 22003 posted
    /// and false with nothing written; fraction digits cut with 01004.
    /// out_length is the whole text's bytes (SQL_NO_TOTAL past 32 bits).
    bool WriteNumberText(const std::string& in_text, SQLSMALLINT in_cType, Support::EncodingType in_encoding,
                         bool in_keepLeadingZero, void* io_target, SQLLEN in_capacity, SQLLEN& out_length,
                         Support::IConversionListener* in_listener);
}
}
