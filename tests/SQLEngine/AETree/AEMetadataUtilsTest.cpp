// Sizes and attributes of computed values: precision and scale with their
// caps, column sizes and octet lengths (saturating), merged attributes and
// collations, the comparison type and the set-operation type.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include <string>

#include "DSI/Client/ICollation.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/Core/QRUtils.h"

namespace QuarnAETreeTest
{
namespace
{
    // A stand-alone collation whose identity is its name: two separate objects built with the same
    // name count as the same collation. The factory methods return empty pointers, so a test can
    // use it for identity and merging but can't compare, match or hash text through it.
    class NamedCollation : public DSI::ICollation
    {
    public:
        explicit NamedCollation(const char16_t* in_name) : m_name(in_name) {}
        bool IsSameCollation(DSI::ICollation* in_other) override { return in_other->GetName() == m_name; }
        const quarn_wstring& GetName() override { return m_name; }
        const Support::TDWGuid& GetId() override { return m_id; }
        Support::AutoPtr<DSI::ICollator> CreateCollator(Support::EncodingType) override { return {}; }
        Support::AutoPtr<DSI::ILikeMatcher> CreateLikeMatcher(const void*, quarn_int32, const void*, quarn_int32,
                                                              Support::EncodingType) override
        {
            return {};
        }
        Support::AutoPtr<Support::IHasher> CreateHasher(Support::EncodingType) override { return {}; }
        Support::AutoPtr<Support::ISortKeyGetter> CreateSortKeyGetter(Support::EncodingType) override { return {}; }
        bool IsSupported(quarn_int32, quarn_int32) override { return false; }

    private:
        quarn_wstring m_name;
        // Value-initialised alike in each instance, so ids don't tell two of these collations
        // apart; the name does.
        Support::TDWGuid m_id{};
    };

    class AEMetadataUtilsTest : public ::testing::Test
    {
    protected:
        // Builds metadata through the singleton factory and then overrides just what the caller
        // gives. Zero means "leave what the factory set", so a test can't force a length or
        // precision of zero this way. The caller owns the result, and gives it up with Detach()
        // where a value node takes a raw pointer.
        static Support::AutoPtr<Support::SqlTypeMetadata> Type(quarn_int16 in_type, quarn_uint32 in_length = 0,
                                                               quarn_int16 in_precision = 0, quarn_int16 in_scale = 0,
                                                               bool in_unsigned = false)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> type(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_type, in_unsigned));
            if (0 != in_length)
            {
                type->SetLengthOrIntervalPrecision(in_length);
            }
            // The scale is applied together with a non-zero precision; a scale passed beside
            // precision 0 is dropped.
            if (0 != in_precision)
            {
                type->SetPrecision(in_precision);
                type->SetScale(in_scale);
            }
            return type;
        }

        // Built anew with the fixture for each test and kept until the test ends, so it spans
        // every Type() call in the body.
        TypeFactoryGuard m_factory;
    };

    TEST_F(AEMetadataUtilsTest, PrecisionAndScaleOfExactResults)
    {
        // One row: the operator, both operands as (precision, scale), and the expected result.
        struct Case
        {
            quarn_int32 m_operator;
            quarn_int16 m_p1, m_s1, m_p2, m_s2;
            quarn_int16 m_precision, m_scale;
        };
        // Addition keeps the larger integer part and the larger scale and adds a carry digit:
        // (10,2) and (5,4) give max(8,1) + 4 + 1 = 13, scale 4. A union has no carry, hence 12.
        // Multiplication gives 10 + 5 + 1 = 16 with scale 2 + 4 = 6. Division takes scale max(6, 2
        // + 5 + 1) = 8 and precision 8 + 4 + 8 = 20. Past 38 digits the scale shrinks first:
        // (38,10) times (1,0) would be (40,10), whose 30 integer digits leave a scale of 8.
        const Case cases[] = {
            {QR_ARITH_ADDITION, 10, 2, 5, 4, 13, 4},
            {QR_ARITH_SUBTRACTION, 10, 2, 5, 4, 13, 4},
            {QR_ARITH_MULTIPLICATION, 10, 2, 5, 4, 16, 6},
            {QR_ARITH_DIVISION, 10, 2, 5, 4, 20, 8},
            {QR_ARITH_DIVISION, 2, 0, 1, 0, 8, 6},  // s1 + p2 + 1 below 6
            {QR_OP_UNION, 10, 2, 5, 4, 12, 4},
            {QR_OP_INTERSECT, 10, 2, 5, 4, 12, 4},
            // Wider than 38 digits: 38, the integer digits keep their room.
            {QR_ARITH_ADDITION, 38, 10, 38, 10, 38, 10},      // d + d; a carry overflows at run time
            {QR_ARITH_SUBTRACTION, 38, 10, 1, 0, 38, 10},     // c_decimal - 1
            {QR_ARITH_ADDITION, 38, 0, 38, 37, 38, 0},        // no room left for the scale
            {QR_ARITH_MULTIPLICATION, 38, 10, 38, 10, 38, 6}, // d * d keeps six digits of scale
            {QR_ARITH_MULTIPLICATION, 38, 10, 1, 0, 38, 8},   // c_decimal * 2
            {QR_ARITH_MULTIPLICATION, 38, 2, 38, 2, 38, 4},   // a scale below six stays whole
            {QR_ARITH_MULTIPLICATION, 20, 20, 20, 20, 38, 37},
            {QR_ARITH_DIVISION, 38, 10, 38, 10, 38, 6},       // d / d
            {QR_ARITH_DIVISION, 38, 10, 1, 0, 38, 10},        // c_decimal / 3
            {QR_OP_UNION, 38, 10, 38, 0, 38, 0},
            // A set operation whose integer digits alone pass 38 carries its
            // values at their width, the scale kept, up to 134 digits.
            {QR_OP_UNION, 1, 1, 40, 0, 41, 1},     // 0.5 beside a 40-digit integer
            {QR_OP_UNION, 38, 10, 40, 0, 50, 10},
            {QR_OP_EXCEPT, 134, 0, 38, 37, 134, 0},
            {QR_ARITH_MULTIPLICATION, 100, 0, 100, 0, 38, 0},
            // Sums beyond 16 bits still cap instead of wrapping negative.
            {QR_ARITH_MULTIPLICATION, 32000, 0, 32000, 0, 38, 0},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "operator " << c.m_operator << " (" << c.m_p1 << "," << c.m_s1 << ") ("
                                            << c.m_p2 << "," << c.m_s2 << ")");
            // The function takes both precisions first and then both scales, while a row lists
            // each operand's pair together. All four are 16-bit integers, so a mixed-up order
            // would still compile.
            const AEMetadataUtils::ExactResultType type =
                AEMetadataUtils::CalcExactResultType(c.m_operator, c.m_p1, c.m_p2, c.m_s1, c.m_s2);
            EXPECT_EQ(c.m_precision, type.m_precision);
            EXPECT_EQ(c.m_scale, type.m_scale);
        }
        // Negation has one operand and no two-sided result type, so it is refused as an argument
        // error, as is a number that is not an accepted operator.
        EXPECT_THROW(AEMetadataUtils::CalcExactResultType(QR_ARITH_NEGATION, 1, 1, 0, 0), QRInvalidArgumentException);
        EXPECT_THROW(AEMetadataUtils::CalcExactResultType(7, 1, 1, 0, 0), QRInvalidArgumentException);

        // The 134-digit cap applies to exact numerics: a precision of 140 is cut for DECIMAL but
        // comes back whole for CHAR.
        EXPECT_EQ(134, AEMetadataUtils::CalcMaxPrecision(SQL_DECIMAL, 140, 3));
        EXPECT_EQ(140, AEMetadataUtils::CalcMaxPrecision(SQL_CHAR, 140, 3));
        // With NUMERIC the larger scale, 8, is cut to the 5 passed ahead of the scales, since an
        // exact number can't have more fractional digits than digits. DOUBLE has no such limit and
        // gives 8.
        EXPECT_EQ(5, AEMetadataUtils::CalcMaxScale(SQL_NUMERIC, 5, 8, 2));
        EXPECT_EQ(8, AEMetadataUtils::CalcMaxScale(SQL_DOUBLE, 5, 8, 2));
    }

    TEST_F(AEMetadataUtilsTest, ColumnSizes)
    {
        struct Case
        {
            quarn_int16 m_type;
            // True means signed, the reverse of the flag that Type() takes.
            bool m_signed;
            quarn_uint32 m_left, m_right;
            quarn_int32 m_operator;
            quarn_uint32 m_expected;
        };
        // Character widths add up under concatenation (200 + 100 = 300), while a set operation
        // needs just the wider side (200). Two widths of 4000000000 sum to 8000000000, which does
        // not fit in 32 bits, so the result stops at 4294967295. The BIGINT, date, timestamp and
        // GUID rows pass zero widths and still get a size, because it follows from the type.
        // Signedness matters for BIGINT: 19 digits signed, 20 unsigned. An interval yields 0 even
        // though both sides pass 5.
        const Case cases[] = {
            {SQL_VARCHAR, true, 200, 100, QR_ARITH_ADDITION, 300},
            {SQL_VARCHAR, true, 200, 100, QR_OP_UNION, 200},
            {SQL_WLONGVARCHAR, true, 4000000000u, 4000000000u, QR_ARITH_ADDITION, 4294967295u},
            {SQL_VARBINARY, true, 10, 30, QR_OP_EXCEPT, 30},
            {SQL_BIGINT, true, 0, 0, QR_OP_UNION, 19},
            {SQL_BIGINT, false, 0, 0, QR_OP_UNION, 20},
            {SQL_DECIMAL, true, 0, 0, QR_OP_UNION, 19},
            {SQL_TYPE_TIMESTAMP, true, 0, 0, QR_OP_UNION, 16},
            {SQL_DATE, true, 0, 0, QR_OP_UNION, 6},
            {SQL_GUID, true, 0, 0, QR_OP_UNION, 36},
            {SQL_INTERVAL_DAY, true, 5, 5, QR_OP_UNION, 0},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.m_expected, AEMetadataUtils::CalcColumnSize(c.m_type, c.m_signed, c.m_left, c.m_right, c.m_operator))
                << c.m_type << " operator " << c.m_operator;
        }
        // Of the arithmetic operators, addition is the one with a meaning for text, as
        // concatenation; multiplying text is an argument error. For SQL_BINARY even addition is
        // refused.
        EXPECT_THROW(AEMetadataUtils::CalcColumnSize(SQL_VARCHAR, true, 1, 1, QR_ARITH_MULTIPLICATION), QRInvalidArgumentException);
        EXPECT_THROW(AEMetadataUtils::CalcColumnSize(SQL_BINARY, true, 1, 1, QR_ARITH_ADDITION), QRInvalidArgumentException);
    }

    TEST_F(AEMetadataUtilsTest, OctetLengths)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> left = Type(SQL_VARBINARY, 10);
        Support::AutoPtr<Support::SqlTypeMetadata> right = Type(SQL_VARBINARY, 30);
        // Type() sets the length but not the octet length, so the operands get theirs explicitly.
        left->SetOctetLength(10);
        right->SetOctetLength(30);
        Support::AutoPtr<Support::SqlTypeMetadata> result = Type(SQL_VARBINARY);
        // For binary data one unit is one byte, so column size and octets agree: the union needs
        // the larger side, 30, and the concatenation below needs 10 + 30 = 40.
        AEMetadataUtils::CalcOctetLength(QR_OP_UNION, 30, left.Get(), right.Get(), result.Get());
        EXPECT_EQ(30u, result->GetOctetLength());
        AEMetadataUtils::CalcOctetLength(QR_ARITH_ADDITION, 40, left.Get(), right.Get(), result.Get());
        EXPECT_EQ(40u, result->GetOctetLength());

        Support::AutoPtr<Support::SqlTypeMetadata> text = Type(SQL_WVARCHAR);
        const Support::EncodingType encoding = text->GetEncoding();
        // The worst-case bytes for one character, worked out from the encoding the factory chose
        // so that the test holds for any of them. UTF-16, for example, would give 2 units of 2
        // bytes, 4 in all, and 100 characters would need 400 bytes.
        const quarn_uint32 perCharacter = Support::EncodingInfo::GetMaxCodeUnitsPerCodePoint(encoding) *
                                          Support::EncodingInfo::GetNumBytesInCodeUnit(encoding);
        // The same object serves as both operands and as the result, so the calculation has to
        // cope with its output overwriting its input. For text the octets come from the column
        // size passed in, not from the operands' lengths.
        AEMetadataUtils::CalcOctetLength(QR_ARITH_ADDITION, 100, text.Get(), text.Get(), text.Get());
        EXPECT_EQ(100u * perCharacter, text->GetOctetLength());
        // A size near the 32-bit limit saturates instead of wrapping round.
        AEMetadataUtils::CalcOctetLength(QR_OP_UNION, 4000000000u, text.Get(), text.Get(), text.Get());
        EXPECT_EQ(4294967295u, text->GetOctetLength());
        EXPECT_THROW(AEMetadataUtils::CalcOctetLength(QR_ARITH_DIVISION, 1, text.Get(), text.Get(), text.Get()),
                     QRInvalidArgumentException);

        Support::AutoPtr<Support::SqlTypeMetadata> decimal = Type(SQL_DECIMAL, 0, 12, 2);
        // The octet length of a decimal comes from its own precision, 12 digits plus 2 for sign
        // and decimal point, and not from the column size of 19 passed here, which would have
        // given 21.
        AEMetadataUtils::CalcOctetLength(QR_OP_UNION, 19, decimal.Get(), decimal.Get(), decimal.Get());
        EXPECT_EQ(14u, decimal->GetOctetLength());
        // Intervals and GUIDs have a fixed octet length, so a column size of 0 does not matter to
        // them.
        Support::AutoPtr<Support::SqlTypeMetadata> interval = Type(SQL_INTERVAL_HOUR_TO_SECOND);
        AEMetadataUtils::CalcOctetLength(QR_OP_UNION, 0, interval.Get(), interval.Get(), interval.Get());
        EXPECT_EQ(34u, interval->GetOctetLength());
        Support::AutoPtr<Support::SqlTypeMetadata> guid = Type(SQL_GUID);
        AEMetadataUtils::CalcOctetLength(QR_OP_UNION, 0, guid.Get(), guid.Get(), guid.Get());
        EXPECT_EQ(16u, guid->GetOctetLength());
    }

    TEST_F(AEMetadataUtilsTest, MergedAttributes)
    {
        // Both operands share one collation, so the rows differ in the attributes under test and
        // no collation conflict comes into play.
        const SharedPtr<DSI::ICollation> collation(new NamedCollation(u"c"));
        struct Case
        {
            quarn_int32 m_leftNullable, m_rightNullable, m_nullable;
            quarn_int32 m_leftSearchable, m_rightSearchable, m_searchable;
            quarn_int32 m_leftUpdatable, m_rightUpdatable, m_updatable;
        };
        // Nullability is not a numeric maximum: NULLABLE wins over NULLABLE_UNKNOWN although its
        // ODBC constant is smaller (1 against 2), and NO_NULLS survives when both sides have it.
        // Searchability takes the more restricted side, so PRED_NONE beside SEARCHABLE gives
        // PRED_NONE. For updatability, 1 gives way to either 0 or 2 on the other side.
        const Case cases[] = {
            {SQL_NO_NULLS, SQL_NULLABLE_UNKNOWN, SQL_NULLABLE_UNKNOWN, SQL_SEARCHABLE, SQL_PRED_BASIC, SQL_PRED_BASIC, 1, 2, 2},
            {SQL_NULLABLE, SQL_NULLABLE_UNKNOWN, SQL_NULLABLE, SQL_PRED_CHAR, SQL_PRED_BASIC, SQL_PRED_CHAR, 1, 0, 0},
            {SQL_NO_NULLS, SQL_NO_NULLS, SQL_NO_NULLS, SQL_PRED_NONE, SQL_SEARCHABLE, SQL_PRED_NONE, 1, 1, 1},
            {SQL_NULLABLE_UNKNOWN, SQL_NULLABLE, SQL_NULLABLE, SQL_SEARCHABLE, SQL_SEARCHABLE, SQL_SEARCHABLE, 2, 1, 2},
        };
        for (const Case& c : cases)
        {
            // Made afresh for each row, because the call writes its result into the left operand.
            DSI::DSIColumnMetadata left;
            DSI::DSIColumnMetadata right;
            left.m_collation = collation;
            right.m_collation = collation;
            left.m_nullable = c.m_leftNullable;
            right.m_nullable = c.m_rightNullable;
            left.m_searchable = c.m_leftSearchable;
            right.m_searchable = c.m_rightSearchable;
            left.m_updatable = c.m_leftUpdatable;
            right.m_updatable = c.m_rightUpdatable;
            // Set on the right side alone, yet the merged left must come out case-sensitive: one
            // such operand is enough.
            right.m_caseSensitive = true;
            // The result is the left operand itself, as callers pass it.
            AEMetadataUtils::CoerceNullabilityAndSearchability(QR_OP_UNION, SQL_VARCHAR, true, &left, &right, &left);
            EXPECT_EQ(c.m_nullable, left.m_nullable);
            EXPECT_EQ(c.m_searchable, left.m_searchable);
            EXPECT_EQ(c.m_updatable, left.m_updatable);
            EXPECT_TRUE(left.m_caseSensitive);
            EXPECT_FALSE(left.m_autoUnique);
        }
    }

    TEST_F(AEMetadataUtilsTest, Collations)
    {
        const SharedPtr<DSI::ICollation> first(new NamedCollation(u"first"));
        const SharedPtr<DSI::ICollation> second(new NamedCollation(u"second"));
        // Equal to the first collation by name but a different object. A row marked as the same
        // can therefore still show whether the result took the left pointer or the right one.
        const SharedPtr<DSI::ICollation> firstAgain(new NamedCollation(u"first"));
        struct Case
        {
            quarn_int32 m_c1, m_c2;
            bool m_same;
            quarn_int32 m_operator;
            quarn_int32 m_coercibility;  // -1: the collations are incompatible
            int m_collation;             // 1 left's, 2 right's, 0 unchanged
        };
        // In these rows coercibility 1 beats 0 and 2, and 2 beats 0; the winner supplies both the
        // collation and the coercibility. On a tie with the same collation the left one is taken.
        // Two different collations at 2 leave a union with coercibility 3 and no collation chosen,
        // but make a comparison fail. Two different ones at 1 fail even for a union. An operand
        // already at 3 passes 3 on through a union and makes a comparison fail, even when the
        // collations match.
        const Case cases[] = {
            {0, 0, false, QR_OP_UNION, 0, 1},         {0, 2, false, QR_OP_UNION, 2, 2},
            {2, 0, false, QR_OP_UNION, 2, 1},         {2, 2, true, QR_OP_UNION, 2, 1},
            {2, 2, false, QR_OP_UNION, 3, 0},         {2, 2, false, QR_OP_COMPARISON, -1, 0},
            {1, 1, true, QR_OP_COMPARISON, 1, 1},     {1, 1, false, QR_OP_UNION, -1, 0},
            {1, 2, false, QR_OP_COMPARISON, 1, 1},    {0, 1, false, QR_OP_COMPARISON, 1, 2},
            {3, 0, false, QR_OP_UNION, 3, 0},         {2, 3, true, QR_OP_COMPARISON, -1, 0},
            {3, 3, true, QR_OP_UNION, 3, 0},
        };
        // Put into the result before each call. Finding it there afterwards proves that the call
        // left the collation alone.
        const SharedPtr<DSI::ICollation> mine(new NamedCollation(u"mine"));
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.m_c1 << " " << c.m_c2 << " same " << c.m_same << " operator " << c.m_operator);
            DSI::DSIColumnMetadata left;
            DSI::DSIColumnMetadata right;
            DSI::DSIColumnMetadata result;
            left.m_collation = first;
            right.m_collation = c.m_same ? firstAgain : second;
            left.m_collatingCoercibility = c.m_c1;
            right.m_collatingCoercibility = c.m_c2;
            result.m_collation = mine;
            if (-1 == c.m_coercibility)
            {
                EXPECT_EQ("IncompatibleCollations", Narrow(SqlErrorKeyOf([&] {
                              AEMetadataUtils::CoerceCollationMetadata(c.m_operator, &left, &right, &result);
                          })));
                // After the error there is no merged result to check.
                continue;
            }
            AEMetadataUtils::CoerceCollationMetadata(c.m_operator, &left, &right, &result);
            EXPECT_EQ(c.m_coercibility, result.m_collatingCoercibility);
            // Compared by pointer and not by name, because the left and right collations of a
            // "same" row have equal names.
            const DSI::ICollation* expected = (1 == c.m_collation) ? left.m_collation.Get()
                                              : (2 == c.m_collation) ? right.m_collation.Get()
                                                                     : mine.Get();
            EXPECT_EQ(expected, result.m_collation.Get());
        }
        DSI::DSIColumnMetadata left;
        DSI::DSIColumnMetadata right;
        left.m_collation = first;
        // An operand without any collation is an argument error, distinct from the SQL error for
        // two collations that don't fit together.
        right.m_collation = SharedPtr<DSI::ICollation>();
        EXPECT_THROW(AEMetadataUtils::CoerceCollationMetadata(QR_OP_UNION, &left, &right, &left), QRInvalidArgumentException);
    }

    TEST_F(AEMetadataUtilsTest, ComparisonTypes)
    {
        // The two flags say whether a side is a literal. Metadata alone can't tell a literal from
        // a column, and the conversion rules differ between them.
        auto compared = [](const Support::AutoPtr<Support::SqlTypeMetadata>& in_left,
                           const Support::AutoPtr<Support::SqlTypeMetadata>& in_right, bool in_leftLiteral = false,
                           bool in_rightLiteral = false) {
            return AEMetadataUtils::CoerceTypeMetadataForComparison(in_left.Get(), in_right.Get(), in_leftLiteral,
                                                                     in_rightLiteral);
        };
        Support::AutoPtr<Support::SqlTypeMetadata> day5 = Type(SQL_INTERVAL_DAY, 5);
        Support::AutoPtr<Support::SqlTypeMetadata> dayToHour7 = Type(SQL_INTERVAL_DAY_TO_HOUR, 7);
        Support::AutoPtr<Support::SqlTypeMetadata> hour3 = Type(SQL_INTERVAL_HOUR, 3);
        Support::AutoPtr<Support::SqlTypeMetadata> text = Type(SQL_VARCHAR, 20);
        // The compared interval type has to cover the fields of both sides, so DAY beside DAY TO
        // HOUR becomes DAY TO HOUR, with the larger leading precision, 7.
        Support::AutoPtr<Support::SqlTypeMetadata> result = compared(day5, dayToHour7);
        EXPECT_EQ(SQL_INTERVAL_DAY_TO_HOUR, result->GetSqlType());
        EXPECT_EQ(7u, result->GetLengthOrIntervalPrecision());
        // A comparison may need more leading precision than either side has: DAY(5) beside HOUR(3)
        // gives 9. A set operation differs, since DAY(2) beside HOUR(6) stays at 6 in
        // SetOperationTypes.
        EXPECT_EQ(9u, compared(day5, hour3)->GetLengthOrIntervalPrecision());

        // A character literal takes the other side's type; a column does only
        // where the lookup pairs them.
        EXPECT_EQ(SQL_INTERVAL_DAY, compared(day5, text, false, true)->GetSqlType());
        EXPECT_EQ(SQL_INTERVAL_DAY, compared(text, day5)->GetSqlType());
        // Without a literal the order of the sides counts: text on the left of an interval is
        // paired, an interval on the left of text is not.
        EXPECT_EQ("IncompatibleBinaryOperandTypes", Narrow(SqlErrorKeyOf([&] { compared(day5, text); })));
        Support::AutoPtr<Support::SqlTypeMetadata> guid = Type(SQL_GUID);
        EXPECT_EQ(SQL_GUID, compared(text, guid, true, false)->GetSqlType());

        Support::AutoPtr<Support::SqlTypeMetadata> binary = Type(SQL_VARBINARY, 4);
        // The literal rule stops at binary: a character literal does not take the binary type, and
        // the error has its own key.
        EXPECT_EQ("CompareBinaryTypesNotSupported", Narrow(SqlErrorKeyOf([&] { compared(binary, text, false, true); })));

        // Text compared with a time or timestamp converts to it as it is:
        // the text's size (a parameter's column size) is no fraction.
        for (const quarn_uint32 size : {19u, 23u, 4000u})
        {
            // The size goes into the precision as well as the length, so if either leaked into the
            // result, the checks for precision 3 and length 23 would show it.
            Support::AutoPtr<Support::SqlTypeMetadata> parameter = Type(SQL_VARCHAR, size, static_cast<quarn_int16>(size));
            // The length includes the fraction: 19 characters up to the seconds, the point and 3
            // digits make 23. The time below has 8 + 1 + 9 = 18.
            Support::AutoPtr<Support::SqlTypeMetadata> stamp = Type(SQL_TYPE_TIMESTAMP, 23, 3);
            result = compared(stamp, parameter, false, true);
            EXPECT_EQ(SQL_TYPE_TIMESTAMP, result->GetSqlType()) << size;
            EXPECT_EQ(3, result->GetPrecision()) << size;
            EXPECT_EQ(23u, result->GetLengthOrIntervalPrecision()) << size;
            Support::AutoPtr<Support::SqlTypeMetadata> time = Type(SQL_TYPE_TIME, 18, 9);
            // The text is now on the left, so both operand orders are covered.
            result = compared(parameter, time, true, false);
            EXPECT_EQ(SQL_TYPE_TIME, result->GetSqlType()) << size;
            EXPECT_EQ(9, result->GetPrecision()) << size;
        }

        // Decimal precision and scale from the larger operand, capped.
        Support::AutoPtr<Support::SqlTypeMetadata> wide = Type(SQL_DECIMAL, 0, 30, 10);
        Support::AutoPtr<Support::SqlTypeMetadata> narrow = Type(SQL_DECIMAL, 0, 8, 6);
        // The wide side has 20 integer digits and scale 10, the narrow one 2 and 6. The larger of
        // each, 20 + 10, gives precision 30.
        result = compared(wide, narrow);
        EXPECT_EQ(30, result->GetPrecision());
        EXPECT_EQ(10, result->GetScale());

        // Integers are unsigned only when both are.
        Support::AutoPtr<Support::SqlTypeMetadata> signedInt = Type(SQL_INTEGER);
        Support::AutoPtr<Support::SqlTypeMetadata> unsignedInt = Type(SQL_INTEGER, 0, 0, 0, true);
        EXPECT_FALSE(compared(signedInt, signedInt)->IsUnsigned());
        EXPECT_TRUE(compared(unsignedInt, unsignedInt)->IsUnsigned());
        // Neither 32-bit type holds both -1 and 4294967295, so a mixed pair widens to BIGINT.
        EXPECT_EQ(SQL_BIGINT, compared(signedInt, unsignedInt)->GetSqlType());

        // The value form reads the literal kind from the node.
        SharedPtr<AEValueExpr> literal = Value<AELiteral>(PS_LITERAL_CHAR_STR, quarn_wstring(u"1"), false, false);
        TestValue column;
        // Detach() gives up the temporary's ownership; otherwise the metadata would be deleted at
        // the end of this statement while the column still pointed to it.
        column.SetType(Type(SQL_INTERVAL_DAY, 5).Detach());
        EXPECT_EQ(SQL_INTERVAL_DAY, AEMetadataUtils::CoerceTypeMetadataForComparison(&column, literal.Get())->GetSqlType());
    }

    TEST_F(AEMetadataUtilsTest, ExactComparedTypes)
    {
        // Exact values compare by value: the compared type holds the integer
        // digits and the scale of every side, and text against an integer or
        // an exact number keeps the digits it writes. 0 for the type: the
        // compared type stays as it was worked out.
        struct Case
        {
            quarn_int16 m_left;
            quarn_int16 m_leftPrecision, m_leftScale;
            const char16_t* m_literal;  // the right side, a character literal; null: m_right
            quarn_int16 m_right;
            quarn_int16 m_rightPrecision, m_rightScale;
            quarn_int16 m_type, m_precision, m_scale;
        };
        // The precision is the larger integer part plus the larger scale. INTEGER counts as 10
        // digits, so beside NUMERIC(22,21) it gives 10 + 21 = 31; BIGINT counts as 19. A literal
        // is measured by its value: " 2.500 " and "25e-1" both need one fractional digit, giving
        // (11,1). "2.0" and "20e-1" are whole numbers that fit, so nothing changes, whereas
        // "99999999999" has 11 digits and outgrows INTEGER. DOUBLE is approximate and stays out of
        // this. The 38-digit cap does not apply here, as 10 + 64 = 74 shows.
        const Case cases[] = {
            {SQL_INTEGER, 0, 0, nullptr, SQL_NUMERIC, 22, 21, SQL_DECIMAL, 31, 21},
            {SQL_BIGINT, 0, 0, nullptr, SQL_DECIMAL, 5, 2, SQL_DECIMAL, 21, 2},
            {SQL_DECIMAL, 30, 10, nullptr, SQL_DECIMAL, 8, 6, SQL_DECIMAL, 30, 10},
            {SQL_SMALLINT, 0, 0, nullptr, SQL_INTEGER, 0, 0, 0, 0, 0},
            {SQL_DOUBLE, 0, 0, nullptr, SQL_NUMERIC, 22, 21, 0, 0, 0},
            {SQL_INTEGER, 0, 0, u"2.5", 0, 0, 0, SQL_DECIMAL, 11, 1},
            {SQL_INTEGER, 0, 0, u" 2.500 ", 0, 0, 0, SQL_DECIMAL, 11, 1},
            {SQL_INTEGER, 0, 0, u"25e-1", 0, 0, 0, SQL_DECIMAL, 11, 1},
            {SQL_BIGINT, 0, 0, u"2.0000000000000000001", 0, 0, 0, SQL_DECIMAL, 38, 19},
            {SQL_INTEGER, 0, 0, u"99999999999", 0, 0, 0, SQL_DECIMAL, 11, 0},
            {SQL_INTEGER, 0, 0, u"2.0", 0, 0, 0, 0, 0, 0},
            {SQL_INTEGER, 0, 0, u"20e-1", 0, 0, 0, 0, 0, 0},
            {SQL_INTEGER, 0, 0, u"abc", 0, 0, 0, 0, 0, 0},
            // A boolean compares with text as it always did.
            {SQL_BIT, 0, 0, u"1.5", 0, 0, 0, 0, 0, 0},
            {SQL_DECIMAL, 5, 1, u"2.55", 0, 0, 0, SQL_DECIMAL, 6, 2},
            // Text known only row by row keeps 64 digits after the point.
            {SQL_INTEGER, 0, 0, nullptr, SQL_VARCHAR, 0, 0, SQL_DECIMAL, 74, 64},
        };
        for (const Case& c : cases)
        {
            TestValue left;
            left.SetType(Type(c.m_left, 0, c.m_leftPrecision, c.m_leftScale).Detach());
            // Declared outside the branch so that the literal outlives it; the raw pointer chosen
            // below refers to this node or to the column.
            SharedPtr<AEValueExpr> literal;
            TestValue column;
            AEValueExpr* right = &column;
            if (nullptr != c.m_literal)
            {
                literal = Value<AELiteral>(PS_LITERAL_CHAR_STR, quarn_wstring(c.m_literal), false, false);
                right = literal.Get();
            }
            else
            {
                // The length of 20 gives the VARCHAR row a width; the numeric rows are checked on
                // type, precision and scale.
                column.SetType(Type(c.m_right, 20, c.m_rightPrecision, c.m_rightScale).Detach());
            }
            // The row number, found by pointer distance. It works because the loop variable is a
            // reference into the array; a copy would break it.
            const std::string what = "case " + std::to_string(&c - cases);
            // The metadata form knows that the right side is a literal but can't see its text, so
            // it yields the type before any adjustment for the digits written. Rows with type 0
            // expect the node form to agree with it.
            Support::AutoPtr<Support::SqlTypeMetadata> before = AEMetadataUtils::CoerceTypeMetadataForComparison(
                left.GetMetadata(), right->GetMetadata(), false, nullptr != c.m_literal);
            Support::AutoPtr<Support::SqlTypeMetadata> result = AEMetadataUtils::CoerceTypeMetadataForComparison(&left, right);
            if (0 == c.m_type)
            {
                EXPECT_EQ(before->GetSqlType(), result->GetSqlType()) << what;
                EXPECT_EQ(before->GetPrecision(), result->GetPrecision()) << what;
                EXPECT_EQ(before->GetScale(), result->GetScale()) << what;
                continue;
            }
            EXPECT_EQ(c.m_type, result->GetSqlType()) << what;
            EXPECT_EQ(c.m_precision, result->GetPrecision()) << what;
            EXPECT_EQ(c.m_scale, result->GetScale()) << what;
        }
    }

    TEST_F(AEMetadataUtilsTest, SetOperationTypes)
    {
        // Works on metadata alone and returns a separate object, so callers may pass temporaries
        // and keep the result after they are gone.
        auto setType = [](const Support::AutoPtr<Support::SqlTypeMetadata>& in_left,
                          const Support::AutoPtr<Support::SqlTypeMetadata>& in_right) {
            return AEMetadataUtils::CoerceTypeMetadataSetOp(in_left.Get(), in_right.Get(), AE_LTC_UNION);
        };
        Support::AutoPtr<Support::SqlTypeMetadata> varchar200 = Type(SQL_VARCHAR, 200);
        Support::AutoPtr<Support::SqlTypeMetadata> varchar100 = Type(SQL_VARCHAR, 100);
        Support::AutoPtr<Support::SqlTypeMetadata> result = setType(varchar200, varchar100);
        EXPECT_EQ(SQL_VARCHAR, result->GetSqlType());
        EXPECT_EQ(200u, result->GetLengthOrIntervalPrecision());
        // A long enough result moves to the LONG type: 300 characters do, while the 200 above stay
        // VARCHAR. One wide side makes the result wide, as the next check shows.
        EXPECT_EQ(SQL_LONGVARCHAR, setType(Type(SQL_VARCHAR, 300), Type(SQL_CHAR, 10))->GetSqlType());
        EXPECT_EQ(SQL_WLONGVARCHAR, setType(Type(SQL_WCHAR, 300), Type(SQL_CHAR, 10))->GetSqlType());

        // The integer parts are 10 and 4 digits and the larger scale is 4, so the precision is 10
        // + 4 = 14. The length field is separate and stays at 12, so it must not be read as the
        // precision.
        result = setType(Type(SQL_NUMERIC, 0, 12, 2), Type(SQL_NUMERIC, 0, 8, 4));
        EXPECT_EQ(SQL_NUMERIC, result->GetSqlType());
        EXPECT_EQ(12u, result->GetLengthOrIntervalPrecision());
        EXPECT_EQ(14, result->GetPrecision());
        EXPECT_EQ(4, result->GetScale());

        // Unsigned BIGINT holds 20 digits, signed 19.
        EXPECT_EQ(19u, setType(Type(SQL_BIGINT), Type(SQL_BIGINT))->GetLengthOrIntervalPrecision());
        EXPECT_EQ(20u, setType(Type(SQL_BIGINT, 0, 0, 0, true), Type(SQL_BIGINT, 0, 0, 0, true))->GetLengthOrIntervalPrecision());
        // A COUNT (an unsigned BIGINT) beside a signed BIGINT is a signed BIGINT.
        result = setType(Type(SQL_BIGINT), Type(SQL_BIGINT, 0, 0, 0, true));
        EXPECT_EQ(SQL_BIGINT, result->GetSqlType());
        EXPECT_EQ(19u, result->GetLengthOrIntervalPrecision());
        EXPECT_FALSE(result->IsUnsigned());

        result = setType(Type(SQL_INTERVAL_DAY, 2), Type(SQL_INTERVAL_HOUR, 6));
        EXPECT_EQ(SQL_INTERVAL_DAY_TO_HOUR, result->GetSqlType());
        EXPECT_EQ(6u, result->GetLengthOrIntervalPrecision());
        EXPECT_EQ(34u, result->GetOctetLength());

        // Times and timestamps keep the finer fractional seconds, so that
        // no value of either side loses its fraction.
        for (const quarn_int16 type : {SQL_TYPE_TIME, SQL_TYPE_TIMESTAMP})
        {
            result = setType(Type(type, 0, 9), Type(type, 0, 3));
            EXPECT_EQ(type, result->GetSqlType());
            EXPECT_EQ(9, result->GetPrecision()) << type;
            // Type() skips a zero precision, so the left side keeps the factory's default. The
            // finer side is now on the right, which shows that the result does not simply follow
            // the left operand.
            EXPECT_EQ(9, setType(Type(type, 0, 0), Type(type, 0, 9))->GetPrecision()) << type;
        }

        // A date and a time have no fields in common, so there is no type that could hold both.
        EXPECT_EQ("IncompatibleBinaryOperandTypes", Narrow(SqlErrorKeyOf([&] { setType(Type(SQL_TYPE_DATE), Type(SQL_TYPE_TIME)); })));
        // The two types would combine under a union; it is the node kind, not a set operation,
        // that is refused.
        EXPECT_THROW(AEMetadataUtils::CoerceTypeMetadataSetOp(varchar200.Get(), varchar100.Get(), AE_LTC_BINARY_PLUS),
                     QRInvalidArgumentException);
    }
}
}
