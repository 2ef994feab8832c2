// ETNEFunctorT: left <> right (for REAL and DOUBLE the negation of equality) of two values of one
// fixed-size type, read from the owner's requests; ET_TRUE or ET_FALSE only (nulls never reach it).
#pragma once

#include "SQLEngine/ETree/ComparisonAlgorithms/ETTypedFunctorBaseT.h"

namespace Quarn
{
namespace SQLEngine
{
    template <typename T>
    class ETNEFunctorT : public ETTypedFunctorBaseT<T>
    {
    public:
        using ETTypedFunctorBaseT<T>::ETTypedFunctorBaseT;

        ETBoolean operator()() const
        {
            const T& left = *this->m_leftBuffer;
            const T& right = *this->m_rightBuffer;
            if constexpr (std::is_floating_point_v<T>)
            {
                return ETToBoolean(!ETFloatEqual(left, right));
            }
            else
            {
                return ETToBoolean(left != right);
            }
        }
    };
}
}
