// Value expressions, row value lists, AND/OR/NOT trees, each predicate and its
// negation, and WHERE clauses, built from parsed statements over a fake table.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AEBuilder/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/AEPredicateBuilders.h"
#include "SQLEngine/AEBuilder/AERowValueListBuilder.h"
#include "SQLEngine/AEBuilder/AETableRefBuilder.h"
#include "SQLEngine/AEBuilder/AEValueExprBuilder.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "Support/AutoPtr.h"

#include <sqlext.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <utility>

namespace ValueAndConditionTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    /// The first node of the kind in a depth-first walk, or null.
    PSParseNode* Find(PSParseNode* in_node, PSNonTerminalType in_type)
    {
        // Only parent nodes are asked for their kind and their children. A null node or a leaf
        // ends its branch here, so a literal or an identifier is never returned.
        if ((nullptr == in_node) || (PS_DT_PARENT != in_node->GetDataType()))
        {
            return nullptr;
        }
        if (in_type == in_node->GetNonTerminalType())
        {
            return in_node;
        }
        // A node is tested before its children and the children run left to right, so an outer
        // match wins over an inner one and the leftmost wins among siblings. Over "SELECT
        // COUNT(*), COUNT(A)" a search for PS_NT_COUNT stops at COUNT(*).
        for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
        {
            if (PSParseNode* found = Find(in_node->GetChild(i), in_type))
            {
                return found;
            }
        }
        return nullptr;
    }

    /// A compact text of a tree: connectives and comparisons by name over
    /// their operands, literals by text, columns by name, parameters as ?n.
    std::string Shape(const AENode* in_node)
    {
        // Calls back into Shape for each child, so the text nests as the tree does and uses one
        // level of stack per level of tree. It suits the small trees of these tests; the long
        // chains further down are measured with loops instead.
        auto children = [&](const char* in_name) {
            std::string text = std::string(in_name) + "(";
            for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
            {
                text += (0 == i ? "" : ", ") + Shape(in_node->GetChild(i));
            }
            return text + ")";
        };
        switch (in_node->GetNodeType())
        {
            case AE_NT_BX_AND: return children("AND");
            case AE_NT_BX_OR: return children("OR");
            case AE_NT_BX_NOT: return children("NOT");
            case AE_NT_BX_IN: return children("IN");
            case AE_NT_BX_LIKE: return children("LIKE");
            case AE_NT_BX_NULL: return children("ISNULL");
            case AE_NT_BX_EXISTS: return children("EXISTS");
            case AE_NT_VX_ADD: return children("ADD");
            case AE_NT_VX_SUBTRACT: return children("SUB");
            case AE_NT_VX_MULTIPLY: return children("MUL");
            case AE_NT_VX_DIVIDE: return children("DIV");
            case AE_NT_VX_NEGATE: return children("NEG");
            case AE_NT_VX_NULL: return "NULL";
            case AE_NT_BX_COMPARISON:
            {
                // Keeps what follows the last blank of the log string, the operator's short name
                // such as EQ. Without a blank rfind gives npos, npos + 1 wraps to 0, and the whole
                // string is kept.
                std::string op = Narrow(in_node->GetLogString());
                return children(op.substr(op.rfind(' ') + 1).c_str());
            }
            // A row of one value prints as the bare value, so A = 1 reads EQ(A, 1), while (A, B) =
            // (1, 2) keeps its parentheses as EQ((A, B), (1, 2)). A failed match therefore does
            // not show whether a single value sat in a list.
            case AE_NT_VALUELIST:
                return (1 == in_node->GetChildCount()) ? Shape(in_node->GetChild(0)) : children("");
            case AE_NT_VX_LITERAL:
                return Narrow(static_cast<const AELiteral*>(in_node)->GetLiteralValue());
            case AE_NT_VX_PARAMETER:
                return "?" + std::to_string(static_cast<const AEParameter*>(in_node)->GetIndex());
            case AE_NT_VX_COLUMN:
            {
                quarn_wstring name;
                // The cast drops const because GetName is not callable on a const node; the name
                // comes back through the argument.
                const_cast<AEValueExpr*>(static_cast<const AEValueExpr*>(in_node))->GetName(name);
                return Narrow(name);
            }
            default:
                // Any other node is named by its log string in front of its operands, which is why
                // a scalar function appears as "AEScalarFn: ABS(A)" in the expected texts.
                return children(Narrow(in_node->GetLogString()).c_str());
        }
    }

    class ValueBuilderTest : public BuilderFixture
    {
    protected:
        // Z is left out of the columns on purpose: the tests name it whenever they need a
        // reference that fails with ColumnNotFound.
        void SetUp() override { Engine().AddTable(u"T", {u"A", u"B", u"C", u"D"}); }

        /// A scope of a query over T whose current clause is WHERE.
        SharedPtr<AEQueryScope> ScopeOver(PSParseNode* in_statement)
        {
            SharedPtr<AEQueryScope> scope = TopScope();
            AETableRefBuilder tables(scope);
            // The table reference is built through the scope before any condition is, so that A to
            // D can be resolved when the condition builders reach them.
            m_tables.push_back(tables.Build(Find(in_statement, PS_NT_TABLE_REFERENCE)));
            // Builders read the clause from the scope. Under WHERE an aggregate is refused, so a
            // test that wants one must set another clause after this call.
            scope->SetCurrentClause(AE_QS_WHERE);
            return scope;
        }

        /// The condition of "SELECT * FROM T WHERE <condition>".
        std::string Condition(const std::u16string& in_condition)
        {
            PSParseNode* statement = Parse((u"SELECT * FROM T WHERE " + in_condition).c_str());
            AEWhereSearchCondBuilder builder(ScopeOver(statement));
            // The tree is freed when this function returns and only its text leaves. A test that
            // looks at nodes, or at the context's parameters, has to build and hold the tree
            // itself.
            AutoPtr<AEBooleanExpr> built = builder.Build(Find(statement, PS_NT_WHERE_CLAUSE));
            return Shape(built.Get());
        }

        /// The value expression of "... WHERE <value> IS NULL".
        SharedPtr<AEValueExpr> Value(const std::u16string& in_value)
        {
            PSParseNode* statement = Parse((u"SELECT * FROM T WHERE " + in_value + u" IS NULL").c_str());
            AEValueExprBuilder builder(ScopeOver(statement));
            // IS NULL wraps its operand in a row value list, so the value under test is the first
            // child of the first such list in the statement.
            return builder.Build(Find(statement, PS_NT_ROW_VALUE_LIST)->GetChild(0));
        }

        // The message key of the error raised while the value is built, such as ColumnNotFound.
        // The statement is parsed inside the same call.
        std::string ValueKey(const std::u16string& in_value)
        {
            return KeyOf([&] { Value(in_value); });
        }

        std::string ConditionKey(const std::u16string& in_condition)
        {
            return KeyOf([&] { Condition(in_condition); });
        }

        DSIExtDataEngineContext* Context() { return Engine().GetContext().Get(); }

        // Gains one entry per ScopeOver call. As a fixture member it is destroyed after the locals
        // of the test body, so the tables outlive the trees and scopes that a test builds over
        // them.
        std::vector<AutoPtr<AERelationalExpr>> m_tables;
    };

    TEST_F(ValueBuilderTest, LiteralsAreTypedBySignAndSize)
    {
        struct Case
        {
            const char16_t* m_text;
            const char* m_shape;
            // Tells where the literal sits: under a NEG node at child 0 when true, at the root
            // when false.
            bool m_negated;
            bool m_unsigned;
            quarn_int16 m_literalType;
        };
        // The sign counts as well as the size. 200 is SMALLINT when unsigned but INTEGER under a
        // minus, while 5 stays SMALLINT and 70000 stays BIGINT either way.
        const Case cases[] = {
            {u"5", "5", false, true, SQL_SMALLINT},      {u"-5", "NEG(5)", true, false, SQL_SMALLINT},
            {u"200", "200", false, true, SQL_SMALLINT},
            {u"-200", "NEG(200)", true, false, SQL_INTEGER}, {u"70000", "70000", false, true, SQL_BIGINT},
            {u"-70000", "NEG(70000)", true, false, SQL_BIGINT},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(c.m_text)));
            SharedPtr<AEValueExpr> value = Value(c.m_text);
            EXPECT_EQ(c.m_shape, Shape(value.Get()));
            // A minus is a node of its own and is not folded into the number: -5 is NEG over a
            // literal whose text is still "5". The type and the signedness checked below belong to
            // that literal, not to the negation.
            AENode* literal = c.m_negated ? value->GetChild(0) : value.Get();
            ASSERT_EQ(AE_NT_VX_LITERAL, literal->GetNodeType());
            AELiteral* typed = static_cast<AELiteral*>(literal);
            EXPECT_EQ(c.m_unsigned, typed->IsUnsigned());
            EXPECT_EQ(c.m_literalType, typed->GetMetadata()->GetSqlType());
        }

        // A unary plus leaves only its operand, a literal built as signed.
        AEValueExprBuilder builder(TopScope());
        PSNonTerminalParseNode plus(PS_NT_UNARY_PLUS_SIGN);
        PSLiteralParseNode five(quarn_wstring(u"5"), PS_LITERAL_USINT);
        plus.AddChild(&five);
        SharedPtr<AEValueExpr> signedFive = builder.Build(&plus);
        ASSERT_EQ(AE_NT_VX_LITERAL, signedFive->GetNodeType());
        // An unsigned reading is what a bare 5 gets in the table above, so false here is the only
        // trace the plus leaves in the tree.
        EXPECT_FALSE(static_cast<AELiteral*>(signedFive.Get())->IsUnsigned());
        PSNonTerminalParseNode emptyPlus(PS_NT_UNARY_PLUS_SIGN);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&emptyPlus); }));
    }

    // Covers the leaves that are not numbers. The expected wide type depends on the connection's
    // default, which the next test changes.
    TEST_F(ValueBuilderTest, NullsDefaultsAndCharacterLiteralsFollowTheApplicationKind)
    {
        EXPECT_EQ(AE_NT_VX_NULL, Value(u"NULL")->GetNodeType());
        // A wide application by default: character literals are wide.
        EXPECT_EQ(SQL_WCHAR, Value(u"'abc'")->GetMetadata()->GetSqlType());

        // A bare identifier reaching the value builder is a character constant.
        SharedPtr<AEQueryScope> scope = TopScope();
        AEValueExprBuilder builder(scope);
        // Made by hand because a column name comes wrapped in a PS_NT_COLUMN_REFERENCE node; only
        // an identifier without that wrapper is taken as text.
        PSIdentifierParseNode day(quarn_wstring(u"SQL_TSI_DAY"), false);
        SharedPtr<AEValueExpr> constant = builder.Build(&day);
        ASSERT_EQ(AE_NT_VX_LITERAL, constant->GetNodeType());
        EXPECT_EQ("SQL_TSI_DAY", Shape(constant.Get()));
        EXPECT_EQ(PS_LITERAL_CHAR_STR, static_cast<AELiteral*>(constant.Get())->GetLiteralType());

        // The builder looks at the node's kind and its flag together. DEFAULT and NULL under
        // PS_NT_VALUE each give their own node, while ASC under PS_NT_VALUE and USER under
        // PS_NT_SELECT_LIST are refused.
        PSFlagParseNode defaultFlag(PS_NT_VALUE, PS_FLAG_DEFAULT);
        EXPECT_EQ(AE_NT_VX_DEFAULT, builder.Build(&defaultFlag)->GetNodeType());
        PSFlagParseNode nullFlag(PS_NT_VALUE, PS_FLAG_NULL);
        EXPECT_EQ(AE_NT_VX_NULL, builder.Build(&nullFlag)->GetNodeType());
        PSFlagParseNode other(PS_NT_VALUE, PS_FLAG_ASC);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&other); }));
        PSFlagParseNode userElsewhere(PS_NT_SELECT_LIST, PS_FLAG_USER);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&userElsewhere); }));
    }

    TEST_F(ValueBuilderTest, NarrowApplicationsGetNarrowCharacterLiterals)
    {
        // Must be set before the statement is built, since the literal's type is fixed then. The
        // same 'abc' that was SQL_WCHAR by default now comes out as SQL_CHAR.
        SetConnection(DSI::DSI_CONN_ANSI_APP, AttributeData::MakeNewInt32AttributeData(1));
        EXPECT_EQ(SQL_CHAR, Value(u"'abc'")->GetMetadata()->GetSqlType());
    }

    TEST_F(ValueBuilderTest, ArithmeticAndConcatenation)
    {
        // Concatenation has no node type of its own: || and + over character operands both give
        // AE_NT_VX_ADD.
        EXPECT_EQ(AE_NT_VX_ADD, Value(u"'a' || 'b'")->GetNodeType());
        EXPECT_EQ(AE_NT_VX_ADD, Value(u"'a' + 'b'")->GetNodeType());
        EXPECT_EQ("ADD(ADD(A, 1), B)", Shape(Value(u"A + 1 + B").Get()));
        EXPECT_EQ(AE_NT_VX_SUBTRACT, Value(u"A - 1")->GetNodeType());
        EXPECT_EQ(AE_NT_VX_MULTIPLY, Value(u"A * 1")->GetNodeType());
        EXPECT_EQ(AE_NT_VX_DIVIDE, Value(u"A / 1")->GetNodeType());
        // Mixed chains keep the parser's precedence: A + B * C adds a product.
        SharedPtr<AEValueExpr> mixed = Value(u"A - B * C + D");
        // A - B * C + D is ADD(SUB(A, MUL(B, C)), D): the sum is on top, the subtraction is its
        // left operand, and the product is the right operand of the subtraction.
        EXPECT_EQ(AE_NT_VX_ADD, mixed->GetNodeType());
        EXPECT_EQ(AE_NT_VX_SUBTRACT, mixed->GetChild(0)->GetNodeType());
        EXPECT_EQ(AE_NT_VX_MULTIPLY, mixed->GetChild(0)->GetChild(1)->GetNodeType());
        EXPECT_EQ("IncompatibleBinaryOperandTypes", ValueKey(u"A + {d '2020-01-02'} * 2"));
        EXPECT_EQ("ColumnNotFound", ValueKey(u"A + Z"));
    }

    TEST_F(ValueBuilderTest, ArithmeticNestsOnEitherSideAndUnderSigns)
    {
        // Parentheses decide only the nesting and leave no node. Each sign leaves exactly one NEG,
        // so -(-5) stays NEG(NEG(5)) and is not reduced to 5.
        const std::pair<const char16_t*, const char*> cases[] = {
            {u"1 + (A + (B - C))", "ADD(1, ADD(A, SUB(B, C)))"},
            {u"(A + 1) * (B - (2 + C)) / D", "DIV(MUL(ADD(A, 1), SUB(B, ADD(2, C))), D)"},
            {u"-(A * -(B / -C))", "NEG(MUL(A, NEG(DIV(B, NEG(C)))))"},
            {u"A - -(-(1 + B))", "SUB(A, NEG(NEG(ADD(1, B))))"},
            {u"-(-5) + ABS(A)", "ADD(NEG(NEG(5)), AEScalarFn: ABS(A))"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(c.first)));
            EXPECT_EQ(c.second, Shape(Value(c.first).Get()));
        }
        // A literal under a sign is signed however deep the sign sits.
        SharedPtr<AEValueExpr> negated = Value(u"1 + -(-5)");
        // The path through ADD(1, NEG(NEG(5))): child 1 is the outer sign, its child the inner
        // sign, and the child of that the literal.
        AENode* five = negated->GetChild(1)->GetChild(0)->GetChild(0);
        ASSERT_EQ(AE_NT_VX_LITERAL, five->GetNodeType());
        EXPECT_FALSE(static_cast<AELiteral*>(five)->IsUnsigned());
        // An operand of another kind refuses as it does at the top.
        EXPECT_EQ("ColumnNotFound", ValueKey(u"1 + (2 * -(3 - Z))"));
    }

    // Guards the order of construction, not just the shape. If the outer right operand were built
    // before the nested left one, the last marker would be registered first.
    TEST_F(ValueBuilderTest, ParametersInNestedArithmeticRegisterLeftToRight)
    {
        // The nested operands come before the outer right operand, as a
        // descent would reach them: the context's order is the markers'.
        PSParseNode* statement = Parse(u"SELECT * FROM T WHERE (? - (? * -(? + A))) + ? IS NULL");
        AEValueExprBuilder builder(ScopeOver(statement));
        // Held in a local because the context's list points at parameter nodes inside this tree,
        // and the loop below reads them.
        SharedPtr<AEValueExpr> value = builder.Build(Find(statement, PS_NT_ROW_VALUE_LIST)->GetChild(0));
        EXPECT_EQ("ADD(SUB(?1, MUL(?2, NEG(ADD(?3, A)))), ?4)", Shape(value.Get()));
        const std::vector<AEParameter*>& all = Context()->GetParameters();
        ASSERT_EQ(4u, all.size());
        for (size_t i = 0; i < all.size(); ++i)
        {
            // Positions count from 0 and parameter indexes from 1, so the entry at position 0 must
            // be ?1 and the last one, at position 3, must be ?4.
            EXPECT_EQ(i + 1, all[i]->GetIndex());
        }
    }

    TEST_F(ValueBuilderTest, AggregatesAndTheirPlacement)
    {
        PSParseNode* statement = Parse(u"SELECT COUNT(*), COUNT(A), COUNT(DISTINCT A), SUM(AVG(A)), SUM(A) FROM T");
        SharedPtr<AEQueryScope> scope = ScopeOver(statement);
        // Replaces the WHERE that ScopeOver has set; with that clause the aggregates below would
        // be refused.
        scope->SetCurrentClause(AE_QS_SELECT_LIST);
        AEValueExprBuilder builder(scope);

        // Find returns the leftmost COUNT, which is COUNT(*). It has a node type of its own, apart
        // from the AE_NT_VX_AGGR_FN that COUNT(A) gives.
        SharedPtr<AEValueExpr> star = builder.Build(Find(statement, PS_NT_COUNT));
        EXPECT_EQ(AE_NT_VX_COUNTSTAR, star->GetNodeType());
        EXPECT_EQ(SQL_BIGINT, star->GetMetadata()->GetSqlType());

        PSParseNode* list = Find(statement, PS_NT_SELECT_LIST);
        ASSERT_NE(nullptr, list);
        std::vector<PSParseNode*> counts;
        // A std::function rather than auto, because the lambda captures itself by reference in
        // order to recurse.
        std::function<void(PSParseNode*)> collect = [&](PSParseNode* in_node) {
            if ((nullptr == in_node) || (PS_DT_PARENT != in_node->GetDataType()))
            {
                return;
            }
            if ((PS_NT_COUNT == in_node->GetNonTerminalType()) || (PS_NT_SUM == in_node->GetNonTerminalType()))
            {
                counts.push_back(in_node);
                // Stops at the aggregate without looking inside, so SUM(AVG(A)) adds one entry and
                // the positions keep matching the select list.
                return;
            }
            for (quarn_uint32 i = 0; i < in_node->GetChildCount(); ++i)
            {
                collect(in_node->GetChild(i));
            }
        };
        collect(list);
        // The entries are 0 COUNT(*), 1 COUNT(A), 2 COUNT(DISTINCT A), 3 SUM(AVG(A)) and 4 SUM(A).
        // This has to stop the test on a mismatch, as the code below indexes into the vector.
        ASSERT_EQ(5u, counts.size());
        SharedPtr<AEValueExpr> count = builder.Build(counts[1]);
        ASSERT_EQ(AE_NT_VX_AGGR_FN, count->GetNodeType());
        EXPECT_EQ(QR_FUNCT_COUNT, static_cast<AEAggrFunction*>(count.Get())->GetAggrFnID());
        EXPECT_EQ(QR_SQ_ALL, static_cast<AEAggrFunction*>(count.Get())->GetSetQuantifier());
        SharedPtr<AEValueExpr> distinct = builder.Build(counts[2]);
        EXPECT_EQ(QR_SQ_DISTINCT, static_cast<AEAggrFunction*>(distinct.Get())->GetSetQuantifier());
        // The select list allows aggregates, so this refusal is about the AVG inside the SUM and
        // not about the clause.
        EXPECT_EQ("NestedAggrFunctionNotAllowed", KeyOf([&] { builder.Build(counts[3]); }));

        // The same aggregate where the clause forbids one.
        scope->SetCurrentClause(AE_QS_WHERE);
        // The builder was made while the clause was still the select list. The refusal shows that
        // it consults the shared scope when it builds, not when it is constructed.
        EXPECT_EQ("AggrFunctionInWhere", KeyOf([&] { builder.Build(counts[4]); }));
    }

    TEST_F(ValueBuilderTest, ParametersRegisterInTheOrderTheyAreReached)
    {
        PSParseNode* statement = Parse(u"SELECT * FROM T WHERE A = ? AND B IN (?, 3)");
        AEWhereSearchCondBuilder conditions(ScopeOver(statement));
        // Held: the context's parameters are nodes of this tree.
        AutoPtr<AEBooleanExpr> condition = conditions.Build(Find(statement, PS_NT_WHERE_CLAUSE));
        const std::vector<AEParameter*>& all = Context()->GetParameters();
        // The marker of the comparison comes first and the one inside the IN list second, although
        // they belong to different predicates and are built by different builders.
        ASSERT_EQ(2u, all.size());
        EXPECT_EQ(1, all[0]->GetIndex());
        EXPECT_EQ(2, all[1]->GetIndex());
        EXPECT_EQ(2u, Context()->GetNonDefaultParameters().size());
        EXPECT_TRUE(Context()->GetDefaultParameters().empty());

        // The placeholder of an omitted value takes its default.
        AEValueExprBuilder builder(TopScope());
        PSParameterParseNode omitted(AE_DEFAULT_VALUE_MARKER_INDEX, true);
        builder.Build(&omitted);
        ASSERT_EQ(1u, Context()->GetDefaultParameters().size());
        // The two markers of the statement are still registered, so the omitted value makes three
        // in all. It is counted among the default parameters, not among the two non-default ones.
        EXPECT_EQ(3u, Context()->GetParameters().size());
        // Marker indexes start at 1. Zero is neither a marker nor the default placeholder, and it
        // is refused as a bad argument rather than as a bad tree.
        PSParameterParseNode zero(0, false);
        EXPECT_EQ("InvalidArgument", KeyOf([&] { builder.Build(&zero); }));
    }

    TEST_F(ValueBuilderTest, ShapesTheBuilderRefuses)
    {
        SharedPtr<AEQueryScope> scope = TopScope();
        AEValueExprBuilder builder(scope);
        PSNullParseNode null;
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&null); }));
        PSNonTerminalParseNode stray(PS_NT_SELECT_LIST);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&stray); }));
        // The kind alone is not enough: a binary plus with one operand and a SUM with one child
        // are both refused instead of being built in part.
        PSNonTerminalParseNode lonePlus(PS_NT_BINARY_PLUS_SIGN);
        PSLiteralParseNode one(quarn_wstring(u"1"), PS_LITERAL_USINT);
        lonePlus.AddChild(&one);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&lonePlus); }));
        PSNonTerminalParseNode sum(PS_NT_SUM);
        sum.AddChild(&one);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { builder.Build(&sum); }));
    }

    // When the left operand is an AND, the two operands change places, under an OR as well as
    // under an AND. Under an AND, a moved operand that is itself an AND is then taken apart term
    // by term: (A AND B) AND (C AND D) ends as AND(D, AND(C, AND(A, B))).
    TEST_F(ValueBuilderTest, AndChainsLeanRight)
    {
        EXPECT_EQ("AND(EQ(A, 1), EQ(B, 2))", Condition(u"A = 1 AND B = 2"));
        EXPECT_EQ("AND(EQ(C, 3), AND(EQ(A, 1), EQ(B, 2)))", Condition(u"(A = 1 AND B = 2) AND C = 3"));
        EXPECT_EQ("AND(EQ(D, 4), AND(EQ(C, 3), AND(EQ(A, 1), EQ(B, 2))))",
                  Condition(u"(A = 1 AND B = 2) AND (C = 3 AND D = 4)"));
        EXPECT_EQ("OR(AND(EQ(C, 3), EQ(D, 4)), AND(EQ(A, 1), EQ(B, 2)))",
                  Condition(u"(A = 1 AND B = 2) OR (C = 3 AND D = 4)"));
        EXPECT_EQ("OR(EQ(C, 3), AND(EQ(A, 1), EQ(B, 2)))", Condition(u"(A = 1 AND B = 2) OR C = 3"));
        // An OR chain has no AND on its left, so nothing changes places and it keeps the parser's
        // lean to the left.
        EXPECT_EQ("OR(OR(EQ(A, 1), EQ(B, 2)), EQ(C, 3))", Condition(u"A = 1 OR B = 2 OR C = 3"));
        // The left operand is a plain comparison and the tree leans right already, so it stays as
        // written.
        EXPECT_EQ("AND(EQ(A, 1), AND(EQ(B, 2), EQ(C, 3)))", Condition(u"A = 1 AND (B = 2 AND C = 3)"));
        EXPECT_EQ("AND(EQ(D, 4), AND(EQ(C, 3), AND(EQ(A, 1), EQ(B, 2))))",
                  Condition(u"A = 1 AND B = 2 AND C = 3 AND D = 4"));
    }

    TEST_F(ValueBuilderTest, PredicatesAndTheirNegations)
    {
        struct Case
        {
            const char16_t* m_condition;
            const char* m_shape;
        };
        // BETWEEN becomes two comparisons, and NOT BETWEEN their opposites under an OR: for A = 0,
        // LT(0, 1) alone makes "NOT BETWEEN 1 AND 10" true. NOT IN, NOT LIKE, IS NOT NULL and a
        // NOT in front of parentheses wrap the positive form instead. Bounds are not sorted, so
        // BETWEEN 10 AND 1 asks for A >= 10 and A <= 1, which no value meets.
        const Case cases[] = {
            {u"A <> 1", "NE(A, 1)"},
            {u"(A, B) = (1, 2)", "EQ((A, B), (1, 2))"},
            {u"NOT (A = 1)", "NOT(EQ(A, 1))"},
            {u"A BETWEEN 1 AND 10", "AND(GE(A, 1), LE(A, 10))"},
            {u"A BETWEEN 10 AND 1", "AND(GE(A, 10), LE(A, 1))"},
            {u"A NOT BETWEEN 1 AND 10", "OR(LT(A, 1), GT(A, 10))"},
            {u"NOT (A BETWEEN 1 AND 2)", "NOT(AND(GE(A, 1), LE(A, 2)))"},
            {u"A IN (1, 2, 3)", "IN(A, (1, 2, 3))"},
            {u"A NOT IN (1, 2, 3)", "NOT(IN(A, (1, 2, 3)))"},
            {u"'x' LIKE 'x%'", "LIKE(x, x%)"},
            {u"'x' LIKE 'x!%' ESCAPE '!'", "LIKE(x, x!%, !)"},
            {u"'x' NOT LIKE 'x%'", "NOT(LIKE(x, x%))"},
            {u"A IS NULL", "ISNULL(A)"},
            {u"A IS NOT NULL", "NOT(ISNULL(A))"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Narrow(quarn_wstring(c.m_condition)));
            EXPECT_EQ(c.m_shape, Condition(c.m_condition));
        }
        EXPECT_EQ("CompareBinaryTypesNotSupported", ConditionKey(u"0x0A = A"));
        // A failure in a later conjunct fails the whole condition under its own key; the valid A =
        // 1 beside it is not returned alone.
        EXPECT_EQ("ColumnNotFound", ConditionKey(u"A = 1 AND Z BETWEEN 1 AND 2"));
    }

    TEST_F(ValueBuilderTest, BetweenBuildsTwoIndependentCopiesOfItsRow)
    {
        PSParseNode* statement = Parse(u"SELECT * FROM T WHERE A + 1 BETWEEN 1 AND 10");
        AEWhereSearchCondBuilder builder(ScopeOver(statement));
        AutoPtr<AEBooleanExpr> built = builder.Build(Find(statement, PS_NT_WHERE_CLAUSE));
        // The tree is AND(GE(row, 1), LE(row, 10)), so child 0 of each comparison is one copy of
        // the tested row.
        AENode* first = built->GetChild(0)->GetChild(0);
        AENode* second = built->GetChild(1)->GetChild(0);
        EXPECT_NE(first, second);
        // The nodes one level further down must differ too: a copy that shared its operands would
        // let a change on one side show up on the other.
        EXPECT_NE(first->GetChild(0), second->GetChild(0));
        EXPECT_EQ(Shape(first), Shape(second));

        // A marker in the tested row is built twice but is one parameter.
        Context()->ClearParameters();
        PSParseNode* marked = Parse(u"SELECT * FROM T WHERE ? BETWEEN 1 AND 10");
        AEWhereSearchCondBuilder markedBuilder(ScopeOver(marked));
        AutoPtr<AEBooleanExpr> markedBuilt = markedBuilder.Build(Find(marked, PS_NT_WHERE_CLAUSE));
        // Both copies of the marker are listed among all parameters, but the non-default list
        // holds a single entry for it.
        EXPECT_EQ(2u, Context()->GetParameters().size());
        EXPECT_EQ(1u, Context()->GetNonDefaultParameters().size());
    }

    TEST_F(ValueBuilderTest, ConditionsThatAreNotConditionsAndBadWhereClauses)
    {
        SharedPtr<AEQueryScope> scope = TopScope();
        AEBooleanExprBuilder conditions(scope);
        PSLiteralParseNode one(quarn_wstring(u"1"), PS_LITERAL_USINT);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { conditions.Build(&one); }));
        PSNonTerminalParseNode column(PS_NT_COLUMN_REFERENCE);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { conditions.Build(&column); }));
        // Two children are present, so the count is right; it is the null nodes standing as
        // operands that make the AND unusable.
        PSNonTerminalParseNode halfAnd(PS_NT_AND);
        PSNullParseNode null;
        halfAnd.AddChild(&null);
        halfAnd.AddChild(&null);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { conditions.Build(&halfAnd); }));

        AEWhereSearchCondBuilder where(scope);
        // A WHERE node is refused when it has no child, when its child is a null node, and when
        // the node is of another kind altogether.
        PSNonTerminalParseNode empty(PS_NT_WHERE_CLAUSE);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { where.Build(&empty); }));
        PSNonTerminalParseNode nullCondition(PS_NT_WHERE_CLAUSE);
        nullCondition.AddChild(&null);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { where.Build(&nullCondition); }));
        PSNonTerminalParseNode notWhere(PS_NT_SELECT_LIST);
        EXPECT_EQ("InvalidParseTree", KeyOf([&] { where.Build(&notWhere); }));

        AEInPredicateBuilder in(scope);
        PSNonTerminalParseNode like(PS_NT_LIKE);
        // Handing a predicate to the wrong builder gives InvalidOperation, not the
        // InvalidParseTree of a malformed node.
        EXPECT_EQ("InvalidOperation", KeyOf([&] { in.Build(&like); }));
        AEBetweenPredicateBuilder between(scope);
        EXPECT_EQ("InvalidOperation", KeyOf([&] { between.Build(&like); }));
    }

    /// Runs the call on a thread with a quarter of the 1 MiB stack the pool
    /// threads of asynchronous calls have: a walk that recursed once per term
    /// of a chain would overflow it.
    void OnSmallStack(const std::function<void()>& in_call)
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        struct Job
        {
            // Points at the caller's function object without copying it. Both the job and the
            // function must outlive the thread, which the join below ensures.
            const std::function<void()>* m_call;
        } job{&in_call};
        pthread_t thread;
        ASSERT_EQ(0, pthread_create(
                         &thread, &attributes,
                         [](void* in_job) -> void* {
                             (*static_cast<Job*>(in_job)->m_call)();
                             return nullptr;
                         },
                         &job));
        // Waits for the call to end, so the caller may read whatever the call wrote without a
        // lock.
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
    }

    TEST_F(ValueBuilderTest, LongChainsBuildOnASmallStack)
    {
        // Chains as the parser makes them, leaning left, and arithmetic
        // nested the other way; non-terminals do not own their children, so
        // one predicate serves as every term.
        const int terms = 10000;
        // Owns every node made below, one entry each. Since parents do not own children, freeing
        // them is a flat loop however deep the trees are.
        std::vector<Quarn::Support::AutoPtr<PSParseNode>> nodes;
        auto node = [&](PSNonTerminalType in_type, std::vector<PSParseNode*> in_children) {
            PSNonTerminalParseNode* made = new PSNonTerminalParseNode(in_type);
            nodes.emplace_back(made);
            for (PSParseNode* child : in_children)
            {
                made->AddChild(child);
            }
            return static_cast<PSParseNode*>(made);
        };
        PSNullParseNode null;
        PSIdentifierParseNode a(quarn_wstring(u"A"), false);
        PSLiteralParseNode one(quarn_wstring(u"1"), PS_LITERAL_USINT);
        // The column's name is the fourth child; the three before it are null nodes.
        PSParseNode* column = node(PS_NT_COLUMN_REFERENCE, {&null, &null, &null, &a});
        // The comparison A = 1, with each side wrapped in a row value list as the parser would do.
        PSParseNode* term = node(PS_NT_EQUALS_OP, {node(PS_NT_ROW_VALUE_LIST, {column}), node(PS_NT_ROW_VALUE_LIST, {&one})});
        PSParseNode* conjunction = term;
        PSParseNode* disjunction = term;
        PSParseNode* sum = column;
        // 1 - -(1 - -(... - -(A))), as "1 - (-(" repeated makes it: every
        // level a subtraction whose right operand is a sign over the next.
        PSParseNode* nested = column;
        // Starts at 1 because every chain already holds its first term. The loop runs 9999 times
        // and adds one connective each time, which is the depth expected at the end.
        for (int i = 1; i < terms; ++i)
        {
            conjunction = node(PS_NT_AND, {conjunction, term});
            disjunction = node(PS_NT_OR, {disjunction, term});
            sum = node(PS_NT_BINARY_PLUS_SIGN, {sum, &one});
            // Adds two nodes per level, a subtraction and a sign, so this tree is about twice as
            // deep as the others.
            nested = node(PS_NT_BINARY_MINUS_SIGN, {&one, node(PS_NT_UNARY_MINUS_SIGN, {nested})});
        }
        PSParseNode* where = node(PS_NT_WHERE_CLAUSE, {conjunction});

        PSParseNode* statement = Parse(u"SELECT * FROM T");
        SharedPtr<AEQueryScope> scope = ScopeOver(statement);
        // The counters live outside the call so that the thread only counts and the expectations
        // run after it has been joined.
        quarn_uint32 andDepth = 0;
        quarn_uint32 orDepth = 0;
        quarn_uint32 sumDepth = 0;
        quarn_uint32 nestedDepth = 0;
        bool nestedEndsInTheColumn = false;
        OnSmallStack([&] {
            AEWhereSearchCondBuilder whereBuilder(scope);
            AutoPtr<AEBooleanExpr> all = whereBuilder.Build(where);
            // Built AND chains lean right, so the walk follows child 1. The OR and sum walks
            // follow child 0, because those chains keep leaning left.
            for (AENode* at = all.Get(); AE_NT_BX_AND == at->GetNodeType(); at = at->GetChild(1))
            {
                ++andDepth;
            }
            AEBooleanExprBuilder conditions(scope);
            AutoPtr<AEBooleanExpr> any = conditions.Build(disjunction);
            for (AENode* at = any.Get(); AE_NT_BX_OR == at->GetNodeType(); at = at->GetChild(0))
            {
                ++orDepth;
            }
            AEValueExprBuilder values(scope);
            SharedPtr<AEValueExpr> total = values.Build(sum);
            for (AENode* at = total.Get(); AE_NT_VX_ADD == at->GetNodeType(); at = at->GetChild(0))
            {
                ++sumDepth;
            }
            SharedPtr<AEValueExpr> difference = values.Build(nested);
            AENode* at = difference.Get();
            // One level is a subtraction with a negation as its right operand; the step goes
            // through both, from 1 - -(rest) to rest.
            while ((AE_NT_VX_SUBTRACT == at->GetNodeType()) && (AE_NT_VX_NEGATE == at->GetChild(1)->GetNodeType()))
            {
                ++nestedDepth;
                at = at->GetChild(1)->GetChild(0);
            }
            nestedEndsInTheColumn = (AE_NT_VX_COLUMN == at->GetNodeType());
            // The trees are released here, on the small stack, so destroying them must not recurse
            // once per term either.
            all.Reset();
            any.Reset();
            total = SharedPtr<AEValueExpr>();
            difference = SharedPtr<AEValueExpr>();
        });
        EXPECT_EQ(static_cast<quarn_uint32>(terms - 1), andDepth);
        EXPECT_EQ(static_cast<quarn_uint32>(terms - 1), orDepth);
        EXPECT_EQ(static_cast<quarn_uint32>(terms - 1), sumDepth);
        EXPECT_EQ(static_cast<quarn_uint32>(terms - 1), nestedDepth);
        // Shows that the walk ended at the innermost operand A and not at some other node that
        // broke the pattern.
        EXPECT_TRUE(nestedEndsInTheColumn);
    }

}
