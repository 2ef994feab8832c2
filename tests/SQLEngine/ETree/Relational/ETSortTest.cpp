// Sorting, duplicate elimination, UNION ALL and the key comparisons they
// stand on: the order of keys of every kind, NULL placement, the TOP N sort,
// refills of a correlated sort, groups announced to a row listener, and the
// union's rows, counts and bookmarks.
#include "RelationalTestSupport.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/ETTop.h"
#include "SQLEngine/ETree/Relational/ETUnionAll.h"
#include "../../AETree/AETreeTestSupport.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"

namespace QuarnRelationalTest
{
namespace
{
    using Cell = std::optional<quarn_int64>;
    using Rows = std::vector<std::vector<Cell>>;

    // Builds in_count BIGINT columns named k0, k1 and so on. A count of zero gives an empty set,
    // which one test uses to offer a distinct without keys.
    Support::AutoPtr<DSI::DSIResultSetColumns> BigIntColumns(quarn_uint16 in_count)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (quarn_uint16 c = 0; c < in_count; ++c)
        {
            Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            // The name must be set before the metadata is moved into the column, after which this
            // pointer no longer owns it.
            metadata->m_name = quarn_wstring(u"k") + Support::NumberConverter::ConvertUInt16ToWString(c);
            columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
                Support::AutoPtr<Support::SqlTypeMetadata>(TypeFactoryGuard::NewType(SQL_BIGINT)), std::move(metadata))));
        }
        return columns;
    }

    // Hands ownership on unchanged, but typed as the interface the relations under test take in
    // their constructors.
    Support::AutoPtr<DSI::IColumns> AsColumns(Support::AutoPtr<DSI::DSIResultSetColumns> in_columns)
    {
        return in_columns;
    }

    /// BIGINT rows in memory (NULL where a cell is empty), moved in every
    /// direction a sorted operand is asked for; it counts its moves and opens.
    class RowsRelation : public ETRelationalExpr
    {
    public:
        // The width comes from the first row, so rows are expected to be equally long. With no
        // rows there is nothing to measure and it falls back to 1 unless in_columns says
        // otherwise. The initializers read m_rows, since in_rows has been moved from by then; this
        // relies on m_rows being declared before m_columns.
        explicit RowsRelation(Rows in_rows, quarn_uint16 in_columns = 0) :
            m_rows(std::move(in_rows)),
            m_columns(BigIntColumns(
                in_columns ? in_columns : static_cast<quarn_uint16>(m_rows.empty() ? 1 : m_rows[0].size()))),
            m_columnCount(m_columns->GetColumnCount())
        {
        }

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"RowsRelation"); }

        void Open(const Context& in_context) override
        {
            ++m_opens;
            // The limit is noted for the tests but not obeyed: the relation gives all its rows, so
            // a missing row is the doing of the relation above it.
            m_openedWithLimit = in_context.HasRowLimit();
            m_isOpen = true;
            // -1 is the place before the first row; the first forward move lands on row 0.
            m_position = -1;
        }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override
        {
            // Counted apart from the moves, so a test can tell a sort that replays its stored rows
            // from one that goes back to its operand.
            ++m_resets;
            m_position = -1;
        }

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns->GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return m_columns.Get(); }
        quarn_uint16 GetColumnCount() const override { return m_columnCount; }
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            // The count is filled in even when m_knowsRowCount is false, so a caller has to go by
            // the return value and not by the number.
            out_rowCount = m_rows.size();
            return m_knowsRowCount;
        }
        bool IsOffsetSupported() const override { return true; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            // Using at() turns a read without a current row into an exception: -1 becomes a huge
            // index, and the position after the last row equals the size.
            const Cell& cell = m_rows.at(static_cast<size_t>(m_position)).at(in_column);
            // The null flag is set both ways because callers reuse one request for many cells;
            // otherwise a value read after a NULL would still look like NULL. For a NULL the
            // buffer keeps its old contents, so check the flag before reading it.
            io_request.GetSqlData()->SetNull(!cell.has_value());
            if (cell.has_value())
            {
                *static_cast<quarn_int64*>(io_request.GetSqlData()->GetBuffer()) = *cell;
            }
            // False says that nothing of the value is left to fetch; a BIGINT is always handed out
            // whole.
            return false;
        }
        bool MarkCell(quarn_uint16) override { return false; }

        quarn_uint16 GetBookmarkSize() const override { return m_bookmarkSize; }
        // The bookmark is the row position itself, copied as raw bytes because the caller's buffer
        // need not be aligned. Going back to it just restores the position and does not count as a
        // move.
        void GetBookmark(quarn_uint8* out_bookmark) override { std::memcpy(out_bookmark, &m_position, sizeof(m_position)); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { std::memcpy(&m_position, in_bookmark, sizeof(m_position)); }

        Rows m_rows;
        int m_moves = 0;
        int m_opens = 0;
        int m_resets = 0;
        bool m_knowsRowCount = true;
        bool m_openedWithLimit = false;
        quarn_uint16 m_bookmarkSize = 8;

    protected:
        bool DoMove(const ETMoveRequest& in_request) override
        {
            // Moves that find no row count too, so reading ten rows to the end costs eleven.
            ++m_moves;
            const quarn_int64 count = static_cast<quarn_int64>(m_rows.size());
            // Direction 3 steps one row back and any other direction one row forward. The position
            // is held between -1 and the row count, so with two rows repeated forward moves stop
            // at 2, and one step back from there lands on row 1, the last.
            if (3 == in_request.m_direction)
            {
                m_position = std::max<quarn_int64>(-1, m_position - 1);
            }
            else
            {
                m_position = std::min(count, m_position + 1);
            }
            return (0 <= m_position) && (m_position < count);
        }

    private:
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        quarn_uint16 m_columnCount;
        quarn_int64 m_position = -1;
        bool m_isOpen = false;
    };

    /// Every row of a relation, each column (NULL as an empty cell).
    Rows ReadRows(ETRelationalExpr& io_relation)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        Rows rows;
        // The relation is left past its end, and reading starts from wherever it stands: after two
        // moves, the rows from the third on are returned. Several tests use this to collect the
        // remaining rows.
        while (io_relation.Move(MoveOf(DSI::DSI_DIR_NEXT)))
        {
            std::vector<Cell> row;
            // Goes by the relation's own column count, so columns that a sort keeps hidden do not
            // appear in the result.
            for (quarn_uint16 c = 0; c < io_relation.GetColumnCount(); ++c)
            {
                io_relation.RetrieveData(c, request);
                row.push_back(request.GetSqlData()->IsNull() ? Cell() : Cell(BigIntOf(request.GetSqlData())));
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<Cell> FirstColumn(const Rows& in_rows)
    {
        std::vector<Cell> column;
        for (const std::vector<Cell>& row : in_rows)
        {
            column.push_back(row.at(0));
        }
        return column;
    }

    class ETSortTest : public ::testing::Test
    {
    protected:
        // The owner holds the sort, and the sort holds the operand; the two raw pointers are for
        // looking inside. A test that gives the sort to another relation must detach the owner
        // first, or the sort would be deleted twice.
        struct Sorted
        {
            RowsRelation* operand;
            ETSort* sort;
            Support::AutoPtr<ETRelationalExpr> owner;
        };

        Sorted SortOf(Rows in_rows, ETSortSpecs in_specs, quarn_uint16 in_restricted = 0)
        {
            RowsRelation* operand = new RowsRelation(std::move(in_rows));
            // The width is taken before the operand is handed over. An in_restricted of 0 leaves
            // all columns visible, while 1 shows just the first.
            const quarn_uint16 columns = operand->GetColumnCount();
            ETSort* sort = new ETSort(m_context, Support::AutoPtr<ETRelationalExpr>(operand),
                                      AsColumns(BigIntColumns(columns)), in_specs, in_restricted, &m_cancel, &m_executor);
            return Sorted{operand, sort, Support::AutoPtr<ETRelationalExpr>(sort)};
        }

        static ETSortSpecs Asc(quarn_uint16 in_column) { return ETSortSpecs{AESortSpec{in_column, true}}; }

        class Executor : public DSIExtExecutorContext
        {
        public:
            explicit Executor(DSIExtDataEngineContext* in_context) :
                DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
            {
            }
        };

        TypeFactoryGuard m_types;
        // The executor takes this pointer into a shared pointer, so the fixture does not delete
        // it. It must be declared before m_executor, which is built from it.
        QuarnAETreeTest::FakeContext* m_context = new QuarnAETreeTest::FakeContext();
        Executor m_executor{m_context};
        // Sorts made by SortOf keep the address of this flag. A test that sets it has to clear it
        // before it goes on, or the next fill or move would be canceled as well.
        std::atomic<bool> m_cancel{false};
    };

    TEST_F(ETSortTest, KeysOfEveryKindOrderAsTheirValuesAndNaNOrdersLast)
    {
        using Factory = Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>;
        // Builds a comparator for one type and gives it the raw bytes of both arguments. The C++
        // type of an argument must therefore match the SQL type: a float for SQL_REAL, a
        // quarn_int32 for SQL_INTEGER.
        auto order = [](quarn_int16 in_type, bool in_unsigned, const auto& in_left, const auto& in_right) {
            Support::AutoPtr<Support::SqlTypeMetadata> type(
                Factory::GetInstance()->CreateNewSqlTypeMetadata(in_type, in_unsigned));
            Support::AutoPtr<ETCellComparator> comparator =
                CreateKeyCellComparator(type.Get(), DSI::DSIBinaryCollation::GetInstance().Get());
            return comparator->Compare(&in_left, sizeof(in_left), &in_right, sizeof(in_right));
        };
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        const quarn_int32 minusOne = -1;
        const quarn_int32 one = 1;
        EXPECT_EQ(1, order(SQL_INTEGER, true, minusOne, one)); // 4294967295 after 1
        EXPECT_EQ(-1, order(SQL_INTEGER, false, minusOne, one));
        EXPECT_EQ(1, order(SQL_DOUBLE, false, nan, inf));
        EXPECT_EQ(-1, order(SQL_DOUBLE, false, inf, nan));
        // In C++ a NaN is unequal even to itself. A sort needs a consistent order, so the
        // comparator must treat two NaNs as equal and place NaN after infinity, whichever side it
        // stands on.
        EXPECT_EQ(0, order(SQL_DOUBLE, false, nan, nan));
        // The two zeros differ in their sign bit, so a comparison of raw bytes would wrongly
        // separate them.
        EXPECT_EQ(0, order(SQL_DOUBLE, false, -0.0, 0.0));
        EXPECT_EQ(1, order(SQL_REAL, false, std::nanf(""), 1.0f));

        Support::AutoPtr<Support::SqlTypeMetadata> binary(Factory::GetInstance()->CreateNewSqlTypeMetadata(SQL_VARBINARY));
        Support::AutoPtr<ETCellComparator> bytes = CreateKeyCellComparator(binary.Get(), nullptr);
        const quarn_uint8 ab[] = {0x61, 0x62, 0x63};
        const quarn_uint8 high[] = {0x80};
        const quarn_uint8 low[] = {0x7F};
        // Both ranges start with the same two bytes, and the shorter one comes first.
        EXPECT_EQ(-1, bytes->Compare(ab, 2, ab, 3));
        // With zero lengths the bytes behind the pointers do not matter, though 0x61 and 0x80
        // differ.
        EXPECT_EQ(0, bytes->Compare(ab, 0, high, 0));
        // Bytes compare as unsigned: 128 comes after 127. As signed bytes 0x80 would be -128 and
        // come first.
        EXPECT_EQ(1, bytes->Compare(high, 1, low, 1));

        Support::AutoPtr<Support::SqlTypeMetadata> text(Factory::GetInstance()->CreateNewSqlTypeMetadata(SQL_VARCHAR));
        Support::AutoPtr<ETCellComparator> chars =
            CreateKeyCellComparator(text.Get(), DSI::DSIBinaryCollation::GetInstance().Get());
        EXPECT_EQ(-1, chars->Compare("Ann", 3, "Bob", 3));
        EXPECT_EQ(0, chars->Compare("Ann ", 4, "Ann", 3)); // the collation ignores trailing blanks
    }

    TEST_F(ETSortTest, NullsGoWhereTheNullCollationSaysAndAnUnknownOneIsRefused)
    {
        struct Case
        {
            quarn_uint32 collation;
            bool ascending;
            std::vector<Cell> expected;
        };
        // Under 0 a NULL acts as the highest value, last when ascending and first when descending.
        // Under 1 it acts as the lowest, and both places swap. The cases for 2 and 4 expect NULL
        // first and last respectively.
        const Case cases[] = {
            {0, true, {-5, 1, 2, Cell()}},  {0, false, {Cell(), 2, 1, -5}}, {1, true, {Cell(), -5, 1, 2}},
            {1, false, {2, 1, -5, Cell()}}, {2, false, {Cell(), 2, 1, -5}}, {4, true, {-5, 1, 2, Cell()}},
        };
        for (const Case& c : cases)
        {
            // The setting must be in place before SortOf, because the sort reads it when it is
            // constructed, not when it is opened.
            m_context->SetNumber(DSI::DSI_CONN_NULL_COLLATION, c.collation);
            Sorted s = SortOf({{2}, {Cell()}, {-5}, {1}}, ETSortSpecs{AESortSpec{0, c.ascending}});
            s.sort->Open(ETRelationalExpr::Context());
            EXPECT_EQ(c.expected, FirstColumn(ReadRows(*s.sort))) << c.collation << " " << c.ascending;
        }
        // The refusal comes from the constructor: SortOf throws without the sort ever being
        // opened.
        m_context->SetNumber(DSI::DSI_CONN_NULL_COLLATION, 3);
        EXPECT_THROW(SortOf({{1}}, Asc(0)), QRInvalidArgumentException);

        // Keys compare in order; an all-NULL pair is equal on its key.
        Support::AutoPtr<DSI::DSIResultSetColumns> columns = BigIntColumns(2);
        // The first key is ascending, the second descending, so the comparator has to apply a
        // direction per key.
        std::vector<ETColumnKeyInfo> infos{
            ETColumnKeyInfo(0, columns->GetColumn(0)->GetMetadata(), DSI::DSIBinaryCollation::GetInstance(), true),
            ETColumnKeyInfo(1, columns->GetColumn(1)->GetMetadata(), DSI::DSIBinaryCollation::GetInstance(), false)};
        ETKeySet keys(infos, nullptr, 1);
        ETRowComparator comparator(&keys);
        Support::SqlDataFactory factory;
        // Makes a cell that the caller must delete, since Detach gives up ownership. The metadata
        // of column 0 serves both columns because both are BIGINT. A NULL cell gets a 0 in its
        // buffer, so its bytes are defined.
        auto cell = [&](Cell in_value) {
            Support::SqlData* data = factory.CreateNewSqlData(columns->GetColumn(0)->GetMetadata()).Detach();
            data->SetNull(!in_value.has_value());
            *static_cast<quarn_int64*>(data->GetBuffer()) = in_value.value_or(0);
            return data;
        };
        ETRowComparator::Row a{cell(Cell()), cell(5)};
        ETRowComparator::Row b{cell(Cell()), cell(7)};
        EXPECT_TRUE(comparator.Less(b, a)); // NULLs equal, then 7 before 5 descending
        EXPECT_FALSE(comparator.Equal(a, b));
        ETRowComparator::Row c{cell(Cell()), cell(5)};
        // Rows a and c have separate cells with the same contents, so equality must go by value
        // and not by address.
        EXPECT_TRUE(comparator.Equal(a, c));
        // Less has to be strict: for equal rows it is false, as sorting algorithms require of
        // their ordering.
        EXPECT_FALSE(comparator.Less(a, c));
        // The rows hold plain pointers, so their cells are freed by hand. The EXPECT checks above
        // carry on after a failure, so a failed comparison still gets here.
        for (ETRowComparator::Row* row : {&a, &b, &c})
        {
            for (Support::SqlData* data : *row)
            {
                delete data;
            }
        }
    }

    TEST_F(ETSortTest, RowsComeOutInKeyOrderWithEveryColumnAndOnlyTheRestrictedOnesShown)
    {
        // Column 1 descending decides first, putting (1, 2) in front; the three rows with a 1
        // there are then ordered by column 0 as 1, 2, 3. The restriction to one column hides
        // column 1 although it is the leading key.
        Sorted s = SortOf({{3, 1}, {1, 2}, {2, 1}, {1, 1}}, ETSortSpecs{AESortSpec{1, false}, AESortSpec{0, true}}, 1);
        s.sort->Open(ETRelationalExpr::Context::ForCursorType(0));
        EXPECT_EQ(1u, s.sort->GetColumnCount());
        // A sort cannot know its first row until it has read the last one, so its operand must be
        // opened without a row limit.
        EXPECT_FALSE(s.operand->m_openedWithLimit);
        quarn_uint64 count = 0;
        EXPECT_TRUE(s.sort->GetRowCount(count));
        EXPECT_EQ(4u, count);
        Rows rows;
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        while (s.sort->Move(MoveOf(DSI::DSI_DIR_NEXT)))
        {
            std::vector<Cell> row;
            // The bound is a fixed 2 and not GetColumnCount, which is 1 here: the hidden column
            // must still be readable by its number.
            for (quarn_uint16 c = 0; c < 2; ++c)
            {
                s.sort->RetrieveData(c, request);
                row.push_back(BigIntOf(request.GetSqlData()));
            }
            rows.push_back(row);
        }
        EXPECT_EQ((Rows{{1, 2}, {1, 1}, {2, 1}, {3, 1}}), rows);

        // A bookmark brings the sort back to its row.
        s.sort->Reset();
        s.sort->Move(MoveOf(DSI::DSI_DIR_NEXT));
        s.sort->Move(MoveOf(DSI::DSI_DIR_NEXT));
        quarn_uint8 bookmark[4];
        // This is an ASSERT because the buffer above has four bytes; with a larger bookmark the
        // test must stop before GetBookmark writes past its end.
        ASSERT_EQ(4, s.sort->GetBookmarkSize());
        s.sort->GetBookmark(bookmark);
        s.sort->Move(MoveOf(DSI::DSI_DIR_NEXT));
        // The bookmark was taken on (1, 1), and the sort has since moved on to (2, 1). Column 1 is
        // 1 in both rows, so the check of column 0 is what proves the return.
        s.sort->GotoBookmark(bookmark);
        s.sort->RetrieveData(1, request);
        EXPECT_EQ(1, BigIntOf(request.GetSqlData()));
        s.sort->RetrieveData(0, request);
        EXPECT_EQ(1, BigIntOf(request.GetSqlData()));
    }

    TEST_F(ETSortTest, AResetRefillsOnlyAfterAnOuterRelationMovedAndACancelStopsTheNextMove)
    {
        Sorted s = SortOf({{2}, {1}, {3}}, Asc(0));
        s.sort->Open(ETRelationalExpr::Context());
        EXPECT_EQ((std::vector<Cell>{1, 2, 3}), FirstColumn(ReadRows(*s.sort)));
        // Four by now: three rows and the move that found the end. A higher count after the next
        // reading would show that the operand was read again.
        const int moves = s.operand->m_moves;

        s.sort->Reset();
        EXPECT_EQ((std::vector<Cell>{1, 2, 3}), FirstColumn(ReadRows(*s.sort)));
        EXPECT_EQ(moves, s.operand->m_moves);
        EXPECT_EQ(0, s.operand->m_resets);

        // The outer row of a correlated sub-query moves: the sort reads again.
        RowsRelation outer(Rows{{7}});
        // The sort's listener is attached to the outer relation, so the move below marks the
        // stored rows as out of date. Without that mark, a Reset just replays them.
        outer.RegisterCacheInvalidationListener(s.sort->GetCacheInvalidationListener());
        outer.Open(ETRelationalExpr::Context());
        outer.Move(MoveOf(DSI::DSI_DIR_NEXT));
        // The operand's contents change along with the outer row, so 8 and 9 can only come from a
        // new fill and not from the stored 1, 2, 3.
        s.operand->m_rows = {{9}, {8}};
        s.sort->Reset();
        // Checked before any move, so it is Reset itself that resets the operand when the stored
        // rows are out of date.
        EXPECT_EQ(1, s.operand->m_resets);
        EXPECT_EQ((std::vector<Cell>{8, 9}), FirstColumn(ReadRows(*s.sort)));

        s.sort->Reset();
        ASSERT_TRUE(s.sort->Move(MoveOf(DSI::DSI_DIR_NEXT)));
        // The rows are sorted and stored already, so this shows that handing out stored rows also
        // heeds the flag, not just the fill.
        m_cancel = true;
        try
        {
            s.sort->Move(MoveOf(DSI::DSI_DIR_NEXT));
            // ADD_FAILURE does not leave the test, so the flag is cleared below even when this
            // check fails.
            ADD_FAILURE() << "the move went on after the cancel";
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ("OperationCanceled", e.GetMessageKeyOrText().GetAsAnsiString(Support::ENC_UTF8));
        }
        m_cancel = false;

        // A cancel while the operand is read stops the fill.
        Sorted big = SortOf(Rows(100, std::vector<Cell>{1}), Asc(0));
        m_cancel = true;
        // Open is where the operand is read, so it is Open that throws. One hundred rows must be
        // enough for the fill to notice the flag.
        EXPECT_THROW(big.sort->Open(ETRelationalExpr::Context()), Support::ErrorException);
        m_cancel = false;
    }

    TEST_F(ETSortTest, TopOverASortKeepsTheFirstRowsInOrderAndPercentCountsTheOperandsRows)
    {
        struct Case
        {
            Support::SharedPtr<ETValueExpr> skip;
            Support::SharedPtr<ETValueExpr> count;
            bool percent;
            std::vector<Cell> expected;
        };
        // Ten rows with the value 3 twice, so that a TOP which wrongly dropped duplicates would
        // show.
        const Rows rows{{5}, {3}, {9}, {1}, {7}, {3}, {8}, {2}, {6}, {4}};
        // Skipping 2 and taking 3 of the sorted 1, 2, 3, 3, 4 leaves 3, 3, 4. Twenty rows asked of
        // ten gives all ten. 25 percent of ten rows is 2.5, and the expected result has two rows,
        // so the fraction is cut off.
        Case cases[] = {
            {Support::SharedPtr<ETValueExpr>(), FixedValue::BigInt(3), false, {1, 2, 3}},
            {Support::SharedPtr<ETValueExpr>(), FixedValue::BigInt(0), false, {}},
            {FixedValue::BigInt(2), FixedValue::BigInt(3), false, {3, 3, 4}},
            {Support::SharedPtr<ETValueExpr>(), FixedValue::BigInt(20), false, {1, 2, 3, 3, 4, 5, 6, 7, 8, 9}},
            {Support::SharedPtr<ETValueExpr>(), FixedValue::Double(25.0), true, {1, 2}},
            {Support::SharedPtr<ETValueExpr>(), FixedValue::Double(100.0), true, {1, 2, 3, 3, 4, 5, 6, 7, 8, 9}},
        };
        for (Case& c : cases)
        {
            Sorted s = SortOf(rows, Asc(0));
            // Ownership passes from the helper's owner to the new pointer and then to the TOP;
            // without the Detach the sort would have two owners.
            s.owner.Detach();
            Support::AutoPtr<ETRelationalExpr> sortOwned(s.sort);
            // The two constructors differ: one takes a percent flag and no skip, the other a skip
            // and no flag. A case with a skip therefore never uses its percent value.
            Support::AutoPtr<ETTop> top(c.skip.IsNull() ? new ETTop(std::move(sortOwned), c.count, c.percent)
                                                        : new ETTop(std::move(sortOwned), c.skip, c.count));
            top->Open(ETRelationalExpr::Context());
            EXPECT_EQ(c.expected, FirstColumn(ReadRows(*top)));
            // The operand is read once, whole, whatever the limit keeps.
            EXPECT_EQ(top->GetTopRows() == 0 && !c.percent ? 0 : 11, s.operand->m_moves);
        }
    }

    /// One VARCHAR column whose values the relation hands out three bytes at a time.
    class TextRelation : public ETRelationalExpr
    {
    public:
        explicit TextRelation(std::vector<std::string> in_values) : m_values(std::move(in_values))
        {
            m_columns.Reset(new DSI::DSIResultSetColumns(true));
            Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_VARCHAR));
            type->SetLengthOrIntervalPrecision(100);
            m_columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(
                new DSI::DSIColumn(std::move(type), Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        }

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TextRelation"); }
        void Open(const Context&) override { m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override { m_position = -1; }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns->GetColumn(in_column); }
        quarn_uint16 GetColumnCount() const override { return 1; }
        // The row count is unknown here, so a sort above has to fill itself without being told how
        // many rows to expect.
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return true; }
        bool RetrieveData(quarn_uint16, ETDataRequest& io_request) override
        {
            const std::string& value = m_values.at(static_cast<size_t>(m_position));
            // The last argument caps a piece at three bytes, whatever the caller asks for, and the
            // result says whether more follows. The 13 bytes of "pear and plum" take five reads,
            // the last of one byte.
            return DSI::DSITypeUtilities::OutputVarBinaryData(value.data(), value.size(), io_request.GetSqlData(),
                                                              io_request.GetOffset(), 3);
        }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            // The direction is ignored and the position goes on growing past the end, so further
            // moves stay false until Reset puts it back to -1.
            ++m_position;
            return m_position < static_cast<quarn_int64>(m_values.size());
        }

    private:
        std::vector<std::string> m_values;
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        quarn_int64 m_position = -1;
        bool m_isOpen = false;
    };

    TEST_F(ETSortTest, ValuesHandedOutInPiecesAreSortedWholeAndReadBackInPieces)
    {
        // The values include one longer than a few pieces and an empty one, so both the joining of
        // pieces and the case without any bytes are covered.
        TextRelation* operand = new TextRelation({"pear and plum", "apple", "fig tree", ""});
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(
            Support::AutoPtr<Support::SqlTypeMetadata>(operand->GetColumn(0)->GetMetadata()->Clone()),
            Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata()))));
        ETSort sort(m_context, Support::AutoPtr<ETRelationalExpr>(operand), AsColumns(std::move(columns)),
                    ETSortSpecs{AESortSpec{0, false}}, 0, &m_cancel, &m_executor);
        sort.Open(ETRelationalExpr::Context());
        Support::AutoPtr<Support::SqlTypeMetadata> type(operand->GetColumn(0)->GetMetadata()->Clone());
        ETDataRequest request(type.Get(), false);
        std::vector<std::string> values;
        while (sort.Move(MoveOf(DSI::DSI_DIR_NEXT)))
        {
            std::string value;
            // Reading back uses pieces of four bytes where the operand gave three, so the sort has
            // to join a value before it can cut it anew.
            request.SetMaxSize(4);
            // The step has to equal the maximum size set above, or bytes would be skipped or
            // repeated. "pear and plum" is read at offsets 0, 4, 8 and 12.
            for (quarn_int64 offset = 0;; offset += 4)
            {
                request.SetOffset(offset);
                const bool more = sort.RetrieveData(0, request);
                // The last piece may be shorter than four bytes, so the reported length decides
                // what is appended. The empty value goes through the loop once and adds nothing.
                value.append(static_cast<const char*>(request.GetSqlData()->GetBuffer()), request.GetSqlData()->GetLength());
                if (!more)
                {
                    break;
                }
            }
            values.push_back(value);
        }
        EXPECT_EQ((std::vector<std::string>{"pear and plum", "fig tree", "apple", ""}), values);
    }

    class CountingListener : public ETRowListener
    {
    public:
        void OnRow() override { ++m_rows; }
        int m_rows = 0;
    };

    TEST_F(ETSortTest, DistinctGivesOneRowPerGroupAndTellsTheListenerOfEveryRow)
    {
        struct Case
        {
            Rows rows;
            std::vector<Cell> expected;
            std::vector<quarn_uint32> groups;
        };
        // Equal keys stand next to each other in these rows, as a sorted operand would deliver
        // them. Two NULLs form one group, and an operand without rows gives no group at all.
        const Case cases[] = {
            {{}, {}, {}},
            {{{4}, {4}, {4}}, {4}, {3}},
            {{{1}, {1}, {2}, {Cell()}, {Cell()}, {3}, {3}, {3}}, {1, 2, Cell(), 3}, {2, 1, 2, 3}},
        };
        // The flag must not change the result for BIGINT keys, so all cases run both ways.
        for (bool noLongData : {false, true})
        {
            for (const Case& c : cases)
            {
                RowsRelation* operand = new RowsRelation(c.rows, 1);
                ETDistinctMove distinct(Support::AutoPtr<ETRelationalExpr>(operand), AsColumns(BigIntColumns(1)),
                                        std::vector<quarn_uint16>{0}, m_context, noLongData);
                CountingListener listener;
                // The listener is set before the first move; rows read earlier would be missing
                // from its count.
                distinct.SetRowListener(&listener);
                distinct.Open(ETRelationalExpr::Context());
                std::vector<Cell> values;
                std::vector<quarn_uint32> groups;
                Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
                ETDataRequest request(type.Get(), false);
                while (distinct.Move(MoveOf(6, 1)))
                {
                    distinct.RetrieveData(0, request);
                    values.push_back(request.GetSqlData()->IsNull() ? Cell() : Cell(BigIntOf(request.GetSqlData())));
                    // The size belongs to the group just moved to and is complete once Move
                    // returns, so it is read before the next move replaces it. The three 4s give
                    // one row with size 3.
                    groups.push_back(distinct.GetGroupSize());
                }
                EXPECT_EQ(c.expected, values);
                EXPECT_EQ(c.groups, groups);
                // The listener hears of repeated rows as well: the third case has eight rows in
                // four groups, and the listener counts eight.
                EXPECT_EQ(static_cast<int>(c.rows.size()), listener.m_rows);
                EXPECT_FALSE(distinct.Move(MoveOf(DSI::DSI_DIR_NEXT)));
            }
        }

        RowsRelation* operand = new RowsRelation(Rows{{1}}, 1);
        ETDistinctMove distinct(Support::AutoPtr<ETRelationalExpr>(operand), AsColumns(BigIntColumns(1)),
                                std::vector<quarn_uint16>{0}, m_context, false);
        distinct.Open(ETRelationalExpr::Context());
        // The same direction with 2 instead of 1 is refused by Move; the loop above shows that 1
        // works.
        EXPECT_THROW(distinct.Move(MoveOf(6, 2)), Support::ErrorException);
        EXPECT_THROW(distinct.GotoBookmark(nullptr), QRInvalidOperationException);
        // A size of zero tells callers that there are no bookmarks, which agrees with GotoBookmark
        // being refused.
        EXPECT_EQ(0, distinct.GetBookmarkSize());
        // Without key columns there is nothing to group by, and the constructor rejects it.
        EXPECT_THROW(ETDistinctMove(Support::AutoPtr<ETRelationalExpr>(new RowsRelation(Rows{{1}})),
                                    AsColumns(BigIntColumns(0)), std::vector<quarn_uint16>{}, m_context, false),
                     QRInvalidArgumentException);
    }

    TEST_F(ETSortTest, DistinctOverASortOfSeveralKeysReadsEachGroupsValuesAndItsOtherColumns)
    {
        // Keys (1, 0) over rows that repeat; column 2 is no key and is read
        // from the group's last row.
        Sorted s = SortOf({{2, 1, 10}, {1, 1, 11}, {2, 1, 12}, {1, 0, 13}}, ETSortSpecs{AESortSpec{1, true}, AESortSpec{0, true}});
        s.owner.Detach();
        // The key columns are listed as 1, 0, the order the sort uses, so equal keys arrive next
        // to each other. Sorted, the rows are (1, 0, 13), (1, 1, 11) and then the two that start
        // with 2, 1.
        ETDistinctMove distinct(Support::AutoPtr<ETRelationalExpr>(s.sort), AsColumns(BigIntColumns(2)),
                                std::vector<quarn_uint16>{1, 0}, m_context, false);
        CountingListener listener;
        distinct.SetRowListener(&listener);
        distinct.Open(ETRelationalExpr::Context());
        Rows rows = ReadRows(distinct);
        // An ASSERT, because the lines below index the rows and must not run when there are fewer
        // than three.
        ASSERT_EQ(3u, rows.size());
        EXPECT_EQ((std::vector<Cell>{1, 0, 13}), rows[0]);
        EXPECT_EQ((std::vector<Cell>{1, 1, 11}), rows[1]);
        EXPECT_EQ(2, rows[2][0]);
        // The third column of this group is left unchecked: 10 and 12 belong to rows with equal
        // keys, and the sort keys do not say which of them comes last.
        EXPECT_EQ(1, rows[2][1]);
        EXPECT_EQ(4, listener.m_rows);
    }

    TEST_F(ETSortTest, AUnionAllGivesTheLeftRowsThenTheRightAndCombinesCountsAndBookmarks)
    {
        RowsRelation* left = new RowsRelation(Rows{{1}, {2}});
        RowsRelation* right = new RowsRelation(Rows{{3}});
        right->m_bookmarkSize = 4;
        ETUnionAll all(Support::AutoPtr<ETRelationalExpr>(left), Support::AutoPtr<ETRelationalExpr>(right),
                       AsColumns(BigIntColumns(1)));
        // The limit of 5 must reach both operands, since either one alone might have to supply all
        // the rows wanted.
        all.Open(ETRelationalExpr::Context(5));
        EXPECT_TRUE(left->m_openedWithLimit);
        EXPECT_TRUE(right->m_openedWithLimit);
        quarn_uint64 count = 0;
        EXPECT_TRUE(all.GetRowCount(count));
        EXPECT_EQ(3u, count);
        // The larger of the two operand sizes, 8 and 4, plus one byte that names the side the row
        // came from.
        EXPECT_EQ(9, all.GetBookmarkSize());

        ASSERT_TRUE(all.Move(MoveOf(DSI::DSI_DIR_NEXT)));
        ASSERT_TRUE(all.Move(MoveOf(DSI::DSI_DIR_NEXT)));
        quarn_uint8 fromLeft[9] = {};
        all.GetBookmark(fromLeft);
        // The side byte is the last one, and 1 stands for the left operand. The first eight bytes
        // belong to the left operand's own bookmark.
        EXPECT_EQ(1, fromLeft[8]);
        EXPECT_EQ((std::vector<Cell>{3}), FirstColumn(ReadRows(all)));
        // By now the union has run through the right operand to its end, so the bookmark must
        // switch the current side back to the left as well as restore the row.
        all.GotoBookmark(fromLeft);
        Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
        ETDataRequest request(type.Get(), false);
        all.RetrieveData(0, request);
        EXPECT_EQ(2, BigIntOf(request.GetSqlData()));

        all.Reset();
        EXPECT_EQ((std::vector<Cell>{1, 2, 3}), FirstColumn(ReadRows(all)));

        struct Size
        {
            quarn_uint16 left;
            quarn_uint16 right;
            quarn_uint16 expected;
        };
        // A side without bookmarks leaves the union without them, hence 0 for sizes 0 and 4. Sizes
        // 8 and 4 give 8 + 1 = 9. For 0xFFFE the extra byte would make 0xFFFF, a size that is
        // itself refused as an input below, so the answer is 0.
        for (const Size& s : {Size{0, 4, 0}, Size{8, 4, 9}, Size{0xFFFE, 1, 0}})
        {
            EXPECT_EQ(s.expected, ETUnionAll::ComputeBookmarkSize(s.left, s.right));
        }
        EXPECT_THROW(ETUnionAll::ComputeBookmarkSize(0xFFFF, 1), QRInvalidArgumentException);
        // The left operand has two columns and the right one has one; operands of different widths
        // are refused on construction.
        EXPECT_THROW(ETUnionAll(Support::AutoPtr<ETRelationalExpr>(new RowsRelation(Rows{{1, 2}})),
                                Support::AutoPtr<ETRelationalExpr>(new RowsRelation(Rows{{1}})), AsColumns(BigIntColumns(1))),
                     QRInvalidArgumentException);

        RowsRelation* unknown = new RowsRelation(Rows{{1}});
        // One operand that does not know its count is enough to make the sum unknown, even though
        // the other side can answer.
        unknown->m_knowsRowCount = false;
        ETUnionAll partly(Support::AutoPtr<ETRelationalExpr>(unknown),
                          Support::AutoPtr<ETRelationalExpr>(new RowsRelation(Rows{{2}})), AsColumns(BigIntColumns(1)));
        EXPECT_FALSE(partly.GetRowCount(count));
    }

    TEST_F(ETSortTest, ChainsOfUnionAllGiveEveryRowInOrderOverEmptyOperandsAndBookmarksOfAnyLevel)
    {
        // Left-deep and right-deep chains, empty operands among them: the
        // top union reads each row at the end of the chain, so it must keep
        // every level's current operand as moving each level would.
        const auto chain = [](const std::vector<Rows>& in_operands, bool in_leftDeep) {
            // A left-deep chain grows from the first operand onwards, a right-deep one from the
            // last operand backwards, and the new operand is put on the matching side. Both shapes
            // therefore give the rows in the order of in_operands.
            Support::AutoPtr<ETRelationalExpr> result(new RowsRelation(in_operands[in_leftDeep ? 0 : in_operands.size() - 1]));
            for (size_t i = 1; i < in_operands.size(); ++i)
            {
                Support::AutoPtr<ETRelationalExpr> next(
                    new RowsRelation(in_operands[in_leftDeep ? i : in_operands.size() - 1 - i]));
                result = in_leftDeep ? Support::AutoPtr<ETRelationalExpr>(new ETUnionAll(
                                           std::move(result), std::move(next), AsColumns(BigIntColumns(1))))
                                     : Support::AutoPtr<ETRelationalExpr>(new ETUnionAll(
                                           std::move(next), std::move(result), AsColumns(BigIntColumns(1))));
            }
            return result;
        };
        // There are empty operands between filled ones, two of them in a row, and one at the end,
        // so a single move has to be able to step over several operands.
        const std::vector<Rows> operands{Rows{{1}, {2}}, Rows{}, Rows{{3}}, Rows{}, Rows{}, Rows{{4}, {5}}, Rows{}};
        for (const bool leftDeep : {true, false})
        {
            SCOPED_TRACE(leftDeep ? "left-deep" : "right-deep");
            Support::AutoPtr<ETRelationalExpr> all = chain(operands, leftDeep);
            all->Open(ETRelationalExpr::Context());
            ASSERT_TRUE(all->Move(MoveOf(DSI::DSI_DIR_NEXT)));
            ASSERT_TRUE(all->Move(MoveOf(DSI::DSI_DIR_NEXT)));
            // The third move leaves the first operand, passes the empty second one and lands on 3
            // in the third.
            ASSERT_TRUE(all->Move(MoveOf(DSI::DSI_DIR_NEXT)));
            // The buffer is sized at run time because each union level adds a byte: six unions
            // over 8-byte operand bookmarks make 14.
            std::vector<quarn_uint8> third(all->GetBookmarkSize());
            all->GetBookmark(third.data());
            EXPECT_EQ((std::vector<Cell>{4, 5}), FirstColumn(ReadRows(*all)));
            EXPECT_FALSE(all->Move(MoveOf(DSI::DSI_DIR_NEXT)));
            // Back to the row of a middle operand, read from there.
            all->GotoBookmark(third.data());
            Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(SQL_BIGINT));
            ETDataRequest request(type.Get(), false);
            all->RetrieveData(0, request);
            EXPECT_EQ(3, BigIntOf(request.GetSqlData()));
            // The reset comes while a middle operand is current, so all levels have to go back to
            // their first operand, not just the one last moved.
            all->Reset();
            EXPECT_EQ((std::vector<Cell>{1, 2, 3, 4, 5}), FirstColumn(ReadRows(*all)));
            all->Close();
        }
        Support::AutoPtr<ETRelationalExpr> empty = chain({Rows{}, Rows{}, Rows{}}, true);
        empty->Open(ETRelationalExpr::Context());
        EXPECT_FALSE(empty->Move(MoveOf(DSI::DSI_DIR_NEXT)));
        // With nothing but empty operands the first move already fails, and a second one must fail
        // the same way.
        EXPECT_FALSE(empty->Move(MoveOf(DSI::DSI_DIR_NEXT)));
        empty->Close();
    }

    TEST_F(ETSortTest, CachedTablesStopCachingUnderASortAndAUnionWorksOutItsBookmarksAgain)
    {
        CacheFactoryGuard caches{2};
        // Tables that report bookmarks of 8 bytes once they are built: each
        // cached table starts in caching mode (4-byte row numbers).
        Support::SharedPtr<FakeTable> sortedData = MakeTable(1, 3);
        ETCachedTable* sorted = new ETCachedTable(nullptr, sortedData, false, false);
        ASSERT_TRUE(sorted->IsCaching());
        // Changed after the cached table was built, so the table begins with its 4-byte row
        // numbers, and the 8 bytes matter once it has stopped caching.
        sortedData->m_bookmarkSize = 8;
        ETSort sort(m_context, Support::AutoPtr<ETRelationalExpr>(sorted), AsColumns(BigIntColumns(1)), Asc(0), 0,
                    &m_cancel, &m_executor);
        EXPECT_FALSE(sorted->IsCaching()) << "the sort reads its operand once: told so when it is made";

        // Under a union whose reader needs no column (it only counts), the
        // tables leave caching although the union has asked their size.
        Support::SharedPtr<FakeTable> leftData = MakeTable(1, 2);
        Support::SharedPtr<FakeTable> rightData = MakeTable(1, 1);
        // Marks the column as not needed in both sources before the cached tables are built on
        // them.
        leftData->SetDataNeeded(0, false);
        rightData->SetDataNeeded(0, false);
        ETCachedTable* left = new ETCachedTable(nullptr, leftData, false, false);
        ETCachedTable* right = new ETCachedTable(nullptr, rightData, false, false);
        ETUnionAll all(Support::AutoPtr<ETRelationalExpr>(left), Support::AutoPtr<ETRelationalExpr>(right),
                       AsColumns(BigIntColumns(1)));
        // Both tables still cache, so this is 4 + 1. Asking now also gives the union a chance to
        // remember the size, which the last check would expose as stale.
        EXPECT_EQ(5, all.GetBookmarkSize());
        leftData->m_bookmarkSize = 8;
        rightData->m_bookmarkSize = 8;
        // The request goes to the union, which has to pass it on to both operands; the two checks
        // below look at each side.
        all.TryDisableCaching();
        EXPECT_FALSE(left->IsCaching());
        EXPECT_FALSE(right->IsCaching());
        EXPECT_EQ(9, all.GetBookmarkSize()) << "the operands' new sizes plus the byte naming the side";
    }
}
}
