// The routines whose source is a REAL (float) or a FLOAT or DOUBLE (double)
// value: decimal text, bits, raw bytes, numeric structures, the C integers,
// floating point and the single-field C intervals.
//
// Every range test is made on the floating value before any cast: a float
// to integer cast of a NaN or of a value out of range has no defined result.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToCDetail
    {
        constexpr bool IsSqlApproxId(int in_id) { return (in_id >= TDW_SQL_REAL) && (in_id <= TDW_SQL_DOUBLE); }

        /// float for REAL, double for FLOAT and DOUBLE.
        template <int SqlTypeId>
        using SqlApproxType = std::conditional_t<TDW_SQL_REAL == SqlTypeId, quarn_double32, quarn_double64>;

        /// The room of a floating number's text (at least 25 bytes).
        using ApproxTextBuffer = char[32];

        /// Forms the text of the value (WriteFloatingPointText: the fewest
        /// digits that read back as the value) and returns its characters; io_length gives the room
        /// in bytes (a negative length counts as its magnitude, one below
        /// -2147483642 as 0), which out_room receives, and receives
        /// in_width times the characters.
        template <typename T>
        quarn_int32 FormApproxText(T in_value, ApproxTextBuffer& out_text, quarn_int32 in_width,
                                   quarn_int32* io_length, quarn_int32& out_room);

        /// What a text longer than its room answers. Either way only
        /// fraction digits of the mantissa are cut, the exponent kept whole
        /// after them (1.5e-020 in 7 characters is 1e-020), and a room that
        /// does not hold the digits before the point and the exponent is
        /// out of range (22003).
        enum ApproxTextCut
        {
            /// An application's character buffer: the whole text's length
            /// and 01004.
            APPROX_CUT_AS_TEXT,
            /// A character value of the engine: the length written (of a
            /// wide value; a narrow one ends at its terminator) and 01S07.
            APPROX_CUT_FRACTION
        };

        /// Writes the text of a float or double (FormApproxText) within the room
        /// of the call: narrow, or as code units of the encoding when wide.
        template <typename T>
        void WriteApproxText(T in_value, void* io_target,
                             quarn_int32* io_targetLength, EncodingType in_encoding, bool in_wide,
                             IConversionListener* in_listener, ApproxTextCut in_cut = APPROX_CUT_AS_TEXT);

        /// Whether the value may go into an integer of the range [in_min,
        /// in_max] (in_min exact, in_max exact or rounded up to a power of
        /// two): false, with the result posted, when it does not; a dropped
        /// fraction is posted.
        bool CheckApproxForInteger(quarn_double64 in_value, quarn_double64 in_min, quarn_double64 in_max,
                                   IConversionListener* in_listener);

        void WriteApproxBit(quarn_double64 in_value, void* io_target, IConversionListener* in_listener);

        void WriteApproxNumeric(quarn_double64 in_value, bool in_isFloat, quarn_uint16 in_precision,
                                quarn_int16 in_scale, void* io_target, IConversionListener* in_listener);

        void WriteApproxToFloat(quarn_double64 in_value, void* io_target, IConversionListener* in_listener);

        /// The fraction of a magnitude below 999999999 in units of
        /// 10^-precision (precision 0 to 9), truncated; out_lostDigits tells
        /// whether digits beyond the precision were dropped. A float's
        /// fraction is scaled in single precision.
        quarn_uint32 ScaleApproxFraction(quarn_double64 in_magnitude, bool in_isFloat, quarn_int16 in_precision,
                                         bool& out_lostDigits);

        void WriteApproxInterval(quarn_double64 in_value, bool in_isFloat, quarn_int32 in_intervalCode,
                                 quarn_uint32 in_leadingPrecision, quarn_int16 in_fractionPrecision,
                                 void* io_target, IConversionListener* in_listener);
    }

    /// Decimal text (7 digits for REAL, 15 for the doubles) into C CHAR or C
    /// WCHAR; the capacity is the room of the call.
    template <typename T, bool Wide>
    class ApproxToTextFunctor
    {
    public:
        ApproxToTextFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_encoding(in_target.GetEncoding())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            SqlToCDetail::WriteApproxText(SqlToCDetail::Load<T>(in_source), io_target, io_targetLength, m_encoding, Wide, in_listener);
        }

    private:
        EncodingType m_encoding;
    };

    template <typename T>
    struct ApproxToBitFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 1;
            SqlToCDetail::WriteApproxBit(SqlToCDetail::Load<T>(in_source), io_target, in_listener);
        }
    };

    template <typename T>
    class ApproxToNumericFunctor
    {
    public:
        ApproxToNumericFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_precision(static_cast<quarn_uint16>(in_target.GetPrecision())), m_scale(in_target.GetScale())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 19;
            SqlToCDetail::WriteApproxNumeric(SqlToCDetail::Load<T>(in_source), std::is_same_v<T, quarn_double32>,
                                             m_precision, m_scale, io_target, in_listener);
        }

    private:
        quarn_uint16 m_precision;
        quarn_int16 m_scale;
    };

    /// The value truncated toward zero, when the value itself (before the
    /// truncation) lies in the range of the C integer.
    template <typename S, typename T>
    struct ApproxToIntegerFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(T));
            const quarn_double64 value = SqlToCDetail::Load<S>(in_source);
            // Both bounds are exact doubles up to 32 bits; the 64-bit maximum
            // rounds up to the power of two, which the test then excludes.
            const quarn_double64 lowest = static_cast<quarn_double64>(std::numeric_limits<T>::min());
            const quarn_double64 highest = static_cast<quarn_double64>(std::numeric_limits<T>::max());
            if (SqlToCDetail::CheckApproxForInteger(value, lowest, highest, in_listener) && (nullptr != io_target))
            {
                SqlToCDetail::Store(io_target, static_cast<T>(value));
            }
        }
    };

    struct DoubleToFloatFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 4;
            SqlToCDetail::WriteApproxToFloat(SqlToCDetail::Load<quarn_double64>(in_source), io_target, in_listener);
        }
    };

    struct FloatToDoubleFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener*) const
        {
            *io_targetLength = 8;
            if (nullptr != io_target)
            {
                SqlToCDetail::Store(io_target,
                                    static_cast<quarn_double64>(SqlToCDetail::Load<quarn_double32>(in_source)));
            }
        }
    };

    template <typename T, int CTypeId>
    class ApproxToIntervalFunctor
    {
    public:
        ApproxToIntervalFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_leadingPrecision(in_target.GetLengthOrIntervalPrecision()), m_fractionPrecision(in_target.GetPrecision())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 28;
            SqlToCDetail::WriteApproxInterval(SqlToCDetail::Load<T>(in_source), std::is_same_v<T, quarn_double32>,
                                              SqlToCDetail::GetSingleFieldIntervalCode(CTypeId), m_leadingPrecision,
                                              m_fractionPrecision, io_target, in_listener);
        }

    private:
        quarn_uint32 m_leadingPrecision;
        quarn_int16 m_fractionPrecision;
    };

    /// REAL into C FLOAT and the doubles into C DOUBLE are plain copies.
    template <int S>
    using ApproxToFloatBase = std::conditional_t<TDW_SQL_REAL == S, FixedSizeCopyFunctor<4>, DoubleToFloatFunctor>;
    template <int S>
    using ApproxToDoubleBase = std::conditional_t<TDW_SQL_REAL == S, FloatToDoubleFunctor, FixedSizeCopyFunctor<8>>;

    // ---- the pairs ----

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && (TDW_C_CHAR == C)>>
        : ApproxToTextFunctor<SqlToCDetail::SqlApproxType<S>, false>
    {
        using ApproxToTextFunctor<SqlToCDetail::SqlApproxType<S>, false>::ApproxToTextFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && (TDW_C_WCHAR == C)>>
        : ApproxToTextFunctor<SqlToCDetail::SqlApproxType<S>, true>
    {
        using ApproxToTextFunctor<SqlToCDetail::SqlApproxType<S>, true>::ApproxToTextFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && (TDW_C_BIT == C)>>
        : ApproxToBitFunctor<SqlToCDetail::SqlApproxType<S>>
    {
        using ApproxToBitFunctor<SqlToCDetail::SqlApproxType<S>>::ApproxToBitFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && (TDW_C_BINARY == C)>>
        : FixedSizeToBinaryFunctor<sizeof(SqlToCDetail::SqlApproxType<S>)>
    {
        using FixedSizeToBinaryFunctor<sizeof(SqlToCDetail::SqlApproxType<S>)>::FixedSizeToBinaryFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && (TDW_C_NUMERIC == C)>>
        : ApproxToNumericFunctor<SqlToCDetail::SqlApproxType<S>>
    {
        using ApproxToNumericFunctor<SqlToCDetail::SqlApproxType<S>>::ApproxToNumericFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && SqlToCDetail::IsCIntegerId(C)>>
        : ApproxToIntegerFunctor<SqlToCDetail::SqlApproxType<S>, SqlToCDetail::CIntegerType<C>>
    {
        using ApproxToIntegerFunctor<SqlToCDetail::SqlApproxType<S>,
                                     SqlToCDetail::CIntegerType<C>>::ApproxToIntegerFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && (TDW_C_FLOAT == C)>>
        : ApproxToFloatBase<S>
    {
        using ApproxToFloatBase<S>::ApproxToFloatBase;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && (TDW_C_DOUBLE == C)>>
        : ApproxToDoubleBase<S>
    {
        using ApproxToDoubleBase<S>::ApproxToDoubleBase;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && SqlToCDetail::IsCSingleFieldIntervalId(C)>>
        : ApproxToIntervalFunctor<SqlToCDetail::SqlApproxType<S>, C>
    {
        using ApproxToIntervalFunctor<SqlToCDetail::SqlApproxType<S>, C>::ApproxToIntervalFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlApproxId(S) && SqlToCDetail::IsCMultiFieldIntervalId(C)>>
        : IntervalFieldOverflowFunctor
    {
        using IntervalFieldOverflowFunctor::IntervalFieldOverflowFunctor;
    };
}
}
