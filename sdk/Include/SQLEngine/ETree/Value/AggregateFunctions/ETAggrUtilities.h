// What the aggregate functions share beyond their state records: the tests
// that an interval SUM fits the leading precision of its result type and
// that an integer SUM fits BIGINT, made when the sum is read back rather
// than while it accumulates.
#pragma once

namespace Quarn
{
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
    };
}
}
