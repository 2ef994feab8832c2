// ETSubtractFunctorT<Result, Left, Right>: the difference of two values.
// Numbers and intervals as in ETAddFunctorT. Dates and timestamps: moved back
// by a whole number of days or, with a double result, the signed count of
// days between the two dates (a timestamp's time of day is not read, and a
// date against a timestamp reads the date fields they share).
#pragma once

#include "ETOperatorUtils.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"

namespace Quarn
{
namespace SQLEngine
{
    /// The year, month and day of a date or timestamp, unchecked.
    template <typename T>
    Support::TDWDate ETDatePart(const T& in_value)
    {
        Support::TDWDate date;
        date.Year = in_value.Year;
        date.Month = in_value.Month;
        date.Day = in_value.Day;
        return date;
    }

    template <typename R, typename L, typename Rt>
    class ETSubtractFunctorT : public ETBinaryFunctorBaseT<L, Rt>
    {
        using Base = ETBinaryFunctorBaseT<L, Rt>;

    public:
        using Base::Base;

        bool operator()(ETDataRequest& io_dataRequest)
        {
            if (this->SetNullIfAnyNull(io_dataRequest))
            {
                return false;
            }
            R* out = Base::template OutputOf<R>(io_dataRequest);
            if constexpr (std::is_same_v<R, Support::TDWExactNumericType>)
            {
                *out = ETOperatorUtils::ExactResult(ETOperatorUtils::ExactOp::SUBTRACT, *this->m_leftBuffer,
                                                    *this->m_rightBuffer, *io_dataRequest.GetSqlData()->GetMetadata());
            }
            else if constexpr (ETIsIntegerV<R>)
            {
                *out = ETCheckedInteger<ETIntegerOp::SUBTRACT>(*this->m_leftBuffer, *this->m_rightBuffer);
            }
            else if constexpr (requires(const L& l, const Rt& r) { l.Subtract(r, quarn_int16()); })
            {
                // Intervals with seconds, at the left operand's fractional precision.
                *out = this->m_leftBuffer->Subtract(*this->m_rightBuffer,
                                                  this->m_leftData.GetSqlData()->GetMetadata()->GetPrecision());
            }
            else if constexpr (std::is_same_v<R, quarn_double64> && !std::is_arithmetic_v<L>)
            {
                // The days between two dates, or the dates of timestamps.
                *out = ETDatePart(*this->m_leftBuffer) - ETDatePart(*this->m_rightBuffer);
            }
            else if constexpr (std::is_same_v<L, Rt>)
            {
                // Numbers and intervals without seconds.
                *out = static_cast<R>(*this->m_leftBuffer - *this->m_rightBuffer);
            }
            else
            {
                // A date or timestamp moved by a count of days.
                *out = *this->m_leftBuffer - static_cast<quarn_int64>(*this->m_rightBuffer);
            }
            return false;
        }
    };
}
}
