// PIVOT relations: group-by columns registered with the scope, measure columns
// named aggregate-major by the default name generator, the naming errors, the
// child bands, rebinding to a new input and copies that read their own input.
#include "AEBuilderTestSupport.h"

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/AutoPtr.h"

using namespace QuarnAEBuilderTest;
using QuarnAETreeTest::MakeTable;
using QuarnAETreeTest::Narrow;

namespace
{
    /// One IN-list entry: its value texts as written and its alias ("" for none).
    struct Entry
    {
        std::vector<std::u16string> m_values;
        std::u16string m_alias;
    };

    /// An aggregate of the PIVOT: a value over input column m_column, with an alias or not.
    struct Aggregate
    {
        // Counts from 0 in the order Input() names the columns: region 0, qty 1, year 2, store 3.
        quarn_uint16 m_column;
        std::u16string m_alias;
    };

    // Builds AEPivot nodes by hand instead of from SQL text, so a test controls every list the
    // constructor receives. Input() supplies the table, Pivot() the lists over it, and Names()
    // reads the resulting column names.
    class PivotNodeTest : public BuilderFixture
    {
    protected:
        // The scope is put into the PIVOT clause before any node is built; the copy test later
        // moves it to WHERE to see that cloning leaves the clause alone.
        PivotNodeTest() : m_scope(TopScope()) { m_scope->SetCurrentClause(AE_QS_PIVOT); }

        // Returns a new four-column table and points m_input at it. The caller owns the table, and
        // a second call redirects m_input while columns made earlier keep reading the earlier
        // table.
        Support::AutoPtr<AERelationalExpr> Input()
        {
            Support::AutoPtr<AERelationalExpr> input(
                new AETable(MakeTable({u"region", u"qty", u"year", u"store"}, u"c", u"s", u"sales")));
            m_input = input->GetAsNamedRelationalExpr();
            return input;
        }

        // Turns plain column numbers and texts into the constructor's arguments. The number of
        // values in an entry is not compared with in_for: the first test passes a two-value entry
        // for a single FOR column.
        AutoPtr<AEPivot> Pivot(const std::vector<Aggregate>& in_aggregates, const std::vector<quarn_uint16>& in_for,
                               const std::vector<Entry>& in_entries)
        {
            // Must come first, because it sets the m_input that the aggregate and FOR columns
            // below are bound to.
            Support::AutoPtr<AERelationalExpr> input = Input();
            AutoPtr<AEValueList> aggregates(new AEValueList());
            for (const Aggregate& a : in_aggregates)
            {
                SharedPtr<AEValueExpr> value(new AEColumn(m_input, a.m_column));
                if (!a.m_alias.empty())
                {
                    // The alias travels as a rename around the value; without one the bare column
                    // is added, and the measure name then has no aggregate part.
                    value = SharedPtr<AEValueExpr>(new AERename(value, quarn_wstring(a.m_alias.c_str())));
                }
                aggregates->AddNode(value);
            }
            AutoPtr<AEValueList> forColumns(new AEValueList());
            for (quarn_uint16 column : in_for)
            {
                forColumns->AddNode(SharedPtr<AEValueExpr>(new AEColumn(m_input, column)));
            }
            AutoPtr<AEPivotColumnList> entries(new AEPivotColumnList());
            // Runs parallel to entries: nodes[i] is the parse node of entry i. The pointers are
            // borrowed from m_parseNodes.
            std::vector<PSParseNode*> nodes;
            for (const Entry& e : in_entries)
            {
                SharedPtr<AEValueList> values(new AEValueList());
                auto* entryNode = new PSNonTerminalParseNode(PS_NT_COLUMN_ALIAS_LIST);
                auto* valueNodes = new PSNonTerminalParseNode(PS_NT_COLUMN_ALIAS_LIST);
                // The tree has two levels: the entry node holds the value list, which holds one
                // literal per value. The alias is not part of it and is set on the AEPivotColumn
                // instead.
                entryNode->AddChild(valueNodes);
                // Non-terminals do not own their children: the fixture keeps every node.
                m_parseNodes.emplace_back(valueNodes);
                for (const std::u16string& text : e.m_values)
                {
                    // A leading quote alone decides the literal type: 'east' becomes a character
                    // string, 3 an approximate number, and the lone quote of the first test also
                    // counts as a string.
                    const bool quoted = !text.empty() && (u'\'' == text[0]);
                    const PSLiteralType type = quoted ? PS_LITERAL_CHAR_STR : PS_LITERAL_APPROX_NUM;
                    values->AddNode(SharedPtr<AEValueExpr>(new AELiteral(type, quarn_wstring(text.c_str()), false, false)));
                    m_parseNodes.emplace_back(new PSLiteralParseNode(quarn_wstring(text.c_str()), type));
                    valueNodes->AddChild(m_parseNodes.back().Get());
                }
                SharedPtr<AEPivotColumn> entry(new AEPivotColumn(values));
                if (!e.m_alias.empty())
                {
                    // Called only for a written alias; otherwise the entry stays unnamed and its
                    // column name comes from the value texts.
                    entry->SetName(quarn_wstring(e.m_alias.c_str()));
                }
                entries->AddNode(entry);
                m_parseNodes.emplace_back(entryNode);
                nodes.push_back(entryNode);
            }
            // The pivot takes over the table and the three lists, so m_input stays usable only
            // while some owner keeps that table. The name p is the one the duplicate-name errors
            // report.
            return AutoPtr<AEPivot>(new AEPivot(m_scope, std::move(input), std::move(aggregates), std::move(forColumns),
                                                std::move(entries), nodes, quarn_wstring(u"p")));
        }

        // Reads the names in output order: the group-by columns first, then the measures.
        static std::vector<std::string> Names(AEPivot& in_pivot)
        {
            std::vector<std::string> names;
            quarn_wstring name;
            for (quarn_uint16 i = 0; i < in_pivot.GetColumnCount(); ++i)
            {
                in_pivot.GetColumn(i)->GetName(name);
                names.push_back(Narrow(name));
            }
            return names;
        }

        SharedPtr<AEQueryScope> m_scope;
        // Not owning; refers to the table of the latest Input() call.
        AENamedRelationalExpr* m_input = nullptr;
        // The single owner of all parse nodes, parents and children alike, held in one flat list.
        // It has to outlive the use of the raw pointers given to the pivot.
        std::vector<Support::AutoPtr<PSParseNode>> m_parseNodes;
    };

    TEST_F(PivotNodeTest, GroupByColumnsThenMeasuresAggregateMajor)
    {
        // qty is read inside both aggregates (once counted), region is the FOR column.
        AutoPtr<AEPivot> pivot = Pivot({{1, u""}, {1, u"total"}}, {0},
                                       {{{u"'east'"}, u""}, {{u"'west'"}, u"w"}, {{u"'a'", u"3"}, u""}, {{u"'"}, u""}});
        // Two group-by columns, then 4 entries times 2 aggregates. All entries of the unaliased
        // aggregate come before those of total: 'a' and 3 join to a_3, then a_3_total. The lone
        // quote has no closing partner and stays in the name.
        EXPECT_EQ(std::vector<std::string>({"year", "store", "east", "w", "a_3", "'", "east_total", "w_total",
                                            "a_3_total", "'_total"}),
                  Names(*pivot));
        EXPECT_EQ("AEPivot: p", Narrow(pivot->GetLogString()));
        EXPECT_EQ(AE_NT_RX_PIVOT, pivot->GetNodeType());

        // Two group-by columns, each with a proxy registered in the scope and bound to the pivot.
        ASSERT_EQ(2u, pivot->GetGroupingProxyColumnCount());
        // Four fixed children plus two proxies. The two input columns behind the proxies sit at 6
        // and 7, where GetChild() reaches them although the count leaves them out.
        EXPECT_EQ(6u, pivot->GetChildCount());
        EXPECT_EQ(2u, m_scope->GetProxyColumns().size());
        for (quarn_uint32 i = 0; i < 2; ++i)
        {
            AEProxyColumn* proxy = pivot->GetChild(4 + i)->GetAsValueExpr()->GetAsProxyColumn();
            ASSERT_NE(nullptr, proxy);
            EXPECT_EQ(pivot.Get(), proxy->GetRelationalExpr());
            EXPECT_EQ(proxy, pivot->GetGroupingProxyColumn(i).Get());
            auto* column = static_cast<AEColumn*>(pivot->GetChild(6 + i));
            ASSERT_EQ(AE_NT_VX_COLUMN, column->GetNodeType());
            // Columns 2 and 3, year and store, are what remains after the FOR clause took 0 and
            // the aggregates took 1.
            EXPECT_EQ(static_cast<quarn_uint16>(2 + i), column->GetColumnNum());
            EXPECT_EQ(pivot->GetOperand(), column->GetNamedRelationalExpr());
            EXPECT_EQ(column, pivot->GetColumn(static_cast<quarn_uint16>(i)));
        }
        // With two group-by columns the bands end at 4 + 2 + 2, so 8 is the first index past them.
        EXPECT_THROW(pivot->GetChild(8), QRInvalidArgumentException);
        std::vector<AENode*> pointers;
        pivot->CollectChildPointers(pointers);
        EXPECT_EQ(4u, pointers.size());
    }

    TEST_F(PivotNodeTest, NamingErrors)
    {
        struct Case
        {
            const char* m_what;
            std::vector<Aggregate> m_aggregates;
            std::vector<Entry> m_entries;
            std::string m_key;
            // Left empty when the parameters are not to be compared.
            std::vector<std::string> m_parameters;
        };
        // Aggregates over column 1 with FOR column 0 leave year and store as group-by names, so
        // the alias YEAR clashes with year despite its case. In the fourth case 'x' and the alias
        // x both become x_tot. Generated a and A, in contrast, may stand together.
        const std::vector<Case> cases = {
            {"two aggregates without alias", {{1, u""}, {2, u""}}, {{{u"'x'"}, u""}}, "AggrFunctionAliasInPivot", {}},
            {"two values with one text", {{1, u""}}, {{{u"'a'"}, u""}, {{u"'a'"}, u""}}, "DuplicatedColumnName", {"a", "p"}},
            {"an input column's name in another case", {{1, u""}}, {{{u"'x'"}, u"YEAR"}}, "DuplicatedColumnName",
             {"YEAR", "p"}},
            {"with the alias appended", {{1, u"tot"}}, {{{u"'x'"}, u""}, {{u"'y'"}, u"x"}}, "DuplicatedColumnName",
             {"x_tot", "p"}},
            {"generated names differing in case only", {{1, u""}}, {{{u"'a'"}, u""}, {{u"'A'"}, u""}}, "no error", {}},
        };
        for (const Case& c : cases)
        {
            std::vector<std::string> parameters;
            // The pivot is thrown away at once: the naming checks run while it is constructed, and
            // KeyOf turns the exception into its key and parameters.
            EXPECT_EQ(c.m_key, KeyOf([&] { Pivot(c.m_aggregates, {0}, c.m_entries); }, &parameters)) << c.m_what;
            if (!c.m_parameters.empty())
            {
                EXPECT_EQ(c.m_parameters, parameters) << c.m_what;
            }
        }
    }

    TEST_F(PivotNodeTest, EveryInputColumnConsumedLeavesOnlyMeasures)
    {
        // The aggregates use columns 1 and 2 and the FOR list 0 and 3, so no input column is left
        // to group by.
        AutoPtr<AEPivot> pivot = Pivot({{1, u""}, {2, u"y"}}, {0, 3}, {{{u"'e'", u"1"}, u""}});
        EXPECT_EQ(0u, pivot->GetGroupingProxyColumnCount());
        EXPECT_EQ(4u, pivot->GetChildCount());
        EXPECT_EQ(std::vector<std::string>({"e_1", "e_1_y"}), Names(*pivot));
    }

    TEST_F(PivotNodeTest, ReplacedInputAndCopiesRebindTheGroupByColumns)
    {
        AutoPtr<AEPivot> pivot = Pivot({{1, u"n"}}, {0}, {{{u"'east'"}, u""}});

        // A copy made after the PIVOT was built has proxies of its own under
        // the original's grouping numbers, which the shared scope keeps.
        m_scope->SetCurrentClause(AE_QS_WHERE);
        // Cloned while the scope stands in WHERE; the later check on the current clause shows that
        // the clone does not leave it changed.
        AutoPtr<AEPivot> copy(pivot->Clone());
        EXPECT_EQ(Narrow(pivot->GetLogString()), Narrow(copy->GetLogString()));
        EXPECT_EQ(Names(*pivot), Names(*copy));
        ASSERT_EQ(2u, copy->GetGroupingProxyColumnCount());
        EXPECT_EQ(m_scope.Get(), copy->GetQueryScope().Get());
        for (quarn_uint32 i = 0; i < 2; ++i)
        {
            EXPECT_EQ(copy->GetOperand(), static_cast<AEColumn*>(copy->GetChild(6 + i))->GetNamedRelationalExpr());
            EXPECT_EQ(copy.Get(), copy->GetChild(4 + i)->GetAsValueExpr()->GetAsProxyColumn()->GetRelationalExpr());
            EXPECT_NE(pivot->GetChild(4 + i), copy->GetChild(4 + i));
            EXPECT_EQ(pivot->GetChild(4 + i)->GetAsValueExpr()->GetAsProxyColumn()->GetColumnNum(),
                      copy->GetChild(4 + i)->GetAsValueExpr()->GetAsProxyColumn()->GetColumnNum());
        }
        // The copied FOR column and measure read the copy's input, not the source's.
        EXPECT_EQ(copy->GetOperand(),
                  static_cast<AEColumn*>(copy->GetForColumnList()->GetChild(0))->GetNamedRelationalExpr());
        // Index 2 is the first measure, after year and store.
        EXPECT_NE(pivot->GetColumn(2), copy->GetColumn(2));
        EXPECT_EQ(AE_QS_WHERE, m_scope->GetCurrentClause());
        // Still two: the copy's proxies add no entries to the scope.
        EXPECT_EQ(2u, m_scope->GetProxyColumns().size());

        // ReplaceNode rebinds the group-by columns only; the lists' columns are
        // the caller's to re-point, so the old input stays alive here.
        Support::AutoPtr<AERelationalExpr> replacement = Input();
        // Taken before the move, since the smart pointer gives up its table to ReplaceNode.
        AERelationalExpr* newInput = replacement.Get();
        Support::AutoPtr<AERelationalExpr> old = pivot->ReplaceNode(std::move(replacement));
        ASSERT_NE(nullptr, old.Get());
        EXPECT_EQ(newInput, pivot->GetOperand());
        EXPECT_EQ(pivot.Get(), newInput->GetParent());
        for (quarn_uint32 i = 0; i < pivot->GetGroupingProxyColumnCount(); ++i)
        {
            EXPECT_EQ(newInput, static_cast<AEColumn*>(pivot->GetChild(6 + i))->GetNamedRelationalExpr());
        }

        // Setting the operand directly would leave the group-by columns on the old input.
        EXPECT_DEATH(pivot->SetOperand(Input()), "Must call ReplaceNode");
    }
}
