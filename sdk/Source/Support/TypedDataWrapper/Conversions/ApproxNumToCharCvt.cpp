// The text of REAL, FLOAT and DOUBLE values in character values: the text
// and its cutting rules are those of the conversions into application
// buffers, written into a target sized for the whole text.
#include "Support/TypedDataWrapper/Conversions/ApproxNumToCharCvt.h"

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/quarn_strtod.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCData.h"

#include <cstring>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    template <typename T>
    AutoPtr<ConversionResult> SqlToSqlDetail::WriteApproxNumberText(T in_value, SqlData& io_target,
                                                                            bool in_wide, bool in_terminate)
    {
        const EncodingType encoding = io_target.GetMetadata()->GetEncoding();
        const quarn_int32 width = in_wide ? EncodingInfo::GetNumBytesInCodeUnit(encoding) : 1;
        char text[32];
        const quarn_int32 characters =
            static_cast<quarn_int32>(WriteFloatingPointText(in_value, text));
        io_target.SetConvertedLength(width * characters);
        // The writer ends the text with a zero code unit: room for it is
        // asked for, and counted in the length only for an application value.
        io_target.SetLength(static_cast<quarn_uint32>(width * (characters + 1)));
        quarn_int32 length = static_cast<quarn_int32>(io_target.GetLength());
        const quarn_int32 room = length;
        ConversionResultHolder holder;
        SqlToCDetail::WriteApproxText(in_value, io_target.GetBuffer(), &length, encoding, in_wide, &holder,
                                     SqlToCDetail::APPROX_CUT_FRACTION);
        const ConversionResult* posted = holder.GetResult();
        if ((nullptr != posted) && (CONV_NUMERIC_OUT_OF_RANGE == posted->GetConversionState()))
        {
            return holder.TakeResult();
        }
        quarn_int32 kept = width * characters;
        if (nullptr != posted)
        {
            // Cut: a wide writer reports the bytes it wrote, a narrow one the
            // whole text's length, its kept characters ending at its NUL.
            kept = in_wide ? length
                           : static_cast<quarn_int32>(
                                 strnlen(static_cast<const char*>(io_target.GetBuffer()), static_cast<size_t>(room)));
        }
        io_target.SetLength(static_cast<quarn_uint32>(in_terminate ? (kept + width) : kept));
        return holder.TakeResult();
    }

    template AutoPtr<ConversionResult> SqlToSqlDetail::WriteApproxNumberText<quarn_double32>(quarn_double32,
                                                                                                   SqlData&, bool,
                                                                                                   bool);
    template AutoPtr<ConversionResult> SqlToSqlDetail::WriteApproxNumberText<quarn_double64>(quarn_double64,
                                                                                                   SqlData&, bool,
                                                                                                   bool);

    template <typename T>
    T SqlToSqlDetail::LoadApplicationValue(const SqlCData& in_source)
    {
        QUARN_ASSERT(in_source.GetDataPointer());
        T value;
        std::memcpy(&value, in_source.GetBufferAtOffset(), sizeof(T));
        return value;
    }

    template quarn_double32 SqlToSqlDetail::LoadApplicationValue<quarn_double32>(const SqlCData&);
    template quarn_double64 SqlToSqlDetail::LoadApplicationValue<quarn_double64>(const SqlCData&);

    bool SqlToSqlDetail::IsApplicationNull(SqlCData& in_source, SqlData& io_target)
    {
        QUARN_ASSERT(in_source.GetMetadata());
        QUARN_ASSERT(io_target.GetMetadata());
        io_target.SetNull(in_source.IsNull());
        return in_source.IsNull();
    }
}
}
