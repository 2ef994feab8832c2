// The common part of the typed comparison functors: the owner's two data
// requests and the value buffers taken from them once, at construction. The
// value types are fixed-size, so their values live inside the SqlData
// objects and the buffers never move while the owner lives.
//
// REAL and DOUBLE equality allows a difference of one machine epsilon
// relative to the larger of the two magnitudes, so it does not depend on
// which side a value is on; inequality is exactly its negation.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "SQLEngine/ETree/ETBoolean.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace SQLEngine
{
    inline ETBoolean ETToBoolean(bool in_value) { return in_value ? ET_TRUE : ET_FALSE; }

    /// Approximate equality of two REAL or DOUBLE values: identical bit
    /// patterns are equal (an infinity equals itself, a NaN only its own bit
    /// pattern); otherwise an infinity equals nothing, and finite values are
    /// equal when they differ by at most epsilon times the larger magnitude.
    /// A NaN fails the last test.
    template <typename T>
    inline bool ETApproximatelyEqual(T in_left, T in_right)
    {
        static_assert(std::is_floating_point_v<T>);
        using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
        if (std::bit_cast<Bits>(in_left) == std::bit_cast<Bits>(in_right))
        {
            return true;
        }
        if (std::isinf(in_left) || std::isinf(in_right))
        {
            return false;
        }
        const T magnitude = std::fabs(in_left) < std::fabs(in_right) ? std::fabs(in_right) : std::fabs(in_left);
        return std::fabs(in_left - in_right) <= magnitude * std::numeric_limits<T>::epsilon();
    }

    template <typename T>
    class ETTypedFunctorBaseT
    {
    public:
        /// Both buffers must exist (a broken invariant otherwise).
        ETTypedFunctorBaseT(ETDataRequest* in_leftData, ETDataRequest* in_rightData) :
            m_leftRequest(in_leftData), m_rightRequest(in_rightData),
            m_leftBuffer(static_cast<const T*>(in_leftData->GetSqlData()->GetBuffer())),
            m_rightBuffer(static_cast<const T*>(in_rightData->GetSqlData()->GetBuffer()))
        {
            QUARN_ASSERT(m_leftBuffer);
            QUARN_ASSERT(m_rightBuffer);
        }

    protected:
        ETDataRequest* m_leftRequest;
        ETDataRequest* m_rightRequest;
        const T* m_leftBuffer;
        const T* m_rightBuffer;
    };
}
}
