// What the aggregate functions share beyond their state records: the tests
// that an interval SUM fits the leading precision of its result type and
// that an integer SUM fits BIGINT, made when the sum is read back rather
// than while it accumulates.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class ErrorException;
    struct TDWExactNumericType;
}
namespace SQLEngine
{
    class ETDataRequest;

    class ETAggrUtilities
    {
    public:
        /// Refuses an interval whose leading field has more decimal digits
        /// than the leading precision of in_request's type, with
        /// "LeadingPrecisionExceeded" and that precision as text. T is one of
        /// the nine interval structures.
        template <typename T>
        static void CheckLeadingPrecision(const T& in_value, const ETDataRequest& in_request);

        /// Delivers a sum of integers, held in 128 bits, as the BIGINT of
        /// in_request; "ArithmeticOverflowError" (22003) past its range.
        static void DeliverIntegerSum(ETDataRequest& io_request, __int128 in_sum);

        /// Delivers an exact SUM or AVG held to the exact type of
        /// in_request: rounded to its scale, 22003 (naming the type) past its
        /// precision. With in_keepsShorterScale a value of fewer fraction
        /// digits than the scale keeps its own (a sum of prices of two
        /// digits stays 55.25).
        static void DeliverExact(ETDataRequest& io_request, Support::TDWExactNumericType in_value,
                                 bool in_keepsShorterScale);

        /// The 22003 of an exact sum that grew past the engine's digits on
        /// the way, in_digits the digits it needed, raised when it is read.
        [[noreturn]] static void ThrowExactOverflow(const ETDataRequest& in_request, quarn_int32 in_digits);

        /// in_sum += in_value, or, when the sum would pass the digits the
        /// engine holds, the digits it needed (at least 135) and in_sum as it
        /// was; 0 when the sum was made.
        static quarn_int32 AddExact(Support::TDWExactNumericType& io_sum, const Support::TDWExactNumericType& in_value);
    };
}
}
