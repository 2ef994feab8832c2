// Binary arithmetic: result types, precision and scale rules and their caps,
// NULL operands, literal retyping, long concatenations, date-time and interval
// arithmetic, the data engine's own types, refreshes and equivalence; unary
// minus.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "Support/AutoPtr.h"

namespace ArithmeticTests
{
    using namespace QuarnAETreeTest;
    using QuarnAEBuilderTest::KeyOf;

    inline SharedPtr<AEValueExpr> Of(quarn_int16 in_type, quarn_int16 in_precision = 0, quarn_int16 in_scale = 0,
                                     quarn_uint32 in_length = 0, TestValue** out_node = nullptr)
    {
        TestValue* node = nullptr;
        SharedPtr<AEValueExpr> value = Typed(in_type, &node, in_length);
        if (0 != in_precision)
        {
            node->GetMetadata()->SetPrecision(in_precision);
            node->GetMetadata()->SetScale(in_scale);
        }
        if (0 != in_length)
        {
            node->Description().m_columnLength = in_length;
        }
        if (nullptr != out_node)
        {
            *out_node = node;
        }
        return value;
    }

    /// Records which arithmetic hook was asked; answers with in_type when not 0.
    class RecordingHandler : public ICoercionHandler
    {
    public:
        explicit RecordingHandler(quarn_int16 in_type = 0) : m_type(in_type) {}

        TypePtr CoerceBinaryPlusType(const Type*, const Type*, quarn_uint32, quarn_uint32) override { return Answer("plus"); }
        TypePtr CoerceBinaryMinusType(const Type*, const Type*, quarn_uint32, quarn_uint32) override { return Answer("minus"); }
        TypePtr CoerceMultiplyType(const Type*, const Type*, quarn_uint32, quarn_uint32) override { return Answer("multiply"); }
        TypePtr CoerceDivideType(const Type*, const Type*, quarn_uint32, quarn_uint32) override { return Answer("divide"); }
        void CoerceMultiplyColumnMetadata(const Column*, const Column*, Column* io_result) override
        {
            m_calls.push_back("multiply columns");
            io_result->m_label = quarn_wstring(u"set by the handler");
        }

        std::vector<std::string> m_calls;

    private:
        TypePtr Answer(const char* in_hook)
        {
            m_calls.push_back(in_hook);
            return (0 == m_type) ? TypePtr() : TypePtr(NewType(m_type));
        }

        quarn_int16 m_type;
    };

    class ArithmeticTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_types;
        ICoercionHandler m_standard;
    };

    struct DecimalCase
    {
        const char* m_operation;
        quarn_int16 m_p1, m_s1, m_p2, m_s2;
        quarn_int16 m_precision, m_scale;
    };
}
using namespace ArithmeticTests;

TEST_F(ArithmeticTest, ExactNumericResultsFollowThePrecisionAndScaleRulesWithTheirCaps)
{
    const DecimalCase cases[] = {
        {"+", 10, 2, 5, 4, 13, 4},
        {"-", 10, 2, 5, 4, 13, 4},
        {"*", 10, 2, 5, 4, 16, 6},
        {"/", 10, 2, 5, 4, 20, 8},
        // No result is wider than 38 digits, the precision SQLGetTypeInfo gives.
        {"*", 100, 0, 100, 0, 38, 0},
        {"+", 38, 10, 38, 10, 38, 10},   // d + d
        {"*", 38, 10, 38, 10, 38, 6},    // d * d
        {"+", 38, 10, 1, 0, 38, 10},     // c_decimal + 1
        {"/", 38, 10, 38, 5, 38, 6},
        {"/", 10, 2, 1, 0, 14, 6},
    };
    for (const DecimalCase& c : cases)
    {
        SharedPtr<AEValueExpr> l = Of(3, c.m_p1, c.m_s1);
        SharedPtr<AEValueExpr> r = Of(3, c.m_p2, c.m_s2);
        Quarn::Support::AutoPtr<AEBinaryValueExpr> node;
        switch (c.m_operation[0])
        {
            case '+': node.Reset(new AEAdd(&m_standard, l, r)); break;
            case '-': node.Reset(new AESubtract(&m_standard, l, r)); break;
            case '*': node.Reset(new AEMultiply(&m_standard, l, r)); break;
            default: node.Reset(new AEDivide(&m_standard, l, r)); break;
        }
        const std::string what = std::string(c.m_operation) + " " + std::to_string(c.m_p1) + "," + std::to_string(c.m_s1);
        EXPECT_EQ(3, node->GetMetadata()->GetSqlType()) << what;
        EXPECT_EQ(c.m_precision, node->GetMetadata()->GetPrecision()) << what;
        EXPECT_EQ(c.m_scale, node->GetMetadata()->GetScale()) << what;
        EXPECT_EQ(static_cast<quarn_uint32>(c.m_precision), node->GetMetadata()->GetLengthOrIntervalPrecision()) << what;
        EXPECT_EQ(static_cast<quarn_uint32>(c.m_precision), node->GetColumnMetadata()->m_columnLength) << what;
        EXPECT_TRUE(node->ShouldConvertOperands()) << what;
    }
    EXPECT_EQ("IncompatibleBinaryOperandTypes", KeyOf([&] { AEMultiply(&m_standard, Of(91), Of(91)); }));
}

TEST_F(ArithmeticTest, NullTakesTheOtherOperandsTypeAndMarksTheResult)
{
    TestValue* column = nullptr;
    SharedPtr<AEValueExpr> integer = Of(4, 0, 0, 0, &column);
    column->Description().m_name = quarn_wstring(u"c");
    column->Description().m_nullable = 0;
    AEAdd sum(&m_standard, SharedPtr<AEValueExpr>(new AENull()), integer);
    EXPECT_TRUE(sum.IsNullValue());
    EXPECT_EQ(4, sum.GetMetadata()->GetSqlType());
    EXPECT_NE(integer->GetMetadata(), sum.GetMetadata()) << "a copy of the column's type";
    EXPECT_TRUE(sum.GetColumnMetadata()->m_unnamed);
    EXPECT_TRUE(sum.GetColumnMetadata()->m_name.IsNull());
    EXPECT_EQ(1, sum.GetColumnMetadata()->m_nullable) << "NULL is all it gives, whatever the column (SQL_NULLABLE)";

    SharedPtr<AEValueExpr> right(new AENull());
    AESubtract nulls(&m_standard, SharedPtr<AEValueExpr>(new AENull()), right);
    EXPECT_EQ(-8, nulls.GetMetadata()->GetSqlType());
}

TEST_F(ArithmeticTest, ANumericLiteralTakesTheOtherOperandsType)
{
    SharedPtr<AEValueExpr> fraction(new AELiteral(PS_LITERAL_DECNUM, quarn_wstring(u"1.5"), true, false));
    AEAdd toInteger(&m_standard, Of(4), fraction);
    EXPECT_EQ(toInteger.GetMetadata()->GetSqlType(), fraction->GetMetadata()->GetSqlType())
        << "retyped to the looked-up result";

    SharedPtr<AEValueExpr> one(new AELiteral(PS_LITERAL_USINT, quarn_wstring(u"1"), true, false));
    AEAdd toDecimal(&m_standard, one, Of(3, 12, 3));
    EXPECT_EQ(3, one->GetMetadata()->GetSqlType()) << "an exact column's type wins";
}

TEST_F(ArithmeticTest, ConcatenationsBeyond4096CharactersBecomeLongStrings)
{
    AEAdd exact(&m_standard, Of(12, 0, 0, 2048), Of(12, 0, 0, 2048));
    EXPECT_EQ(12, exact.GetMetadata()->GetSqlType());
    EXPECT_EQ(4096u, exact.GetMetadata()->GetLengthOrIntervalPrecision());
    AEAdd longer(&m_standard, Of(12, 0, 0, 2048), Of(12, 0, 0, 2049));
    EXPECT_EQ(-1, longer.GetMetadata()->GetSqlType());
    EXPECT_EQ(4097u, longer.GetMetadata()->GetLengthOrIntervalPrecision());
    AEAdd wide(&m_standard, Of(-9, 0, 0, 4000), Of(-9, 0, 0, 100));
    EXPECT_EQ(-10, wide.GetMetadata()->GetSqlType());
}

TEST_F(ArithmeticTest, DateTimeAndIntervalArithmeticKeepTheOperandsTypes)
{
    SharedPtr<AEValueExpr> stamp = Of(93, 3, 0);
    AEAdd later(&m_standard, stamp, Of(103));
    EXPECT_FALSE(later.ShouldConvertOperands());
    EXPECT_EQ(93, later.GetMetadata()->GetSqlType());
    EXPECT_EQ(3, later.GetMetadata()->GetPrecision());
    EXPECT_EQ(0, later.GetMetadata()->GetScale());

    TestValue* interval = nullptr;
    SharedPtr<AEValueExpr> days = Of(103, 0, 0, 0, &interval);
    interval->GetMetadata()->SetPrecision(5);
    AEMultiply twice(&m_standard, days, Of(4));
    EXPECT_FALSE(twice.ShouldConvertOperands());
    EXPECT_EQ(103, twice.GetMetadata()->GetSqlType());
    EXPECT_EQ(9u, twice.GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ(5, twice.GetMetadata()->GetPrecision());
}

TEST_F(ArithmeticTest, TheDataEnginesHookDecidesByOperation)
{
    RecordingHandler custom(8);
    AEAdd sum(&custom, Of(3, 10, 2), Of(3, 5, 4));
    EXPECT_EQ(8, sum.GetMetadata()->GetSqlType()) << "used unchanged";

    RecordingHandler recorder;
    AEMultiply product(&recorder, Of(4), Of(4));
    AEDivide quotient(&recorder, Of(4), Of(4));
    EXPECT_EQ((std::vector<std::string>{"multiply", "multiply columns", "divide"}), recorder.m_calls);
    EXPECT_EQ("set by the handler", Narrow(product.GetColumnMetadata()->m_label));
}

TEST_F(ArithmeticTest, ARefreshRecomputesWhenAnOperandsTypeChanged)
{
    TestValue* parameter = nullptr;
    SharedPtr<AEValueExpr> marker = Of(3, 5, 2, 0, &parameter);
    AEAdd sum(&m_standard, marker, Of(3, 10, 2));
    const Support::SqlTypeMetadata* before = sum.GetMetadata();
    sum.UpdateMetadata(nullptr);
    EXPECT_EQ(before, sum.GetMetadata()) << "nothing changed, nothing recomputed";

    // The marker's DECIMAL becomes DECIMAL(20,6): same SQL type, new precision.
    parameter->GetMetadata()->SetPrecision(20);
    parameter->GetMetadata()->SetScale(6);
    sum.UpdateMetadata(nullptr);
    EXPECT_EQ(21, sum.GetMetadata()->GetPrecision());
    EXPECT_EQ(6, sum.GetMetadata()->GetScale());
}

TEST_F(ArithmeticTest, AdditionAndMultiplicationCommuteExceptForConcatenation)
{
    TestValue* a = nullptr;
    TestValue* b = nullptr;
    SharedPtr<AEValueExpr> x = Of(4, 0, 0, 0, &a);
    SharedPtr<AEValueExpr> y = Of(4, 0, 0, 0, &b);
    a->m_tag = 1;
    b->m_tag = 2;
    auto clone = [](const SharedPtr<AEValueExpr>& in_value) { return SharedPtr<AEValueExpr>(in_value->Clone()); };
    std::vector<SharedPtr<AEValueExpr>> kept;
    auto keep = [&](AEValueExpr* in_node) {
        kept.emplace_back(in_node);
        return in_node;
    };

    EXPECT_TRUE(AEAdd(&m_standard, x, y).IsEquivalent(keep(new AEAdd(&m_standard, clone(y), clone(x)))));
    EXPECT_TRUE(AEMultiply(&m_standard, clone(x), clone(y)).IsEquivalent(keep(new AEMultiply(&m_standard, clone(y), clone(x)))));
    EXPECT_FALSE(AESubtract(&m_standard, clone(x), clone(y)).IsEquivalent(keep(new AESubtract(&m_standard, clone(y), clone(x)))));
    EXPECT_FALSE(AEDivide(&m_standard, clone(x), clone(y)).IsEquivalent(keep(new AEDivide(&m_standard, clone(y), clone(x)))));
    EXPECT_FALSE(AEAdd(&m_standard, clone(x), clone(y)).IsEquivalent(keep(new AESubtract(&m_standard, clone(x), clone(y)))));

    TestValue* s = nullptr;
    TestValue* t = nullptr;
    SharedPtr<AEValueExpr> first = Of(12, 0, 0, 5, &s);
    SharedPtr<AEValueExpr> second = Of(12, 0, 0, 5, &t);
    s->m_tag = 1;
    t->m_tag = 2;
    AEAdd ab(&m_standard, first, second);
    Quarn::Support::AutoPtr<AEAdd> ba(new AEAdd(&m_standard, clone(second), clone(first)));
    Quarn::Support::AutoPtr<AEAdd> same(ab.Clone());
    EXPECT_FALSE(ab.IsEquivalent(ba.Get())) << "'a' || 'b' is not 'b' || 'a'";
    EXPECT_TRUE(ab.IsEquivalent(same.Get()));
}

TEST_F(ArithmeticTest, NegationAnswersWithItsOperand)
{
    TestValue* column = nullptr;
    SharedPtr<AEValueExpr> integer = Of(4, 0, 0, 0, &column);
    column->Description().m_nullable = 0;
    AENegate minus(integer);
    EXPECT_EQ(integer->GetMetadata(), minus.GetMetadata());
    EXPECT_EQ(0, minus.IsNullable());
    SharedPtr<AEValueExpr> old = minus.ReplaceOperand(Of(8));
    EXPECT_EQ(8, minus.GetMetadata()->GetSqlType());
    EXPECT_EQ(integer.Get(), old.Get());
    EXPECT_EQ("InvalidArgument", KeyOf([] { AENegate none{SharedPtr<AEValueExpr>()}; }));
}
