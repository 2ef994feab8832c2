// The number-conversion exceptions: all their state is in ErrorException.

#include "Support/Exceptions/NumberConversionException.h"

namespace Quarn::Support {

NumberConversionException::NumberConversionException(const quarn_wstring& in_messageKey)
    : ProductException(in_messageKey)
{
}

NumberConversionException::NumberConversionException(const LocalizableDiagnostic& in_diagnostic)
    : ProductException(in_diagnostic)
{
}

NumberConversionInvalidDataException::NumberConversionInvalidDataException(const quarn_wstring& in_messageKey)
    : NumberConversionException(in_messageKey)
{
}

NumberConversionInvalidDataException::NumberConversionInvalidDataException(const LocalizableDiagnostic& in_diagnostic)
    : NumberConversionException(in_diagnostic)
{
}

NumberConversionOutOfRangeException::NumberConversionOutOfRangeException(const quarn_wstring& in_messageKey)
    : NumberConversionException(in_messageKey)
{
}

NumberConversionOutOfRangeException::NumberConversionOutOfRangeException(const LocalizableDiagnostic& in_diagnostic)
    : NumberConversionException(in_diagnostic)
{
}

} // namespace Quarn::Support
