// Quantified comparisons with their coercion and hooks, interval literals
// with their types, sizes and log texts, and the CAST node's format.
#include "AETreeTestSupport.h"

#include <sqlext.h>

#include "SQLEngine/AETree/Value/AECastFn.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/Core/ICoercionHandler.h"
#include "Support/AutoPtr.h"

namespace QuarnAETreeTest
{
namespace
{
    // Checks the type a quantified comparison settles on, then interval literals, then the format
    // of a CAST node. The Qc helpers build the two sides of a comparison: a one-value list on the
    // left, and on the right a sub-query over a projection. The comparison works out its metadata
    // while it is constructed, asking a coercion handler first if the context has one, so a
    // handler must be set before the node is built. The later tests need no context: an interval
    // literal derives type and size from its constructor arguments, and a CAST node is compared
    // and logged by its format.
    class AEQuantifiedAndIntervalTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_factory;
        FakeContext m_context;
    };

    /// A typed value, unsigned when asked, with a length for character types.
    SharedPtr<AEValueExpr> QcValue(quarn_int16 in_type, bool in_unsigned = false, quarn_uint32 in_length = 0)
    {
        TestValue* node = nullptr;
        // Typed() also hands out the bare node, which is needed to change the sign and the column
        // description. The SharedPtr remains the owner.
        SharedPtr<AEValueExpr> value = Typed(in_type, &node, in_length);
        node->GetMetadata()->SetUnsigned(in_unsigned);
        node->Description().m_nullable = 0;
        return value;
    }

    /// (SELECT v1, v2 ... FROM t) as the sub-query of a predicate.
    Support::AutoPtr<AERelationalExpr> QcSubQuery(std::vector<SharedPtr<AEValueExpr>> in_columns)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        for (SharedPtr<AEValueExpr>& column : in_columns)
        {
            list->AddNode(column);
        }
        // The table only serves as input; the columns of the sub-query are the given values.
        Support::AutoPtr<AERelationalExpr> query(new AEProject(TableRef({u"a"}), std::move(list)));
        return Support::AutoPtr<AERelationalExpr>(
            new AESubQuery(std::move(query), quarn_wstring(u""), false, AESubQuery::PREDICATE_CLAUSE));
    }

    Support::AutoPtr<AEValueList> QcLeft(SharedPtr<AEValueExpr> in_value)
    {
        Support::AutoPtr<AEValueList> list(new AEValueList());
        list->AddNode(in_value);
        return list;
    }

    TEST_F(AEQuantifiedAndIntervalTest, ComparesInTheMatrixTypeSignedUnlessBothSidesAreUnsigned)
    {
        AEQuantifiedComparison mixed(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ANY, QcLeft(QcValue(SQL_INTEGER)),
                                     QcSubQuery({QcValue(SQL_SMALLINT, true)}));
        // The expected type is read from the lookup table with the same operands, so the test
        // follows the matrix instead of repeating one of its entries.
        const quarn_int16 expected = AESqlTypesLookupTable::GetEntry(AE_LTC_BOOLEAN_OP, SQL_INTEGER, false, SQL_SMALLINT, true);
        EXPECT_EQ(expected, mixed.GetMetadata()->GetSqlType());
        // Only the right side is unsigned, which is not enough to make the comparison unsigned.
        EXPECT_FALSE(mixed.GetMetadata()->IsUnsigned());
        EXPECT_TRUE(mixed.IsPredicate());

        // The type is the same on both sides here, so the sign is the point: both are unsigned and
        // the result stays unsigned.
        AEQuantifiedComparison unsignedPair(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ALL, QcLeft(QcValue(SQL_INTEGER, true)),
                                            QcSubQuery({QcValue(SQL_INTEGER, true)}));
        EXPECT_EQ(SQL_INTEGER, unsignedPair.GetMetadata()->GetSqlType());
        EXPECT_TRUE(unsignedPair.GetMetadata()->IsUnsigned());

        // Character types compare in the longer length of both sides.
        AEQuantifiedComparison text(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ANY, QcLeft(QcValue(SQL_VARCHAR, false, 10)),
                                    QcSubQuery({QcValue(SQL_VARCHAR, false, 30)}));
        EXPECT_EQ(SQL_VARCHAR, text.GetMetadata()->GetSqlType());
        // Lengths 10 and 30 give 30, and the column metadata has to agree with the type metadata.
        EXPECT_EQ(30u, text.GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(30u, text.GetColumnMetadata()->m_columnLength);
    }

    TEST_F(AEQuantifiedAndIntervalTest, CharacterLiteralTakesTheColumnsType)
    {
        SharedPtr<AEValueExpr> literal(new AELiteral(PS_LITERAL_CHAR_STR, quarn_wstring(u"2020-01-02"), false, false));
        AEQuantifiedComparison node(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ANY, QcLeft(literal),
                                    QcSubQuery({QcValue(SQL_TYPE_DATE)}));
        // The literal's own character type gives way, so the comparison is made as dates and not
        // as text.
        EXPECT_EQ(SQL_TYPE_DATE, node.GetMetadata()->GetSqlType());
    }

    TEST_F(AEQuantifiedAndIntervalTest, RefusedOperands)
    {
        // Two binary sides of equal length are refused as well, so this is not about a mismatch.
        EXPECT_EQ(quarn_wstring(u"CompareBinaryTypesNotSupported"), SqlErrorKeyOf([&] {
                      AEQuantifiedComparison(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ANY, QcLeft(QcValue(SQL_VARBINARY, false, 8)),
                                             QcSubQuery({QcValue(SQL_VARBINARY, false, 8)}));
                  }));
        // One binary side is enough, here the one in the sub-query.
        EXPECT_EQ(quarn_wstring(u"CompareBinaryTypesNotSupported"), SqlErrorKeyOf([&] {
                      AEQuantifiedComparison(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ANY, QcLeft(QcValue(SQL_INTEGER)),
                                             QcSubQuery({QcValue(SQL_VARBINARY, false, 8)}));
                  }));
        // A query without columns.
        Support::AutoPtr<AERelationalExpr> empty(
            new AESubQuery(TableRef({}), quarn_wstring(u""), false, AESubQuery::PREDICATE_CLAUSE));
        // A sub-query without columns counts as a malformed tree, whereas a missing operand, as in
        // the next two checks, is an invalid argument.
        EXPECT_THROW(AEQuantifiedComparison(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ANY, QcLeft(QcValue(SQL_INTEGER)),
                                            std::move(empty)),
                     AEInvalidAetException);
        EXPECT_THROW(AEQuantifiedComparison(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ANY, Support::AutoPtr<AEValueList>(),
                                            QcSubQuery({QcValue(SQL_INTEGER)})),
                     QRInvalidArgumentException);
        EXPECT_THROW(AEQuantifiedComparison(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ANY, QcLeft(QcValue(SQL_INTEGER)),
                                            Support::AutoPtr<AERelationalExpr>()),
                     QRInvalidArgumentException);
    }

    TEST_F(AEQuantifiedAndIntervalTest, LogChildrenAndCopiesWithoutTheContext)
    {
        // Declared outside the block so that the node outlives the context it was built with.
        Support::AutoPtr<AEQuantifiedComparison> node;
        {
            FakeContext shortLived;
            // The context ends with the block. From here on reading, logging and cloning the node
            // must not go back to it.
            node.Reset(new AEQuantifiedComparison(&shortLived, QR_COMP_LT, QR_QUANTIFIER_ALL, QcLeft(QcValue(SQL_INTEGER)),
                                                  QcSubQuery({QcValue(SQL_BIGINT)})));
        }
        EXPECT_EQ(quarn_wstring(u"AEQuantifiedComparison: ") + QRGetStringForComparisonType(QR_COMP_LT), node->GetLogString());
        EXPECT_EQ(2u, node->GetChildCount());
        EXPECT_EQ(node->GetLeftOperand(), node->GetChild(0));
        EXPECT_EQ(node->GetRightOperand(), node->GetChild(1));
        EXPECT_THROW(node->GetChild(2), QRInvalidArgumentException);
        EXPECT_EQ(node.Get(), node->GetAsQuantifiedComparison());
        std::vector<AENode*> pointers;
        node->CollectChildPointers(pointers);
        // Both operands are collected, in child order.
        EXPECT_EQ(std::vector<AENode*>({node->GetLeftOperand(), node->GetRightOperand()}), pointers);

        // The context is gone: a copy is made from the node alone.
        node->SetPushedDown(true);
        Support::AutoPtr<AEQuantifiedComparison> copy(node->Clone());
        EXPECT_EQ(node->GetMetadata()->GetSqlType(), copy->GetMetadata()->GetSqlType());
        // Equal type but separate metadata objects, so changing one node's metadata leaves the
        // other alone.
        EXPECT_NE(node->GetMetadata(), copy->GetMetadata());
        EXPECT_TRUE(copy->IsPushedDown());
        EXPECT_EQ(QR_COMP_LT, copy->GetComparisonType());
        EXPECT_EQ(QR_QUANTIFIER_ALL, copy->GetQuantifier());
        EXPECT_NE(node->GetRightOperand(), copy->GetRightOperand());
        EXPECT_EQ(copy.Get(), copy->GetRightOperand()->GetParent());
        EXPECT_EQ(copy.Get(), copy->GetLeftOperand()->GetParent());
    }

    /// A data engine that compares every quantified comparison as DOUBLE and
    /// marks the comparison's column.
    class QcHandler : public ICoercionHandler
    {
    public:
        // Ignores both operands and returns a new type object, owned by the caller through the
        // TypePtr.
        TypePtr CoerceQuantifiedComparisonType(const Type*, const Type*, quarn_uint32, quarn_uint32) override
        {
            return TypePtr(NewType(SQL_DOUBLE));
        }
        void CoerceComparisonColumnMetadata(const Column*, const Column*, Column* io_result) override
        {
            // Just a mark the test can find again in the node's column metadata, as proof that
            // this second hook ran.
            io_result->m_searchable = 1;
        }
    };

    TEST_F(AEQuantifiedAndIntervalTest, DataEngineHooksComeFirst)
    {
        // The context takes ownership of the handler. It is a fixture member made anew for each
        // test, so the other comparisons stay without hooks.
        m_context.SetCoercionHandler(Support::MakeAutoPtr<QcHandler>());
        // Even a pair the engine would refuse: the data engine decides.
        AEQuantifiedComparison node(&m_context, QR_COMP_EQ, QR_QUANTIFIER_ANY, QcLeft(QcValue(SQL_VARBINARY, false, 4)),
                                    QcSubQuery({QcValue(SQL_INTEGER)}));
        // INTEGER against VARBINARY raises in the test of refused operands. Here DOUBLE can only
        // come from the handler, which was therefore asked before the pair was refused.
        EXPECT_EQ(SQL_DOUBLE, node.GetMetadata()->GetSqlType());
        EXPECT_EQ(1, node.GetColumnMetadata()->m_searchable);
    }

    struct IntervalCase
    {
        PSLiteralType m_type;
        quarn_int16 m_sqlType;
        // Digits allowed for the leading field; they count towards the expected column size.
        quarn_uint32 m_leading;
        // Digits after the decimal point of the seconds; with 0 the point is not counted either.
        quarn_int16 m_fraction;
        quarn_unsigned_native m_columnSize;
        const char16_t* m_kindText;
    };

    TEST_F(AEQuantifiedAndIntervalTest, IntervalLiteralTypesAndSizes)
    {
        // The size is the leading digits, plus 3 for each further field (separator and two
        // digits), plus 1 and the fraction digits if there are any. Year to month: 2 + 3 = 5.
        // Second with fraction 6: 2 + 1 + 6 = 9. Day to second with fraction 3: 2 + 3 * 3 + 1 + 3
        // = 15.
        const IntervalCase cases[] = {
            {PS_LITERAL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH, 2, 0, 5, u"Year-Month Interval"},
            {PS_LITERAL_INTERVAL_SECOND, SQL_INTERVAL_SECOND, 2, 6, 9, u"Second Interval"},
            {PS_LITERAL_INTERVAL_SECOND, SQL_INTERVAL_SECOND, 2, 0, 2, u"Second Interval"},
            {PS_LITERAL_INTERVAL_YEAR, SQL_INTERVAL_YEAR, 4, 0, 4, u"Year Interval"},
            {PS_LITERAL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE, 2, 0, 8, u"Day-Minute Interval"},
            {PS_LITERAL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND, 2, 3, 15, u"Day-Second Interval"},
            {PS_LITERAL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, 2, 0, 8, u"Hour-Second Interval"},
            {PS_LITERAL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND, 2, 2, 8, u"Minute-Second Interval"},
            {PS_LITERAL_INTERVAL_MONTH, SQL_INTERVAL_MONTH, 3, 0, 3, u"Month Interval"},
        };
        for (const IntervalCase& c : cases)
        {
            // Names the case in a failure message, since all of them run through the same checks.
            SCOPED_TRACE(::testing::Message() << "literal type " << c.m_type << " fraction " << c.m_fraction);
            // The same text serves every kind, so neither type nor size can depend on it.
            AEIntervalLiteral literal(c.m_type, quarn_wstring(u"3-2"), c.m_leading, c.m_fraction);
            EXPECT_EQ(c.m_sqlType, literal.GetMetadata()->GetSqlType());
            EXPECT_EQ(c.m_columnSize, literal.GetColumnSize());
            EXPECT_EQ(quarn_wstring(u"AEIntervalLiteral: 3-2; ") + quarn_wstring(c.m_kindText), literal.GetLogString());
            EXPECT_EQ(0, literal.GetColumnMetadata()->m_collatingCoercibility);
        }
        // An empty text is refused even with a valid interval type, and a type that is not an
        // interval even with a text.
        EXPECT_THROW(AEIntervalLiteral(PS_LITERAL_INTERVAL_YEAR, quarn_wstring(u""), 2, 0), QRInvalidArgumentException);
        EXPECT_THROW(AEIntervalLiteral(PS_LITERAL_CHAR_STR, quarn_wstring(u"1"), 2, 0), QRInvalidArgumentException);
        EXPECT_THROW(AEIntervalLiteral::GetSqlTypeForLiteral(static_cast<PSLiteralType>(24)), QRInvalidArgumentException);
        // The text is not parsed here.
        AEIntervalLiteral malformed(PS_LITERAL_INTERVAL_YEAR_TO_MONTH, quarn_wstring(u"13-99"), 2, 0);
        // Thirteen years and 99 months come back exactly as written, so whoever uses the value has
        // to check the fields.
        EXPECT_EQ(quarn_wstring(u"13-99"), malformed.GetLiteralValue());
    }

    TEST_F(AEQuantifiedAndIntervalTest, IntervalLiteralsCompareAsWritten)
    {
        AEIntervalLiteral year(PS_LITERAL_INTERVAL_YEAR, quarn_wstring(u"1"), 2, 0);
        AEIntervalLiteral sameYear(PS_LITERAL_INTERVAL_YEAR, quarn_wstring(u"1"), 4, 0);
        AEIntervalLiteral paddedYear(PS_LITERAL_INTERVAL_YEAR, quarn_wstring(u"01"), 2, 0);
        AEIntervalLiteral month(PS_LITERAL_INTERVAL_MONTH, quarn_wstring(u"1"), 2, 0);
        AELiteral number(PS_LITERAL_USINT, quarn_wstring(u"1"), false, true);
        // Leading precisions 2 and 4 do not matter, only kind and text do. The padded "01" is
        // unequal although it stands for the same number of years.
        EXPECT_TRUE(year.IsEqual(&sameYear));
        EXPECT_FALSE(year.IsEqual(&paddedYear));
        EXPECT_FALSE(year.IsEqual(&month));
        // Same text, but a plain number literal is another kind of node.
        EXPECT_FALSE(year.IsEqual(&number));
        Support::AutoPtr<AEIntervalLiteral> copy(year.Clone());
        EXPECT_TRUE(copy->IsEqual(&year));
        EXPECT_NE(year.GetMetadata(), copy->GetMetadata());
        EXPECT_EQ(&year, year.GetAsIntervalLiteral());
    }

    Support::AutoPtr<AEScalarFn> QcCast(const quarn_wstring& in_format)
    {
        // No argument types, no arguments and no column metadata: two nodes made here can differ
        // only in their format.
        AESqlTypeMetadataList none;
        return Support::AutoPtr<AEScalarFn>(new AECastFn(
            quarn_wstring(u"CAST"), QR_FN_CAST, Support::AutoPtr<Support::SqlTypeMetadata>(NewType(SQL_VARCHAR)),
            Support::AutoPtr<DSI::DSIColumnMetadata>(), SharedPtr<AEValueList>(), none, in_format));
    }

    TEST_F(AEQuantifiedAndIntervalTest, CastFormatLogAndEquality)
    {
        // A default-constructed format and an empty one both log nothing after the prefix, yet the
        // comparison further down tells them apart.
        EXPECT_EQ(quarn_wstring(u"AECastFn: "), QcCast(quarn_wstring())->GetLogString());
        EXPECT_EQ(quarn_wstring(u"AECastFn: "), QcCast(quarn_wstring(u""))->GetLogString());
        // The format is printed in double quotes, and quotes inside it are doubled: say "hi"
        // becomes "say ""hi""".
        EXPECT_EQ(quarn_wstring(u"AECastFn: FORMAT: \"say \"\"hi\"\"\""),
                  QcCast(quarn_wstring(u"say \"hi\""))->GetLogString());
        // Formats compare with case, so yyyy and YYYY are different casts. Both nodes are
        // temporaries that live until the end of the statement, which keeps the pointer from Get()
        // valid during the call.
        EXPECT_FALSE(QcCast(quarn_wstring(u"yyyy"))->IsEqual(QcCast(quarn_wstring(u"YYYY")).Get()));
        EXPECT_TRUE(QcCast(quarn_wstring(u"YYYY"))->IsEqual(QcCast(quarn_wstring(u"YYYY")).Get()));
        EXPECT_FALSE(QcCast(quarn_wstring())->IsEqual(QcCast(quarn_wstring(u"")).Get()));
        EXPECT_TRUE(QcCast(quarn_wstring())->IsEqual(QcCast(quarn_wstring()).Get()));
    }
}
}
