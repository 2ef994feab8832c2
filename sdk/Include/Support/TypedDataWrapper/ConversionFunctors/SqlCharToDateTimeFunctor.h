// The routines that read a text value into a C date, time, timestamp or
// GUID: the value itself or its ODBC escape ("{d '...'}", "{t '...'}",
// "{ts '...'}", "{guid '...'}", written exactly so), parsed without
// exceptions, with the dropped parts of a value reported.
#pragma once

#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToCDetail
    {
        void WriteDateOfText(const char* in_text, quarn_int32 in_length, void* io_target,
                             IConversionListener* in_listener);
        void WriteTimeOfText(const char* in_text, quarn_int32 in_length, void* io_target,
                             IConversionListener* in_listener);
        void WriteTimestampOfText(const char* in_text, quarn_int32 in_length, quarn_int16 in_precision,
                                  void* io_target, IConversionListener* in_listener);
        void WriteGuidOfText(const char* in_text, quarn_int32 in_length, void* io_target,
                             IConversionListener* in_listener);
    }

    /// Text into C TYPE_DATE (18), TYPE_TIME (19), TYPE_TIMESTAMP (20) or
    /// GUID (34); the timestamp keeps the target's fractional precision.
    template <int CTypeId, bool Wide>
    class TextToDateTimeFunctor : SqlToCDetail::TextOfSource<Wide>
    {
    public:
        TextToDateTimeFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                              IConversionSettings*)
            : SqlToCDetail::TextOfSource<Wide>(in_source), m_precision(in_target.GetPrecision())
        {
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            constexpr quarn_int32 length = (TDW_C_TYPE_DATE == CTypeId) || (TDW_C_TYPE_TIME == CTypeId) ? 6 : 16;
            if constexpr (TDW_C_GUID != CTypeId)
            {
                *io_targetLength = length;
            }
            this->Parse(in_source, in_sourceLength, in_listener, [&](const char* in_text, quarn_int32 in_length) {
                if constexpr (TDW_C_TYPE_DATE == CTypeId)
                {
                    SqlToCDetail::WriteDateOfText(in_text, in_length, io_target, in_listener);
                }
                else if constexpr (TDW_C_TYPE_TIME == CTypeId)
                {
                    SqlToCDetail::WriteTimeOfText(in_text, in_length, io_target, in_listener);
                }
                else if constexpr (TDW_C_TYPE_TIMESTAMP == CTypeId)
                {
                    SqlToCDetail::WriteTimestampOfText(in_text, in_length, m_precision, io_target, in_listener);
                }
                else
                {
                    SqlToCDetail::WriteGuidOfText(in_text, in_length, io_target, in_listener);
                    *io_targetLength = length;
                }
            });
        }

    private:
        quarn_int16 m_precision;
    };

    // ---- the pairs ----

    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlTextId(S) &&
                                          ((TDW_C_TYPE_DATE == C) || (TDW_C_TYPE_TIME == C) ||
                                           (TDW_C_TYPE_TIMESTAMP == C) || (TDW_C_GUID == C))>>
        : TextToDateTimeFunctor<C, SqlToCDetail::IsSqlWCharId(S)>
    {
        using TextToDateTimeFunctor<C, SqlToCDetail::IsSqlWCharId(S)>::TextToDateTimeFunctor;
    };
}
}
