// The verifier of the source length that every C-to-SQL converter runs.
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"

#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"

#include <string>

namespace Quarn
{
namespace Support
{
    // Nothing is checked here: the caller has already found that the length does not fit, and this
    // builds the message and hands it to quarn_abort. The sign picks the reason given: -5 is
    // reported as a negative number for an unsigned type, a non-negative length as beyond the
    // type's maximum.
    void CheckFailedCastAbort(quarn_signed_native in_length, const char* in_function, const char* in_file,
                              int in_line)
    {
        const std::string value = NumberConverter::ConvertInt64ToString(static_cast<quarn_int64>(in_length));
        quarn_abort(in_function, in_file, in_line,
                    "The cast failed: source value: (%s), source type: (%s), destination type: (%s). Failed "
                    "Check: (%s).",
                    value.c_str(), "int", "unsigned int",
                    (in_length < 0) ? "trying to assign a negative number to an unsigned type."
                                    : "due to being outside the maximum bound of the new type.");
    }
}
}
