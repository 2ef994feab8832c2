// ETNegateFunctorT<T>: unary minus of one value, the result of the operand's
// type. The smallest value of a signed integer type is refused
// ("NegateMinSignedIntegerError"); floating point inverts its sign bit; an
// exact numeric its sign, held to its type; a date or timestamp negates its
// year (and is then validated); an interval inverts its sign flag.
#pragma once

#include <limits>

#include "ETOperatorUtils.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    template <typename T>
    class ETNegateFunctorT
    {
    public:
        explicit ETNegateFunctorT(ETDataRequest& in_operandData) :
            m_operandData(in_operandData), m_operandBuffer(static_cast<T*>(in_operandData.GetSqlData()->GetBuffer())),
            m_isInteger(in_operandData.GetSqlData()->GetMetadata()->IsIntegerType())
        {
            QUARN_ASSERT(m_operandBuffer);
            QUARN_ASSERT(!m_isInteger || !m_operandData.GetSqlData()->GetMetadata()->IsUnsigned());
        }

        bool operator()(ETDataRequest& io_dataRequest)
        {
            if (m_operandData.GetSqlData()->IsNull())
            {
                io_dataRequest.GetSqlData()->SetNull(true);
                return false;
            }
            CheckIfMin();
            T* out = static_cast<T*>(io_dataRequest.GetSqlData()->GetBuffer());
            if constexpr (std::is_integral_v<T>)
            {
                *out = ETWrapSubtract(static_cast<T>(0), *m_operandBuffer);
            }
            else if constexpr (std::is_floating_point_v<T>)
            {
                *out = -*m_operandBuffer;
            }
            else if constexpr (std::is_same_v<T, Support::TDWExactNumericType>)
            {
                m_operandBuffer->Negate();
                *out = *m_operandBuffer;
                // Held to the result's type as any exact result: a value of
                // more digits than its operand describes is not handed out.
                ETOperatorUtils::HoldExactNumericResult(*out, *io_dataRequest.GetSqlData()->GetMetadata(),
                                                        &Support::TDWExactNumericType::Round);
            }
            else if constexpr (requires(T& v) { v.IsNegative = !v.IsNegative; })
            {
                m_operandBuffer->IsNegative = !m_operandBuffer->IsNegative;
                *out = *m_operandBuffer;
            }
            else
            {
                // Dates and timestamps: the year negated in place, then validated.
                -*m_operandBuffer;
                *out = *m_operandBuffer;
            }
            return false;
        }

    private:
        void CheckIfMin() const
        {
            if constexpr (std::is_integral_v<T>)
            {
                if (m_isInteger && (std::numeric_limits<T>::min() == *m_operandBuffer))
                {
                    ETOperatorUtils::ThrowNegateMinimum();
                }
            }
        }

        ETDataRequest& m_operandData;
        T* m_operandBuffer;
        bool m_isInteger;
    };
}
}
