// The order of every SQL type the engine sorts, through every operator that
// sorts: ORDER BY in both directions, the TOP-N sort, DISTINCT, UNION, GROUP
// BY over a sort and MIN/MAX. Each type's rows hold its extremes, negative
// values, NULLs, duplicates and (for floating point) -0.0, infinities and
// NaN, or text beyond ASCII; the expected answer is the test's own order of
// the same values, computed from their decoded form.
#include "ETSqlRunSupport.h"

#include "Support/Exceptions/ErrorException.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace QuarnSqlRunTest
{
namespace
{
    /// A value as the bytes its SqlData holds; nullopt for NULL.
    using Value = std::optional<std::string>;

    /// Three-way order of two non-NULL values of one type.
    using Order = std::function<int(const std::string&, const std::string&)>;

    // Copies the object's memory as it is, so T must be a type that may be copied byte by byte.
    template <typename T>
    std::string BytesOf(const T& in_value)
    {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(T));
    }

    template <typename T>
    T ValueOf(const std::string& in_bytes)
    {
        // Copied into a proper T because a string's buffer need not be aligned for it. The caller
        // must pass at least sizeof(T) bytes.
        T value;
        std::memcpy(&value, in_bytes.data(), sizeof(T));
        return value;
    }

    template <typename T>
    int ThreeWay(const T& in_left, const T& in_right)
    {
        // Needs nothing but a less-than, so the same helper serves numbers, tuples, vectors and
        // strings of code points. Two values of which neither is less count as equal.
        return (in_left < in_right) ? -1 : ((in_right < in_left) ? 1 : 0);
    }

    // One SQL type under test: the column to create, the values to store in it and the test's own
    // order for them. That order builds the expected answer and also judges the engine's.
    struct TypeCase
    {
        std::string m_name;
        ColumnSpec m_column;
        std::vector<Value> m_values;
        // Never called with NULL. The callers settle NULLs first, because the order knows only
        // decoded values.
        Order m_order;
        /// MIN and MAX are defined for the type.
        bool m_hasExtremes = true;
    };

    template <typename T>
    TypeCase IntegerCase(const char* in_name, quarn_int16 in_sqlType, bool in_isUnsigned = false)
    {
        using L = std::numeric_limits<T>;
        // For an unsigned byte the halves are 127 and 128. The latter has its top bit set, so an
        // engine that compared it as signed would sort it first. The casts bring the results of
        // the arithmetic, which is done in int for small types, back to T.
        std::vector<T> values{L::max(), 0, L::min(), 1, static_cast<T>(L::max() - 1), static_cast<T>(L::min() + 1),
                              2, 1, static_cast<T>(L::max() / 2), static_cast<T>(L::max() / 2 + 1)};
        // Negative literals in the list would not compile for an unsigned T, so the branch is left
        // out at compile time.
        if constexpr (std::is_signed_v<T>)
        {
            values.insert(values.end(), {-1, -2, -1, static_cast<T>(L::min() / 2)});
        }
        TypeCase result{in_name, ColumnSpec{u"V", in_sqlType, in_isUnsigned}, {}, [](const std::string& l, const std::string& r) {
                            return ThreeWay(ValueOf<T>(l), ValueOf<T>(r));
                        }};
        for (T value : values)
        {
            result.m_values.push_back(BytesOf(value));
        }
        return result;
    }

    /// NaN after every other value and equal to NaN; -0.0 equals 0.0.
    template <typename T>
    TypeCase FloatCase(const char* in_name, quarn_int16 in_sqlType)
    {
        using L = std::numeric_limits<T>;
        // Unlike the integer limits, L::min() is the smallest positive normal number here, and
        // lowest() is the most negative one. The denormals sit right beside the zeros, where a
        // comparison that flushes them to zero would show.
        const T values[] = {L::quiet_NaN(), 1.5, -0.0, L::max(), -L::infinity(), 0.0, L::lowest(), -1.5,
                            L::denorm_min(), -L::denorm_min(), L::infinity(), L::quiet_NaN(), -0.0, L::min()};
        TypeCase result{in_name, ColumnSpec{u"V", in_sqlType}, {}, [](const std::string& l, const std::string& r) {
                            const T left = ValueOf<T>(l);
                            const T right = ValueOf<T>(r);
                            if (std::isnan(left) || std::isnan(right))
                            {
                                // Compares the two flags, with false below true: NaN against 1.5
                                // gives 1, 1.5 against NaN gives -1, and two NaNs give 0. Without
                                // this branch NaN would seem equal to every number and the sort
                                // would have no consistent order.
                                return ThreeWay(std::isnan(left), std::isnan(right));
                            }
                            return ThreeWay(left, right);
                        }};
        for (T value : values)
        {
            result.m_values.push_back(BytesOf(value));
        }
        return result;
    }

    /// A decimal text as its value times 10^4, exact in 128 bits for 38 digits.
    __int128 TenThousandths(const std::string& in_text)
    {
        // 38 nines stay just under 10^38, while a signed 128-bit integer reaches about 1.7 *
        // 10^38.
        __int128 value = 0;
        // Counts the digits after the point; -1 means that no point has been seen yet.
        int fraction = -1;
        for (char c : in_text)
        {
            if ('.' == c)
            {
                fraction = 0;
            }
            else if (('0' <= c) && ('9' >= c) && (fraction < 4))
            {
                value = value * 10 + (c - '0');
                fraction += (fraction >= 0) ? 1 : 0;
            }
        }
        // Fills up to four decimals: "12.5" arrives here as 125 with one fraction digit and
        // becomes 125000. A text without a point still has -1, which counts as 0, so "7" becomes
        // 70000.
        for (int digits = std::max(fraction, 0); digits < 4; ++digits)
        {
            value *= 10;
        }
        // The loop skips the sign like any other character that is neither digit nor point, so it
        // is applied at the end.
        return ('-' == in_text[0]) ? -value : value;
    }

    /// DECIMAL(38, 4) values read back through their own text.
    TypeCase ExactCase(const char* in_name, quarn_int16 in_sqlType)
    {
        // 34 digits before the point and 4 after it fill the full precision of 38.
        const std::string nines(34, '9');
        const std::vector<std::string> texts{"0.0000", "-" + nines + ".9999", "12.5000", "-0.0001", nines + ".9999",
                                             "-1.0000", "0.0001", "12.5000", "-12.5000", "99.0000"};
        TypeCase result{in_name, ColumnSpec{u"V", in_sqlType, false, 38, 4}, {}, [](const std::string& l, const std::string& r) {
                            // Goes through the text and integer arithmetic so that the expected
                            // order does not rest on the numeric type's own comparison.
                            return ThreeWay(TenThousandths(ValueOf<Support::TDWExactNumericType>(l).ToString(true)),
                                            TenThousandths(ValueOf<Support::TDWExactNumericType>(r).ToString(true)));
                        }};
        for (const std::string& text : texts)
        {
            // What is stored is the numeric object's bytes, not its text, because the order above
            // and the column both work on that form.
            result.m_values.push_back(BytesOf(Support::TDWExactNumericType(quarn_wstring(text.c_str()), true)));
        }
        return result;
    }

    /// Values of a structure type ordered by a key the test reads from its fields.
    template <typename T, typename Key>
    TypeCase FieldsCase(const char* in_name, quarn_int16 in_sqlType, const std::vector<T>& in_values, Key in_key)
    {
        // The key function is captured by copy, as the order is stored in the result and used long
        // after this call has returned. Whatever the key returns must have a less-than, such as a
        // number or a tuple.
        TypeCase result{in_name, ColumnSpec{u"V", in_sqlType}, {}, [in_key](const std::string& l, const std::string& r) {
                            return ThreeWay(in_key(ValueOf<T>(l)), in_key(ValueOf<T>(r)));
                        }};
        for (const T& value : in_values)
        {
            result.m_values.push_back(BytesOf(value));
        }
        return result;
    }

    /// The code points of UTF-8 or UTF-16LE text without its trailing blanks
    /// and tabs, which character comparisons ignore.
    std::u32string CodePoints(const std::string& in_bytes, bool in_isWide)
    {
        std::u32string points;
        if (in_isWide)
        {
            for (size_t i = 0; i + 1 < in_bytes.size(); i += 2)
            {
                // The low byte comes first. Without the casts a byte from 0x80 up could be
                // sign-extended and spoil the other half of the unit.
                const char32_t unit = static_cast<unsigned char>(in_bytes[i]) | (static_cast<unsigned char>(in_bytes[i + 1]) << 8);
                if ((unit >= 0xDC00) && (unit < 0xE000) && !points.empty())
                {
                    // Joins a low surrogate to the high one pushed just before it. For D83D DE00
                    // this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. It takes for granted that
                    // the surrogates come in proper pairs.
                    points.back() = 0x10000 + ((points.back() - 0xD800) << 10) + (unit - 0xDC00);
                }
                else
                {
                    points.push_back(unit);
                }
            }
        }
        else
        {
            quarn_wstring text(in_bytes.data(), static_cast<quarn_int32>(in_bytes.size()), Support::ENC_UTF8);
            for (quarn_int32 i = 0; i < text.GetLength(); ++i)
            {
                const quarn_int32 point = text.Char32At(i);
                points.push_back(static_cast<char32_t>(point));
                // The index counts 16-bit units, and a code point above 0xFFFF takes two of them.
                // The extra step keeps the second unit from being read as a character.
                i += (point > 0xFFFF) ? 1 : 0;
            }
        }
        // "a", "a  " and "a" with a tab all end up as the same single code point, so they are
        // duplicates for DISTINCT and GROUP BY. Blanks inside a text remain.
        while (!points.empty() && ((U' ' == points.back()) || (U'\t' == points.back())))
        {
            points.pop_back();
        }
        return points;
    }

    std::string Utf16Bytes(const std::string& in_utf8)
    {
        const std::u16string units = quarn_wstring(in_utf8.data(), static_cast<quarn_int32>(in_utf8.size()),
                                                   Support::ENC_UTF8)
                                         .GetAsPlatformWString();
        // The length is in bytes, two for each unit, and no terminator is added.
        return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    }

    TypeCase TextCase(const char* in_name, quarn_int16 in_sqlType, bool in_isWide)
    {
        // a, its blank-padded twin and its twin with a trailing tab, upper
        // case, U+00E9, U+00FF, U+0100, U+5C71, U+FF5A and U+1F600 (whose
        // UTF-16 units sort below U+FF5A's: only code point order puts it
        // last), and the empty text.
        const std::vector<std::string> texts{"\xE5\xB1\xB1", "a", "", "\xF0\x9F\x98\x80", "A", "a  ", "\xC3\xA9", "b",
                                             "\xEF\xBD\x9A", "\xC4\x80", "\xC3\xBF", "a\t", "Z", "ab", "\xF0\x9F\x98\x80"};
        // The flag is captured by value, since the order outlives this call and must still know
        // how to decode the bytes.
        TypeCase result{in_name, ColumnSpec{u"V", in_sqlType}, {}, [in_isWide](const std::string& l, const std::string& r) {
                            // Trailing blanks and tabs do not count; then
                            // code points, a prefix before the longer text.
                            return ThreeWay(CodePoints(l, in_isWide), CodePoints(r, in_isWide));
                        }};
        for (const std::string& text : texts)
        {
            // The narrow types store the UTF-8 text as it stands, and the wide ones store the same
            // characters as UTF-16. Both must give the same order.
            result.m_values.push_back(in_isWide ? Utf16Bytes(text) : text);
        }
        return result;
    }

    TypeCase BinaryCase(const char* in_name, quarn_int16 in_sqlType)
    {
        // Explicit lengths keep the zero bytes, which would otherwise end the literal. The
        // expected order is the empty value, 00, 00 00, 01, 7F, 80 twice, FF and FF 00.
        const std::vector<std::string> values{std::string("\xFF", 1), std::string("\x00", 1), std::string(),
                                              std::string("\x80", 1), std::string("\x00\x00", 2), std::string("\x7F", 1),
                                              std::string("\x01", 1), std::string("\xFF\x00", 2), std::string("\x80", 1)};
        TypeCase result{in_name, ColumnSpec{u"V", in_sqlType}, {}, [](const std::string& l, const std::string& r) {
                            // Unsigned bytes; a prefix before the longer value.
                            return ThreeWay(std::vector<unsigned char>(l.begin(), l.end()),
                                            std::vector<unsigned char>(r.begin(), r.end()));
                        }};
        result.m_values.assign(values.begin(), values.end());
        result.m_hasExtremes = (SQL_LONGVARBINARY != in_sqlType);
        return result;
    }

    // Gathers the cases for the one test below. A new type needs values, a column and an order
    // here, and nothing else has to change unless an operator does not apply to it.
    std::vector<TypeCase> EveryType()
    {
        using namespace Support;
        std::vector<TypeCase> cases{
            FieldsCase<quarn_uint8>("BIT", SQL_BIT, {1, 0, 1, 0, 0}, [](quarn_uint8 b) { return b; }),
            IntegerCase<quarn_int8>("TINYINT", SQL_TINYINT, false),
            IntegerCase<quarn_uint8>("TINYINT UNSIGNED", SQL_TINYINT, true),
            IntegerCase<quarn_int16>("SMALLINT", SQL_SMALLINT),
            IntegerCase<quarn_uint16>("SMALLINT UNSIGNED", SQL_SMALLINT, true),
            IntegerCase<quarn_int32>("INTEGER", SQL_INTEGER),
            IntegerCase<quarn_uint32>("INTEGER UNSIGNED", SQL_INTEGER, true),
            IntegerCase<quarn_int64>("BIGINT", SQL_BIGINT),
            IntegerCase<quarn_uint64>("BIGINT UNSIGNED", SQL_BIGINT, true),
            FloatCase<float>("REAL", SQL_REAL),
            FloatCase<double>("FLOAT", SQL_FLOAT),
            FloatCase<double>("DOUBLE", SQL_DOUBLE),
            ExactCase("DECIMAL", SQL_DECIMAL),
            ExactCase("NUMERIC", SQL_NUMERIC),
            FieldsCase<TDWDate>("DATE", SQL_TYPE_DATE,
                                {TDWDate(2000, 2, 29), TDWDate(1, 1, 1), TDWDate(9999, 12, 31), TDWDate(1969, 12, 31),
                                 TDWDate(1970, 1, 1), TDWDate(2000, 2, 29), TDWDate(1999, 12, 31)},
                                [](const TDWDate& d) { return std::make_tuple(d.Year, d.Month, d.Day); }),
            FieldsCase<TDWTime>("TIME", SQL_TYPE_TIME,
                                {TDWTime(12, 0, 0, 0), TDWTime(0, 0, 0, 0), TDWTime(23, 59, 59, 0), TDWTime(0, 0, 1, 0),
                                 TDWTime(12, 0, 0, 0), TDWTime(9, 59, 59, 0)},
                                [](const TDWTime& t) { return std::make_tuple(t.Hour, t.Minute, t.Second, t.Fraction); }),
            FieldsCase<TDWTimestamp>(
                "TIMESTAMP", SQL_TYPE_TIMESTAMP,
                {TDWTimestamp(2024, 1, 1, 0, 0, 0, 1000), TDWTimestamp(1, 1, 1, 0, 0, 0, 0),
                 TDWTimestamp(9999, 12, 31, 23, 59, 59, 999999000), TDWTimestamp(1969, 12, 31, 23, 59, 59, 0),
                 TDWTimestamp(2024, 1, 1, 0, 0, 0, 0), TDWTimestamp(2023, 12, 31, 23, 59, 59, 999999000)},
                [](const TDWTimestamp& t) {
                    // A tuple compares its fields from left to right, so they must be listed from
                    // the most to the least significant.
                    return std::make_tuple(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Fraction);
                }),
            FieldsCase<TDWGuid>("GUID", SQL_GUID,
                                {TDWGuid("ffffffff-ffff-ffff-ffff-ffffffffffff", true),
                                 TDWGuid("00000000-0000-0000-0000-000000000001", true),
                                 TDWGuid("80000000-0000-0000-0000-000000000000", true),
                                 TDWGuid("7fffffff-ffff-ffff-ffff-ffffffffffff", true),
                                 TDWGuid("00000000-0000-8000-0000-000000000000", true),
                                 TDWGuid("00000000-0000-0000-0000-000000000001", true)},
                                // The text form, as the engine orders GUIDs.
                                [](const TDWGuid& g) { return g.ToString(); }),
            FieldsCase<TDWSingleFieldInterval>(
                "INTERVAL DAY", SQL_INTERVAL_DAY,
                {TDWSingleFieldInterval(5, false), TDWSingleFieldInterval(5, true), TDWSingleFieldInterval(0, false),
                 TDWSingleFieldInterval(999999999, true), TDWSingleFieldInterval(999999999, false),
                 TDWSingleFieldInterval(1, true)},
                [](const TDWSingleFieldInterval& i) {
                    // Widened before the minus, so that the negation is done in signed 64-bit
                    // arithmetic whatever the type of the field is.
                    return i.IsNegative ? -static_cast<quarn_int64>(i.Value) : static_cast<quarn_int64>(i.Value);
                }),
            FieldsCase<TDWYearMonthInterval>(
                "INTERVAL YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH,
                {TDWYearMonthInterval(1, 2, false), TDWYearMonthInterval(1, 2, true), TDWYearMonthInterval(0, 11, true),
                 TDWYearMonthInterval(0, 0, false), TDWYearMonthInterval(2, 0, false), TDWYearMonthInterval(0, 11, false)},
                [](const TDWYearMonthInterval& i) {
                    // Puts both fields on one scale before the sign is applied: minus 1-2 is -14
                    // and minus 0-11 is -11, so the longer negative interval sorts first.
                    const quarn_int64 months = static_cast<quarn_int64>(i.Year) * 12 + i.Month;
                    return i.IsNegative ? -months : months;
                }),
            FieldsCase<TDWDaySecondInterval>(
                "INTERVAL DAY TO SECOND", SQL_INTERVAL_DAY_TO_SECOND,
                {TDWDaySecondInterval(1, 0, 0, 0, 0, false), TDWDaySecondInterval(0, 23, 59, 59, 999999, true),
                 TDWDaySecondInterval(1, 0, 0, 0, 1, true), TDWDaySecondInterval(0, 0, 0, 0, 0, false),
                 TDWDaySecondInterval(0, 0, 0, 0, 1, false)},
                [](const TDWDaySecondInterval& i) {
                    // The fraction is added below a second's weight of 10^9, so it can never
                    // outweigh a second as long as it is smaller than that. 128 bits leave room
                    // for large day counts: 999999999 days would come to about 8.6 * 10^22, beyond
                    // 64 bits.
                    const __int128 total =
                        ((((static_cast<__int128>(i.Day) * 24 + i.Hour) * 60 + i.Minute) * 60 + i.Second) * 1000000000) +
                        i.Fraction;
                    return i.IsNegative ? -total : total;
                }),
            FieldsCase<TDWSecondInterval>(
                "INTERVAL SECOND", SQL_INTERVAL_SECOND,
                {TDWSecondInterval(3, 5, false), TDWSecondInterval(3, 5, true), TDWSecondInterval(0, 0, false),
                 TDWSecondInterval(3, 4, false), TDWSecondInterval(0, 1, true)},
                [](const TDWSecondInterval& i) {
                    // The same scheme with two fields: 3 seconds with fraction 5 is 3000000005,
                    // just above 3 with fraction 4. Its negative twin is the lowest value of the
                    // case.
                    const quarn_int64 total = static_cast<quarn_int64>(i.Second) * 1000000000 + i.Fraction;
                    return i.IsNegative ? -total : total;
                }),
            TextCase("CHAR", SQL_CHAR, false),
            TextCase("VARCHAR", SQL_VARCHAR, false),
            TextCase("LONGVARCHAR", SQL_LONGVARCHAR, false),
            TextCase("WCHAR", SQL_WCHAR, true),
            TextCase("WVARCHAR", SQL_WVARCHAR, true),
            TextCase("WLONGVARCHAR", SQL_WLONGVARCHAR, true),
            BinaryCase("BINARY", SQL_BINARY),
            BinaryCase("VARBINARY", SQL_VARBINARY),
            BinaryCase("LONGVARBINARY", SQL_LONGVARBINARY),
        };
        // Intervals have no MIN or MAX.
        for (TypeCase& c : cases)
        {
            // ODBC numbers its interval types consecutively from YEAR to MINUTE TO SECOND, so this
            // range takes in the single-field and the combined ones.
            if (c.m_column.m_sqlType >= SQL_INTERVAL_YEAR && c.m_column.m_sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND)
            {
                c.m_hasExtremes = false;
            }
        }
        return cases;
    }

    // Runs a SQL text through the engine and returns the raw bytes of the result, which the type's
    // own order can then compare with the expected values.
    class ETSortOrderTest : public SqlRunFixture
    {
    protected:
        /// Every row of the text's result, every column as its bytes; an
        /// error fails the case with the text.
        std::vector<std::vector<Value>> Rows(const std::u16string& in_sql)
        {
            try
            {
                return ReadRows(in_sql);
            }
            catch (const Support::ErrorException& e)
            {
                // The text is part of the message because one test runs many of them. The empty
                // result lets the comparison fail as well, and the loop goes on to the next
                // statement.
                ADD_FAILURE() << quarn_wstring(in_sql).GetAsAnsiString(Support::ENC_UTF8) << " failed: " << e.what();
                return {};
            }
        }

        std::vector<std::vector<Value>> ReadRows(const std::u16string& in_sql)
        {
            AutoPtr<ETStatement> tree = Materialize(Build(in_sql.c_str()));
            // The cast is unchecked, so the text must be a query. Each caller here passes a
            // SELECT.
            ETRelationalExpr* root = static_cast<ETQuery*>(tree.Get())->GetRelationalExpr();
            root->Open(ETRelationalExpr::Context());
            // A failed read closes the tree too, so that the next text reads
            // the table from its first row.
            struct Closer
            {
                ETRelationalExpr* m_root;
                // Runs on the normal return as well as on an exception. The closer is declared
                // after the tree and therefore destroyed before it, so the root still exists when
                // it is closed. It is also declared after Open, so a root that failed to open is
                // not closed here.
                ~Closer() { m_root->Close(); }
            } closer{root};
            // One request for each column, built once from the column's metadata and used again
            // for every row.
            std::vector<Quarn::Support::AutoPtr<ETDataRequest>> requests;
            for (quarn_uint16 c = 0; c < root->GetColumnCount(); ++c)
            {
                requests.push_back(Quarn::Support::MakeAutoPtr<ETDataRequest>(root->GetColumn(c)->GetMetadata(), false));
                requests.back()->SetMaxSize(-1);
            }
            std::vector<std::vector<Value>> rows;
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            while (root->Move(next))
            {
                rows.emplace_back();
                for (quarn_uint16 c = 0; c < root->GetColumnCount(); ++c)
                {
                    Support::SqlData* data = requests[c]->GetSqlData();
                    // The request still carries the state of the row before. A NULL left standing
                    // there could make this row's value look like NULL.
                    data->SetNull(false);
                    root->RetrieveData(c, *requests[c]);
                    // The bytes are copied into a string of their own, because the request's
                    // buffer is filled again for the next row.
                    rows.back().push_back(data->IsNull() ? Value()
                                                         : Value(std::string(static_cast<const char*>(data->GetBuffer()),
                                                                             data->GetLength())));
                }
            }
            return rows;
        }

        std::vector<Value> Column(const std::u16string& in_sql, size_t in_column = 0)
        {
            std::vector<Value> values;
            for (const std::vector<Value>& row : Rows(in_sql))
            {
                // A result with too few columns throws here. Further columns are ignored, so the
                // GROUP BY query can return its count beside the value.
                values.push_back(row.at(in_column));
            }
            return values;
        }

        /// The values equal one by one under the type's order (NULL only to NULL).
        static ::testing::AssertionResult SameOrder(const TypeCase& in_case, const std::vector<Value>& in_expected,
                                                    const std::vector<Value>& in_actual)
        {
            // The sizes are compared first. The loop stops at once when they differ, so it never
            // reads past the shorter list.
            bool same = in_expected.size() == in_actual.size();
            for (size_t i = 0; same && (i < in_expected.size()); ++i)
            {
                // Asks for equality under the type's order, not for equal bytes. "a" and "a  ", or
                // -0.0 and 0.0, may change places, because SQL does not say in which order equal
                // keys come out.
                same = (in_expected[i].has_value() == in_actual[i].has_value()) &&
                       (!in_expected[i] || (0 == in_case.m_order(*in_expected[i], *in_actual[i])));
            }
            if (same)
            {
                return ::testing::AssertionSuccess();
            }
            auto show = [](const std::vector<Value>& in_values) {
                std::string text;
                for (const Value& value : in_values)
                {
                    // PrintToString escapes unprintable bytes, so binary values and wide text can
                    // still be told apart in the failure message.
                    text += value ? ::testing::PrintToString(*value) : std::string("NULL");
                    text += " ";
                }
                return text;
            };
            return ::testing::AssertionFailure() << "expected " << show(in_expected) << "\n  actual " << show(in_actual);
        }
    };

    // For each type, fills a table, computes the expected lists from the same input and compares
    // them with what each sorting operator returns.
    TEST_F(ETSortOrderTest, EveryTypeSortsGroupsAndFindsItsExtremesInItsOwnOrder)
    {
        int table = 0;
        for (const TypeCase& c : EveryType())
        {
            SCOPED_TRACE(c.m_name);
            // Each type gets a table name of its own from two letters: number 0 is SAA, 25 is SAZ
            // and 26 is SBA.
            const std::u16string name = u"S" + std::u16string(1, static_cast<char16_t>(u'A' + table / 26)) +
                                        std::u16string(1, static_cast<char16_t>(u'A' + table % 26));
            ++table;
            std::vector<Row> rows;
            std::vector<Value> input;
            for (size_t i = 0; i < c.m_values.size(); ++i)
            {
                // NULLs among the values, not only at one end.
                if (1 == i % 4)
                {
                    rows.push_back({std::monostate()});
                    input.push_back(Value());
                }
                // A type's own list never holds NULL, so it can be dereferenced; the NULLs come
                // from the lines above.
                rows.push_back({*c.m_values[i]});
                input.push_back(c.m_values[i]);
            }
            AddTable(name.c_str(), {c.m_column}, rows);

            // The reference: NULLs lowest, then the type's order.
            auto less = [&c](const Value& l, const Value& r) {
                if (!l || !r)
                {
                    // True only for NULL against a value. Two NULLs give false both ways and so
                    // count as equal, as a sort's comparison function requires.
                    return !l && r;
                }
                return c.m_order(*l, *r) < 0;
            };
            std::vector<Value> ascending = input;
            std::stable_sort(ascending.begin(), ascending.end(), less);
            // Plain reversal, which also moves the NULLs to the end for the descending queries.
            const std::vector<Value> descending(ascending.rbegin(), ascending.rend());
            std::vector<Value> distinct = ascending;
            // std::unique drops only neighbours, so it needs the sorted list. Equality is taken
            // from the order, which folds all NULLs into one entry and does the same with NaNs,
            // with the two zeros and with texts that differ in trailing blanks.
            distinct.erase(std::unique(distinct.begin(), distinct.end(),
                                       [&less](const Value& l, const Value& r) { return !less(l, r) && !less(r, l); }),
                           distinct.end());
            const std::u16string from = u" FROM " + name;

            EXPECT_TRUE(SameOrder(c, ascending, Column(u"SELECT V" + from + u" ORDER BY V")));
            EXPECT_TRUE(SameOrder(c, descending, Column(u"SELECT V" + from + u" ORDER BY V DESC")));
            // The cut list has a sort of its own in the engine, so it is checked in both
            // directions. In ascending order the first places go to the NULLs.
            EXPECT_TRUE(SameOrder(c, std::vector<Value>(ascending.begin(), ascending.begin() + 5),
                                  Column(u"SELECT TOP 5 V" + from + u" ORDER BY V")));
            EXPECT_TRUE(SameOrder(c, std::vector<Value>(descending.begin(), descending.begin() + 5),
                                  Column(u"SELECT TOP 5 V" + from + u" ORDER BY V DESC")));
            // The long types take part in the ORDER BY and TOP checks alone; the statements below
            // are not run for them.
            if (SQL_LONGVARCHAR == c.m_column.m_sqlType || SQL_WLONGVARCHAR == c.m_column.m_sqlType ||
                SQL_LONGVARBINARY == c.m_column.m_sqlType)
            {
                continue;
            }
            // There is no ORDER BY here, yet the result is compared in ascending order. The check
            // depends on DISTINCT delivering its rows in the order of its sort, and so does the
            // UNION below.
            EXPECT_TRUE(SameOrder(c, distinct, Column(u"SELECT DISTINCT V" + from)));
            EXPECT_TRUE(SameOrder(c, distinct, Column(u"SELECT V" + from + u" UNION SELECT V" + from)));
            // A DISTINCT aggregate makes the grouping sort its input.
            EXPECT_TRUE(SameOrder(c, distinct, Column(u"SELECT V, COUNT(DISTINCT V)" + from + u" GROUP BY V")));
            if (c.m_hasExtremes)
            {
                const std::vector<std::vector<Value>> extremes = Rows(u"SELECT MIN(V), MAX(V)" + from);
                // Stops the test before extremes[0] is used, as a failed query returns no rows.
                ASSERT_EQ(1u, extremes.size()) << "MIN and MAX";
                // MIN passes over NULLs, and these stand at the front of the list, so the expected
                // minimum is the first real value.
                const auto firstValue = std::find_if(ascending.begin(), ascending.end(), [](const Value& v) { return v.has_value(); });
                // The last entry is never NULL because NULLs sort lowest. For the floating-point
                // types it is NaN, so MAX is expected to return NaN and not infinity.
                EXPECT_TRUE(SameOrder(c, {*firstValue, ascending.back()}, extremes[0]));
            }
        }
    }
}
}
