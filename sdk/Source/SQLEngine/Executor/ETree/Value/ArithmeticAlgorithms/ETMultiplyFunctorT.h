// ETMultiplyFunctorT<Result, Left, Right>: the product of two numbers of one
// type. Integers are exact or fail with 22003, floating point follows IEEE 754, exact
// numerics are rounded to the result's scale and held to its precision. An
// interval (always the left operand) times a number of any type: the product
// of the interval structure (with seconds at the left operand's fractional
// precision), held to the result type's leading precision.
#pragma once

#include "ETOperatorUtils.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    template <typename R, typename L, typename Rt>
    class ETMultiplyFunctorT : public ETBinaryFunctorBaseT<L, Rt>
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
                *out = ETOperatorUtils::ExactResult(ETOperatorUtils::ExactOp::MULTIPLY, *this->m_leftBuffer,
                                                    *this->m_rightBuffer, *io_dataRequest.GetSqlData()->GetMetadata());
            }
            else if constexpr (ETIsIntegerV<R>)
            {
                *out = ETCheckedInteger<ETIntegerOp::MULTIPLY>(*this->m_leftBuffer, *this->m_rightBuffer);
            }
            else if constexpr (ETIsIntervalV<L>)
            {
                if constexpr (requires(const L& l, const Rt& r) { l.Multiply(r, quarn_int16()); })
                {
                    *out = this->m_leftBuffer->Multiply(*this->m_rightBuffer,
                                                        this->m_leftData.GetSqlData()->GetMetadata()->GetPrecision());
                }
                else
                {
                    *out = *this->m_leftBuffer * *this->m_rightBuffer;
                }
                ETOperatorUtils::CheckLeadingPrecision(ETLeadingField(*out), *io_dataRequest.GetSqlData()->GetMetadata());
            }
            else
            {
                *out = *this->m_leftBuffer * *this->m_rightBuffer;
            }
            return false;
        }
    };
}
}
