// QrvCToSqlConverter: the one per-value C-to-SQL converter, a frame around
// one routine object F (see ConversionFunctors/CToSqlFunctor.h).
//
// Convert carries a null source over, checks the source length, sizes the
// target, runs the routine, stores the length the routine reported (shrinking
// a variable-length target to it) and hands back the result posted last.
// The converter is made once per parameter and reused for every value and
// every parameter set, so F holds every per-pair decision.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <limits>

namespace Quarn
{
namespace Support
{
    template <typename F>
    class QrvCToSqlConverter final : public ICToSqlConverter
    {
    public:
        QrvCToSqlConverter(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                           IConversionSettings* in_settings)
            : m_functor(in_source, in_target, in_settings)
        {
        }

        AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override
        {
            QUARN_ASSERT(in_source.GetMetadata());
            QUARN_ASSERT(io_target.GetMetadata());
            QUARN_ASSERT(in_source.IsNull() || in_source.GetBufferAtOffset());
            QUARN_ASSERT(io_target.GetBuffer());
            if (in_source.IsNull())
            {
                io_target.SetNull(true);
                return nullptr;
            }
            io_target.SetNull(false);
            const quarn_signed_native sourceLength = in_source.GetDataLength();
            if ((sourceLength < 0) || (sourceLength > std::numeric_limits<quarn_int32>::max()))
            {
                CheckFailedCastAbort(sourceLength, __PRETTY_FUNCTION__, __FILE__, __LINE__);
            }
            const quarn_int32 length32 = static_cast<quarn_int32>(sourceLength);
            const quarn_uint32 size = m_functor.GetTargetSize(length32);
            io_target.SetLength(size);
            const quarn_uint32 given = io_target.GetLength();
            quarn_int32 length = (given > static_cast<quarn_uint32>(std::numeric_limits<quarn_int32>::max()))
                ? std::numeric_limits<quarn_int32>::max()
                : static_cast<quarn_int32>(given);
            ConversionResultHolder holder;
            m_functor(in_source.GetBufferAtOffset(), length32, io_target.GetBuffer(), &length, &holder);
            const quarn_uint32 reported = NormalizeConvertedLength(length);
            io_target.SetConvertedLength(static_cast<quarn_int32>(reported));
            if (reported < size)
            {
                io_target.SetLength(reported);
            }
            return holder.TakeResult();
        }

        const F& GetFunctor() const { return m_functor; }

    private:
        F m_functor;
    };

    /// The creator of the pair whose routine object is F.
    template <typename F>
    AutoPtr<ICToSqlConverter>& CreateCToSqlConverter(AutoPtr<ICToSqlConverter>& out_converter,
                                                     SqlCTypeMetadata* in_source, SqlTypeMetadata* in_target,
                                                     IConversionSettings* in_settings)
    {
        out_converter.Reset(new QrvCToSqlConverter<F>(*in_source, *in_target, in_settings));
        return out_converter;
    }
}
}
