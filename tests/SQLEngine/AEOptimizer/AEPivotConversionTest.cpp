// The PIVOT rewrite: a named sub-query over a grouped aggregation whose
// conditional aggregates carry the PIVOT's column names, aggregate-major; the
// references above follow it, and a data engine may take the aggregation.
#include "AEOptimizerTestSupport.h"

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEOptimizer/AERelationalExprHandler.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Value/AECountStarAggrFunction.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Value/AESearchedCase.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/AutoPtr.h"

using namespace QuarnAEOptimizerTest;

namespace
{
    // An IN entry holds one value per FOR column, in the same order. A value is literal text whose
    // leading quote decides its type, and an empty alias leaves the entry unnamed.
    struct Entry
    {
        std::vector<std::u16string> m_values;
        std::u16string m_alias;
    };

    /// An aggregate of the PIVOT over input column m_column (COUNT(*) for -1).
    struct Measure
    {
        int m_column;
        std::u16string m_alias;
        // Applies to SUM only; the branch that builds COUNT(*) does not read it.
        QRSetQuantifier m_quantifier = QR_SQ_ALL;
    };

    // Builds PIVOT trees by hand over a query scope. Pivot makes the node, Over puts it below a
    // projection, since the rewrite replaces the node within its parent, and Describe turns an
    // aggregate of the result back into short text to compare.
    class PivotConversionTest : public QuarnAEBuilderTest::BuilderFixture
    {
    protected:
        // TopScope comes from the base class, which is complete by the time m_scope is
        // initialised. The clause is set before any PIVOT is built on the scope.
        PivotConversionTest() : m_scope(TopScope()) { m_scope->SetCurrentClause(AE_QS_PIVOT); }

        /// sales(region, quarter, year, amount) unless another input is given.
        AutoPtr<AEPivot> Pivot(const std::vector<Measure>& in_measures, const std::vector<quarn_uint16>& in_for,
                               const std::vector<Entry>& in_entries, AutoPtr<AERelationalExpr> in_input = {})
        {
            if (in_input.IsNull())
            {
                in_input = Table({u"region", u"quarter", u"year", u"amount"}, u"sales");
            }
            // Kept because in_input is moved into the PIVOT at the end, while the columns of the
            // measures and of the FOR list go on referring to this node.
            AENamedRelationalExpr* input = in_input->GetAsNamedRelationalExpr();
            AutoPtr<AEValueList> measures(new AEValueList());
            for (const Measure& m : in_measures)
            {
                SharedPtr<AEValueExpr> value;
                if (m.m_column < 0)
                {
                    value.Reset(new AECountStarAggrFunction());
                }
                else
                {
                    value.Reset(new AEAggrFunction(QR_FUNCT_SUM, m.m_quantifier,
                                                   SharedPtr<AEValueExpr>(new AEColumn(input, static_cast<quarn_uint16>(m.m_column))),
                                                   nullptr));
                }
                if (!m.m_alias.empty())
                {
                    // The rename is built around the current value first, and only then does Reset
                    // put it in that value's place.
                    value.Reset(new AERename(value, quarn_wstring(m.m_alias.c_str())));
                }
                measures->AddNode(value);
            }
            AutoPtr<AEValueList> forColumns = Columns(input, in_for);
            AutoPtr<AEPivotColumnList> entries(new AEPivotColumnList());
            // These are plain pointers passed on to the PIVOT, one per entry and in the order of
            // the entries. The nodes themselves belong to m_parseNodes.
            std::vector<PSParseNode*> nodes;
            for (const Entry& e : in_entries)
            {
                // An entry is built twice in parallel, as value expressions for the tree and as
                // parse nodes, because the PIVOT takes both. The entry node has one child, the
                // list of values, whose children are the literals.
                SharedPtr<AEValueList> values(new AEValueList());
                auto* entryNode = new PSNonTerminalParseNode(PS_NT_COLUMN_ALIAS_LIST);
                auto* valueNodes = new PSNonTerminalParseNode(PS_NT_COLUMN_ALIAS_LIST);
                entryNode->AddChild(valueNodes);
                m_parseNodes.emplace_back(valueNodes);
                for (const std::u16string& text : e.m_values)
                {
                    // A leading quote makes a character literal and anything else a decimal
                    // number. So 'Q1' with its quotes becomes a string, which Describe later shows
                    // as Q1, and 2020 becomes a number.
                    const PSLiteralType type = (u'\'' == text[0]) ? PS_LITERAL_CHAR_STR : PS_LITERAL_DECNUM;
                    values->AddNode(SharedPtr<AEValueExpr>(new AELiteral(type, quarn_wstring(text.c_str()), false, false)));
                    m_parseNodes.emplace_back(new PSLiteralParseNode(quarn_wstring(text.c_str()), type));
                    valueNodes->AddChild(m_parseNodes.back().Get());
                }
                SharedPtr<AEPivotColumn> entry(new AEPivotColumn(values));
                if (!e.m_alias.empty())
                {
                    // An entry without an alias gets no name here, and its column name then has to
                    // come from its value, as Q1_n does in the test with two aggregates.
                    entry->SetName(quarn_wstring(e.m_alias.c_str()));
                }
                entries->AddNode(entry);
                m_parseNodes.emplace_back(entryNode);
                nodes.push_back(entryNode);
            }
            return AutoPtr<AEPivot>(new AEPivot(m_scope, std::move(in_input), std::move(measures), std::move(forColumns),
                                                std::move(entries), nodes, quarn_wstring(u"p")));
        }

        /// SELECT p.<column> FROM <pivot>: the projection the PIVOT stands under.
        AutoPtr<AEProject> Over(AutoPtr<AEPivot> in_pivot, quarn_uint16 in_column)
        {
            // Taken first because the two constructor arguments may be evaluated in either order,
            // and in_pivot can already be empty when Columns needs the node.
            AEPivot* pivot = in_pivot.Get();
            return AutoPtr<AEProject>(new AEProject(std::move(in_pivot), Columns(pivot, {in_column})));
        }

        static std::string NameOf(AENode* in_node)
        {
            quarn_wstring name;
            in_node->GetAsValueExpr()->GetName(name);
            return Narrow(name);
        }

        /// "SUM(quarter=Q1 -> amount)": an aggregate of the rewrite, its
        /// CASE read back (conditions as column=value, AND-ed left to right).
        static std::string Describe(AENode* in_aggregate)
        {
            std::string text;
            // A node of any other kind leaves the text without a function name, so the comparison
            // in the test fails instead of passing unnoticed. Any function that is not COUNT is
            // shown as SUM, which is enough for the aggregates Pivot can build.
            if (AE_NT_VX_AGGR_FN == in_aggregate->GetNodeType())
            {
                auto* fn = static_cast<AEAggrFunction*>(in_aggregate->GetAsValueExpr());
                text = (QR_FUNCT_COUNT == fn->GetAggrFnID()) ? "COUNT(" : "SUM(";
                if (QR_SQ_DISTINCT == fn->GetSetQuantifier())
                {
                    text += "DISTINCT ";
                }
            }
            // Walks the shape the rewrite has to produce: aggregate, rename, searched CASE, a list
            // of exactly one WHEN. The rename inside has to carry the same name as the aggregate
            // around it.
            AENode* rename = in_aggregate->GetChild(0);
            EXPECT_EQ(AE_NT_VX_RENAME, rename->GetNodeType());
            EXPECT_EQ(NameOf(in_aggregate), NameOf(rename));
            AENode* caseExpr = rename->GetChild(0);
            EXPECT_EQ(AE_NT_VX_SEARCHEDCASE, caseExpr->GetNodeType());
            AEValueList* whens = static_cast<AESearchedCase*>(caseExpr->GetAsValueExpr())->GetWhenClauseList();
            EXPECT_EQ(1u, whens->GetChildCount());
            AENode* when = whens->GetChild(0);
            // The first child of the WHEN is its condition and the second the value it yields. For
            // an entry ('Q1', 2020) over amount this gives "quarter=Q1&year=2020 -> amount".
            text += Condition(when->GetChild(0)) + " -> " + Value(when->GetChild(1)) + ")";
            return text;
        }

        // Recurses through the ANDs, left branch before right, so the parts come out in the order
        // of the FOR columns. Inside this class the name hides the free Condition(int) that the
        // other tests use to make numbered clauses.
        static std::string Condition(AENode* in_condition)
        {
            if (AE_NT_BX_AND == in_condition->GetNodeType())
            {
                return Condition(in_condition->GetChild(0)) + "&" + Condition(in_condition->GetChild(1));
            }
            EXPECT_EQ(AE_NT_BX_COMPARISON, in_condition->GetNodeType());
            EXPECT_EQ(QR_COMP_EQ, static_cast<AEComparison*>(in_condition->GetAsBooleanExpr())->GetComparisonType());
            // The operands of the comparison sit one level down: each side is a node whose first
            // child is the column or the literal itself.
            return Value(in_condition->GetChild(0)->GetChild(0)) + "=" + Value(in_condition->GetChild(1)->GetChild(0));
        }

        // Whatever is not a column is cast to a literal unchecked, so only those two kinds may be
        // passed in. The literal case also covers the 1 that stands in for the argument of
        // COUNT(*).
        static std::string Value(AENode* in_value)
        {
            if (AE_NT_VX_COLUMN == in_value->GetNodeType())
            {
                return NameOf(in_value);
            }
            return Narrow(static_cast<AELiteral*>(in_value->GetAsValueExpr())->GetLiteralValue());
        }

        QuarnAETreeTest::TypeFactoryGuard m_types;
        SharedPtr<AEQueryScope> m_scope;
        // Owns all parse nodes, including those linked below another one. As a member of the
        // fixture it outlives the PIVOTs, which are locals of the test bodies and hold plain
        // pointers to these nodes.
        std::vector<Quarn::Support::AutoPtr<PSParseNode>> m_parseNodes;
    };

    TEST_F(PivotConversionTest, OneAggregateBecomesAConditionalAggregatePerEntry)
    {
        // SUM(amount) FOR quarter IN ('Q1' AS q1, 'Q2' AS q2), year consumed too.
        AutoPtr<AEProject> project =
            Over(Pivot({{3, u""}}, {1, 2}, {{{u"'Q1'", u"2020"}, u"q1"}, {{u"'Q2'", u"2021"}, u"q2"}}), 1);
        AEPivot* pivot = static_cast<AEPivot*>(project->GetOperand());
        // Remembered to check below that the rewritten tree holds this very node. The check goes
        // down from the second conditional aggregate through rename, CASE, WHEN list, WHEN, AND,
        // first comparison and its left side to the column.
        AEValueExpr* forColumn = pivot->GetForColumnList()->GetChild(0)->GetAsValueExpr();
        // With a null factory no data engine is asked, so the result has to be the sub-query form.
        // The rewrite changes the projection in place, and the test goes on from the projection,
        // no longer through pivot.
        AETreeManipulator::ConvertPivot(pivot, nullptr);

        ASSERT_EQ(AE_NT_RX_SUBQUERY, project->GetOperand()->GetNodeType());
        AESubQuery* subQuery = project->GetOperand()->GetAsSubQuery();
        EXPECT_EQ("p", Narrow(subQuery->GetCorrelationName()));
        EXPECT_TRUE(subQuery->IsInPivotClause());
        EXPECT_FALSE(subQuery->IsCorrelated());
        ASSERT_EQ(AE_NT_RX_AGGREGATE, subQuery->GetOperand()->GetNodeType());
        AEAggregate* aggregate = subQuery->GetOperand()->GetAsAggregate();
        EXPECT_EQ("sales", TableName(aggregate->GetOperand()));

        // Grouped by region: its proxy groups, the expression it stands for leads the list.
        ASSERT_TRUE(aggregate->HasGroupingList());
        // Of region, quarter, year and amount, the FOR list uses up quarter and year and the SUM
        // uses amount. Region is the one column left, and so the one to group by.
        ASSERT_EQ(1u, aggregate->GetGroupingList()->GetChildCount());
        auto* proxy = aggregate->GetGroupingList()->GetChild(0)->GetAsValueExpr()->GetAsProxyColumn();
        EXPECT_EQ(aggregate, proxy->GetRelationalExpr());
        AEValueList* list = aggregate->GetAggregateList();
        // One grouping column and one aggregate for each of the two entries make three. Region
        // stands at 0, q1 at 1 and q2 at 2.
        ASSERT_EQ(3u, list->GetChildCount());
        EXPECT_EQ(proxy->GetRefExpr(), list->GetChild(0));
        // An entry with two values demands both at once, the first for quarter and the second for
        // year, joined by AND.
        EXPECT_EQ("SUM(quarter=Q1&year=2020 -> amount)", Describe(list->GetChild(1)));
        EXPECT_EQ("SUM(quarter=Q2&year=2021 -> amount)", Describe(list->GetChild(2)));
        EXPECT_EQ("q1", NameOf(list->GetChild(1)));
        EXPECT_EQ("q2", NameOf(list->GetChild(2)));
        // The FOR column is shared, not copied.
        EXPECT_EQ(forColumn, list->GetChild(2)->GetChild(0)->GetChild(0)->GetChild(0)->GetChild(0)->GetChild(0)
                                 ->GetChild(0)->GetChild(0)->GetChild(0));

        // SELECT p.q1 now reads column 1 of the sub-query.
        auto* column = static_cast<AEColumn*>(project->GetProjectionList()->GetChild(0));
        EXPECT_EQ(subQuery, column->GetNamedRelationalExpr());
        EXPECT_EQ(1, column->GetColumnNum());
    }

    TEST_F(PivotConversionTest, AggregatesAreAggregateMajorAndKeepTheirQuantifier)
    {
        // Two aggregations over three entries; COUNT(*) counts the matching rows.
        AutoPtr<AEProject> project = Over(Pivot({{3, u"s", QR_SQ_DISTINCT}, {-1, u"n"}}, {1},
                                                {{{u"'Q1'"}, u""}, {{u"'Q2'"}, u""}, {{u"'Q3'"}, u""}}),
                                          4);
        AEPivot* pivot = static_cast<AEPivot*>(project->GetOperand());
        // The names are collected before the rewrite, while the PIVOT is still in place, so that
        // the new aggregates can be checked against the names the query was resolved with.
        std::vector<std::string> names;
        for (quarn_uint16 i = 0; i < pivot->GetColumnCount(); ++i)
        {
            quarn_wstring name;
            pivot->GetColumn(i)->GetName(name);
            names.push_back(Narrow(name));
        }
        AETreeManipulator::ConvertPivot(pivot, nullptr);

        AEValueList* list = project->GetOperand()->GetAsSubQuery()->GetOperand()->GetAsAggregate()->GetAggregateList();
        // Region and year are neither aggregated nor named in FOR, so they lead the list. Two
        // aggregates times three entries follow: 2 + 2 * 3 = 8.
        ASSERT_EQ(8u, list->GetChildCount());
        // All entries of the SUM come before those of the COUNT. The COUNT(*) turns into a COUNT
        // over a CASE that yields 1 for a matching row, and DISTINCT stays with the SUM it was
        // written for.
        const std::vector<std::string> expected{"SUM(DISTINCT quarter=Q1 -> amount)", "SUM(DISTINCT quarter=Q2 -> amount)",
                                                "SUM(DISTINCT quarter=Q3 -> amount)", "COUNT(quarter=Q1 -> 1)",
                                                "COUNT(quarter=Q2 -> 1)",             "COUNT(quarter=Q3 -> 1)"};
        for (quarn_uint32 i = 0; i < 6; ++i)
        {
            // The offset of 2 skips region and year. With i = 3, list position 5 holds the COUNT
            // for Q1.
            EXPECT_EQ(expected[i], Describe(list->GetChild(2 + i))) << i;
            EXPECT_EQ(names[2 + i], NameOf(list->GetChild(2 + i))) << i;
        }
        EXPECT_EQ("Q1_n", names[5]);
        // SELECT of the second aggregation's first entry follows its column.
        EXPECT_EQ(4, static_cast<AEColumn*>(project->GetProjectionList()->GetChild(0))->GetColumnNum());
    }

    TEST_F(PivotConversionTest, ADataEngineMayTakeTheRewrittenAggregation)
    {
        for (bool accepts : {false, true})
        {
            // The PIVOT gives region, year and q1 as columns 0, 1 and 2, and the projection reads
            // q1.
            AutoPtr<AEProject> project = Over(Pivot({{3, u""}}, {1}, {{{u"'Q1'"}, u"q1"}}), 2);
            FakeFactory factory;
            if (accepts)
            {
                // Without these columns the factory has no aggregation result to give, which is
                // the refusing round. The order repeats that of the PIVOT's output, grouping
                // columns first, so that a reference by number means the same column either way.
                factory.m_aggregateColumns = {u"region", u"year", u"q1"};
            }
            AETreeManipulator::ConvertPivot(static_cast<AEPivot*>(project->GetOperand()), &factory);
            // The aggregation is offered in both rounds, before anything else is asked of the
            // factory.
            EXPECT_EQ("aggregation handler", factory.m_log.front());
            AERelationalExpr* operand = project->GetOperand();
            // If the engine takes the aggregation, a plain table replaces the PIVOT; if not, the
            // named sub-query does. Either one has to answer to the PIVOT's name p and to be what
            // the projection's column refers to.
            ASSERT_EQ(accepts ? AE_NT_RX_TABLE : AE_NT_RX_SUBQUERY, operand->GetNodeType());
            EXPECT_EQ("p", Narrow(operand->GetAsNamedRelationalExpr()->GetCorrelationName()));
            auto* column = static_cast<AEColumn*>(project->GetProjectionList()->GetChild(0));
            EXPECT_EQ(operand, column->GetNamedRelationalExpr());
            EXPECT_EQ(2, column->GetColumnNum());
        }
    }

    TEST_F(PivotConversionTest, APivotOverAPivotIsRewrittenInnerFirst)
    {
        // The inner PIVOT's parent is the outer one: it takes the sub-query
        // through its own replace, and its FOR column follows.
        AutoPtr<AEPivot> inner = Pivot({{3, u""}}, {1}, {{{u"'Q1'"}, u"q1"}, {{u"'Q2'"}, u"q2"}});
        AEPivot* innerPivot = inner.Get();
        // The inner PIVOT gives region, year, q1 and q2. The outer one sums column 3, which is q2,
        // for column 0, which is region, so both its lists hold references to the inner node that
        // have to follow the rewrite.
        AutoPtr<AEProject> project = Over(Pivot({{3, u""}}, {0}, {{{u"'east'"}, u"e"}}, std::move(inner)), 0);
        AEPivot* outer = static_cast<AEPivot*>(project->GetOperand());
        // The inner PIVOT goes first, while the outer one is still a PIVOT node and acts as the
        // parent whose operand is replaced.
        AETreeManipulator::ConvertPivot(innerPivot, nullptr);
        ASSERT_EQ(AE_NT_RX_SUBQUERY, outer->GetOperand()->GetNodeType());
        // Had the reference stayed with the inner PIVOT, the rewrite of the outer one would build
        // its CASE conditions on a node that is no longer in the tree.
        EXPECT_EQ(outer->GetOperand(),
                  static_cast<AEColumn*>(outer->GetForColumnList()->GetChild(0))->GetNamedRelationalExpr());
        AETreeManipulator::ConvertPivot(outer, nullptr);
        AESubQuery* top = project->GetOperand()->GetAsSubQuery();
        AERelationalExpr* below = top->GetOperand()->GetAsAggregate()->GetOperand();
        // The outer aggregation reads the sub-query that came from the inner PIVOT, so the two
        // rewrites nest instead of merging.
        EXPECT_EQ(AE_NT_RX_SUBQUERY, below->GetNodeType());
    }

    TEST_F(PivotConversionTest, AParentOfNoRelationalKindIsRefused)
    {
        AutoPtr<AEPivot> pivot = Pivot({{3, u""}}, {1}, {{{u"'Q1'"}, u"q1"}});
        // Kept for the call below, as the holder takes over the PIVOT and becomes its parent.
        AEPivot* p = pivot.Get();
        // A scalar sub-query is a value expression, not a relational one, so the rewrite finds no
        // parent in which it could replace the PIVOT.
        AEValueSubQuery holder(std::move(pivot), false);
        // The lambda runs on the spot and boils the outcome down to one string. If nothing is
        // thrown it returns "no error", which fails the comparison, and otherwise the exception's
        // first parameter names the conversion that was refused.
        EXPECT_EQ("GetAsBinaryRelationalExpr", [&] {
            try
            {
                AETreeManipulator::ConvertPivot(p, nullptr);
            }
            catch (const QRInvalidOperationException& e)
            {
                return Narrow(e.GetParameterTexts().at(0));
            }
            return std::string("no error");
        }());
    }

    TEST_F(PivotConversionTest, APivotTheDataEngineDoesNotTakeIsRewrittenFromWithinThePassdown)
    {
        // SELECT year FROM (sales PIVOT (SUM(amount) FOR quarter IN ('Q1' q1)))
        // PIVOT (SUM(q1) FOR region IN ('east' e)): the inner visit
        // rewrites the inner PIVOT under the outer one, whose operand step
        // then fails and which is rewritten in turn; nothing touches a
        // rewritten node afterwards.
        AutoPtr<AEPivot> inner = Pivot({{3, u""}}, {1}, {{{u"'Q1'"}, u"q1"}});
        // The inner PIVOT gives region, year and q1. The outer one sums column 2, q1, for column
        // 0, region, which leaves year as its column 0, the one the projection reads.
        AutoPtr<AEProject> project =
            Over(Pivot({{2, u""}}, {0}, {{{u"'east'"}, u"e"}}, std::move(inner)), 0);
        // Left at its defaults, the factory takes nothing: it logs the requests, and no step of
        // the passdown yields a table.
        FakeFactory factory;
        // A null result means that no table replaces the projection. It does not mean that the
        // tree is unchanged, for both PIVOTs below have been rewritten by then.
        EXPECT_TRUE(AERelationalExprHandler(&factory).Passdown(project.Get()).IsNull());

        // The outer PIVOT's input is no table, so only the aggregation
        // handler is asked for it and the projection is not offered at all.
        EXPECT_EQ(std::vector<std::string>({"pivot handler", "aggregation handler", "aggregation handler"}),
                  factory.m_log);
        ASSERT_EQ(AE_NT_RX_SUBQUERY, project->GetOperand()->GetNodeType());
        AESubQuery* outer = project->GetOperand()->GetAsSubQuery();
        // The projection was never offered to the data engine, but its column still has to follow
        // the rewrite of the outer PIVOT.
        EXPECT_EQ(outer, static_cast<AEColumn*>(project->GetProjectionList()->GetChild(0))->GetNamedRelationalExpr());
        // Descends through both rewrites: outer sub-query, its aggregation, inner sub-query, its
        // aggregation, and finally the sales table, which is still the original input.
        AERelationalExpr* source = outer->GetOperand()->GetAsAggregate()->GetOperand();
        ASSERT_EQ(AE_NT_RX_SUBQUERY, source->GetNodeType());
        EXPECT_EQ("sales", TableName(source->GetAsSubQuery()->GetOperand()->GetAsAggregate()->GetOperand()));
    }
}
