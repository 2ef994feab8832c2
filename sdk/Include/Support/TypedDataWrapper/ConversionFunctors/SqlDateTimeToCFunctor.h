// The routines whose source is a DATE, TIME or TIMESTAMP value: their text
// (narrow or as code units of an encoding) and the C date, time and
// timestamp structures. The copies into C BINARY are the value-to-binary
// routines of the fixed-size values.
#pragma once

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Quarn
{
namespace Support
{
    namespace SqlToCDetail
    {
        // The time writers below also take a precision and a keep-zero flag; this one has neither,
        // as a DATE has no fraction.
        void WriteDateText(const void* in_source, void* io_target, quarn_int32* io_targetLength, bool in_wide,
                           EncodingType in_encoding, IConversionListener* in_listener);
        void WriteTimeText(const void* in_source, quarn_int16 in_precision, bool in_keepFractionZero,
                           void* io_target, quarn_int32* io_targetLength, bool in_wide, EncodingType in_encoding,
                           IConversionListener* in_listener);
        // No capacity is passed as an argument of its own, so io_targetLength is the only thing
        // that can tell these writers about the buffer's size.
        void WriteTimestampText(const void* in_source, quarn_int16 in_precision, bool in_keepFractionZero,
                                void* io_target, quarn_int32* io_targetLength, bool in_wide,
                                EncodingType in_encoding, IConversionListener* in_listener);

        /// source id * 100 + C id of each structure routine.
        void WriteDateTimeStructure(int in_pair, const void* in_source, quarn_int16 in_precision, void* io_target,
                                    quarn_int32* io_targetLength, IConversionListener* in_listener);
    }

    /// DATE, TIME or TIMESTAMP (S) as text; the time texts write the
    /// fraction with the source column's precision.
    template <int S, bool Wide>
    class DateTimeToTextFunctor
    {
    public:
        // The precision comes from the source column and the encoding from the C target. For a
        // DATE source the && stops at its first operand, so ReadConversionSwitch is not called,
        // in_settings is not used and the flag is false.
        DateTimeToTextFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                              IConversionSettings* in_settings)
            : m_encoding(in_target.GetEncoding()),
              m_precision(in_source.GetPrecision()),
              m_keepFractionZero(
                  (TDW_SQL_TYPE_DATE != S) &&
                  SqlToCDetail::ReadConversionSwitch(in_source, in_settings,
                                                     (TDW_SQL_TYPE_TIME == S)
                                                         ? &IConversionSettings::KeepTimeStringFractionZero
                                                         : &IConversionSettings::KeepTimestampStringFractionZero))
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            // S is a template constant, so each instantiation keeps just one of the three calls.
            // The last branch takes whatever is neither DATE nor TIME, and relies on the
            // specialisation below to admit no S outside the date-time ids.
            if constexpr (TDW_SQL_TYPE_DATE == S)
            {
                SqlToCDetail::WriteDateText(in_source, io_target, io_targetLength, Wide, m_encoding, in_listener);
            }
            else if constexpr (TDW_SQL_TYPE_TIME == S)
            {
                SqlToCDetail::WriteTimeText(in_source, m_precision, m_keepFractionZero, io_target, io_targetLength,
                                            Wide, m_encoding, in_listener);
            }
            else
            {
                SqlToCDetail::WriteTimestampText(in_source, m_precision, m_keepFractionZero, io_target,
                                                 io_targetLength, Wide, m_encoding, in_listener);
            }
        }

    private:
        EncodingType m_encoding;
        quarn_int16 m_precision;
        // Meaningful for TIME and TIMESTAMP sources only, each of which reads its own setting; the
        // DATE call does not pass it on.
        bool m_keepFractionZero;
    };

    /// A date-time value into a C date, time or timestamp structure. TIME
    /// into C TYPE_TIMESTAMP keeps the target's fraction digits, TIMESTAMP
    /// into C TYPE_TIMESTAMP those of the source column.
    template <int S, int C>
    class DateTimeToStructureFunctor
    {
    public:
        // A TIME source uses the target's precision for each structure it converts to, DATE and
        // TIMESTAMP sources use the column's. The settings parameter is unnamed because no switch
        // affects these routines.
        DateTimeToStructureFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                                   IConversionSettings*)
            : m_precision((TDW_SQL_TYPE_TIME == S) ? in_target.GetPrecision() : in_source.GetPrecision())
        {
        }

        void operator()(const void* in_source, quarn_int32, void* io_target, quarn_int32* io_targetLength,
                        IConversionListener* in_listener) const
        {
            // Both ids are folded into one int so that a single non-template routine can serve
            // each pair. The sum is unambiguous while C ids stay below 100: source 2 with C id 105
            // would give 305, the same as source 3 with C id 5.
            SqlToCDetail::WriteDateTimeStructure(S * 100 + C, in_source, m_precision, io_target, io_targetLength,
                                                 in_listener);
        }

    private:
        quarn_int16 m_precision;
    };

    namespace SqlToCDetail
    {
        constexpr bool IsSqlDateTimeId(int in_id)
        {
            // An inclusive range test, so it depends on the order of the ids. An id inserted
            // between DATE and TIMESTAMP would count as a date-time source and be handled by the
            // timestamp branch of DateTimeToTextFunctor.
            return (in_id >= TDW_SQL_TYPE_DATE) && (in_id <= TDW_SQL_TYPE_TIMESTAMP);
        }

        constexpr bool IsDateTimeStructurePair(int in_source, int in_target)
        {
            // DATE converts to DATE and TIMESTAMP, TIME to TIME and TIMESTAMP, and TIMESTAMP to
            // all three. The two exclusions are the pairs whose source and target have no field in
            // common.
            return IsSqlDateTimeId(in_source) && (in_target >= TDW_C_TYPE_DATE) && (in_target <= TDW_C_TYPE_TIMESTAMP) &&
                   !((TDW_SQL_TYPE_DATE == in_source) && (TDW_C_TYPE_TIME == in_target)) &&
                   !((TDW_SQL_TYPE_TIME == in_source) && (TDW_C_TYPE_DATE == in_target));
        }
    }

    // One specialisation covers both text targets, with the comparison against TDW_C_WCHAR
    // supplying the Wide argument. The inherited constructors give it the same three-argument
    // construction as the other functors.
    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlDateTimeId(S) && ((TDW_C_CHAR == C) || (TDW_C_WCHAR == C))>>
        : DateTimeToTextFunctor<S, TDW_C_WCHAR == C>
    {
        using DateTimeToTextFunctor<S, TDW_C_WCHAR == C>::DateTimeToTextFunctor;
    };

    // For a refused pair such as DATE to C TYPE_TIME the condition is false and this
    // specialisation drops out of the overload set without an error here.
    template <int S, int C>
    struct SqlToCFunctor<S, C, std::enable_if_t<SqlToCDetail::IsDateTimeStructurePair(S, C)>>
        : DateTimeToStructureFunctor<S, C>
    {
        using DateTimeToStructureFunctor<S, C>::DateTimeToStructureFunctor;
    };
}
}
