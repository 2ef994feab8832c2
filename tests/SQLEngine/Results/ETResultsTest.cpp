// The engine's results: a query's rows through its result set (the first
// row read at the execution), the result
// sets of several parameter sets one after the other, row counts with gaps,
// the list of an execution's results, and parameter values that tell their
// dependants only of new bytes.
#include "../AETree/AETreeTestSupport.h"
#include "../ETree/ETreeTestSupport.h"

#include <cstring>

#include "DSI/Core/DSIException.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "DSI/Client/DSIResults.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/Core/ETParameterData.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Results/ETQueryResult.h"
#include "SQLEngine/Results/ETResult.h"
#include "SQLEngine/Results/ETResultSet.h"
#include "SQLEngine/Results/ETRowCountResult.h"
#include "SQLEngine/Results/ETResults.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

namespace QuarnETreeTest
{
namespace
{
    using QuarnAETreeTest::TableRef;
    using QuarnAETreeTest::TypeFactoryGuard;

    /// Rows numbered from a start; column 0 is the number, column 1 a text of
    /// ten letters. Records what was opened and closed.
    class NumberedRows : public RelationStub
    {
    public:
        // m_last is one past the final number: a start of 10 and a count of 2 give the rows 10 and
        // 11. A count of 0 makes the stub empty from the start.
        NumberedRows(int in_first, int in_count, std::vector<std::string>* io_events, std::string in_name) :
            m_next(in_first), m_last(in_first + in_count), m_events(io_events), m_name(std::move(in_name))
        {
        }

        void Open(const Context&) override
        {
            // Fails before the event is recorded and before m_open is set, so a refused open
            // leaves no "open" entry and the stub still counts as closed.
            if (m_failOpen)
            {
                QR_THROW_INVALID_OPERATION("Open");
            }
            m_events->push_back("open " + m_name);
            m_open = true;
        }
        void Close() override
        {
            // Recorded on every call, even when the stub is not open, so a tree closed twice would
            // show up as an extra entry in the event list.
            m_events->push_back("close " + m_name);
            m_open = false;
        }
        bool IsOpen() const override { return m_open; }
        bool GetRowCount(quarn_uint64& out_count) override
        {
            // An unknown count leaves out_count untouched. The known one is whatever the test put
            // in m_count and is not derived from the rows.
            if (!m_knowsCount)
            {
                return false;
            }
            out_count = m_count;
            return true;
        }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            if (0 == in_column)
            {
                // Reads the row of the last successful move; before the first one it is -1. The
                // local copy gives the request a value of exactly four bytes.
                const quarn_int32 value = m_current;
                return io_request.SatisfyWith(&value, sizeof(value));
            }
            // Ten bytes without a terminating zero, so readers must go by the length.
            return io_request.SatisfyWith("abcdefghij", 10);
        }

        bool m_knowsCount = true;
        bool m_failOpen = false;
        bool m_failMove = false;
        // Stays 0 unless a test sets it, so a total over several stubs shows only what was put in
        // on purpose.
        quarn_uint64 m_count = 0;

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            // Throws before the position changes, and after a successful Open. This gives the case
            // where a tree is already open when its first move fails.
            if (m_failMove)
            {
                QR_THROW_INVALID_OPERATION("DoMove");
            }
            // Neither Open nor Close resets m_next, so a stub that has been read to its end stays
            // empty when it is opened again.
            if (m_next >= m_last)
            {
                return false;
            }
            // The row handed out is the old m_next, and m_next then points at the following one.
            // Starting at 10 with a limit of 12, two moves give 10 and 11 and the third is
            // refused.
            m_current = m_next++;
            return true;
        }

    private:
        int m_next;
        int m_last;
        int m_current = -1;
        bool m_open = false;
        // Borrowed from the fixture and shared by its stubs, which is what puts their opens and
        // closes into one common order.
        std::vector<std::string>* m_events;
        std::string m_name;
    };

    // Builds result sets over numbered stubs and collects their events. The metadata created for
    // the test's values is kept here too, because the values are made from plain pointers to it.
    class ETResultsTest : public ::testing::Test
    {
    protected:
        /// A result set over rows of a query of in_columns INTEGER columns.
        Support::AutoPtr<ETResultSet> ResultSet(NumberedRows*& out_rows, int in_first, int in_count,
                                                std::string in_name, int in_columns = 2,
                                                ETMemoryManager* in_memory = nullptr)
        {
            std::vector<std::u16string> names;
            for (int i = 0; i < in_columns; ++i)
            {
                // Names are c0, c1 and so on with a single character for the number, which suits
                // up to ten columns.
                names.push_back(u"c" + std::u16string(1, char16_t(u'0' + i)));
            }
            AEQuery* query = new AEQuery(TableRef(names));
            // The tree takes ownership of the stub, while out_rows lets the test change its flags
            // afterwards. The pointer is valid only as long as the result set built over it.
            out_rows = new NumberedRows(in_first, in_count, &m_events, std::move(in_name));
            // The memory manager passes into the tree as well. With the default null the tree has
            // none, and the tests that use it that way only look at rows and events.
            Support::SharedPtr<ETQuery> tree(
                new ETQuery(Support::AutoPtr<ETRelationalExpr>(out_rows), Support::AutoPtr<ETMemoryManager>(in_memory)));
            return Support::AutoPtr<ETResultSet>(new ETResultSet(query, true, tree));
        }

        Support::SqlTypeMetadata* Type(quarn_int16 in_type, quarn_uint32 in_length = 0)
        {
            // Keeps the metadata alive for the whole test. The vector may move its pointers when
            // it grows, but the objects they point to stay in place, so addresses returned earlier
            // remain valid.
            m_types.emplace_back(
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    in_type));
            // A length of 0 means the type keeps the length the factory gave it.
            if (0 != in_length)
            {
                m_types.back()->SetLengthOrIntervalPrecision(in_length);
            }
            return m_types.back().Get();
        }

        /// The numbers of column 0 of every row a result hands out.
        std::vector<int> Drain(DSI::IResult& io_result)
        {
            Support::SqlDataFactory factory;
            Support::AutoPtr<Support::SqlData> value = factory.CreateNewSqlData(Type(SQL_INTEGER));
            std::vector<int> numbers;
            // Reads until the first refused move, so the cursor must already be open and the
            // result is at its end afterwards.
            while (io_result.Move(DSI::DSI_DIR_NEXT, 0))
            {
                // The right side is a bool, so this checks that the return value is not negative.
                // The limit of four bytes is the full size of an INTEGER.
                EXPECT_EQ(0, io_result.RetrieveData(0, value.Get(), quarn_uint64(0), quarn_unsigned_native(4)) < 0);
                quarn_int32 number = 0;
                std::memcpy(&number, value->GetBuffer(), sizeof(number));
                numbers.push_back(number);
            }
            return numbers;
        }

        // Declared first and so destroyed last, after the metadata held in m_types.
        TypeFactoryGuard m_factory;
        std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> m_types;
        std::vector<std::string> m_events;
    };

    TEST_F(ETResultsTest, AResultSetMovesForwardOnlyAndDeliversLongValuesInPieces)
    {
        NumberedRows* rows = nullptr;
        Support::AutoPtr<ETResultSet> result = ResultSet(rows, 10, 2, "q");
        // A result set has to be opened through SetCursorType before it can move. The descriptive
        // calls that follow work without that.
        EXPECT_EQ("Move", RefusedOperation([&] { result->Move(DSI::DSI_DIR_NEXT, 0); })) << "not open yet";
        EXPECT_EQ(2, result->GetSelectColumns()->GetColumnCount());
        EXPECT_EQ(DSI::RESULT_SET, result->GetResultType());
        EXPECT_EQ(85, result->GetExecutedSQLInfo().m_statementCode);
        EXPECT_EQ(result.Get(), result->GetAsResultSet());
        EXPECT_EQ("GetAsRowCountResult", RefusedOperation([&] { result->GetAsRowCountResult(); }));
        EXPECT_EQ("BulkFetch", RefusedOperation([&] { result->BulkFetch(1, nullptr); }));

        result->SetCursorType(DSI::DSI_FORWARD_ONLY);
        try
        {
            // The refused direction must not use up a row: the stub holds two, and both moves
            // further down still succeed. The error carries the direction as its only parameter.
            result->Move(1, 0);
            ADD_FAILURE() << "a direction other than next";
        }
        catch (const DSI::DSIException& e)
        {
            EXPECT_EQ("ResultSetTraverseDirNotSupported", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
            ASSERT_EQ(1u, e.GetParameterTexts().size());
            EXPECT_EQ("1", e.GetParameterTexts()[0].GetAsAnsiString(Support::ENC_UTF8));
        }

        ASSERT_TRUE(result->Move(DSI::DSI_DIR_NEXT, 0));
        Support::SqlDataFactory factory;
        Support::AutoPtr<Support::SqlData> text = factory.CreateNewSqlData(Type(SQL_VARCHAR, 64));
        // Ten letters in pieces of four, the offset raised by what came.
        EXPECT_EQ(DSI::DSI_RETRIEVE_NO_TOTAL, result->RetrieveData(1, text.Get(), quarn_uint64(0), quarn_unsigned_native(4)));
        // The buffer could take 64 characters, so the cut after four letters comes from the limit
        // in the call. The return value says that more is to come without giving a total.
        EXPECT_EQ("abcd", std::string(static_cast<const char*>(text->GetBuffer()), text->GetLength()));
        EXPECT_EQ(DSI::DSI_RETRIEVE_NO_TOTAL, result->RetrieveData(1, text.Get(), quarn_uint64(4), quarn_unsigned_native(4)));
        // At offset 8 only two of the ten letters are left. They fit into the limit of four, so
        // the return value is now their real length, which tells the reader that the value is
        // complete.
        EXPECT_EQ(2, result->RetrieveData(1, text.Get(), quarn_uint64(8), quarn_unsigned_native(4)));
        EXPECT_EQ("ij", std::string(static_cast<const char*>(text->GetBuffer()), text->GetLength()));

        ASSERT_TRUE(result->Move(DSI::DSI_DIR_NEXT, 0));
        EXPECT_FALSE(result->Move(DSI::DSI_DIR_NEXT, 0));
        result->CloseCursor();
        EXPECT_FALSE(result->IsOpen());
        // Running past the last row and then closing the cursor gives exactly one close. A second
        // entry would mean that the end of the rows and CloseCursor had each closed the tree.
        EXPECT_EQ((std::vector<std::string>{"open q", "close q"}), m_events);
    }

    class ResultsMemoryContext : public DSI::IMemoryContext
    {
    public:
        // Hands out the address of a member, so the context must outlive whoever polls the flag.
        // The flag is not raised in these tests.
        const std::atomic<bool>* GetCancelFlag() override { return &m_canceled; }
        const void* GetQueryID() override { return this; }
        quarn_uint32 GetTimeout() override { return 0; }
        std::atomic<bool> m_canceled{false};

    protected:
        // The tests keep this object on the stack, so the last release must not delete it.
        void OnFinalRelease() override {}
    };

    /// Needs a minimum and takes whatever more it is offered.
    class ResultsMemoryConsumer : public MemManagerConsumer
    {
    public:
        void SetMemManagerAgent(MemManagerAgent*) override {}
        quarn_uint64 AssignMemory(quarn_uint64 in_offered) override { return in_offered; }
        // One MiB, the lower bound that the tests expect to find allocated while a tree is open.
        quarn_uint64 GetMinimumMemory() override { return 1048576; }
    };

    // Memory is bound to the open state: taken when the cursor is set and given back on closing. A
    // failed open is the delicate case, because the reservation is already made and no CloseCursor
    // follows to return it.
    TEST_F(ETResultsTest, AnOpenResultSetHoldsItsTreesMemoryAndGivesItBackOnCloseOrAFailedOpen)
    {
        DSI::MemoryManagerSettings settings;
        settings.m_maximumMemorySize = 64 * 1048576ULL;
        settings.m_lowMemoryThreshold = settings.m_maximumMemorySize;
        // The budget, the context and the consumer are declared before the result set, so they are
        // destroyed after it. The memory manager inside the tree holds plain pointers to them.
        DSI::MemoryManager budget(settings);
        ResultsMemoryContext context;
        ResultsMemoryConsumer consumer;
        NumberedRows* rows = nullptr;
        Support::AutoPtr<ETResultSet> result = ResultSet(
            rows, 0, 1, "q", 2,
            new ETMemoryManager(&context,
                                Support::AutoPtr<MemScopeManager>(new MemScopeManager({&consumer}, {})), &budget));
        // Belongs to the query of the result set; it may be read after CloseCursor but not after
        // the result set is gone.
        ETMemoryManager* memory = result->GetQuery()->GetMemoryManager();

        result->SetCursorType(DSI::DSI_FORWARD_ONLY);
        // Only a lower bound is checked, since the consumer accepts more than its minimum when it
        // is offered.
        EXPECT_LE(1048576u, memory->GetAllocated());
        result->CloseCursor();
        EXPECT_EQ(0u, memory->GetAllocated());

        // A second reservation while one is held would be refused ("Allocate").
        rows->m_failOpen = true;
        EXPECT_EQ("Open", RefusedOperation([&] { result->SetCursorType(DSI::DSI_FORWARD_ONLY); }));
        EXPECT_EQ(0u, memory->GetAllocated());
        rows->m_failOpen = false;
        // This second attempt would fail if the refused open had kept its reservation. The move
        // that follows finds the row still there, because the failed open did not touch the stub's
        // position.
        result->SetCursorType(DSI::DSI_FORWARD_ONLY);
        EXPECT_TRUE(result->Move(DSI::DSI_DIR_NEXT, 0));
        result->CloseCursor();
        EXPECT_EQ(0u, memory->GetAllocated());
    }

    // The execution reads the first row: the tree opens and moves once
    // then, the cursor takes it open, and the first move answers that row.
    // A failed first move closes the tree and gives its memory back; a tree
    // that no cursor took is closed with its result set.
    TEST_F(ETResultsTest, TheFirstRowIsReadAtTheExecutionAndTheCursorTakesIt)
    {
        DSI::MemoryManagerSettings settings;
        settings.m_maximumMemorySize = 64 * 1048576ULL;
        settings.m_lowMemoryThreshold = settings.m_maximumMemorySize;
        DSI::MemoryManager budget(settings);
        ResultsMemoryContext context;
        ResultsMemoryConsumer consumer;
        // Each call makes a new memory manager, but all of them draw on the same budget and share
        // the one consumer and context.
        auto withMemory = [&] {
            return new ETMemoryManager(&context, Support::AutoPtr<MemScopeManager>(new MemScopeManager({&consumer}, {})),
                                       &budget);
        };
        NumberedRows* rows = nullptr;
        Support::AutoPtr<ETResultSet> result = ResultSet(rows, 10, 3, "q", 2, withMemory());
        // Opens the tree and takes the first row early, before any cursor exists. The memory is
        // reserved from here on, as the check two lines below shows.
        result->ReadFirstRow();
        EXPECT_EQ((std::vector<std::string>{"open q"}), m_events);
        EXPECT_LE(1048576u, result->GetQuery()->GetMemoryManager()->GetAllocated());
        result->SetCursorType(DSI::DSI_FORWARD_ONLY);
        EXPECT_EQ((std::vector<std::string>{"open q"}), m_events) << "the cursor opened the tree again";
        // The row read in advance must appear exactly once. Were it lost, the list would start at
        // 11; were it handed out twice, 10 would be repeated.
        EXPECT_EQ((std::vector<int>{10, 11, 12}), Drain(*result));
        result->CloseCursor();
        EXPECT_EQ((std::vector<std::string>{"open q", "close q"}), m_events);

        // Opened and read from the start again, as the next execution does.
        result->SetCursorType(DSI::DSI_FORWARD_ONLY);
        // Had the result set kept its early row beyond the close, this move would answer true.
        // Instead it asks the stub, which has no rows left.
        EXPECT_FALSE(result->Move(DSI::DSI_DIR_NEXT, 0)) << "the rows of this stub are spent";
        result->CloseCursor();

        m_events.clear();
        Support::AutoPtr<ETResultSet> empty = ResultSet(rows, 0, 0, "empty");
        // Reading ahead in an empty result is not an error. The answer that there is no row is
        // what the first move then returns.
        empty->ReadFirstRow();
        empty->SetCursorType(DSI::DSI_FORWARD_ONLY);
        EXPECT_FALSE(empty->Move(DSI::DSI_DIR_NEXT, 0));
        empty->CloseCursor();

        Support::AutoPtr<ETResultSet> failing = ResultSet(rows, 0, 3, "failing", 2, withMemory());
        // Set on the stub just built: ResultSet redirects rows to the newest one each time, so the
        // flag has to come after that call.
        rows->m_failMove = true;
        EXPECT_EQ("DoMove", RefusedOperation([&] { failing->ReadFirstRow(); }));
        EXPECT_FALSE(failing->IsOpen());
        // Opening had already reserved the memory when the move failed, so ReadFirstRow itself has
        // to undo both steps before the exception leaves it.
        EXPECT_EQ(0u, failing->GetQuery()->GetMemoryManager()->GetAllocated());

        Support::AutoPtr<ETResultSet> untaken = ResultSet(rows, 0, 3, "untaken");
        untaken->ReadFirstRow();
        // Destroys the result set with its tree still open and no cursor set. The "close untaken"
        // entry below can only come from that destruction.
        untaken.Reset();
        EXPECT_EQ((std::vector<std::string>{"open empty", "close empty", "open failing", "close failing",
                                            "open untaken", "close untaken"}),
                  m_events);

        // Of results coalesced, the first alone is read at the execution.
        m_events.clear();
        ETQueryResult coalesced(true);
        NumberedRows* second = nullptr;
        // The numbers 1 and 2 at the end are the parameter sets; the stubs start at 1 and 5, so
        // the drained rows show which tree they came from.
        coalesced.AddResult(ResultSet(rows, 1, 1, "1"), 1);
        coalesced.AddResult(ResultSet(second, 5, 1, "2"), 2);
        coalesced.ReadFirstRow();
        EXPECT_EQ((std::vector<std::string>{"open 1"}), m_events);
        coalesced.SetCursorType(DSI::DSI_FORWARD_ONLY);
        EXPECT_EQ((std::vector<int>{1, 5}), Drain(coalesced));
        // Setting the cursor did not open the first tree again, and the second opens only once the
        // first is closed.
        EXPECT_EQ((std::vector<std::string>{"open 1", "close 1", "open 2", "close 2"}), m_events);
    }

    // The middle result set is empty, so one move of the caller has to pass over a whole tree. The
    // event order also shows that no two trees hold their resources at the same time.
    TEST_F(ETResultsTest, CoalescedResultSetsAreReadOneAfterAnotherWithOneOpenAtATime)
    {
        ETQueryResult coalesced(true);
        NumberedRows* first = nullptr;
        NumberedRows* empty = nullptr;
        NumberedRows* third = nullptr;
        coalesced.AddResult(ResultSet(first, 1, 2, "1"), 1);
        coalesced.AddResult(ResultSet(empty, 0, 0, "2"), 2);
        coalesced.AddResult(ResultSet(third, 7, 1, "3"), 3);
        // Put in by hand, as the stub does not count its rows. The empty one keeps 0, which makes
        // the expected total 2 + 0 + 1 = 3.
        first->m_count = 2;
        third->m_count = 1;

        EXPECT_EQ(1, coalesced.GetCount());
        // The coalesced object is its own single result. The casts select the IResult base reached
        // through ETResult, so that the addresses compared belong to the same base object.
        EXPECT_EQ(static_cast<DSI::IResult*>(static_cast<ETResult*>(&coalesced)), coalesced.GetCurrentResult());
        quarn_uint32 set = 9;
        EXPECT_FALSE(coalesced.GetCurrentResultParamSet(set)) << "several sets make one result";
        EXPECT_FALSE(coalesced.MoveToNextResult());
        // Brings the position back after the move past the only result.
        coalesced.Reset();

        quarn_uint64 count = 0;
        EXPECT_TRUE(coalesced.TryGetRowCount(count));
        EXPECT_EQ(3u, count);

        coalesced.SetCursorType(DSI::DSI_FORWARD_ONLY);
        // After row 2 the first tree is spent, the second yields nothing, and the same move goes
        // on to row 7 of the third.
        EXPECT_EQ((std::vector<int>{1, 2, 7}), Drain(coalesced));
        EXPECT_EQ((std::vector<std::string>{"open 1", "close 1", "open 2", "close 2", "open 3", "close 3"}), m_events)
            << "each tree is closed before the next one opens";
        EXPECT_FALSE(coalesced.Move(DSI::DSI_DIR_NEXT, 0));

        // One part without a count makes the whole total unknown; the sum of the other two is not
        // offered as a partial answer.
        empty->m_knowsCount = false;
        EXPECT_FALSE(coalesced.HasRowCount());
        EXPECT_FALSE(coalesced.TryGetRowCount(count));
    }

    TEST_F(ETResultsTest, PerSetResultSetsAreResultsOfTheirOwnAndOnlyCoalescedOnesMustReadAlike)
    {
        // Without coalescing, every result set added is a result with the set number it was given.
        // The numbers 2 and 5 leave a gap, to show that they are stored and not counted up.
        ETQueryResult perSet(false);
        NumberedRows* rows = nullptr;
        EXPECT_EQ(0, perSet.GetCount());
        EXPECT_EQ(nullptr, perSet.GetCurrentResult());
        perSet.AddResult(ResultSet(rows, 0, 1, "a"), 2);
        perSet.AddResult(ResultSet(rows, 0, 1, "b"), 5);
        // An empty pointer is refused and adds nothing: the count below is still 2.
        EXPECT_THROW(perSet.AddResult(Support::AutoPtr<ETResultSet>(), 6), QRInvalidArgumentException);
        EXPECT_EQ(2, perSet.GetCount());
        {
            ETQueryResult described(false);
            described.AddResult(ResultSet(rows, 0, 1, "a"), 1);
            EXPECT_NO_THROW(described.AddResult(ResultSet(rows, 0, 1, "wider", 3), 2))
                << "a result set of its own has its own columns";
            EXPECT_EQ(2, described.GetCount());
            ETQueryResult coalesced(true);
            coalesced.AddResult(ResultSet(rows, 0, 1, "a"), 1);
            // Coalesced rows are read through one description, so three columns cannot follow two.
            // The same pair is accepted above, where each result set is read on its own.
            EXPECT_THROW(coalesced.AddResult(ResultSet(rows, 0, 1, "wider", 3), 2), QRInvalidArgumentException)
                << "a column more than the first result set it is coalesced with";
        }

        quarn_uint32 set = 0;
        // The position is on the first result as soon as one has been added; no Reset is needed.
        ASSERT_TRUE(perSet.GetCurrentResultParamSet(set));
        EXPECT_EQ(2u, set);
        EXPECT_TRUE(perSet.MoveToNextResult());
        ASSERT_TRUE(perSet.GetCurrentResultParamSet(set));
        EXPECT_EQ(5u, set);
        EXPECT_FALSE(perSet.MoveToNextResult());
        // Past the last result there is no current one, and moving again is refused without an
        // error.
        EXPECT_EQ(nullptr, perSet.GetCurrentResult());
        EXPECT_FALSE(perSet.MoveToNextResult());

        // Handed to a result list, each result set keeps its set's number.
        DSI::DSIResults list;
        // Moving an empty query result into the list is allowed and adds no entry.
        ETQueryResult::MoveInto(Support::AutoPtr<ETQueryResult>(new ETQueryResult(false)), list);
        EXPECT_EQ(0, list.GetCount());
        Support::AutoPtr<ETQueryResult> handed(new ETQueryResult(false));
        handed->AddResult(ResultSet(rows, 0, 1, "c"), 3);
        handed->AddResult(ResultSet(rows, 0, 1, "d"), 4);
        // Ownership passes to the call, so handed is empty afterwards and the list is the only way
        // to the two results.
        ETQueryResult::MoveInto(std::move(handed), list);
        ASSERT_EQ(2, list.GetCount());
        list.MoveToNextResult();
        ASSERT_TRUE(list.GetCurrentResultParamSet(set));
        EXPECT_EQ(4u, set);
    }

    // Covers both uses of row counts: one result per set, where an erased set leaves a gap in the
    // numbering, and a coalesced total, which is known only if each part is known and the sum
    // fits.
    TEST_F(ETResultsTest, RowCountsLeaveGapsForErasedSetsAndTotalsStopAtTheUnknown)
    {
        // Passed by address to the row count results below, so it is declared before them and
        // lives longer.
        const DSI::ExecutedSQLInfo info{7, quarn_wstring(u"CALL")};
        struct Case
        {
            const char* m_name;
            bool m_eraseSecond;
            std::vector<quarn_uint32> m_sets;
        };
        for (const Case& test : {Case{"all three", false, {1, 2, 3}}, Case{"second erased", true, {1, 3}}})
        {
            ETRowCountResult counts(3, false, &info);
            // Counts are stored by a 0-based index but reported under 1-based set numbers, so
            // index 0 becomes set 1.
            counts.AddRowCount(0, 2, true);
            // The false marks the count as unknown; the 0 is not a number of rows.
            counts.AddRowCount(1, 0, false);
            counts.AddRowCount(2, 5, true);
            if (test.m_eraseSecond)
            {
                // Takes index 1 away before the list is finalized. The remaining results keep the
                // numbers 1 and 3 and are not renumbered.
                counts.EraseRowCount(1);
            }
            // Until Finalize is called the list may still change, so counting and walking it are
            // refused.
            EXPECT_EQ("GetResultsCount", RefusedOperation([&] { counts.GetCount(); })) << test.m_name;
            EXPECT_EQ("Next", RefusedOperation([&] { counts.MoveToNextResult(); })) << test.m_name;
            counts.Finalize();
            // A second call is accepted and changes nothing. Adding a count afterwards is refused.
            counts.Finalize();
            EXPECT_EQ("AddRowCount", RefusedOperation([&] { counts.AddRowCount(0, 1, true); })) << test.m_name;
            EXPECT_EQ(test.m_sets.size(), counts.GetCount()) << test.m_name;
            std::vector<quarn_uint32> sets;
            std::vector<bool> known;
            // The list starts on its first result, so it is read before the first move. A loop
            // that moved first would miss set 1.
            do
            {
                quarn_uint32 set = 0;
                ASSERT_TRUE(counts.GetCurrentResultParamSet(set));
                sets.push_back(set);
                known.push_back(counts.HasRowCount());
            } while (counts.MoveToNextResult());
            EXPECT_EQ(test.m_sets, sets) << test.m_name;
            // The second result seen is set 2 with its unknown count, or, when that one was
            // erased, set 3 with a known count of 5. So it is known exactly in the erased case.
            EXPECT_EQ(!test.m_eraseSecond, !known[1]) << test.m_name;
        }

        struct Total
        {
            const char* m_name;
            std::vector<std::pair<quarn_uint64, bool>> m_counts;
            bool m_known;
            quarn_uint64 m_total;
        };
        // The third case adds 1 to the largest 64-bit value. A wrapped sum would be 0, so the
        // total must be reported as unknown. With nothing added the total is known and is 0.
        const Total totals[] = {
            {"two counts", {{2, true}, {5, true}}, true, 7},
            {"one unknown", {{2, true}, {0, false}}, false, 0},
            {"past 64 bits", {{~quarn_uint64(0), true}, {1, true}}, false, 0},
            {"none added", {}, true, 0},
        };
        for (const Total& test : totals)
        {
            ETRowCountResult coalesced(2, true, &info);
            for (quarn_uint32 i = 0; i < test.m_counts.size(); ++i)
            {
                coalesced.AddRowCount(i, test.m_counts[i].first, test.m_counts[i].second);
            }
            coalesced.Finalize();
            EXPECT_EQ(1, coalesced.GetCount()) << test.m_name;
            // A value that no case expects, so a known total that was not written would be
            // noticed. For an unknown one the content is not checked.
            quarn_uint64 total = 99;
            EXPECT_EQ(test.m_known, coalesced.TryGetRowCount(total)) << test.m_name;
            if (test.m_known)
            {
                EXPECT_EQ(test.m_total, total) << test.m_name;
            }
            EXPECT_FALSE(coalesced.MoveToNextResult()) << test.m_name;
            // The coalesced total is one result, so a single move leaves the list without a
            // current one.
            EXPECT_EQ(nullptr, coalesced.GetCurrentResult()) << test.m_name;
        }

        ETRowCountResult counts(1, false, &info);
        // A row count has no rows to walk: the cursor calls and the conversion to a result set are
        // refused, each naming its own operation.
        EXPECT_EQ("Move", RefusedOperation([&] { counts.Move(DSI::DSI_DIR_NEXT, 0); }));
        EXPECT_EQ("SetCursorType", RefusedOperation([&] { counts.SetCursorType(0); }));
        EXPECT_EQ("GetAsResultSet", RefusedOperation([&] { counts.GetAsResultSet(); }));
        EXPECT_EQ(&counts, counts.GetAsRowCountResult());
    }

    // The lists hold 2, 0 and 3 results. The walk takes 2 + 1 + 3 = 6 steps because the empty list
    // is stopped at once, though it adds nothing to the count of 5.
    TEST_F(ETResultsTest, AnExecutionsListsAreWalkedAsOneIncludingAnEmptyOne)
    {
        const DSI::ExecutedSQLInfo info{7, quarn_wstring(u"CALL")};
        auto counts = [&](quarn_uint32 in_sets)
        {
            Support::AutoPtr<ETRowCountResult> list(new ETRowCountResult(in_sets, false, &info));
            for (quarn_uint32 i = 0; i < in_sets; ++i)
            {
                // Gives 10, 20, 30 and so on in each list, so a value that starts again at 10
                // marks the next list.
                list->AddRowCount(i, 10 * (i + 1), true);
            }
            list->Finalize();
            // Detach gives up ownership to the new AutoPtr of the base type, so the list is not
            // deleted when the lambda returns.
            return Support::AutoPtr<DSI::IResults>(static_cast<DSI::IResults*>(list.Detach()));
        };
        ETResults results;
        results.AddResults(counts(2));
        results.AddResults(counts(0));
        results.AddResults(counts(3));
        EXPECT_EQ(5, results.GetCount());

        std::vector<quarn_uint64> seen;
        int steps = 0;
        do
        {
            ++steps;
            // The check is needed for the stop at the empty list, where the current result is
            // null.
            if (DSI::IResult* current = results.GetCurrentResult())
            {
                quarn_uint64 count = 0;
                ASSERT_TRUE(current->TryGetRowCount(count));
                seen.push_back(count);
            }
        } while (results.MoveToNextResult());
        EXPECT_EQ((std::vector<quarn_uint64>{10, 20, 10, 20, 30}), seen);
        EXPECT_EQ(6, steps) << "the empty list takes one step with no current result";

        // Goes back to the first list and to the first result in it; the walk had left it at the
        // end of the third.
        results.Reset();
        quarn_uint64 count = 0;
        ASSERT_NE(nullptr, results.GetCurrentResult());
        results.GetCurrentResult()->TryGetRowCount(count);
        EXPECT_EQ(10u, count);
    }

    // A listener's flag may stay clear only if a reader would see the same value as before. NULL,
    // the bytes, the length and the default mark all count as part of that value.
    TEST_F(ETResultsTest, ParameterDataTellsItsListenersOnlyOfChanges)
    {
        ETCacheInvalidationListener listener;
        int invalidations = 0;
        // Starts out as NULL, so the first step, which sets NULL again, is not a change.
        ETParameterData data(nullptr, -1, false, 0);
        data.RegisterCacheInvalidationListener(&listener);
        // Registering the same listener twice is accepted, while a null listener is refused.
        data.RegisterCacheInvalidationListener(&listener);
        EXPECT_THROW(data.RegisterCacheInvalidationListener(nullptr), QRInvalidArgumentException);
        auto step = [&](const std::function<void()>& in_change)
        {
            // The flag is cleared before every change, so the answer tells about this step only
            // and not about an earlier one.
            listener.SetInvalid(false);
            in_change();
            invalidations += listener.IsInvalid() ? 1 : 0;
            return listener.IsInvalid();
        };
        const quarn_uint8 eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // Differs from the first array in the last byte only, so a comparison that stopped early
        // would miss the change.
        const quarn_uint8 other[8] = {1, 2, 3, 4, 5, 6, 7, 9};
        EXPECT_FALSE(step([&] { data.SetData(nullptr, 0); })) << "NULL again";
        EXPECT_TRUE(step([&] { data.SetData(eight, 8); }));
        EXPECT_FALSE(step([&] { data.SetData(eight, 8); })) << "the same eight bytes";
        EXPECT_TRUE(step([&] { data.SetData(other, 8); }));
        // The seven bytes agree with the start of the old value; the length alone makes the
        // difference.
        EXPECT_TRUE(step([&] { data.SetData(other, 7); })) << "a shorter value";
        EXPECT_TRUE(step([&] { data.SetData(nullptr, 0); }));
        EXPECT_TRUE(step([&] { data.SetDefault(true); }));
        EXPECT_FALSE(step([&] { data.SetDefault(true); }));
        // The value is NULL before and after. Only the default mark goes away, and SetData is what
        // removes it.
        EXPECT_TRUE(step([&] { data.SetData(nullptr, 0); })) << "leaving the default is a change";
        // Of the nine steps above, the three marked false leave six that raised the flag.
        EXPECT_EQ(6, invalidations);

        data.SetDefault(true);
        Support::SqlDataFactory factory;
        Support::AutoPtr<Support::SqlData> text = factory.CreateNewSqlData(Type(SQL_VARCHAR, 64));
        // Asks for at most four bytes from offset 0. The request is used twice: refused while the
        // default is set, then answered once there are real bytes.
        ETDataRequest request(text.Get(), 0, 4);
        EXPECT_EQ("RetrieveData", RefusedOperation([&] { data.RetrieveData(request); }));

        data.SetData("abcdefghij", 10);
        // True means that data remains after this piece: four bytes were delivered and six are
        // left.
        EXPECT_TRUE(data.RetrieveData(request)) << "four of ten bytes";
        EXPECT_EQ("abcd", std::string(static_cast<const char*>(text->GetBuffer()), text->GetLength()));

        // A value bound as a longer type than the reader's is refused, not copied past the buffer.
        Support::AutoPtr<Support::SqlData> small = factory.CreateNewSqlData(Type(SQL_SMALLINT));
        // Passes -1 as the limit, so only the two bytes of a SMALLINT bound what can be copied.
        // Eight bytes are too many and are refused, while two fit and are delivered whole.
        ETDataRequest narrow(small.Get(), 0, -1);
        data.SetData(eight, 8);
        EXPECT_THROW(data.RetrieveData(narrow), QRInvalidArgumentException);
        data.SetData(eight, 2);
        // False says that nothing is left to read, in contrast to the piecewise answer above.
        EXPECT_FALSE(data.RetrieveData(narrow));
        EXPECT_EQ(0, std::memcmp(eight, small->GetBuffer(), 2));
    }
}
}
