// The routines of C BIT and C GUID parameters.
//
// A C BIT value is one byte that must be 0 or 1; once checked it converts
// as the unsigned 8-bit integer it is, through the integer routines with
// their range, precision and leading-precision checks. A C GUID value is
// the application's GUID structure: its 36-character upper-case text in a
// character column of at least 36 characters, or the value itself.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CNumericToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace Support
{
    class IConversionSettings;

    /// C BIT into the target of the unsigned 8-bit integer routine F. A
    /// byte above 1 is no truth value: NumericValOutOfRange/0, nothing written.
    template <typename F>
    class CBitToSqlFunctor
    {
    public:
        CBitToSqlFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                         IConversionSettings* in_settings)
            : m_integer(in_source, in_target, in_settings)
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32 in_sourceLength) const
        {
            return m_integer.GetTargetSize(in_sourceLength);
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            if (SqlToCDetail::Load<quarn_uint8>(in_source) > 1)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
                return;
            }
            m_integer(in_source, in_sourceLength, io_target, io_targetLength, in_listener);
        }

    private:
        F m_integer;
    };

    /// The GUID's text, one byte (Wide: one code unit of the column's
    /// encoding) per character, no terminator. A column shorter than the
    /// text is NumericValOutOfRange/2 and nothing is written.
    template <bool Wide>
    class CGuidToTextFunctor
    {
    public:
        CGuidToTextFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target, IConversionSettings*)
            : m_encoding(in_target.GetEncoding()),
              m_width(Wide ? EncodingInfo::GetNumBytesInCodeUnit(m_encoding) : 1),
              m_capacity(std::min<quarn_uint32>(in_target.GetLengthOrIntervalPrecision(), TDWGuid::TEXT_LENGTH) *
                         m_width)
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return m_capacity; }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(m_capacity);
            if (m_capacity < TDWGuid::TEXT_LENGTH * m_width)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            char text[TDWGuid::TEXT_LENGTH];
            TDWGuid(SqlToCDetail::Load<QuarnGuid>(in_source)).ToCharArray(text, false);
            if constexpr (Wide)
            {
                ConversionUtilities::CopyAsciiToEncoding(text, static_cast<quarn_int32>(TDWGuid::TEXT_LENGTH),
                                                         io_target, io_targetLength, m_encoding, false);
            }
            else
            {
                std::memcpy(io_target, text, TDWGuid::TEXT_LENGTH);
                *io_targetLength = static_cast<quarn_int32>(TDWGuid::TEXT_LENGTH);
            }
        }

    private:
        EncodingType m_encoding;
        quarn_uint32 m_width;
        quarn_uint32 m_capacity;
    };

    /// The GUID's fields unchanged, as a valid GUID value.
    struct CGuidToGuidFunctor : FixedCToSqlFunctor<sizeof(TDWGuid)>
    {
        using FixedCToSqlFunctor<sizeof(TDWGuid)>::FixedCToSqlFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener*) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(TDWGuid));
            SqlToCDetail::Store(io_target, TDWGuid(SqlToCDetail::Load<QuarnGuid>(in_source)));
        }
    };
}
}
