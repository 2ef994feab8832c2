// Text into NUMERIC and DECIMAL: the shared parser, then the fitting to the
// target's precision and scale.
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CharToNumCvt.h"

#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"

namespace Quarn
{
namespace Support
{
    // Parses into a local value first, so the target is written only once the text has read as a
    // number; a failed parse returns the posted result.
    AutoPtr<ConversionResult> SqlToSqlDetail::ParseExactNumber(const char* in_text, quarn_int32 in_length,
                                                                       SqlData& io_target)
    {
        // Nothing here sizes the target: its buffer must already hold a TDWExactNumericType, which
        // ConvertNumeric writes directly.
        QUARN_ASSERT(io_target.GetBuffer());
        ConversionResultHolder holder;
        TDWExactNumericType value;
        if (!ConversionUtilities::ConvertCharToExactNumeric(in_text, in_length, value, &holder, nullptr, nullptr))
        {
            return holder.TakeResult();
        }
        return QRVExactNumToQRVExactNumCvt::ConvertNumeric(
            &value, 0, static_cast<TDWExactNumericType*>(io_target.GetBuffer()), io_target.GetMetadata());
    }
}
}
