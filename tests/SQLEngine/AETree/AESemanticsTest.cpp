// The SQL rules of the algebraic tree: where aggregates may stand, grouping,
// sort keys, parameters, subquery width, predicate operands, set operations.
#include "AETreeTestSupport.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/DSIExtSupportedConversions.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"

namespace QuarnAETreeTest
{
namespace
{
    /// A one-operand value node of any kind (an aggregate, a rename, a
    /// subquery over a relation's column).
    class TestKindUnary : public TestUnaryBase
    {
    public:
        TestKindUnary(SharedPtr<AEValueExpr> in_operand, AENodeType in_type)
            : TestUnaryBase(std::move(in_operand)), m_type(in_type)
        {
        }

        // Does nothing, so a visitor gets no callback from this node. It takes part in a test
        // through its node type and its operand.
        void AcceptVisitor(AENodeVisitor&) override {}
        TestKindUnary* Clone() const override
        {
            // Copies the operand as well and keeps the kind, so the clone is a separate tree that
            // answers like the first.
            return new TestKindUnary(SharedPtr<AEValueExpr>(GetOperand()->Clone()), m_type);
        }
        AENodeType GetNodeType() const override { return m_type; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestKindUnary"); }

    private:
        AENodeType m_type;
    };

    /// A childless value node of any kind, sortable or not.
    class TestKindValue : public TestValue
    {
    public:
        TestKindValue(AENodeType in_type, bool in_sortable) : m_type(in_type)
        {
            // This is the flag CheckSortKey consults to see whether a value can be sorted. Setting
            // it apart from the kind lets a test vary the two independently.
            Description().m_fourthFlag = in_sortable;
        }
        AENodeType GetNodeType() const override { return m_type; }

    private:
        AENodeType m_type;
    };

    /// A childless relation of the given width and kind.
    class TestWidthRelation : public AETerminalExprT<AERelationalExpr>
    {
    public:
        // Makes one value per listed type, so the length of the list is the relation's width. The
        // default kind lets it stand as a subquery; the set operation tests pass AE_NT_RX_PROJECT
        // instead.
        TestWidthRelation(std::vector<quarn_int16> in_types, AENodeType in_type = AE_NT_RX_SUBQUERY) : m_type(in_type)
        {
            for (quarn_int16 sqlType : in_types)
            {
                TestValue* value = new TestValue(u"v");
                value->SetType(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()
                                   ->CreateNewSqlTypeMetadata(sqlType));
                m_columns.push_back(SharedPtr<AEValueExpr>(value));
            }
        }

        void AcceptVisitor(AENodeVisitor&) override {}
        // Cloning is not supported and yields null, so this relation must not be placed in a tree
        // that a test clones.
        TestWidthRelation* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return m_type; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestWidthRelation"); }
        quarn_uint16 GetColumnCount() override { return static_cast<quarn_uint16>(m_columns.size()); }
        // The index counts from 0, and at() throws std::out_of_range for a column past the end.
        // The relation keeps ownership of the value it returns.
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns.at(in_column).Get(); }
        void SetDataNeeded(quarn_uint16, bool) override {}
        // Gives the same column as a value expression, for checks that take one. The pointer is
        // borrowed and ends with the relation.
        AEValueExpr* ValueAt(quarn_uint16 in_column) { return m_columns.at(in_column).Get(); }

    private:
        std::vector<SharedPtr<AEValueExpr>> m_columns;
        AENodeType m_type;
    };

    /// A relation as the one child of a value node (a scalar subquery).
    using TestValueOverRelationBase = AEUnaryExprT<AEValueExpr, AERelationalExpr, Support::AutoPtr<AERelationalExpr>>;
    class TestScalarSubquery : public TestValueOverRelationBase
    {
    public:
        // Takes ownership of the relation, so the caller has to pass one made with new and not the
        // address of a local.
        explicit TestScalarSubquery(AERelationalExpr* in_relation)
            : TestValueOverRelationBase(Support::AutoPtr<AERelationalExpr>(in_relation))
        {
        }
        void AcceptVisitor(AENodeVisitor&) override {}
        TestScalarSubquery* Clone() const override { return nullptr; }
        AENodeType GetNodeType() const override { return AE_NT_VX_SUBQUERY; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TestScalarSubquery"); }
    };

    // Supports every conversion except the one from SQL_INTEGER to SQL_CHAR. The reverse is
    // allowed, so a check that asked in the wrong direction would give a different answer.
    class NoIntegerToCharConversions : public DSIExtSupportedConversions
    {
    public:
        bool IsSupportedConversion(quarn_int16 in_source, quarn_int16 in_target) override
        {
            return !((SQL_INTEGER == in_source) && (SQL_CHAR == in_target));
        }
    };

    // Provides two query blocks, each with a table: o with columns a, b, c for the outer one and i
    // with x, y for the inner one. A test decides which block a column belongs to by the scope it
    // passes to ColumnOf.
    class AESemanticsTest : public ::testing::Test
    {
    protected:
        // Columns count from 0, so column 1 of the outer table is b. The scope arrives as a raw
        // pointer and gets a further SharedPtr beside the fixture's own, which relies on the
        // reference count living in the scope object itself.
        SharedPtr<AEValueExpr> ColumnOf(AETable& in_table, quarn_uint16 in_column, AEQueryScope* in_scope)
        {
            return SharedPtr<AEValueExpr>(new AEColumn(&in_table, in_column, SharedPtr<AEQueryScope>(in_scope)));
        }

        static SharedPtr<AEValueExpr> Aggregate(SharedPtr<AEValueExpr> in_argument)
        {
            return Value<TestKindUnary>(std::move(in_argument), AE_NT_VX_AGGR_FN);
        }

        // Takes the number as text, as a parser would deliver it. That allows positions too large
        // for a 32-bit integer.
        static SharedPtr<AEValueExpr> Position(const char16_t* in_text)
        {
            return Value<AELiteral>(PS_LITERAL_USINT, quarn_wstring(in_text), false, true);
        }

        TypeFactoryGuard m_factory;
        // The scopes are shared by all columns of a test and carry a current clause. A test that
        // depends on the clause has to set it before each check.
        SharedPtr<AEQueryScope> m_outer{new AEQueryScope()};
        SharedPtr<AEQueryScope> m_inner{new AEQueryScope()};
        AETable m_outerTable{MakeTable({u"a", u"b", u"c"}, u"", u"", u"o")};
        AETable m_innerTable{MakeTable({u"x", u"y"}, u"", u"", u"i")};
    };

    TEST_F(AESemanticsTest, FindUniqueQueryScopeSkipsSubqueries)
    {
        SharedPtr<AEValueExpr> sameBlock =
            Value<TestBinary>(ColumnOf(m_outerTable, 0, m_outer.Get()), ColumnOf(m_outerTable, 1, m_outer.Get()));
        // Both columns name the same scope, so there is one answer and the strict mode has nothing
        // to complain about.
        EXPECT_EQ(m_outer.Get(), AESemantics::FindUniqueQueryScope(sameBlock.Get(), true));

        SharedPtr<AEValueExpr> twoBlocks =
            Value<TestBinary>(ColumnOf(m_outerTable, 0, m_outer.Get()), ColumnOf(m_innerTable, 0, m_inner.Get()));
        // The flag decides what happens when the columns disagree: false returns null, true raises
        // MultiColumnsInAggrFn. The tree is the same in both calls.
        EXPECT_EQ(nullptr, AESemantics::FindUniqueQueryScope(twoBlocks.Get(), false));
        EXPECT_EQ("MultiColumnsInAggrFn", Narrow(SqlErrorKeyOf([&] { AESemantics::FindUniqueQueryScope(twoBlocks.Get(), true); })));

        // The inner block's column under a subquery is not counted.
        SharedPtr<AEValueExpr> withSubquery = Value<TestBinary>(
            ColumnOf(m_outerTable, 0, m_outer.Get()),
            Value<TestKindUnary>(ColumnOf(m_innerTable, 0, m_inner.Get()), AE_NT_VX_SUBQUERY));
        // The tree holds columns of both blocks, as the one before did, but the second sits under
        // a subquery node. Strict mode would raise the error if that column were counted.
        EXPECT_EQ(m_outer.Get(), AESemantics::FindUniqueQueryScope(withSubquery.Get(), true));

        // No column at all gives null even in strict mode. A null result can therefore mean either
        // no column or, without the flag, several scopes.
        EXPECT_EQ(nullptr, AESemantics::FindUniqueQueryScope(Value<TestValue>().Get(), true));
        // A proxy counts with the scope it was given, although the value behind it holds no
        // column.
        AEProxyColumn proxy(Value<TestValue>(), m_inner.Get(), nullptr, 0);
        EXPECT_EQ(m_inner.Get(), AESemantics::FindUniqueQueryScope(&proxy, true));
        // A missing tree is a caller's mistake and raises QRInvalidArgumentException, unlike a
        // tree without columns.
        EXPECT_THROW(AESemantics::FindUniqueQueryScope(nullptr, true), QRInvalidArgumentException);
    }

    TEST_F(AESemanticsTest, WhereAnAggregateMayStand)
    {
        struct Case
        {
            const char* m_what;
            int m_argument;  // 0 no column, 1 the current block's, 2 the outer block's
            AEQueryScopeClause m_clause;
            AEQueryScopeClause m_outerClause;
            const char* m_error;  // null: accepted
        };
        // For an outer column, the outer block's clause usually decides: inner WHERE passes under
        // an outer HAVING. When the outer clause refuses, the inner one picks the message, so
        // WHERE in WHERE gives AggrFunctionInWhere. Two inner clauses overrule the outer: PIVOT
        // accepts under an outer WHERE, and GROUP BY refuses under an outer select list.
        const Case cases[] = {
            {"own column in select list", 1, AE_QS_SELECT_LIST, AE_QS_NONE, nullptr},
            {"own column in HAVING", 1, AE_QS_HAVING, AE_QS_NONE, nullptr},
            {"own column in ORDER BY", 1, AE_QS_ORDER_BY, AE_QS_NONE, nullptr},
            {"own column in WHERE", 1, AE_QS_WHERE, AE_QS_NONE, "AggrFunctionInWhere"},
            {"own column in ON", 1, AE_QS_FROM, AE_QS_NONE, "AggrFunctionInOn"},
            {"own column in GROUP BY", 1, AE_QS_GROUP_BY, AE_QS_NONE, "AggrFnAndSubQueryInGroupBy"},
            {"no column in select list", 0, AE_QS_SELECT_LIST, AE_QS_NONE, nullptr},
            {"no column in WHERE", 0, AE_QS_WHERE, AE_QS_NONE, "AggrFunctionInWhere"},
            {"no column in ON", 0, AE_QS_FROM, AE_QS_NONE, "AggrFunctionInOn"},
            {"no column in GROUP BY", 0, AE_QS_GROUP_BY, AE_QS_NONE, "AggrFnAndSubQueryInGroupBy"},
            {"outer column, outer select list", 2, AE_QS_SELECT_LIST, AE_QS_SELECT_LIST, nullptr},
            {"outer column in inner WHERE, outer HAVING", 2, AE_QS_WHERE, AE_QS_HAVING, nullptr},
            {"outer column, outer WHERE", 2, AE_QS_SELECT_LIST, AE_QS_WHERE, "AggrFunctionNotInSelListOrHaving"},
            {"outer column in inner WHERE, outer WHERE", 2, AE_QS_WHERE, AE_QS_WHERE, "AggrFunctionInWhere"},
            {"outer column in inner ON, outer FROM", 2, AE_QS_FROM, AE_QS_FROM, "AggrFunctionInOn"},
            {"outer column in PIVOT", 2, AE_QS_PIVOT, AE_QS_WHERE, nullptr},
            {"outer column in inner GROUP BY", 2, AE_QS_GROUP_BY, AE_QS_SELECT_LIST, "AggrFnAndSubQueryInGroupBy"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_what);
            // Both clauses are set on every pass because the scopes live as long as the fixture. A
            // value left from the previous row would otherwise affect this one.
            m_inner->SetCurrentClause(c.m_clause);
            m_outer->SetCurrentClause(c.m_outerClause);
            // The argument alone is passed, without an aggregate node around it. The check is told
            // where the aggregate stands by the inner scope given as its second parameter.
            SharedPtr<AEValueExpr> argument = (0 == c.m_argument) ? Value<TestValue>()
                                              : (1 == c.m_argument) ? ColumnOf(m_innerTable, 0, m_inner.Get())
                                                                    : ColumnOf(m_outerTable, 0, m_outer.Get());
            if (nullptr == c.m_error)
            {
                // On success the check returns the block the aggregate belongs to: the scope of
                // its columns, or null if it has none. SUM over an outer column thus belongs to
                // the outer block even when written in the inner one.
                AEQueryScope* expected = (0 == c.m_argument) ? nullptr : (1 == c.m_argument) ? m_inner.Get() : m_outer.Get();
                EXPECT_EQ(expected, AESemantics::CheckAggrFnColRefs(argument.Get(), m_inner.Get()));
            }
            else
            {
                EXPECT_EQ(c.m_error,
                          Narrow(SqlErrorKeyOf([&] { AESemantics::CheckAggrFnColRefs(argument.Get(), m_inner.Get()); })));
            }
        }
    }

    TEST_F(AESemanticsTest, GroupedExpressionKinds)
    {
        AEColumn* recorded = nullptr;
        SharedPtr<AEValueExpr> literal = Value<AELiteral>(PS_LITERAL_USINT, quarn_wstring(u"1"), false, true);
        // The result has three values: 0 for an expression that fits either way, 1 for an
        // aggregated one and -1 for one with a bare column of the given block.
        EXPECT_EQ(0, AESemantics::DetermineExprType(literal.Get(), m_outer.Get(), recorded));

        SharedPtr<AEValueExpr> sumPlusOne = Value<TestBinary>(Aggregate(ColumnOf(m_outerTable, 1, m_outer.Get())), literal);
        // SUM(b) + 1 combines 1 with 0 and stays 1. Column b does not count as bare, since it
        // stands inside the aggregate.
        EXPECT_EQ(1, AESemantics::DetermineExprType(sumPlusOne.Get(), m_outer.Get(), recorded));

        SharedPtr<AEValueExpr> grouped = ColumnOf(m_outerTable, 2, m_outer.Get());
        EXPECT_EQ(-1, AESemantics::DetermineExprType(grouped.Get(), m_outer.Get(), recorded));
        // The last parameter returns the node of the bare column itself, not a copy, so it is
        // valid as long as the expression is.
        EXPECT_EQ(grouped.Get(), recorded);

        // Another block's column is neutral and leaves no record.
        EXPECT_EQ(0, AESemantics::DetermineExprType(ColumnOf(m_innerTable, 0, m_inner.Get()).Get(), m_outer.Get(), recorded));
        // Before this call the variable still pointed to the grouped column. The check has to
        // clear it, or a caller would read a column from an earlier expression.
        EXPECT_EQ(nullptr, recorded);

        // a + SUM(b): the bare column is named.
        SharedPtr<AEValueExpr> mixed =
            Value<TestBinary>(ColumnOf(m_outerTable, 0, m_outer.Get()), Aggregate(ColumnOf(m_outerTable, 1, m_outer.Get())));
        // The left side gives -1 and the right side 1, which cannot be combined. The error carries
        // one parameter, the bare column qualified by its table: o.a, not the aggregated b.
        std::vector<quarn_wstring> parameters = ParametersOf<QRSqlErrorException>(
            [&] { AESemantics::DetermineExprType(mixed.Get(), m_outer.Get(), recorded); });
        ASSERT_EQ(1u, parameters.size());
        EXPECT_EQ("o.a", Narrow(parameters[0]));

        // A proxy records no column: the error is still raised, not an abort.
        SharedPtr<AEValueExpr> proxy(new AEProxyColumn(Value<TestValue>(), m_outer.Get(), nullptr, 0));
        // The proxy counts as bare, like a column, but it is no AEColumn and so there is no name
        // to report. The error must not depend on having one.
        SharedPtr<AEValueExpr> proxyMixed = Value<TestBinary>(proxy, Aggregate(Value<TestValue>()));
        // Cleared first, so that nothing left from an earlier call can pass for a column recorded
        // for the proxy.
        recorded = nullptr;
        EXPECT_EQ("NonGroupingColInSelList",
                  Narrow(SqlErrorKeyOf([&] { AESemantics::DetermineExprType(proxyMixed.Get(), m_outer.Get(), recorded); })));
        EXPECT_THROW(AESemantics::DetermineExprType(nullptr, m_outer.Get(), recorded), QRInvalidArgumentException);
    }

    TEST_F(AESemanticsTest, AggregatesAndSubqueriesAreFoundAnywhere)
    {
        // A null tree simply contains nothing and gives false. FindUniqueQueryScope and
        // DetermineExprType throw for null instead.
        EXPECT_FALSE(AESemantics::ContainsAggrFnOrSubQuery(nullptr));
        EXPECT_FALSE(AESemantics::ContainsAggrFnOrSubQuery(Value<TestBinary>(Value<TestValue>(), Value<TestValue>()).Get()));
        // Each kind is placed below another node, so looking at the root alone would miss it.
        for (AENodeType type : {AE_NT_VX_AGGR_FN, AE_NT_VX_COUNTSTAR, AE_NT_VX_SUBQUERY, AE_NT_VX_CUSTOM_AGGR_FN})
        {
            SharedPtr<AEValueExpr> nested = Value<TestUnary>(Value<TestKindUnary>(Value<TestValue>(), type));
            EXPECT_TRUE(AESemantics::ContainsAggrFnOrSubQuery(nested.Get())) << type;
        }
        TestWidthRelation subquery({SQL_INTEGER});
        // Here the root itself is the subquery, and it is a relation, not a value. Both sorts of
        // node have to be recognised.
        EXPECT_TRUE(AESemantics::ContainsAggrFnOrSubQuery(&subquery));
    }

    TEST_F(AESemanticsTest, SortKeys)
    {
        // The list has two entries, which makes 1 and 2 the valid positions: the column a and a
        // parameter.
        AEValueList selectList;
        selectList.AddNode(ColumnOf(m_outerTable, 0, m_outer.Get()));
        selectList.AddNode(Value<TestKindValue>(AE_NT_VX_PARAMETER, true));
        // These lie outside the range on each side: 0 is below the first position and 3 is one
        // past the last. 4294967296 is 2 to the power 32, too large for 32 bits, and has to give
        // the same range error instead of a failed or shortened conversion.
        for (const char16_t* position : {u"0", u"3", u"4294967296"})
        {
            EXPECT_EQ("OrderByPositionNumberOutOfRange",
                      Narrow(SqlErrorKeyOf([&] { AESemantics::CheckSortKey(&selectList, Position(position)); })));
        }
        EXPECT_NO_THROW(AESemantics::CheckSortKey(&selectList, Position(u"1")));
        // Position 2 names the parameter: its value sorts, as a literal's does.
        EXPECT_NO_THROW(AESemantics::CheckSortKey(&selectList, Position(u"2")));

        // An alias is checked through the expression it names.
        EXPECT_NO_THROW(AESemantics::CheckSortKey(
            &selectList, Value<TestKindUnary>(Value<TestKindValue>(AE_NT_VX_ADD, true), AE_NT_VX_RENAME)));
        // The value under the alias is marked sortable, so the refusal comes from its kind,
        // AE_NT_VX_DEFAULT. Checking the rename node alone would let it through.
        EXPECT_EQ("InvalidOrderByExpression",
                  Narrow(SqlErrorKeyOf([&] {
                      AESemantics::CheckSortKey(
                          &selectList, Value<TestKindUnary>(Value<TestKindValue>(AE_NT_VX_DEFAULT, true), AE_NT_VX_RENAME));
                  })));

        struct Case
        {
            AENodeType m_type;
            bool m_sortable;
            bool m_accepted;
        };
        // The two AE_NT_VX_ADD rows differ in the flag alone and show that an accepted kind still
        // has to be sortable. All other refused rows are sortable, so there the kind decides. A
        // parameter is refused as a key of its own, although position 2 may name one.
        const Case cases[] = {
            {AE_NT_VX_ADD, true, true},          {AE_NT_VX_ADD, false, false},          {AE_NT_VX_SCALAR_FN, true, true},
            {AE_NT_VX_SUBQUERY, true, true},     {AE_NT_VX_NULL, true, true},           {AE_NT_VX_DEFAULT, true, false},
            {AE_NT_VX_PARAMETER, true, false},   {AE_NT_VX_PROXYCOLUMN, true, false},   {AE_NT_VX_SEARCHEDWHENCLAUSE, true, false},
            {AE_NT_VX_SIMPLEWHENCLAUSE, true, false},
        };
        for (const Case& c : cases)
        {
            // None of these keys occurs in the select list, so a key need not be selected to be
            // accepted.
            SharedPtr<AEValueExpr> key = Value<TestKindValue>(c.m_type, c.m_sortable);
            if (c.m_accepted)
            {
                EXPECT_NO_THROW(AESemantics::CheckSortKey(&selectList, key)) << c.m_type;
            }
            else
            {
                EXPECT_EQ("InvalidOrderByExpression", Narrow(SqlErrorKeyOf([&] { AESemantics::CheckSortKey(&selectList, key); })))
                    << c.m_type;
            }
        }

        // A column that cannot be sorted is named.
        SharedPtr<AEValueExpr> column = ColumnOf(m_outerTable, 1, m_outer.Get());
        // Column b is a valid kind of key until its flag is turned off here. The change is made on
        // the column's own metadata, before the check reads it.
        column->GetColumnMetadata()->m_fourthFlag = false;
        std::vector<quarn_wstring> parameters =
            ParametersOf<QRSqlErrorException>([&] { AESemantics::CheckSortKey(&selectList, column); });
        ASSERT_EQ(1u, parameters.size());
        // The parameter is the qualified name, table and column. This is what the refusals of
        // other kinds of expression have no equivalent for in this test.
        EXPECT_EQ("o.b", Narrow(parameters[0]));
    }

    TEST_F(AESemanticsTest, ParametersLongBinariesAndSubqueryWidth)
    {
        // Parse nodes hold their children by plain pointers; the tree is
        // released through DestroyTree.
        std::unique_ptr<PSNonTerminalParseNode, void (*)(PSNonTerminalParseNode*)> list(
            new PSNonTerminalParseNode(PS_NT_GROUPBY_EXPRESSION_LIST),
            [](PSNonTerminalParseNode* in_root) { PSParseNode::DestroyTree(Support::AutoPtr<PSParseNode>(in_root)); });
        list->AddChild(new PSIdentifierParseNode(quarn_wstring(u"a"), false));
        list->AddChild(new PSParameterParseNode(0, false));
        EXPECT_NO_THROW(AESemantics::RejectDynParamsInList(list.get(), quarn_wstring(u"GROUP BY")));
        // The identifier with the text ? sits one list deeper, so the search has to descend into
        // nested lists. It joins the tree that has just passed, which makes it the cause of the
        // refusal.
        PSNonTerminalParseNode* nested = new PSNonTerminalParseNode(PS_NT_GROUPBY_EXPRESSION_LIST);
        nested->AddChild(new PSIdentifierParseNode(quarn_wstring(u"?"), false));
        // The root now reaches the nested list too, and destroying the root's tree releases it. It
        // must not be deleted separately.
        list->AddChild(nested);
        // The clause name is there for the message: the caller's text comes back as the error's
        // one parameter, whatever kind of list is searched.
        std::vector<quarn_wstring> parameters = ParametersOf<QRSqlErrorException>(
            [&] { AESemantics::RejectDynParamsInList(list.get(), quarn_wstring(u"ORDER BY")); });
        ASSERT_EQ(1u, parameters.size());
        EXPECT_EQ("ORDER BY", Narrow(parameters[0]));

        // Two long types, one binary and one character. The binary one is refused and the
        // character one passes, so length alone is no reason to refuse.
        TestWidthRelation types({SQL_LONGVARBINARY, SQL_LONGVARCHAR});
        EXPECT_EQ("LOBInOrderByOrGroupBy",
                  Narrow(SqlErrorKeyOf([&] { AESemantics::RejectLongVarBinInValExpr(types.ValueAt(0)); })));
        EXPECT_NO_THROW(AESemantics::RejectLongVarBinInValExpr(types.ValueAt(1)));

        TestWidthRelation one({SQL_INTEGER});
        TestWidthRelation two({SQL_INTEGER, SQL_INTEGER});
        // The check accepts the relation itself as well as a value node that wraps it, and has to
        // find the width in both cases. One column passes, two are refused.
        EXPECT_NO_THROW(AESemantics::RejectSQWithMultiExprs(&one));
        EXPECT_EQ("MultiExprsInSubQuery", Narrow(SqlErrorKeyOf([&] { AESemantics::RejectSQWithMultiExprs(&two); })));
        // The relation is made with new because the scalar subquery takes ownership of it; the two
        // relations above are locals and are passed directly.
        TestScalarSubquery scalarOne(new TestWidthRelation({SQL_INTEGER}));
        TestScalarSubquery scalarTwo(new TestWidthRelation({SQL_INTEGER, SQL_CHAR}));
        EXPECT_NO_THROW(AESemantics::RejectSQWithMultiExprs(&scalarOne));
        EXPECT_EQ("MultiExprsInSubQuery", Narrow(SqlErrorKeyOf([&] { AESemantics::RejectSQWithMultiExprs(&scalarTwo); })));
        TestValue notASubquery;
        // A node that is no subquery has no width to check. That is reported as an invalid
        // argument and not as an SQL error, since the statement's text is not at fault.
        EXPECT_THROW(AESemantics::RejectSQWithMultiExprs(&notASubquery), QRInvalidArgumentException);
        EXPECT_FALSE(IsSubQuery(&notASubquery));
        EXPECT_TRUE(IsSubQuery(&scalarOne));
    }

    TEST_F(AESemanticsTest, PredicateOperandTypes)
    {
        struct Case
        {
            quarn_int16 m_left;
            quarn_int16 m_right;
            // Holds either the parse node type PS_NT_LIKE or the constant AE_PREDICATE_COMPARISON,
            // which is why it is a plain integer and not an enum.
            quarn_int32 m_kind;
            const char* m_error;
        };
        // LIKE needs character types on both sides, and narrow, wide and long ones mix freely. A
        // comparison is refused as soon as either side is binary, even when both sides have the
        // same binary type. SQL_INTEGER against SQL_DOUBLE shows that comparable types need not be
        // equal.
        const Case cases[] = {
            {SQL_VARCHAR, SQL_WCHAR, PS_NT_LIKE, nullptr},
            {SQL_WLONGVARCHAR, SQL_CHAR, PS_NT_LIKE, nullptr},
            {SQL_INTEGER, SQL_VARCHAR, PS_NT_LIKE, "LikePredicateRequiresCharTypes"},
            {SQL_VARCHAR, SQL_DATE, PS_NT_LIKE, "LikePredicateRequiresCharTypes"},
            {SQL_VARBINARY, SQL_VARCHAR, PS_NT_LIKE, "LikePredicateRequiresCharTypes"},
            {SQL_INTEGER, SQL_DOUBLE, AE_PREDICATE_COMPARISON, nullptr},
            {SQL_VARCHAR, SQL_VARBINARY, AE_PREDICATE_COMPARISON, "CompareBinaryTypesNotSupported"},
            {SQL_BINARY, SQL_INTEGER, AE_PREDICATE_COMPARISON, "CompareBinaryTypesNotSupported"},
            {SQL_LONGVARBINARY, SQL_LONGVARBINARY, AE_PREDICATE_COMPARISON, "CompareBinaryTypesNotSupported"},
        };
        for (const Case& c : cases)
        {
            // Adds both type codes and the kind to a failure message, because the rows have no
            // names of their own.
            SCOPED_TRACE(testing::Message() << c.m_left << " " << c.m_right << " " << c.m_kind);
            if (nullptr == c.m_error)
            {
                EXPECT_NO_THROW(AESemantics::ValidatePredicateOperands(c.m_left, c.m_right, c.m_kind));
            }
            else
            {
                EXPECT_EQ(c.m_error,
                          Narrow(SqlErrorKeyOf([&] { AESemantics::ValidatePredicateOperands(c.m_left, c.m_right, c.m_kind); })));
            }
        }
    }

    TEST_F(AESemanticsTest, SetOperationBranchesMustFit)
    {
        // Refuses SQL_INTEGER to SQL_CHAR and nothing else, so any other failure below has to come
        // from the number of columns.
        NoIntegerToCharConversions conversions;
        TestWidthRelation left({SQL_INTEGER, SQL_INTEGER}, AE_NT_RX_PROJECT);
        TestWidthRelation wider({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER}, AE_NT_RX_PROJECT);
        TestWidthRelation fits({SQL_INTEGER, SQL_DOUBLE}, AE_NT_RX_PROJECT);
        TestWidthRelation characters({SQL_INTEGER, SQL_CHAR}, AE_NT_RX_PROJECT);
        const quarn_wstring unionName(u"UNION");

        // Two columns against three, all of type SQL_INTEGER, so the width is the only thing that
        // can fail. This error names just the operation.
        std::vector<quarn_wstring> parameters = ParametersOf<QRSqlErrorException>(
            [&] { AESemantics::ValidateSetOpSelLists(&conversions, &left, &wider, unionName); });
        // Turns the parameters into plain strings so that their number and text are compared in
        // one step, and a failure prints them readably.
        EXPECT_EQ((std::vector<std::string>{"UNION"}), [&] {
            std::vector<std::string> texts;
            for (const quarn_wstring& p : parameters) texts.push_back(Narrow(p));
            return texts;
        }());
        // The second pair is SQL_INTEGER and SQL_DOUBLE: the types of a pair may differ as long as
        // the conversion is supported.
        EXPECT_NO_THROW(AESemantics::ValidateSetOpSelLists(&conversions, &left, &fits, unionName));

        // The first pair matches and the second, SQL_INTEGER to SQL_CHAR, does not, so the check
        // has to go on past the first column.
        parameters = ParametersOf<QRSqlErrorException>(
            [&] { AESemantics::ValidateSetOpSelLists(&conversions, &left, &characters, quarn_wstring(u"EXCEPT")); });
        // A type mismatch carries three parameters, in the order operation, left type, right type.
        // The width error above carries one, so the two cases can be told apart by their number.
        ASSERT_EQ(3u, parameters.size());
        EXPECT_EQ("EXCEPT", Narrow(parameters[0]));
        EXPECT_EQ("SQL_INTEGER", Narrow(parameters[1]));
        EXPECT_EQ("SQL_CHAR", Narrow(parameters[2]));
        // Only the direction from left to right is asked.
        EXPECT_NO_THROW(AESemantics::ValidateSetOpSelLists(&conversions, &characters, &left, unionName));
    }
}
}
