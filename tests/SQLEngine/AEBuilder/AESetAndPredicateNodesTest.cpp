// Set operations, table constructors, insertion tables, DISTINCT, the dummy
// table, EXISTS, IN and the null test.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
#include "SQLEngine/AETree/Relational/AEUnion.h"
#include "SQLEngine/AETree/Relational/AEExcept.h"
#include "SQLEngine/AETree/Relational/AEIntersect.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "DSI/Client/DSIColumn.h"
#include "Support/AutoPtr.h"

namespace SetNodeTests
{
    using namespace QuarnAETreeTest;
    using Quarn::Support::AutoPtr;
    using QuarnAEBuilderTest::KeyOf;

    /// A value of the type, named table.column, with precision and scale
    /// when they are not 0.
    inline SharedPtr<AEValueExpr> Col(quarn_int16 in_type, const char16_t* in_table, const char16_t* in_column,
                                      quarn_uint32 in_length = 0, quarn_int16 in_precision = 0, quarn_int16 in_scale = 0)
    {
        // Typed returns the owning pointer and also hands out the concrete node, through which
        // name and type details are set afterwards.
        TestValue* node = nullptr;
        SharedPtr<AEValueExpr> value = Typed(in_type, &node, in_length);
        node->Description().m_name = quarn_wstring(in_column);
        node->Description().m_tableName = quarn_wstring(in_table);
        node->Description().m_unnamed = false;
        // Scale is set only together with a precision; a scale given with precision 0 is ignored.
        if (0 != in_precision)
        {
            node->GetMetadata()->SetPrecision(in_precision);
            node->GetMetadata()->SetScale(in_scale);
        }
        return value;
    }

    // Puts the values into a new list in the given order. The values are shared, so a test may
    // keep its own pointer to one and compare it with what a node reports.
    inline AutoPtr<AEValueList> List(std::vector<SharedPtr<AEValueExpr>> in_values)
    {
        AutoPtr<AEValueList> list(new AEValueList());
        for (SharedPtr<AEValueExpr>& value : in_values)
        {
            list->AddNode(value);
        }
        return list;
    }

    inline AutoPtr<AERelationalExpr> Row(std::vector<SharedPtr<AEValueExpr>> in_values)
    {
        // A one-row table constructor serves as a relational input whose column types a test can
        // choose freely. Detach passes the list from its sole owner to the shared pointer without
        // a moment of double ownership.
        return AutoPtr<AERelationalExpr>(new AETableConstructor(SharedPtr<AEValueList>(List(std::move(in_values)).Detach())));
    }

    class SetNodeTest : public ::testing::Test
    {
    protected:
        // Members are built in this order and destroyed in reverse, so the guard is in place for
        // the whole life of the context.
        TypeFactoryGuard m_types;
        FakeContext m_context;
        // Asks the context each time, so a handler installed later by a test is the one returned.
        ICoercionHandler* Handler() { return m_context.GetCustomBehaviorProvider()->GetCoercionHandler(); }
    };

    /// A handler that answers DOUBLE for every set-operation pair.
    class DoubleHandler : public ICoercionHandler
    {
    public:
        // Ignores both types and returns a new object each time, which the caller then owns.
        TypePtr CoerceUnionType(const Type*, const Type*, quarn_uint32, quarn_uint32) override { return TypePtr(NewType(8)); }
    };
}
using namespace SetNodeTests;

TEST_F(SetNodeTest, SetOperationsTakeTheLeftNamesAndPassColumnNeedsToBothInputs)
{
    FakeTable* left = nullptr;
    FakeTable* right = nullptr;
    // The inputs name their column differently, a and b, so the name check below shows which side
    // the result follows.
    AEUnion distinct(Handler(), TableRef({u"a"}, u"t", &left), TableRef({u"b"}, u"u", &right), false);
    EXPECT_FALSE(distinct.IsAll());
    ASSERT_EQ(1, distinct.GetColumnCount());
    quarn_wstring name;
    distinct.GetColumn(0)->GetName(name);
    EXPECT_EQ("a", Narrow(name));
    EXPECT_EQ("AEUnion", Narrow(distinct.GetLogString()));
    // One column means that 0 is the only valid index, and the first index past the end is
    // refused.
    EXPECT_EQ("InvalidArgument", KeyOf([&] { distinct.GetColumn(1); }));

    // The left and right pointers still see the tables now owned by the union, which lets the test
    // check that position 0 is passed on to both sides.
    distinct.SetDataNeeded(0, true);
    EXPECT_TRUE(left->m_needed[0]);
    EXPECT_TRUE(right->m_needed[0]);

    AEExcept all(Handler(), TableRef({u"a"}), TableRef({u"b"}, u"u"), true);
    EXPECT_TRUE(all.IsAll());
    AutoPtr<AEExcept> copy(all.Clone());
    EXPECT_TRUE(copy->IsAll());
    EXPECT_EQ(1, copy->GetColumnCount());
    // The copy clones its inputs; with shared ones, marking needed columns in one tree would
    // change the other.
    EXPECT_NE(all.GetLeftOperand(), copy->GetLeftOperand());
    EXPECT_EQ(AE_NT_RX_INTERSECT, AEIntersect(Handler(), TableRef({u"a"}), TableRef({u"b"}, u"u"), false).GetNodeType());
}

TEST_F(SetNodeTest, AClashOfColumnTypesNamesBothColumnsUnderTheOperationsOwnKey)
{
    // Builds an INTEGER column t.a against a DATE column u.b with the node type chosen by the
    // caller, and returns the error key followed by both column names.
    auto clash = [&](auto in_make) {
        std::vector<std::string> parameters;
        const std::string key = KeyOf(
            [&] { in_make(Row({Col(4, u"t", u"a")}), Row({Col(91, u"u", u"b")})); }, &parameters);
        // Any other number of parameters gives "?", so a wrong count fails as a text comparison
        // instead of reading past the end of the vector.
        return key + " " + (parameters.size() == 2 ? parameters[0] + "," + parameters[1] : std::string("?"));
    };
    EXPECT_EQ("IncompatibleUnionColumnTypes t.a,u.b", clash([&](AutoPtr<AERelationalExpr> l, AutoPtr<AERelationalExpr> r) {
                  AEUnion node(Handler(), std::move(l), std::move(r), false);
              }));
    EXPECT_EQ("IncompatibleExceptColumnTypes t.a,u.b", clash([&](AutoPtr<AERelationalExpr> l, AutoPtr<AERelationalExpr> r) {
                  AEExcept node(Handler(), std::move(l), std::move(r), false);
              }));
    EXPECT_EQ("IncompatibleIntersectColumnTypes t.a,u.b",
              clash([&](AutoPtr<AERelationalExpr> l, AutoPtr<AERelationalExpr> r) {
                  // Built with ALL, unlike the two above, to show that the type check does not
                  // depend on that flag.
                  AEIntersect node(Handler(), std::move(l), std::move(r), true);
              }));

    DoubleHandler handler;
    // The same INTEGER and DATE pair that clashed above is accepted here, because the handler's
    // answer comes before the standard rule.
    AEUnion decided(&handler, Row({Col(4, u"t", u"a")}), Row({Col(91, u"u", u"b")}), true);
    EXPECT_EQ(8, decided.GetColumn(0)->GetMetadata()->GetSqlType()) << "the data engine's type stands";
}

TEST_F(SetNodeTest, TableConstructorsReportTheirRowAndInsertionTablesCheckEveryRow)
{
    AETableConstructor row(SharedPtr<AEValueList>(List({Col(4, u"", u"x"), Col(4, u"", u"y"), Col(4, u"", u"z")}).Detach()));
    EXPECT_EQ(3, row.GetColumnCount());
    EXPECT_EQ("InvalidArgument", KeyOf([&] { row.GetColumn(3); }));

    // Returns a new column set on every call, since each insertion table takes over the one it is
    // given.
    auto columns = [] {
        AutoPtr<DSI::IColumns> list(new DSI::DSIResultSetColumns(true));
        for (const char16_t* name : {u"a", u"b"})
        {
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            metadata->m_name = quarn_wstring(name);
            // The set is held by its interface, so the cast is needed to reach AddColumn.
            static_cast<DSI::DSIResultSetColumns*>(list.Get())
                ->AddColumn(new DSI::DSIResultSetColumn(AutoPtr<Support::SqlTypeMetadata>(NewType(4)), std::move(metadata)));
        }
        return list;
    };
    // The first row fits the two columns and only the second is short, so checking the first row
    // alone would miss the error.
    std::vector<AutoPtr<AEValueList>> bad;
    bad.push_back(List({Col(4, u"", u"1"), Col(4, u"", u"2")}));
    bad.push_back(List({Col(4, u"", u"3")}));
    std::vector<std::string> parameters;
    EXPECT_EQ("InvalidNumberInsertValues", KeyOf([&] { AEInsertionTable table(columns(), bad); }, &parameters));
    // The second row has one value for two columns, which gives "1" and then "2".
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), parameters) << "values, then columns";

    std::vector<AutoPtr<AEValueList>> rows;
    rows.push_back(List({Col(4, u"", u"1"), Col(4, u"", u"2")}));
    rows.push_back(List({Col(4, u"", u"3"), Col(4, u"", u"4")}));
    // Declared outside the block below so that it is still alive when the table it was cloned from
    // is destroyed.
    AutoPtr<AEInsertionTable> copy;
    {
        AEInsertionTable table(columns(), rows);
        EXPECT_TRUE(rows[0].IsNull()) << "the rows move into the node";
        EXPECT_EQ(2u, table.GetChildCount());
        EXPECT_EQ(2, table.GetColumnCount());
        // Both rows must point back to the node that took them over; the second is checked, as a
        // link set for the first only would go unnoticed.
        EXPECT_EQ(&table, table.GetChild(1)->GetParent());
        copy.Reset(table.Clone());
        EXPECT_EQ(table.GetColumn(1), copy->GetColumn(1)) << "a copy sees the same target columns";
        // Rows are cloned while the target columns are shared.
        EXPECT_NE(table.GetChild(0), copy->GetChild(0));
    }
    quarn_wstring name;
    copy->GetColumn(1)->GetName(name);
    EXPECT_EQ("b", Narrow(name)) << "the target columns outlive the source of a copy";
}

TEST_F(SetNodeTest, DistinctDummyTableAndExists)
{
    AEDistinct distinct(TableRef({u"a", u"b", u"c"}));
    EXPECT_EQ(3, distinct.GetColumnCount());
    // Taking the operand out leaves the node without an input, so the next question about its
    // columns is an error and not a count of 0.
    AutoPtr<AERelationalExpr> taken = distinct.TakeOperand();
    EXPECT_EQ("InvalidAET", KeyOf([&] { distinct.GetColumnCount(); }));
    // The braces matter: with round brackets the line would declare a function named none, and no
    // constructor would run.
    EXPECT_EQ("InvalidArgument", KeyOf([] { AEDistinct none{AutoPtr<AERelationalExpr>()}; }));

    AEDummyTable dummy;
    // Starts as "x", so the lengths of 0 below are the work of the calls and not of an empty
    // string passed in.
    quarn_wstring name(u"x");
    EXPECT_EQ(0, dummy.GetColumnCount());
    EXPECT_EQ(0u, dummy.GetChildCount());
    EXPECT_EQ(0u, dummy.GetTableName(name).GetLength());
    EXPECT_EQ(0u, dummy.GetSchemaName(name).GetLength());
    AEDummyTable other;
    EXPECT_TRUE(dummy.IsEqual(&other));
    // The operand taken from DISTINCT above serves as a node of another kind.
    EXPECT_FALSE(dummy.IsEqual(taken.Get()));

    AEExistsPredicate exists(TableRef({u"a"}));
    EXPECT_TRUE(exists.IsPredicate());
    AutoPtr<AEExistsPredicate> copy(exists.Clone());
    EXPECT_NE(exists.GetOperand(), copy->GetOperand());
    // The operand is fixed at construction; even a valid relational expression is refused
    // afterwards.
    EXPECT_EQ("InvalidOperation", KeyOf([&] { exists.SetOperand(TableRef({u"b"})); }));
}

namespace SetNodeTests
{
    // One IN test with the type expected from folding its values. A precision of -1 and a length
    // of 0 mean that the value is not compared.
    struct InCase
    {
        const char* m_what;
        std::vector<std::tuple<quarn_int16, quarn_uint32, quarn_int16, quarn_int16>> m_values;  // type, length, p, s
        quarn_int16 m_type;
        quarn_int16 m_precision;
        quarn_int16 m_scale;
        quarn_uint32 m_length;
    };
}

TEST_F(SetNodeTest, InCoercesTheFirstLeftValueWithEveryRightValue)
{
    // The first entry is the left value, the rest the list.
    const InCase cases[] = {
        // Exact values compare by value: room for the integer's 10 digits.
        {"integer in (integer, decimal)", {{4, 0, 0, 0}, {4, 0, 0, 0}, {3, 0, 12, 4}}, 3, 14, 4, 0},
        // The integer digits keep their room first.
        {"decimal precisions beyond the cap", {{3, 0, 20, 2}, {3, 0, 38, 150}, {3, 0, 150, 3}}, 3, 134, 0, 0},
        {"char(3) in ('a', 'abcdef')", {{1, 3, 0, 0}, {1, 1, 0, 0}, {1, 6, 0, 0}}, 1, -1, -1, 6},
        {"date and timestamp", {{93, 0, 0, 0}, {91, 0, 0, 0}, {93, 0, 0, 0}}, 93, -1, -1, 0},
    };
    // In the first case DECIMAL(12,4) has 8 integer digits and INTEGER has 10, so 10 digits plus
    // scale 4 give DECIMAL(14,4). In the second, DECIMAL(150,3) alone needs 147 integer digits,
    // more than the expected 134, so nothing is left for the scale and it becomes 0. In the third,
    // the longest of 3, 1 and 6 decides the length.
    for (const InCase& c : cases)
    {
        std::vector<SharedPtr<AEValueExpr>> right;
        // Starts at 1 because entry 0 is the left value.
        for (size_t i = 1; i < c.m_values.size(); ++i)
        {
            auto [type, length, precision, scale] = c.m_values[i];
            right.push_back(Col(type, u"", u"v", length, precision, scale));
        }
        auto [type, length, precision, scale] = c.m_values[0];
        // The second left value, a VARCHAR(900), must have no influence: if it were folded in, the
        // CHAR(6) and numeric results would come out differently.
        AEInPredicate in(&m_context, List({Col(type, u"", u"x", length, precision, scale), Col(12, u"", u"ignored", 900)}),
                         List(right));
        EXPECT_EQ(c.m_type, in.GetCoercedMetadata()->GetSqlType()) << c.m_what;
        if (c.m_precision >= 0)
        {
            EXPECT_EQ(c.m_precision, in.GetCoercedMetadata()->GetPrecision()) << c.m_what;
            EXPECT_EQ(c.m_scale, in.GetCoercedMetadata()->GetScale()) << c.m_what;
        }
        if (0 != c.m_length)
        {
            EXPECT_EQ(c.m_length, in.GetCoercedMetadata()->GetLengthOrIntervalPrecision()) << c.m_what;
        }
    }
}

TEST_F(SetNodeTest, InRefusesBinaryOperandsAndForeignRightNodesAndTakesTheHandlersType)
{
    // Returns the key of building "INTEGER IN right side". Taking the general node type lets a
    // list, a table and a null pointer go through the same path.
    auto build = [&](AutoPtr<AENode> in_right) {
        return KeyOf([&] { AEInPredicate in(&m_context, List({Col(4, u"", u"x")}), std::move(in_right)); });
    };
    EXPECT_EQ("CompareBinaryTypesNotSupported", build(List({Col(-2, u"", u"b", 4)})));
    // A bare table is neither a value list nor a sub-query, the two kinds of right side accepted
    // in this test.
    EXPECT_EQ("InvalidAET", build(TableRef({u"a"})));
    EXPECT_EQ("InvalidArgument", build(AutoPtr<AENode>()));

    // A sub-query's columns are folded like list values.
    AutoPtr<AERelationalExpr> query = Row({Col(4, u"", u"y"), Col(3, u"", u"z", 0, 9, 2)});
    // INTEGER against a sub-query with an INTEGER and a DECIMAL(9,2) column gives DECIMAL, which
    // shows that the second column is considered and not just the first.
    AEInPredicate sub(&m_context, List({Col(4, u"", u"x")}),
                      AutoPtr<AENode>(new AESubQuery(std::move(query), quarn_wstring(), false, -1)));
    EXPECT_EQ(3, sub.GetCoercedMetadata()->GetSqlType());
    AutoPtr<AEInPredicate> copy(sub.Clone());
    EXPECT_EQ(3, copy->GetCoercedMetadata()->GetSqlType());
    // The copy owns its coerced type, so it stays valid when the source is destroyed.
    EXPECT_NE(sub.GetCoercedMetadata(), copy->GetCoercedMetadata());

    class Fixed : public ICoercionHandler
    {
    public:
        // Answers VARCHAR(77) for any operands. No standard rule would derive that length from
        // them, so finding it proves where the type came from.
        TypePtr CoerceInPredicateType(const Type*, const std::vector<const Type*>&, quarn_uint32,
                                      const std::vector<quarn_uint32>&) override
        {
            TypePtr type(NewType(12));
            type->SetLengthOrIntervalPrecision(77);
            return type;
        }
    };
    // Comes after the checks of the standard rules, since the handler would change their results.
    // The context belongs to this test's fixture object, so other tests are not affected.
    m_context.SetCoercionHandler(Quarn::Support::MakeAutoPtr<Fixed>());
    // INTEGER with BINARY was refused above and passes here, so the handler is asked before the
    // binary check applies.
    AEInPredicate custom(&m_context, List({Col(4, u"", u"x")}), List({Col(-2, u"", u"b", 4)}));
    EXPECT_EQ(12, custom.GetCoercedMetadata()->GetSqlType()) << "the handler's answer is used unchanged";
    EXPECT_EQ(77u, custom.GetCoercedMetadata()->GetLengthOrIntervalPrecision());
}

TEST_F(SetNodeTest, TheNullTestReportsItsFirstValue)
{
    SharedPtr<AEValueExpr> x = Col(3, u"", u"x", 0, 7, 1);
    AENullPredicate test(List({x}));
    // The pointers are equal: the predicate passes on the type of its value and makes none of its
    // own.
    EXPECT_EQ(x->GetMetadata(), test.GetCoercedMetadata());
    EXPECT_TRUE(test.IsPredicate());
    AutoPtr<AENullPredicate> copy(test.Clone());
    // Precision 7 comes through the clone, so the copied value keeps its type details.
    EXPECT_EQ(7, copy->GetCoercedMetadata()->GetPrecision());
    // Braces again, to build an object and not declare a function.
    EXPECT_EQ("InvalidArgument", KeyOf([] { AENullPredicate none{AutoPtr<AEValueList>()}; }));
}

TEST_F(SetNodeTest, UnnamedColumnsOfEveryUnionInAStatementGetGeneratedNamesInOrder)
{
    // VALUES-style rows: the first column has no name, the second does.
    auto rows = [&](const char16_t* in_named) {
        // Two INTEGER columns per row: the first is marked unnamed through the node pointer, the
        // second gets the given name. Every call makes new nodes, as each union owns its inputs.
        TestValue* unnamed = nullptr;
        SharedPtr<AEValueExpr> first = Typed(4, &unnamed);
        unnamed->Description().m_unnamed = true;
        return Row({first, Col(4, u"", in_named)});
    };
    // The tree is (b-rows UNION ALL c-rows) UNION d-rows, so one union is the left input of
    // another and both must be reached.
    AutoPtr<AERelationalExpr> inner(new AEUnion(Handler(), rows(u"b"), rows(u"c"), true));
    AutoPtr<AEQueryOperation> outer(new AEUnion(Handler(), std::move(inner), rows(u"d"), false));
    // Taken before the move below; the node itself stays where it is and is then owned by the
    // query, so the pointer remains valid.
    AEUnion* top = static_cast<AEUnion*>(outer.Get());
    AEQuery query(std::move(outer));

    SharedPtr<AEQueryScope> scope(new AEQueryScope());
    // Walks the whole query and draws each name from the scope's counter, so names do not repeat
    // between the unions.
    AEStatementBuilder::NameUnnamedSetOperationColumns(&query, *scope);

    // Writes "name/label" per column, with "?" if it is still marked unnamed. The second column
    // reads "b/" because Col sets a name but no label.
    auto describe = [](AERelationalExpr* in_node) {
        std::string out;
        for (quarn_uint16 i = 0; i < in_node->GetColumnCount(); ++i)
        {
            const DSI::DSIColumnMetadata* metadata = in_node->GetColumn(i)->GetColumnMetadata();
            out += Narrow(metadata->m_name) + "/" + Narrow(metadata->m_label) + (metadata->m_unnamed ? "?" : "") + " ";
        }
        return out;
    };
    EXPECT_EQ("EXPR_1/EXPR_1 b/ ", describe(top)) << "the outer union is reached first; named columns are left as they are";
    // The inner union has a name of its own, EXPR_2, although the outer column is derived from it,
    // so each union holds its own column description.
    EXPECT_EQ("EXPR_2/EXPR_2 b/ ", describe(top->GetLeftOperand()));
    // Two unions with one unnamed column each used up two numbers. The row inputs below them took
    // none, or the next number would be higher than 3.
    EXPECT_EQ("EXPR_3", Narrow(scope->GenerateExprName())) << "the scope's counter moves on";
}
