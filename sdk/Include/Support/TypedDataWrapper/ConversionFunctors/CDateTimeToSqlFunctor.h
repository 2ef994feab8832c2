// The routines of C DATE, C TIME and C TIMESTAMP parameters (the old codes of
// the three structures share them): their text in a character column of any
// width and encoding, and the SQL DATE, TIME and TIMESTAMP values.
//
// Text carries no terminator. A source that is no valid date or time is
// DatetimeFieldOverflow into text and InvalidDatetimeFormat into a value.
// A timestamp's text holds as many fraction digits as the source's
// precision; non-zero digits beyond them are StrRightTrunc, the kept digits
// written. A fraction that the target's precision cannot hold exactly is
// DatetimeFieldOverflow: fractions are never rounded or cut on the way in.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <algorithm>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    class IConversionListener;

    namespace CToSqlDetail
    {
        /// The longest text of a date (a minus sign and 10 characters) and of
        /// a time.
        constexpr quarn_uint32 LONGEST_DATE_TEXT = 11;
        constexpr quarn_uint32 TIME_TEXT_LENGTH = 8;

        /// A fraction precision as the texts and checks use it: 0 to 9.
        constexpr quarn_int16 FractionPrecision(quarn_int16 in_precision)
        {
            return (in_precision < 0) ? 0 : ((in_precision > 9) ? 9 : in_precision);
        }

        /// The longest timestamp text at the precision: a minus sign, 19
        /// characters and, with a fraction, the point and its digits.
        constexpr quarn_uint32 LongestTimestampText(quarn_int16 in_precision)
        {
            const quarn_int16 precision = FractionPrecision(in_precision);
            return (precision < 1) ? 20 : static_cast<quarn_uint32>(precision) + 21;
        }

        /// The text of the C structure of the C type id C in the room at
        /// io_length (bytes), narrow or in the encoding's code units;
        /// io_length receives the text's size, as the routines state.
        void WriteCDateText(const void* in_source, void* io_target, quarn_int32* io_length, bool in_wide,
                            EncodingType in_encoding, IConversionListener* in_listener);
        void WriteCTimeText(const void* in_source, void* io_target, quarn_int32* io_length, bool in_wide,
                            EncodingType in_encoding, IConversionListener* in_listener);
        void WriteCTimestampText(const void* in_source, quarn_int16 in_precision, bool in_keepFractionZero,
                                 void* io_target, quarn_int32* io_length, bool in_wide, EncodingType in_encoding,
                                 IConversionListener* in_listener);

        /// The C structure of the C type id C as the value of the SQL type
        /// id S, whose fraction precision is in_precision (0 to 9).
        template <int C, int S>
        void WriteCDateTimeValue(const void* in_source, quarn_int16 in_precision, void* io_target,
                                 quarn_int32* io_length, IConversionListener* in_listener);

        /// The value structure of an SQL date-time type id.
        template <int S>
        using DateTimeValue = std::conditional_t<
            TDW_SQL_TYPE_DATE == S, TDWDate, std::conditional_t<TDW_SQL_TYPE_TIME == S, TDWTime, TDWTimestamp>>;
    }

    /// Text of a C DATE, TIME or TIMESTAMP (C), one byte (Wide: one code unit
    /// of the column's encoding) per character, within min(column size,
    /// longest text) characters.
    template <int C, bool Wide>
    class CDateTimeToTextFunctor
    {
    public:
        CDateTimeToTextFunctor(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target,
                               IConversionSettings* in_settings)
            : m_encoding(in_target.GetEncoding()),
              m_precision((TDW_C_TYPE_TIMESTAMP == C) ? CToSqlDetail::FractionPrecision(in_source.GetPrecision())
                                                       : 0),
              m_keepFractionZero((TDW_C_TYPE_TIMESTAMP == C) &&
                                 SqlToCDetail::ReadConversionSwitch(
                                     in_target, in_settings, &IConversionSettings::KeepTimestampStringFractionZero)),
              m_capacity(std::min(in_target.GetLengthOrIntervalPrecision(), Longest(m_precision)) *
                         (Wide ? EncodingInfo::GetNumBytesInCodeUnit(m_encoding) : 1))
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return m_capacity; }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            if constexpr (TDW_C_TYPE_DATE == C)
            {
                CToSqlDetail::WriteCDateText(in_source, io_target, io_targetLength, Wide, m_encoding, in_listener);
            }
            else if constexpr (TDW_C_TYPE_TIME == C)
            {
                CToSqlDetail::WriteCTimeText(in_source, io_target, io_targetLength, Wide, m_encoding, in_listener);
            }
            else
            {
                CToSqlDetail::WriteCTimestampText(in_source, m_precision, m_keepFractionZero, io_target,
                                                  io_targetLength, Wide, m_encoding, in_listener);
            }
        }

    private:
        static quarn_uint32 Longest(quarn_int16 in_precision)
        {
            if constexpr (TDW_C_TYPE_DATE == C)
            {
                return CToSqlDetail::LONGEST_DATE_TEXT;
            }
            else if constexpr (TDW_C_TYPE_TIME == C)
            {
                return CToSqlDetail::TIME_TEXT_LENGTH;
            }
            else
            {
                return CToSqlDetail::LongestTimestampText(in_precision);
            }
        }

        EncodingType m_encoding;
        quarn_int16 m_precision;
        bool m_keepFractionZero;
        quarn_uint32 m_capacity;
    };

    /// A C DATE, TIME or TIMESTAMP (C) as the SQL DATE, TIME or TIMESTAMP
    /// value (S); a fraction must fit the target's precision exactly.
    template <int C, int S>
    class CDateTimeToValueFunctor
    {
    public:
        using Value = CToSqlDetail::DateTimeValue<S>;

        CDateTimeToValueFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target, IConversionSettings*)
            : m_precision(CToSqlDetail::FractionPrecision(in_target.GetPrecision()))
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return sizeof(Value); }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            CToSqlDetail::WriteCDateTimeValue<C, S>(in_source, m_precision, io_target, io_targetLength,
                                                   in_listener);
        }

    private:
        quarn_int16 m_precision;
    };
}
}
