// The routines of the eleven integer C types (C STINYINT to C LONG) into the
// 26 SQL types they convert to: decimal text (narrow and wide), BIT,
// NUMERIC and DECIMAL, the eight integers, REAL, FLOAT and DOUBLE, and the
// six single-field intervals.
//
// One template per target group over the C value type SV. C TINYINT reads as
// a signed 8-bit value, C SHORT as C SSHORT and C LONG as C SLONG. The scale
// of the C description applies to the text and single-field interval forms
// of the 8- and 16-bit types only (123 with scale 2 is 1.23). A value that
// does not fit its target posts a result and writes nothing; a value that
// fits writes the whole target value, so a target reused from one parameter
// set to the next keeps nothing of the last.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace Quarn
{
namespace Support
{
    namespace CToSqlDetail
    {
        /// Whether the C scale applies to values of this type (8 and 16 bits).
        template <typename SV>
        constexpr bool IS_SCALED = sizeof(SV) <= 2;

        /// The characters of the longest decimal text of the type: -128, 255,
        /// -32768, 65535, -2147483648, 4294967295, and 20 for both 64-bit types.
        template <typename SV>
        constexpr quarn_uint32 LONGEST_TEXT =
            std::numeric_limits<SV>::digits10 + 1 + (std::is_signed_v<SV> ? 1 : 0);

        /// The room FormatInteger writes into (at least 20 bytes).
        constexpr quarn_size_t INTEGER_TEXT_ROOM = 24;

        /// The most magnitude of an interval field.
        constexpr quarn_uint64 MAX_INTERVAL_FIELD = 999999999;

        /// The C scale the description gives the type, 0 where it does not apply.
        template <typename SV>
        quarn_int16 SourceScale(const SqlCTypeMetadata& in_source)
        {
            return IS_SCALED<SV> ? in_source.GetScale() : 0;
        }

        template <typename SV>
        bool IsNegative(SV in_value)
        {
            if constexpr (std::is_signed_v<SV>)
            {
                return in_value < 0;
            }
            else
            {
                return false;
            }
        }

        /// The magnitude, the most negative value included.
        template <typename SV>
        quarn_uint64 Magnitude(SV in_value)
        {
            return IsNegative(in_value) ? (0 - static_cast<quarn_uint64>(in_value)) : static_cast<quarn_uint64>(in_value);
        }

        /// The exact value as decimal text (Wide: code units of the
        /// encoding) within the capacity at io_length, which then receives
        /// the bytes written: a value stored into a column has the length of
        /// what was written, cut fraction digits (StrRightTrunc) included.
        /// Integer digits that do not fit: NumericValOutOfRange/2, nothing
        /// written, the length left.
        template <bool Wide>
        void WriteExactText(const TDWExactNumericType& in_value, void* io_target, quarn_int32* io_length,
                            EncodingType in_encoding, bool in_keepLeadingZero, bool in_truncateZero,
                            IConversionListener* in_listener)
        {
            quarn_int32 written = *io_length;
            if constexpr (Wide)
            {
                NumericTypesConversion::ConvertExactNumericToWChar(in_value, 0, io_target, io_length, in_encoding,
                                                                   in_listener, in_keepLeadingZero, in_truncateZero,
                                                                   false, &written);
            }
            else
            {
                NumericTypesConversion::ConvertExactNumericToChar(in_value, 0, io_target, io_length, in_listener,
                                                                  in_keepLeadingZero, in_truncateZero, false,
                                                                  &written);
            }
            *io_length = written;
        }

        /// The exact number value x 10^-scale.
        template <typename SV>
        TDWExactNumericType MakeExact(SV in_value, quarn_int16 in_scale)
        {
            return TDWExactNumericType(Magnitude(in_value), in_scale, IsNegative(in_value) ? -1 : 1);
        }
    }

    /// Decimal text, one byte (Wide: one code unit of the column's encoding)
    /// per character, no terminator, within min(column size, longest text)
    /// characters (one more for a wide column). Integer digits that do not
    /// fit: NumericValOutOfRange/2 and nothing written; fraction digits of a
    /// scaled value that do not fit are cut with StrRightTrunc.
    template <typename SV, bool Wide>
    class CIntegerToTextFunctor
    {
    public:
        CIntegerToTextFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                             IConversionSettings* in_settings)
            : m_scale(CToSqlDetail::SourceScale<SV>(in_source)),
              m_encoding(in_target.GetEncoding()),
              m_width(Wide ? EncodingInfo::GetNumBytesInCodeUnit(m_encoding) : 1),
              m_keepLeadingZero(
                  SqlToCDetail::ReadConversionSwitch(in_target, in_settings, &IConversionSettings::KeepNumStringLeadingZero)),
              m_truncateZero(
                  SqlToCDetail::ReadConversionSwitch(in_target, in_settings, &IConversionSettings::TruncateNumStringZero))
        {
            const quarn_uint32 characters =
                std::min(in_target.GetLengthOrIntervalPrecision(), CToSqlDetail::LONGEST_TEXT<SV> + (Wide ? 1 : 0));
            m_capacity = characters * m_width;
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return m_capacity; }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(m_capacity);
            const SV value = SqlToCDetail::Load<SV>(in_source);
            if (0 != m_scale)
            {
                CToSqlDetail::WriteExactText<Wide>(CToSqlDetail::MakeExact(value, m_scale), io_target,
                                                   io_targetLength, m_encoding, m_keepLeadingZero, m_truncateZero,
                                                   in_listener);
                return;
            }
            char text[CToSqlDetail::INTEGER_TEXT_ROOM];
            const quarn_int32 count = ConversionUtilities::FormatInteger(value, text);
            if (static_cast<quarn_uint32>(count) * m_width > m_capacity)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            if constexpr (Wide)
            {
                ConversionUtilities::CopyAsciiToEncoding(text, count, io_target, io_targetLength, m_encoding, false);
            }
            else
            {
                std::memcpy(io_target, text, static_cast<quarn_size_t>(count));
                *io_targetLength = count;
            }
        }

    private:
        quarn_int16 m_scale;
        EncodingType m_encoding;
        quarn_uint32 m_width;
        quarn_uint32 m_capacity = 0;
        bool m_keepLeadingZero;
        bool m_truncateZero;
    };

    /// Routine objects whose targets have a fixed size and which read nothing
    /// of the descriptions.
    template <quarn_uint32 Size>
    struct FixedCToSqlFunctor
    {
        FixedCToSqlFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata&, IConversionSettings*) {}

        quarn_uint32 GetTargetSize(quarn_int32) const { return Size; }
    };

    /// 0 and 1 into BIT; below 0 NumericValOutOfRange/1, from 2 on /0.
    template <typename SV>
    struct CIntegerToBitFunctor : FixedCToSqlFunctor<1>
    {
        using FixedCToSqlFunctor<1>::FixedCToSqlFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 1;
            const SV value = SqlToCDetail::Load<SV>(in_source);
            if (CToSqlDetail::IsNegative(value))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
                return;
            }
            if (value > 1)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
                return;
            }
            SqlToCDetail::Store(io_target, static_cast<quarn_uint8>(value));
        }
    };

    /// The value as NUMERIC or DECIMAL, stored at scale 0 whatever precision
    /// and scale it is bound with: they describe the parameter, they neither
    /// pad nor limit it. The C scale plays no part.
    template <typename SV>
    class CIntegerToExactFunctor
    {
    public:
        CIntegerToExactFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata&, IConversionSettings*) {}

        quarn_uint32 GetTargetSize(quarn_int32) const { return sizeof(TDWExactNumericType); }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener*) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(TDWExactNumericType));
            SqlToCDetail::Store(io_target, CToSqlDetail::MakeExact(SqlToCDetail::Load<SV>(in_source), 0));
        }
    };

    /// Between the integer types: a value outside the target's range posts
    /// NumericValOutOfRange (1 below, 0 above) and writes nothing; a negative
    /// value never reaches an unsigned target.
    template <typename SV, typename TV>
    struct CIntegerToIntegerFunctor : FixedCToSqlFunctor<sizeof(TV)>
    {
        using FixedCToSqlFunctor<sizeof(TV)>::FixedCToSqlFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            const SV value = SqlToCDetail::Load<SV>(in_source);
            if (std::cmp_less(value, std::numeric_limits<TV>::min()))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
                return;
            }
            if (std::cmp_greater(value, std::numeric_limits<TV>::max()))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
                return;
            }
            SqlToCDetail::Store(io_target, static_cast<TV>(value));
            *io_targetLength = static_cast<quarn_int32>(sizeof(TV));
        }
    };

    /// Into REAL (rounded once to the nearest float), FLOAT and DOUBLE.
    template <typename SV, typename TV>
    struct CIntegerToApproxFunctor : FixedCToSqlFunctor<sizeof(TV)>
    {
        using FixedCToSqlFunctor<sizeof(TV)>::FixedCToSqlFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener*) const
        {
            const SV value = SqlToCDetail::Load<SV>(in_source);
            // Up to 32 bits a double holds the value exactly, so a float is
            // rounded once from it; 64-bit values round directly.
            if constexpr (sizeof(SV) <= 4)
            {
                SqlToCDetail::Store(io_target, static_cast<TV>(static_cast<quarn_double64>(value)));
            }
            else
            {
                SqlToCDetail::Store(io_target, static_cast<TV>(value));
            }
            *io_targetLength = static_cast<quarn_int32>(sizeof(TV));
        }
    };

    /// Into DAY, HOUR, MINUTE, MONTH and YEAR (value x 10^-scale for the
    /// scaled types) or, with Second, into SECOND (the scale never applies).
    /// More digits than the leading precision or a field over 999999999:
    /// IntervalFieldOverflow, nothing written; a dropped fraction of a
    /// scaled value: FractionalTrunc/1 after the interval was written.
    template <typename SV, bool Second>
    class CIntegerToIntervalFunctor
    {
    public:
        using Interval = std::conditional_t<Second, TDWSecondInterval, TDWSingleFieldInterval>;

        CIntegerToIntervalFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                                 IConversionSettings*)
            : m_scale(Second ? 0 : CToSqlDetail::SourceScale<SV>(in_source)),
              m_leadingPrecision(Second ? QUARN_NUMERIC_CAST(quarn_int16, in_target.GetLengthOrIntervalPrecision())
                                        : static_cast<quarn_int16>(
                                              static_cast<quarn_uint16>(in_target.GetLengthOrIntervalPrecision())))
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return sizeof(Interval); }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(Interval));
            const SV value = SqlToCDetail::Load<SV>(in_source);
            const bool isNegative = CToSqlDetail::IsNegative(value);
            quarn_uint64 whole = CToSqlDetail::Magnitude(value);
            quarn_int32 digits = NumberConverter::GetNumberOfDigits(whole);
            bool hasFraction = false;
            if (0 != m_scale)
            {
                TDWExactNumericType exact = CToSqlDetail::MakeExact(whole, m_scale);
                bool overflow = false;
                const quarn_int32 integral = exact.GetInt32(overflow);
                whole = overflow ? std::numeric_limits<quarn_uint64>::max() : static_cast<quarn_uint64>(integral);
                digits = exact.GetPrecision();
                hasFraction = exact.HasFractionalPart();
            }
            if ((whole > CToSqlDetail::MAX_INTERVAL_FIELD) || (digits > m_leadingPrecision))
            {
                const bool below = Second && isNegative;
                in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(below ? CONV_INFO_BELOW
                                                                                       : CONV_INFO_ABOVE));
                return;
            }
            if constexpr (Second)
            {
                SqlToCDetail::Store(io_target, TDWSecondInterval(static_cast<quarn_uint32>(whole), 0, isNegative));
            }
            else
            {
                SqlToCDetail::Store(io_target, TDWSingleFieldInterval(static_cast<quarn_uint32>(whole), isNegative));
            }
            if (hasFraction)
            {
                // The fraction was dropped towards zero, whatever the sign.
                in_listener->Post(ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_INFO_BELOW));
            }
        }

    private:
        quarn_int16 m_scale;
        quarn_int16 m_leadingPrecision;
    };
}
}
