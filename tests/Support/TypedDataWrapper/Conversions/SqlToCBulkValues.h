// The source values of the SQL-to-C bulk comparisons, per SQL type id: the
// bytes a data store holds for each value (text in UTF-8 or UTF-16LE, the
// value structures of the fixed-size types), with the limits, the rounding
// cases, fields out of range and a NULL of every source family.
#pragma once

#include "../ConversionFunctors/SqlToCTestSupport.h"

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace sql_to_c_test
{
/// A source value's bytes; std::nullopt is a NULL row.
using Value = std::optional<std::string>;

// Copies the object representation of the value, in the machine's byte order and with its padding.
// The result has exactly sizeof(T) bytes, and both conversion paths take that size as the row's
// source length, so T must be the very structure the SQL type stores.
template <typename T>
inline Value Bytes(T in_value)
{
    // The length is passed explicitly so that zero bytes inside the value do not end the string: a
    // 32-bit 1 stays four bytes long on a little-endian machine, not one.
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof(T));
}

/// Text as UTF-8 or UTF-16LE bytes.
inline std::string Encode(const std::u16string& in_text, bool in_wide)
{
    std::string out;
    if (in_wide)
    {
        // Surrogate halves are written as two separate units, so no pairing is needed here. U+20AC
        // becomes the bytes AC 20.
        for (const char16_t unit : in_text)
        {
            out.push_back(static_cast<char>(unit & 0xFF));
            out.push_back(static_cast<char>(unit >> 8));
        }
        return out;
    }
    for (size_t i = 0; i < in_text.size(); ++i)
    {
        char32_t cp = in_text[i];
        if ((cp >= 0xD800) && (cp < 0xDC00) && (i + 1 < in_text.size()))
        {
            // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600. The second unit is taken as a low surrogate without
            // a test, so the texts passed in must hold well-formed pairs.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in_text[++i] - 0xDC00);
        }
        if (cp < 0x80)
        {
            out.push_back(static_cast<char>(cp));
        }
        else if (cp < 0x800)
        {
            // Two bytes for code points up to 0x7FF: U+00E9 gives C3 A9.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            // Three bytes up to 0xFFFF: U+20AC gives E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            // Four bytes for what came from a surrogate pair: U+1F600 gives F0 9F 98 80.
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Narrow and wide sources get the same texts, so a difference between them comes from the encoding
// alone. A text may have at most 64 UTF-16 units, because RunBulk gives each source row 128 bytes;
// the longest here has 38, which makes 76 bytes.
inline std::vector<Value> CharacterValues(bool in_wide)
{
    // Many numbers sit on or one past an integer limit: 255 and 256 for unsigned 8 bits, -32769
    // for signed 16 bits, 18446744073709551616 for unsigned 64 bits. 1e400 is past the range of a
    // double, and the non-ASCII texts include characters that some of the narrow target encodings
    // cannot represent.
    const std::u16string texts[] = {
        u"", u"0", u"1", u"-1", u" 42 ", u"00012", u"-0.5", u".5", u"12.50", u"1e3", u"1e400", u"abc", u"127",
        u"-128", u"255", u"256", u"65535", u"-32769", u"2147483648", u"-9223372036854775808",
        u"18446744073709551615", u"18446744073709551616", u"2024-05-07", u"12:34:56", u"2024-05-07 12:34:56.5",
        u"5", u"5 10:20:30.25", u"10:20", u"-3-2", u"12345678901234567890123456789012345678",
        u"{01234567-89AB-CDEF-0123-456789ABCDEF}", u"\u00e9t\u00e9", u"\u20ac1", u"a\U0001F600b", u"true",
    };
    std::vector<Value> values;
    for (const auto& text : texts)
    {
        values.push_back(Encode(text, in_wide));
    }
    values.push_back(std::nullopt);
    if (in_wide)
    {
        // The literal is split because "\02" would be read as a single octal escape. The bytes 31
        // 00 32 are one whole UTF-16LE unit and half of another.
        values.push_back(std::string("1\0" "2", 3));   // an odd trailing byte
    }
    return values;
}

inline std::vector<Value> BitValues() { return { Bytes<quarn_uint8>(0), Bytes<quarn_uint8>(1), std::nullopt }; }

inline std::vector<Value> BinaryValues()
{
    // The empty string is a row of length 0, which is distinct from the NULL row at the end. The
    // single zero byte needs its explicit length, or it would collapse into the empty value.
    return { std::string(), std::string("\0", 1), std::string("\xAB\xCD\xEF", 3), std::string("0123456789"),
             std::nullopt };
}

inline std::vector<Value> NumericValues()
{
    // 127.5, -128.5 and 255.4 have integer parts on the 8-bit limits, so cutting the fraction
    // keeps them in range while rounding 127.5 up to 128 would not. The 38-digit texts exercise
    // long precision on either side of the decimal point.
    const char* texts[] = { "0", "-0", "1", "-1", "0.5", "-0.5", "2.5", "0.00012", "12.500", "127.5", "-128.5",
                            "255.4", "65535", "-32768", "2147483648", "-9223372036854775808", "18446744073709551615",
                            "12345678901234567890123456789012345678", "-0.12345678901234567890123456789012345678",
                            "1E+5", "12E+30", "86400.25", "1e-7" };
    std::vector<Value> values;
    for (const char* text : texts)
    {
        // The temporary is gone once its bytes are copied, so this relies on the numeric type
        // keeping its digits inside the object and not behind a pointer.
        values.push_back(
            Bytes(TDWExactNumericType(text, static_cast<quarn_int32>(std::strlen(text)), true)));
    }
    values.push_back(std::nullopt);
    return values;
}

template <typename T>
inline std::vector<Value> IntegerValues()
{
    using L = std::numeric_limits<T>;
    // 59 and 100 fit even a signed 8-bit integer, so the casts never change them. For unsigned
    // types min() is 0 and that row simply appears twice.
    std::vector<Value> values = { Bytes<T>(L::min()), Bytes<T>(L::max()), Bytes<T>(0), Bytes<T>(1),
                                  Bytes<T>(static_cast<T>(L::max() / 2)), Bytes<T>(static_cast<T>(59)),
                                  Bytes<T>(static_cast<T>(100)), std::nullopt };
    // Cast to an unsigned type, -1 would wrap to max(), which is already in the list. min() + 1 is
    // the lowest value whose negation still fits, -127 for 8 bits.
    if constexpr (L::is_signed)
    {
        values.push_back(Bytes<T>(-1));
        values.push_back(Bytes<T>(static_cast<T>(L::min() + 1)));
    }
    return values;
}

template <typename T>
inline std::vector<Value> ApproxValues()
{
    using L = std::numeric_limits<T>;
    // For floating types min() is the smallest positive normal number; the most negative one is
    // lowest(). Zero is negated after conversion to T, because an integer -0 would lose its sign.
    // 9.2233720368547758e18 is 2^63, one past the largest signed 64-bit integer, and is exact in
    // both float and double.
    return { Bytes<T>(0),          Bytes<T>(-T(0)),        Bytes<T>(L::quiet_NaN()), Bytes<T>(L::infinity()),
             Bytes<T>(-L::infinity()), Bytes<T>(L::denorm_min()), Bytes<T>(L::min()),   Bytes<T>(L::max()),
             Bytes<T>(L::lowest()), Bytes<T>(T(0.5)),      Bytes<T>(T(-1.5)),        Bytes<T>(T(2.5)),
             Bytes<T>(T(127.5)),    Bytes<T>(T(-128.5)),   Bytes<T>(T(1e20)),        Bytes<T>(T(65535.9)),
             Bytes<T>(T(0.1)),      Bytes<T>(T(-2147483648.0)), Bytes<T>(T(9.2233720368547758e18)),
             Bytes<T>(T(86399.75)), std::nullopt };
}

/// DOUBLE: the approximate cases and values that round at the precision of
/// each C type: 17 significant digits of text, FLOAT's 24 bits, the edge of
/// FLOAT's range and the integers just past 2^53.
inline std::vector<Value> DoubleValues()
{
    std::vector<Value> values = ApproxValues<double>();
    // 1.0000000596046448 lies halfway between 1 and the next float, and 3.4028235677973366e38
    // halfway between the largest float and 2^128. -0.49999999999999994 rounds to zero, yet
    // subtracting 0.5 from it and truncating would give -1.
    for (const double value : { 0.1 + 0.2, 1.0000000596046448, 123456789.12345679, 9.999999999999999e22,
                                3.4028235677973366e38, 3.5e38, 1.4e-45, 9007199254740993.0, -0.49999999999999994,
                                4294967295.5, 1e-300 })
    {
        values.push_back(Bytes(value));
    }
    return values;
}

/// Field limits, fractions of every length, and fields out of range.
inline std::vector<Value> DateTimeValues(int in_sqlType)
{
    const TDWDate dates[] = { MakeDate(1, 1, 1),     MakeDate(9999, 12, 31), MakeDate(2024, 2, 29),
                              MakeDate(2023, 2, 29), MakeDate(0, 0, 0),      MakeDate(-1, 13, 32),
                              MakeDate(32767, 65535, 65535) };
    // The last argument counts billionths of a second: 500000000 is half a second, 120 is
    // .00000012, and 1000000000 is one past the largest valid fraction.
    const TDWTime times[] = { MakeTime(0, 0, 0, 0),          MakeTime(23, 59, 59, 999999999),
                              MakeTime(12, 34, 56, 500000000), MakeTime(1, 2, 3, 120),
                              MakeTime(4, 5, 6, 1),           MakeTime(7, 8, 9, 100000000),
                              MakeTime(24, 0, 0, 0),          MakeTime(25, 61, 61, 1000000000) };
    std::vector<Value> values;
    if (TDW_SQL_TYPE_DATE == in_sqlType)
    {
        for (const TDWDate& date : dates)
        {
            values.push_back(Bytes(date));
        }
    }
    else if (TDW_SQL_TYPE_TIME == in_sqlType)
    {
        for (const TDWTime& time : times)
        {
            values.push_back(Bytes(time));
        }
    }
    else
    {
        // Each time is paired with a date, and the dates start over when they run out: the eighth
        // time, 25:61:61, gets the first date, 0001-01-01. There must be at least as many times as
        // dates, or the last dates would never appear in a timestamp.
        for (size_t i = 0; i < std::size(times); ++i)
        {
            const TDWDate& date = dates[i % std::size(dates)];
            TDWTimestamp timestamp;
            timestamp.Year = date.Year;
            timestamp.Month = date.Month;
            timestamp.Day = date.Day;
            timestamp.Hour = times[i].Hour;
            timestamp.Minute = times[i].Minute;
            timestamp.Second = times[i].Second;
            timestamp.Fraction = times[i].Fraction;
            values.push_back(Bytes(timestamp));
        }
    }
    values.push_back(std::nullopt);
    return values;
}

/// The bytes of an interval structure from its fields, leading field first,
/// and its sign: the fields are its leading 32-bit words, the sign the byte
/// after them.
template <typename T>
inline Value IntervalOf(std::initializer_list<quarn_uint32> in_fields, bool in_negative)
{
    // The last four bytes of T hold the sign byte and its padding. Two 32-bit fields and a sign
    // make 12 bytes, so 8 bytes are fields and the sign goes to offset 8.
    constexpr size_t fieldBytes = sizeof(T) - sizeof(quarn_uint32);
    // Missing fields stay 0 and fields beyond those of T are not copied. Callers may therefore
    // pass five values for any T, but never more than five.
    quarn_uint32 fields[5] = {};
    std::copy(in_fields.begin(), in_fields.end(), fields);
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), fields, fieldBytes);
    bytes[fieldBytes] = in_negative ? 1 : 0;
    // Reads the sign back through the real type, so a changed structure layout fails here and not
    // as a puzzling conversion mismatch.
    T check;
    std::memcpy(static_cast<void*>(&check), bytes.data(), sizeof(T));
    EXPECT_EQ(in_negative, check.IsNegative);
    return bytes;
}

/// Each interval at the limits of the leading precisions 2 and 9, the
/// largest leading field, the last value of each later field and one past
/// it, negative values and fractions; the multi-field ones also overflow
/// single-field targets.
template <typename T, int FIELDS>
inline std::vector<Value> IntervalValues()
{
    std::vector<Value> values;
    for (const quarn_uint32 lead : { 0u, 1u, 99u, 100u, 999999999u, 1000000000u, 4294967295u })
    {
        // Zero is also built with the negative sign set, a combination that arithmetic on
        // intervals would seldom produce.
        for (const bool negative : { false, true })
        {
            values.push_back(IntervalOf<T>({ lead, 0, 0, 0, 0 }, negative));
        }
    }
    // The numbers are assigned by position and line up with DAY TO SECOND. A shorter type takes
    // the first ones: HOUR TO SECOND reads 12, 23, 59, 59 as hour, minute, second and fraction.
    if constexpr (FIELDS > 1)
    {
        values.push_back(IntervalOf<T>({ 12, 23, 59, 59, 999999999 }, false));
        values.push_back(IntervalOf<T>({ 12, 24, 60, 60, 1000000000 }, true));
        values.push_back(IntervalOf<T>({ 99, 11, 30, 5, 120 }, true));
        values.push_back(IntervalOf<T>({ 4294967295u, 4294967295u, 4294967295u, 4294967295u, 4294967295u }, false));
    }
    else
    {
        values.push_back(IntervalOf<T>({ 59, 500000000 }, true));
        values.push_back(IntervalOf<T>({ 7, 1 }, false));
    }
    values.push_back(std::nullopt);
    return values;
}

// Within each group of the first GUID the bytes differ, so a swapped byte order shows up; the
// all-zero and all-f values cannot reveal one.
inline std::vector<Value> GuidValues()
{
    return { Bytes(TDWGuid("01234567-89ab-cdef-0123-456789abcdef", true)),
             Bytes(TDWGuid("00000000-0000-0000-0000-000000000000", true)),
             Bytes(TDWGuid("ffffffff-ffff-ffff-ffff-ffffffffffff", true)), std::nullopt };
}

// The C++ type chosen for an id must match the structure its converters read, since the bytes are
// handed over as they are. Every set includes a NULL row.
inline std::vector<Value> ValuesOf(int in_sqlType)
{
    switch (in_sqlType)
    {
        case TDW_SQL_CHAR:
        case TDW_SQL_VARCHAR:
        case TDW_SQL_LONGVARCHAR:
            return CharacterValues(false);
        case TDW_SQL_WCHAR:
        case TDW_SQL_WVARCHAR:
        case TDW_SQL_WLONGVARCHAR:
            return CharacterValues(true);
        case TDW_SQL_BIT:
            return BitValues();
        case TDW_SQL_BINARY:
        case TDW_SQL_VARBINARY:
        case TDW_SQL_LONGVARBINARY:
            return BinaryValues();
        case TDW_SQL_NUMERIC:
        case TDW_SQL_DECIMAL:
            return NumericValues();
        case TDW_SQL_STINYINT:
            return IntegerValues<quarn_int8>();
        case TDW_SQL_UTINYINT:
            return IntegerValues<quarn_uint8>();
        case TDW_SQL_SSMALLINT:
            return IntegerValues<quarn_int16>();
        case TDW_SQL_USMALLINT:
            return IntegerValues<quarn_uint16>();
        case TDW_SQL_SINTEGER:
            return IntegerValues<quarn_int32>();
        case TDW_SQL_UINTEGER:
            return IntegerValues<quarn_uint32>();
        case TDW_SQL_SBIGINT:
            return IntegerValues<quarn_int64>();
        case TDW_SQL_UBIGINT:
            return IntegerValues<quarn_uint64>();
        case TDW_SQL_REAL:
            return ApproxValues<float>();
        case TDW_SQL_FLOAT:
            return ApproxValues<double>();
        case TDW_SQL_DOUBLE:
            return DoubleValues();
        case TDW_SQL_TYPE_DATE:
        case TDW_SQL_TYPE_TIME:
        case TDW_SQL_TYPE_TIMESTAMP:
            return DateTimeValues(in_sqlType);
        case TDW_SQL_INTERVAL_DAY:
        case TDW_SQL_INTERVAL_HOUR:
        case TDW_SQL_INTERVAL_MINUTE:
        case TDW_SQL_INTERVAL_MONTH:
        case TDW_SQL_INTERVAL_YEAR:
            return IntervalValues<TDWSingleFieldInterval, 1>();
        case TDW_SQL_INTERVAL_SECOND:
            return IntervalValues<TDWSecondInterval, 2>();
        case TDW_SQL_INTERVAL_DAY_TO_HOUR:
            return IntervalValues<TDWDayHourInterval, 2>();
        case TDW_SQL_INTERVAL_DAY_TO_MINUTE:
            return IntervalValues<TDWDayMinuteInterval, 3>();
        case TDW_SQL_INTERVAL_DAY_TO_SECOND:
            return IntervalValues<TDWDaySecondInterval, 5>();
        case TDW_SQL_INTERVAL_HOUR_TO_MINUTE:
            return IntervalValues<TDWHourMinuteInterval, 2>();
        case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
            return IntervalValues<TDWHourSecondInterval, 4>();
        case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
            return IntervalValues<TDWMinuteSecondInterval, 3>();
        case TDW_SQL_INTERVAL_YEAR_TO_MONTH:
            return IntervalValues<TDWYearMonthInterval, 2>();
        // Takes the ids from GUID to CUSTOM that GuidSources walks through. A new SQL type without
        // a case of its own would land here and be fed GUID bytes.
        default:
            return GuidValues();
    }
}

// Must agree with the signedness of the element type ValuesOf picks for the same id: the bytes FF
// FF are 65535 for USMALLINT but -1 when described as signed.
inline bool IsUnsigned(int in_sqlType)
{
    return (TDW_SQL_UTINYINT == in_sqlType) || (TDW_SQL_USMALLINT == in_sqlType) ||
           (TDW_SQL_UINTEGER == in_sqlType) || (TDW_SQL_UBIGINT == in_sqlType);
}

}
