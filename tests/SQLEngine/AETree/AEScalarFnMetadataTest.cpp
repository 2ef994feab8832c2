// The result and argument types of every built-in scalar function, the
// length, width and precision rules of the families, and the type names and
// parameters of CAST and CONVERT, all built from statements over typed columns.
#include "../AEBuilder/AEScalarFnTestSupport.h"

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AETree/Value/AECastFn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"

namespace ScalarFnMetadataTests
{
    using namespace ScalarFnTestSupport;

    void CollectMarkers(AENode* in_node, std::vector<AEParameter*>& io_markers);

    class ScalarFnMetadataTest : public FnBuilderFixture
    {
    protected:
        /// The description of the one marker of each call, with the engine's
        /// text length in_textLength (the context reads it once, so once a test).
        std::vector<std::string> MarkerTypes(quarn_uint32 in_textLength, std::initializer_list<const char16_t*> in_calls)
        {
            Engine().SetProperty(DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH,
                                 AttributeData::MakeNewUInt32AttributeData(in_textLength));
            std::vector<std::string> types;
            for (const char16_t* call : in_calls)
            {
                SharedPtr<AEValueExpr> value = Value(call);
                std::vector<AEParameter*> markers;
                CollectMarkers(value.Get(), markers);
                EXPECT_EQ(1u, markers.size());
                const Support::SqlTypeMetadata* type = markers.at(0)->GetMetadata();
                types.push_back(Describe(type));
                if (type->IsAnyCharacterType())
                {
                    EXPECT_EQ(type->GetLengthOrIntervalPrecision(), markers[0]->GetColumnSize());
                    EXPECT_EQ(type->GetLengthOrIntervalPrecision() * (type->IsWideCharacterType() ? 2 : 1),
                              type->GetOctetLength());
                }
            }
            return types;
        }
    };

    TEST_F(ScalarFnMetadataTest, EveryFunctionIdHasItsResultAndArgumentTypes)
    {
        struct Row
        {
            const char16_t* m_call;
            QRScalarFnId m_id;
            const char* m_signature;
        };
        const Row rows[] = {
            {u"ASCII(V10)", QR_FN_ASCII, "INTEGER <- VARCHAR(10)"},
            {u"CHAR(I)", QR_FN_CHAR, "CHAR(1) <- INTEGER"},
            {u"CONCAT(V3, V5)", QR_FN_CONCAT, "VARCHAR(8) <- VARCHAR(3), VARCHAR(5)"},
            {u"INSERT(V10, 1, 2, V5)", QR_FN_INSERT, "VARCHAR(15) <- VARCHAR(10), INTEGER, INTEGER, VARCHAR(5)"},
            {u"LCASE(V1000)", QR_FN_LCASE, "VARCHAR(1000) <- VARCHAR(1000)"},
            {u"LEFT(V50, 3)", QR_FN_LEFT, "VARCHAR(50) <- VARCHAR(50), INTEGER"},
            {u"LENGTH(W10)", QR_FN_LENGTH, "INTEGER <- WVARCHAR(10)"},
            {u"LOCATE(V5, V10)", QR_FN_LOCATE2, "INTEGER <- VARCHAR(5), VARCHAR(10)"},
            {u"LOCATE(V5, V10, 2)", QR_FN_LOCATE3, "INTEGER <- VARCHAR(5), VARCHAR(10), INTEGER"},
            {u"LTRIM(W40)", QR_FN_LTRIM, "WVARCHAR(40) <- WVARCHAR(40)"},
            {u"REPEAT(V10, 3)", QR_FN_REPEAT, "VARCHAR(4096) <- VARCHAR(10), INTEGER"},
            {u"REPLACE(V10, V5, V3)", QR_FN_REPLACE, "VARCHAR(4096) <- VARCHAR(10), VARCHAR(5), VARCHAR(3)"},
            {u"RIGHT(V50, 2)", QR_FN_RIGHT, "VARCHAR(50) <- VARCHAR(50), INTEGER"},
            {u"RTRIM(V10)", QR_FN_RTRIM, "VARCHAR(10) <- VARCHAR(10)"},
            {u"SOUNDEX(W40)", QR_FN_SOUNDEX, "VARCHAR(4) <- WVARCHAR(40)"},
            {u"SPACE(3)", QR_FN_SPACE, "WVARCHAR(256) <- INTEGER"},
            {u"SUBSTRING(V50, 2, 3)", QR_FN_SUBSTRING3, "VARCHAR(50) <- VARCHAR(50), INTEGER, INTEGER"},
            {u"SUBSTRING(V50, 2)", QR_FN_SUBSTRING2, "VARCHAR(50) <- VARCHAR(50), INTEGER"},
            {u"UCASE(V1000)", QR_FN_UCASE, "VARCHAR(1000) <- VARCHAR(1000)"},
            {u"CURDATE()", QR_FN_CURDATE, "DATE <-"},
            {u"CURTIME()", QR_FN_CURTIME, "TIME(0) <-"},
            {u"CURRENT_DATE", QR_FN_CURRENT_DATE, "DATE <-"},
            {u"CURRENT_TIME", QR_FN_CURRENT_TIME, "TIME(0) <-"},
            {u"CURRENT_TIME(3)", QR_FN_CURRENT_TIME1, "TIME(3) <- INTEGER"},
            {u"CURRENT_TIMESTAMP", QR_FN_CURRENT_TIMESTAMP, "TIMESTAMP(6) <-"},
            {u"CURRENT_TIMESTAMP(3)", QR_FN_CURRENT_TIMESTAMP1, "TIMESTAMP(3) <- INTEGER"},
            {u"DAYNAME(DT)", QR_FN_DAYNAME, "WVARCHAR(64) <- TIMESTAMP(6)"},
            {u"DAYOFMONTH(DT)", QR_FN_DAYOFMONTH, "INTEGER <- TIMESTAMP(6)"},
            {u"DAYOFWEEK(DT)", QR_FN_DAYOFWEEK, "INTEGER <- TIMESTAMP(6)"},
            {u"DAYOFYEAR(TS6)", QR_FN_DAYOFYEAR, "INTEGER <- TIMESTAMP(6)"},
            {u"EXTRACT(SECOND FROM TS6)", QR_FN_EXTRACT, "NUMERIC(8,6) <- VARCHAR(256), TIMESTAMP(6)"},
            {u"HOUR(TS6)", QR_FN_HOUR, "INTEGER <- TIMESTAMP(6)"},
            {u"MINUTE(TS6)", QR_FN_MINUTE, "INTEGER <- TIMESTAMP(6)"},
            {u"MONTH(DT)", QR_FN_MONTH, "INTEGER <- TIMESTAMP(6)"},
            {u"MONTHNAME(DT)", QR_FN_MONTHNAME, "WVARCHAR(64) <- TIMESTAMP(6)"},
            {u"NOW()", QR_FN_NOW, "TIMESTAMP(6) <-"},
            {u"QUARTER(DT)", QR_FN_QUARTER, "INTEGER <- TIMESTAMP(6)"},
            {u"SECOND(TS6)", QR_FN_SECOND, "INTEGER <- TIMESTAMP(6)"},
            {u"TIMESTAMPADD(SQL_TSI_DAY, 1, TS6)", QR_FN_TIMESTAMPADD, "TIMESTAMP(6) <- VARCHAR(256), BIGINT, TIMESTAMP(6)"},
            {u"TIMESTAMPDIFF(SQL_TSI_DAY, DT, TS6)", QR_FN_TIMESTAMPDIFF,
             "BIGINT <- VARCHAR(256), TIMESTAMP(9), TIMESTAMP(9)"},
            {u"WEEK(DT)", QR_FN_WEEK, "INTEGER <- TIMESTAMP(6)"},
            {u"WEEK_ISO(DT)", QR_FN_WEEK_ISO, "INTEGER <- TIMESTAMP(6)"},
            {u"YEAR(DT)", QR_FN_YEAR, "INTEGER <- TIMESTAMP(6)"},
            {u"ABS(I)", QR_FN_ABS, "INTEGER <- INTEGER"},
            {u"ACOS(DB)", QR_FN_ACOS, "DOUBLE <- DOUBLE"},
            {u"ASIN(DB)", QR_FN_ASIN, "DOUBLE <- DOUBLE"},
            {u"ATAN(I)", QR_FN_ATAN, "DOUBLE <- DOUBLE"},
            {u"ATAN2(DB, I)", QR_FN_ATAN2, "DOUBLE <- DOUBLE, DOUBLE"},
            {u"CEILING(D102)", QR_FN_CEILING, "DECIMAL(11,2) <- DECIMAL(10,2)"},
            {u"COS(DB)", QR_FN_COS, "DOUBLE <- DOUBLE"},
            {u"COT(DB)", QR_FN_COT, "DOUBLE <- DOUBLE"},
            {u"DEGREES(I)", QR_FN_DEGREES, "DOUBLE <- DOUBLE"},
            {u"EXP(DB)", QR_FN_EXP, "DOUBLE <- DOUBLE"},
            {u"FLOOR(V10)", QR_FN_FLOOR, "DECIMAL(38,9) <- DECIMAL(38,10)"},
            {u"LOG(DB)", QR_FN_LOG, "DOUBLE <- DOUBLE"},
            {u"LOG10(DB)", QR_FN_LOG10, "DOUBLE <- DOUBLE"},
            {u"MOD(D102, D84)", QR_FN_MOD, "DECIMAL(8,4) <- DECIMAL(10,2), DECIMAL(8,4)"},
            {u"PI()", QR_FN_PI, "DOUBLE <-"},
            {u"POWER(DB, 2)", QR_FN_POWER, "DOUBLE <- DOUBLE, INTEGER"},
            {u"RADIANS(DB)", QR_FN_RADIANS, "DOUBLE <- DOUBLE"},
            {u"RAND()", QR_FN_RAND0, "DOUBLE <-"},
            {u"RAND(7)", QR_FN_RAND1, "DOUBLE <- INTEGER"},
            {u"ROUND(D102, 1)", QR_FN_ROUND, "DECIMAL(11,2) <- DECIMAL(10,2), INTEGER"},
            {u"SIGN(BI)", QR_FN_SIGN, "BIGINT <- BIGINT"},
            {u"SIN(DB)", QR_FN_SIN, "DOUBLE <- DOUBLE"},
            {u"SQRT(DB)", QR_FN_SQRT, "DOUBLE <- DOUBLE"},
            {u"TAN(DB)", QR_FN_TAN, "DOUBLE <- DOUBLE"},
            {u"TRUNCATE(D102, 5)", QR_FN_TRUNCATE, "DECIMAL(10,2) <- DECIMAL(10,2), INTEGER"},
            {u"DATABASE()", QR_FN_DATABASE, "WVARCHAR(128) <-"},
            {u"IFNULL(V10, V30)", QR_FN_IFNULL, "VARCHAR(30) <- VARCHAR(30), VARCHAR(30)"},
            {u"NULL()", QR_FN_NULL, "WCHAR(1) <-"},
            {u"USER()", QR_FN_USER, "WVARCHAR(128) <-"},
            {u"CONVERT(V50, SQL_VARCHAR)", QR_FN_CONVERT, "VARCHAR(50) <- VARCHAR(50), VARCHAR(256)"},
            {u"CAST(V50 AS VARCHAR(20))", QR_FN_CAST, "VARCHAR(20) <- VARCHAR(20), VARCHAR(256)"},
            {u"LOWER(V10)", QR_FN_LOWER, "VARCHAR(10) <- VARCHAR(10)"},
            {u"UPPER(W10)", QR_FN_UPPER, "WVARCHAR(10) <- WVARCHAR(10)"},
        };
        ASSERT_EQ(76u, sizeof(rows) / sizeof(rows[0]));
        for (size_t i = 0; i < 76; ++i)
        {
            const Row& row = rows[i];
            SCOPED_TRACE(Narrow(quarn_wstring(row.m_call)));
            EXPECT_EQ(static_cast<int>(i), static_cast<int>(row.m_id)) << "one row per id, in id order";
            SharedPtr<AEValueExpr> call;
            ASSERT_NO_THROW(call = Value(row.m_call));
            ASSERT_TRUE((AE_NT_VX_SCALAR_FN == call->GetNodeType()) || (AE_NT_VX_CAST_FN == call->GetNodeType()));
            EXPECT_EQ(row.m_id, call->GetAsScalarFn()->GetScalarFnID());
            EXPECT_EQ(row.m_signature, Signature(call.Get()));
        }
    }

    TEST_F(ScalarFnMetadataTest, CharacterResultsFollowLengthsWidthsAndThe4097Threshold)
    {
        struct Row
        {
            const char16_t* m_call;
            const char* m_signature;
        };
        const Row rows[] = {
            // A number counts with its display size; a wide side makes the result wide.
            {u"CONCAT(V3, I)", "VARCHAR(14) <- VARCHAR(3), VARCHAR(11)"},
            {u"CONCAT(W10, V5)", "WVARCHAR(15) <- WVARCHAR(10), WVARCHAR(5)"},
            {u"CONCAT(V2000, V2000)", "VARCHAR(4000) <- VARCHAR(2000), VARCHAR(2000)"},
            {u"CONCAT(V2000, V2097)", "VARCHAR(4097) <- VARCHAR(2000), VARCHAR(2097)"},
            {u"CONCAT(V3000, V3000)", "LONGVARCHAR(6000) <- VARCHAR(3000), VARCHAR(3000)"},
            {u"CONCAT(LV, LV)", "LONGVARCHAR(2147483647) <- LONGVARCHAR(2147483647), LONGVARCHAR(2147483647)"},
            {u"REPEAT(V5000, 2)", "LONGVARCHAR(2147483647) <- LONGVARCHAR(5000), INTEGER"},
            {u"REPLACE(V4097, V3, V3)", "LONGVARCHAR(2147483647) <- VARCHAR(4097), VARCHAR(3), VARCHAR(3)"},
            // A dynamic parameter reads as CHAR(255).
            {u"UCASE(?)", "VARCHAR(255) <- VARCHAR(255)"},
            {u"LCASE(?)", "VARCHAR(255) <- VARCHAR(255)"},
            {u"ASCII(?)", "INTEGER <- VARCHAR(255)"},
            // A character function over a number yields 256 wide characters.
            {u"LTRIM(I)", "WVARCHAR(256) <- WVARCHAR(256)"},
            {u"INSERT('abc', 1, 2, 'xyz')", "WVARCHAR(6) <- WVARCHAR(3), INTEGER, INTEGER, WVARCHAR(3)"},
            // The sum saturates instead of wrapping.
            {u"INSERT(LV, 1, 2, LV)",
             "LONGVARCHAR(2147483647) <- LONGVARCHAR(2147483647), INTEGER, INTEGER, LONGVARCHAR(2147483647)"},
            {u"LOCATE('a', 'abc', 2)", "INTEGER <- WVARCHAR(1), WVARCHAR(3), INTEGER"},
            {u"IFNULL(V10, I)", "VARCHAR(10) <- VARCHAR(10), VARCHAR(10)"},
            {u"IFNULL(I, BI)", "INTEGER <- INTEGER, INTEGER"},
            {u"IFNULL(W5, B20)", "WVARCHAR(20) <- WVARCHAR(20), WVARCHAR(20)"},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(row.m_call)));
            SharedPtr<AEValueExpr> call;
            ASSERT_NO_THROW(call = Value(row.m_call));
            EXPECT_EQ(row.m_signature, Signature(call.Get()));
        }

        // Wide results carry UTF-16 and two octets per character, also when
        // the longest lengths are added.
        SharedPtr<AEValueExpr> wide = Value(u"CONCAT(W10, V5)");
        EXPECT_EQ(Support::ENC_UTF16_LE, wide->GetMetadata()->GetEncoding());
        EXPECT_EQ(30u, wide->GetMetadata()->GetOctetLength());
        SharedPtr<AEValueExpr> widest = Value(u"INSERT(WLV, 1, 2, WLV)");
        EXPECT_EQ("WLONGVARCHAR(2147483647)", Describe(widest->GetMetadata()));
        EXPECT_EQ(4294967294u, widest->GetMetadata()->GetOctetLength());
        EXPECT_EQ(512u, Value(u"LTRIM(I)")->GetMetadata()->GetOctetLength());
        EXPECT_EQ(128u, Value(u"DAYNAME(TS6)")->GetMetadata()->GetOctetLength());
        EXPECT_EQ(2u, Value(u"NULL()")->GetMetadata()->GetOctetLength());
    }

    TEST_F(ScalarFnMetadataTest, ColumnDescriptionsCarryOverOrStartWithoutCollation)
    {
        // From one argument: its description, sized to the result.
        SharedPtr<AEValueExpr> left = Value(u"LEFT(V50, 3)");
        EXPECT_EQ(2, left->GetColumnMetadata()->m_collatingCoercibility);
        EXPECT_EQ(50u, left->GetColumnMetadata()->m_columnLength);
        EXPECT_EQ(4u, Value(u"SOUNDEX(W40)")->GetColumnMetadata()->m_columnLength);
        // Text that no argument gave has coercibility 0.
        for (const char16_t* call : {u"SPACE(3)", u"DAYNAME(TS6)", u"USER()", u"DATABASE()", u"NULL()", u"LCASE(?)",
                                     u"CAST(42 AS VARCHAR)"})
        {
            SCOPED_TRACE(Narrow(quarn_wstring(call)));
            EXPECT_EQ(0, Value(call)->GetColumnMetadata()->m_collatingCoercibility);
        }
        EXPECT_EQ(255u, Value(u"LCASE(?)")->GetColumnMetadata()->m_columnLength);
        EXPECT_EQ(256u, Value(u"SPACE(3)")->GetColumnMetadata()->m_columnLength);
        EXPECT_EQ(20u, Value(u"CAST(V50 AS VARCHAR(20))")->GetColumnMetadata()->m_columnLength);
        EXPECT_EQ(2, Value(u"CAST(V50 AS VARCHAR(20))")->GetColumnMetadata()->m_collatingCoercibility);
    }

    TEST_F(ScalarFnMetadataTest, NumericResultsKeepExactNumbersExact)
    {
        struct Row
        {
            const char16_t* m_call;
            const char* m_signature;
        };
        const Row rows[] = {
            {u"ABS(V10)", "DECIMAL(38,10) <- DECIMAL(38,10)"},
            {u"ABS(?)", "DECIMAL(38,10) <- DECIMAL(38,10)"},
            {u"ROUND(?, 2)", "DECIMAL(38,10) <- DECIMAL(38,10), INTEGER"},
            {u"ROUND(D102, 7)", "DECIMAL(11,2) <- DECIMAL(10,2), INTEGER"},
            {u"ABS(-D102)", "DECIMAL(10,2) <- DECIMAL(10,2)"},
            // The sign of an exact number (a marker not yet bound is a wide
            // one) is a SMALLINT; of any other number its own type.
            {u"SIGN(?)", "SMALLINT <- DECIMAL(38,10)"},
            {u"SIGN(D102)", "SMALLINT <- DECIMAL(10,2)"},
            {u"SIGN(V10)", "SMALLINT <- DECIMAL(38,10)"},
            {u"SIGN(DB)", "DOUBLE <- DOUBLE"},
            // Text written in is the exact number of its own digits and
            // exponent, as its literal is; a column's text a wide one.
            {u"TRUNCATE('0.29', 2)", "DECIMAL(2,2) <- DECIMAL(2,2), INTEGER"},
            {u"ABS('0.000000000015')", "DECIMAL(12,12) <- DECIMAL(12,12)"},
            {u"ABS('1e30')", "DECIMAL(31,0) <- DECIMAL(31,0)"},
            {u"ROUND('9999999999999999999999999999.5', 0)", "DECIMAL(30,1) <- DECIMAL(29,1), INTEGER"},
            {u"ABS(V10)", "DECIMAL(38,10) <- DECIMAL(38,10)"},
            // ROUND of an integer type answers the type of one more digit.
            {u"ROUND(I, -1)", "BIGINT <- BIGINT, INTEGER"},
            {u"TRUNCATE(I, -1)", "INTEGER <- INTEGER, INTEGER"},
            // ROUND, CEILING and FLOOR have room for a carry (9.5 to 10),
            // up to the 38 digits of a result; TRUNCATE and ABS need none.
            {u"ROUND(9.5, 0)", "DECIMAL(3,1) <- DECIMAL(2,1), INTEGER"},
            {u"CEILING(0.5)", "DECIMAL(2,1) <- DECIMAL(1,1)"},
            {u"FLOOR(-0.5)", "DECIMAL(2,1) <- DECIMAL(1,1)"},
            // CEILING and FLOOR answer whole numbers: at 38 digits the
            // carry's digit takes a fraction digit's place, so that the 1 of
            // a fraction fits; ROUND keeps the fraction digits it answers.
            {u"CEILING(CAST(0.5 AS DECIMAL(38,38)))", "DECIMAL(38,37) <- DECIMAL(38,38)"},
            {u"FLOOR(CAST(-0.5 AS DECIMAL(38,38)))", "DECIMAL(38,37) <- DECIMAL(38,38)"},
            {u"CEILING('1e-39')", "DECIMAL(38,37) <- DECIMAL(39,39)"},
            {u"FLOOR('-1e-100')", "DECIMAL(38,37) <- DECIMAL(100,100)"},
            {u"CEILING('1e-134')", "DECIMAL(38,37) <- DECIMAL(134,134)"},
            {u"CEILING(CAST(1 AS DECIMAL(38,0)))", "DECIMAL(38,0) <- DECIMAL(38,0)"},
            {u"ROUND(V10, 0)", "DECIMAL(38,10) <- DECIMAL(38,10), INTEGER"},
            {u"TRUNCATE(99.99, 1)", "DECIMAL(4,2) <- DECIMAL(4,2), INTEGER"},
            {u"ABS(-9.5)", "DECIMAL(2,1) <- DECIMAL(2,1)"},
            // A remainder has the integer digits of the narrower operand and
            // the larger scale; each operand is read with its own digits (an
            // integer literal is a SMALLINT).
            {u"MOD(D102, 7)", "DECIMAL(7,2) <- DECIMAL(10,2), DECIMAL(5,0)"},
            {u"MOD(V10, 3)", "DECIMAL(15,10) <- DECIMAL(38,10), DECIMAL(5,0)"},
            {u"MOD(123456789012345678901234567890123456789.5, 1)",
             "DECIMAL(6,1) <- DECIMAL(40,1), DECIMAL(5,0)"},
            // A bare DECIMAL of a double or a text keeps a fraction.
            {u"CAST(DB AS DECIMAL)", "DECIMAL(38,17) <- DECIMAL(38,17), VARCHAR(256)"},
            {u"CAST(V10 AS NUMERIC)", "NUMERIC(38,10) <- NUMERIC(38,10), VARCHAR(256)"},
            {u"CAST(DB AS DECIMAL(10))", "DECIMAL(10,0) <- DECIMAL(10,0), VARCHAR(256)"},
            {u"MOD(?, ?)", "BIGINT <- BIGINT, BIGINT"},
            {u"MOD(I, I)", "INTEGER <- INTEGER, INTEGER"},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(row.m_call)));
            SharedPtr<AEValueExpr> call;
            ASSERT_NO_THROW(call = Value(row.m_call));
            EXPECT_EQ(row.m_signature, Signature(call.Get()));
        }
        // A date reads as DOUBLE for the result type; the type check refuses it.
        EXPECT_EQ("IncompatibleArgTypeForScalarFn|SQL_TYPE_DATE|2|MOD", Error(u"MOD(I, DT)"));
    }

    TEST_F(ScalarFnMetadataTest, TextIsTypedAsTheLiteralOfTheSameCharacters)
    {
        // The text a numeric function keeps exact is read by the rule of its
        // value (blanks around it dropped), then typed as the numeric
        // literal of those characters: digits alone as the integer literal.
        struct Row
        {
            const char16_t* m_text;
            const char16_t* m_literal;
        };
        const Row rows[] = {
            {u"ABS('2.5 ')", u"ABS(2.5)"},
            {u"ABS('  -0.25')", u"ABS(-0.25)"},
            {u"ABS('12')", u"ABS(12)"},
            {u"ABS('40000')", u"ABS(40000)"},
            {u"ABS('1234567890123456')", u"ABS(1234567890123456)"},
            {u"ABS('-1234567890123456 ')", u"ABS(-1234567890123456)"},
            {u"ABS('0001234567890123456')", u"ABS(1234567890123456)"},
            {u"ABS('99999999999999999999')", u"ABS(99999999999999999999)"},
            {u"CEILING('12')", u"CEILING(12)"},
            {u"FLOOR('1234567890123456')", u"FLOOR(1234567890123456)"},
            {u"TRUNCATE('1234567890123456', -2)", u"TRUNCATE(1234567890123456, -2)"},
            {u"ROUND('127', -1)", u"ROUND(127, -1)"},
            {u"MOD('1234567890123456', 7)", u"MOD(1234567890123456, 7)"},
            {u"SIGN('12')", u"SIGN(12)"},
            {u"ABS('1e30')", u"ABS(1e30)"},
            {u"ABS('0.05')", u"ABS(0.05)"},
            // The scanner's integers end before 9223372036854775808 and at
            // 19 characters, leading zeros counted; a plus leaves the
            // literal unsigned, a minus is the literal's negation.
            {u"ABS('9223372036854775808')", u"ABS(9223372036854775808)"},
            {u"ABS('-9223372036854775808')", u"ABS(-9223372036854775808)"},
            {u"ABS('9223372036854775807')", u"ABS(9223372036854775807)"},
            {u"ROUND('9223372036854775808', 0)", u"ROUND(9223372036854775808, 0)"},
            {u"CEILING('9223372036854775808')", u"CEILING(9223372036854775808)"},
            {u"FLOOR('9223372036854775808')", u"FLOOR(9223372036854775808)"},
            {u"ABS('0000000000000000000000000000000000000000001')", u"ABS(0000000000000000000000000000000000000000001)"},
            {u"ABS('0000000000000000001')", u"ABS(0000000000000000001)"},
            {u"ABS('00000000000000000001')", u"ABS(00000000000000000001)"},
            {u"MOD('+7', 7)", u"MOD(+7, 7)"},
            {u"MOD('-7', 7)", u"MOD(-7, 7)"},
            {u"ABS(' +300 ')", u"ABS(+300)"},
            // Past the engine's 134 digits through an exponent a DOUBLE.
            {u"SIGN('1e-200')", u"SIGN(1e-200)"},
            {u"ABS('1.5e-140')", u"ABS(1.5e-140)"},
            {u"ABS('1e-133')", u"ABS(1e-133)"},
            {u"ABS(' 1e200 ')", u"ABS(1e200)"},
            {u"ABS('1e133')", u"ABS(1e133)"},
            // CEILING and FLOOR hold their result to 38 digits as ROUND does.
            {u"CEILING('1234567890123456789012345678901234567890')", u"CEILING(1234567890123456789012345678901234567890)"},
            {u"FLOOR('1234567890123456789012345678901234567890')", u"FLOOR(1234567890123456789012345678901234567890)"},
            {u"ROUND('1234567890123456789012345678901234567890', 0)", u"ROUND(1234567890123456789012345678901234567890, 0)"},
            // A function's integer argument as text: blanks around it dropped.
            {u"ROUND(2.55, ' 1 ')", u"ROUND(2.55, 1)"},
            {u"TRUNCATE(2.55, ' 1')", u"TRUNCATE(2.55, 1)"},
            {u"REPEAT('ab', ' 2 ')", u"REPEAT('ab', 2)"},
            {u"SPACE(' 2 ')", u"SPACE(2)"},
            {u"CHAR(' 65 ')", u"CHAR(65)"},
            {u"POWER(2, ' 3 ')", u"POWER(2, 3)"},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(row.m_text)));
            SharedPtr<AEValueExpr> text;
            ASSERT_NO_THROW(text = Value(row.m_text));
            SharedPtr<AEValueExpr> literal = Value(row.m_literal);
            const std::string written = Signature(literal.Get());
            const std::string read = Signature(text.Get());
            // The result alone: a literal's argument may be read in a type of its own.
            EXPECT_EQ(written.substr(0, written.find(" <-")), read.substr(0, read.find(" <-")));
            EXPECT_EQ(literal->GetMetadata()->IsUnsigned(), text->GetMetadata()->IsUnsigned());
        }
        // What the reading refuses the typing refuses, as the reading does
        // and as it refuses a marker's text: a tab is no blank, and a number
        // past the engine's digits is out of range.
        EXPECT_EQ("InvalidCharValForCast", Error(u"ABS('12\t')"));
        EXPECT_EQ("InvalidCharValForCast", Error(u"CEILING('abc')"));
        EXPECT_EQ("InvalidCharValForCast", Error(u"ABS('Infinity')"));
        EXPECT_EQ("NumericValOutOfRange|Unknown|-1", Error(u"ABS('1e400')"));
        EXPECT_EQ("no error", Error(u"SQRT('2.25 ')"));
        EXPECT_EQ("InvalidCharValForCast", Error(u"ABS('1e200\t')"));
        EXPECT_EQ("NumericValOutOfRange|Unknown|-1", Error(u"SIGN('-1e400')"));
        // Digits past the engine's 134 that no exponent writes are refused
        // as their literal is (22003, 4040), never read as a DOUBLE: in
        // every numeric function, integer digits, fraction digits and a sign
        // alike.
        const std::u16string sevens(135, u'7');
        for (const std::u16string& digits :
             {sevens, u"0." + sevens, std::u16string(300, u'7'), u"-" + sevens, u"1" + std::u16string(134, u'0')})
        {
            for (const char16_t* call : {u"ABS(%)", u"CEILING(%)", u"FLOOR(%)", u"SIGN(%)", u"ROUND(%, 1)",
                                         u"TRUNCATE(%, 1)", u"MOD(%, 7)"})
            {
                std::u16string text(call);
                std::u16string literal(call);
                text.replace(text.find(u'%'), 1, u"' " + digits + u" '");
                literal.replace(literal.find(u'%'), 1, digits);
                SCOPED_TRACE(Narrow(quarn_wstring(text.c_str())).substr(0, 40));
                const std::string refusal = Error(literal);
                EXPECT_EQ(0u, refusal.rfind("MaxPrecisionExceeded|", 0)) << refusal.substr(0, 60);
                EXPECT_EQ(refusal, Error(text));
            }
        }
        // Through an exponent the same digits are a DOUBLE, as the literal.
        EXPECT_EQ("DOUBLE <- DOUBLE", Signature(Value(u"ABS('1e134')").Get()));
        // ROUND's 38 digits name the type CEILING's and FLOOR's now name too.
        EXPECT_EQ("DECIMAL(38,0) <- DECIMAL(40,0)",
                  Signature(Value(u"CEILING(1234567890123456789012345678901234567890)").Get()));
    }

    TEST_F(ScalarFnMetadataTest, RoundOfABigintHasTheTwentyDigitsItsCarryNeeds)
    {
        EXPECT_EQ("DECIMAL(20,0) <- DECIMAL(20,0), INTEGER", Signature(Value(u"ROUND(BI, -1)").Get()));
        EXPECT_EQ("DECIMAL(20,0) <- DECIMAL(20,0), INTEGER", Signature(Value(u"ROUND(CAST(1 AS BIGINT), 0)").Get()));
        EXPECT_EQ("DECIMAL(20,0) <- DECIMAL(20,0), INTEGER", Signature(Value(u"ROUND(5000000000, 0)").Get()));
        EXPECT_EQ("BIGINT <- BIGINT, INTEGER", Signature(Value(u"ROUND(I, -1)").Get()));
    }

    /// Every marker under in_node, in the order they stand.
    void CollectMarkers(AENode* in_node, std::vector<AEParameter*>& io_markers)
    {
        if (AE_NT_VX_PARAMETER == in_node->GetNodeType())
        {
            io_markers.push_back(in_node->GetAsValueExpr()->GetAsParameter());
        }
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            if (AENode* child = in_node->GetChild(i))
            {
                CollectMarkers(child, io_markers);
            }
        }
    }

    TEST_F(ScalarFnMetadataTest, AStringFunctionOfAMarkerIsDescribedFromTheMarkersDescription)
    {
        // The marker is described with the engine's text length; what the
        // function gives of it is described no shorter than the function can
        // deliver for a value that description admits (LEFT at most its
        // count, CONCAT and INSERT the sum).
        Engine().SetProperty(DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH, AttributeData::MakeNewUInt32AttributeData(4000));
        struct Row
        {
            const char16_t* m_call;
            const char* m_result;
        };
        const Row rows[] = {
            {u"UCASE(?)", "VARCHAR(4000)"},
            {u"LCASE(?)", "VARCHAR(4000)"},
            {u"LTRIM(?)", "VARCHAR(4000)"},
            {u"LEFT(?, 300)", "VARCHAR(300)"},
            {u"RIGHT(?, 5000)", "VARCHAR(4000)"},
            {u"SUBSTRING(?, 2)", "VARCHAR(4000)"},
            {u"CONCAT(?, 1)", "VARCHAR(4005)"},
            {u"CONCAT(?, ?)", "LONGVARCHAR(8000)"},
            {u"INSERT(?, 1, 1, 'X')", "WVARCHAR(4001)"},
        };
        for (const Row& row : rows)
        {
            SharedPtr<AEValueExpr> value = Value(row.m_call);
            EXPECT_EQ(row.m_result, Describe(value->GetMetadata())) << Narrow(quarn_wstring(row.m_call));
        }
        // A column's LEFT keeps its column's length.
        EXPECT_EQ("VARCHAR(50)", Describe(Value(u"LEFT(V50, 3)")->GetMetadata()));
    }

    TEST_F(ScalarFnMetadataTest, AStringFunctionsMarkerIsAsLongAsATextColumn)
    {
        EXPECT_EQ((std::vector<std::string>{"VARCHAR(8000)", "VARCHAR(8000)", "VARCHAR(8000)", "WVARCHAR(8000)",
                                            "INTEGER"}),
                  MarkerTypes(8000,
                              {u"UCASE(?)", u"LEFT(?, 3)", u"CONCAT(?, 1)", u"INSERT(?, 2, 1, 'X')", u"LEFT('abc', ?)"}));
    }

    TEST_F(ScalarFnMetadataTest, AStringFunctionsMarkerIsNeverShorterThanTheFunctionsOwnRoom)
    {
        EXPECT_EQ((std::vector<std::string>{"VARCHAR(255)", "WVARCHAR(256)"}),
                  MarkerTypes(100, {u"UCASE(?)", u"INSERT(?, 2, 1, 'X')"}));
    }

    TEST_F(ScalarFnMetadataTest, ACastMarkerOfATimeOrTimestampKeepsEveryFractionDigit)
    {
        // Bound as described, a value of more digits than the cast keeps is
        // cut by the cast, not refused by its binding; the cast itself is of
        // the digits it names.
        EXPECT_EQ((std::vector<std::string>{"TIMESTAMP(9)", "TIMESTAMP(9)", "TIME(9)", "DECIMAL(10,2)"}),
                  MarkerTypes(100, {u"CAST(? AS TIMESTAMP(0))", u"{fn CONVERT(?, SQL_TIMESTAMP(3))}",
                                    u"CAST(? AS TIME(1))", u"CAST(? AS DECIMAL(10,2))"}));
        EXPECT_EQ("TIMESTAMP(0) <- TIMESTAMP(0), VARCHAR(256)", Signature(Value(u"CAST(? AS TIMESTAMP(0))").Get()));
        EXPECT_EQ("TIME(1) <- TIME(1), VARCHAR(256)", Signature(Value(u"CAST(? AS TIME(1))").Get()));
    }

    TEST_F(ScalarFnMetadataTest, ABoundMarkerIsTypedAsAValueOfItsBoundType)
    {
        // Once the application has bound the marker (as an execution does),
        // the call is typed again over it and gets the types of the same call
        // over a value of the bound type, here a column of that type.
        struct Row
        {
            const char16_t* m_marker;
            quarn_int16 m_bound;
            quarn_int16 m_precision;
            quarn_int16 m_scale;
            const char16_t* m_value;
        };
        const Row rows[] = {
            {u"SIGN(?)", SQL_DECIMAL, 10, 2, u"SIGN(D102)"},
            {u"SIGN(?)", SQL_BIGINT, 0, 0, u"SIGN(BI)"},
            {u"SIGN(-?)", SQL_INTEGER, 0, 0, u"SIGN(-I)"},
            {u"ROUND(?, 1)", SQL_DECIMAL, 10, 2, u"ROUND(D102, 1)"},
            {u"TRUNCATE(?, 1)", SQL_INTEGER, 0, 0, u"TRUNCATE(I, 1)"},
            {u"ABS(?)", SQL_DOUBLE, 0, 0, u"ABS(DB)"},
            {u"FLOOR(?)", SQL_VARCHAR, 0, 0, u"FLOOR(V10)"},
            {u"MOD(?, ?)", SQL_INTEGER, 0, 0, u"MOD(I, I)"},
            {u"MOD(?, 2)", SQL_DECIMAL, 10, 2, u"MOD(D102, 2)"},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(row.m_marker)));
            SharedPtr<AEValueExpr> call = Value(row.m_marker);
            std::vector<AEParameter*> markers;
            CollectMarkers(call.Get(), markers);
            ASSERT_FALSE(markers.empty());
            for (AEParameter* marker : markers)
            {
                AutoPtr<Support::SqlTypeMetadata> bound(NewType(row.m_bound));
                if (0 != row.m_precision)
                {
                    bound->SetPrecision(row.m_precision);
                    bound->SetScale(row.m_scale);
                }
                EXPECT_FALSE(marker->IsTypedByBinding());
                marker->SetMetadata(std::move(bound));
                EXPECT_TRUE(marker->IsTypedByBinding());
            }
            // Children before parents, as an execution types them again.
            AENode* first = call->GetChild(0)->GetChild(0);
            if (AE_NT_VX_NEGATE == first->GetNodeType())
            {
                first->UpdateMetadata(Context());
            }
            call->UpdateMetadata(Context());
            EXPECT_EQ(Signature(Value(row.m_value).Get()), Signature(call.Get()));
        }
    }

    TEST_F(ScalarFnMetadataTest, DateAndTimePrecisionsComeFromLiteralsAndArguments)
    {
        struct Row
        {
            const char16_t* m_call;
            const char* m_signature;
        };
        const Row rows[] = {
            {u"CURRENT_TIMESTAMP(?)", "TIMESTAMP(9) <- INTEGER"},
            {u"EXTRACT(YEAR FROM DT)", "INTEGER <- VARCHAR(256), TIMESTAMP(0)"},
            {u"EXTRACT(SECOND FROM '2020-01-02 10:11:12.345')", "NUMERIC(5,3) <- VARCHAR(256), TIMESTAMP(3)"},
            {u"EXTRACT(SECOND FROM V10)", "NUMERIC(11,9) <- VARCHAR(256), TIMESTAMP(9)"},
            {u"EXTRACT(SECOND FROM IS42)", "NUMERIC(6,2) <- VARCHAR(256), INTERVAL_SECOND(4,2)"},
            {u"EXTRACT(SECOND FROM IDS6)", "NUMERIC(8,6) <- VARCHAR(256), INTERVAL_DAY_TO_SECOND(2,6)"},
            {u"TIMESTAMPADD(sql_tsi_frac_second, 5, TS6)", "TIMESTAMP(9) <- VARCHAR(256), BIGINT, TIMESTAMP(6)"},
            {u"TIMESTAMPADD(SQL_TSI_DAY, 1, '2020-01-01 00:00:00.12')", "TIMESTAMP(2) <- VARCHAR(256), BIGINT, TIMESTAMP(2)"},
            {u"TIMESTAMPADD(SQL_TSI_DAY, 1, '2020-01-01 00:00:00')", "TIMESTAMP(0) <- VARCHAR(256), BIGINT, TIMESTAMP(0)"},
            // A number's digits are no fractional digits.
            {u"TIMESTAMPADD(SQL_TSI_DAY, 1, I)", "TIMESTAMP(9) <- VARCHAR(256), BIGINT, TIMESTAMP(9)"},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(row.m_call)));
            SharedPtr<AEValueExpr> call;
            ASSERT_NO_THROW(call = Value(row.m_call));
            EXPECT_EQ(row.m_signature, Signature(call.Get()));
        }
        // EXTRACT of a field other than SECOND, or from an interval without
        // seconds, keeps NUMERIC's defaults.
        SharedPtr<AEValueExpr> yearMonth = Value(u"EXTRACT(SECOND FROM IYM)");
        Support::AutoPtr<Support::SqlTypeMetadata> numeric(NewType(SQL_NUMERIC));
        EXPECT_EQ(Describe(numeric.Get()), Describe(yearMonth->GetMetadata()));
        EXPECT_EQ("IncompatibleArgTypeForScalarFn|SQL_SMALLINT|2|EXTRACT", Error(u"EXTRACT(MONTH FROM 42)"));
        EXPECT_EQ("no error", Error(u"TIMESTAMPDIFF(sql_tsi_month, TS6, TS6)"));
    }

    TEST_F(ScalarFnMetadataTest, DatabaseTakesTheCatalogNameLimit)
    {
        SetConnection(DSI::DSI_CONN_MAX_CATALOG_NAME_LEN, AttributeData::MakeNewUInt16AttributeData(5000));
        SharedPtr<AEValueExpr> database = Value(u"DATABASE()");
        EXPECT_EQ("WLONGVARCHAR(5000)", Describe(database->GetMetadata()));
        EXPECT_EQ(5000u, database->GetColumnMetadata()->m_columnLength);
    }

    TEST_F(ScalarFnMetadataTest, DatabaseWithASmallLimit)
    {
        SetConnection(DSI::DSI_CONN_MAX_CATALOG_NAME_LEN, AttributeData::MakeNewUInt16AttributeData(64));
        EXPECT_EQ("WVARCHAR(64)", Describe(Value(u"DATABASE()")->GetMetadata()));
    }

    TEST_F(ScalarFnMetadataTest, CastAndConvertResolveTypeNamesAndParameters)
    {
        struct Row
        {
            const char16_t* m_call;
            const char* m_expected;
        };
        const Row rows[] = {
            {u"CAST(V50 AS varchar)", "VARCHAR(50) <- VARCHAR(50), VARCHAR(256)"},
            {u"CAST(V50 AS CHAR VARYING(7))", "VARCHAR(7) <- VARCHAR(7), VARCHAR(256)"},
            {u"CONVERT(V50, sql_varchar)", "VARCHAR(50) <- VARCHAR(50), VARCHAR(256)"},
            {u"CAST(42 AS VARCHAR)", "VARCHAR(256) <- VARCHAR(256), VARCHAR(256)"},
            {u"CAST(I AS SQL_BIGINT)", "BIGINT <- BIGINT, VARCHAR(256)"},
            // The data source's type information names BIGINT.
            {u"CAST(I AS bigint)", "BIGINT <- BIGINT, VARCHAR(256)"},
            {u"CAST(I AS DOUBLE PRECISION)", "DOUBLE <- DOUBLE, VARCHAR(256)"},
            {u"CAST(DT AS double precision)", "CastConversionNotSupported|TYPE_DATE|double precision"},
            {u"CONVERT(DT, SQL_INTEGER)", "ConvertConversionNotSupported|TYPE_DATE|SQL_INTEGER"},
            {u"CAST('12.345' AS DECIMAL(10,2))", "DECIMAL(10,2) <- DECIMAL(10,2), VARCHAR(256)"},
            {u"CONVERT(V10, SQL_DECIMAL(12, 3))", "DECIMAL(12,3) <- DECIMAL(12,3), VARCHAR(256)"},
            {u"CAST('10:11:12.5' AS TIME)", "TIME(1) <- TIME(1), VARCHAR(256)"},
            {u"CAST(TS6 AS TIMESTAMP)", "TIMESTAMP(9) <- TIMESTAMP(9), VARCHAR(256)"},
            // The fraction digits TIME(p) and TIMESTAMP(p) name, not those of
            // the value or of a text literal; more than 9 is refused.
            {u"CAST(TS6 AS TIMESTAMP(0))", "TIMESTAMP(0) <- TIMESTAMP(0), VARCHAR(256)"},
            {u"CAST({ts '2024-01-02 03:04:05.678'} AS TIMESTAMP(3))", "TIMESTAMP(3) <- TIMESTAMP(3), VARCHAR(256)"},
            {u"CAST('2024-01-02 03:04:05.678999' AS TIMESTAMP(2))", "TIMESTAMP(2) <- TIMESTAMP(2), VARCHAR(256)"},
            {u"CAST('2024-01-02 03:04:05' AS TIMESTAMP(9))", "TIMESTAMP(9) <- TIMESTAMP(9), VARCHAR(256)"},
            {u"CONVERT(V10, SQL_TIMESTAMP(6))", "TIMESTAMP(6) <- TIMESTAMP(6), VARCHAR(256)"},
            {u"CAST('10:11:12.5' AS TIME(0))", "TIME(0) <- TIME(0), VARCHAR(256)"},
            {u"CAST(TS6 AS TIME(4))", "TIME(4) <- TIME(4), VARCHAR(256)"},
            {u"CAST(TS6 AS TIMESTAMP(10))", "InvalidTypeParamForCastOrConvert|10|CAST"},
            {u"CAST(TS6 AS TIME(10))", "InvalidTypeParamForCastOrConvert|10|CAST"},
            {u"CAST(V10 AS INTERVAL DAY)", "INTERVAL_DAY(9,0) <- INTERVAL_DAY(9,0), VARCHAR(256)"},
            {u"CAST(V10 AS INTERVAL DAY TO SECOND)",
             "INTERVAL_DAY_TO_SECOND(9,9) <- INTERVAL_DAY_TO_SECOND(9,9), VARCHAR(256)"},
            {u"CAST(V10 AS INTERVAL HOUR TO SECOND)",
             "INTERVAL_HOUR_TO_SECOND(9,9) <- INTERVAL_HOUR_TO_SECOND(9,9), VARCHAR(256)"},
            {u"CONVERT(V10, SQL_INTERVAL_MINUTE)", "INTERVAL_MINUTE(9,0) <- INTERVAL_MINUTE(9,0), VARCHAR(256)"},
            // The precisions the type names, not the value's digits; a text
            // of more fraction digits than any type holds is left to its
            // conversion.
            {u"CAST('1.12345678' AS INTERVAL SECOND(2,3))", "INTERVAL_SECOND(2,3) <- INTERVAL_SECOND(2,3), VARCHAR(256)"},
            {u"CAST(V10 AS INTERVAL DAY(2))", "INTERVAL_DAY(2,0) <- INTERVAL_DAY(2,0), VARCHAR(256)"},
            {u"CAST(V10 AS INTERVAL YEAR(2) TO MONTH)",
             "INTERVAL_YEAR_TO_MONTH(2,0) <- INTERVAL_YEAR_TO_MONTH(2,0), VARCHAR(256)"},
            {u"CAST(V10 AS INTERVAL DAY(4) TO SECOND(3))",
             "INTERVAL_DAY_TO_SECOND(4,3) <- INTERVAL_DAY_TO_SECOND(4,3), VARCHAR(256)"},
            {u"CONVERT('1.1234567891', SQL_INTERVAL_SECOND)", "INTERVAL_SECOND(9,9) <- INTERVAL_SECOND(9,9), VARCHAR(256)"},
            {u"CAST(V10 AS NO_SUCH_TYPE)", "InvalidSqlDataTypeSpecified|NO_SUCH_TYPE"},
            {u"CONVERT(V10, VARCHAR)", "InvalidSecondArgForConvertFn"},
            {u"CONVERT(V10, integer)", "InvalidSecondArgForConvertFn"},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(row.m_call)));
            const std::string error = Error(row.m_call);
            EXPECT_EQ(row.m_expected, ("no error" == error) ? Signature(Value(row.m_call).Get()) : error);
        }

        // A DECIMAL literal is retyped to the target; its scale stays.
        SharedPtr<AEValueExpr> decimal = Value(u"CAST(12.5 AS DECIMAL)");
        Support::AutoPtr<Support::SqlTypeMetadata> standard(NewType(SQL_DECIMAL));
        EXPECT_EQ(standard->GetPrecision(), decimal->GetMetadata()->GetPrecision());
        EXPECT_EQ(1, decimal->GetMetadata()->GetScale());
        // A number cast to an integer has no digits after the point, and gets
        // the length 256; so has a literal.
        SharedPtr<AEValueExpr> integer = Value(u"CAST(D102 AS INTEGER)");
        EXPECT_EQ(SQL_INTEGER, integer->GetMetadata()->GetSqlType());
        EXPECT_EQ(0, integer->GetMetadata()->GetScale());
        EXPECT_EQ(0, Value(u"CAST(2.5 AS INTEGER)")->GetMetadata()->GetScale());
        EXPECT_EQ(0, Value(u"CAST('2.75' AS BIGINT)")->GetMetadata()->GetScale());
        EXPECT_EQ(256u, integer->GetMetadata()->GetLengthOrIntervalPrecision());
    }

    TEST_F(ScalarFnMetadataTest, TypeParametersOutOfTheirFieldsRangeAreRefused)
    {
        // Lengths are 32-bit, precisions and scales 16-bit: larger values
        // would wrap into a small field silently.
        EXPECT_EQ("InvalidTypeParamForCastOrConvert|4294967296|CAST", Error(u"CAST(V10 AS VARCHAR(4294967296))"));
        EXPECT_EQ("InvalidTypeParamForCastOrConvert|32768|CAST", Error(u"CAST(V10 AS DECIMAL(32768))"));
        EXPECT_EQ("InvalidTypeParamForCastOrConvert|65538|CONVERT", Error(u"CONVERT(V10, SQL_DECIMAL(10, 65538))"));
        EXPECT_EQ("no error", Error(u"CAST(V10 AS VARCHAR(4294967295))"));
        EXPECT_EQ(4294967295u, Value(u"CAST(V10 AS VARCHAR(4294967295))")->GetMetadata()->GetLengthOrIntervalPrecision());
        // Not unsigned integers at all: refused before the arguments are built.
        EXPECT_EQ("InvalidTypeParamForCastOrConvert|10.5|CONVERT", Error(u"CONVERT(V10, SQL_VARCHAR(10.5))"));
        EXPECT_EQ("InvalidTypeParamForCastOrConvert|'a'|CAST", Error(u"CAST(V10 AS VARCHAR('a'))"));
        // A negative scale is reported as written.
        EXPECT_EQ("InvalidTypeParamForCastOrConvert|-1|CAST", Error(u"CAST(V10 AS DECIMAL(10, -1))"));
    }

    TEST_F(ScalarFnMetadataTest, CastKeepsItsFormatOutsideTheArguments)
    {
        SharedPtr<AEValueExpr> formatted = Value(u"CAST(V10 AS VARCHAR(8) FORMAT 'YYYY')");
        ASSERT_EQ(AE_NT_VX_CAST_FN, formatted->GetNodeType());
        EXPECT_EQ("YYYY", Narrow(formatted->GetAsScalarFn()->GetAsCastFn()->GetFormat()));
        EXPECT_EQ(3u, formatted->GetAsScalarFn()->GetArguments()->GetChildCount());
        EXPECT_EQ("VARCHAR(8) <- VARCHAR(8), VARCHAR(256)", Signature(formatted.Get()));
        EXPECT_TRUE(Value(u"CAST(V10 AS VARCHAR)")->GetAsScalarFn()->GetAsCastFn()->GetFormat().IsNull());
    }

    TEST_F(ScalarFnMetadataTest, TheFactoryRefusesIdsBeyondTheTable)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> result;
        Support::AutoPtr<DSI::DSIColumnMetadata> column;
        AESqlTypeMetadataList arguments;
        std::vector<std::string> parameters;
        EXPECT_EQ("InvalidScalarFnName", KeyOf([&] {
                      AEScalarFnMetadataFactory::MakeNewMetadata(Context(), quarn_wstring(u"nosuch"), QR_FN_NOT_BUILT_IN,
                                                                 nullptr, result, column, arguments);
                  }, &parameters));
        EXPECT_EQ(std::vector<std::string>{"nosuch"}, parameters);
        EXPECT_EQ("InvalidScalarFnName", KeyOf([&] {
                      AEScalarFnMetadataFactory::ValidateMetadata(Context(), quarn_wstring(u"neg"),
                                                                  static_cast<QRScalarFnId>(-1), nullptr);
                  }));
    }
}
