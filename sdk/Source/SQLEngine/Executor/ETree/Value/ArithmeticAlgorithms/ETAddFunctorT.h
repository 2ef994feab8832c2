// ETAddFunctorT<Result, Left, Right>: the sum of two values. Numbers: the
// three types are one; integers are exact or fail with 22003, floating point follows
// IEEE 754, exact numerics are rounded to the result's scale and held to its
// precision. Intervals of one kind: their sum (with seconds, at the left
// operand's fractional precision). Dates and timestamps: moved forward by a
// whole number of days, the right operand (the time of day stays).
#pragma once

#include "ETOperatorUtils.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    template <typename R, typename L, typename Rt>
    class ETAddFunctorT : public ETBinaryFunctorBaseT<L, Rt>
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
                *out = ETOperatorUtils::ExactResult(ETOperatorUtils::ExactOp::ADD, *this->m_leftBuffer,
                                                    *this->m_rightBuffer, *io_dataRequest.GetSqlData()->GetMetadata());
            }
            else if constexpr (ETIsIntegerV<R>)
            {
                *out = ETCheckedInteger<ETIntegerOp::ADD>(*this->m_leftBuffer, *this->m_rightBuffer);
            }
            else if constexpr (requires(const L& l, const Rt& r) { l.Add(r, quarn_int16()); })
            {
                // Intervals with seconds, at the left operand's fractional precision.
                *out = this->m_leftBuffer->Add(*this->m_rightBuffer,
                                                  this->m_leftData.GetSqlData()->GetMetadata()->GetPrecision());
            }
            else if constexpr (std::is_same_v<L, Rt>)
            {
                // Numbers and intervals without seconds.
                *out = static_cast<R>(*this->m_leftBuffer + *this->m_rightBuffer);
            }
            else
            {
                // A date or timestamp moved by a count of days.
                *out = *this->m_leftBuffer + static_cast<quarn_int64>(*this->m_rightBuffer);
            }
            return false;
        }
    };
}
}
