// The joining of two character strings by +: ETAddCharFunctor for narrow
// data, ETAddWCharFunctor for wide data. Both operands and the output share
// one encoding; the bytes are copied as they are, whole, whatever the result
// type's declared length. One trailing NUL of the left value (a byte, or a
// code unit of wide data) is dropped; the right value is taken whole.
#pragma once

#include "SQLEngine/Core/ETDataRequest.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
}
namespace SQLEngine
{
    /// The length in bytes of a wide value without one trailing NUL code unit
    /// (2 bytes for UTF-16, 4 for UTF-32, 1 for any other encoding).
    quarn_uint32 GetWCharDataLength(const Support::SqlData* in_data);

    /// The length in bytes of a narrow value without one trailing NUL byte.
    quarn_uint32 GetCharDataLength(const Support::SqlData* in_data);

    template <bool IsWide>
    class ETConcatenateFunctorT
    {
    public:
        ETConcatenateFunctorT(ETDataRequest& in_leftData, ETDataRequest& in_rightData) :
            m_leftData(in_leftData), m_rightData(in_rightData)
        {
        }

        bool operator()(ETDataRequest& io_dataRequest);

    private:
        // The buffers are asked for at every row: a growing value may move its own.
        ETDataRequest& m_leftData;
        ETDataRequest& m_rightData;
    };

    extern template class ETConcatenateFunctorT<false>;
    extern template class ETConcatenateFunctorT<true>;

    using ETAddCharFunctor = ETConcatenateFunctorT<false>;
    using ETAddWCharFunctor = ETConcatenateFunctorT<true>;
}
}
