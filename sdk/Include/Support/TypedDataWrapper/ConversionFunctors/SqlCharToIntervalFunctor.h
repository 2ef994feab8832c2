// The routines that read a text value into a C interval: a bare value
// ("1 12:30:05.5") or an interval literal ("INTERVAL -'3' DAY", in braces
// too), whose fields are carried into the fields of the target's type with
// the leading and fractional precisions checked.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/IntervalParser/IntervalParser.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlCharToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntegerToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/quarn_pow.h"

#include <type_traits>

namespace Quarn
{
namespace Support
{
    /// The outcome of an interval parse or check.
    enum IntervalStatus : quarn_int32
    {
        INTERVAL_OK = 0,
        INTERVAL_MALFORMED = 1,
        INTERVAL_FRACTION_TOO_LONG = 2,
        INTERVAL_LEADING_TOO_LONG_NEGATIVE = 3,
        INTERVAL_LEADING_TOO_LONG_POSITIVE = 4,
        INTERVAL_CUT_NEGATIVE = 5,
        INTERVAL_CUT_POSITIVE = 6
    };

    /// The fields of a day-time value as read.
    struct DayTimeIntervalFields
    {
        quarn_uint32 m_day = 0;
        quarn_uint32 m_hour = 0;
        quarn_uint32 m_minute = 0;
        quarn_uint32 m_second = 0;
        quarn_uint32 m_fraction = 0;
        /// The decimal places m_fraction stands for.
        quarn_uint32 m_fractionPlaces = 0;
        quarn_uint32 m_leadingPrecision = 2;
        quarn_uint16 m_fractionalPrecision = 6;
        bool m_isNegative = false;
        bool m_isLeadingPrecisionSet = false;
        bool m_isFractionalPrecisionSet = false;
        /// 1 day, 2 hour, 4 minute, 8 second.
        quarn_uint32 m_fields = 0;
    };

    /// The fields of a year-month value as read.
    struct YearMonthIntervalFields
    {
        quarn_uint32 m_first = 0;
        quarn_uint32 m_month = 0;
        quarn_uint32 m_leadingPrecision = 2;
        bool m_isSingleNumber = true;
        bool m_isNegative = false;
        bool m_isLeadingPrecisionSet = false;
        /// 1 a single number, 2 a single number of months, 3 year and month.
        quarn_uint32 m_fields = 0;
    };

    /// Interval text folded into the fields of one interval kind, in 64 bits
    /// so that a fold beyond 32 bits is seen: the leading field, then the
    /// later fields in the kind's order, the fraction at the target's places,
    /// the sign, and the status to report. m_hasValue is false when a
    /// precision or validity check stopped the fold before the fields were
    /// set.
    struct FoldedInterval
    {
        quarn_uint64 m_leading = 0;
        quarn_uint64 m_second = 0;
        quarn_uint64 m_third = 0;
        quarn_uint64 m_fourth = 0;
        quarn_uint32 m_fraction = 0;
        bool m_isNegative = false;
        bool m_hasValue = false;
        IntervalStatus m_status = INTERVAL_OK;
    };

    /// The parsers of interval text, shared with the other conversion directions.
    class IntervalTextConversion
    {
    public:
        IntervalTextConversion() = delete;

        /// A literal (the parser is made in io_parser on first use) or a
        /// bare value of the kind (an IntervalLiteralType).
        static IntervalStatus ParseDayTimeIntervalLiteral(const char* in_text, quarn_int32 in_length,
                                                          DayTimeIntervalFields& out_fields, quarn_int32 in_kind,
                                                          AutoPtr<IntervalParser>& io_parser,
                                                          quarn_int16 in_fractionalPrecision);
        static IntervalStatus ParseYearMonthIntervalLiteral(const char* in_text, quarn_int32 in_length,
                                                            YearMonthIntervalFields& out_fields, quarn_int32 in_kind,
                                                            AutoPtr<IntervalParser>& io_parser);

        static IntervalStatus ParseDayTimeIntervalValue(const char* in_text, quarn_int32 in_length,
                                                        DayTimeIntervalFields& io_fields, quarn_int32 in_kind,
                                                        quarn_int16 in_fractionalPrecision);
        static IntervalStatus ParseYearMonthIntervalValue(const char* in_text, quarn_int32 in_length,
                                                          YearMonthIntervalFields& io_fields, quarn_int32 in_kind);

        /// A DAY TO SECOND value into the structure, its fraction at
        /// in_precision places; the status, without posting.
        static IntervalStatus ConvertCharToDaySecondInterval(const char* in_text, quarn_int32 in_length,
                                                             quarn_int16 in_precision,
                                                             TDWDaySecondInterval& out_interval,
                                                             AutoPtr<IntervalParser>& io_parser);

        /// A literal or a bare value of the kind (an IntervalLiteralType)
        /// folded into the kind's fields within the leading precision, the
        /// fraction brought to in_precision places; the status says what to
        /// report (a cut part as 5 or 6).
        static FoldedInterval FoldIntervalText(const char* in_text, quarn_int32 in_length, quarn_int32 in_kind,
                                               quarn_uint32 in_leadingPrecision, quarn_int16 in_precision,
                                               AutoPtr<IntervalParser>& io_parser);

        /// 0 when the leading field has at most in_precision digits, else 4
        /// (3 for a negative interval).
        template <typename T>
        static IntervalStatus CheckLeadingPrecision(const T& in_interval, quarn_uint32 in_precision)
        {
            quarn_uint32 leading = 0;
            if constexpr (std::is_same_v<T, TDWSingleFieldInterval>)
            {
                leading = in_interval.Value;
            }
            else
            {
                leading = in_interval.Day;
            }
            if (NumberConverter::GetNumberOfDigits(leading) <= in_precision)
            {
                return INTERVAL_OK;
            }
            return in_interval.IsNegative ? INTERVAL_LEADING_TOO_LONG_NEGATIVE : INTERVAL_LEADING_TOO_LONG_POSITIVE;
        }

        /// Cuts the fraction, standing for io_places places, to in_precision
        /// places: 6 (5 negative) when non-zero digits went, else 0.
        template <typename T>
        static IntervalStatus ReduceFractionalPrecision(T& io_interval, quarn_uint32& io_places,
                                                        quarn_uint32 in_precision)
        {
            if ((0 == io_interval.Fraction) || (io_places <= in_precision))
            {
                return INTERVAL_OK;
            }
            const quarn_uint64 divisor = quarn_pow10(static_cast<quarn_int32>(io_places - in_precision));
            io_interval.Fraction = static_cast<quarn_uint32>(io_interval.Fraction / divisor);
            io_places = in_precision;
            return io_interval.IsNegative ? INTERVAL_CUT_NEGATIVE : INTERVAL_CUT_POSITIVE;
        }

        /// The result of a status: cuts as FractionalTrunc, or (the parse
        /// error form) as IntervalFieldOverflow.
        static void PostIntervalResult(IntervalStatus in_status, IConversionListener* in_listener);
        static void PostIntervalParseError(IntervalStatus in_status, IConversionListener* in_listener);
    };

    namespace SqlToCDetail
    {
        /// Text into the C interval of the C type id, within the leading and
        /// fractional precisions of the target.
        void WriteIntervalOfText(const char* in_text, quarn_int32 in_length, int in_cTypeId,
                                 quarn_uint32 in_leadingPrecision, quarn_int16 in_precision,
                                 AutoPtr<IntervalParser>& io_parser, void* io_target,
                                 IConversionListener* in_listener);
    }

    /// Text into one of the thirteen C interval types; the literal parser is
    /// made with the first value that holds an apostrophe and kept.
    template <int CTypeId, bool Wide>
    class TextToIntervalFunctor : SqlToCDetail::TextOfSource<Wide>
    {
    public:
        TextToIntervalFunctor(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target,
                              IConversionSettings*)
            : SqlToCDetail::TextOfSource<Wide>(in_source),
              m_leadingPrecision(in_target.GetLengthOrIntervalPrecision()),
              m_precision(in_target.GetPrecision())
        {
        }

        void operator()(const void* in_source, quarn_int32 in_sourceLength, void* io_target,
                        quarn_int32* io_targetLength, IConversionListener* in_listener)
        {
            this->Parse(in_source, in_sourceLength, in_listener, [&](const char* in_text, quarn_int32 in_length) {
                *io_targetLength = 28;
                SqlToCDetail::WriteIntervalOfText(in_text, in_length, CTypeId, m_leadingPrecision, m_precision,
                                                  m_parser, io_target, in_listener);
            });
        }

        bool HasParser() const { return !m_parser.IsNull(); }

    private:
        quarn_uint32 m_leadingPrecision;
        quarn_int16 m_precision;
        AutoPtr<IntervalParser> m_parser;
    };

    template <int S, int C>
    struct SqlToCFunctor<S, C,
                         std::enable_if_t<SqlToCDetail::IsSqlTextId(S) && (C >= TDW_C_INTERVAL_DAY) &&
                                          (C <= TDW_C_INTERVAL_YEAR_TO_MONTH)>>
        : TextToIntervalFunctor<C, SqlToCDetail::IsSqlWCharId(S)>
    {
        using TextToIntervalFunctor<C, SqlToCDetail::IsSqlWCharId(S)>::TextToIntervalFunctor;
    };
}
}
