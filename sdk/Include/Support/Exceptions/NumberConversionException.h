// The exceptions of the conversions between numbers and text.
//
// NumberConversionInvalidDataException: the text is not a number, or a
// number does not fit the caller's buffer.  NumberConversionOutOfRangeException:
// the number does not fit the target type.  Both carry the Support component,
// DIAG_GENERAL_ERROR and a message key, with no parameter or one; all their
// state is in ErrorException.  The family base is never thrown itself.
#pragma once

#include "Support/Exceptions/SupportException.h"

namespace Quarn::Support {

class NumberConversionException : public ProductException
{
public:
    using ProductException::ProductException;
};

class NumberConversionInvalidDataException : public NumberConversionException
{
public:
    using NumberConversionException::NumberConversionException;
};

class NumberConversionOutOfRangeException : public NumberConversionException
{
public:
    using NumberConversionException::NumberConversionException;
};

} // namespace Quarn::Support
