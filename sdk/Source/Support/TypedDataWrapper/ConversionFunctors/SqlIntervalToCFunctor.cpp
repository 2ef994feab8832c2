// The shared bodies of the interval routines. An interval value structure
// holds its 32-bit fields from the leading one down (the fraction last, for
// the kinds with seconds) and then its sign; every routine reads it into one
// form of unit fields first.
#include "Support/TypedDataWrapper/ConversionFunctors/SqlIntervalToCFunctor.h"

#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/quarn_pow.h"

#include <sql.h>
#include <sqltypes.h>

#include <algorithm>
#include <cstring>

namespace Quarn
{
namespace Support
{
    // Converts stored interval values to text, raw bytes, integers, the ODBC numeric structure and
    // other interval kinds. The kind number indexes the SHAPES table, which tells which unit
    // fields a value has; ReadFields uses it to decode the bytes, and the later steps use it again
    // to pick units and separators. Only the binary route copies the bytes undecoded. Text is
    // first built whole in a local buffer and then measured against the target, so the full length
    // is known even if the text is cut. The functor's constructor takes precisions, capacity,
    // encoding and the padding switch from the metadata and settings once. Problems are posted to
    // the listener.
    template <int Kind, bool Wide>
    IntervalToTextFunctor<Kind, Wide>::IntervalToTextFunctor(const SqlTypeMetadata& in_source,
                                                             const SqlCTypeMetadata& in_target,
                                                             IConversionSettings* in_settings)
        : m_leadingPrecision(in_source.GetLengthOrIntervalPrecision()),
          m_precision(in_source.GetPrecision()),
          m_capacity(SqlToCDetail::GetTargetCapacity(in_target)),
          m_encoding(Wide ? quarn_wstring::GetDriverManagerEncoding() : ENC_US_ASCII),
          m_pad(SqlToCDetail::ReadConversionSwitch(in_source, in_settings, &IConversionSettings::PadLeadingIntervalField))
    {
    }

    // The constructor is defined in this source file, so each kind has to be instantiated here,
    // after that definition. The kinds 0 to 12 match the rows of SHAPES; a new kind needs a line
    // in this list and in the wide one below.
    template class IntervalToTextFunctor<0, false>;
    template class IntervalToTextFunctor<1, false>;
    template class IntervalToTextFunctor<2, false>;
    template class IntervalToTextFunctor<3, false>;
    template class IntervalToTextFunctor<4, false>;
    template class IntervalToTextFunctor<5, false>;
    template class IntervalToTextFunctor<6, false>;
    template class IntervalToTextFunctor<7, false>;
    template class IntervalToTextFunctor<8, false>;
    template class IntervalToTextFunctor<9, false>;
    template class IntervalToTextFunctor<10, false>;
    template class IntervalToTextFunctor<11, false>;
    template class IntervalToTextFunctor<12, false>;
    // The same kinds for wide text, where the constructor takes the driver manager's encoding
    // instead of ASCII.
    template class IntervalToTextFunctor<0, true>;
    template class IntervalToTextFunctor<1, true>;
    template class IntervalToTextFunctor<2, true>;
    template class IntervalToTextFunctor<3, true>;
    template class IntervalToTextFunctor<4, true>;
    template class IntervalToTextFunctor<5, true>;
    template class IntervalToTextFunctor<6, true>;
    template class IntervalToTextFunctor<7, true>;
    template class IntervalToTextFunctor<8, true>;
    template class IntervalToTextFunctor<9, true>;
    template class IntervalToTextFunctor<10, true>;
    template class IntervalToTextFunctor<11, true>;
    template class IntervalToTextFunctor<12, true>;

    namespace
    {
        /// The units of a kind: day-time 0 day, 1 hour, 2 minute, 3 second;
        /// year-month 0 year, 1 month.
        struct KindShape
        {
            // First and last index into Fields::unit, both inclusive. They are equal for a kind
            // with a single field.
            int lead;
            int last;
            // Tells the two families apart, since index 1 is the month in one and the hour in the
            // other. Separators and conversion factors depend on it.
            bool yearMonth;
            quarn_int32 code; // the ODBC interval type code
        };

        // The position of a row is the kind number, so rows must not be reordered: kind 9 is the
        // month and kind 10 the second.
        constexpr KindShape SHAPES[] = {
            { 0, 0, false, SQL_IS_DAY },           { 0, 1, false, SQL_IS_DAY_TO_HOUR },
            { 0, 2, false, SQL_IS_DAY_TO_MINUTE }, { 0, 3, false, SQL_IS_DAY_TO_SECOND },
            { 1, 1, false, SQL_IS_HOUR },          { 1, 2, false, SQL_IS_HOUR_TO_MINUTE },
            { 1, 3, false, SQL_IS_HOUR_TO_SECOND }, { 2, 2, false, SQL_IS_MINUTE },
            { 2, 3, false, SQL_IS_MINUTE_TO_SECOND }, { 1, 1, true, SQL_IS_MONTH },
            { 3, 3, false, SQL_IS_SECOND },        { 0, 0, true, SQL_IS_YEAR },
            { 0, 1, true, SQL_IS_YEAR_TO_MONTH },
        };

        /// How many of a unit make one of the unit before it.
        quarn_uint64 UnitsPerPrevious(bool in_yearMonth, int in_unit)
        {
            // The month is the only year-month unit with a unit before it. Unit 0 has none in
            // either family, and the callers pass 1 or higher.
            if (in_yearMonth)
            {
                return 12;
            }
            return (1 == in_unit) ? 24 : 60;
        }

        struct Fields
        {
            // Wider than the stored 32-bit fields, so that they can be multiplied without a cast.
            // Units that the kind lacks stay 0.
            quarn_uint64 unit[4] = { 0, 0, 0, 0 };
            quarn_uint32 fraction = 0;
            bool isNegative = false;
        };

        // The offset moves with the fields that are present. A day-to-second value has its units
        // at 0, 4, 8 and 12, the fraction at 16 and the sign at 20; an hour value has its unit at
        // 0 and the sign at 4.
        Fields ReadFields(int in_kind, const void* in_source)
        {
            const KindShape& shape = SHAPES[in_kind];
            const char* bytes = static_cast<const char*>(in_source);
            Fields fields;
            int offset = 0;
            for (int unit = shape.lead; unit <= shape.last; ++unit, offset += 4)
            {
                fields.unit[unit] = SqlToCDetail::Load<quarn_uint32>(bytes + offset);
            }
            if (SqlToCDetail::HasSecondsKind(in_kind))
            {
                fields.fraction = SqlToCDetail::Load<quarn_uint32>(bytes + offset);
                offset += 4;
            }
            // Any value other than zero in the sign byte means negative. The unit fields
            // themselves are plain magnitudes.
            fields.isNegative = 0 != bytes[offset];
            return fields;
        }

        // Dropping a part moves the value toward zero: 7.5 becomes 7, below the exact value, and
        // -7.5 becomes -7, above it.
        void PostLostPart(bool in_isNegative, IConversionListener* in_listener)
        {
            in_listener->Post(
                ConversionResult::MAKE_FRACTIONAL_TRUNCATION(in_isNegative ? CONV_INFO_ABOVE : CONV_INFO_BELOW));
        }

        // Pads with leading zeros up to the minimum but never cuts: with a minimum of 2, 7 gives
        // "07" and 123 gives "123". Returns the position after the last digit and writes no
        // terminator.
        char* PutNumber(char* io_at, quarn_uint64 in_value, quarn_uint32 in_minimumDigits)
        {
            // A 64-bit number has at most 20 digits.
            char digits[24];
            const quarn_int32 count = ConversionUtilities::FormatInteger(in_value, digits);
            for (quarn_uint32 i = static_cast<quarn_uint32>(count); i < in_minimumDigits; ++i)
            {
                *io_at++ = '0';
            }
            std::memcpy(io_at, digits, static_cast<size_t>(count));
            return io_at + count;
        }

        /// The whole text; returns its length. 80 bytes hold the longest.
        quarn_int32 FormatInterval(int in_kind, const Fields& in_fields, quarn_uint32 in_leadingPrecision,
                                   quarn_int16 in_precision, bool in_pad, char* out_text)
        {
            const KindShape& shape = SHAPES[in_kind];
            char* at = out_text;
            // The sign comes from the sign byte and not from the fields, so a zero interval marked
            // negative is written with a '-'.
            if (in_fields.isNegative)
            {
                *at++ = '-';
            }
            // Ten digits are the most a 32-bit field can have. The cap also bounds the text: a
            // sign, four fields of ten digits, three separators, the point and a ten-digit
            // fraction make 55 characters.
            const quarn_uint32 padding = in_pad ? ((in_leadingPrecision > 10) ? 10 : in_leadingPrecision) : 1;
            at = PutNumber(at, in_fields.unit[shape.lead], padding);
            for (int unit = shape.lead + 1; unit <= shape.last; ++unit)
            {
                *at++ = shape.yearMonth ? '-' : ((1 == unit) ? ' ' : ':');
                // Fields after the leading one have at least two digits, giving "1 02:03:04" for a
                // day-to-second value and "1-02" for a year-to-month value.
                at = PutNumber(at, in_fields.unit[unit], 2);
            }
            // With a precision of 0 both the point and the fraction are left out.
            if (SqlToCDetail::HasSecondsKind(in_kind) && (in_precision > 0))
            {
                *at++ = '.';
                // The fraction counts units of the last place, so its leading zeros carry meaning:
                // 5 at precision 3 is ".005".
                at = PutNumber(at, in_fields.fraction, static_cast<quarn_uint32>((in_precision > 9) ? 9 : in_precision));
            }
            return static_cast<quarn_int32>(at - out_text);
        }
    }

    // The text has no terminator, so the caller must use the returned length.
    quarn_int32 SqlToCDetail::FormatIntervalText(int in_kind, const void* in_source, quarn_uint32 in_leadingPrecision,
                                                 quarn_int16 in_precision, bool in_pad, char* out_text)
    {
        return FormatInterval(in_kind, ReadFields(in_kind, in_source), in_leadingPrecision, in_precision, in_pad,
                              out_text);
    }

    void SqlToCDetail::WriteIntervalText(int in_kind, const void* in_source, quarn_uint32 in_leadingPrecision,
                                         quarn_int16 in_precision, bool in_pad, void* io_target,
                                         quarn_int32* io_targetLength, quarn_int32 in_capacity, bool in_wide,
                                         EncodingType in_encoding, IConversionListener* in_listener)
    {
        char text[80];
        const quarn_int32 length = FormatIntervalText(in_kind, in_source, in_leadingPrecision, in_precision, in_pad, text);
        // The length stored next is in bytes, covers the whole text without its terminator, and is
        // set before any early return. It therefore stays valid for a probe, a cut text and an
        // error.
        const quarn_int32 width = in_wide ? EncodingInfo::GetNumBytesInCodeUnit(in_encoding) : 1;
        *io_targetLength = width * length;
        // A length probe needs no room.
        if (nullptr == io_target)
        {
            return;
        }
        // The characters that fit before the terminator.
        const quarn_int32 fitting = (in_capacity < width) ? -1 : (in_capacity - width) / width;
        quarn_int32 kept = length;
        // A capacity below one code unit gives a fitting count of -1, so every text takes this
        // branch and nothing is written, not even a terminator.
        if (length > fitting)
        {
            // Only fraction digits may be cut: a text cut inside its whole
            // fields (or its sign) would read as another interval.
            const char* point = static_cast<const char*>(std::memchr(text, '.', static_cast<size_t>(length)));
            // Without a point there is nothing that may be cut, so the whole text counts as
            // required.
            const quarn_int32 whole = (nullptr == point) ? length : static_cast<quarn_int32>(point - text);
            // "1 02:03:04.5" has 12 characters, 10 of them before the point. A capacity of 11
            // narrow characters leaves room for 10 and the terminator, so "1 02:03:04" is written
            // with a truncation warning. A capacity of 10 leaves room for 9 and is an error.
            if (whole > fitting)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            kept = fitting;
        }
        if (in_wide)
        {
            // CopyAsciiToEncoding overwrites its length argument with the length of the cut text.
            // The local copy keeps the full length in io_targetLength.
            quarn_int32 cell = in_capacity;
            ConversionUtilities::CopyAsciiToEncoding(text, kept, io_target, &cell, in_encoding, true);
        }
        else
        {
            // (never negative here: a text that fits nothing ended above)
            const size_t bytes = static_cast<size_t>(std::max<quarn_int32>(kept, 0));
            std::memcpy(io_target, text, bytes);
            // The fitting count has already set one code unit aside for this byte.
            static_cast<char*>(io_target)[bytes] = '\0';
        }
        if (kept < length)
        {
            // Cut as a character value is: the whole text's length stays.
            in_listener->Post(ConversionResult::MAKE_STRING_RIGHT_TRUNCATION());
        }
    }

    void SqlToCDetail::WriteIntervalBinary(int in_kind, const void* in_source, void* io_target,
                                           quarn_int32* io_targetLength, quarn_int32 in_capacity,
                                           IConversionListener* in_listener)
    {
        const quarn_int32 size = IntervalValueSize(in_kind);
        *io_targetLength = in_capacity;
        // Raw bytes are all or nothing, since a part of the value could not be read back. The
        // length holds the capacity on this path and the value's size on success.
        if (in_capacity < size)
        {
            in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_NOT_APPLICABLE));
            return;
        }
        *io_targetLength = size;
        if (nullptr != io_target)
        {
            // The fields and the sign byte; the padding after the sign is zeroed.
            char bytes[24] = {};
            // The last three bytes of a value are padding, so size - 3 covers the fields and the
            // sign: 21 of 24 bytes for a day-to-second value. The source's padding is never read.
            std::memcpy(bytes, in_source, static_cast<size_t>(size - 3));
            std::memcpy(io_target, bytes, static_cast<size_t>(size));
        }
    }

    // in_min and in_max are the limits of the target integer type, and an in_min of 0 marks an
    // unsigned one. On false, out_value is left untouched.
    bool SqlToCDetail::ReadIntervalForInteger(int in_kind, const void* in_source, quarn_int64 in_min,
                                              quarn_uint64 in_max, quarn_int64& out_value,
                                              IConversionListener* in_listener)
    {
        const Fields fields = ReadFields(in_kind, in_source);
        // Only the leading field becomes the integer; further unit fields of the kind are not
        // looked at.
        const quarn_uint64 magnitude = fields.unit[SHAPES[in_kind].lead];
        if (fields.isNegative)
        {
            // Into an unsigned type every negative interval is below the range.
            const quarn_uint64 lowest = (0 == in_min) ? 0 : static_cast<quarn_uint64>(-(in_min + 1)) + 1;
            if ((0 == in_min) || (magnitude > lowest))
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_BELOW));
                return false;
            }
            // The magnitude was read from 32 bits, so neither the cast nor the negation can
            // overflow.
            out_value = -static_cast<quarn_int64>(magnitude);
        }
        else
        {
            if (magnitude > in_max)
            {
                in_listener->Post(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_INFO_ABOVE));
                return false;
            }
            out_value = static_cast<quarn_int64>(magnitude);
        }
        // A lost fraction is only reported: 7.5 seconds gives 7 and still returns true. A value
        // out of range has returned earlier, so the two are never posted together.
        if (HasSecondsKind(in_kind) && (0 != fields.fraction))
        {
            PostLostPart(fields.isNegative, in_listener);
        }
        return true;
    }

    void SqlToCDetail::WriteIntervalNumeric(int in_kind, const void* in_source, quarn_int16 in_sourcePrecision,
                                            quarn_uint16 in_precision, quarn_int16 in_scale, void* io_target,
                                            IConversionListener* in_listener)
    {
        const Fields fields = ReadFields(in_kind, in_source);
        const quarn_uint64 whole = fields.unit[SHAPES[in_kind].lead];
        // Kinds without seconds go on with this value and 0 decimal places.
        quarn_uint64 magnitude = whole;
        quarn_int16 places = 0;
        if (HasSecondsKind(in_kind))
        {
            // Clamped to 0 to 9 places, which also bounds the power of ten below.
            places = (in_sourcePrecision < 0) ? 0 : (in_sourcePrecision > 9) ? 9 : in_sourcePrecision;
            // At precision 3 the fraction may be at most 999. A larger one would carry into the
            // whole seconds when the two are joined, so the target is left unwritten.
            if (fields.fraction >= quarn_pow10(static_cast<quarn_int32>(places)))
            {
                // A fraction with more digits than its precision is no value of its type.
                in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_INFO_NOT_APPLICABLE));
                return;
            }
            // Joins both parts into one scaled integer: 12 seconds and a fraction of 345 at
            // precision 3 give 12345 with 3 places, which is 12.345. The largest 32-bit field
            // times 10^9 still fits 64 bits.
            magnitude = whole * quarn_pow10(static_cast<quarn_int32>(places)) + fields.fraction;
        }
        const TDWExactNumericType value(magnitude, places, static_cast<quarn_int16>(fields.isNegative ? -1 : 1));
        // This call posts overflow and dropped digits itself and accepts a null target.
        ConversionUtilities::ConvertExactNumericToSqlNumericStruct(
            value, static_cast<tagSQL_NUMERIC_STRUCT*>(io_target), in_precision, in_scale, in_listener);
    }

    quarn_uint32 SqlToCDetail::RescaleFraction(quarn_uint32 in_fraction, quarn_int16 in_sourcePrecision,
                                               quarn_int16 in_targetPrecision, bool& out_lost)
    {
        const auto places = [](quarn_int16 in_precision) {
            return static_cast<quarn_int32>((in_precision < 0) ? 0 : (in_precision > 9) ? 9 : in_precision);
        };
        const quarn_int32 from = places(in_sourcePrecision);
        const quarn_int32 to = places(in_targetPrecision);
        // Fewer places cut the fraction without rounding: 123456 from 6 places to 3 is divided by
        // 1000 and gives 123, and the remainder 456 sets out_lost. With equal places the divisor
        // is 1 and nothing is lost.
        if (from >= to)
        {
            const quarn_uint64 divisor = quarn_pow10(from - to);
            out_lost = 0 != (in_fraction % divisor);
            return static_cast<quarn_uint32>(in_fraction / divisor);
        }
        // A fraction of the source's places times at most 10^9 fits 64 bits;
        // one above 10^from (no value of its type) is kept to 32 bits.
        const quarn_uint64 scaled = static_cast<quarn_uint64>(in_fraction) * quarn_pow10(to - from);
        out_lost = false;
        return (scaled > 0xFFFFFFFFull) ? 0xFFFFFFFFu : static_cast<quarn_uint32>(scaled);
    }

    // Both kinds must belong to the same family, year-month or day-time, because fields are
    // matched by unit index. The value is first brought to the target's leading unit, then finer
    // units are dropped, and only then are the ranges checked.
    void SqlToCDetail::WriteIntervalInterval(int in_sourceKind, int in_targetKind, const void* in_source,
                                             quarn_uint32 in_leadingPrecision, quarn_int16 in_sourcePrecision,
                                             quarn_int16 in_targetPrecision, void* io_target,
                                             IConversionListener* in_listener)
    {
        const KindShape& from = SHAPES[in_sourceKind];
        const KindShape& to = SHAPES[in_targetKind];
        const Fields source = ReadFields(in_sourceKind, in_source);
        quarn_uint64 unit[4] = { 0, 0, 0, 0 };
        // 64 bits hold every combination of 32-bit fields (days * 86400 and so on).
        for (int u = from.lead; u <= from.last; ++u)
        {
            unit[u] = source.unit[u];
        }
        if (to.lead < from.lead)
        {
            // The source's leading field spreads into the target's coarser units.
            for (int u = from.lead; u > to.lead; --u)
            {
                const quarn_uint64 per = UnitsPerPrevious(from.yearMonth, u);
                unit[u - 1] += unit[u] / per;
                unit[u] %= per;
            }
        }
        else if (to.lead > from.lead)
        {
            // The source's coarser fields fold into the target's leading field.
            for (int u = from.lead + 1; u <= to.lead; ++u)
            {
                unit[u] += unit[u - 1] * UnitsPerPrevious(from.yearMonth, u);
                // Must be cleared, because all units of the family are stored below, even those
                // that are not part of the target kind.
                unit[u - 1] = 0;
            }
        }
        bool lost = false;
        // Units finer than the target's last one are cut, not rounded. 90000 seconds into days are
        // 1 day and 1 hour, so the hour is dropped and reported.
        for (int u = to.last + 1; u < 4; ++u)
        {
            lost = lost || (0 != unit[u]);
            unit[u] = 0;
        }
        const bool keepsFraction = HasSecondsKind(in_targetKind) && HasSecondsKind(in_sourceKind);
        // A target without seconds has no place for the fraction, so any nonzero one counts as
        // lost.
        lost = lost || (!HasSecondsKind(in_targetKind) && (0 != source.fraction));

        const quarn_int32 direction = source.isNegative ? CONV_INFO_BELOW : CONV_INFO_ABOVE;
        for (int u = to.lead; u <= to.last; ++u)
        {
            // Folding can exceed the 32-bit target field, as with 4294967295 days into seconds.
            // The target is then left unwritten.
            if (unit[u] > 0xFFFFFFFFull)
            {
                in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(direction));
                return;
            }
        }
        SQL_INTERVAL_STRUCT interval;
        // Also clears the fraction, which is set only if both kinds have seconds, and the padding
        // that is copied out.
        std::memset(&interval, 0, sizeof(interval));
        interval.interval_type = static_cast<SQLINTERVAL>(to.code);
        interval.interval_sign = source.isNegative ? SQL_TRUE : SQL_FALSE;
        // The two families share a union, so only the members of the target's family are written.
        if (to.yearMonth)
        {
            interval.intval.year_month.year = static_cast<SQLUINTEGER>(unit[0]);
            interval.intval.year_month.month = static_cast<SQLUINTEGER>(unit[1]);
        }
        else
        {
            interval.intval.day_second.day = static_cast<SQLUINTEGER>(unit[0]);
            interval.intval.day_second.hour = static_cast<SQLUINTEGER>(unit[1]);
            interval.intval.day_second.minute = static_cast<SQLUINTEGER>(unit[2]);
            interval.intval.day_second.second = static_cast<SQLUINTEGER>(unit[3]);
            if (keepsFraction)
            {
                // In the seconds precision the application asked for, not the column's.
                bool cut = false;
                interval.intval.day_second.fraction =
                    RescaleFraction(source.fraction, in_sourcePrecision, in_targetPrecision, cut);
                // Digits cut from the fraction join the units dropped earlier, so a single warning
                // covers both.
                lost = lost || cut;
            }
        }
        if (nullptr != io_target)
        {
            std::memcpy(io_target, &interval, sizeof(interval));
        }
        // Here only a target of plain seconds is held to the leading precision: 120 seconds
        // overflow a precision of 2. The structure has already been written, unlike on the 32-bit
        // overflow above, and this error takes the place of a lost-part warning.
        if ((SQL_IS_SECOND == to.code) && (NumberConverter::GetNumberOfDigits(unit[3]) > in_leadingPrecision))
        {
            in_listener->Post(ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(direction));
        }
        else if (lost)
        {
            PostLostPart(source.isNegative, in_listener);
        }
    }
}
}
