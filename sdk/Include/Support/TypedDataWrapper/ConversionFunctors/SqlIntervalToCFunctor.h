// The routines whose source is an SQL interval: its text (narrow or as code
// units of an encoding), the structure's bytes in C BINARY, single-field
// values as C integers and numeric structures, and every C interval of the
// same class with its fields moved to the target's units in 64 bits.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <sql.h>
#include <sqlext.h>

#include <limits>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    namespace SqlToCDetail
    {
        constexpr bool IsSqlIntervalId(int in_id)
        {
            return (in_id >= TDW_SQL_INTERVAL_DAY) && (in_id <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
        }
        constexpr bool IsCIntervalId(int in_id)
        {
            return (in_id >= TDW_C_INTERVAL_DAY) && (in_id <= TDW_C_INTERVAL_YEAR_TO_MONTH);
        }

        /// The position (0 DAY ... 12 YEAR_TO_MONTH) shared by the SQL and the C interval ids.
        constexpr int SqlIntervalKind(int in_id) { return in_id - TDW_SQL_INTERVAL_DAY; }
        constexpr int CIntervalKind(int in_id) { return in_id - TDW_C_INTERVAL_DAY; }

        constexpr bool IsYearMonthKind(int in_kind) { return (9 == in_kind) || (11 == in_kind) || (12 == in_kind); }
        constexpr bool IsSingleFieldKind(int in_kind)
        {
            return (0 == in_kind) || (4 == in_kind) || (7 == in_kind) || (9 == in_kind) || (10 == in_kind) ||
                   (11 == in_kind);
        }
        constexpr bool HasSecondsKind(int in_kind) { return (3 == in_kind) || (6 == in_kind) || (8 == in_kind) || (10 == in_kind); }

        /// The bytes of an interval value structure: its fields and sign.
        constexpr quarn_int32 IntervalValueSize(int in_kind)
        {
            constexpr quarn_int32 sizes[] = { 8, 12, 16, 24, 8, 12, 20, 8, 16, 8, 12, 8, 12 };
            return sizes[in_kind];
        }

        /// The literal text of an interval value structure of the kind, in
        /// full (the fraction with at least in_precision digits), into
        /// out_text of at least 80 bytes; returns its length. The one writer
        /// of interval text, for application buffers and SQL values alike.
        quarn_int32 FormatIntervalText(int in_kind, const void* in_source, quarn_uint32 in_leadingPrecision,
                                       quarn_int16 in_precision, bool in_pad, char* out_text);

        void WriteIntervalText(int in_kind, const void* in_source, quarn_uint32 in_leadingPrecision,
                               quarn_int16 in_precision, bool in_pad, void* io_target, quarn_int32* io_targetLength,
                               quarn_int32 in_capacity, bool in_wide, EncodingType in_encoding,
                               IConversionListener* in_listener);

        void WriteIntervalBinary(int in_kind, const void* in_source, void* io_target, quarn_int32* io_targetLength,
                                 quarn_int32 in_capacity, IConversionListener* in_listener);

        /// A single-field value into a C integer of the range [in_min, in_max].
        bool ReadIntervalForInteger(int in_kind, const void* in_source, quarn_int64 in_min, quarn_uint64 in_max,
                                    quarn_int64& out_value, IConversionListener* in_listener);

        void WriteIntervalNumeric(int in_kind, const void* in_source, quarn_int16 in_sourcePrecision,
                                  quarn_uint16 in_precision, quarn_int16 in_scale, void* io_target,
                                  IConversionListener* in_listener);

        /// A fraction of in_sourcePrecision places in in_targetPrecision
        /// places (each 0 to 9), digits beyond them cut; out_lost tells
        /// whether any that were not zero went.
        quarn_uint32 RescaleFraction(quarn_uint32 in_fraction, quarn_int16 in_sourcePrecision,
                                     quarn_int16 in_targetPrecision, bool& out_lost);

        /// The fields in the target's units, the fraction in the target's
        /// seconds precision; lost fields or fraction digits post 01S07.
        void WriteIntervalInterval(int in_sourceKind, int in_targetKind, const void* in_source,
                                   quarn_uint32 in_leadingPrecision, quarn_int16 in_sourcePrecision,
                                   quarn_int16 in_targetPrecision, void* io_target, IConversionListener* in_listener);
    }

    /// The text of an interval, with the source column's leading and
    /// fractional precisions; the wide form writes in the driver manager's
    /// encoding of the time the converter was made.
    template <int Kind, bool Wide>
    class IntervalToTextFunctor
    {
    public:
        IntervalToTextFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                              IConversionSettings* in_settings);

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            SqlToCDetail::WriteIntervalText(Kind, in_source, m_leadingPrecision, m_precision, m_pad, io_target,
                                            io_targetLength, SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength),
                                            Wide, m_encoding, in_listener);
        }

    private:
        quarn_uint32 m_leadingPrecision;
        quarn_int16 m_precision;
        quarn_int32 m_capacity;
        EncodingType m_encoding;
        bool m_pad;
    };

    template <int Kind>
    class IntervalToBinaryFunctor
    {
    public:
        IntervalToBinaryFunctor(const SqlTypeMetadata&, const SqlCTypeMetadata& in_target, IConversionSettings*)
            : m_capacity(SqlToCDetail::GetTargetCapacity(in_target))
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            SqlToCDetail::WriteIntervalBinary(Kind, in_source, io_target, io_targetLength,
                                              SqlToCDetail::GetCallCapacity(m_capacity, io_targetLength), in_listener);
        }

    private:
        quarn_int32 m_capacity;
    };

    template <int Kind, typename T>
    struct IntervalToIntegerFunctor : StatelessSqlToCFunctor
    {
        using StatelessSqlToCFunctor::StatelessSqlToCFunctor;

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = static_cast<quarn_int32>(sizeof(T));
            quarn_int64 value = 0;
            if (SqlToCDetail::ReadIntervalForInteger(Kind, in_source, static_cast<quarn_int64>(std::numeric_limits<T>::min()),
                                                     static_cast<quarn_uint64>(std::numeric_limits<T>::max()), value,
                                                     in_listener) &&
                (nullptr != io_target))
            {
                // In range: the value is a T (an unsigned 64-bit one is carried in its bits).
                SqlToCDetail::Store(io_target, static_cast<T>(value));
            }
        }
    };

    template <int Kind>
    class IntervalToNumericFunctor
    {
    public:
        IntervalToNumericFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                                 IConversionSettings*)
            : m_sourcePrecision(in_source.GetPrecision()),
              m_precision(static_cast<quarn_uint16>(in_target.GetPrecision())),
              m_scale(in_target.GetScale())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 19;
            SqlToCDetail::WriteIntervalNumeric(Kind, in_source, m_sourcePrecision, m_precision, m_scale, io_target,
                                               in_listener);
        }

    private:
        quarn_int16 m_sourcePrecision;
        quarn_uint16 m_precision;
        quarn_int16 m_scale;
    };

    /// Into C INTERVAL SECOND the total seconds meet the target's leading
    /// precision; the fraction is written in the target's seconds
    /// precision. A target of the default C type of the same interval has
    /// ODBC's default precisions, 2 and 6.
    template <int SourceKind, int TargetKind>
    class IntervalToIntervalFunctor
    {
    public:
        IntervalToIntervalFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                                  IConversionSettings*)
            : m_leadingPrecision(IsDefaultTarget(in_target) ? 2u : in_target.GetLengthOrIntervalPrecision()),
              m_sourcePrecision(in_source.GetPrecision()),
              m_targetPrecision(IsDefaultTarget(in_target) ? static_cast<quarn_int16>(6) : in_target.GetPrecision())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            *io_targetLength = 28;
            SqlToCDetail::WriteIntervalInterval(SourceKind, TargetKind, in_source, m_leadingPrecision,
                                                m_sourcePrecision, m_targetPrecision, io_target, in_listener);
        }

    private:
        static bool IsDefaultTarget(const SqlCTypeMetadata& in_target)
        {
            return (SourceKind == TargetKind) && (SQL_C_DEFAULT == in_target.GetCType());
        }

        quarn_uint32 m_leadingPrecision;
        quarn_int16 m_sourcePrecision;
        quarn_int16 m_targetPrecision;
    };

    // ---- the pairs ----

    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlIntervalId(S) && ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C))>>
        : IntervalToTextFunctor<SqlToCDetail::SqlIntervalKind(S), TDW_C_WCHAR == C>
    {
        using IntervalToTextFunctor<SqlToCDetail::SqlIntervalKind(S), TDW_C_WCHAR == C>::IntervalToTextFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsSqlIntervalId(S) && (TDW_C_BINARY == C)>>
        : IntervalToBinaryFunctor<SqlToCDetail::SqlIntervalKind(S)>
    {
        using IntervalToBinaryFunctor<SqlToCDetail::SqlIntervalKind(S)>::IntervalToBinaryFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlIntervalId(S) &&
                                          SqlToCDetail::IsSingleFieldKind(SqlToCDetail::SqlIntervalKind(S)) &&
                                          SqlToCDetail::IsCIntegerId(C)>>
        : IntervalToIntegerFunctor<SqlToCDetail::SqlIntervalKind(S), SqlToCDetail::CIntegerType<C>>
    {
        using IntervalToIntegerFunctor<SqlToCDetail::SqlIntervalKind(S),
                                       SqlToCDetail::CIntegerType<C>>::IntervalToIntegerFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlIntervalId(S) &&
                                          SqlToCDetail::IsSingleFieldKind(SqlToCDetail::SqlIntervalKind(S)) &&
                                          (TDW_C_NUMERIC == C)>>
        : IntervalToNumericFunctor<SqlToCDetail::SqlIntervalKind(S)>
    {
        using IntervalToNumericFunctor<SqlToCDetail::SqlIntervalKind(S)>::IntervalToNumericFunctor;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlIntervalId(S) && SqlToCDetail::IsCIntervalId(C) &&
                                          (SqlToCDetail::IsYearMonthKind(SqlToCDetail::SqlIntervalKind(S)) ==
                                           SqlToCDetail::IsYearMonthKind(SqlToCDetail::CIntervalKind(C)))>>
        : IntervalToIntervalFunctor<SqlToCDetail::SqlIntervalKind(S), SqlToCDetail::CIntervalKind(C)>
    {
        using IntervalToIntervalFunctor<SqlToCDetail::SqlIntervalKind(S),
                                        SqlToCDetail::CIntervalKind(C)>::IntervalToIntervalFunctor;
    };
}
}
