// PIVOT and UNPIVOT table references built from SQL text: aggregations and
// their aliases, FOR columns, IN entries, correlation names and column
// aliases, the scope the source is built in, and the refusals.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AEBuilder/AEStatementBuilder.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Value/AEPivotColumn.h"
#include "SQLEngine/AETree/Relational/AEPivotColumnList.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Relational/AEUnpivotGroupDefinition.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <cctype>
#include <string>

namespace PivotBuilderTests
{
    using namespace QuarnAEBuilderTest;
    using QuarnAETreeTest::Narrow;

    // Builds whole statements over two small tables, t(k, v, w) and o(z), and hands out either the
    // finished tree or the key of the error that stopped it.
    class PivotBuilderTest : public BuilderFixture
    {
    protected:
        TableEngine& Tables()
        {
            // The tables are added only while m_engine is still unset, so several builds in one
            // test share one registration. A test that reached for Engine() before Tables() would
            // skip this block and run without t and o.
            if (!m_engine)
            {
                Engine().AddTable(u"t", {u"k", u"v", u"w"});
                Engine().AddTable(u"o", {u"z"});
            }
            return Engine();
        }

        AutoPtr<AEStatement> Build(const char16_t* in_sql)
        {
            PSParseNode* statement = Parse(in_sql);
            AEStatementBuilder builder(&Tables());
            // The caller owns the tree. Nodes obtained through Find point into it, so the
            // statement must be held in a local for as long as they are used.
            return builder.Build(statement);
        }

        std::string BuildKey(const char16_t* in_sql)
        {
            // The tree is dropped at once, as only the outcome matters. Parameters of the error
            // land in m_parameters and should be read before the next call, which passes the same
            // vector again.
            return KeyOf([&] { Build(in_sql); }, &m_parameters);
        }

        template <typename Node>
        static Node* Find(AEStatement* in_statement, AENodeType in_type)
        {
            // Only the first match is returned, so a statement with two PIVOTs needs a walk of its
            // own. The cast below is unchecked: Node has to be the class that belongs to in_type.
            AENode* found = AEUtils::FindFirstNodeOfType(in_statement, in_type);
            // An ASSERT cannot be used in a function that returns a value, so a missing node is
            // merely recorded here and null is returned. Each caller therefore repeats the test
            // with ASSERT_NE before it dereferences the pointer.
            EXPECT_NE(nullptr, found);
            return static_cast<Node*>(found);
        }

        std::vector<std::string> m_parameters;
    };

    // Reads the names the relation's own columns report. Aliases written after the correlation
    // name are not among them; those come from GetColumnNames.
    std::vector<std::string> PivotColumnNames(AERelationalExpr* in_relation)
    {
        std::vector<std::string> names;
        for (quarn_uint16 i = 0; i < in_relation->GetColumnCount(); ++i)
        {
            quarn_wstring name;
            in_relation->GetColumn(i)->GetName(name);
            names.push_back(Narrow(name));
        }
        return names;
    }

    // Narrow strings can be compared with plain literals and are printed readably when an
    // expectation fails.
    std::vector<std::string> PivotNarrowed(const std::vector<quarn_wstring>& in_names)
    {
        std::vector<std::string> names;
        for (const quarn_wstring& name : in_names)
        {
            names.push_back(Narrow(name));
        }
        return names;
    }
}

using namespace PivotBuilderTests;

TEST_F(PivotBuilderTest, APivotCarriesItsAggregationsForColumnsAndEntriesInOrder)
{
    AutoPtr<AEStatement> statement = Build(u"SELECT * FROM t PIVOT (SUM(v) AS s, MAX(w) AS m FOR k IN (1 AS one, 2)) p");
    AEPivot* pivot = Find<AEPivot>(statement.Get(), AE_NT_RX_PIVOT);
    ASSERT_NE(nullptr, pivot);
    EXPECT_EQ("p", Narrow(pivot->GetCorrelationName()));

    AEValueList* aggregations = pivot->GetAggregationList();
    ASSERT_EQ(2u, aggregations->GetChildCount());
    // An alias wraps the aggregation: the rename node is the list's entry and the function is its
    // first child.
    EXPECT_EQ(AE_NT_VX_RENAME, aggregations->GetChild(0)->GetNodeType());
    EXPECT_EQ(AE_NT_VX_AGGR_FN, aggregations->GetChild(0)->GetChild(0)->GetNodeType());

    ASSERT_EQ(1u, pivot->GetForColumnList()->GetChildCount());
    EXPECT_EQ(AE_NT_VX_COLUMN, pivot->GetForColumnList()->GetChild(0)->GetNodeType());

    AEPivotColumnList* entries = pivot->GetPivotColumnList();
    ASSERT_EQ(2u, entries->GetChildCount());
    EXPECT_EQ("one", Narrow(entries->GetPivotColumn(0)->GetName()));
    EXPECT_EQ(0u, entries->GetPivotColumn(1)->GetName().GetLength()) << "an entry without alias has no name";
}

TEST_F(PivotBuilderTest, ASingleAggregationStaysBareAndCountStarIsAccepted)
{
    AutoPtr<AEStatement> statement = Build(u"SELECT * FROM t PIVOT (SUM(v) FOR k IN (1, 2)) p");
    AEPivot* pivot = Find<AEPivot>(statement.Get(), AE_NT_RX_PIVOT);
    ASSERT_NE(nullptr, pivot);
    // With no alias there is no rename node, so the function itself is the list's entry. Code
    // reading the list has to handle both shapes.
    EXPECT_EQ(AE_NT_VX_AGGR_FN, pivot->GetAggregationList()->GetChild(0)->GetNodeType());

    AutoPtr<AEStatement> counted = Build(u"SELECT * FROM t PIVOT (COUNT(*) FOR k IN (1, 2)) p");
    AEPivot* countPivot = Find<AEPivot>(counted.Get(), AE_NT_RX_PIVOT);
    ASSERT_NE(nullptr, countPivot);
    EXPECT_EQ(AE_NT_VX_COUNTSTAR, countPivot->GetAggregationList()->GetChild(0)->GetNodeType());
}

TEST_F(PivotBuilderTest, OnlyAnAggregateAtTheTopIsAnAggregation)
{
    // In SUM(v) + 1 the top node is the addition, so the aggregate below it does not count; a
    // plain v contains none at all.
    for (const char16_t* sql : {u"SELECT * FROM t PIVOT (SUM(v) + 1 FOR k IN (1)) p",
                                u"SELECT * FROM t PIVOT (v FOR k IN (1)) p"})
    {
        EXPECT_EQ("PivotMeasureNotAggregate", BuildKey(sql)) << Narrow(quarn_wstring(sql));
    }
}

TEST_F(PivotBuilderTest, CorrelationNamesAndColumnAliases)
{
    // Three aliases fit three columns: t has k, v and w, FOR uses k and SUM uses v, which leaves
    // w, and the two entries add a1 and a2.
    AutoPtr<AEStatement> statement =
        Build(u"SELECT * FROM t PIVOT (SUM(v) FOR k IN (1 AS a1, 2 AS a2)) AS p (c1, c2, c3)");
    AEPivot* pivot = Find<AEPivot>(statement.Get(), AE_NT_RX_PIVOT);
    ASSERT_NE(nullptr, pivot);
    // w is the grouping column left over from the source, then one column per entry.
    EXPECT_EQ((std::vector<std::string>{"w", "a1", "a2"}), PivotColumnNames(pivot));
    std::vector<quarn_wstring> aliases;
    // The aliases are held beside the columns and do not rename them: the same PIVOT still reports
    // w, a1 and a2 above.
    pivot->GetColumnNames(aliases);
    EXPECT_EQ((std::vector<std::string>{"c1", "c2", "c3"}), PivotNarrowed(aliases));

    // Without a correlation name each PIVOT gets a generated one of its own.
    AutoPtr<AEStatement> two = Build(u"SELECT * FROM t PIVOT (SUM(v) FOR k IN (1)), o PIVOT (MAX(z) FOR z IN (2))");
    std::vector<std::string> names;
    // Find would stop at the first PIVOT, so the whole tree is walked to collect both names.
    AETreeWalker walker(two.Get());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_RX_PIVOT == node->GetNodeType())
        {
            names.push_back(Narrow(static_cast<AEPivot*>(node)->GetCorrelationName()));
        }
    }
    ASSERT_EQ(2u, names.size());
    // Both PIVOTs stand in one FROM list, where equal names would clash just as two written ones
    // do.
    EXPECT_NE(names[0], names[1]);
    for (const std::string& name : names)
    {
        EXPECT_EQ(30u, name.size());
        // The cast matters because isalpha is undefined for negative values, which a plain char
        // may hold.
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(name[0]))) << name;
    }
}

TEST_F(PivotBuilderTest, ThePivotIsATableOfTheEnclosingQuery)
{
    // The outer clauses see the PIVOT's columns under its name, not the
    // source's.
    EXPECT_EQ("no error", BuildKey(u"SELECT p.w FROM t PIVOT (SUM(v) FOR k IN (1)) p"));
    // The name t is hidden behind p, even though k is a real column of the source.
    EXPECT_EQ("MultiPartColNameNotBound", BuildKey(u"SELECT t.k FROM t PIVOT (SUM(v) FOR k IN (1)) p"));
    // The PIVOT's name competes with the other names of the FROM list, here with o renamed to p.
    EXPECT_EQ("TableOrCorNameNotUnique", BuildKey(u"SELECT * FROM o p, t PIVOT (SUM(v) FOR k IN (1)) p"));
    // A FOR column outside the source is looked up by the scope, not refused here.
    EXPECT_EQ("ColumnNotFound", BuildKey(u"SELECT * FROM t PIVOT (SUM(v) FOR nosuch IN (1)) p"));
}

TEST_F(PivotBuilderTest, AnUnpivotCarriesNamesGroupsAndTheNullsOption)
{
    AutoPtr<AEStatement> statement =
        Build(u"SELECT * FROM t UNPIVOT INCLUDE NULLS ((m1, m2) FOR u IN ((v, w) AS 'x', (k, v))) q");
    AEUnpivot* unpivot = Find<AEUnpivot>(statement.Get(), AE_NT_RX_UNPIVOT);
    ASSERT_NE(nullptr, unpivot);
    // The two measures m1 and m2 go with groups of two columns each. Column v stands in both
    // groups, which is accepted.
    EXPECT_TRUE(unpivot->IsIncludeNulls());
    EXPECT_EQ("q", Narrow(unpivot->GetCorrelationName()));
    EXPECT_EQ((std::vector<std::string>{"m1", "m2"}), PivotNarrowed(unpivot->GetMeasureColumnNames()));
    EXPECT_EQ((std::vector<std::string>{"u"}), PivotNarrowed(unpivot->GetUnpivotColumnNames()));
    AEUnpivotGroupDefinitionList* groups = unpivot->GetUnpivotGroupDefinitionList();
    ASSERT_EQ(2u, groups->GetChildCount());
    // The first group's children are its column list and its alias values. The second has no AS,
    // so it holds the column list alone and GetAliasValues gives null.
    EXPECT_EQ(2u, groups->GetGroup(0)->GetChildCount());
    EXPECT_EQ(2u, groups->GetGroup(0)->GetColumns()->GetChildCount());
    EXPECT_EQ(1u, groups->GetGroup(1)->GetChildCount());
    EXPECT_EQ(nullptr, groups->GetGroup(1)->GetAliasValues());

    // Leaving the option out means the same as EXCLUDE NULLS.
    for (const char16_t* sql : {u"SELECT * FROM t UNPIVOT (m FOR u IN (v, w)) q",
                                u"SELECT * FROM t UNPIVOT EXCLUDE NULLS (m FOR u IN (v, w)) q"})
    {
        AutoPtr<AEStatement> excluded = Build(sql);
        AEUnpivot* node = Find<AEUnpivot>(excluded.Get(), AE_NT_RX_UNPIVOT);
        ASSERT_NE(nullptr, node);
        EXPECT_FALSE(node->IsIncludeNulls()) << Narrow(quarn_wstring(sql));
    }
}

TEST_F(PivotBuilderTest, UnpivotGroupColumnsMustComeFromTheSource)
{
    // z is a column of the enclosing query's other table: the scope finds
    // it, the UNPIVOT refuses it.
    EXPECT_EQ("ColumnNotReferToUnpivotOperand",
              BuildKey(u"SELECT * FROM o WHERE EXISTS (SELECT * FROM t UNPIVOT (m FOR u IN (v, z)) q)"));
    // The parameter is the bare column name. It is checked before the next BuildKey reuses the
    // vector.
    EXPECT_EQ(std::vector<std::string>{"z"}, m_parameters);
    // Unlike z, this name is found in no scope, so the lookup itself fails before the operand
    // check can matter.
    EXPECT_EQ("ColumnNotFound", BuildKey(u"SELECT * FROM t UNPIVOT (m FOR u IN (v, nosuch)) q"));

    AutoPtr<AEStatement> unnamed = Build(u"SELECT * FROM t UNPIVOT (m FOR u IN (v, w))");
    AEUnpivot* unpivot = Find<AEUnpivot>(unnamed.Get(), AE_NT_RX_UNPIVOT);
    ASSERT_NE(nullptr, unpivot);
    // An unnamed UNPIVOT gets a generated name of the same length as an unnamed PIVOT.
    EXPECT_EQ(30u, unpivot->GetCorrelationName().GetLength());
}
