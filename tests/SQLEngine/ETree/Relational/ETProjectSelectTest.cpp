// Projection and selection over a table: computed rows, the filter loop and
// its cancel check, listeners told of every operand row, and row limits
// handed down through a projection but not through a filter.
#include "RelationalTestSupport.h"

#include <atomic>

#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Relational/ETProject.h"
#include "SQLEngine/ETree/Relational/ETSelect.h"
#include "SQLEngine/ETree/Relational/ETTop.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"

namespace QuarnRelationalTest
{
namespace
{
    /// TRUE, FALSE or UNKNOWN by the value of a column of the current row
    /// modulo 3 (0, 1, 2 as the engine numbers them), or one fixed answer.
    class ModuloCondition : public ETBooleanExpr
    {
    public:
        // With in_fixed left at -1 the answer comes from the source's current row; 0, 1 or 2 fixes
        // it, which is how the tests pass ET_FALSE and ET_UNKNOWN. The two heap objects are built
        // here once and reused by each Evaluate.
        ModuloCondition(ETRelationalExpr* in_source, int in_fixed = -1) : m_source(in_source), m_fixed(in_fixed)
        {
            m_type.Reset(TypeFactoryGuard::NewType(SQL_BIGINT));
            m_request.Reset(new ETDataRequest(m_type.Get(), false));
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitComparison(this); }
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ModuloCondition"); }
        void Open() override { m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        ETBoolean Evaluate() override
        {
            ++m_evaluations;
            // A fixed answer returns before the source is touched, so it needs no current row; the
            // evaluation has been counted by then.
            if (m_fixed >= 0)
            {
                return static_cast<ETBoolean>(m_fixed);
            }
            m_source->RetrieveData(0, *m_request);
            // The test rows hold ten times the row number plus the column number, so column 0
            // divided by ten is the row number. Row 4 holds 40, which gives 4 and then 4 % 3 = 1,
            // FALSE; row 6 holds 60 and gives 0, TRUE.
            return static_cast<ETBoolean>((BigIntOf(m_request->GetSqlData()) / 10) % 3);
        }

        // Borrowed, not owned: the selection under test owns both this condition and the relation
        // it points to. The condition must read the very relation the selection moves, or it would
        // judge the wrong row.
        ETRelationalExpr* m_source;
        int m_fixed;
        Support::AutoPtr<Support::SqlTypeMetadata> m_type;
        Support::AutoPtr<ETDataRequest> m_request;
        bool m_isOpen = false;
        int m_evaluations = 0;
    };

    class LimitRecordingTable : public ETTable
    {
    public:
        explicit LimitRecordingTable(Support::SharedPtr<FakeTable> in_table) : ETTable(in_table, false), m_data(in_table) {}
        void Open(const Context& in_context) override
        {
            // The limit is noted before the base class opens, and asked for only when the context
            // has one. m_limit is 0 both for no limit and for a limit of zero, so read it together
            // with m_hasLimit.
            m_hasLimit = in_context.HasRowLimit();
            m_limit = m_hasLimit ? in_context.GetRowLimit() : 0;
            ETTable::Open(in_context);
        }
        Support::SharedPtr<FakeTable> m_data;
        bool m_hasLimit = false;
        quarn_uint64 m_limit = 0;
    };

    class ETProjectSelectTest : public ::testing::Test
    {
    protected:
        TypeFactoryGuard m_types;
        // Stays empty in these tests. It is passed where a projection demands a non-null column
        // list, while the projection's own columns come from its value list.
        Support::SharedPtr<AEValueList> m_columns{new AEValueList()};
    };

    TEST_F(ETProjectSelectTest, ASelectionPassesOnlyTheRowsWhoseConditionIsTrue)
    {
        // The raw pointers stay usable after the selection takes ownership, as long as the
        // selection lives. The condition needs the table, and the test reads the condition's
        // counter later.
        ETTable* table = new ETTable(MakeTable(2, 9), false);
        ModuloCondition* condition = new ModuloCondition(table);
        ETSelect select{Support::AutoPtr<ETRelationalExpr>(table), Support::AutoPtr<ETBooleanExpr>(condition)};
        select.Open(ETRelationalExpr::Context());
        EXPECT_TRUE(select.IsOpen());
        // Rows 0, 3 and 6 are TRUE; the FALSE and UNKNOWN rows are dropped alike.
        EXPECT_EQ((std::vector<quarn_int64>{1, 31, 61}), ReadColumn(select, 1));
        // Nine rows give nine evaluations: a row is judged once, and the move that runs past the
        // end evaluates nothing. The check has to come before the Reset below, since the second
        // reading adds to the counter.
        EXPECT_EQ(9, condition->m_evaluations);
        quarn_uint64 count = 0;
        // A selection cannot tell its row count without running the filter, so it reports the
        // count as unknown although the table beneath has a known number of rows.
        EXPECT_FALSE(select.GetRowCount(count));
        EXPECT_EQ(2, select.GetColumnCount());

        select.Reset();
        EXPECT_EQ((std::vector<quarn_int64>{0, 30, 60}), ReadColumn(select));
        select.Close();
        EXPECT_FALSE(select.IsOpen());
    }

    TEST_F(ETProjectSelectTest, AnAlwaysUnknownConditionGivesNoRowsAndTrueGivesThemAll)
    {
        ETTable* table = new ETTable(MakeTable(1, 5), false);
        ETSelect none{Support::AutoPtr<ETRelationalExpr>(table),
                      Support::AutoPtr<ETBooleanExpr>(new ModuloCondition(table, ET_UNKNOWN))};
        none.Open(ETRelationalExpr::Context());
        EXPECT_FALSE(none.Move(MoveOf(DSI::DSI_DIR_NEXT)));
        // Asking again after the end must give false again, not start over or fail.
        EXPECT_FALSE(none.Move(MoveOf(DSI::DSI_DIR_NEXT)));

        ETSelect all{Support::AutoPtr<ETRelationalExpr>(new ETTable(MakeTable(1, 5), false)),
                     Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue())};
        all.Open(ETRelationalExpr::Context());
        EXPECT_EQ(5u, ReadColumn(all).size());
    }

    TEST_F(ETProjectSelectTest, EveryOperandRowReachesTheOperandsListenersEvenWhenDropped)
    {
        ETTable* table = new ETTable(MakeTable(1, 3), false);
        ETSelect select{Support::AutoPtr<ETRelationalExpr>(table),
                        Support::AutoPtr<ETBooleanExpr>(new ModuloCondition(table, ET_FALSE))};
        ETCacheInvalidationListener listener;
        // The listener sits on the operand, not on the selection. The condition is FALSE
        // throughout, so the selection returns no row, and an invalid listener proves that the
        // dropped rows were announced.
        table->RegisterCacheInvalidationListener(&listener);
        select.Open(ETRelationalExpr::Context());
        EXPECT_FALSE(select.Move(MoveOf(DSI::DSI_DIR_NEXT)));
        EXPECT_TRUE(listener.IsInvalid());
    }

    TEST_F(ETProjectSelectTest, AFilterThatRejectsEveryRowStopsOnCancel)
    {
        // Set before anything opens and declared ahead of the selections, which keep its address.
        // Open still succeeds; the move is where the flag is noticed.
        std::atomic<bool> canceled{true};
        Support::SharedPtr<FakeTable> data = MakeTable(1, 1000000);
        ETTable* table = new ETTable(data, false);
        ETSelect select{Support::AutoPtr<ETRelationalExpr>(table),
                        Support::AutoPtr<ETBooleanExpr>(new ModuloCondition(table, ET_FALSE)), &canceled};
        select.Open(ETRelationalExpr::Context());
        try
        {
            select.Move(MoveOf(DSI::DSI_DIR_NEXT));
            FAIL() << "the filter ran to the end";
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ(quarn_wstring(u"OperationCanceled"), e.GetMessageKeyOrText());
        }
        // The bound leaves the polling interval open: it accepts a check at whatever spacing stops
        // the filter within 10000 of the million rows.
        EXPECT_LE(data->m_moves, 10000);

        // A filter that passes a row now and then is polled all the same.
        Support::SharedPtr<FakeTable> sparse = MakeTable(1, 1000000);
        ETTable* sparseTable = new ETTable(sparse, false);
        ETSelect passing{Support::AutoPtr<ETRelationalExpr>(sparseTable),
                         Support::AutoPtr<ETBooleanExpr>(new ModuloCondition(sparseTable)), &canceled};
        passing.Open(ETRelationalExpr::Context());
        // One row in three passes, so a call to Move reads at most three operand rows. The filter
        // therefore has to notice the flag across many short calls, here within about 3333 passed
        // rows, and not just inside one long run of rejected rows.
        EXPECT_THROW(
            {
                while (passing.Move(MoveOf(DSI::DSI_DIR_NEXT)))
                {
                }
            },
            QRSqlEngineException);
        EXPECT_LE(sparse->m_moves, 10000);
    }

    TEST_F(ETProjectSelectTest, AProjectionComputesItsListOverTheOperandsRow)
    {
        ETTable* table = new ETTable(MakeTable(3, 2), false);
        Support::AutoPtr<ETValueList> values(new ETValueList());
        // The list reorders the operand: column 2, a NULL, then column 0. Over the rows (0, 1, 2)
        // and (10, 11, 12) it gives (2, NULL, 0) and (12, NULL, 10).
        values->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(table, 2, false)));
        values->AppendNode(Support::SharedPtr<ETValueExpr>(new ETNull()));
        values->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(table, 0, false)));
        ETProject project(Support::AutoPtr<ETRelationalExpr>(table), std::move(values), m_columns.Get());

        project.Open(ETRelationalExpr::Context());
        EXPECT_EQ(3, project.GetColumnCount());
        EXPECT_TRUE(project.GetDataNeeded(1));
        quarn_uint64 count = 0;
        // A projection gives one row per operand row, so it can pass on the operand's count,
        // unlike a selection.
        EXPECT_TRUE(project.GetRowCount(count));
        EXPECT_EQ(2u, count);
        EXPECT_EQ((std::vector<quarn_int64>{2, 12}), ReadColumn(project, 0));
        // ReadColumn runs the relation to its end, so a Reset is needed before another column is
        // read.
        project.Reset();
        // ReadColumn shows a NULL as -1, which no cell of this table holds.
        EXPECT_EQ((std::vector<quarn_int64>{-1, -1}), ReadColumn(project, 1));
        project.Reset();
        EXPECT_EQ((std::vector<quarn_int64>{0, 10}), ReadColumn(project, 2));
        EXPECT_EQ(nullptr, project.GetColumn(0));
        EXPECT_THROW(project.GetAsTable(), QRInvalidOperationException);

        ETProject empty(Support::AutoPtr<ETRelationalExpr>(new ETTable(MakeTable(1, 1), false)),
                        Support::AutoPtr<ETValueList>(new ETValueList()), m_columns.Get());
        EXPECT_EQ(0, empty.GetColumnCount());
        // An empty value list is accepted above, but a null column list is refused as soon as the
        // projection is constructed, and so is a selection without a condition below.
        EXPECT_THROW(ETProject(Support::AutoPtr<ETRelationalExpr>(new ETTable(MakeTable(1, 1), false)),
                               Support::AutoPtr<ETValueList>(new ETValueList()), nullptr),
                     QRInvalidArgumentException);
        EXPECT_THROW(ETSelect(Support::AutoPtr<ETRelationalExpr>(new ETTable(MakeTable(1, 1), false)),
                              Support::AutoPtr<ETBooleanExpr>()),
                     QRInvalidArgumentException);
    }

    TEST_F(ETProjectSelectTest, TopHandsItsLimitThroughAProjectionButAFilterDropsIt)
    {
        LimitRecordingTable* projected = new LimitRecordingTable(MakeTable(1, 10));
        Support::AutoPtr<ETValueList> values(new ETValueList());
        values->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(projected, 0, false)));
        // Skip 2 and take 3: the table has to deliver the skipped rows too, so the limit handed
        // down is 2 + 3 = 5. Rows 2, 3 and 4 then give 20, 30 and 40.
        ETTop overProject(Support::AutoPtr<ETRelationalExpr>(new ETProject(
                              Support::AutoPtr<ETRelationalExpr>(projected), std::move(values), m_columns.Get())),
                          FixedValue::BigInt(2), FixedValue::BigInt(3));
        overProject.Open(ETRelationalExpr::Context());
        EXPECT_TRUE(projected->m_hasLimit);
        EXPECT_EQ(5u, projected->m_limit);
        EXPECT_EQ((std::vector<quarn_int64>{20, 30, 40}), ReadColumn(overProject));

        LimitRecordingTable* filtered = new LimitRecordingTable(MakeTable(1, 10));
        ETTop overSelect(Support::AutoPtr<ETRelationalExpr>(new ETSelect(Support::AutoPtr<ETRelationalExpr>(filtered),
                                                                          Support::AutoPtr<ETBooleanExpr>(new ModuloCondition(filtered)))),
                         FixedValue::BigInt(2), false);
        overSelect.Open(ETRelationalExpr::Context());
        // The limit counts rows after the filter. Had the table stopped after two rows, it would
        // have given 0 and 10, the filter would have dropped 10, and the 30 expected below would
        // be lost.
        EXPECT_FALSE(filtered->m_hasLimit);
        EXPECT_EQ((std::vector<quarn_int64>{0, 30}), ReadColumn(overSelect));
    }
}
}
