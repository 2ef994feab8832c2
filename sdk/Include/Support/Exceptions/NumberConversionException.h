// The exceptions of the conversions between numbers and text.
//
// NumberConversionInvalidDataException: the text is not a number, or a
// number does not fit the caller's buffer.  NumberConversionOutOfRangeException:
// the number does not fit the target type.  Both carry the Support component,
// DIAG_GENERAL_ERROR and a message key, with no parameter or one.
#pragma once

#include "Support/Exceptions/SupportException.h"

namespace Quarn::Support {

class NumberConversionException : public ProductException
{
protected:
    explicit NumberConversionException(const quarn_wstring& in_messageKey);
    explicit NumberConversionException(const LocalizableDiagnostic& in_diagnostic);
};

class NumberConversionInvalidDataException : public NumberConversionException
{
public:
    explicit NumberConversionInvalidDataException(const quarn_wstring& in_messageKey);
    explicit NumberConversionInvalidDataException(const LocalizableDiagnostic& in_diagnostic);
};

class NumberConversionOutOfRangeException : public NumberConversionException
{
public:
    explicit NumberConversionOutOfRangeException(const quarn_wstring& in_messageKey);
    explicit NumberConversionOutOfRangeException(const LocalizableDiagnostic& in_diagnostic);
};

} // namespace Quarn::Support
