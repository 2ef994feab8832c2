// The converter factory's SQL-to-C table: which pairs of an SQL type and a C
// type convert, the builder that fills the table with their creators, and
// the creator of the character-to-character pairs, which picks the unchanged
// copy, a tools transcoder or the general transcoder by the two encodings.
// The column-at-a-time converters use the same pair list, less a few pairs,
// and the same choice of character routine.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCharFunctor.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <array>
#include <type_traits>

namespace Quarn
{
namespace Support
{
    /// Whether the pair (SQL type id, C type id) converts.
    constexpr bool IsSqlToCPair(int in_sqlTypeId, int in_cTypeId)
    {
        const int s = in_sqlTypeId;
        const int c = in_cTypeId;
        if ((c < TDW_C_CHAR) || (c > TDW_C_GUID))
        {
            return false;
        }
        const bool toText = (TDW_C_CHAR == c) || (TDW_C_WCHAR == c) || (TDW_C_BINARY == c);
        const bool toNumber = (c <= TDW_C_DOUBLE) && !toText;
        const bool toInterval = (c >= TDW_C_INTERVAL_DAY) && (c <= TDW_C_INTERVAL_YEAR_TO_MONTH);
        const bool toIntegerOrNumeric = (c >= TDW_C_NUMERIC) && (c <= TDW_C_LONG);
        const bool toDayTimeInterval = toInterval && (TDW_C_INTERVAL_MONTH != c) && (TDW_C_INTERVAL_YEAR != c) &&
                                       (TDW_C_INTERVAL_YEAR_TO_MONTH != c);
        const bool toYearMonthInterval = (TDW_C_INTERVAL_MONTH == c) || (TDW_C_INTERVAL_YEAR == c) ||
                                         (TDW_C_INTERVAL_YEAR_TO_MONTH == c);
        switch (s)
        {
            // Every character source reaches C LONG, as it reaches C SLONG.
            case TDW_SQL_CHAR:
            case TDW_SQL_LONGVARCHAR:
            case TDW_SQL_VARCHAR:
            case TDW_SQL_WCHAR:
            case TDW_SQL_WVARCHAR:
            case TDW_SQL_WLONGVARCHAR:
                return true;
            // A bit or an approximate number has no interval.
            case TDW_SQL_BIT:
            case TDW_SQL_REAL:
            case TDW_SQL_FLOAT:
            case TDW_SQL_DOUBLE:
                return toText || toNumber;
            case TDW_SQL_NUMERIC:
            case TDW_SQL_DECIMAL:
            case TDW_SQL_STINYINT:
            case TDW_SQL_UTINYINT:
            case TDW_SQL_SSMALLINT:
            case TDW_SQL_USMALLINT:
            case TDW_SQL_UINTEGER:
            case TDW_SQL_SBIGINT:
            case TDW_SQL_UBIGINT:
                return toText || toNumber || toInterval;
            // The one numeric source without the pair into C MINUTE TO SECOND:
            // it is refused before the first value (07006).
            case TDW_SQL_SINTEGER:
                return toText || toNumber || (toInterval && (TDW_C_INTERVAL_MINUTE_TO_SECOND != c));
            case TDW_SQL_BINARY:
            case TDW_SQL_VARBINARY:
            case TDW_SQL_LONGVARBINARY:
                return toText;
            case TDW_SQL_TYPE_DATE:
                return toText || (TDW_C_TYPE_DATE == c) || (TDW_C_TYPE_TIMESTAMP == c);
            case TDW_SQL_TYPE_TIME:
                return toText || (TDW_C_TYPE_TIME == c) || (TDW_C_TYPE_TIMESTAMP == c);
            case TDW_SQL_TYPE_TIMESTAMP:
                return toText || ((c >= TDW_C_TYPE_DATE) && (c <= TDW_C_TYPE_TIMESTAMP));
            case TDW_SQL_INTERVAL_DAY:
            case TDW_SQL_INTERVAL_HOUR:
            case TDW_SQL_INTERVAL_MINUTE:
            case TDW_SQL_INTERVAL_SECOND:
                return toText || toIntegerOrNumeric || toDayTimeInterval;
            case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
                return toText || toDayTimeInterval;
            case TDW_SQL_INTERVAL_MONTH:
            case TDW_SQL_INTERVAL_YEAR:
                return toText || toIntegerOrNumeric || toYearMonthInterval;
            case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
                return toText || toYearMonthInterval;
            case TDW_SQL_GUID:
                return toText || (TDW_C_GUID == c);
            default:
                return false;
        }
    }

    /// Whether the pair (SQL type id, C type id) has a column-at-a-time
    /// converter.  These are the converting pairs less those whose block
    /// goes value by value: C LONG from every character source but
    /// LONGVARCHAR and from NUMERIC and DECIMAL, and INTERVAL MINUTE into C
    /// TINYINT.
    constexpr bool IsSqlToCBulkPair(int in_sqlTypeId, int in_cTypeId)
    {
        if ((in_sqlTypeId < TDW_SQL_CHAR) || (in_sqlTypeId > TDW_SQL_CUSTOM) || !IsSqlToCPair(in_sqlTypeId, in_cTypeId))
        {
            return false;
        }
        if (TDW_C_LONG == in_cTypeId)
        {
            const bool characterSource = (in_sqlTypeId >= TDW_SQL_CHAR) && (in_sqlTypeId <= TDW_SQL_WLONGVARCHAR);
            const bool exactSource = (TDW_SQL_NUMERIC == in_sqlTypeId) || (TDW_SQL_DECIMAL == in_sqlTypeId);
            return !(characterSource && (TDW_SQL_LONGVARCHAR != in_sqlTypeId)) && !exactSource;
        }
        return !((TDW_SQL_INTERVAL_MINUTE == in_sqlTypeId) && (TDW_C_TINYINT == in_cTypeId));
    }

    /// Whether each of the 141 encodings stores US-ASCII text unchanged in
    /// one byte per character.
    extern const std::array<bool, ENC_MAX + 1> AsciiCompatibleEncodings;

    /// Whether text in the source encoding already is text in the target's.
    inline bool IsUnchangedEncoding(EncodingType in_source, EncodingType in_target)
    {
        return (in_source == in_target) || ((ENC_CP1252 == in_source) && (ENC_IBM_5348 == in_target)) ||
               ((ENC_IBM_5348 == in_source) && (ENC_CP1252 == in_target)) ||
               ((ENC_US_ASCII == in_source) && (in_target >= 0) && (in_target <= ENC_MAX) &&
                AsciiCompatibleEncodings[static_cast<quarn_size_t>(in_target)]);
    }

    namespace SqlToCTableDetail
    {
        /// in_visit of the tools transcoder from S into the first of Targets
        /// that is the target encoding; in_otherwise() when none is.
        template <EncodingType S, typename Visit, typename Otherwise>
        auto VisitOptimizedTargets(EncodingType, Visit&, Otherwise& in_otherwise) -> decltype(in_otherwise())
        {
            return in_otherwise();
        }

        template <EncodingType S, EncodingType T, EncodingType... Rest, typename Visit, typename Otherwise>
        auto VisitOptimizedTargets(EncodingType in_target, Visit& in_visit, Otherwise& in_otherwise)
            -> decltype(in_otherwise())
        {
            if (T == in_target)
            {
                return in_visit(std::type_identity<OptimizedSqlToCEncodingConverter<S, T>>{});
            }
            return VisitOptimizedTargets<S, Rest...>(in_target, in_visit, in_otherwise);
        }
    }

    /// Calls in_visit with std::type_identity<F> of the tools transcoder F of
    /// the encoding pair, for the thirty pairs that have one; returns
    /// in_otherwise() for every other pair.
    template <typename Visit, typename Otherwise>
    auto VisitOptimizedEncodingFunctor(EncodingType in_source, EncodingType in_target, Visit&& in_visit,
                                       Otherwise&& in_otherwise) -> decltype(in_otherwise())
    {
        using namespace SqlToCTableDetail;
        switch (in_source)
        {
            case ENC_UTF8:
                return VisitOptimizedTargets<ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE, ENC_UTF32_BE,
                                             ENC_LATIN1, ENC_CP1252, ENC_IBM_5348>(in_target, in_visit, in_otherwise);
            case ENC_UTF16_LE:
                return VisitOptimizedTargets<ENC_UTF16_LE, ENC_UTF8, ENC_LATIN1, ENC_CP1252, ENC_IBM_5348>(
                    in_target, in_visit, in_otherwise);
            case ENC_UTF16_BE:
                return VisitOptimizedTargets<ENC_UTF16_BE, ENC_UTF8, ENC_LATIN1, ENC_CP1252, ENC_IBM_5348>(
                    in_target, in_visit, in_otherwise);
            case ENC_LATIN1:
                return VisitOptimizedTargets<ENC_LATIN1, ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE,
                                             ENC_UTF32_BE, ENC_CP1252, ENC_IBM_5348>(in_target, in_visit,
                                                                                     in_otherwise);
            case ENC_CP1252:
                return VisitOptimizedTargets<ENC_CP1252, ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_BE, ENC_LATIN1>(
                    in_target, in_visit, in_otherwise);
            case ENC_IBM_5348:
                return VisitOptimizedTargets<ENC_IBM_5348, ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_BE, ENC_LATIN1>(
                    in_target, in_visit, in_otherwise);
            default:
                return in_otherwise();
        }
    }

    /// Calls in_visit with std::type_identity<F> of the routine F of a
    /// character source into a character target by the two encodings: the
    /// unchanged copy by code unit of the target, else the pair's tools
    /// transcoder, else the general transcoder.  Both the value-at-a-time and
    /// the column-at-a-time converters choose here.
    template <typename Visit>
    auto VisitCharToCharFunctor(EncodingType in_source, EncodingType in_target, Visit&& in_visit)
        -> decltype(in_visit(std::type_identity<CharToFromWCharCvtFunctor>{}))
    {
        if (IsUnchangedEncoding(in_source, in_target))
        {
            switch (EncodingInfo::GetNumBytesInCodeUnit(in_target))
            {
                case 2:
                    return in_visit(std::type_identity<CharToCharIdentEncCvtFunctor<2>>{});
                case 4:
                    return in_visit(std::type_identity<CharToCharIdentEncCvtFunctor<4>>{});
                default:
                    return in_visit(std::type_identity<CharToCharIdentEncCvtFunctor<1>>{});
            }
        }
        auto general = [&in_visit]() { return in_visit(std::type_identity<CharToFromWCharCvtFunctor>{}); };
        return VisitOptimizedEncodingFunctor(in_source, in_target, in_visit, general);
    }

    /// Fills the 6561-entry table with the creator of every pair that
    /// converts and whose routine exists; the settings are not read.
    void InitSqlToCTable(IConversionSettings* in_settings, SqlToCConverterCreator* io_table);

    /// The creator of the character sources into C CHAR and C WCHAR.
    AutoPtr<ISqlToCConverter>& CreateCharToCharSqlToCConverter(AutoPtr<ISqlToCConverter>& out_converter,
                                                               SqlTypeMetadata* in_source,
                                                               SqlCTypeMetadata* in_target,
                                                               IConversionSettings* in_settings);

    /// A tools-transcoder converter for the thirty encoding pairs that have
    /// one; null for every other pair.
    AutoPtr<ISqlToCConverter> CreateOptimizedEncodingConverter(EncodingType in_sourceEncoding,
                                                               EncodingType in_targetEncoding,
                                                               const SqlTypeMetadata& in_source,
                                                               const SqlCTypeMetadata& in_target);
}
}
