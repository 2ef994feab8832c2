// Literal typing, re-typing and equality.
#include "AETreeTestSupport.h"
#include "Support/AutoPtr.h"

#include <sqlext.h>
#include <string>
#include <vector>

#include "SQLEngine/AETree/Value/AELiteral.h"

namespace QuarnAETreeTest
{
namespace
{
    // The guard lasts for a whole test, longer than any literal that the test body creates.
    class AELiteralTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
    };

    // Each row gives the literal's kind and text and the type, precision, scale and length
    // expected of it. The kind alone does not settle the type, since the size of the number and
    // the unsigned flag count too.
    TEST_F(AELiteralTest, TypingTable)
    {
        struct Case
        {
            PSLiteralType kind;
            const char16_t* text;
            bool isUnsigned;
            quarn_int16 type;
            quarn_int16 precision;
            quarn_int16 scale;
            quarn_uint32 length;
        };
        // Signed integers leave SMALLINT after 127 and INTEGER after 32767, while the unsigned
        // flag keeps 128 and 255 in SMALLINT. Decimals count their digits without a leading zero:
        // 1.50 has precision 3 and scale 2, 0.00001 has 5 and 5. 1E5 is 100000, six digits, and
        // 1E133 has 134. A single quote gives an empty text, and 'ab without its closing quote
        // keeps all three characters. 0x0A0B is two bytes long.
        const Case cases[] = {
            {PS_LITERAL_USINT, u"127", false, SQL_SMALLINT, 5, 0, 0},
            {PS_LITERAL_USINT, u"128", false, SQL_INTEGER, 10, 0, 0},
            {PS_LITERAL_USINT, u"128", true, SQL_SMALLINT, 5, 0, 0},
            {PS_LITERAL_USINT, u"255", true, SQL_SMALLINT, 5, 0, 0},
            {PS_LITERAL_USINT, u"32767", false, SQL_INTEGER, 10, 0, 0},
            {PS_LITERAL_USINT, u"32768", false, SQL_BIGINT, 19, 0, 0},
            {PS_LITERAL_USINT, u"65535", true, SQL_INTEGER, 10, 0, 0},
            {PS_LITERAL_USINT, u"9223372036854775807", false, SQL_BIGINT, 19, 0, 0},
            // Above the largest signed 64-bit value no integer type holds it.
            {PS_LITERAL_USINT, u"9223372036854775808", false, SQL_DECIMAL, 20, 0, 0},
            {PS_LITERAL_USINT, u"18446744073709551615", true, SQL_DECIMAL, 20, 0, 0},
            {PS_LITERAL_DECNUM, u"1.50", false, SQL_DECIMAL, 3, 2, 0},
            {PS_LITERAL_DECNUM, u"0.00001", false, SQL_DECIMAL, 5, 5, 0},
            {PS_LITERAL_DECNUM, u"0", false, SQL_DECIMAL, 1, 0, 0},
            {PS_LITERAL_APPROX_NUM, u"1E5", false, SQL_DECIMAL, 6, 0, 0},
            // A decimal is as wide as its digits, up to the engine's 134;
            // only an exponent takes a literal past them, to a DOUBLE.
            {PS_LITERAL_APPROX_NUM, u"1E37", false, SQL_DECIMAL, 38, 0, 0},
            {PS_LITERAL_APPROX_NUM, u"1E38", false, SQL_DECIMAL, 39, 0, 0},
            {PS_LITERAL_APPROX_NUM, u"1E133", false, SQL_DECIMAL, 134, 0, 0},
            {PS_LITERAL_APPROX_NUM, u"1E134", false, SQL_DOUBLE, 15, 0, 0},
            {PS_LITERAL_CHAR_STR, u"'abc'", false, SQL_CHAR, 0, 0, 3},
            {PS_LITERAL_CHAR_STR, u"'", false, SQL_CHAR, 0, 0, 0},
            {PS_LITERAL_CHAR_STR, u"'ab", false, SQL_CHAR, 0, 0, 3},
            {PS_LITERAL_KEYWORD, u"INTEGER", false, SQL_CHAR, 0, 0, 7},
            {PS_LITERAL_HEX, u"0x0A0B", false, SQL_BINARY, 0, 0, 2},
            {PS_LITERAL_DATE, u"2024-02-29", false, SQL_TYPE_DATE, 0, 0, 0},
            {PS_LITERAL_TIME, u"10:11:12.5", false, SQL_TYPE_TIME, 1, 0, 0},
            {PS_LITERAL_TIMESTAMP, u"2024-02-29 10:11:12.123", false, SQL_TYPE_TIMESTAMP, 3, 0, 0},
            {PS_LITERAL_TIMESTAMP, u"2024-02-29 10:11:12", false, SQL_TYPE_TIMESTAMP, 0, 0, 0},
            {PS_LITERAL_GUID, u"01234567-89ab-cdef-0123-456789abcdef", false, SQL_GUID, 0, 0, 0},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(c.text)));
            AELiteral literal(c.kind, c.text, false, c.isUnsigned);
            EXPECT_EQ(c.type, literal.GetSqlType());
            // The literal reports its type both directly and through its metadata, and the two
            // must not drift apart.
            EXPECT_EQ(c.type, literal.GetMetadata()->GetSqlType());
            // Precision and scale are compared for decimals, times and timestamps only. For the
            // other types the figures in the table are not checked.
            if (SQL_DECIMAL == c.type || SQL_TYPE_TIME == c.type || SQL_TYPE_TIMESTAMP == c.type)
            {
                EXPECT_EQ(c.precision, literal.GetMetadata()->GetPrecision());
                EXPECT_EQ(c.scale, literal.GetMetadata()->GetScale());
            }
            // Both sides are cast to one signed type so that the comparison does not mix signed
            // and unsigned values.
            EXPECT_EQ(static_cast<quarn_int32>(c.length), static_cast<quarn_int32>(literal.GetColumnMetadata()->m_columnLength));
            EXPECT_EQ(0, literal.GetCollatingCoercibility());
        }
    }

    // Checks what is kept as the literal's text and how the length follows from it.
    TEST_F(AELiteralTest, TextsAndLengths)
    {
        AELiteral text(PS_LITERAL_CHAR_STR, u"'abc'", false, false);
        EXPECT_EQ(quarn_wstring(u"abc"), text.GetLiteralValue());
        // The third argument turns the same text into a WCHAR literal, whose length is still 3,
        // counted in characters and not in bytes.
        AELiteral wide(PS_LITERAL_CHAR_STR, u"'abc'", true, false);
        EXPECT_EQ(SQL_WCHAR, wide.GetSqlType());
        EXPECT_EQ(3u, wide.GetMetadata()->GetLengthOrIntervalPrecision());
        // The quotes come off only as a pair. With no closing quote the opening one belongs to the
        // text.
        AELiteral quotedAtStart(PS_LITERAL_CHAR_STR, u"'ab", false, false);
        EXPECT_EQ(quarn_wstring(u"'ab"), quotedAtStart.GetLiteralValue());
        AELiteral binary(PS_LITERAL_HEX, u"0x0A0B", false, false);
        // The 0x prefix is dropped and the digits stay as text.
        EXPECT_EQ(quarn_wstring(u"0A0B"), binary.GetLiteralValue());

        AELiteral stamp(PS_LITERAL_TIMESTAMP, u"2024-02-29 10:11:12.123", false, false);
        // Date and time to the second take 19 characters, and the point with three digits adds 4,
        // which makes 23.
        EXPECT_EQ(23u, stamp.GetMetadata()->GetLengthOrIntervalPrecision());
        AELiteral plainStamp(PS_LITERAL_TIMESTAMP, u"2024-02-29 10:11:12", false, false);
        EXPECT_EQ(19u, plainStamp.GetMetadata()->GetLengthOrIntervalPrecision());
        AELiteral time(PS_LITERAL_TIME, u"10:11:12.5", false, false);
        // The time takes 8 characters, and the point with one digit makes it 10.
        EXPECT_EQ(10u, time.GetMetadata()->GetLengthOrIntervalPrecision());
        AELiteral plainTime(PS_LITERAL_TIME, u"10:11:12", false, false);
        EXPECT_EQ(8u, plainTime.GetMetadata()->GetLengthOrIntervalPrecision());

        // For integers the log text also tells signed from unsigned, which the digits alone would
        // not show.
        EXPECT_EQ(quarn_wstring(u"AELiteral: 127; Signed Integer Literal"),
                  AELiteral(PS_LITERAL_USINT, u"127", false, false).GetLogString());
        EXPECT_EQ(quarn_wstring(u"AELiteral: 127; Unsigned Integer Literal"),
                  AELiteral(PS_LITERAL_USINT, u"127", false, true).GetLogString());
        EXPECT_EQ(quarn_wstring(u"AELiteral: abc; Character String Literal"), text.GetLogString());
    }

    TEST_F(AELiteralTest, BadTextsAreRefused)
    {
        EXPECT_THROW(AELiteral(PS_LITERAL_USINT, u"", false, false), QRInvalidArgumentException);
        // These two kinds are refused as literals whatever their text is.
        EXPECT_THROW(AELiteral(PS_LITERAL_CAST_FORMAT, u"x", false, false), QRInvalidArgumentException);
        EXPECT_THROW(AELiteral(PS_LITERAL_NULL, u"x", false, false), QRInvalidArgumentException);
        // Two hex digits make a byte, so the three digits of 0xABC leave one over.
        EXPECT_EQ(quarn_wstring(u"OddNumberHexDigitsNotSupported"),
                  SqlErrorKeyOf([] { AELiteral(PS_LITERAL_HEX, u"0xABC", false, false); }));
        const std::vector<quarn_wstring> parameters =
            ParametersOf<QRSqlErrorException>([] { AELiteral(PS_LITERAL_HEX, u"0xABC", false, false); });
        // The error quotes the text as it was written, prefix included.
        EXPECT_EQ(std::vector<quarn_wstring>{quarn_wstring(u"0xABC")}, parameters);

        // Malformed texts fail in their parsers.
        EXPECT_ANY_THROW(AELiteral(PS_LITERAL_DATE, u"2024-13-01", false, false));
        // Only the fact of a failure is checked here, so each parser is free to choose its own
        // exception type.
        EXPECT_ANY_THROW(AELiteral(PS_LITERAL_TIME, u"25:00:00", false, false));
        EXPECT_ANY_THROW(AELiteral(PS_LITERAL_GUID, u"not-a-guid", false, false));
        EXPECT_ANY_THROW(AELiteral(PS_LITERAL_DECNUM, u"1.2.3", false, false));
        // This is one more than 18446744073709551615, the largest unsigned 64-bit value, so the
        // text cannot be read as an integer at all.
        EXPECT_ANY_THROW(AELiteral(PS_LITERAL_USINT, u"18446744073709551616", false, false));
    }

    // Returns an owner, usually as a temporary. Its Get() pointer stays valid to the end of the
    // full expression, which is long enough for the IsEqual call it is passed to.
    Quarn::Support::AutoPtr<AELiteral> MakeLiteral(PSLiteralType in_kind, const char16_t* in_text)
    {
        return Quarn::Support::MakeAutoPtr<AELiteral>(in_kind, in_text, false, false);
    }

    TEST_F(AELiteralTest, EqualityByKind)
    {
        // For numbers the case of the exponent letter does not matter, while the character
        // literals below must match exactly.
        EXPECT_TRUE(AELiteral(PS_LITERAL_APPROX_NUM, u"1E5", false, false)
                        .IsEqual(MakeLiteral(PS_LITERAL_APPROX_NUM, u"1e5").Get()));
        EXPECT_FALSE(AELiteral(PS_LITERAL_CHAR_STR, u"'ab'", false, false)
                         .IsEqual(MakeLiteral(PS_LITERAL_CHAR_STR, u"'AB'").Get()));
        EXPECT_TRUE(AELiteral(PS_LITERAL_CHAR_STR, u"'ab'", false, false)
                        .IsEqual(MakeLiteral(PS_LITERAL_CHAR_STR, u"'ab'").Get()));
        // The kinds differ, so equality has to go by the type that the literal received.
        EXPECT_TRUE(AELiteral(PS_LITERAL_DECNUM, u"2.5e3", false, false)
                        .IsEqual(MakeLiteral(PS_LITERAL_APPROX_NUM, u"2.5E3").Get()))
            << "both are typed as decimals";
        // The values are equal as numbers, but the texts and the scales, 1 and 2, are not, so the
        // literals are different.
        EXPECT_FALSE(AELiteral(PS_LITERAL_DECNUM, u"1.5", false, false)
                         .IsEqual(MakeLiteral(PS_LITERAL_DECNUM, u"1.50").Get()));
        // A keyword literal is typed as a character literal and compares as one.
        AELiteral keyword(PS_LITERAL_KEYWORD, u"SQL_INTEGER", false, false);
        EXPECT_EQ(PS_LITERAL_CHAR_STR, keyword.GetLiteralType());
        // The case of a keyword matters here, because its text is compared like that of any
        // character literal.
        EXPECT_FALSE(keyword.IsEqual(MakeLiteral(PS_LITERAL_KEYWORD, u"sql_integer").Get()));
        // One is typed as an integer and the other as a decimal, so the same digit does not make
        // them equal.
        EXPECT_FALSE(AELiteral(PS_LITERAL_USINT, u"1", false, false)
                         .IsEqual(MakeLiteral(PS_LITERAL_DECNUM, u"1").Get()));
        // A node of another class must give false, so the argument's class has to be settled
        // before it is read as a literal.
        TestValue other;
        EXPECT_FALSE(AELiteral(PS_LITERAL_USINT, u"1", false, false).IsEqual(&other));

        AELiteral original(PS_LITERAL_DECNUM, u"1.50", false, false);
        Quarn::Support::AutoPtr<AELiteral> copy(original.Clone());
        EXPECT_TRUE(original.IsEquivalent(copy.Get()));
        // The copy has its own metadata, so re-typing one literal cannot change the other. The
        // scale of 2 from 1.50 must survive the copying.
        EXPECT_NE(original.GetMetadata(), copy->GetMetadata());
        EXPECT_EQ(2, copy->GetMetadata()->GetScale());
    }

    // UpdateSqlType changes the type and, where the target calls for it, the literal's kind.
    // Precision, scale and length are then worked out again from the text.
    TEST_F(AELiteralTest, RetypingFollowsTheTarget)
    {
        AELiteral digits(PS_LITERAL_CHAR_STR, u"'12'", false, false);
        digits.UpdateSqlType(SQL_INTEGER);
        EXPECT_EQ(SQL_INTEGER, digits.GetMetadata()->GetSqlType());
        EXPECT_EQ(PS_LITERAL_USINT, digits.GetLiteralType());
        EXPECT_EQ(quarn_wstring(u"12"), digits.GetLiteralValue());

        // The trailing blanks do not count: 12.345 has five digits, three of them after the point.
        AELiteral number(PS_LITERAL_CHAR_STR, u"'12.345  '", false, false);
        number.UpdateSqlType(SQL_NUMERIC);
        EXPECT_EQ(PS_LITERAL_DECNUM, number.GetLiteralType());
        EXPECT_EQ(5, number.GetMetadata()->GetPrecision());
        EXPECT_EQ(3, number.GetMetadata()->GetScale());

        AELiteral stamp(PS_LITERAL_CHAR_STR, u"'2024-01-01 00:00:00.12'", false, false);
        stamp.UpdateSqlType(SQL_TYPE_TIMESTAMP);
        // The fraction .12 gives precision 2, and the length is 19 + 1 + 2 = 22.
        EXPECT_EQ(2, stamp.GetMetadata()->GetPrecision());
        EXPECT_EQ(22u, stamp.GetMetadata()->GetLengthOrIntervalPrecision());

        // This literal starts with precision 1 from its fraction, so the 0 after re-typing is a
        // real change.
        AELiteral time(PS_LITERAL_TIME, u"10:11:12.5", false, false);
        time.UpdateSqlType(SQL_TIME);
        EXPECT_EQ(0, time.GetMetadata()->GetPrecision()) << "only timestamps keep their fraction";

        AELiteral integer(PS_LITERAL_USINT, u"7", false, false);
        integer.UpdateSqlType(SQL_VARCHAR);
        EXPECT_EQ(PS_LITERAL_CHAR_STR, integer.GetLiteralType());
        // The length is that of the text, one character for 7.
        EXPECT_EQ(1u, integer.GetMetadata()->GetLengthOrIntervalPrecision());

        AELiteral guid(PS_LITERAL_GUID, u"01234567-89ab-cdef-0123-456789abcdef", false, false);
        guid.UpdateSqlType(SQL_BIT);
        EXPECT_EQ(PS_LITERAL_GUID, guid.GetLiteralType()) << "other types keep the kind";
    }

    // A decimal's scale may not exceed its precision, so a larger scale has to raise the precision
    // along with it.
    TEST_F(AELiteralTest, ScalesAboveThePrecisionWidenItInsteadOfEndingTheProcess)
    {
        AELiteral literal(PS_LITERAL_DECNUM, u"1.5", false, false);
        // The text 1.5 has only two digits. The requested 40 comes back as the scale, and the
        // precision goes up to 40 to make room for it.
        literal.UpdateSqlType(SQL_DECIMAL, 40, 2);
        EXPECT_EQ(40, literal.GetMetadata()->GetPrecision());
        EXPECT_EQ(40, literal.GetMetadata()->GetScale());

        // A text too long for any decimal type is an SQL error on re-typing.
        std::u16string huge = u"'" + std::u16string(140, u'9') + u"'";
        // As character data the 140 digits are accepted, because the limit on decimals applies
        // only when the literal is re-typed.
        AELiteral text(PS_LITERAL_CHAR_STR, huge.c_str(), false, false);
        EXPECT_EQ(quarn_wstring(u"MaxPrecisionExceeded"), SqlErrorKeyOf([&] { text.UpdateSqlType(SQL_DECIMAL); }));
        // The type may be changed only after the new one has been worked out, or a refused request
        // would leave the literal half altered.
        EXPECT_EQ(SQL_CHAR, text.GetSqlType()) << "a failed re-typing keeps the type";
    }

    TEST_F(AELiteralTest, WideNumericLiteralsAreExactDecimalsOfTheirDigits)
    {
        // Past the 38 digits of a result's description a literal keeps
        // every digit: a DOUBLE would round it where it is written or
        // compared.
        struct Case
        {
            std::u16string text;
            quarn_int16 precision;
            quarn_int16 scale;
        };
        // A zero before the point does not count: 0. with 39 ones has precision 39 and scale 39.
        // Otherwise both sides add up, so 30 nines and 30 ones give precision 60 and scale 30.
        // Three rows sit exactly on the limit of 134, with no fraction, a mixed number and nothing
        // but fraction.
        const Case cases[] = {
            {std::u16string(39, u'1'), 39, 0},
            {u"0." + std::u16string(39, u'1'), 39, 39},
            {std::u16string(30, u'9') + u"." + std::u16string(30, u'1'), 60, 30},
            {std::u16string(134, u'8'), 134, 0},
            {std::u16string(100, u'1') + u"." + std::u16string(34, u'2'), 134, 34},
            {u"0." + std::u16string(134, u'3'), 134, 134},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(c.text.c_str())));
            AELiteral literal(PS_LITERAL_DECNUM, c.text.c_str(), false, false);
            EXPECT_EQ(SQL_DECIMAL, literal.GetSqlType());
            EXPECT_EQ(c.precision, literal.GetMetadata()->GetPrecision());
            EXPECT_EQ(c.scale, literal.GetMetadata()->GetScale());
            // The text must come back digit for digit, which a detour through a floating-point
            // value would not allow.
            EXPECT_EQ(quarn_wstring(c.text.c_str()), literal.GetLiteralValue());
            // Re-typed towards a decimal column it keeps its own digits.
            literal.UpdateSqlType(SQL_DECIMAL);
            EXPECT_EQ(c.precision, literal.GetMetadata()->GetPrecision());
        }
        // One digit more, in the integer part or the fraction, is refused
        // naming the limit.
        for (const std::u16string& text : {std::u16string(135, u'1'), u"0." + std::u16string(135, u'1')})
        {
            const std::vector<quarn_wstring> parameters = ParametersOf<QRSqlErrorException>(
                [&] { AELiteral(PS_LITERAL_DECNUM, text.c_str(), false, false); });
            // An assertion that stops the test, because the next line reads the second parameter.
            ASSERT_EQ(2u, parameters.size());
            EXPECT_EQ(quarn_wstring(u"134"), parameters[1]);
        }
    }

    // Far past the limit the outcome is the same as for one digit too many: an error that names
    // 134.
    TEST_F(AELiteralTest, DecimalTextsTooLargeForTheEngine)
    {
        // 400 nines lie beyond the range of a DOUBLE as well. A literal written without an
        // exponent is refused and not turned into an approximate number, as 1E134 is.
        std::u16string huge(400, u'9');
        const std::vector<quarn_wstring> parameters = ParametersOf<QRSqlErrorException>(
            [&] { AELiteral(PS_LITERAL_DECNUM, huge.c_str(), false, false); });
        ASSERT_EQ(2u, parameters.size());
        EXPECT_EQ(quarn_wstring(u"134"), parameters[1]);
    }
}
}
