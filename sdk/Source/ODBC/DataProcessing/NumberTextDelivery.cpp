// A number's exact text into a character buffer of the application.
#include "ODBC/DataProcessing/NumberTextDelivery.h"

#include <algorithm>
#include <limits>

#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"

namespace Quarn
{
namespace ODBC
{
    // Call this before WriteNumberText, which treats every type other than SQL_C_WCHAR as narrow
    // text and does not reject numeric targets.
    bool TakesNumberText(SQLSMALLINT in_cType)
    {
        return (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType);
    }

    bool WriteNumberText(const std::string& in_text, SQLSMALLINT in_cType, Support::EncodingType in_encoding,
                         bool in_keepLeadingZero, void* io_target, SQLLEN in_capacity, SQLLEN& out_length,
                         Support::IConversionListener* in_listener)
    {
        constexpr SQLLEN largest = std::numeric_limits<quarn_int32>::max();
        // Holds the room on the way in and the text's length on the way out. Clamping keeps the
        // cast in range: a capacity of -5 becomes 0, and one of 5000000000 becomes 2147483647.
        quarn_int32 length = static_cast<quarn_int32>((in_capacity < 0) ? 0 : std::min(in_capacity, largest));
        const quarn_int32 size = static_cast<quarn_int32>(in_text.size());
        // The encoding matters only to the wide branch; both branches report through the same
        // listener.
        const bool written =
            (SQL_C_WCHAR == in_cType)
                ? Support::NumericTypesConversion::ConvertNumberTextToWChar(in_text.data(), size, io_target, &length,
                                                                            in_encoding, in_listener,
                                                                            in_keepLeadingZero, true)
                : Support::NumericTypesConversion::ConvertNumberTextToChar(in_text.data(), size, io_target, &length,
                                                                           in_listener, in_keepLeadingZero, true);
        // The conversion's marker for a length it cannot express is translated here, so callers
        // see SQL_NO_TOTAL and never the marker itself.
        out_length = (Support::SQL_TO_C_LENGTH_TOO_LARGE == length) ? SQL_NO_TOTAL : length;
        return written;
    }
}
}
