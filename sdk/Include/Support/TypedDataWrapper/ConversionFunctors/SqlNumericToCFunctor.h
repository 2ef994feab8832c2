// The routines whose source is an SQL NUMERIC or DECIMAL value (one body for
// both): decimal text that never loses integer digits and reports the length
// of the whole text, bits, numeric structures, the C integers, floating point
// and single-field intervals.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;

    /// The text forms of exact numbers, shared with the conversions of
    /// application numbers into SQL text.
    class NumericTypesConversion
    {
    public:
        NumericTypesConversion() = delete;

        /// The decimal text within the capacity at io_length (with a
        /// terminator when in_terminate). The sign and integer digits are
        /// never cut: when they do not fit, NumericValOutOfRange/2 is posted,
        /// nothing is written, the length is left and false comes back.
        /// Otherwise fraction digits may be cut (StrRightTrunc) and the
        /// length is that of the whole text, also for a null target.
        /// out_written, when given, receives the characters written (the
        /// length a stored value has, where the length of a fetched one is
        /// that of the whole text); it is untouched on failure.
        static bool ConvertExactNumericToChar(const TDWExactNumericType& in_value, quarn_int32 in_sourceLength,
                                              void* io_target, quarn_int32* io_length,
                                              IConversionListener* in_listener, bool in_keepLeadingZero,
                                              bool in_truncateZero, bool in_terminate,
                                              quarn_int32* out_written = nullptr);

        /// The same text as code units of the encoding; the length in bytes,
        /// out_written the bytes written.
        static void ConvertExactNumericToWChar(const TDWExactNumericType& in_value, quarn_int32 in_sourceLength,
                                               void* io_target, quarn_int32* io_length, EncodingType in_encoding,
                                               IConversionListener* in_listener, bool in_keepLeadingZero,
                                               bool in_truncateZero, bool in_terminate,
                                               quarn_int32* out_written = nullptr);

        /// A number's exact text ("-12.5", "0.001", "123") by the same rule,
        /// for a value the exact numeric type cannot hold; the leading zero
        /// of a text below one is dropped unless in_keepLeadingZero.
        static bool ConvertNumberTextToChar(const char* in_text, quarn_int32 in_length, void* io_target,
                                            quarn_int32* io_length, IConversionListener* in_listener,
                                            bool in_keepLeadingZero, bool in_terminate);

        /// The same text as code units of the encoding; the length in bytes.
        static bool ConvertNumberTextToWChar(const char* in_text, quarn_int32 in_length, void* io_target,
                                             quarn_int32* io_length, EncodingType in_encoding,
                                             IConversionListener* in_listener, bool in_keepLeadingZero,
                                             bool in_terminate);
    };

    namespace SqlToCDetail
    {
        /// The two text switches: the source description's settings, then
        /// the factory's when it has any.
        void ReadNumberTextSwitches(const SqlTypeMetadata& in_source, IConversionSettings* in_settings,
                                    bool& out_keepLeadingZero, bool& out_truncateZero);

        template <typename T>
        T ReadExactNumeric(const TDWExactNumericType& in_value, bool& out_overflow);

        /// The value's integer part as the field of a single-field interval;
        /// SECOND also takes the fraction at in_precision places.
        void WriteExactNumericInterval(const TDWExactNumericType& in_value, quarn_int32 in_intervalCode,
                                       quarn_uint32 in_leadingPrecision, quarn_int16 in_precision, void* io_target,
                                       IConversionListener* in_listener);
    }

    class ExactNumericToCharFunctor
    {
    public:
        ExactNumericToCharFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata&,
                                  IConversionSettings* in_settings)
        {
            SqlToCDetail::ReadNumberTextSwitches(in_source, in_settings, m_keepLeadingZero, m_truncateZero);
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            NumericTypesConversion::ConvertExactNumericToChar(
                *static_cast<const TDWExactNumericType*>(in_source), in_sourceLength, io_target, io_targetLength,
                in_listener, m_keepLeadingZero, m_truncateZero, true);
        }

    private:
        bool m_keepLeadingZero = false;
        bool m_truncateZero = false;
    };

    /// In the encoding the target description records.
    class ExactNumericToWCharFunctor
    {
    public:
        ExactNumericToWCharFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                                   IConversionSettings* in_settings)
            : m_encoding(in_target.GetEncoding())
        {
            SqlToCDetail::ReadNumberTextSwitches(in_source, in_settings, m_keepLeadingZero, m_truncateZero);
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener) const
        {
            NumericTypesConversion::ConvertExactNumericToWChar(
                *static_cast<const TDWExactNumericType*>(in_source), in_sourceLength, io_target, io_targetLength,
                m_encoding, in_listener, m_keepLeadingZero, m_truncateZero, true);
        }

    private:
        EncodingType m_encoding;
        bool m_keepLeadingZero = false;
        bool m_truncateZero = false;
    };

    struct ExactNumericToBitFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 1;
            ConversionUtilities::ConvertExactNumericToBit(*static_cast<const TDWExactNumericType*>(in_source),
                                                          static_cast<quarn_uint8*>(io_target), in_listener);
        }
    };

    class ExactNumericToNumericFunctor
    {
    public:
        ExactNumericToNumericFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_precision(static_cast<quarn_uint16>(in_target.GetPrecision())), m_scale(in_target.GetScale())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 19;
            ConversionUtilities::ConvertExactNumericToSqlNumericStruct(
                *static_cast<const TDWExactNumericType*>(in_source), static_cast<tagSQL_NUMERIC_STRUCT*>(io_target),
                m_precision, m_scale, in_listener);
        }

    private:
        quarn_uint16 m_precision;
        quarn_int16 m_scale;
    };

    /// Into an integer, FLOAT or DOUBLE: the value read is written also when
    /// it overflowed (the result says it is not valid).
    template <typename T>
    struct ExactNumericToNumberFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(T));
            const TDWExactNumericType& value = *static_cast<const TDWExactNumericType*>(in_source);
            bool overflow = false;
            const T read = SqlToCDetail::ReadExactNumeric<T>(value, overflow);
            if (nullptr != io_target)
            {
                SqlToCDetail::Store(io_target, read);
            }
            const bool isPositive = value.IsPositive();
            if (overflow)
            {
                in_listener->Post(
                    ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(isPositive ? CONV_INFO_ABOVE : CONV_INFO_BELOW));
            }
            else if (std::is_integral_v<T> && value.HasFractionalPart())
            {
                in_listener->Post(
                    ConversionResult::MAKE_FRACTIONAL_TRUNCATION(isPositive ? CONV_INFO_BELOW : CONV_INFO_ABOVE));
            }
        }
    };

    template <int CTypeId>
    class ExactNumericToIntervalFunctor
    {
    public:
        ExactNumericToIntervalFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_leadingPrecision(in_target.GetLengthOrIntervalPrecision()), m_precision(in_target.GetPrecision())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 28;
            SqlToCDetail::WriteExactNumericInterval(*static_cast<const TDWExactNumericType*>(in_source),
                                                    SqlToCDetail::GetSingleFieldIntervalCode(CTypeId),
                                                    m_leadingPrecision, m_precision, io_target, in_listener);
        }

    private:
        quarn_uint32 m_leadingPrecision;
        quarn_int16 m_precision;
    };

    // ---- the pairs ----

    namespace SqlToCDetail
    {
        constexpr bool IsSqlExactNumericId(int in_id)
        {
            return (TDW_SQL_NUMERIC == in_id) || (TDW_SQL_DECIMAL == in_id);
        }
    }

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlExactNumericId(S) && (TDW_C_CHAR == C)>>
        : ExactNumericToCharFunctor
    {
        using ExactNumericToCharFunctor::ExactNumericToCharFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlExactNumericId(S) && (TDW_C_WCHAR == C)>>
        : ExactNumericToWCharFunctor
    {
        using ExactNumericToWCharFunctor::ExactNumericToWCharFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlExactNumericId(S) && (TDW_C_BIT == C)>>
        : ExactNumericToBitFunctor
    {
        using ExactNumericToBitFunctor::ExactNumericToBitFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlExactNumericId(S) && (TDW_C_NUMERIC == C)>>
        : ExactNumericToNumericFunctor
    {
        using ExactNumericToNumericFunctor::ExactNumericToNumericFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlExactNumericId(S) && SqlToCDetail::IsCIntegerId(C)>>
        : ExactNumericToNumberFunctor<SqlToCDetail::CIntegerType<C>>
    {
        using ExactNumericToNumberFunctor<SqlToCDetail::CIntegerType<C>>::ExactNumericToNumberFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlExactNumericId(S) && (TDW_C_FLOAT == C)>>
        : ExactNumericToNumberFunctor<quarn_double32>
    {
        using ExactNumericToNumberFunctor<quarn_double32>::ExactNumericToNumberFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlExactNumericId(S) && (TDW_C_DOUBLE == C)>>
        : ExactNumericToNumberFunctor<quarn_double64>
    {
        using ExactNumericToNumberFunctor<quarn_double64>::ExactNumericToNumberFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlExactNumericId(S) &&
                                                SqlToCDetail::IsCSingleFieldIntervalId(C)>>
        : ExactNumericToIntervalFunctor<C>
    {
        using ExactNumericToIntervalFunctor<C>::ExactNumericToIntervalFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlExactNumericId(S) &&
                                                SqlToCDetail::IsCMultiFieldIntervalId(C)>>
        : IntervalFieldOverflowFunctor
    {
        using IntervalFieldOverflowFunctor::IntervalFieldOverflowFunctor;
    };
}
}
