// The leading-precision test of the interval aggregates, over the digit test
// that the interval arithmetic uses too; the range test of integer sums.
#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"

#include "../ArithmeticAlgorithms/ETOperatorUtils.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <algorithm>
#include <limits>

#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Quarn
{
namespace SQLEngine
{
    // The sum arrives in 128 bits and is tested only here, so a running total may leave the 64-bit
    // range and come back: 9223372036854775807 plus 1 plus -1 is delivered, while the same sum
    // without the -1 throws.
    void ETAggrUtilities::DeliverIntegerSum(ETDataRequest& io_request, __int128 in_sum)
    {
        // Compared in 128 bits, before any narrowing; both ends of the 64-bit range are still
        // allowed.
        if ((in_sum < static_cast<__int128>(std::numeric_limits<quarn_int64>::min())) ||
            (in_sum > static_cast<__int128>(std::numeric_limits<quarn_int64>::max())))
        {
            ETOperatorUtils::ThrowIntegerOverflow();
        }
        // Reached only for a sum in range, so a sum that overflows leaves the request's data
        // untouched. The buffer must be that of a 64-bit integer.
        Support::SqlData* data = io_request.GetSqlData();
        *static_cast<quarn_int64*>(data->GetBuffer()) = static_cast<quarn_int64>(in_sum);
        data->SetNull(false);
    }

    // Takes the value by copy, so fitting it to the target's metadata does not disturb the
    // caller's running sum. The flag picks which of the two fitting rules applies; both are given
    // Round as the way to drop digits.
    void ETAggrUtilities::DeliverExact(ETDataRequest& io_request, Support::TDWExactNumericType in_value,
                                       bool in_keepsShorterScale)
    {
        Support::SqlData* data = io_request.GetSqlData();
        if (in_keepsShorterScale)
        {
            ETOperatorUtils::HoldExactNumericResult(in_value, *data->GetMetadata(), &Support::TDWExactNumericType::Round);
        }
        else
        {
            ETOperatorUtils::CoerceExactNumericResult(in_value, *data->GetMetadata(),
                                                      &Support::TDWExactNumericType::Round);
        }
        *static_cast<Support::TDWExactNumericType*>(data->GetBuffer()) = in_value;
        data->SetNull(false);
    }

    // For callers that know how many digits a sum needs but have no value to deliver; the request
    // is used only for its metadata.
    void ETAggrUtilities::ThrowExactOverflow(const ETDataRequest& in_request, quarn_int32 in_digits)
    {
        ETOperatorUtils::ThrowExactResultOverflow(*in_request.GetSqlData()->GetMetadata(), in_digits);
    }

    // Returns 0 when the value was added, otherwise the number of digits the sum would need, which
    // is always above the maximum. An arithmetic error thus becomes a return value, while errors
    // of other kinds pass through.
    quarn_int32 ETAggrUtilities::AddExact(Support::TDWExactNumericType& io_sum, const Support::TDWExactNumericType& in_value)
    {
        try
        {
            // When this throws, the digit counts below are read from io_sum again, so they rely on
            // the failed addition leaving it intact.
            io_sum += in_value;
            return 0;
        }
        catch (const Support::ErrorException& e)
        {
            if (!ETOperatorUtils::IsExactArithmeticError(e))
            {
                throw;
            }
        }
        // The digits of the two aligned at the smaller exponent.
        const quarn_int32 integerDigits =
            std::max(ETOperatorUtils::IntegerDigits(io_sum), ETOperatorUtils::IntegerDigits(in_value));
        // A negative scale counts as 0, so that it cannot take digits away from the integer part.
        const quarn_int32 scale = std::max({0, io_sum.GetScale(), in_value.GetScale()});
        // A sum with 30 integer digits and scale 2 and a value with 5 integer digits and scale 12
        // need 30 + 12 = 42 digits. The lower bound covers a carry: two values that fill the
        // maximum exactly count no more than the maximum, although their sum needs one digit more.
        return std::max(integerDigits + scale, Support::TDWExactNumericType::MAX_NUMERIC_DIGITS + 1);
    }

    template <typename T>
    void ETAggrUtilities::CheckLeadingPrecision(const T& in_value, const ETDataRequest& in_request)
    {
        const Support::SqlTypeMetadata& type = *in_request.GetSqlData()->GetMetadata();
        // ETLeadingField picks the leading field by the interval's type. With a leading precision
        // of 2, a value of 99 days passes and one of 100 days throws.
        if (ETOperatorUtils::ExceedsLeadingPrecision(ETLeadingField(in_value), type))
        {
            LocalizableStringVec parameters;
            // The message names the precision that the target allows, not the digits that the
            // value has.
            parameters.emplace_back(Support::NumberConverter::ConvertUInt32ToWString(type.GetLengthOrIntervalPrecision()));
            QR_THROW(QRSqlErrorException(QR_ERR_LEADING_PRECISION_EXCEEDED, parameters));
        }
    }

    // The template's body is visible in this source file alone, so other files can link only to
    // the types listed here; a further interval type needs its own line.
    template void ETAggrUtilities::CheckLeadingPrecision(const Support::TDWSingleFieldInterval&, const ETDataRequest&);
    template void ETAggrUtilities::CheckLeadingPrecision(const Support::TDWYearMonthInterval&, const ETDataRequest&);
    template void ETAggrUtilities::CheckLeadingPrecision(const Support::TDWDayHourInterval&, const ETDataRequest&);
    template void ETAggrUtilities::CheckLeadingPrecision(const Support::TDWDayMinuteInterval&, const ETDataRequest&);
    template void ETAggrUtilities::CheckLeadingPrecision(const Support::TDWHourMinuteInterval&, const ETDataRequest&);
    template void ETAggrUtilities::CheckLeadingPrecision(const Support::TDWDaySecondInterval&, const ETDataRequest&);
    template void ETAggrUtilities::CheckLeadingPrecision(const Support::TDWHourSecondInterval&, const ETDataRequest&);
    template void ETAggrUtilities::CheckLeadingPrecision(const Support::TDWMinuteSecondInterval&, const ETDataRequest&);
    template void ETAggrUtilities::CheckLeadingPrecision(const Support::TDWSecondInterval&, const ETDataRequest&);
}
}
