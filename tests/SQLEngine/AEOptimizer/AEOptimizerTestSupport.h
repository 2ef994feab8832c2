// Fixtures of the optimizer's tests: one operation-handler factory that takes
// or refuses each operation on demand and records what it was asked, tables
// over fake data-engine tables, and conditions made of tagged leaves.
#pragma once

#include "../AEBuilder/AEBuilderTestSupport.h"

#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Passdown/DSIExtAbstractAggregationHandler.h"
#include "SQLEngine/Passdown/DSIExtAbstractBooleanExprHandler.h"
#include "SQLEngine/Passdown/DSIExtAbstractTopHandler.h"
#include "SQLEngine/Passdown/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/Passdown/DSIExtOperatorHandlers.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace QuarnAEOptimizerTest
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using Quarn::Support::AutoPtr;
    using Quarn::Support::quarn_wstring;
    using Quarn::Support::SharedPtr;
    using QuarnAETreeTest::Condition;
    using QuarnAETreeTest::FakeTable;
    using QuarnAETreeTest::MakeTable;
    using QuarnAETreeTest::Narrow;
    using QuarnAETreeTest::TestCondition;

    /// A data-engine table that joins two others: column i of input k stands
    /// at the position the map gives (absent: not in the join).
    class JoinedTable : public FakeTable
    {
    public:
        explicit JoinedTable(const std::vector<std::u16string>& in_columns) : FakeTable(in_columns, u"c", u"s", u"joined") {}

        // The lookup key is the address of the source table together with the column number, so a
        // test must fill the map with the very table objects the join is asked about. With {T1, 1}
        // mapped to 2, column 1 of T1 answers 2, and a pair that was not entered answers 0xFFFF.
        quarn_uint16 ResolveColumn(DSIExtResultSet* in_source, quarn_uint16 in_column) override
        {
            auto found = m_positions.find({in_source, in_column});
            return (m_positions.end() == found) ? 0xFFFF : found->second;
        }

        // The keys are plain pointers that own nothing. While the map is empty, every column
        // answers 0xFFFF.
        std::map<std::pair<DSIExtResultSet*, quarn_uint16>, quarn_uint16> m_positions;
    };

    /// The name a condition node is offered under: "c<tag>", "and", "or", "true".
    inline std::string OfferName(const AENode* in_node)
    {
        // Only the two connectives are told apart by node type; everything else falls through to
        // the test for a tagged leaf.
        switch (in_node->GetNodeType())
        {
            case AE_NT_BX_AND:
                return "and";
            case AE_NT_BX_OR:
                return "or";
            default:
                break;
        }
        if (const auto* leaf = dynamic_cast<const TestCondition*>(in_node))
        {
            return "c" + std::to_string(leaf->m_tag);
        }
        // This is the catch-all and not just a literal: any node that is neither a connective nor
        // a TestCondition gets this name, including a comparison built from SQL text. That is why
        // the tests over SQL count "offer true" entries.
        return "true";
    }

    /// What a boolean handler takes: the whole condition, clauses by tag,
    /// how many offers it answers before it wants no more, and whether it
    /// hands back a table.
    struct BooleanPlan
    {
        // Accepts AND and OR nodes, and every tagged leaf as well, whatever m_takes holds. Nodes
        // named "true" are not covered by it.
        bool m_takesWhole = false;
        // Consulted only for TestCondition leaves. With {1, 3}, the offers c1 and c3 are taken and
        // c2 is refused.
        std::set<int> m_takes;
        // A negative value means no limit. With 2, the handler wants more after zero and one
        // offers and stops after the second; refused offers count too.
        int m_offersBeforeFull = -1;
        // When false, the handler still accepts clauses but TakeResult comes back empty, which
        // gives the case of clauses taken without a table to show for them.
        bool m_givesTable = true;
        // Decides for every node that OfferName calls "true", so one flag covers all untagged
        // conditions.
        bool m_takesTrue = false;
    };

    // Derives from the join interface so that one class can serve both factory methods:
    // CreateFilterHandler returns it as a boolean handler and CreateJoinHandler as a plain
    // operator handler.
    class FakeBooleanHandler : public DSIExtAbstractJoinHandler
    {
    public:
        // The plan is copied, so changing the factory's plan afterwards does not reach a handler
        // that already exists. The log is only borrowed and must outlive the handler.
        FakeBooleanHandler(const BooleanPlan& in_plan, SharedPtr<DSIExtResultSet> in_result, std::vector<std::string>* io_log)
            : m_plan(in_plan), m_result(std::move(in_result)), m_log(io_log)
        {
        }

        bool CanHandleMoreClauses() override
        {
            m_log->push_back("more?");
            // The limit is reported here and nowhere else: Passdown goes on judging offers by the
            // plan even when the limit has been reached, so heeding the answer is up to the
            // caller.
            return (m_plan.m_offersBeforeFull < 0) || (m_offers < m_plan.m_offersBeforeFull);
        }

        bool Passdown(AEBooleanExpr* in_node) override
        {
            const std::string name = OfferName(in_node);
            m_log->push_back("offer " + name);
            // Counted before the verdict, so a refused clause uses up the allowance in
            // m_offersBeforeFull just as an accepted one does.
            ++m_offers;
            bool taken = false;
            if ((AE_NT_BX_AND == in_node->GetNodeType()) || (AE_NT_BX_OR == in_node->GetNodeType()))
            {
                // A connective is judged as one piece. Tags listed in m_takes do not make an AND
                // over those leaves acceptable; they count only once the leaves are offered
                // singly.
                taken = m_plan.m_takesWhole;
            }
            else if (const auto* leaf = dynamic_cast<const TestCondition*>(in_node))
            {
                taken = m_plan.m_takesWhole || (0 != m_plan.m_takes.count(leaf->m_tag));
            }
            else
            {
                taken = m_plan.m_takesTrue;
            }
            // Sticky: a refusal after an accepted clause does not cancel the result that clause
            // earned.
            m_tookAny = m_tookAny || taken;
            return taken;
        }

        SharedPtr<DSIExtResultSet> TakeResult() override
        {
            m_log->push_back("take");
            // A table is given only if at least one offer was accepted. The stored pointer is
            // kept, so a second call answers the same, and it may itself be empty when the factory
            // was told to refuse.
            return (m_tookAny && m_plan.m_givesTable) ? m_result : SharedPtr<DSIExtResultSet>();
        }

    private:
        BooleanPlan m_plan;
        SharedPtr<DSIExtResultSet> m_result;
        std::vector<std::string>* m_log;
        int m_offers = 0;
        bool m_tookAny = false;
    };

    /// A handler of one operator that answers with a table or refuses.
    template <typename Interface, typename Node>
    class FakeTableHandler : public Interface
    {
    public:
        // The name is kept as a pointer and not copied, so it must outlive the handler; the
        // factory passes string literals.
        FakeTableHandler(SharedPtr<DSIExtResultSet> in_result, std::vector<std::string>* io_log, const char* in_name)
            : m_result(std::move(in_result)), m_log(io_log), m_name(in_name)
        {
        }

        // The override holds only if Node is exactly the parameter type of the Interface's own
        // Passdown, so the two template arguments have to be chosen as a pair.
        SharedPtr<DSIExtResultSet> Passdown(Node* /* in_node */) override
        {
            // Logged before the answer, so an operation that is refused with an empty m_result
            // still leaves its entry.
            m_log->push_back(std::string("passdown ") + m_name);
            return m_result;
        }

    private:
        SharedPtr<DSIExtResultSet> m_result;
        std::vector<std::string>* m_log;
        const char* m_name;
    };

    // Answers for the aggregate node as a whole. The piecemeal setters below all refuse, so a
    // table can come only from Passdown or CreateResult, and both return the same one.
    class FakeAggregationHandler : public DSIExtAbstractAggregationHandler
    {
    public:
        FakeAggregationHandler(SharedPtr<DSIExtResultSet> in_result, std::vector<std::string>* io_log)
            : m_result(std::move(in_result)), m_log(io_log)
        {
        }

        SharedPtr<DSIExtResultSet> Passdown(AEAggregate* /* in_node */) override
        {
            m_log->push_back("passdown aggregate");
            return m_result;
        }
        SharedPtr<DSIExtResultSet> CreateResult() override { return m_result; }
        bool SetAggregateFn(quarn_int32) override { return false; }
        bool SetAggregateFn(quarn_int32, Support::SqlTypeMetadata*) override { return false; }
        bool SetAggregateFn(quarn_int32, AEValueExpr*, bool) override { return false; }
        bool SetAggregateFn(quarn_int32, AEValueExpr*, bool, Support::SqlTypeMetadata*) override { return false; }
        bool SetCustomAggregateFn(const quarn_wstring&, AEValueExpr*, bool) override { return false; }
        bool SetCustomAggregateFn(const quarn_wstring&, AEValueExpr*, bool, Support::SqlTypeMetadata*) override
        {
            return false;
        }
        bool SetGroupingExpr(AEValueExpr*) override { return false; }

    private:
        SharedPtr<DSIExtResultSet> m_result;
        std::vector<std::string>* m_log;
    };

    // Only Passdown, which gets the whole node, yields the result; the three variants that take
    // counts or a percentage return an empty pointer and log nothing.
    class FakeTopHandler : public DSIExtAbstractTopHandler
    {
    public:
        // in_table goes to the base class, while in_result is what Passdown answers; an empty
        // in_result makes the handler refuse.
        FakeTopHandler(SharedPtr<DSIExtResultSet> in_table, SharedPtr<DSIExtResultSet> in_result,
                       std::vector<std::string>* io_log)
            : DSIExtAbstractTopHandler(std::move(in_table)), m_result(std::move(in_result)), m_log(io_log)
        {
        }

        SharedPtr<DSIExtResultSet> Passdown(AETop* /* in_node */) override
        {
            m_log->push_back("passdown top");
            return m_result;
        }
        SharedPtr<DSIExtResultSet> PassdownTopN(SharedPtr<DSIExtResultSet>, quarn_uint64) override { return {}; }
        SharedPtr<DSIExtResultSet> PassdownSkipMTopN(SharedPtr<DSIExtResultSet>, quarn_uint64, quarn_uint64) override
        {
            return {};
        }
        SharedPtr<DSIExtResultSet> PassdownTopNPercent(SharedPtr<DSIExtResultSet>, double) override { return {}; }

    private:
        SharedPtr<DSIExtResultSet> m_result;
        std::vector<std::string>* m_log;
    };

    // Keeps no log of its own: the only trace of a sort is the "sort handler" entry the factory
    // writes when it is asked for one.
    class FakeSortHandler : public DSIExtAbstractSortHandler
    {
    public:
        FakeSortHandler(int in_honoured, quarn_int32 in_order, SharedPtr<DSIExtResultSet> in_result)
            : m_honoured(in_honoured), m_order(in_order), m_result(std::move(in_result))
        {
        }

        quarn_uint16 Passdown(AESort* /* in_node */, quarn_int32& io_order) override
        {
            // Pins the caller's side of the contract: io_order must come in as -1. The expectation
            // is not fatal, so the value is still overwritten afterwards and the test goes on.
            EXPECT_EQ(-1, io_order);
            io_order = m_order;
            // The factory makes no handler for a negative count, so the value narrowed here starts
            // at zero.
            return static_cast<quarn_uint16>(m_honoured);
        }
        // Returned whatever count Passdown reported, even zero, so a caller's decision has to rest
        // on the count and not on this pointer alone.
        SharedPtr<DSIExtResultSet> GetResult() override { return m_result; }

    private:
        int m_honoured;
        quarn_int32 m_order;
        SharedPtr<DSIExtResultSet> m_result;
    };

    /// A projection handler that puts a table of its own in the projection's place.
    class FakeProjectionHandler : public DSIExtAbstractProjectionHandler
    {
    public:
        FakeProjectionHandler(SharedPtr<DSIExtResultSet> in_result, std::vector<std::string>* io_log, const char* in_name)
            : m_result(std::move(in_result)), m_log(io_log), m_name(in_name)
        {
        }

        // The answer is a new table node, not a table as with the other handlers, because it takes
        // the projection's place in the tree. Each call makes a fresh node over the same table,
        // and an empty table gives an empty pointer.
        AutoPtr<AERelationalExpr> Passdown(AEProject* /* in_node */) override
        {
            m_log->push_back(std::string("passdown ") + m_name);
            return m_result.IsNull() ? AutoPtr<AERelationalExpr>() : AutoPtr<AERelationalExpr>(new AETable(m_result));
        }

        SharedPtr<DSIExtResultSet> TakeResult() override { return m_result; }
        bool PassdownColumn(AEColumn*, const quarn_wstring*) override { return true; }

    private:
        SharedPtr<DSIExtResultSet> m_result;
        std::vector<std::string>* m_log;
        const char* m_name;
    };

    /// A handler that claims no operator's interface.
    class ForeignHandler : public DSIExtOperatorHandler
    {
    };

    /// The factory: each operation has a plan; an empty table means no
    /// handler, a refusing handler is asked for with m_refuse.
    class FakeFactory : public DSIExtOperationHandlerFactory
    {
    public:
        void SetParameterSetCount(quarn_uint32 in_count) override
        {
            m_log.push_back("sets " + std::to_string(in_count));
            // The override only adds the log entry; the base class still receives the count.
            DSIExtOperationHandlerFactory::SetParameterSetCount(in_count);
        }

        AutoPtr<DSIExtAbstractBooleanExprHandler> CreateFilterHandler(SharedPtr<DSIExtResultSet> in_table) override
        {
            m_log.push_back("filter handler");
            // Noted before m_filter is looked at, so the table is on record even when no handler
            // is given. The pointer owns nothing and is good for comparing identity.
            m_filterTables.push_back(in_table.Get());
            if (!m_filter)
            {
                return {};
            }
            // With m_refuse set, Result is empty: the handler still takes clauses as planned but
            // has no table to hand back.
            return AutoPtr<DSIExtAbstractBooleanExprHandler>(new FakeBooleanHandler(m_filterPlan, Result(u"filtered"), &m_log));
        }

        // Switched on by m_joined rather than by a flag. The two input tables are ignored, the
        // join kind is logged as its number, and m_refuse has no effect here: a refusing join is
        // set up through m_joinPlan.
        AutoPtr<DSIExtOperatorHandler> CreateJoinHandler(SharedPtr<DSIExtResultSet>, SharedPtr<DSIExtResultSet>,
                                                        quarn_int32 in_joinKind) override
        {
            m_log.push_back("join handler " + std::to_string(in_joinKind));
            if (m_joined.IsNull())
            {
                return {};
            }
            return AutoPtr<DSIExtOperatorHandler>(new FakeBooleanHandler(m_joinPlan, m_joined, &m_log));
        }

        AutoPtr<DSIExtAbstractAggregationHandler> CreateAggregationHandler(SharedPtr<DSIExtResultSet>) override
        {
            m_log.push_back("aggregation handler");
            if (m_aggregateColumns.empty())
            {
                return {};
            }
            // Built from its own column list instead of through Result, since the aggregated table
            // may differ in width from m_resultColumns. m_refuse keeps the handler and takes away
            // its table.
            return AutoPtr<DSIExtAbstractAggregationHandler>(
                new FakeAggregationHandler(m_refuse ? SharedPtr<DSIExtResultSet>() : MakeTable(m_aggregateColumns, u"c", u"s", u"aggregated"), &m_log));
        }

        // The request is logged whether or not a handler follows, so "top handler" without
        // "passdown top" means that the handler was withheld or not used.
        AutoPtr<DSIExtAbstractTopHandler> CreateTopHandler(SharedPtr<DSIExtResultSet> in_table) override
        {
            m_log.push_back("top handler");
            if (!m_top)
            {
                return {};
            }
            return AutoPtr<DSIExtAbstractTopHandler>(new FakeTopHandler(in_table, Result(u"topped"), &m_log));
        }

        AutoPtr<DSIExtOperatorHandler> CreateDistinctHandler() override
        {
            m_log.push_back("distinct handler");
            // Tested first, so it wins over m_distinct. The return type is the common base class,
            // which is what lets a handler without the distinct interface be returned here.
            if (m_foreignDistinct)
            {
                return AutoPtr<DSIExtOperatorHandler>(new ForeignHandler());
            }
            if (!m_distinct)
            {
                return {};
            }
            return AutoPtr<DSIExtOperatorHandler>(
                new FakeTableHandler<DSIExtAbstractDistinctHandler, AEDistinct>(Result(u"distinct"), &m_log, "distinct"));
        }

        AutoPtr<DSIExtOperatorHandler> CreateSortHandler(SharedPtr<DSIExtResultSet>) override
        {
            m_log.push_back("sort handler");
            // Zero is not the same as negative: zero gives a handler that reports 0, while the
            // default of -1 gives no handler at all.
            if (m_sortHonoured < 0)
            {
                return {};
            }
            return AutoPtr<DSIExtOperatorHandler>(new FakeSortHandler(m_sortHonoured, m_sortOrder, Result(u"sorted")));
        }

        // m_refuse is not consulted, so once columns are named the handler always has a table to
        // put in place.
        AutoPtr<DSIExtOperatorHandler> CreateProjectionHandler(SharedPtr<DSIExtResultSet>) override
        {
            m_log.push_back("projection handler");
            if (m_projectionColumns.empty())
            {
                return {};
            }
            return AutoPtr<DSIExtOperatorHandler>(new FakeProjectionHandler(
                MakeTable(m_projectionColumns, u"c", u"s", u"projected"), &m_log, "projection"));
        }

        AutoPtr<DSIExtOperatorHandler> CreateDummyTableProjectionHandler() override
        {
            m_log.push_back("dummy projection handler");
            if (!m_dummyProjection)
            {
                return {};
            }
            // The table always has the single column v, independent of m_resultColumns and
            // m_refuse.
            return AutoPtr<DSIExtOperatorHandler>(
                new FakeProjectionHandler(MakeTable({u"v"}, u"c", u"s", u"constant"), &m_log, "dummy projection"));
        }

        AutoPtr<DSIExtOperatorHandler> CreatePivotHandler(SharedPtr<DSIExtResultSet>) override
        {
            // The request is recorded and then always declined; there is no setting that turns
            // pivots on.
            m_log.push_back("pivot handler");
            return {};
        }

        // The three set operations share one switch and differ only in the name, which shows in
        // both entries: "union handler" when asked for and "passdown union" when the node is
        // handed over.
        AutoPtr<DSIExtOperatorHandler> CreateUnionHandler() override { return SetOperation("union"); }
        AutoPtr<DSIExtOperatorHandler> CreateExceptHandler() override { return SetOperation("except"); }
        AutoPtr<DSIExtOperatorHandler> CreateIntersectHandler() override { return SetOperation("intersect"); }

        /// A table of the width of the last offered input, under its own name.
        SharedPtr<DSIExtResultSet> Result(const char16_t* in_name)
        {
            // An empty table is what makes a handler that exists but refuses, as opposed to an
            // empty handler, which means that the operation is not offered at all.
            if (m_refuse)
            {
                return {};
            }
            // The columns come from m_resultColumns and are not measured from any input, so a test
            // whose input is not two columns wide has to set that list itself. Every call makes a
            // new table.
            return MakeTable(m_resultColumns, u"c", u"s", in_name);
        }

        // Shared by the factory and its handlers in order of events, so a test can compare the
        // whole exchange. Handlers point into this member, so the factory must outlive them.
        std::vector<std::string> m_log;
        std::vector<DSIExtResultSet*> m_filterTables;
        std::vector<std::u16string> m_resultColumns{u"a", u"b"};
        // Reaches the filter, aggregation, top, distinct, sort and set operation handlers. Joins
        // and both kinds of projection ignore it. It matters only where the operation is also
        // switched on.
        bool m_refuse = false;
        bool m_filter = false;
        BooleanPlan m_filterPlan;
        SharedPtr<DSIExtResultSet> m_joined;
        BooleanPlan m_joinPlan;
        // Doubles as the switch: while it is empty no aggregation handler is made.
        // m_projectionColumns works the same way.
        std::vector<std::u16string> m_aggregateColumns;
        bool m_top = false;
        bool m_distinct = false;
        bool m_foreignDistinct = false;
        int m_sortHonoured = -1;
        // The value the sort handler writes to io_order; it has no effect while m_sortHonoured is
        // negative.
        quarn_int32 m_sortOrder = 0;
        std::vector<std::u16string> m_projectionColumns;
        bool m_dummyProjection = false;
        bool m_setOperations = false;

    private:
        AutoPtr<DSIExtOperatorHandler> SetOperation(const char* in_name)
        {
            m_log.push_back(std::string(in_name) + " handler");
            if (!m_setOperations)
            {
                return {};
            }
            return AutoPtr<DSIExtOperatorHandler>(new FakeTableHandler<DSIExtAbstractSetOperationHandler, AESetOperationExpr>(
                Result(u"combined"), &m_log, in_name));
        }
    };

    /// A table node over a fake table of the named columns.
    inline AutoPtr<AERelationalExpr> Table(const std::vector<std::u16string>& in_columns, const char16_t* in_name = u"t")
    {
        return AutoPtr<AERelationalExpr>(new AETable(MakeTable(in_columns, u"c", u"s", in_name)));
    }

    inline AutoPtr<AEBooleanExpr> And(AutoPtr<AEBooleanExpr> in_left, AutoPtr<AEBooleanExpr> in_right)
    {
        // The arguments become children 0 and 1 in that order, which is the order Clauses prints
        // them in.
        return AutoPtr<AEBooleanExpr>(new AEAnd(std::move(in_left), std::move(in_right)));
    }

    /// The leaves of a condition, left to right, by their offer names.
    inline std::string Clauses(const AENode* in_condition)
    {
        // A missing condition reads as the empty text, so it can be compared like any other and is
        // never mistaken for a leaf.
        if (nullptr == in_condition)
        {
            return "";
        }
        if ((AE_NT_BX_AND == in_condition->GetNodeType()) || (AE_NT_BX_OR == in_condition->GetNodeType()))
        {
            const std::string op = (AE_NT_BX_AND == in_condition->GetNodeType()) ? " and " : " or ";
            // Each connective gets its own parentheses, so the text shows the shape of the tree as
            // well as its leaves: c1 joined to the pair c2, c3 gives "(c1 and (c2 and c3))", while
            // the other nesting gives "((c1 and c2) and c3)".
            return "(" + Clauses(in_condition->GetChild(0)) + op + Clauses(in_condition->GetChild(1)) + ")";
        }
        return OfferName(in_condition);
    }

    /// The name of the data-engine table under a table node.
    inline std::string TableName(AENode* in_node)
    {
        // Null and any other kind of node give the same text, so a failed expectation prints a
        // readable value instead of crashing. The check also guards the unchecked static_cast
        // below.
        if ((nullptr == in_node) || (AE_NT_RX_TABLE != in_node->GetNodeType()))
        {
            return "(not a table)";
        }
        quarn_wstring name;
        static_cast<AERelationalExpr*>(in_node)->GetAsTable()->GetTable()->GetTableName(name);
        return Narrow(name);
    }

    /// A list of column references to a relation, by column number.
    inline AutoPtr<AEValueList> Columns(AENamedRelationalExpr* in_relation, const std::vector<quarn_uint16>& in_numbers)
    {
        // Numbers count from zero, and order and repeats are kept: {1, 0, 1} gives three
        // references. The columns refer to in_relation without owning it, so take its pointer
        // before the relation is moved into a tree, and keep it alive while they are in use.
        AutoPtr<AEValueList> list(new AEValueList());
        for (quarn_uint16 number : in_numbers)
        {
            list->AddNode(SharedPtr<AEValueExpr>(new AEColumn(in_relation, number)));
        }
        return list;
    }
}
