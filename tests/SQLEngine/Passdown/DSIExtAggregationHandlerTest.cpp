// The aggregation passdown base: what of each output-list item reaches the
// data source (function id, column or literal, set quantifier), in order, and
// that one refused item leaves the whole aggregation to the engine.
#include "../AETree/AETreeTestSupport.h"

#include "SQLEngine/AETree/AEQueryScope.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Passdown/DSIExtSimpleAggregationHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QuarnDsiExtAggregationTest
{
    using namespace QuarnAETreeTest;

    /// Records each plain offer; refuses what it is told to refuse.
    class RecordingAggregationHandler : public DSIExtSimpleAggregationHandler
    {
    public:
        // Logged like an offer, so a test can see that the table is asked for after the last
        // accepted item, and not at all after a refusal. It hands out m_result, which is null
        // unless the test sets it.
        SharedPtr<DSIExtResultSet> CreateResult() override
        {
            m_calls.push_back("result");
            return m_result;
        }
        bool SetAggregateFn(quarn_int32 in_id) override { return Record("star " + std::to_string(in_id)); }
        // The entry holds function id, column index and quantifier: SUM over column b with ALL
        // gives "column 7 1 all", as SUM has id 7 and b has index 1.
        bool SetAggregateColumn(quarn_int32 in_id, quarn_uint16 in_column, bool in_isDistinct) override
        {
            return Record("column " + std::to_string(in_id) + " " + std::to_string(in_column) +
                          (in_isDistinct ? " distinct" : " all"));
        }
        // No test expects a "custom" entry, so an offer that takes this way shows up as a
        // difference in m_calls.
        bool SetCustomAggregateColumn(const quarn_wstring&, quarn_uint16, bool) override { return Record("custom"); }
        // The first number is the function id and the second the text of the literal, so COUNT
        // over the literal 1 reads "literal 1 1 all" and MAX over a distinct 7 reads "literal 3 7
        // distinct".
        bool SetAggregateLiteral(quarn_int32 in_id, AELiteral* in_literal, bool in_isDistinct) override
        {
            return Record("literal " + std::to_string(in_id) + " " +
                          in_literal->GetLiteralValue().GetAsAnsiString(Support::ENC_UTF8) +
                          (in_isDistinct ? " distinct" : " all"));
        }
        bool SetCustomAggregateLiteral(const quarn_wstring&, AELiteral*, bool) override { return Record("custom"); }
        bool SetGroupingColumn(quarn_uint16 in_column) override { return Record("group " + std::to_string(in_column)); }

        std::vector<std::string> m_calls;
        // The exact text of the entry to refuse. Entries are never empty, so a handler left at its
        // default accepts every offer.
        std::string m_refused;
        SharedPtr<DSIExtResultSet> m_result;

    private:
        // The call is logged before it is judged, so a refused offer is still the last entry in
        // m_calls.
        bool Record(const std::string& in_call)
        {
            m_calls.push_back(in_call);
            return in_call != m_refused;
        }
    };

    class DSIExtAggregationHandlerTest : public ::testing::Test
    {
    protected:
        // An aggregation over a table of INTEGER columns a and b; the items
        // are made over the table node.
        template <typename MakeItems>
        SharedPtr<DSIExtResultSet> Offer(RecordingAggregationHandler& io_handler, bool in_grouped, MakeItems in_make)
        {
            // The raw node pointer is taken before the table moves into the aggregate. The move
            // passes on ownership only, so the columns built over the node still refer to the
            // aggregate's own operand.
            Support::AutoPtr<AERelationalExpr> table = TableRef({u"a", u"b"});
            AETable* node = static_cast<AETable*>(table.Get());
            Support::AutoPtr<AEValueList> items(new AEValueList());
            for (SharedPtr<AEValueExpr>& item : in_make(node))
            {
                items->AddNode(item);
            }
            // Stays null for an aggregation without grouping.
            Support::AutoPtr<AEValueList> grouping;
            AEGroupingMap map;
            if (in_grouped)
            {
                grouping.Reset(new AEValueList());
                grouping->AddNode(Column(node, 0));
                // Position 0 is paired with position 0, so a test that asks for grouping puts
                // column a first among its items.
                map[0] = 0;
            }
            // The aggregate takes over table, grouping and items and lives only until Offer
            // returns. What the caller keeps is the returned result and the strings in m_calls,
            // not nodes of the tree.
            AEAggregate aggregate(std::move(table), std::move(grouping), map, std::move(items), m_scope.Get());
            return io_handler.Passdown(&aggregate);
        }

        static SharedPtr<AEValueExpr> Column(AETable* in_table, quarn_uint16 in_index)
        {
            return SharedPtr<AEValueExpr>(new AEColumn(in_table, in_index));
        }

        static SharedPtr<AEValueExpr> Aggr(QRAggrFnId in_id, QRSetQuantifier in_quantifier, SharedPtr<AEValueExpr> in_arg)
        {
            return SharedPtr<AEValueExpr>(new AEAggrFunction(in_id, in_quantifier, std::move(in_arg), nullptr));
        }

        static SharedPtr<AEValueExpr> Number(const char16_t* in_text)
        {
            return SharedPtr<AEValueExpr>(new AELiteral(PS_LITERAL_USINT, quarn_wstring(in_text), false, false));
        }

        // Declared before the scope, so it is set up first and torn down after it.
        TypeFactoryGuard m_factory;
        SharedPtr<AEQueryScope> m_scope{new AEQueryScope()};
    };

    // The five items cover a grouping column, a column under ALL, a column under DISTINCT, and a
    // literal under each quantifier. The entries must come in item order with "result" at the end.
    TEST_F(DSIExtAggregationHandlerTest, EachFunctionReachesTheDataSourceWithItsIdArgumentAndQuantifier)
    {
        RecordingAggregationHandler handler;
        handler.m_result = MakeTable({u"x"}, u"c", u"s", u"r");
        SharedPtr<DSIExtResultSet> result = Offer(handler, true, [](AETable* t) {
            return std::vector<SharedPtr<AEValueExpr>>{
                Column(t, 0), Aggr(QR_FUNCT_SUM, QR_SQ_ALL, Column(t, 1)),
                Aggr(QR_FUNCT_COUNT, QR_SQ_DISTINCT, Column(t, 1)), Aggr(QR_FUNCT_COUNT, QR_SQ_ALL, Number(u"1")),
                Aggr(QR_FUNCT_MAX, QR_SQ_DISTINCT, Number(u"7"))};
        });
        // Pointer equality shows that Passdown returns the handler's own table and not a copy or a
        // wrapper.
        EXPECT_EQ(handler.m_result.Get(), result.Get());
        EXPECT_EQ((std::vector<std::string>{"group 0", "column 7 1 all", "column 1 1 distinct", "literal 1 1 all",
                                            "literal 3 7 distinct", "result"}),
                  handler.m_calls);
    }

    TEST_F(DSIExtAggregationHandlerTest, OneRefusedItemOrAComputedArgumentLeavesTheAggregationToTheEngine)
    {
        // The data source refuses the second item: nothing after it is
        // offered and no result is asked for.
        RecordingAggregationHandler refusing;
        // This is the entry for MIN over column a: id 4, index 0.
        refusing.m_refused = "column 4 0 all";
        EXPECT_TRUE(Offer(refusing, false, [](AETable* t) {
                        return std::vector<SharedPtr<AEValueExpr>>{Aggr(QR_FUNCT_MAX, QR_SQ_ALL, Column(t, 1)),
                                                                   Aggr(QR_FUNCT_MIN, QR_SQ_ALL, Column(t, 0)),
                                                                   Aggr(QR_FUNCT_SUM, QR_SQ_ALL, Column(t, 0))};
                    }).IsNull());
        // MAX was accepted and MIN refused. The SUM after them would have been logged as "column 7
        // 0 all", so its absence shows that the walk stopped.
        EXPECT_EQ((std::vector<std::string>{"column 3 1 all", "column 4 0 all"}), refusing.m_calls);

        // An argument that is neither a literal nor a table column.
        RecordingAggregationHandler computed;
        // The typed value has no column index or literal text to hand over, so the item fails
        // before any Set method is called and the log stays empty.
        EXPECT_TRUE(Offer(computed, false, [](AETable*) {
                        return std::vector<SharedPtr<AEValueExpr>>{Aggr(QR_FUNCT_SUM, QR_SQ_ALL, Typed(4))};
                    }).IsNull());
        EXPECT_TRUE(computed.m_calls.empty());

        // Every item accepted but no table made: the engine aggregates.
        RecordingAggregationHandler empty;
        // The handler's m_result is still null here, so the null answer comes from CreateResult
        // although AVG, id 0, was accepted.
        EXPECT_TRUE(Offer(empty, false, [](AETable* t) {
                        return std::vector<SharedPtr<AEValueExpr>>{Aggr(QR_FUNCT_AVG, QR_SQ_ALL, Column(t, 0))};
                    }).IsNull());
        EXPECT_EQ((std::vector<std::string>{"column 0 0 all", "result"}), empty.m_calls);
    }
}
