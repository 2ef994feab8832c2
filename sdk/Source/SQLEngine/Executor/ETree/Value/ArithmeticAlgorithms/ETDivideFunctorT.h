// ETDivideFunctorT<Result, Left, Right>: the quotient of two numbers of one
// type. A divisor that is zero raises "DivisionByZero" before the output is
// touched: an integer 0, a float or double equal to 0.0 of either sign (a NaN
// is not; a tiny divisor gives a large or infinite quotient, as IEEE 754
// has it), an exact numeric of zero magnitude. Integers truncate toward zero;
// exact quotients are rounded to the result's scale (halves away from zero)
// and held to its precision. An interval divided by a number
// of any type: a floating divisor counts as zero only when it is 0.0; the
// quotient is the interval structure's (with seconds at the left operand's
// fractional precision).
#pragma once

#include "ETOperatorUtils.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    template <typename R, typename L, typename Rt>
    class ETDivideFunctorT : public ETBinaryFunctorBaseT<L, Rt>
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
            const Rt& divisor = *this->m_rightBuffer;
            if constexpr (ETIsIntervalV<L>)
            {
                bool isZero = false;
                if constexpr (std::is_same_v<Rt, Support::TDWExactNumericType>)
                {
                    isZero = divisor.IsZero();
                }
                else
                {
                    isZero = (static_cast<Rt>(0) == divisor);
                }
                if (isZero)
                {
                    ETOperatorUtils::ThrowDivisionByZero();
                }
                R* out = Base::template OutputOf<R>(io_dataRequest);
                if constexpr (requires(const L& l, const Rt& r) { l.Divide(r, quarn_int16()); })
                {
                    *out = this->m_leftBuffer->Divide(divisor,
                                                      this->m_leftData.GetSqlData()->GetMetadata()->GetPrecision());
                }
                else
                {
                    *out = *this->m_leftBuffer / divisor;
                }
            }
            else if constexpr (std::is_same_v<Rt, Support::TDWExactNumericType>)
            {
                if (divisor.IsZero())
                {
                    ETOperatorUtils::ThrowDivisionByZero();
                }
                R* out = Base::template OutputOf<R>(io_dataRequest);
                *out = ETOperatorUtils::ExactResult(ETOperatorUtils::ExactOp::DIVIDE, *this->m_leftBuffer, divisor,
                                                    *io_dataRequest.GetSqlData()->GetMetadata());
            }
            else if constexpr (ETIsIntegerV<Rt>)
            {
                if (0 == divisor)
                {
                    ETOperatorUtils::ThrowDivisionByZero();
                }
                *Base::template OutputOf<R>(io_dataRequest) = ETWrapDivide(*this->m_leftBuffer, divisor);
            }
            else
            {
                if (static_cast<Rt>(0) == divisor)
                {
                    ETOperatorUtils::ThrowDivisionByZero();
                }
                *Base::template OutputOf<R>(io_dataRequest) = *this->m_leftBuffer / divisor;
            }
            return false;
        }
    };
}
}
