// The sort buffers: the heap table's bounded fill, order and moves; the
// sorted temporary table's three move modes (the distinct walk across the
// blocks of a spilled table too), its refusals and its re-fill after
// CloseCursor; the sorted wrapper's choice of buffer by long data, row
// length, row limit and row count, its reopening and rewinding, and the
// 4-byte bookmark it refuses to wrap; and values longer than their column.
#include "ETSwapTestSupport.h"

#include <malloc.h>

#include <algorithm>
#include <optional>

#include "AETree/AETreeTestSupport.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/ETRelationalRetriever.h"
#include "SQLEngine/ETree/TemporaryTable/ETHeapTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/TemporaryTable/ETSortedTemporaryTable.h"
#include "SQLEngine/ETree/TemporaryTable/ETTemporaryTableInfo.h"
#include "SQLEngine/ETree/TemporaryTable/SortedTemporaryTableWrapper.h"
#include "Support/AutoPtr.h"

namespace QuarnETSortedTablesTest
{
namespace
{
    using namespace QuarnETSwapTest;

    using Number = std::optional<quarn_int32>;
    using Text = std::optional<std::string>;

    // An unset optional stands for SQL NULL in either column. An empty string is a value of its
    // own: Current shows {3, ""} as "3|" and {4, nullopt} as "4|-".
    struct RowOf
    {
        Number m_number;
        Text m_text;
    };

    /// An open relation of (INTEGER, text) rows. The text column is of the
    /// type and size given; its values are handed out in pieces of at most
    /// m_piece bytes (0: as the request asks). It may report its row count.
    class Rows : public ETRelationalExpr
    {
    public:
        Rows(std::vector<RowOf> in_rows, quarn_int16 in_textType = SQL_VARCHAR, quarn_uint32 in_textSize = 20) :
            m_rows(std::move(in_rows)), m_columns(true)
        {
            // Column 0 is the number and column 1 the text throughout; RetrieveData, Current and
            // the sort specs all count from 0.
            AddColumns(m_columns, {{SQL_INTEGER}, {in_textType, in_textSize}});
        }

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"Rows"); }
        // Opening and closing only flip the flag and leave the position where it was, so a test
        // that reads the rows a second time has to call Reset itself.
        void Open(const Context&) override { m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        // The position goes before the first row, so the next move lands on row 0. The move
        // counter is not cleared.
        void Reset() override { m_position = -1; }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns.GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return &m_columns; }
        quarn_uint16 GetColumnCount() const override { return 2; }
        // The count is whatever the test set and need not match m_rows. That lets three real rows
        // claim to be tens of thousands, and an unset count answer "unknown" with false.
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            if (!m_reportedCount)
            {
                return false;
            }
            out_rowCount = *m_reportedCount;
            return true;
        }
        bool IsOffsetSupported() const override { return true; }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

        // Valid only while the position is on a row. Before the first row, -1 becomes a huge
        // index, and after the end the index equals the row count; at() throws in both cases. The
        // result tells whether more bytes of the value remain after this piece.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            const RowOf& row = m_rows.at(static_cast<size_t>(m_position));
            Support::SqlData* data = io_request.GetSqlData();
            if (0 == in_column)
            {
                data->SetNull(!row.m_number);
                if (row.m_number)
                {
                    std::memcpy(data->GetBuffer(), &*row.m_number, sizeof(quarn_int32));
                }
                return false;
            }
            if (!row.m_text)
            {
                data->SetNull(true);
                return false;
            }
            quarn_int64 size = io_request.GetMaxSize();
            // A negative size is a request without a limit, so the piece size has to replace it as
            // well as any larger one. With m_piece 3, requests of -1 and 20 both become 3, while a
            // request of 2 stays 2.
            if ((0 != m_piece) && ((size < 0) || (m_piece < size)))
            {
                size = m_piece;
            }
            return DSI::DSITypeUtilities::OutputVarBinaryData(row.m_text->data(), row.m_text->size(), data,
                                                              io_request.GetOffset(), size);
        }

        std::vector<RowOf> m_rows;
        std::optional<quarn_uint64> m_reportedCount;
        quarn_int64 m_piece = 0;
        // Counts each move asked for, including those past the end, so a test can prove that a
        // source was not touched at all.
        int m_moves = 0;

    protected:
        // The request is ignored: every move is one step forward. The position stops at the row
        // count, so moves after the end keep failing. With two rows it goes -1, 0 (true), 1
        // (true), 2 (false), and then stays at 2.
        bool DoMove(const ETMoveRequest&) override
        {
            ++m_moves;
            if (m_position < static_cast<quarn_int64>(m_rows.size()))
            {
                ++m_position;
            }
            return m_position < static_cast<quarn_int64>(m_rows.size());
        }

    private:
        DSI::DSIResultSetColumns m_columns;
        quarn_int64 m_position = -1;
        // Starts open because the fixture's fills read the relation without calling Open first.
        bool m_isOpen = true;
    };

    // The text repeats the key, so {5, 1} gives (5, "r5"), (1, "r1"). A sort that moved a key
    // without its other cell would show up as a pair like "1|r5".
    std::vector<RowOf> Keys(const std::vector<int>& in_keys)
    {
        std::vector<RowOf> rows;
        for (const int key : in_keys)
        {
            rows.push_back({key, "r" + std::to_string(key)});
        }
        return rows;
    }

    /// The wrapper read as a table.
    struct WrapperReader
    {
        // The wrapper takes an ETDataRequest where the tables take separate arguments; this
        // adapter gives it the shape that Current and Walk call. It holds just a reference, so one
        // reader stays usable while the wrapper is closed and opened again, but must not outlive
        // it.
        SortedTemporaryTableWrapper& m_wrapper;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) { return m_wrapper.Move(in_direction, in_offset); }
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize)
        {
            // Current passes "whole value" as -1 converted to unsigned; with a 64-bit native type
            // the cast turns it back into -1, meaning no limit.
            ETDataRequest request(io_data, in_offset, static_cast<quarn_int64>(in_maxSize));
            return m_wrapper.RetrieveData(in_column, request);
        }
    };

    /// The current row as "n|t", "-" for NULL; the text read in pieces of
    /// in_piece bytes (-1: whole).
    template <typename Table>
    std::string Current(Table& in_table, DSI::IColumns& in_columns, quarn_int64 in_piece = -1)
    {
        Support::AutoPtr<Support::SqlData> number = DataFactory().CreateNewSqlData(in_columns.GetColumn(0)->GetMetadata());
        in_table.RetrieveData(quarn_uint16(0), number.Get(), quarn_signed_native(0), static_cast<quarn_unsigned_native>(-1));
        std::string out =
            number->IsNull() ? std::string("-") : std::to_string(*static_cast<quarn_int32*>(number->GetBuffer()));
        Support::AutoPtr<Support::SqlData> text = DataFactory().CreateNewSqlData(in_columns.GetColumn(1)->GetMetadata());
        std::string value;
        // The offset grows by the bytes delivered, not by the size asked for, so a shorter last
        // piece is counted correctly. "r10" read in pieces of 1 takes reads at offsets 0, 1 and 2.
        // NULL is tested before the length is used, and an empty string ends after one read. A
        // table that reports more data must deliver at least one byte, or the loop would not end.
        for (quarn_int64 offset = 0;;)
        {
            const bool more = in_table.RetrieveData(quarn_uint16(1), text.Get(), static_cast<quarn_signed_native>(offset),
                                                    static_cast<quarn_unsigned_native>(in_piece));
            if (text->IsNull())
            {
                value = "-";
                break;
            }
            value.append(static_cast<const char*>(text->GetBuffer()), text->GetLength());
            offset += text->GetLength();
            if (!more)
            {
                break;
            }
        }
        return out + "|" + value;
    }

    /// Every row from the next move on.
    template <typename Table>
    std::vector<std::string> Walk(Table& in_table, DSI::IColumns& in_columns)
    {
        std::vector<std::string> out;
        // Moves before it reads, so a table standing before its first row gives up all its rows.
        // The table is left past its end; walking again needs a rewind, a change of move mode or a
        // new fill.
        while (in_table.Move(DSI::DSI_DIR_NEXT, 1))
        {
            out.push_back(Current(in_table, in_columns));
        }
        return out;
    }

    // Sets the column and the direction and leaves the rest of the spec at its defaults.
    AESortSpec Spec(quarn_uint16 in_column, bool in_ascending = true)
    {
        AESortSpec spec;
        spec.m_column = in_column;
        spec.m_isAscending = in_ascending;
        return spec;
    }

    class SortedTablesTest : public ::testing::Test
    {
    protected:
        // Returns an unfilled heap: nothing is read until the test calls RetrieveAndSort, so
        // io_rows has to live at least until then. in_size is a number of rows. in_isExactCount
        // decides what a surplus row means: an error when true, a candidate that may be dropped
        // when false.
        Support::AutoPtr<ETHeapTable> Heap(Rows& io_rows, quarn_uint32 in_size, bool in_isExactCount,
                                          bool in_ascending = true)
        {
            DSI::RowProperties layout(io_rows.GetColumns(), nullptr, 256, false);
            return Support::MakeAutoPtr<ETHeapTable>(io_rows.GetColumns(), nullptr, ETSortSpecs{Spec(0, in_ascending)}, 1,
                                                 &io_rows, in_size, in_isExactCount, layout, &m_context);
        }

        /// A sorted table of small blocks under m_manager, filled from the rows.
        Support::AutoPtr<ETSortedTemporaryTable> Sorted(Rows& io_rows, ETSortSpecs in_specs, quarn_uint64 in_hint = 4096,
                                                       quarn_uint32 in_maxBlocks = 8,
                                                       DSI::MemoryManager* in_manager = nullptr,
                                                       bool in_compressed = false)
        {
            // A test that needs memory pressure passes its own small manager; the others share the
            // fixture's. The info and the table must be given the same one, and it has to outlive
            // the table.
            DSI::MemoryManager* manager = (nullptr == in_manager) ? &m_manager : in_manager;
            Support::AutoPtr<ETTemporaryTableInfo> info(new ETTemporaryTableInfo(
                nullptr, &m_memory, false, io_rows.GetColumns(), &io_rows, true, manager));
            // The table receives the address of m_cancel, not its value, so a test can still stop
            // the sort after the table has been built.
            Support::AutoPtr<ETSortedTemporaryTable> table = Support::MakeAutoPtr<ETSortedTemporaryTable>(
                &m_memory, in_specs, std::move(info), &io_rows, in_hint, in_maxBlocks, &m_cancel, nullptr, 1,
                in_compressed, manager);
            // The table comes back filled but not sorted. Each test calls Sort itself, which lets
            // one of them check that a distinct move before the sort is refused.
            Fill(io_rows, *table);
            return table;
        }

        void Fill(Rows& io_rows, ETSortedTemporaryTable& io_table)
        {
            // The source may already have been read to its end, in which case RetrieveAll would
            // find no rows without this.
            io_rows.Reset();
            ETRelationalRetriever::RetrieveAll(io_rows.GetColumns(), &io_rows, &io_table, &m_cancel);
        }

        // Declared first, so it is destroyed last, after the contexts and the memory manager
        // below.
        QuarnAETreeTest::TypeFactoryGuard m_types;
        QuarnAETreeTest::FakeContext m_context;
        TestContext m_memory;
        DSI::MemoryManager m_manager{Budget(64 * MIB)};
        // Shared by address with the fills, sorted tables and wrappers of a test. GoogleTest
        // builds a new fixture for each test, so a flag left set does not reach the next one.
        std::atomic<bool> m_cancel{false};
    };

    TEST_F(SortedTablesTest, AHeapTableKeepsTheFirstRowsInOrderAndDropsTheRest)
    {
        struct Case
        {
            std::vector<int> keys;
            quarn_uint32 size;
            bool ascending;
            std::vector<std::string> expected;
        };
        // In the first case 5, 1 and 4 fill the heap of three; 2 then replaces the greatest, 5,
        // and 3 replaces 4, leaving 1, 2, 3. Descending order mirrors this and evicts the
        // smallest. A size of 0 keeps nothing even though rows arrive. In the last case the heap
        // is full of sevens when 1 comes and pushes one out.
        const Case cases[] = {
            {{5, 1, 4, 2, 3}, 3, true, {"1|r1", "2|r2", "3|r3"}},
            {{5, 1, 4, 2, 3}, 3, false, {"5|r5", "4|r4", "3|r3"}},
            {{5, 1}, 3, true, {"1|r1", "5|r5"}},
            {{5, 1, 4}, 0, true, {}},
            {{}, 3, true, {}},
            {{7, 7, 7, 1}, 2, true, {"1|r1", "7|r7"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::PrintToString(c.keys) + " N=" + std::to_string(c.size));
            Rows rows(Keys(c.keys));
            Support::AutoPtr<ETHeapTable> heap = Heap(rows, c.size, false, c.ascending);
            heap->RetrieveAndSort();
            EXPECT_EQ(c.expected, Walk(*heap, *rows.GetColumns()));
        }

        // Of two rows with the greatest key kept so far, a later equal one
        // takes the place of the one on top of the heap.
        Rows ties({{1, "first"}, {2, "second"}, {2, "third"}});
        Support::AutoPtr<ETHeapTable> heap = Heap(ties, 2, false);
        heap->RetrieveAndSort();
        // Turning away a newcomer with an equal key would give "2|second", so this fixes which of
        // the tied rows survives.
        EXPECT_EQ((std::vector<std::string>{"1|first", "2|third"}), Walk(*heap, *ties.GetColumns()));

        // A large heap over scrambled keys with NULLs (low: first ascending).
        std::vector<RowOf> many;
        for (int i = 0; i < 5000; ++i)
        {
            // 337 shares no factor with 5000, so the products run through every value from 0 to
            // 4999 exactly once, out of order: 0, 337, 674 and so on, wrapping to 55 at i = 15.
            const int value = (i * 337) % 5000;
            // The value 2500 from the middle of the range becomes NULL but keeps its text. It can
            // reach the front of the result only by sorting as NULL, and "v2500" shows that it is
            // the right row.
            many.push_back({(2500 == value) ? Number() : Number(value), "v" + std::to_string(value)});
        }
        Rows scrambled(many);
        Support::AutoPtr<ETHeapTable> big = Heap(scrambled, 8, false);
        big->RetrieveAndSort();
        EXPECT_EQ((std::vector<std::string>{"-|v2500", "0|v0", "1|v1", "2|v2", "3|v3", "4|v4", "5|v5", "6|v6"}),
                  Walk(*big, *scrambled.GetColumns()));
    }

    TEST_F(SortedTablesTest, AHeapTableOfAnExactCountRefusesAFurtherRowAndServesForwardMoves)
    {
        // Fewer rows than the count only warn; one more is an error.
        Rows fewer(Keys({2, 1}));
        Support::AutoPtr<ETHeapTable> short_ = Heap(fewer, 3, true);
        short_->RetrieveAndSort();
        // The size is the number of rows held, not the capacity of three.
        EXPECT_EQ(2u, short_->GetSize());
        Rows more(Keys({4, 3, 2, 1}));
        Support::AutoPtr<ETHeapTable> over = Heap(more, 3, true);
        // The fourth row is the error even though its key, 1, would belong in the result: with an
        // exact count nothing is evicted to make room.
        EXPECT_EQ("MaxRowSizeExceeded", ErrorKey([&] { over->RetrieveAndSort(); }));

        // A source that reports no rows is not read.
        Rows none(Keys({1}));
        none.m_reportedCount = 0;
        Support::AutoPtr<ETHeapTable> empty = Heap(none, 3, true);
        empty->RetrieveAndSort();
        // The relation does hold a row, so zero moves shows that the reported count was asked for
        // before any read.
        EXPECT_EQ(0, none.m_moves);
        EXPECT_FALSE(empty->Move(DSI::DSI_DIR_NEXT, 1));

        Rows rows(Keys({30, 10, 20}));
        Support::AutoPtr<ETHeapTable> heap = Heap(rows, 3, true);
        heap->RetrieveAndSort();
        ASSERT_TRUE(heap->Move(DSI::DSI_DIR_NEXT, 1));
        EXPECT_EQ(0u, heap->GetCurrentRow());
        ASSERT_TRUE(heap->Move(DSI::DSI_DIR_NEXT, 1));
        EXPECT_EQ(1u, heap->GetCurrentRow());
        ASSERT_TRUE(heap->Move(DSI::DSI_DIR_NEXT, 1));
        // A failed step past the end leaves the heap on its last row, which the row number below
        // confirms.
        EXPECT_FALSE(heap->Move(DSI::DSI_DIR_NEXT, 1));
        EXPECT_EQ(2u, heap->GetCurrentRow());
        // Direction 4 goes to the row number in the offset, counted from 0. A target before the
        // start fails and leaves the heap on row 0; row 3 of three rows fails and leaves it on the
        // last row, which is why 30 is read next.
        EXPECT_FALSE(heap->Move(4, -1));
        EXPECT_EQ(0u, heap->GetCurrentRow());
        EXPECT_FALSE(heap->Move(4, 3));
        EXPECT_EQ("30|r30", Current(*heap, *rows.GetColumns()));
        // The text read back in pieces.
        ASSERT_TRUE(heap->Move(0, 0));
        EXPECT_EQ("10|r10", Current(*heap, *rows.GetColumns(), 1));

        // Rows get into a heap only through RetrieveAndSort in these tests; appending one directly
        // and fetching in bulk are both refused.
        EXPECT_EQ("FuncNotSupported", ErrorKey([&] { heap->AppendRow(); }));
        EXPECT_EQ("InvalidOperation", ErrorKey([&] { heap->BulkFetch(1, nullptr); }));
        Support::AutoPtr<Support::SqlData> value = DataFactory().CreateNewSqlData(rows.GetColumn(0)->GetMetadata());
        // The columns are 0 and 1, so 2 is the first number out of range.
        EXPECT_EQ("SwapInvalidColumnNum", ErrorKey([&] { heap->RetrieveData(quarn_uint16(2), value.Get(), quarn_signed_native(0), quarn_unsigned_native(4)); }));

        // CloseCursor forgets the rows.
        heap->CloseCursor();
        // An emptied heap answers false, unlike the sorted table in distinct mode, which throws
        // until it is sorted again.
        EXPECT_FALSE(heap->Move(DSI::DSI_DIR_NEXT, 1));
    }

    TEST_F(SortedTablesTest, TheSortedTableWalksDistinctRowsAllRowsOrAnyWay)
    {
        Rows rows({{2, "b"}, {1, "a"}, {2, "b"}, {3, "c"}, {1, "a"}, {2, "b"}});
        Support::AutoPtr<ETSortedTemporaryTable> table = Sorted(rows, {Spec(0)});

        table->SetMoveMode(ETSortedTemporaryTable::ET_MOVE_DISTINCT);
        // Equal rows are neighbours only after the sort, so a distinct walk over unsorted rows has
        // no meaning and is refused.
        EXPECT_EQ("InvalidOperation", ErrorKey([&] { table->Move(DSI::DSI_DIR_NEXT, 1); }));
        table->Sort();
        // Directions 0 and 3 are refused in distinct mode. The refusals do not disturb the
        // position: the walk that follows still begins at the first row.
        EXPECT_EQ("InvalidArgument", ErrorKey([&] { table->Move(0, 0); }));
        EXPECT_EQ("InvalidArgument", ErrorKey([&] { table->Move(3, 0); }));
        EXPECT_EQ((std::vector<std::string>{"1|a", "2|b", "3|c"}), Walk(*table, *rows.GetColumns()));

        // The walk above ended past the last row; setting the mode starts again before the first
        // one, so all six rows appear.
        table->SetMoveMode(ETSortedTemporaryTable::ET_MOVE_FORWARD);
        EXPECT_EQ((std::vector<std::string>{"1|a", "1|a", "2|b", "2|b", "2|b", "3|c"}), Walk(*table, *rows.GetColumns()));

        table->SetMoveMode(ETSortedTemporaryTable::ET_MOVE_ANY);
        // The sorted rows are 0: 1a, 1: 1a, 2: 2b, 3: 2b, 4: 2b, 5: 3c. Direction 1 goes to the
        // last row, 5; direction 3 steps back to 4; direction 4 goes to row 1; direction 6 moves
        // on by 2, to row 3.
        ASSERT_TRUE(table->Move(1, 0));
        EXPECT_EQ("3|c", Current(*table, *rows.GetColumns()));
        ASSERT_TRUE(table->Move(3, 0));
        EXPECT_EQ("2|b", Current(*table, *rows.GetColumns()));
        ASSERT_TRUE(table->Move(4, 1));
        EXPECT_EQ("1|a", Current(*table, *rows.GetColumns()));
        ASSERT_TRUE(table->Move(6, 2));
        EXPECT_EQ(3u, table->GetCurrentRow());

        // After CloseCursor the forward modes wait for a new fill and sort.
        table->SetMoveMode(ETSortedTemporaryTable::ET_MOVE_DISTINCT);
        table->CloseCursor();
        EXPECT_EQ(0u, table->GetRowCount());
        // The earlier sort no longer counts once the rows are gone.
        EXPECT_EQ("InvalidOperation", ErrorKey([&] { table->Move(DSI::DSI_DIR_NEXT, 1); }));
        Rows again({{9, "z"}, {8, "y"}, {9, "z"}});
        // The table was built over the columns of the first relation, so the relation that refills
        // it must have columns of the same shape.
        Fill(again, *table);
        table->Sort();
        EXPECT_EQ((std::vector<std::string>{"8|y", "9|z"}), Walk(*table, *again.GetColumns()));

        // Several keys, the second descending; NULLs low.
        Rows keys({{1, "a"}, {std::nullopt, "n"}, {1, "c"}, {0, "b"}, {1, "c"}});
        Support::AutoPtr<ETSortedTemporaryTable> twoKeys = Sorted(keys, {Spec(0), Spec(1, false)});
        twoKeys->Sort();
        // The second key decides only among equal first keys: the three rows with 1 come out as c,
        // c, a. The repeated (1, c) stays because no distinct mode was set.
        EXPECT_EQ((std::vector<std::string>{"-|n", "0|b", "1|c", "1|c", "1|a"}), Walk(*twoKeys, *keys.GetColumns()));

        // A cancel stops the sort.
        Rows canceled(Keys({2, 1}));
        Support::AutoPtr<ETSortedTemporaryTable> stopped = Sorted(canceled, {Spec(0)});
        // Set after the fill, which is handed the same flag; set earlier, the cancel could surface
        // there instead of in Sort.
        m_cancel = true;
        EXPECT_EQ("OperationCanceled", ErrorKey([&] { stopped->Sort(); }));
        m_cancel = false;
    }

    TEST_F(SortedTablesTest, TheDistinctWalkComparesAcrossTheBlocksOfASpilledTable)
    {
        // 6000 rows in blocks of some 30 rows, at most 3 resident: the merge
        // spills, and every distinct step may cross into a block read back.
        InstalledDriver driver(false);
        std::vector<RowOf> many;
        for (int i = 0; i < 6000; ++i)
        {
            // 7919 shares no factor with 1500, so every 1500 consecutive rows hold each key once,
            // and 6000 rows hold each key four times. Equal rows start 1500 positions apart (rows
            // 0, 1500, 3000 and 4500 all have key 0), far more than one block holds.
            const int key = (i * 7919) % 1500;
            many.push_back({key, "k" + std::to_string(key)});
        }
        Rows rows(many);
        DSI::MemoryManager small(Budget(64 * 1024));
        Support::AutoPtr<ETSortedTemporaryTable> table = Sorted(rows, {Spec(0, false)}, 1024, 3, &small);
        table->Sort();
        // Guards the purpose of the test: without a spill the walk below would never compare with
        // a block read back.
        EXPECT_TRUE(table->GetSwapManager().HasSwapDevice());
        table->SetMoveMode(ETSortedTemporaryTable::ET_MOVE_DISTINCT);
        std::vector<std::string> expected;
        // The sort is descending, and each of the 1500 keys must appear once although it was
        // stored four times.
        for (int key = 1499; key >= 0; --key)
        {
            expected.push_back(std::to_string(key) + "|k" + std::to_string(key));
        }
        EXPECT_EQ(expected, Walk(*table, *rows.GetColumns()));
        table->CloseCursor();
        // The table is destroyed while its manager still exists, and the manager's records for
        // m_memory are cleaned up after that.
        table.Reset();
        small.CleanupMemoryRecords(&m_memory);
    }

    TEST_F(SortedTablesTest, ASortOverCompressedBlocksSpillsAndStaysNearItsBudget)
    {
        // 40000 short rows compress to a few bytes each: blocks that took
        // rows until their encoded bytes filled them would hold all of them
        // within the block limit, and read back (decoded, with a cell map)
        // take many times the memory accounted for them.
        InstalledDriver driver(false);
        std::vector<RowOf> many;
        constexpr int COUNT = 40000;
        for (int i = 0; i < COUNT; ++i)
        {
            // 7919 shares no factor with 40000, so each key from 0 to 39999 occurs exactly once.
            // The sorted output can then be checked with a plain counter instead of a second list
            // of rows.
            const int key = static_cast<int>((static_cast<long long>(i) * 7919) % COUNT);
            many.push_back({key, "k" + std::to_string(key % 97)});
        }
        Rows rows(many);
        constexpr quarn_uint64 HINT = 16384;
        constexpr quarn_uint32 MAX_BLOCKS = 16;
        // The budget comes to 2 * 16 * (16384 + 4096) = 655360 bytes.
        DSI::MemoryManager small(Budget(2 * MAX_BLOCKS * (HINT + 4096)));
        // Taken after the source rows and their copy have been built, so the difference measured
        // later leaves them out.
        const size_t heapBefore = mallinfo2().uordblks;
        Support::AutoPtr<ETSortedTemporaryTable> table = Sorted(rows, {Spec(0)}, HINT, MAX_BLOCKS, &small, true);
        table->Sort();
        // Both checks make sure that the intended path ran: compressed blocks, and a sort that had
        // to spill.
        EXPECT_TRUE(table->GetSwapManager().GetBlockProperties().UseCompression());
        EXPECT_TRUE(table->GetSwapManager().HasSwapDevice());
        int expected = 0;
        size_t heapPeak = 0;
        bool ordered = true;
        Support::AutoPtr<Support::SqlData> number = DataFactory().CreateNewSqlData(rows.GetColumns()->GetColumn(0)->GetMetadata());
        while (table->Move(DSI::DSI_DIR_NEXT, 1))
        {
            table->RetrieveData(quarn_uint16(0), number.Get(), quarn_signed_native(0),
                                static_cast<quarn_unsigned_native>(-1));
            // Gathered into one flag, so a wrong order is reported once and not for thousands of
            // rows. The counter is both the next key expected and the number of rows read.
            ordered = ordered && (expected == *static_cast<quarn_int32*>(number->GetBuffer()));
            ++expected;
            // Sampled at each row because blocks are read back during the walk, and the peak may
            // come at any of them.
            heapPeak = std::max(heapPeak, static_cast<size_t>(mallinfo2().uordblks));
            EXPECT_LE(small.GetAllocatedMemorySize(), small.GetMaximumMemorySize());
        }
        EXPECT_TRUE(ordered);
        EXPECT_EQ(COUNT, expected);
        // What the table holds past its budget: the fixture's rows, the
        // encoder of the blocks and the swap file's index, never all the
        // rows decoded.  (An allocator that keeps no statistics reports 0.)
        if (0 != heapBefore)
        {
            // An allowance per row, not a measured size. With a RowOf of 48 bytes, as in 64-bit
            // libstdc++, it is 40000 * 64 = 2560000 bytes, added to twice the budget, 1310720.
            const size_t fixture = COUNT * (sizeof(RowOf) + 16);
            EXPECT_LT(heapPeak - heapBefore, 2 * small.GetMaximumMemorySize() + fixture);
        }
        table->CloseCursor();
        table.Reset();
        small.CleanupMemoryRecords(&m_memory);
    }

    TEST_F(SortedTablesTest, ValuesHandedOutInPiecesAreCopiedWholeIntoTemporaryTables)
    {
        // Text of a column short enough to be kept in the row, handed out 3
        // bytes at a time: a fill that wrote only the first piece cut it.
        const std::vector<RowOf> values = {{2, "pear and plum"}, {1, "apple"}, {3, ""}, {4, std::nullopt}};
        // "pear and plum" has 13 bytes and arrives in five pieces, the last of one byte. The empty
        // text and the NULL must stay distinct after the copy.
        const std::vector<std::string> whole = {"1|apple", "2|pear and plum", "3|", "4|-"};
        {
            SCOPED_TRACE("every row at once");
            Rows pieces(values);
            pieces.m_piece = 3;
            Support::AutoPtr<ETSortedTemporaryTable> table = Sorted(pieces, {Spec(0)});
            table->Sort();
            EXPECT_EQ(whole, Walk(*table, *pieces.GetColumns()));
        }
        {
            SCOPED_TRACE("block by block");
            Rows pieces(values);
            pieces.m_piece = 3;
            Support::AutoPtr<ETTemporaryTableInfo> info(new ETTemporaryTableInfo(
                nullptr, &m_memory, false, pieces.GetColumns(), &pieces, true, &m_manager));
            ETTemporaryTable table(&m_memory, std::move(info), &pieces, 4096, 2,
                                   Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant(8, &m_manager)), false,
                                   &m_manager);
            // Each column is mapped to its own number, since the table and its source have the
            // same two columns in the same order.
            table.SetMappedIndex(0, 0);
            table.SetMappedIndex(1, 1);
            // Each call takes in one more block, and false ends the fill. Nothing sorts this
            // table, so the rows are expected in the order of the source.
            while (table.RetrieveBlockFromSource(&m_cancel))
            {
            }
            EXPECT_EQ((std::vector<std::string>{"2|pear and plum", "1|apple", "3|", "4|-"}),
                      Walk(table, *pieces.GetColumns()));
        }
    }

    /// A wrapper whose buffer reports the row number given.
    class FarRowWrapper : public SortedTemporaryTableWrapper
    {
    public:
        using SortedTemporaryTableWrapper::SortedTemporaryTableWrapper;
        quarn_uint64 m_row = 0;

    protected:
        // Replacing the buffer's row number lets a test reach numbers that would otherwise need
        // more than four billion rows. The number does not follow the moves, so GetCurrentRow says
        // nothing about the real position here.
        quarn_uint64 GetBufferRow() const override { return m_row; }
    };

    TEST_F(SortedTablesTest, TheWrapperChoosesTheHeapOnlyForABoundedCountOfShortRowsWithoutLongData)
    {
        // Rows of INTEGER and VARCHAR(84).
        Rows shape({}, SQL_VARCHAR, 84);
        const DSI::RowProperties layout(shape.GetColumns(), nullptr, 256, false);
        // The division rounds down, so this many rows of the greatest size fit into the allowance
        // and one more does not. The cases below sit on both sides of that border.
        const quarn_uint64 capacity = SortedTemporaryTableWrapper::HEAP_ALLOWANCE / layout.GetMaxRowSize();
        // Keeps the case with a limit of 20000 below the border; if the allowance or the row size
        // changed too far, this fails first and says why.
        ASSERT_LT(20000u, capacity);
        struct Case
        {
            quarn_int16 textType;
            std::optional<quarn_uint64> limit;
            std::optional<quarn_uint64> count;
            bool heap;
        };
        // A row limit bounds the rows, and without one the reported count does. With neither, the
        // size is unknown and the sorted table is used. Long text rules out the heap even for ten
        // rows.
        const Case cases[] = {
            {SQL_VARCHAR, 20000, std::nullopt, true},
            {SQL_VARCHAR, capacity, std::nullopt, true},
            {SQL_VARCHAR, capacity + 1, std::nullopt, false},
            {SQL_VARCHAR, 30000, 100, true},
            {SQL_VARCHAR, std::nullopt, std::nullopt, false},
            {SQL_VARCHAR, std::nullopt, capacity, true},
            {SQL_VARCHAR, std::nullopt, capacity + 1, false},
            {SQL_LONGVARCHAR, 10, std::nullopt, false},
            {SQL_LONGVARCHAR, std::nullopt, 10, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.textType) + " limit " + (c.limit ? std::to_string(*c.limit) : "-") +
                         " count " + (c.count ? std::to_string(*c.count) : "-"));
            Rows rows(Keys({3, 1, 2}), c.textType, 84);
            // Only the claimed number grows to the border; the relation still returns three rows,
            // so the heap also has to cope with fewer rows than it was told.
            rows.m_reportedCount = c.count;
            if (c.count && (*c.count < 3))
            {
                rows.m_rows.resize(*c.count);
            }
            SortedTemporaryTableWrapper wrapper(&m_context, &rows, rows.GetColumns(), {Spec(0)}, &m_cancel);
            ETRelationalExpr::Context context = ETRelationalExpr::Context::ForCursorType(0);
            if (c.limit)
            {
                context = ETRelationalExpr::Context::WithRowLimit(0, *c.limit);
            }
            // The row limit travels in the context, and the buffer is chosen here: the mode can be
            // asked for before Sort has read anything.
            wrapper.Open(context);
            EXPECT_EQ(c.heap, wrapper.IsHeapMode());
            EXPECT_EQ(c.heap, nullptr == wrapper.GetSortedTable());
            wrapper.Sort();
            WrapperReader reader{wrapper};
            std::vector<std::string> got = Walk(reader, *rows.GetColumns());
            // The choice of buffer must not show in the result, so one expectation serves all the
            // cases.
            EXPECT_EQ((std::vector<std::string>{"1|r1", "2|r2", "3|r3"}), got);
            wrapper.Close();
        }
    }

    TEST_F(SortedTablesTest, TheWrapperReopensRewindsAndRefusesABookmarkBeyond32Bits)
    {
        for (const bool heap : {true, false})
        {
            SCOPED_TRACE(heap ? "heap" : "sorted");
            Rows rows(Keys({3, 1, 2}));
            FarRowWrapper wrapper(&m_context, &rows, rows.GetColumns(), {Spec(0)}, &m_cancel);
            const ETRelationalExpr::Context context =
                heap ? ETRelationalExpr::Context::WithRowLimit(0, 10) : ETRelationalExpr::Context::ForCursorType(0);
            wrapper.Open(context);
            ASSERT_EQ(heap, wrapper.IsHeapMode());
            wrapper.Sort();
            WrapperReader reader{wrapper};
            EXPECT_EQ(3u, wrapper.GetRowCount());
            ASSERT_TRUE(wrapper.Move(DSI::DSI_DIR_NEXT, 1));
            ASSERT_TRUE(wrapper.Move(DSI::DSI_DIR_NEXT, 1));
            EXPECT_EQ("2|r2", Current(reader, *rows.GetColumns()));
            // Called from the second row, it goes back before the first, and the walk returns all
            // three rows without another Sort.
            wrapper.Rewind();
            EXPECT_EQ((std::vector<std::string>{"1|r1", "2|r2", "3|r3"}), Walk(reader, *rows.GetColumns()));

            // The last row that a 4-byte bookmark can name, and the next one.
            wrapper.m_row = 0xFFFFFFFFull;
            EXPECT_EQ(0xFFFFFFFFull, wrapper.GetCurrentRow());
            // Cut to 32 bits, this number would be 0 and the bookmark would name the first row, so
            // an error is the only correct answer.
            wrapper.m_row = 0x100000000ull;
            EXPECT_EQ("SwapInvalidRowNum", ErrorKey([&] { wrapper.GetCurrentRow(); }));

            // Closed and opened again: a new buffer filled from the operand.
            wrapper.Close();
            EXPECT_FALSE(wrapper.IsOpen());
            rows.m_rows = Keys({6, 5});
            // The first sort read the relation to its end and Rows::Open does not rewind it. The
            // new keys differ from the old ones, so any row left from the first buffer would show.
            rows.Reset();
            wrapper.Open(context);
            wrapper.Sort();
            EXPECT_EQ((std::vector<std::string>{"5|r5", "6|r6"}), Walk(reader, *rows.GetColumns()));
            wrapper.Close();
        }
    }

    TEST_F(SortedTablesTest, ValuesLongerThanTheirColumnOrHandedOutInPiecesAreSortedWhole)
    {
        for (const bool heap : {true, false})
        {
            SCOPED_TRACE(heap ? "heap" : "sorted");
            const ETRelationalExpr::Context context =
                heap ? ETRelationalExpr::Context::WithRowLimit(0, 10) : ETRelationalExpr::Context::ForCursorType(0);

            // Handed out 3 bytes at a time, stored and read back whole.
            Rows pieces({{2, "pear and plum"}, {1, "apple"}, {3, ""}}, SQL_VARCHAR, 20);
            pieces.m_piece = 3;
            SortedTemporaryTableWrapper wrapper(&m_context, &pieces, pieces.GetColumns(), {Spec(0)}, &m_cancel);
            wrapper.Open(context);
            wrapper.Sort();
            WrapperReader reader{wrapper};
            EXPECT_EQ((std::vector<std::string>{"1|apple", "2|pear and plum", "3|"}),
                      Walk(reader, *pieces.GetColumns()));
            wrapper.Close();

            // A column wider than a row keeps of long data, no key: a value
            // longer than its declared 300 bytes is kept whole (the heap table
            // gives way to the sorted table, which reads the rows again).
            const std::string wide(400, 'x');
            Rows overLong({{2, wide}, {1, "short"}}, SQL_VARCHAR, 300);
            SortedTemporaryTableWrapper keeping(&m_context, &overLong, overLong.GetColumns(), {Spec(0)}, &m_cancel);
            keeping.Open(context);
            keeping.Sort();
            // Asked after Sort on purpose: in the pass with a row limit, the change of buffer
            // happens while the rows are being read.
            EXPECT_FALSE(keeping.IsHeapMode());
            WrapperReader kept{keeping};
            EXPECT_EQ((std::vector<std::string>{"1|short", "2|" + wide}), Walk(kept, *overLong.GetColumns()));
            keeping.Close();

            // Narrow cells and keys longer than their declared size: the sort
            // reads the rows again into a table with room for them.
            for (const quarn_uint16 key : {0, 1})
            {
                // 5000 bytes against a declared 20. The letter follows the key column: 'a' when
                // sorting by number, 'b' when sorting by text.
                const std::string value(5000, static_cast<char>('a' + key));
                Rows longer({{2, value}, {1, "b"}, {3, std::string(30, 'c')}}, SQL_VARCHAR, 20);
                SortedTemporaryTableWrapper again(&m_context, &longer, longer.GetColumns(), {Spec(key)}, &m_cancel);
                again.Open(context);
                again.Sort();
                WrapperReader reader{again};
                // One expectation fits both keys. By number the order is 1, 2, 3. By text, "b" is
                // a prefix of the 5000 b's and sorts before them, and the c's come last, which
                // gives the same order.
                EXPECT_EQ((std::vector<std::string>{"1|b", "2|" + value, "3|" + std::string(30, 'c')}),
                          Walk(reader, *longer.GetColumns()))
                    << key;
                again.Close();
            }
        }
    }
}
}
