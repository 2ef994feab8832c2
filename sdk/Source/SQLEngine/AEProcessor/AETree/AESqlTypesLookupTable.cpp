// AESqlTypesLookupTable: six 36 x 36 matrices of result types, computed at
// compile time from the combination rules, so that every entry follows the
// rules and a lookup is two index mappings and one array read.
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"

#include <sqlext.h>

#include <array>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // A marker for a pair with no result type. It fits in the same array as the result types
    // because no entry of LUT_TYPES has this value. GetEntry turns it into an exception, so
    // callers never receive it as a type.
    constexpr quarn_int16 LUT_INCOMPATIBLE = -999;
    constexpr int LUT_TYPE_COUNT = 36;
    constexpr int LUT_MATRIX_COUNT = 6;
    constexpr int LUT_MATRIX_SIZE = LUT_TYPE_COUNT * LUT_TYPE_COUNT;

    // These values are positions in LUT_ENTRIES, not AELUTCode values. LutBuildMatrices passes
    // them to LutRule as the loop counter, so they must run from 0 to LUT_MATRIX_COUNT - 1 without
    // a gap.
    enum LutMatrix
    {
        LUT_PLUS = 0,
        LUT_MINUS = 1,
        LUT_MULTIPLY = 2,
        LUT_DIVIDE = 3,
        LUT_COMPARISON = 4,
        LUT_SET = 5
    };

    /// The SQL type of each row and column index.
    constexpr std::array<quarn_int16, LUT_TYPE_COUNT> LUT_TYPES = {
        SQL_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, SQL_BIT, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT,
        SQL_FLOAT, SQL_REAL, SQL_DECIMAL, SQL_NUMERIC, SQL_TYPE_TIMESTAMP, SQL_WCHAR, SQL_WVARCHAR,
        SQL_WLONGVARCHAR, SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY, SQL_DOUBLE, SQL_TYPE_DATE, SQL_TYPE_TIME,
        SQL_INTERVAL_DAY, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND,
        SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE,
        SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MONTH, SQL_INTERVAL_SECOND, SQL_INTERVAL_YEAR,
        SQL_INTERVAL_YEAR_TO_MONTH, SQL_GUID};

    constexpr bool LutIsWide(quarn_int16 t) { return (SQL_WCHAR == t) || (SQL_WVARCHAR == t) || (SQL_WLONGVARCHAR == t); }
    constexpr bool LutIsNarrow(quarn_int16 t) { return (SQL_CHAR == t) || (SQL_VARCHAR == t) || (SQL_LONGVARCHAR == t); }
    constexpr bool LutIsChar(quarn_int16 t) { return LutIsWide(t) || LutIsNarrow(t); }
    constexpr bool LutIsLong(quarn_int16 t) { return (SQL_LONGVARCHAR == t) || (SQL_WLONGVARCHAR == t); }
    constexpr bool LutIsFixed(quarn_int16 t) { return (SQL_CHAR == t) || (SQL_WCHAR == t); }
    constexpr bool LutIsInteger(quarn_int16 t)
    {
        return (SQL_TINYINT == t) || (SQL_SMALLINT == t) || (SQL_INTEGER == t) || (SQL_BIGINT == t);
    }
    constexpr bool LutIsApprox(quarn_int16 t) { return (SQL_REAL == t) || (SQL_FLOAT == t) || (SQL_DOUBLE == t); }
    constexpr bool LutIsExact(quarn_int16 t) { return (SQL_DECIMAL == t) || (SQL_NUMERIC == t); }
    // BIT counts as a number here but not in LutIsInteger, so rules written with LutIsInteger,
    // such as integer plus date, leave BIT out.
    constexpr bool LutIsNumeric(quarn_int16 t) { return (SQL_BIT == t) || LutIsInteger(t) || LutIsApprox(t) || LutIsExact(t); }
    constexpr bool LutIsBinary(quarn_int16 t) { return (SQL_BINARY == t) || (SQL_VARBINARY == t) || (SQL_LONGVARBINARY == t); }
    constexpr bool LutIsDateOrTimestamp(quarn_int16 t) { return (SQL_TYPE_DATE == t) || (SQL_TYPE_TIMESTAMP == t); }
    constexpr bool LutIsDateTime(quarn_int16 t) { return LutIsDateOrTimestamp(t) || (SQL_TYPE_TIME == t); }

    /// Leading and trailing field of an interval: day-time fields 0..3 (DAY
    /// to SECOND), year-month fields 10..11 (YEAR, MONTH); -1 for no interval.
    struct LutFields
    {
        int m_lead;
        int m_trail;
    };

    // The gap between 3 and 10 lets LutSpan tell the two interval families apart with one
    // comparison. Within a family a smaller number is a coarser field, which the minimum and
    // maximum in LutSpan depend on.
    constexpr LutFields LutIntervalFields(quarn_int16 t)
    {
        switch (t)
        {
            case SQL_INTERVAL_DAY: return {0, 0};
            case SQL_INTERVAL_HOUR: return {1, 1};
            case SQL_INTERVAL_MINUTE: return {2, 2};
            case SQL_INTERVAL_SECOND: return {3, 3};
            case SQL_INTERVAL_DAY_TO_HOUR: return {0, 1};
            case SQL_INTERVAL_DAY_TO_MINUTE: return {0, 2};
            case SQL_INTERVAL_DAY_TO_SECOND: return {0, 3};
            case SQL_INTERVAL_HOUR_TO_MINUTE: return {1, 2};
            case SQL_INTERVAL_HOUR_TO_SECOND: return {1, 3};
            case SQL_INTERVAL_MINUTE_TO_SECOND: return {2, 3};
            case SQL_INTERVAL_YEAR: return {10, 10};
            case SQL_INTERVAL_MONTH: return {11, 11};
            case SQL_INTERVAL_YEAR_TO_MONTH: return {10, 11};
            default: return {-1, -1};
        }
    }

    constexpr bool LutIsInterval(quarn_int16 t) { return 0 <= LutIntervalFields(t).m_lead; }

    // The intervals that can be added to or subtracted from a DATE. DAY_TO_HOUR, DAY_TO_MINUTE and
    // DAY_TO_SECOND are in neither this group nor the time group, so of the date and time types
    // only TIMESTAMP combines with them.
    constexpr bool LutIsDateInterval(quarn_int16 t)
    {
        return (SQL_INTERVAL_DAY == t) || (SQL_INTERVAL_MONTH == t) || (SQL_INTERVAL_YEAR == t) ||
               (SQL_INTERVAL_YEAR_TO_MONTH == t);
    }

    constexpr bool LutIsTimeInterval(quarn_int16 t)
    {
        return (SQL_INTERVAL_HOUR == t) || (SQL_INTERVAL_HOUR_TO_MINUTE == t) || (SQL_INTERVAL_HOUR_TO_SECOND == t) ||
               (SQL_INTERVAL_MINUTE == t) || (SQL_INTERVAL_MINUTE_TO_SECOND == t) || (SQL_INTERVAL_SECOND == t);
    }

    /// The interval spanning both operands' fields.
    constexpr quarn_int16 LutSpan(quarn_int16 l, quarn_int16 r)
    {
        // This pair is settled before the general search and depends on operand order: SECOND with
        // MINUTE gives HOUR_TO_SECOND, while MINUTE with SECOND goes on to the search and gives
        // MINUTE_TO_SECOND.
        if ((SQL_INTERVAL_SECOND == l) && ((SQL_INTERVAL_MINUTE == r) || (SQL_INTERVAL_MINUTE_TO_SECOND == r)))
        {
            return SQL_INTERVAL_HOUR_TO_SECOND;
        }
        // Both operands must be intervals, which the callers check first. Two other types would
        // both have the fields -1 and -1, and the search below would then match SQL_CHAR, the
        // first entry of LUT_TYPES without interval fields.
        const LutFields a = LutIntervalFields(l);
        const LutFields b = LutIntervalFields(r);
        // Year-month and day-time intervals have no common type, since a month has no fixed number
        // of days.
        if ((a.m_lead >= 10) != (b.m_lead >= 10))
        {
            return LUT_INCOMPATIBLE;
        }
        // The result starts at the coarser leading field and ends at the finer trailing one. DAY
        // is {0, 0} and HOUR_TO_MINUTE is {1, 2}, so together they give {0, 2}, which is
        // DAY_TO_MINUTE.
        const int lead = (a.m_lead < b.m_lead) ? a.m_lead : b.m_lead;
        const int trail = (a.m_trail > b.m_trail) ? a.m_trail : b.m_trail;
        // LUT_TYPES holds an interval for each possible lead and trail within a family, so for two
        // intervals of one family this search finds a match.
        for (quarn_int16 t : LUT_TYPES)
        {
            const LutFields f = LutIntervalFields(t);
            if ((f.m_lead == lead) && (f.m_trail == trail))
            {
                return t;
            }
        }
        return LUT_INCOMPATIBLE;
    }

    // Picks the common character type: long wins over other lengths, and one wide operand makes
    // the result wide. With in_keepFixed only the left operand decides whether the result is
    // fixed: CHAR with VARCHAR gives CHAR, VARCHAR with CHAR gives VARCHAR. Without it, even CHAR
    // with CHAR gives VARCHAR.
    constexpr quarn_int16 LutCharacters(quarn_int16 l, quarn_int16 r, bool in_keepFixed)
    {
        const bool wide = LutIsWide(l) || LutIsWide(r);
        if (LutIsLong(l) || LutIsLong(r))
        {
            return wide ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
        }
        if (in_keepFixed && LutIsFixed(l))
        {
            return wide ? SQL_WCHAR : SQL_CHAR;
        }
        return wide ? SQL_WVARCHAR : SQL_VARCHAR;
    }

    // The common type of two numbers, found by the first test that matches, so the order of the
    // tests is part of the rule. Both operands must satisfy LutIsNumeric.
    constexpr quarn_int16 LutNumericCore(quarn_int16 l, quarn_int16 r)
    {
        // This comes before the FLOAT tests, so FLOAT with REAL is a DOUBLE. REAL with REAL is
        // widened to DOUBLE as well.
        if ((SQL_REAL == l) || (SQL_DOUBLE == l) || (SQL_REAL == r) || (SQL_DOUBLE == r))
        {
            return SQL_DOUBLE;
        }
        if (((SQL_FLOAT == l) && LutIsExact(r)) || ((SQL_FLOAT == r) && LutIsExact(l)))
        {
            return SQL_FLOAT;
        }
        // What is left for FLOAT is another FLOAT, an integer or BIT; an exact operand has already
        // returned FLOAT.
        if ((SQL_FLOAT == l) || (SQL_FLOAT == r))
        {
            return SQL_DOUBLE;
        }
        // Operand order matters here: INTEGER with NUMERIC gives NUMERIC, but NUMERIC with INTEGER
        // falls to the next test and gives DECIMAL.
        if ((SQL_NUMERIC == r) && ((SQL_BIT == l) || LutIsInteger(l) || (SQL_NUMERIC == l)))
        {
            return SQL_NUMERIC;
        }
        if (LutIsExact(l) || LutIsExact(r))
        {
            return SQL_DECIMAL;
        }
        // Only two operands of integer or BIT type get this far. LutExactNumeric handles such
        // pairs itself, so this line serves division.
        return SQL_DOUBLE;
    }

    constexpr bool LutIsIntegral(quarn_int16 t) { return (SQL_BIT == t) || LutIsInteger(t); }

    /// +, - and * of two integers: exact in BIGINT (an overflow fails, never
    /// rounds); of other numbers the common numeric type. Division is not
    /// one of them: its quotient is a DOUBLE.
    constexpr quarn_int16 LutExactNumeric(quarn_int16 l, quarn_int16 r)
    {
        return (LutIsIntegral(l) && LutIsIntegral(r)) ? SQL_BIGINT : LutNumericCore(l, r);
    }

    // The first matching rule decides. Several rules hold for one operand order only: DATE plus
    // INTERVAL_DAY is a DATE, while INTERVAL_DAY plus DATE is incompatible. TIMESTAMP accepts an
    // interval on either side.
    constexpr quarn_int16 LutPlus(quarn_int16 l, quarn_int16 r)
    {
        if (LutIsNumeric(l) && LutIsNumeric(r)) return LutExactNumeric(l, r);
        if (LutIsChar(l) && LutIsChar(r)) return LutCharacters(l, r, true);
        if (LutIsExact(l) && (SQL_VARCHAR == r)) return SQL_DECIMAL;
        // An integer may stand on either side of a date or timestamp, and the result keeps that
        // operand's type. BIT is not accepted, because LutIsInteger leaves it out.
        if (LutIsInteger(l) && LutIsDateOrTimestamp(r)) return r;
        if (LutIsDateOrTimestamp(l) && LutIsInteger(r)) return l;
        if (((SQL_TYPE_TIMESTAMP == l) && LutIsInterval(r)) || (LutIsInterval(l) && (SQL_TYPE_TIMESTAMP == r)))
            return SQL_TYPE_TIMESTAMP;
        if ((SQL_TYPE_DATE == l) && LutIsDateInterval(r)) return SQL_TYPE_DATE;
        if ((SQL_TYPE_TIME == l) && LutIsTimeInterval(r)) return SQL_TYPE_TIME;
        if (LutIsInterval(l) && LutIsInterval(r)) return LutSpan(l, r);
        return LUT_INCOMPATIBLE;
    }

    // Unlike plus, a date, time or timestamp must be on the left when the other operand is an
    // integer or an interval. INTEGER minus DATE finds no rule and is incompatible.
    constexpr quarn_int16 LutMinus(quarn_int16 l, quarn_int16 r)
    {
        if (LutIsNumeric(l) && LutIsNumeric(r)) return LutExactNumeric(l, r);
        // This rule and the next match one exact pair of types in one order. The other character
        // types find no rule with a TIMESTAMP.
        if ((SQL_VARCHAR == l) && (SQL_TYPE_TIMESTAMP == r)) return SQL_INTEGER;
        if ((SQL_TYPE_TIMESTAMP == l) && (SQL_CHAR == r)) return SQL_DOUBLE;
        if (LutIsDateOrTimestamp(l) && LutIsInteger(r)) return l;
        // The difference of two dates or timestamps is a number, not an interval; DATE minus DATE
        // is a DOUBLE.
        if (LutIsDateOrTimestamp(l) && LutIsDateOrTimestamp(r)) return SQL_DOUBLE;
        if ((SQL_TYPE_TIMESTAMP == l) && LutIsInterval(r)) return SQL_TYPE_TIMESTAMP;
        if ((SQL_TYPE_DATE == l) && LutIsDateInterval(r)) return SQL_TYPE_DATE;
        if ((SQL_TYPE_TIME == l) && LutIsTimeInterval(r)) return SQL_TYPE_TIME;
        if (LutIsInterval(l) && LutIsInterval(r)) return LutSpan(l, r);
        return LUT_INCOMPATIBLE;
    }

    // Scaling an interval by a number keeps the interval's own type, whichever side it is on.
    constexpr quarn_int16 LutMultiply(quarn_int16 l, quarn_int16 r)
    {
        if (LutIsNumeric(l) && LutIsNumeric(r)) return LutExactNumeric(l, r);
        if (LutIsNumeric(l) && LutIsInterval(r)) return r;
        if (LutIsInterval(l) && LutIsNumeric(r)) return l;
        return LUT_INCOMPATIBLE;
    }

    constexpr quarn_int16 LutDivide(quarn_int16 l, quarn_int16 r)
    {
        // This test must stay ahead of the numeric rule, which would answer DOUBLE for the pair.
        if ((SQL_DOUBLE == l) && (SQL_BIT == r)) return LUT_INCOMPATIBLE;
        // Calls LutNumericCore directly instead of LutExactNumeric, so INTEGER divided by INTEGER
        // is a DOUBLE and not a BIGINT.
        if (LutIsNumeric(l) && LutIsNumeric(r)) return LutNumericCore(l, r);
        if (LutIsInterval(l) && LutIsNumeric(r)) return l;
        return LUT_INCOMPATIBLE;
    }

    /// The position in the comparison precedence list (highest first), -1
    /// for a type outside it.  REAL stands after FLOAT and DOUBLE: a REAL
    /// compared with a double-precision value is widened, since narrowing
    /// the double would fail beyond the REAL range and make unequal values
    /// equal.
    constexpr int LutComparisonRank(quarn_int16 t)
    {
        // The long character types stand before the numbers and the other character types after
        // them, so LONGVARCHAR with INTEGER compares as LONGVARCHAR, but VARCHAR with INTEGER
        // compares as INTEGER. Intervals, GUID and the binary types are absent and are left to the
        // later rules of LutComparison.
        constexpr quarn_int16 order[] = {SQL_TYPE_TIMESTAMP, SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_WLONGVARCHAR,
                                         SQL_LONGVARCHAR, SQL_FLOAT, SQL_DOUBLE, SQL_REAL, SQL_DECIMAL, SQL_NUMERIC,
                                         SQL_BIGINT, SQL_INTEGER, SQL_SMALLINT, SQL_TINYINT, SQL_BIT, SQL_WVARCHAR,
                                         SQL_WCHAR, SQL_VARCHAR, SQL_CHAR};
        for (int i = 0; i < static_cast<int>(sizeof(order) / sizeof(order[0])); ++i)
        {
            if (order[i] == t) return i;
        }
        return -1;
    }

    constexpr quarn_int16 LutComparison(quarn_int16 l, quarn_int16 r)
    {
        const int lr = LutComparisonRank(l);
        const int rr = LutComparisonRank(r);
        if ((0 <= lr) && (0 <= rr))
        {
            // The exclusions must come before the rank comparison, where TIMESTAMP has rank 0 and
            // would win. They depend on operand order: TIMESTAMP with INTEGER is incompatible,
            // INTEGER with TIMESTAMP gives TIMESTAMP.
            if ((SQL_TYPE_TIMESTAMP == l) && LutIsNumeric(r) && (SQL_DOUBLE != r)) return LUT_INCOMPATIBLE;
            if ((SQL_FLOAT == l) && (SQL_TYPE_TIMESTAMP == r)) return LUT_INCOMPATIBLE;
            // The lower rank is the higher precedence. VARCHAR has rank 17 and INTEGER rank 11, so
            // the pair is compared as INTEGER in either order.
            return (lr <= rr) ? l : r;
        }
        if (LutIsChar(l) && LutIsInterval(r)) return r;
        // Two character types have already returned by rank, so at least one operand is a GUID
        // here. The character operand is compared as a GUID.
        if ((LutIsChar(l) || (SQL_GUID == l)) && (LutIsChar(r) || (SQL_GUID == r))) return SQL_GUID;
        if (LutIsInterval(l) && LutIsInterval(r)) return LutSpan(l, r);
        return LUT_INCOMPATIBLE;
    }

    // An order of sizes, not a number of bytes. The -1 lets LutSetOperation test for an integer or
    // BIT operand with 0 <= width.
    constexpr int LutIntegerWidth(quarn_int16 t)
    {
        switch (t)
        {
            case SQL_BIT: return 0;
            case SQL_TINYINT: return 1;
            case SQL_SMALLINT: return 2;
            case SQL_INTEGER: return 3;
            case SQL_BIGINT: return 4;
            default: return -1;
        }
    }

    // The common column type for union, except and intersect, which share this one matrix. It
    // tends to keep a type that both sides share, where arithmetic would widen it.
    constexpr quarn_int16 LutSetOperation(quarn_int16 l, quarn_int16 r)
    {
        if (LutIsChar(l) && LutIsChar(r)) return LutCharacters(l, r, false);
        if (LutIsBinary(l) && LutIsBinary(r))
        {
            if ((SQL_LONGVARBINARY == l) || (SQL_LONGVARBINARY == r)) return SQL_LONGVARBINARY;
            if ((SQL_VARBINARY == l) || (SQL_VARBINARY == r)) return SQL_VARBINARY;
            return SQL_BINARY;
        }
        if (LutIsNumeric(l) && LutIsNumeric(r))
        {
            // A BIT on the left combines only with another BIT. On the right it is accepted beside
            // an integer: INTEGER with BIT gives INTEGER, as width 3 is at least 0.
            if (SQL_BIT == l) return (SQL_BIT == r) ? SQL_BIT : LUT_INCOMPATIBLE;
            if (LutIsInteger(l) && (0 <= LutIntegerWidth(r)))
                return (LutIntegerWidth(l) >= LutIntegerWidth(r)) ? l : r;
            // Must precede the next rules, which would turn REAL with REAL into DOUBLE and NUMERIC
            // with NUMERIC into DECIMAL.
            if (l == r) return l;
            if (((SQL_FLOAT == l) && LutIsExact(r)) || ((SQL_FLOAT == r) && LutIsExact(l))) return SQL_FLOAT;
            if (LutIsApprox(l) || LutIsApprox(r)) return SQL_DOUBLE;
            if (LutIsExact(l) && LutIsExact(r)) return SQL_DECIMAL;
            // Exactly one operand is exact here and the other is an integer or BIT, so the exact
            // type is the result: INTEGER with NUMERIC gives NUMERIC.
            return LutIsExact(l) ? l : r;
        }
        if (LutIsDateTime(l) && LutIsDateTime(r))
        {
            // TIMESTAMP can take in a DATE or a TIME, but DATE and TIME have no common type with
            // each other.
            if ((SQL_TYPE_TIMESTAMP == l) || (SQL_TYPE_TIMESTAMP == r)) return SQL_TYPE_TIMESTAMP;
            return (l == r) ? l : LUT_INCOMPATIBLE;
        }
        if (LutIsInterval(l) && LutIsInterval(r)) return LutSpan(l, r);
        if ((SQL_GUID == l) && (SQL_GUID == r)) return SQL_GUID;
        return LUT_INCOMPATIBLE;
    }

    constexpr quarn_int16 LutRule(int in_matrix, quarn_int16 l, quarn_int16 r)
    {
        switch (in_matrix)
        {
            case LUT_PLUS: return LutPlus(l, r);
            case LUT_MINUS: return LutMinus(l, r);
            case LUT_MULTIPLY: return LutMultiply(l, r);
            case LUT_DIVIDE: return LutDivide(l, r);
            case LUT_COMPARISON: return LutComparison(l, r);
            default: return LutSetOperation(l, r);
        }
    }

    // The row is the left operand and the column the right one. GetEntry repeats this index
    // formula, so the two must change together. For LUT_MINUS with INTEGER (6) and BIGINT (7) the
    // index is 1 * 1296 + 6 * 36 + 7 = 1519.
    constexpr std::array<quarn_int16, LUT_MATRIX_COUNT * LUT_MATRIX_SIZE> LutBuildMatrices()
    {
        std::array<quarn_int16, LUT_MATRIX_COUNT * LUT_MATRIX_SIZE> entries{};
        for (int m = 0; m < LUT_MATRIX_COUNT; ++m)
        {
            for (int row = 0; row < LUT_TYPE_COUNT; ++row)
            {
                for (int column = 0; column < LUT_TYPE_COUNT; ++column)
                {
                    entries[m * LUT_MATRIX_SIZE + row * LUT_TYPE_COUNT + column] =
                        LutRule(m, LUT_TYPES[row], LUT_TYPES[column]);
                }
            }
        }
        return entries;
    }

    constexpr std::array<quarn_int16, LUT_MATRIX_COUNT * LUT_MATRIX_SIZE> LUT_ENTRIES = LutBuildMatrices();

    // The matrix of each code: divide is code 2 and multiply code 3.
    constexpr LutMatrix LUT_MATRIX_OF_CODE[] = {LUT_PLUS,       LUT_MINUS, LUT_DIVIDE, LUT_MULTIPLY,
                                                LUT_COMPARISON, LUT_SET,   LUT_SET,    LUT_SET};

    // Indexed by AELUTCode, like LUT_MATRIX_OF_CODE and LUT_OPERATOR_IDS. A new code needs an
    // entry at the same position in all three arrays, and LutIsValidCode must cover it.
    constexpr const char16_t* LUT_CODE_TEXTS[] = {u"binary plus", u"binary minus", u"divide", u"multiply",
                                                  u"boolean operation", u"union", u"except", u"intersect"};

    // The -1 holds the place of the boolean operation, which stands for no single operator.
    // LUTCodeToOperatorID rejects that code before reading the array.
    constexpr quarn_int32 LUT_OPERATOR_IDS[] = {QR_ARITH_ADDITION, QR_ARITH_SUBTRACTION, QR_ARITH_DIVISION, QR_ARITH_MULTIPLICATION, -1, QR_OP_UNION, QR_OP_EXCEPT, QR_OP_INTERSECT};

    quarn_wstring LutTypeName(quarn_int16 in_sqlType)
    {
        return Support::GetProcessSqlDataTypeUtilities()->GetStringForSqlType(in_sqlType);
    }

    // Guards the arrays indexed by code. It relies on the codes being contiguous, with
    // AE_LTC_INTERSECT the last.
    bool LutIsValidCode(AELUTCode in_code) { return (AE_LTC_BINARY_PLUS <= in_code) && (in_code <= AE_LTC_INTERSECT); }
}

    // Maps a type to its row or column, and throws if the table has no place for it.
    quarn_uint32 AESqlTypesLookupTable::GetIndexForType(quarn_int16 in_sqlType)
    {
        switch (in_sqlType)
        {
            // The older ODBC date and time codes are not in LUT_TYPES, so they are sent to the
            // positions of SQL_TYPE_DATE, SQL_TYPE_TIME and SQL_TYPE_TIMESTAMP. These numbers must
            // be updated if LUT_TYPES is reordered.
            case SQL_DATE: return 20;
            case SQL_TIME: return 21;
            case SQL_TIMESTAMP: return 12;
            default: break;
        }
        for (quarn_uint32 i = 0; i < LUT_TYPE_COUNT; ++i)
        {
            if (LUT_TYPES[i] == in_sqlType)
            {
                return i;
            }
        }
        QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SQL_TYPE,
                                     Support::LocalizableStringVecBuilder(3)
                                         .AddParameter(LutTypeName(in_sqlType))
                                         .AddParameter(__FILE__)
                                         .AddParameter(Support::NumberConverter::ConvertInt32ToWString(__LINE__))
                                         .GetParameters()));
    }

    // Returns a signed type that can hold the unsigned values: an unsigned TINYINT reaches 255,
    // beyond the signed limit of 127, but fits SMALLINT. Types other than these integers come back
    // unchanged.
    quarn_int16 AESqlTypesLookupTable::PromoteUnsignedType(quarn_int16 in_sqlType)
    {
        switch (in_sqlType)
        {
            case SQL_TINYINT: return SQL_SMALLINT;
            case SQL_SMALLINT: return SQL_INTEGER;
            case SQL_INTEGER: return SQL_BIGINT;
            // Every unsigned BIGINT of the engine (a COUNT, an integer
            // literal: a larger one is a DECIMAL) fits the signed type.
            case SQL_BIGINT: return SQL_BIGINT;
            default: return in_sqlType;
        }
    }

    quarn_int16 AESqlTypesLookupTable::GetEntry(
        AELUTCode in_code,
        quarn_int16 in_leftType,
        bool in_leftUnsigned,
        quarn_int16 in_rightType,
        bool in_rightUnsigned)
    {
        // Arithmetic over two integers is a signed BIGINT (a DOUBLE for
        // division) whatever their signs: an unsigned operand is not widened.
        const bool isArithmetic = (AE_LTC_BINARY_PLUS <= in_code) && (in_code <= AE_LTC_MULTIPLY);
        const bool bothIntegers = ((SQL_BIT == in_leftType) || LutIsInteger(in_leftType)) &&
                                  ((SQL_BIT == in_rightType) || LutIsInteger(in_rightType));
        // Widening is needed only when the signs differ. Comparing an unsigned INTEGER with a
        // signed one turns the left type into BIGINT, and the result is BIGINT; two unsigned
        // INTEGER operands stay INTEGER.
        if ((in_leftUnsigned != in_rightUnsigned) && !(isArithmetic && bothIntegers))
        {
            in_leftType = in_leftUnsigned ? PromoteUnsignedType(in_leftType) : in_leftType;
            in_rightType = in_rightUnsigned ? PromoteUnsignedType(in_rightType) : in_rightType;
        }
        // The types are looked up before the code is checked, so an unsupported type is reported
        // first when both are bad.
        const quarn_uint32 row = GetIndexForType(in_leftType);
        const quarn_uint32 column = GetIndexForType(in_rightType);
        if (!LutIsValidCode(in_code))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // The code goes through LUT_MATRIX_OF_CODE because codes and matrices are numbered
        // differently. Divide is code 2 but matrix 3, so INTEGER by INTEGER reads entry 3 * 1296 +
        // 6 * 36 + 6 = 4110, a DOUBLE.
        const quarn_int16 entry = LUT_ENTRIES[LUT_MATRIX_OF_CODE[in_code] * LUT_MATRIX_SIZE + row * LUT_TYPE_COUNT + column];
        if (LUT_INCOMPATIBLE == entry)
        {
            // The message names the types after any promotion, so an unsigned INTEGER operand may
            // appear as BIGINT.
            QR_THROW(QRSqlErrorException(QR_ERR_INCOMP_BINARY_OPERAND_TYPES,
                                         Support::LocalizableStringVecBuilder(3)
                                             .AddParameter(LutTypeName(in_leftType))
                                             .AddParameter(LutTypeName(in_rightType))
                                             .AddParameter(GetStringForLUTCode(in_code))
                                             .GetParameters()));
        }
        return entry;
    }

    // Reads type and sign from the metadata and leaves the rest to the other overload. Both
    // pointers must be non-null, since they are dereferenced right after the assertions.
    quarn_int16 AESqlTypesLookupTable::GetEntry(
        AELUTCode in_code,
        const Support::SqlTypeMetadata* in_left,
        const Support::SqlTypeMetadata* in_right)
    {
        QUARN_ASSERT(in_left);
        QUARN_ASSERT(in_right);
        return GetEntry(in_code, in_left->GetSqlType(), in_left->IsUnsigned(), in_right->GetSqlType(), in_right->IsUnsigned());
    }

    // Gives the operation name used in the error for incompatible operands. An invalid code throws
    // before the array is read.
    quarn_wstring AESqlTypesLookupTable::GetStringForLUTCode(AELUTCode in_code)
    {
        if (!LutIsValidCode(in_code))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return quarn_wstring(LUT_CODE_TEXTS[in_code]);
    }

    quarn_int32 AESqlTypesLookupTable::LUTCodeToOperatorID(AELUTCode in_code)
    {
        // The boolean operation is a valid code for GetEntry but not here, because it has no
        // operator ID to return.
        if (!LutIsValidCode(in_code) || (AE_LTC_BOOLEAN_OP == in_code))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return LUT_OPERATOR_IDS[in_code];
    }
}
}
