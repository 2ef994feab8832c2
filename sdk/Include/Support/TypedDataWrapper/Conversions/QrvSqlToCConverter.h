// QrvSqlToCConverter: the per-value SQL-to-C converter around one routine.
//
// The routine object F is filled once by the pair's creator from the source
// and target descriptions; Convert handles a null source, computes the room
// of the target for this call, runs the routine and hands back the result it
// posted last.  Included only by the creator table and its tests.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <sqlext.h>

#include <limits>
#include <utility>

namespace Quarn
{
namespace Support
{
    template <typename F>
    class QrvSqlToCConverter final : public ISqlToCConverter
    {
    public:
        QrvSqlToCConverter(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                           IConversionSettings* in_settings)
            : m_functor(in_source, in_target, in_settings)
        {
        }

        /// Around a routine object made by the caller.
        template <typename... Args>
        explicit QrvSqlToCConverter(std::in_place_t, Args&&... in_args) : m_functor(std::forward<Args>(in_args)...)
        {
        }

        AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlCData& in_target) override
        {
            QUARN_ASSERT(!in_target.IsBufferValid() || in_target.GetBufferAtOffset());
            QUARN_ASSERT(in_source.GetMetadata());
            const SqlCTypeMetadata* targetMeta = in_target.GetMetadata();
            QUARN_ASSERT(targetMeta);
            if (in_source.IsNull())
            {
                in_target.SetNull(true);
                return nullptr;
            }
            in_target.SetNull(false);
            quarn_int32 length = SqlToCDetail::GetTargetCapacity(*targetMeta);
            ConversionResultHolder holder;
            void* target = in_target.IsBufferValid() ? in_target.GetBufferAtOffset() : nullptr;
            constexpr quarn_uint32 largest = static_cast<quarn_uint32>(std::numeric_limits<quarn_int32>::max());
            const quarn_uint32 sourceLength = in_source.GetLength();
            m_functor(in_source.GetBuffer(),
                      static_cast<quarn_int32>((sourceLength > largest) ? largest : sourceLength), target, &length,
                      &holder);
            in_target.SetConvertedLength((SQL_TO_C_LENGTH_TOO_LARGE == length) ? SQL_NO_TOTAL : length);
            return holder.TakeResult();
        }

        const F& GetFunctor() const { return m_functor; }

    private:
        F m_functor;
    };

    /// The creator of the pair whose routine is F.
    template <typename F>
    AutoPtr<ISqlToCConverter>& CreateSqlToCConverter(AutoPtr<ISqlToCConverter>& out_converter,
                                                     SqlTypeMetadata* in_source, SqlCTypeMetadata* in_target,
                                                     IConversionSettings* in_settings)
    {
        out_converter.Reset(new QrvSqlToCConverter<F>(*in_source, *in_target, in_settings));
        return out_converter;
    }
}
}
