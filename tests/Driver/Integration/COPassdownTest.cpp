// Passdown against the node: WHERE conditions offered to the driver's filter
// handler as the optimizer offers them (whole, then conjunct by conjunct),
// the WHERE text they leave on the table and the rows Cassandra returns for
// it; the COUNT result; TOP as a LIMIT and the TOPs it declines; joins with
// EnableJoins off; and the CREATE TABLE and DROP TABLE texts run on the node.
#include "ClientTestSupport.h"

#include "../../SQLEngine/AETree/AETreeTestSupport.h"

#include "DataEngine/CODataEngineDDL.h"
#include "DataEngine/COTable.h"
#include "DataEngine/Passdown/COAggregationPassdown.h"
#include "DataEngine/Passdown/COFilterHandler.h"
#include "DataEngine/Passdown/COOperationHandlerFactory.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/AutoPtr.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace copassdown_test
{
    using namespace DriverTest;
    namespace SE = Quarn::SQLEngine;

    // Calls the driver's passdown handlers directly, without the optimizer, and compares three
    // things: the answer of the handler, the CQL text it leaves on the table, and the rows that
    // Cassandra returns for that text. Open builds a driver table from the node's schema, Tree
    // makes expressions over its columns, and OfferConjuncts or OfferAll feeds them to one filter
    // handler in order. The driver table is the shared state: a handler writes its filter there,
    // and Filter and FirstColumns read it back, so each table-driven case opens a table of its
    // own. A condition that is refused may still be written, in which case the rows are a superset
    // that the engine has to filter again.
    void InstallConverters()
    {
        InstallFactories();
        // InstallFactories does not provide the converter factory, which the filter handler needs
        // to turn compared values into constants of the column's type.
        if (!SingletonWrapperT<SqlConverterFactory>::HasInstance())
        {
            SupportSingletonFactory factories;
            SingletonWrapperT<SqlConverterFactory>::SetInstance(factories.CreateSqlConverterFactory());
        }
    }

    SharedPtr<COTable> Open(ConnectedClient& io_client, const std::string& in_keyspace, const std::string& in_table)
    {
        COTableMap cache;
        AutoPtr<Quarn::DSI::DSIResultSetColumns> columns(new Quarn::DSI::DSIResultSetColumns(true));
        COTableMetadata record;
        // The indexes of the schema are read first, as the data engine does.
        io_client->RefreshSchema(false, nullptr, RequestDeadline());
        // Fills the columns and the record for the constructor below, so it must come before the
        // columns are moved.
        if (!io_client->HasTable(quarn_wstring(), quarn_wstring(in_keyspace.c_str()), quarn_wstring(in_table.c_str()),
                                 cache, *columns, record, true))
        {
            // The function returns a value, so a fatal ASSERT cannot be used in it. The failure is
            // recorded and an empty pointer goes back to the caller.
            ADD_FAILURE() << "no table " << in_table;
            return SharedPtr<COTable>();
        }
        // The table receives the addresses of the client's settings and log, so the client has to
        // outlive it.
        return SharedPtr<COTable>(new COTable(io_client.m_client.Get(), &io_client.m_settings,
                                              std::move(columns), record, nullptr,
                                              &io_client.m_log, true, false));
    }

    // A table node over the driver table and comparisons of its columns.
    class Tree
    {
    public:
        // The node and m_table refer to the same driver table: what a handler writes through one
        // is seen through the other.
        explicit Tree(SharedPtr<COTable> in_table)
            : m_table(in_table),
              m_node(new SE::AETable(SharedPtr<SE::DSIExtResultSet>(in_table.Get())))
        {
        }

        // Looks a column up by its exact name, case included, and returns a tree column that
        // carries its position. The column refers to this Tree's node, so expressions made from it
        // must not outlive the Tree; the tests declare them after it.
        SharedPtr<SE::AEValueExpr> Column(const std::string& in_name)
        {
            Quarn::DSI::IColumns* columns = m_table->GetSelectColumns();
            for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
            {
                quarn_wstring name;
                columns->GetColumn(i)->GetName(name);
                if (name.GetAsAnsiString(ENC_UTF8) == in_name)
                {
                    return SharedPtr<SE::AEValueExpr>(new SE::AEColumn(m_node.Get(), i));
                }
            }
            ADD_FAILURE() << "no column " << in_name;
            return SharedPtr<SE::AEValueExpr>();
        }

        static SharedPtr<SE::AEValueExpr> Number(const char16_t* in_text)
        {
            return SharedPtr<SE::AEValueExpr>(new SE::AELiteral(SE::PS_LITERAL_USINT, quarn_wstring(in_text), false, false));
        }

        // Takes the bare value without SQL quotes. Quotes inside it are kept as they are, and
        // doubling them for CQL is left to the code under test.
        static SharedPtr<SE::AEValueExpr> Text(const char16_t* in_text)
        {
            return SharedPtr<SE::AEValueExpr>(new SE::AELiteral(SE::PS_LITERAL_CHAR_STR, quarn_wstring(in_text), false, false));
        }

        // Each side is a list with one element, the form in which the tree holds comparisons. The
        // sides stay as given, so a literal may stand on the left: Number 5, less-than, column k
        // means 5 < k.
        AutoPtr<SE::AEComparison> Compare(SharedPtr<SE::AEValueExpr> in_left, SE::QRComparisonType in_op,
                                          SharedPtr<SE::AEValueExpr> in_right)
        {
            AutoPtr<SE::AEValueList> left(new SE::AEValueList());
            left->AddNode(in_left);
            AutoPtr<SE::AEValueList> right(new SE::AEValueList());
            right->AddNode(in_right);
            return AutoPtr<SE::AEComparison>(new SE::AEComparison(&m_context, in_op, std::move(left), std::move(right)));
        }

        static SharedPtr<SE::AEValueExpr> Null() { return SharedPtr<SE::AEValueExpr>(new SE::AENull()); }

        // The values keep their order, which the tests rely on when they compare the text: 1 and 3
        // come out as IN (1,3).
        AutoPtr<SE::AEBooleanExpr> In(SharedPtr<SE::AEValueExpr> in_column,
                                      const std::vector<SharedPtr<SE::AEValueExpr>>& in_values)
        {
            AutoPtr<SE::AEValueList> left(new SE::AEValueList());
            left->AddNode(in_column);
            AutoPtr<SE::AEValueList> right(new SE::AEValueList());
            for (const SharedPtr<SE::AEValueExpr>& value : in_values)
            {
                right->AddNode(value);
            }
            return AutoPtr<SE::AEBooleanExpr>(
                new SE::AEInPredicate(&m_context, std::move(left), std::move(right)));
        }

        AutoPtr<SE::AEBooleanExpr> Like(SharedPtr<SE::AEValueExpr> in_column, const char16_t* in_pattern)
        {
            return AutoPtr<SE::AEBooleanExpr>(
                new SE::AELikePredicate(&m_context, in_column, Text(in_pattern), SharedPtr<SE::AEValueExpr>()));
        }

        static AutoPtr<SE::AEBooleanExpr> IsNull(SharedPtr<SE::AEValueExpr> in_column)
        {
            AutoPtr<SE::AEValueList> operand(new SE::AEValueList());
            operand->AddNode(in_column);
            return AutoPtr<SE::AEBooleanExpr>(new SE::AENullPredicate(std::move(operand)));
        }

        // Tests read the filter and the rows from here after a handler has run.
        SharedPtr<COTable> m_table;
        AutoPtr<SE::AETable> m_node;
        QuarnAETreeTest::FakeContext m_context;
    };

    // The statement's listener: conversions of compared values post to it.
    class Warnings : public Quarn::Support::IWarningListener
    {
    public:
        void Post(const Quarn::Support::PostedDiagnostic&) override { ++m_count; }
        int m_count = 0;
    };

    // What the optimizer does with a condition of conjuncts: the AND whole
    // first (when there are several), then each conjunct; the answers per
    // conjunct, and whether a table came back.
    struct Offer
    {
        // One answer per conjunct, in the order offered. True means that Cassandra applies the
        // condition completely and the engine can drop it. False means that the engine must still
        // apply it, not that it is missing from the text: for a = 1 followed by b = 'x' the
        // answers are false and true, yet both stand in the WHERE.
        std::vector<bool> m_taken;
        // False when the handler gave back no table, as happens when it was offered nothing it
        // could use.
        bool m_hasResult = false;
    };

    // Offers the comparisons one by one to a single handler. Order matters, since whether a key
    // column can be used depends on those offered before it. The AND as a whole is not offered
    // here; a test below does that by itself.
    Offer OfferConjuncts(ConnectedClient& io_client, Tree& io_tree,
                         std::vector<AutoPtr<SE::AEComparison>>& io_conjuncts)
    {
        LineLogger log;
        Warnings warnings;
        // One handler serves the whole list because it remembers which key columns are already
        // restricted. A new one for each conjunct would never see a composite key completed.
        COFilterHandler handler(SharedPtr<SE::DSIExtResultSet>(io_tree.m_table.Get()),
                                io_client->IsOrderedPartitioner(), &warnings, &log);
        Offer offer;
        for (AutoPtr<SE::AEComparison>& conjunct : io_conjuncts)
        {
            offer.m_taken.push_back(handler.Passdown(conjunct.Get()));
            // A refusal must not end the offer: the next conjunct may be the one that completes
            // the key.
            EXPECT_TRUE(handler.CanHandleMoreClauses());
        }
        // Asked for after the last conjunct, so that the result covers them all. Callers look at
        // the table's filter after this.
        offer.m_hasResult = !handler.TakeResult().IsNull();
        return offer;
    }

    // The same procedure for conditions of any kind, such as IN, LIKE or OR, where OfferConjuncts
    // takes comparisons.
    Offer OfferAll(ConnectedClient& io_client, Tree& io_tree, std::vector<AutoPtr<SE::AEBooleanExpr>>& io_conjuncts)
    {
        LineLogger log;
        Warnings warnings;
        COFilterHandler handler(SharedPtr<SE::DSIExtResultSet>(io_tree.m_table.Get()),
                                io_client->IsOrderedPartitioner(), &warnings, &log);
        Offer offer;
        for (AutoPtr<SE::AEBooleanExpr>& conjunct : io_conjuncts)
        {
            offer.m_taken.push_back(handler.Passdown(conjunct.Get()));
        }
        offer.m_hasResult = !handler.TakeResult().IsNull();
        return offer;
    }

    // The full text that follows the table name, with its leading space and the WHERE, or an empty
    // string when nothing was written. Tests compare it exactly, spaces included.
    std::string Filter(const COTable& in_table) { return in_table.GetFilter().GetAsAnsiString(ENC_UTF8); }

    // The first column of every row the table reads, sorted.
    std::vector<std::string> FirstColumns(COTable& io_table)
    {
        std::vector<std::string> values;
        // The column has to be marked as needed before the first Move.
        io_table.SetDataNeeded(0, true);
        while (io_table.Move(Quarn::DSI::DSI_DIR_NEXT, 0))
        {
            AutoPtr<SqlData> value = SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(
                io_table.GetSelectColumns()->GetColumn(0)->GetMetadata());
            io_table.RetrieveData(0, value.Get(), static_cast<quarn_signed_native>(0),
                                  static_cast<quarn_unsigned_native>(-1));
            // The buffer is read as a 32-bit integer, so the helper fits tables whose first column
            // is an int: k in single and typed, a in multi.
            values.push_back(std::to_string(*static_cast<const quarn_int32*>(value->GetBuffer())));
        }
        // Cassandra returns partitions in the order of their tokens, not of their keys, so the
        // rows are sorted to make the comparison stable. The order is that of text, which agrees
        // with the numbers as long as they have one digit: "10" would come before "2".
        std::sort(values.begin(), values.end());
        return values;
    }

    class COPassdownTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The factories come first, because tables and values cannot be built without them.
            InstallConverters();
            DRIVER_REQUIRE_NODE();
            m_client = Quarn::Support::MakeAutoPtr<ConnectedClient>();
            m_keyspace = Quarn::Support::MakeAutoPtr<ScratchKeyspace>(*m_client, "cd37_passdown");
            const std::string ks = "\"" + m_keyspace->m_name + "\"";
            // Each column stands for a case: k is the whole partition key, name is a plain column,
            // e gets an index below, and u has a type whose constants carry no quotes. Here
            // solr_query is an ordinary text column that matters through its name, which the
            // filter handler refuses.
            m_client->Run("CREATE TABLE " + ks + ".single (k int PRIMARY KEY, name text, e text, u uuid, solr_query text)");
            // Without this index an equality on e would be one on a plain column, which the filter
            // handler does not take.
            m_client->Run("CREATE INDEX ON " + ks + ".single (e)");
            // The partition key has two columns, a and b, and the clustering columns c and d
            // follow it, so that partial keys and gaps can be tried. The column v belongs to no
            // key.
            m_client->Run("CREATE TABLE " + ks + ".multi (a int, b text, c int, d int, v int, "
                          "PRIMARY KEY ((a, b), c, d))");
            // In single, e is even for 2, 4 and 6 and odd for the others. In multi the six rows
            // share one partition, with c = k % 3 and d = k: c = 1 holds d = 1 and 4, c = 2 holds
            // 2 and 5, and c = 0 holds 3 and 6.
            for (int k = 1; k <= 6; ++k)
            {
                m_client->Run("INSERT INTO " + ks + ".single (k, name, e) VALUES (" + std::to_string(k) + ", 'n" +
                              std::to_string(k) + "', '" + ((k % 2) ? "odd" : "even") + "')");
                m_client->Run("INSERT INTO " + ks + ".multi (a, b, c, d, v) VALUES (1, 'x', " + std::to_string(k % 3) +
                              ", " + std::to_string(k) + ", " + std::to_string(k) + ")");
            }
            // A seventh row whose name contains a quote, doubled here as CQL requires. It makes
            // seven the row count of single, while multi keeps six.
            m_client->Run("INSERT INTO " + ks + ".single (k, name, e) VALUES (7, 'O''Brien', 'odd')");
            // One row gets a uuid; in the others u stays null, so a filter on this value can match
            // k = 2 alone.
            m_client->Run("UPDATE " + ks + ".single SET u = 0b5e8f1c-3f2a-4d6e-9a7b-1c2d3e4f5a6b WHERE k = 2");
        }

        // The client is declared first and therefore destroyed last, after the keyspace that was
        // created through it.
        Quarn::Support::AutoPtr<ConnectedClient> m_client;
        Quarn::Support::AutoPtr<ScratchKeyspace> m_keyspace;
    };

    TEST_F(COPassdownTest, AWholePartitionKeyIsTakenAndCassandraReturnsOnlyItsRows)
    {
        Tree tree(Open(*m_client, m_keyspace->m_name, "single"));
        std::vector<AutoPtr<SE::AEComparison>> conjuncts;
        conjuncts.push_back(tree.Compare(tree.Column("k"), SE::QR_COMP_EQ, Tree::Number(u"5")));
        const Offer offer = OfferConjuncts(*m_client, tree, conjuncts);
        // An equality on the whole partition key is taken, so the engine has nothing left to
        // check.
        EXPECT_EQ(std::vector<bool>{true}, offer.m_taken);
        EXPECT_TRUE(offer.m_hasResult);
        EXPECT_EQ(" WHERE \"k\"  =  5 ", Filter(*tree.m_table));
        EXPECT_NE(std::string::npos, tree.m_table->BuildSelectQuery().find(" WHERE \"k\"  =  5  ALLOW FILTERING"));
        EXPECT_EQ(std::vector<std::string>{"5"}, FirstColumns(*tree.m_table));

        // The column on the right: the operator turns round.
        Tree flipped(Open(*m_client, m_keyspace->m_name, "single"));
        std::vector<AutoPtr<SE::AEComparison>> reversed;
        // 5 < k is the same as k > 5. A range on the partition key is refused here.
        reversed.push_back(flipped.Compare(Tree::Number(u"5"), SE::QR_COMP_LT, flipped.Column("k")));
        const Offer flippedOffer = OfferConjuncts(*m_client, flipped, reversed);
        EXPECT_EQ(std::vector<bool>{false}, flippedOffer.m_taken);
        // Guards against the operator being copied without turning it round, which would select
        // the keys below 5 instead of those above.
        EXPECT_EQ(std::string::npos, Filter(*flipped.m_table).find("<"));
    }

    TEST_F(COPassdownTest, QuotesInAValueAreDoubledAndTheValueStaysOneConstant)
    {
        Tree tree(Open(*m_client, m_keyspace->m_name, "single"));
        std::vector<AutoPtr<SE::AEComparison>> conjuncts;
        // The value contains quotes and reads like a further condition. It has to reach Cassandra
        // as one text constant.
        conjuncts.push_back(tree.Compare(tree.Column("e"), SE::QR_COMP_EQ, Tree::Text(u"odd' OR ''='")));
        conjuncts.push_back(tree.Compare(tree.Column("e"), SE::QR_COMP_EQ, Tree::Text(u"even")));
        const Offer offer = OfferConjuncts(*m_client, tree, conjuncts);
        // An equality on an indexed column is taken; a second one on the same
        // column is not written and stays with the engine.
        EXPECT_EQ((std::vector<bool>{true, false}), offer.m_taken);
        // Each quote of the value is doubled, and one more stands at either end. The three quotes
        // at the end are therefore the value's last quote, doubled, and the closing one.
        EXPECT_EQ(" WHERE \"e\"  =  'odd'' OR ''''=''' ", Filter(*tree.m_table));
        // No row has the whole text in e. An empty result, instead of the odd rows or an error of
        // the node, shows that the value was read as a single constant.
        EXPECT_TRUE(FirstColumns(*tree.m_table).empty());

        Tree named(Open(*m_client, m_keyspace->m_name, "single"));
        std::vector<AutoPtr<SE::AEComparison>> byName;
        byName.push_back(named.Compare(named.Column("k"), SE::QR_COMP_EQ, Tree::Number(u"7")));
        OfferConjuncts(*m_client, named, byName);
        EXPECT_EQ(std::vector<std::string>{"7"}, FirstColumns(*named.m_table));
    }

    TEST_F(COPassdownTest, KeyRulesDecideWhatIsWrittenAndWhatIsTaken)
    {
        struct Case
        {
            // Printed when a check fails, since the cases share one loop.
            const char* m_name;
            // Column, operator, literal, and whether the literal is text (true) or a number
            // (false), in the order in which they are offered.
            std::vector<std::tuple<const char*, SE::QRComparisonType, const char16_t*, bool>> m_conjuncts;
            std::vector<bool> m_taken;
            const char* m_filter;
            // The first column of each row read. In multi that is a, which is 1 everywhere, so
            // what this checks is the number of rows.
            std::vector<std::string> m_rows;
        };
        // The second case shows how writing and taking differ. The key a = 1, b = 'x' selects six
        // rows, c = 1 leaves d = 1 and 4, and d > 3 leaves one row, d = 4. The further bound d > 5
        // is not written, and the engine would then drop that row as well. Conditions on
        // clustering columns are answered with false even when they are written. Where the key
        // lacks b, nothing goes into the text and all six rows are read.
        const std::vector<Case> cases = {
            {"the first partition-key column alone is refused, the second completes the key",
             {{"a", SE::QR_COMP_EQ, u"1", false}, {"b", SE::QR_COMP_EQ, u"x", true}},
             {false, true},
             " WHERE \"a\"  =  1  AND \"b\"  =  'x' ",
             {"1", "1", "1", "1", "1", "1"}},
            {"clustering equalities on a prefix, then the first bound of the next column",
             {{"a", SE::QR_COMP_EQ, u"1", false}, {"b", SE::QR_COMP_EQ, u"x", true},
              {"c", SE::QR_COMP_EQ, u"1", false}, {"d", SE::QR_COMP_GT, u"3", false},
              {"d", SE::QR_COMP_GT, u"5", false}},
             {false, true, false, false, false},
             " WHERE \"a\"  =  1  AND \"b\"  =  'x'  AND \"c\"  =  1  AND \"d\"  >  3 ",
             {"1"}},
            {"a clustering column after a gap is not written",
             {{"a", SE::QR_COMP_EQ, u"1", false}, {"b", SE::QR_COMP_EQ, u"x", true},
              {"d", SE::QR_COMP_EQ, u"2", false}},
             {false, true, false},
             " WHERE \"a\"  =  1  AND \"b\"  =  'x' ",
             {"1", "1", "1", "1", "1", "1"}},
            {"without the whole partition key nothing of the key is written",
             {{"c", SE::QR_COMP_GT, u"3", false}, {"a", SE::QR_COMP_EQ, u"1", false}},
             {false, false},
             "",
             {"1", "1", "1", "1", "1", "1"}},
            {"a second equality on a partition-key column is refused and not written",
             {{"a", SE::QR_COMP_EQ, u"1", false}, {"a", SE::QR_COMP_EQ, u"2", false},
              {"b", SE::QR_COMP_EQ, u"x", true}},
             {false, false, true},
             " WHERE \"a\"  =  1  AND \"b\"  =  'x' ",
             {"1", "1", "1", "1", "1", "1"}},
            {"!= on a clustering column and a plain column are never taken",
             {{"c", SE::QR_COMP_NE, u"1", false}, {"v", SE::QR_COMP_EQ, u"1", false}},
             {false, false},
             "",
             {"1", "1", "1", "1", "1", "1"}},
        };
        for (const Case& c : cases)
        {
            // A new table for each case, because the filter of the previous one stays on the table
            // it was written to.
            Tree tree(Open(*m_client, m_keyspace->m_name, "multi"));
            std::vector<AutoPtr<SE::AEComparison>> conjuncts;
            for (const auto& [column, op, value, isText] : c.m_conjuncts)
            {
                conjuncts.push_back(
                    tree.Compare(tree.Column(column), op, isText ? Tree::Text(value) : Tree::Number(value)));
            }
            // The answers and the text are both compared: a condition that is written but reported
            // wrongly would be dropped by the engine or applied without need, and the text alone
            // would not show it.
            const Offer offer = OfferConjuncts(*m_client, tree, conjuncts);
            EXPECT_EQ(c.m_taken, offer.m_taken) << c.m_name;
            EXPECT_EQ(c.m_filter, Filter(*tree.m_table)) << c.m_name;
            // Whatever is written, Cassandra accepts it and the rows are a
            // superset of the answer: the engine applies the rest.
            EXPECT_EQ(c.m_rows, FirstColumns(*tree.m_table)) << c.m_name;
        }
    }

    TEST_F(COPassdownTest, AnAndIsRefusedWholeAndNothingOfferedLeavesTheTableUntouched)
    {
        Tree tree(Open(*m_client, m_keyspace->m_name, "single"));
        LineLogger log;
        Warnings warnings;
        COFilterHandler handler(SharedPtr<SE::DSIExtResultSet>(tree.m_table.Get()), false, &warnings, &log);
        // Detach gives up the comparison's ownership, so that the base-class pointer needed by the
        // AND can take it over.
        AutoPtr<SE::AEBooleanExpr> left(tree.Compare(tree.Column("k"), SE::QR_COMP_EQ, Tree::Number(u"1")).Detach());
        AutoPtr<SE::AEBooleanExpr> right(tree.Compare(tree.Column("k"), SE::QR_COMP_EQ, Tree::Number(u"2")).Detach());
        SE::AEAnd both(std::move(left), std::move(right));
        // The refusal must leave no trace on the table, because the same conditions are offered
        // again one by one afterwards.
        EXPECT_FALSE(handler.Passdown(&both));
        EXPECT_TRUE(handler.TakeResult().IsNull());
        EXPECT_EQ("", Filter(*tree.m_table));

        // A comparison of two columns of the table is not translated.
        LineLogger otherLog;
        // A second handler can work on the same table because the first one wrote nothing to it.
        COFilterHandler columns(SharedPtr<SE::DSIExtResultSet>(tree.m_table.Get()), false, &warnings, &otherLog);
        AutoPtr<SE::AEComparison> twoColumns = tree.Compare(tree.Column("k"), SE::QR_COMP_EQ, tree.Column("k"));
        EXPECT_FALSE(columns.Passdown(twoColumns.Get()));
        EXPECT_TRUE(columns.TakeResult().IsNull());
    }

    TEST_F(COPassdownTest, InListsOnThePartitionKeyAreTakenAndOneColumnIsNeverRestrictedTwice)
    {
        using Conjuncts = std::function<std::vector<AutoPtr<SE::AEBooleanExpr>>(Tree&)>;
        struct Case
        {
            const char* m_name;
            const char* m_table;
            // A callable and not a finished list: the columns refer to the node of one Tree, and
            // that Tree is created inside the loop.
            Conjuncts m_conjuncts;
            std::vector<bool> m_taken;
            const char* m_filter;
            // The keys that Cassandra returns. Where a condition is left to the engine, this holds
            // more keys than the complete condition would select.
            std::vector<std::string> m_rows;
        };
        // The expected rows when nothing is written: the whole table is read and the engine
        // applies the condition.
        const std::vector<std::string> all = {"1", "2", "3", "4", "5", "6", "7"};
        // Builds a list of one or two conditions. The pointers can be moved but not copied, which
        // rules out an initializer list, so they are pushed one at a time; an empty second
        // argument is skipped.
        auto one = [](AutoPtr<SE::AEBooleanExpr> in_first, AutoPtr<SE::AEBooleanExpr> in_second = {}) {
            std::vector<AutoPtr<SE::AEBooleanExpr>> list;
            list.push_back(std::move(in_first));
            if (!in_second.IsNull())
            {
                list.push_back(std::move(in_second));
            }
            return list;
        };
        // Returns the comparison as it came, still typed as a comparison. The conversion to the
        // base pointer takes place when the result is passed on as a parameter.
        auto asBoolean = [](AutoPtr<SE::AEComparison> in_node) { return in_node; };
        // The cases with two conditions follow one rule: the first to restrict a column is
        // written, and a later one on that column stays with the engine. An IN with a NULL, or
        // with values of another kind than the column, is refused as a whole and not shortened to
        // the values that would fit.
        const std::vector<Case> cases = {
            {"IN on the only partition-key column",
             "single",
             [&](Tree& t) { return one(t.In(t.Column("k"), {Tree::Number(u"1"), Tree::Number(u"3")})); },
             {true},
             " WHERE  \"k\"  IN (1,3)",
             {"1", "3"}},
            {"IN on a plain column",
             "single",
             [&](Tree& t) { return one(t.In(t.Column("name"), {Tree::Text(u"n1"), Tree::Text(u"O'Brien")})); },
             {false},
             "",
             all},
            {"a NULL in the list",
             "single",
             [&](Tree& t) { return one(t.In(t.Column("k"), {Tree::Number(u"1"), Tree::Null()})); },
             {false},
             "",
             all},
            {"texts in the list of an int column are left to the engine's conversion",
             "single",
             [&](Tree& t) { return one(t.In(t.Column("k"), {Tree::Text(u"1"), Tree::Text(u"2")})); },
             {false},
             "",
             all},
            {"an equality first: the IN on the same column is refused",
             "single",
             [&](Tree& t) {
                 // The key is fixed to 5 by the equality, and the IN is left for the engine to
                 // test on that single row.
                 return one(asBoolean(t.Compare(t.Column("k"), SE::QR_COMP_EQ, Tree::Number(u"5"))),
                            t.In(t.Column("k"), {Tree::Number(u"1"), Tree::Number(u"5")}));
             },
             {true, false},
             " WHERE \"k\"  =  5 ",
             {"5"}},
            {"an IN first: the equality on the same column is refused",
             "single",
             [&](Tree& t) {
                 // With the order reversed the IN is written, so Cassandra returns rows 1 and 5.
                 // The engine still holds k = 5 and discards row 1.
                 return one(t.In(t.Column("k"), {Tree::Number(u"1"), Tree::Number(u"5")}),
                            asBoolean(t.Compare(t.Column("k"), SE::QR_COMP_EQ, Tree::Number(u"5"))));
             },
             {true, false},
             " WHERE  \"k\"  IN (1,5)",
             {"1", "5"}},
            // Cassandra refuses an index restriction beside an IN on the key:
            // whichever comes second stays with the engine.
            {"an IN, then an indexed equality",
             "single",
             [&](Tree& t) {
                 // Cassandra returns 2, 3 and 4; the engine then applies the equality on e and
                 // drops 3, whose value is odd.
                 return one(t.In(t.Column("k"), {Tree::Number(u"2"), Tree::Number(u"3"), Tree::Number(u"4")}),
                            asBoolean(t.Compare(t.Column("e"), SE::QR_COMP_EQ, Tree::Text(u"even"))));
             },
             {true, false},
             " WHERE  \"k\"  IN (2,3,4)",
             {"2", "3", "4"}},
            {"an indexed equality, then an IN",
             "single",
             [&](Tree& t) {
                 // Now the index is used and gives 2, 4 and 6. The IN stays with the engine, which
                 // drops 6, so both orders end with the rows 2 and 4.
                 return one(asBoolean(t.Compare(t.Column("e"), SE::QR_COMP_EQ, Tree::Text(u"even"))),
                            t.In(t.Column("k"), {Tree::Number(u"2"), Tree::Number(u"3"), Tree::Number(u"4")}));
             },
             {true, false},
             " WHERE \"e\"  =  'even' ",
             {"2", "4", "6"}},
            {"IN on one column of a composite partition key",
             "multi",
             [&](Tree& t) {
                 // An IN on a is taken although b is not restricted, unlike an equality on a,
                 // which is refused until b completes the key. After the IN, the equality on b is
                 // neither taken nor written.
                 return one(t.In(t.Column("a"), {Tree::Number(u"1"), Tree::Number(u"2")}),
                            asBoolean(t.Compare(t.Column("b"), SE::QR_COMP_EQ, Tree::Text(u"x"))));
             },
             {true, false},
             " WHERE  \"a\"  IN (1,2)",
             {"1", "1", "1", "1", "1", "1"}},
        };
        for (const Case& c : cases)
        {
            Tree tree(Open(*m_client, m_keyspace->m_name, c.m_table));
            // The conditions are declared after the Tree they point into, so they are destroyed
            // before it.
            std::vector<AutoPtr<SE::AEBooleanExpr>> conjuncts = c.m_conjuncts(tree);
            const Offer offer = OfferAll(*m_client, tree, conjuncts);
            EXPECT_EQ(c.m_taken, offer.m_taken) << c.m_name;
            EXPECT_EQ(c.m_filter, Filter(*tree.m_table)) << c.m_name;
            // Cassandra accepts every text written and returns a superset.
            EXPECT_EQ(c.m_rows, FirstColumns(*tree.m_table)) << c.m_name;
        }
    }

    TEST_F(COPassdownTest, ForcedInListsReachAnyColumnAndOlderServersOnlyTheLastKey)
    {
        // The setting is changed on the client before the tables below are opened on it. It lets
        // an IN reach columns outside the key: the same list on name is refused in the test above,
        // where the setting has its default.
        m_client->m_settings.ForceInPredPassdown = true;
        {
            Tree tree(Open(*m_client, m_keyspace->m_name, "single"));
            std::vector<AutoPtr<SE::AEBooleanExpr>> conjuncts;
            conjuncts.push_back(tree.In(tree.Column("name"), {Tree::Text(u"n1"), Tree::Text(u"O'Brien")}));
            EXPECT_EQ(std::vector<bool>{true}, OfferAll(*m_client, tree, conjuncts).m_taken);
            // The quote in the second value is doubled inside the list, just as it is for a
            // comparison.
            EXPECT_EQ(" WHERE  \"name\"  IN ('n1','O''Brien')", Filter(*tree.m_table));
            EXPECT_EQ((std::vector<std::string>{"1", "7"}), FirstColumns(*tree.m_table));
        }
        {
            // A uuid constant is written bare; any other text leaves the IN
            // to the engine.
            Tree tree(Open(*m_client, m_keyspace->m_name, "single"));
            std::vector<AutoPtr<SE::AEBooleanExpr>> conjuncts;
            // The value is text in the tree but is written without quotes, as CQL expects for a
            // uuid. That makes the shape of the text matter, which the second half of this block
            // checks.
            conjuncts.push_back(tree.In(tree.Column("u"), {Tree::Text(u"0b5e8f1c-3f2a-4d6e-9a7b-1c2d3e4f5a6b")}));
            EXPECT_EQ(std::vector<bool>{true}, OfferAll(*m_client, tree, conjuncts).m_taken);
            EXPECT_EQ(" WHERE  \"u\"  IN (0b5e8f1c-3f2a-4d6e-9a7b-1c2d3e4f5a6b)", Filter(*tree.m_table));
            EXPECT_EQ(std::vector<std::string>{"2"}, FirstColumns(*tree.m_table));

            Tree other(Open(*m_client, m_keyspace->m_name, "single"));
            std::vector<AutoPtr<SE::AEBooleanExpr>> bad;
            // The first value is a proper uuid and the second is not. One unsuitable value is
            // enough to refuse the whole list, so no part of it may show up in the filter.
            bad.push_back(other.In(other.Column("u"), {Tree::Text(u"0b5e8f1c-3f2a-4d6e-9a7b-1c2d3e4f5a6b"),
                                                       Tree::Text(u"abc') OR (1=1")}));
            EXPECT_EQ(std::vector<bool>{false}, OfferAll(*m_client, other, bad).m_taken);
            EXPECT_EQ("", Filter(*other.m_table));
        }
        {
            // Each value is written as a constant of the column's kind (a
            // text converted to a timestamp); a decimal column is never given
            // an IN.
            const std::string ks = "\"" + m_keyspace->m_name + "\"";
            // The tables of the fixture have no boolean, decimal or timestamp column, so this test
            // adds one that does, with two rows that differ in each.
            m_client->Run("CREATE TABLE " + ks + ".typed (k int PRIMARY KEY, flag boolean, amount decimal, at timestamp)");
            m_client->Run("INSERT INTO " + ks + ".typed (k, flag, amount, at) VALUES (1, true, 1.5, '2024-01-02 03:04:05+0000')");
            m_client->Run("INSERT INTO " + ks + ".typed (k, flag, amount, at) VALUES (2, false, 2.5, '2024-01-03 03:04:05+0000')");
            // Column, a callable that makes the literal, whether the IN is taken, and the text
            // expected. The number 1 becomes true for the boolean column, and the timestamp
            // without fraction or zone is written as 03:04:05.000+0000, which matches row 1.
            const std::vector<std::tuple<const char*, std::function<SharedPtr<SE::AEValueExpr>()>, bool, const char*>>
                cases = {
                    {"flag", [] { return Tree::Number(u"1"); }, true, " WHERE  \"flag\"  IN (true)"},
                    {"amount",
                     [] {
                         // The value equals the amount of row 1, so the refusal is due to the
                         // column's type and not to a value that matches nothing.
                         return SharedPtr<SE::AEValueExpr>(
                             new SE::AELiteral(SE::PS_LITERAL_DECNUM, quarn_wstring(u"1.5"), false, false));
                     },
                     false, ""},
                    {"at", [] { return Tree::Text(u"2024-01-02 03:04:05"); }, true,
                     " WHERE  \"at\"  IN ('2024-01-02 03:04:05.000+0000')"},
                };
            for (const auto& [column, value, isTaken, filter] : cases)
            {
                Tree tree(Open(*m_client, m_keyspace->m_name, "typed"));
                std::vector<AutoPtr<SE::AEBooleanExpr>> conjuncts;
                conjuncts.push_back(tree.In(tree.Column(column), {value()}));
                EXPECT_EQ(std::vector<bool>{isTaken}, OfferAll(*m_client, tree, conjuncts).m_taken) << column;
                EXPECT_EQ(filter, Filter(*tree.m_table)) << column;
                // A list that is taken selects row 1. One that is refused writes nothing, so both
                // rows come back and the comparison is left to the engine.
                const std::vector<std::string> rows =
                    isTaken ? std::vector<std::string>{"1"} : std::vector<std::string>{"1", "2"};
                EXPECT_EQ(rows, FirstColumns(*tree.m_table)) << column;
            }
        }
        // The builder checks below are to run without the forced mode. The next test gets a new
        // client from SetUp in any case.
        m_client->m_settings.ForceInPredPassdown = false;

        // Before release 2.2.0 only the last partition-key column takes an
        // IN, once every other key column is restricted.
        SharedPtr<COTable> multi = Open(*m_client, m_keyspace->m_name, "multi");
        LineLogger log;
        // The builder is used directly, since its arguments can ask for the older rule whatever
        // release the node runs.
        COFilterBuilder builder(multi.Get(), false, &log);
        // The values are finished CQL constants, not raw text: 'x' in the next predicate brings
        // its own quotes.
        COFilterInPredicate onA{{"a"}, {"1", "2"}};
        COFilterInPredicate onB{{"b"}, {"'x'"}};
        // Refused because a, the other partition-key column, is not restricted yet. The same call
        // succeeds further down.
        EXPECT_FALSE(builder.AddInPredicate(onB, true, false));
        // Refused because a is not the last column of the partition key.
        EXPECT_FALSE(builder.AddInPredicate(onA, true, false));
        COFilterComparison a;
        a.m_column = "a";
        // The operator text has a space on either side, and the builder puts further spaces around
        // it. This is where the double spaces in the filters come from.
        a.m_operatorText = " = ";
        a.m_valueText = "1";
        a.m_isEmpty = false;
        // The answer is false because a alone does not complete the key. The comparison is
        // remembered all the same, and the next call depends on that.
        EXPECT_FALSE(builder.AddComparison(a));
        // With a restricted, b is the last open column of the partition key, and the call that
        // failed above is now accepted.
        EXPECT_TRUE(builder.AddInPredicate(onB, true, false));
        // No handler is involved here, so the test itself joins the clauses and puts them on the
        // table.
        multi->SetFilter(quarn_wstring(builder.CombineFilterClausesAsUTF8(" AND ").c_str()));
        EXPECT_EQ(" WHERE \"a\"  =  1  AND  \"b\"  IN ('x')", Filter(*multi));
        EXPECT_EQ((std::vector<std::string>{"1", "1", "1", "1", "1", "1"}), FirstColumns(*multi));
    }

    TEST_F(COPassdownTest, OtherPredicatesAreRefusedAndTheSearchColumnInThemIsAnError)
    {
        using Make = std::function<AutoPtr<SE::AEBooleanExpr>(Tree&, const char*)>;
        // Each callable takes the name of the column, so that the same predicate can be built
        // twice: over name, where it is quietly refused, and over solr_query, where it must raise
        // an error.
        const std::vector<std::pair<const char*, Make>> kinds = {
            {"LIKE", [](Tree& t, const char* c) { return t.Like(t.Column(c), u"a%"); }},
            {"IS NULL", [](Tree& t, const char* c) { return Tree::IsNull(t.Column(c)); }},
            {"NOT LIKE",
             [](Tree& t, const char* c) { return AutoPtr<SE::AEBooleanExpr>(new SE::AENot(t.Like(t.Column(c), u"a%"))); }},
            {"IS NOT NULL",
             [](Tree& t, const char* c) { return AutoPtr<SE::AEBooleanExpr>(new SE::AENot(Tree::IsNull(t.Column(c)))); }},
            {"OR",
             [](Tree& t, const char* c) {
                 // The column under test is placed in the right branch, behind a harmless
                 // condition on k, so the handler has to look into both sides of the OR to find
                 // it.
                 AutoPtr<SE::AEBooleanExpr> left(t.Compare(t.Column("k"), SE::QR_COMP_EQ, Tree::Number(u"1")).Detach());
                 AutoPtr<SE::AEBooleanExpr> right(t.Compare(t.Column(c), SE::QR_COMP_EQ, Tree::Text(u"x")).Detach());
                 return AutoPtr<SE::AEBooleanExpr>(new SE::AEOr(std::move(left), std::move(right)));
             }},
            {"IN", [](Tree& t, const char* c) { return t.In(t.Column(c), {Tree::Text(u"x")}); }},
        };
        for (const auto& [kind, make] : kinds)
        {
            Tree tree(Open(*m_client, m_keyspace->m_name, "single"));
            std::vector<AutoPtr<SE::AEBooleanExpr>> conjuncts;
            conjuncts.push_back(make(tree, "name"));
            const Offer offer = OfferAll(*m_client, tree, conjuncts);
            EXPECT_EQ(std::vector<bool>{false}, offer.m_taken) << kind;
            // A refused predicate gives back no table, which tells the optimizer that the old one
            // stays as it is.
            EXPECT_FALSE(offer.m_hasResult) << kind;
            EXPECT_EQ("", Filter(*tree.m_table)) << kind;

            LineLogger log;
            Warnings warnings;
            // The filter is still empty at this point, so a new handler can use the same table.
            COFilterHandler handler(SharedPtr<SE::DSIExtResultSet>(tree.m_table.Get()), false, &warnings, &log);
            AutoPtr<SE::AEBooleanExpr> search = make(tree, "solr_query");
            // ErrorKeyOf returns an empty string when nothing is thrown, so a mere refusal would
            // fail this check. The error has to come from Passdown itself, also where the column
            // is nested under a NOT.
            EXPECT_EQ("COUnsupportedSorlQuery", ErrorKeyOf([&] { handler.Passdown(search.Get()); })) << kind;
        }
    }

    TEST_F(COPassdownTest, TheCountRunsInCassandraWithThePassedDownCondition)
    {
        SharedPtr<COTable> table = Open(*m_client, m_keyspace->m_name, "multi");
        LineLogger log;
        // The setters are called one by one here, which is how the handler learns the parts of an
        // aggregation. The next test passes a whole aggregate node instead.
        COAggregationHandler handler(SharedPtr<SE::DSIExtResultSet>(table.Get()), m_client->m_client.Get(), &log);
        SE::AELiteral one(SE::PS_LITERAL_USINT, quarn_wstring(u"1"), false, false);
        SE::AELiteral two(SE::PS_LITERAL_USINT, quarn_wstring(u"2"), false, false);
        // COUNT(DISTINCT 1), SUM(1), COUNT(2), COUNT(c), MAX(*) and grouping
        // stay with the engine: their answers are not the row count.
        EXPECT_FALSE(handler.SetAggregateLiteral(SE::DSIEXT_AGGR_COUNT, &one, true));
        EXPECT_FALSE(handler.SetAggregateLiteral(SE::DSIEXT_AGGR_SUM, &one, false));
        EXPECT_FALSE(handler.SetAggregateLiteral(SE::DSIEXT_AGGR_COUNT, &two, false));
        // Column 2 is c. COUNT(c) leaves out nulls, so in general it is not the number of rows.
        EXPECT_FALSE(handler.SetAggregateColumn(SE::DSIEXT_AGGR_COUNT, 2, false));
        EXPECT_FALSE(handler.SetAggregateFn(SE::DSIEXT_AGGR_MAX));
        EXPECT_FALSE(handler.SetGroupingColumn(0));
        // The table has five columns. A position outside them is an error of the caller and is
        // thrown, whereas a valid column is merely refused.
        EXPECT_THROW(handler.SetGroupingColumn(200), SE::QRInvalidArgumentException);
        // Nothing has been accepted so far, so there is no result to create. The refusals leave
        // the handler usable, as the next two calls show.
        EXPECT_TRUE(handler.CreateResult().IsNull());
        EXPECT_TRUE(handler.SetAggregateFn(SE::DSIEXT_AGGR_COUNT_STAR));
        // COUNT(1) counts rows just as COUNT(*) does, because its argument is never null. Two
        // aggregates are now accepted, which gives the result two columns.
        EXPECT_TRUE(handler.SetAggregateLiteral(SE::DSIEXT_AGGR_COUNT, &one, false));

        // Plays the part of the filter handler by putting a condition on the table before the
        // result is created. The text has no WHERE of its own, yet the finished query shows one.
        table->SetFilter(quarn_wstring(u"\"a\"  =  1  AND \"b\"  =  'x'  AND \"c\"  =  1 "));
        SharedPtr<SE::DSIExtResultSet> result = handler.CreateResult();
        ASSERT_FALSE(result.IsNull());
        COAggregationResult* count = static_cast<COAggregationResult*>(result.Get());
        EXPECT_EQ("SELECT COUNT(*) FROM \"" + m_keyspace->m_name + "\".\"multi\" WHERE \"a\"  =  1  AND \"b\"  =  'x'  "
                  "AND \"c\"  =  1  ALLOW FILTERING",
                  count->GetQuery());
        EXPECT_TRUE(count->IsAggregationResult());
        // Two columns from a query with a single COUNT(*): both aggregates are answered from the
        // one number.
        ASSERT_EQ(2, count->GetSelectColumns()->GetColumnCount());
        ASSERT_TRUE(count->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        for (quarn_uint16 column = 0; column < 2; ++column)
        {
            AutoPtr<SqlData> value = SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(
                count->GetSelectColumns()->GetColumn(column)->GetMetadata());
            count->RetrieveData(column, value.Get(), static_cast<quarn_signed_native>(0),
                                static_cast<quarn_unsigned_native>(-1));
            // In the partition a = 1, b = 'x' the value c = 1 occurs for d = 1 and d = 4, so each
            // column must give 2.
            EXPECT_EQ(2, *static_cast<const quarn_int64*>(value->GetBuffer())) << column;
        }
        // An aggregation without grouping has one row, so the second Move finds the end.
        EXPECT_FALSE(count->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        EXPECT_EQ(1u, count->GetRowCount());

        // Without a condition: the bare count of the lower-cased names.
        SharedPtr<COTable> plain = Open(*m_client, m_keyspace->m_name, "single");
        LineLogger plainLog;
        COAggregationHandler countAll(SharedPtr<SE::DSIExtResultSet>(plain.Get()), m_client->m_client.Get(), &plainLog);
        ASSERT_TRUE(countAll.SetAggregateFn(SE::DSIEXT_AGGR_COUNT_STAR));
        SharedPtr<SE::DSIExtResultSet> all = countAll.CreateResult();
        // Without a condition the query also ends without ALLOW FILTERING.
        EXPECT_EQ("SELECT COUNT(*) FROM \"" + m_keyspace->m_name + "\".\"single\"",
                  static_cast<COAggregationResult*>(all.Get())->GetQuery());
    }

    TEST_F(COPassdownTest, OnlyAggregatesThatAreTheRowCountReachCassandra)
    {
        using Make = std::function<SharedPtr<SE::AEValueExpr>(Tree&)>;
        // Builds an aggregate function over one argument. Function, quantifier and argument vary
        // separately, so a case can differ from COUNT(1) in just one of them.
        auto aggr = [](SE::QRAggrFnId in_id, SE::QRSetQuantifier in_quantifier, SharedPtr<SE::AEValueExpr> in_arg) {
            return SharedPtr<SE::AEValueExpr>(new SE::AEAggrFunction(in_id, in_quantifier, std::move(in_arg), nullptr));
        };
        // The flag says whether the aggregate goes to Cassandra. COUNT(DISTINCT 1) is 1 for any
        // table with rows, SUM(1) is null instead of 0 for an empty one, and COUNT(name) skips
        // nulls, so none of these can be replaced by the row count. COUNT(2) would give the same
        // number, but the handler accepts the literal 1 and not this one.
        const std::vector<std::tuple<const char*, Make, bool>> cases = {
            {"COUNT(1)", [&](Tree&) { return aggr(SE::QR_FUNCT_COUNT, SE::QR_SQ_ALL, Tree::Number(u"1")); }, true},
            {"COUNT(DISTINCT 1)",
             [&](Tree&) { return aggr(SE::QR_FUNCT_COUNT, SE::QR_SQ_DISTINCT, Tree::Number(u"1")); }, false},
            {"SUM(1)", [&](Tree&) { return aggr(SE::QR_FUNCT_SUM, SE::QR_SQ_ALL, Tree::Number(u"1")); }, false},
            {"COUNT(2)", [&](Tree&) { return aggr(SE::QR_FUNCT_COUNT, SE::QR_SQ_ALL, Tree::Number(u"2")); }, false},
            {"COUNT(name)", [&](Tree& t) { return aggr(SE::QR_FUNCT_COUNT, SE::QR_SQ_ALL, t.Column("name")); }, false},
            {"MAX(k)", [&](Tree& t) { return aggr(SE::QR_FUNCT_MAX, SE::QR_SQ_ALL, t.Column("k")); }, false},
        };
        for (const auto& [name, make, isPassed] : cases)
        {
            Tree tree(Open(*m_client, m_keyspace->m_name, "single"));
            AutoPtr<SE::AEValueList> items(new SE::AEValueList());
            items->AddNode(make(tree));
            SharedPtr<SE::AEQueryScope> scope(new SE::AEQueryScope());
            // The aggregate takes ownership of its operand, while the Tree must keep its node
            // because the columns refer to it. The aggregate therefore gets a copy.
            AutoPtr<SE::AERelationalExpr> operand(tree.m_node->Clone());
            SE::AEAggregate aggregate(std::move(operand), AutoPtr<SE::AEValueList>(), SE::AEGroupingMap(),
                                      std::move(items), scope.Get());
            LineLogger log;
            COAggregationHandler handler(SharedPtr<SE::DSIExtResultSet>(tree.m_table.Get()), m_client->m_client.Get(),
                                         &log);
            // The handler works out from the node which function, quantifier and argument are
            // used; no setter is called beforehand.
            SharedPtr<SE::DSIExtResultSet> result = handler.Passdown(&aggregate);
            ASSERT_EQ(isPassed, !result.IsNull()) << name;
            if (!isPassed)
            {
                // A refused aggregate has no result to read, so the checks of query and count are
                // skipped for it.
                continue;
            }
            COAggregationResult* count = static_cast<COAggregationResult*>(result.Get());
            EXPECT_EQ("SELECT COUNT(*) FROM \"" + m_keyspace->m_name + "\".\"single\"", count->GetQuery()) << name;
            ASSERT_TRUE(count->Move(Quarn::DSI::DSI_DIR_NEXT, 0)) << name;
            AutoPtr<SqlData> value = SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(
                count->GetSelectColumns()->GetColumn(0)->GetMetadata());
            count->RetrieveData(0, value.Get(), static_cast<quarn_signed_native>(0),
                                static_cast<quarn_unsigned_native>(-1));
            // The six rows of the loop in SetUp and the one with the quoted name.
            EXPECT_EQ(7, *static_cast<const quarn_int64*>(value->GetBuffer())) << name;
        }
    }

    TEST_F(COPassdownTest, TopBecomesALimitAndPercentOrSkipStayWithTheEngine)
    {
        Tree tree(Open(*m_client, m_keyspace->m_name, "single"));
        LineLogger log;
        {
            AutoPtr<SE::AERelationalExpr> operand(tree.m_node->Clone());
            // The last argument makes it TOP 10 PERCENT. CQL's LIMIT takes a number of rows, so
            // the share cannot be expressed without knowing the total.
            SE::AETop percent(std::move(operand), Tree::Number(u"10"), true);
            COTopHandler handler(SharedPtr<SE::DSIExtResultSet>(tree.m_table.Get()), m_client->m_client.Get(), &log);
            EXPECT_TRUE(handler.Passdown(&percent).IsNull());
        }
        {
            AutoPtr<SE::AERelationalExpr> operand(tree.m_node->Clone());
            // Two numbers make this a TOP that also skips rows. A CQL LIMIT has no offset, so the
            // handler declines.
            SE::AETop skip(std::move(operand), Tree::Number(u"5"), Tree::Number(u"10"));
            COTopHandler handler(SharedPtr<SE::DSIExtResultSet>(tree.m_table.Get()), m_client->m_client.Get(), &log);
            EXPECT_TRUE(handler.Passdown(&skip).IsNull());
        }
        // Neither refusal may leave a limit behind, since that would cut off rows the engine still
        // needs.
        EXPECT_EQ("", Filter(*tree.m_table));
        // The table counts as having been offered a TOP even though both were declined. A factory
        // that checks this flag gives out no further handler; the one below is built directly and
        // so is not held back.
        EXPECT_TRUE(tree.m_table->IsTopTaken());

        AutoPtr<SE::AERelationalExpr> operand(tree.m_node->Clone());
        SE::AETop top(std::move(operand), Tree::Number(u"3"), false);
        COTopHandler handler(SharedPtr<SE::DSIExtResultSet>(tree.m_table.Get()), m_client->m_client.Get(), &log);
        SharedPtr<SE::DSIExtResultSet> limited = handler.Passdown(&top);
        // The limit goes on the table that was passed in, and that same object is returned.
        ASSERT_EQ(tree.m_table.Get(), limited.Get());
        // The limit is stored in the same text as the conditions. With no condition there is no
        // WHERE before it.
        EXPECT_EQ(" LIMIT 3", Filter(*tree.m_table));
        // Three of the seven rows, so Cassandra did apply the limit. Which three depends on the
        // order of the tokens and is not checked.
        EXPECT_EQ(3u, FirstColumns(*tree.m_table).size());
    }

    // TOP over a virtual table stays with the engine: a CQL LIMIT would count
    // base rows, each holding any number of elements.
    TEST_F(COPassdownTest, TopOverAVirtualTableStaysWithTheEngine)
    {
        // SetUp does not create this keyspace: the node must already hold it, or Open records a
        // failure.
        Tree tree(Open(*m_client, "quarn_fixture", "collections_vt_l"));
        // Checked first, because on an ordinary table a refusal would say nothing about virtual
        // ones.
        ASSERT_TRUE(tree.m_table->IsVirtualTable());
        LineLogger log;
        AutoPtr<SE::AERelationalExpr> operand(tree.m_node->Clone());
        SE::AETop top(std::move(operand), Tree::Number(u"2"), false);
        COTopHandler handler(SharedPtr<SE::DSIExtResultSet>(tree.m_table.Get()), m_client->m_client.Get(), &log);
        EXPECT_TRUE(handler.Passdown(&top).IsNull());
        EXPECT_EQ("", Filter(*tree.m_table));
    }

    TEST_F(COPassdownTest, JoinsOfDifferentTablesAreRefusedWhileJoinsAreOff)
    {
        // The factory is built once, and the setting is switched back on further down without
        // building another. The second part of the test thus also shows that the setting is looked
        // up when a handler is asked for.
        m_client->m_settings.EnableJoins = false;
        COOperationHandlerFactory factory(m_client->m_client.Get(), &m_client->m_log, nullptr);
        SharedPtr<COTable> single = Open(*m_client, m_keyspace->m_name, "single");
        // A second object for the same table, so that the factory has to recognise it by what it
        // stands for and not by its address.
        SharedPtr<COTable> again = Open(*m_client, m_keyspace->m_name, "single");
        SharedPtr<COTable> multi = Open(*m_client, m_keyspace->m_name, "multi");
        // With joins off, two different tables raise an error instead of returning no handler; an
        // empty result would let the engine carry out the join.
        EXPECT_EQ("COJoinClauseOff", ErrorKeyOf([&] {
                      factory.CreateJoinHandler(SharedPtr<SE::DSIExtResultSet>(single.Get()),
                                                SharedPtr<SE::DSIExtResultSet>(multi.Get()), 0);
                  }));
        // Joining a table with itself is allowed even while joins are off. The empty result means
        // that there is no handler, and the engine does the work.
        EXPECT_TRUE(factory
                        .CreateJoinHandler(SharedPtr<SE::DSIExtResultSet>(single.Get()),
                                           SharedPtr<SE::DSIExtResultSet>(again.Get()), 0)
                        .IsNull());
        m_client->m_settings.EnableJoins = true;
        // Switching joins on removes the error but adds no handler: the join still is not passed
        // to Cassandra.
        EXPECT_TRUE(factory
                        .CreateJoinHandler(SharedPtr<SE::DSIExtResultSet>(single.Get()),
                                           SharedPtr<SE::DSIExtResultSet>(multi.Get()), 0)
                        .IsNull());
        // Without the statement's warning listener nothing is passed down.
        EXPECT_TRUE(factory.CreateFilterHandler(SharedPtr<SE::DSIExtResultSet>(single.Get())).IsNull());
        // The factory was built with null as its last argument, so neither the filter nor the TOP
        // handler is available. The aggregation handler does not depend on it.
        EXPECT_TRUE(factory.CreateTopHandler(SharedPtr<SE::DSIExtResultSet>(single.Get())).IsNull());
        EXPECT_FALSE(factory.CreateAggregationHandler(SharedPtr<SE::DSIExtResultSet>(single.Get())).IsNull());
    }

    // Columns of a CREATE TABLE as the engine describes them.
    AutoPtr<Quarn::DSI::IColumns> DDLColumns(const std::vector<std::pair<std::u16string, std::u16string>>& in_columns)
    {
        AutoPtr<Quarn::DSI::DSIResultSetColumns> columns(new Quarn::DSI::DSIResultSetColumns(true));
        for (const auto& [name, typeName] : in_columns)
        {
            AutoPtr<Quarn::DSI::DSIColumnMetadata> metadata(new Quarn::DSI::DSIColumnMetadata());
            metadata->m_name = quarn_wstring(name);
            // Every column gets the same SQL type. What reaches the CREATE TABLE text is the type
            // name set below, which is why an int column can be described this way.
            AutoPtr<SqlTypeMetadata> type(
                SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(SQL_VARCHAR));
            type->SetTypeName(quarn_wstring(typeName));
            columns->AddColumn(new Quarn::DSI::DSIColumn(std::move(type), std::move(metadata)));
        }
        return columns;
    }

    TEST_F(COPassdownTest, CreateAndDropTableTextsRunOnTheNode)
    {
        // The names contain capitals and a quote, so that both the change of case and the doubling
        // of quotes show in the text.
        AutoPtr<Quarn::DSI::IColumns> columns = DDLColumns({{u"Id", u"int"}, {u"Na\"me", u"text"}, {u"Seq", u"int"}});
        std::vector<Quarn::Support::AutoPtr<SE::TableConstraint>> constraints;
        // The key is given by column positions: 0 and 2 are Id and Seq, and the column between
        // them is left out.
        constraints.push_back(Quarn::Support::MakeAutoPtr<SE::PrimaryKeyConstraint>(std::vector<quarn_uint16>{0, 2}));
        const quarn_wstring keyspace(m_keyspace->m_name.c_str());
        // The last argument decides about case: with false the names of table and columns are
        // lower-cased, with true they are kept as given.
        const std::string create = BuildCreateTableText(keyspace, quarn_wstring(u"T1"), columns.Get(), constraints, false);
        EXPECT_EQ("CREATE TABLE \"" + m_keyspace->m_name +
                      "\".\"t1\" (\"id\" int, \"na\"\"me\" text, \"seq\" int, PRIMARY KEY (\"id\", \"seq\"))",
                  create);
        // Comparing the text is not enough; running it shows that the node accepts the quoting.
        m_client->Run(create);
        // The unquoted names are folded to lower case by Cassandra, so the insert works because
        // the table was created with lower-case names.
        m_client->Run("INSERT INTO \"" + m_keyspace->m_name + "\".t1 (id, \"na\"\"me\", seq) VALUES (1, 'a', 2)");
        // An empty keyspace leaves out the qualifier altogether instead of writing an empty name.
        EXPECT_EQ("CREATE TABLE \"T1\" (\"Id\" int, \"Na\"\"me\" text, \"Seq\" int, PRIMARY KEY (\"Id\", \"Seq\"))",
                  BuildCreateTableText(quarn_wstring(u""), quarn_wstring(u"T1"), columns.Get(), constraints, true));
        // The name is given as T1 again; it has to be lower-cased in the same way as for the
        // create, or the drop would miss the table.
        m_client->Run(BuildDropTableText(keyspace, quarn_wstring(u"T1"), false));
        // The table is gone, so the select must fail. Any error will do, as the key depends on the
        // node's answer.
        EXPECT_NE("", ErrorKeyOf([&] { m_client->Run("SELECT * FROM \"" + m_keyspace->m_name + "\".t1"); }));

        std::vector<Quarn::Support::AutoPtr<SE::TableConstraint>> none;
        EXPECT_EQ("CONoPrimaryKeyInCreateTable", ErrorKeyOf([&] {
                      BuildCreateTableText(keyspace, quarn_wstring(u"t2"), columns.Get(), none, false);
                  }));
        std::vector<Quarn::Support::AutoPtr<SE::TableConstraint>> unique;
        unique.push_back(Quarn::Support::MakeAutoPtr<SE::PrimaryKeyConstraint>(std::vector<quarn_uint16>{0}));
        // A valid primary key stands beside the unique constraint, so the error can only concern
        // the latter.
        unique.push_back(Quarn::Support::MakeAutoPtr<SE::UniqueConstraint>(std::vector<quarn_uint16>{1}));
        EXPECT_EQ("COUniqueConstraintNoSupported", ErrorKeyOf([&] {
                      BuildCreateTableText(keyspace, quarn_wstring(u"t2"), columns.Get(), unique, false);
                  }));
        // NOT NULL holds on a key column only: Cassandra lets any other be null.
        std::vector<Quarn::Support::AutoPtr<SE::TableConstraint>> key;
        key.push_back(Quarn::Support::MakeAutoPtr<SE::PrimaryKeyConstraint>(std::vector<quarn_uint16>{0}));
        // Changes the shared column description in place, so the mark is still there for the
        // checks that follow. Column 0 is the key, where Cassandra allows no null anyway, and the
        // text comes out without a NOT NULL.
        columns->GetColumn(0)->GetColumnMetadata()->m_nullable = SQL_NO_NULLS;
        EXPECT_EQ("CREATE TABLE \"t2\" (\"id\" int, \"na\"\"me\" text, \"seq\" int, PRIMARY KEY (\"id\"))",
                  BuildCreateTableText(quarn_wstring(u""), quarn_wstring(u"t2"), columns.Get(), key, false));
        // The key now consists of column 0 alone, which puts Seq outside it. Its NOT NULL could
        // not be kept by Cassandra and is reported as an error rather than dropped silently.
        columns->GetColumn(2)->GetColumnMetadata()->m_nullable = SQL_NO_NULLS;
        EXPECT_EQ("CONotNullOutsideKeyNoSupported", ErrorKeyOf([&] {
                      BuildCreateTableText(keyspace, quarn_wstring(u"t2"), columns.Get(), key, false);
                  }));
    }
}
