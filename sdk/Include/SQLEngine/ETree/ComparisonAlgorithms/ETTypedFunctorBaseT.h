// The common part of the typed comparison functors: the owner's two data
// requests and the value buffers taken from them once, at construction. The
// value types are fixed-size, so their values live inside the SqlData
// objects and the buffers never move while the owner lives.
//
// REAL and DOUBLE equality is exact, the one the sorts, DISTINCT, GROUP BY
// and the IN lookup apply too: -0.0 equals +0.0 and every NaN equals every
// other NaN. A tolerance could not be the same everywhere, since it is not
// transitive and no hash or order respects it; inequality is exactly the
// negation of equality.
#pragma once

#include <cmath>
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

    /// Equality of two REAL or DOUBLE values: the ordinary IEEE equality
    /// (so -0.0 equals +0.0 and an infinity only itself), except that two
    /// NaNs are equal whatever their bits, as the key sets of DISTINCT and
    /// GROUP BY group them.
    template <typename T>
    inline bool ETFloatEqual(T in_left, T in_right)
    {
        static_assert(std::is_floating_point_v<T>);
        return (in_left == in_right) || (std::isnan(in_left) && std::isnan(in_right));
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
