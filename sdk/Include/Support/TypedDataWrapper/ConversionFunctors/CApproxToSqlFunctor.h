// The routines of C FLOAT (float) and C DOUBLE (double) into their SQL
// targets other than NUMERIC and DECIMAL: decimal text (narrow and wide),
// BIT, the eight integers, REAL, FLOAT and DOUBLE, and the six single-field
// intervals.
//
// BIT, the integers and the floating targets run the bodies of the REAL,
// FLOAT and DOUBLE values fetched into application buffers, which test every
// range on the floating value before any cast: a NaN is NumericValOutOfRange
// with no direction, an infinity is out of range on the side of its sign,
// and a fraction dropped on the way to an integer is FractionalTrunc.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_strtod.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CNumericToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"

#include <algorithm>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    class IConversionSettings;

    namespace CToSqlDetail
    {
        /// The characters of the longest text of a float and of a double.
        template <typename SV>
        constexpr quarn_uint32 LONGEST_APPROX_TEXT = static_cast<quarn_uint32>(FloatingPointTextLength<SV>);

        /// The text of the value (the fewest digits that read back as it)
        /// within the room at io_length, in bytes; io_length
        /// receives the text's whole size, or the bytes written when a wide
        /// text was cut. What may not be cut (a special text, a text in
        /// exponent form, the integer digits of a fixed-point text) and does
        /// not fit is NumericValOutOfRange/2 and nothing is written; cut
        /// fraction digits are FractionalTrunc (0 for a negative value, else 1).
        template <typename SV>
        void WriteApproxColumnText(SV in_value, void* io_target, quarn_int32* io_length, EncodingType in_encoding,
                                   bool in_wide, IConversionListener* in_listener);

        /// The value into a single-field interval or, with in_second, into
        /// SECOND at the seconds precision. The sign goes to the target's
        /// flag; a NaN is NumericValOutOfRange/2, a magnitude over 999999999
        /// or with more digits than the leading precision IntervalFieldOverflow
        /// by sign (0 for a positive value, 1 for a negative one); neither
        /// writes anything. Dropped digits are FractionalTrunc by sign.
        void WriteApproxIntervalValue(quarn_double64 in_value, bool in_isFloat, bool in_second,
                                      quarn_uint32 in_leadingPrecision, quarn_int16 in_secondsPrecision,
                                      void* io_target, IConversionListener* in_listener);
    }

    /// Decimal text, one byte (Wide: one code unit of the column's encoding)
    /// per character, no terminator, within min(column size, longest text)
    /// characters.
    template <typename SV, bool Wide>
    class CApproxToTextFunctor
    {
    public:
        CApproxToTextFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target, IConversionSettings*)
            : m_encoding(in_target.GetEncoding()),
              m_capacity(std::min(in_target.GetLengthOrIntervalPrecision(), CToSqlDetail::LONGEST_APPROX_TEXT<SV>) *
                         (Wide ? EncodingInfo::GetNumBytesInCodeUnit(m_encoding) : 1))
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return m_capacity; }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(m_capacity);
            CToSqlDetail::WriteApproxColumnText(SqlToCDetail::Load<SV>(in_source), io_target, io_targetLength,
                                                m_encoding, Wide, in_listener);
        }

    private:
        EncodingType m_encoding;
        quarn_uint32 m_capacity;
    };

    /// A body of the application-buffer direction (stateless, F) as the
    /// routine of a C-to-SQL pair whose target has Size bytes.
    template <typename F, quarn_uint32 Size>
    struct CToSqlOverSqlToCBody : FixedCToSqlFunctor<Size>
    {
        using FixedCToSqlFunctor<Size>::FixedCToSqlFunctor;

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            F()(in_source, in_sourceLength, io_target, io_targetLength, in_listener);
        }
    };

    /// BIT: 0 and 1 as they are, values between 0 and 2 as 0 below 1 and 1
    /// otherwise with FractionalTrunc/1; from 2 on /0, below 0 /1, NaN /2.
    template <typename SV>
    using CApproxToBitFunctor = CToSqlOverSqlToCBody<ApproxToBitFunctor<SV>, 1>;

    /// The value truncated toward zero when the value itself lies in the
    /// integer's range; a dropped fraction is FractionalTrunc by sign.
    template <typename SV, typename TV>
    using CApproxToIntegerFunctor = CToSqlOverSqlToCBody<ApproxToIntegerFunctor<SV, TV>, sizeof(TV)>;

    /// REAL, FLOAT and DOUBLE (TV): a float into REAL and a double into a
    /// double are copies, a float into a double widens, a double into REAL
    /// rounds and posts NumericValOutOfRange by sign beyond the float range.
    template <typename SV, typename TV>
    using CApproxToApproxFunctor = CToSqlOverSqlToCBody<
        std::conditional_t<std::is_same_v<SV, TV>, FixedSizeCopyFunctor<sizeof(TV)>,
                           std::conditional_t<std::is_same_v<SV, quarn_double32>, FloatToDoubleFunctor,
                                              DoubleToFloatFunctor>>,
        sizeof(TV)>;

    /// DAY, HOUR, MINUTE, MONTH and YEAR or, with Second, SECOND.
    template <typename SV, bool Second>
    class CApproxToIntervalFunctor
    {
    public:
        using Interval = std::conditional_t<Second, TDWSecondInterval, TDWSingleFieldInterval>;

        CApproxToIntervalFunctor(const SqlCTypeMetadata&, const SqlTypeMetadata& in_target, IConversionSettings*)
            : m_leadingPrecision(in_target.GetLengthOrIntervalPrecision()),
              m_secondsPrecision(in_target.GetPrecision())
        {
        }

        quarn_uint32 GetTargetSize(quarn_int32) const { return sizeof(Interval); }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(Interval));
            CToSqlDetail::WriteApproxIntervalValue(SqlToCDetail::Load<SV>(in_source),
                                                   std::is_same_v<SV, quarn_double32>, Second, m_leadingPrecision,
                                                   m_secondsPrecision, io_target, in_listener);
        }

    private:
        quarn_uint32 m_leadingPrecision;
        quarn_int16 m_secondsPrecision;
    };
}
}
