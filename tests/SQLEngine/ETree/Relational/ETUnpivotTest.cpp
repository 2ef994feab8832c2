// UNPIVOT in the execution tree over a relation of rows held here: rows and
// groups in order, row counts, NULL measures under both classes, labels of
// their own or made of the column names, long measures, Reset, bookmarks that
// carry the group, and values longer than the kept cell.
#include "../ETSqlRunSupport.h"
#include "../ETValueTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/ETree/Relational/ETUnpivot.h"
#include "SQLEngine/ETree/Relational/ETUnpivotNoNull.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnSqlRunTest
{
namespace
{
    using Bytes = std::optional<std::string>;

    // Creates a type description that the caller must take ownership of.
    Support::SqlTypeMetadata* NewType(quarn_int16 in_type)
    {
        Support::SqlTypeMetadata* type =
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(in_type);
        // Character and binary types get an explicit length, while the other types are used as the
        // factory delivers them.
        if (type->IsCharacterOrBinaryType())
        {
            type->SetLengthOrIntervalPrecision(MEMORY_TEXT_LENGTH);
        }
        return type;
    }

    // Builds one column for each type, with metadata that is left empty. The columns carry no
    // names, which is why the label texts of these tests come from the group definitions.
    Support::AutoPtr<DSI::DSIResultSetColumns> ColumnsOf(const std::vector<quarn_int16>& in_types)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (quarn_int16 type : in_types)
        {
            columns->AddColumn(new DSI::DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata>(NewType(type)),
                                                  Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata())));
        }
        return columns;
    }

    // Copies the value in the machine's own byte order, the form in which HeldRows passes a cell
    // on as an INTEGER.
    std::string Int32Bytes(quarn_int32 in_value)
    {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
    }

    /// Rows of cells given as the bytes of their values (nullopt for NULL),
    /// with 4-byte row-number bookmarks; it counts the reads per column.
    class HeldRows : public ETRelationalExpr
    {
    public:
        // Each row needs one cell per type. A shorter row is noticed only when the missing cell is
        // read, where the checked access throws.
        HeldRows(const std::vector<quarn_int16>& in_types, std::vector<std::vector<Bytes>> in_rows) :
            m_columns(ColumnsOf(in_types)), m_rows(std::move(in_rows))
        {
            m_reads.assign(in_types.size(), 0);
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitTable(this); }
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_OPERATION("GetChild"); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"HeldRows"); }
        // Opening puts the position before the first row and notes whether a row limit came down.
        void Open(const Context& in_context) override
        {
            m_row = -1;
            m_open = true;
            m_openedWithLimit = in_context.HasRowLimit();
        }
        void Close() override { m_open = false; }
        bool IsOpen() const override { return m_open; }
        void Reset() override { m_row = -1; }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns->GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return m_columns.Get(); }
        quarn_uint16 GetColumnCount() const override { return m_columns->GetColumnCount(); }
        // Column 0 is reported as not needed, to play a table that would not fetch it. Reading it
        // still works, so a test can count reads that should not have happened.
        bool GetDataNeeded(quarn_uint16 in_column) override { return 0 != in_column; }
        bool GetRowCount(quarn_uint64& out_count) override
        {
            out_count = m_rows.size();
            return m_knowsCount;
        }
        bool IsOffsetSupported() const override { return true; }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return sizeof(quarn_int32); }
        // The bookmark is the bare row index. GotoBookmark takes any index without checking it, so
        // a wrong one is noticed only by the next read.
        void GetBookmark(quarn_uint8* out_bookmark) override { std::memcpy(out_bookmark, &m_row, sizeof(m_row)); }
        void GotoBookmark(const quarn_uint8* in_bookmark) override { std::memcpy(&m_row, in_bookmark, sizeof(m_row)); }

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            // Counted before the cell is looked at, so a read that only tests for NULL counts like
            // one that fetches the value.
            ++m_reads.at(in_column);
            // Before the first move m_row is -1, which turns into a huge index here, so reading
            // too early throws instead of returning some cell.
            const Bytes& cell = m_rows.at(static_cast<size_t>(m_row)).at(in_column);
            Support::SqlData* data = io_request.GetSqlData();
            if (!cell)
            {
                data->SetNull(true);
                return false;
            }
            return io_request.SatisfyWith(cell->data(), static_cast<quarn_uint32>(cell->size()));
        }

        std::vector<int> m_reads;
        bool m_knowsCount = true;
        // Starts as true, so a test that finds false knows that Open really ran and received no
        // limit.
        bool m_openedWithLimit = true;

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            // The request is ignored and each call goes one row forward, from -1 to row 0 at
            // first. Moves after the end keep counting up, so only Open, Reset or a bookmark
            // brings the position back.
            ++m_row;
            return m_row < static_cast<quarn_int32>(m_rows.size());
        }

    private:
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        std::vector<std::vector<Bytes>> m_rows;
        quarn_int32 m_row = -1;
        bool m_open = false;
    };

    class ETUnpivotTest : public SqlRunFixture
    {
    protected:
        /// A group over operand columns named c<number>, with label values or none.
        static SharedPtr<ETUnpivotGroupDefinition> Group(std::vector<quarn_uint16> in_columns,
                                                        std::vector<quarn_wstring> in_names,
                                                        AutoPtr<ETValueList> in_labels = AutoPtr<ETValueList>())
        {
            return SharedPtr<ETUnpivotGroupDefinition>(
                new ETUnpivotGroupDefinition(std::move(in_columns), in_names, std::move(in_labels)));
        }

        // Builds either unpivot class and takes ownership of the operand; a test may keep its raw
        // pointer to read counters while the node lives. Kinds, mapping and types run in parallel,
        // one entry per result column. The mapping entry is an operand column for a pass-through
        // column and a position inside the group for a measure; label columns are given 0.
        template <typename Node>
        static AutoPtr<ETUnpivot> Make(ETRelationalExpr* in_operand,
                                       std::vector<SharedPtr<ETUnpivotGroupDefinition>> in_groups,
                                       const std::vector<quarn_int32>& in_kinds,
                                       const std::vector<quarn_uint16>& in_mapping,
                                       const std::vector<quarn_int16>& in_types)
        {
            AutoPtr<ETUnpivotGroupDefinitionList> list(new ETUnpivotGroupDefinitionList());
            for (auto& group : in_groups)
            {
                list->AppendNode(group);
            }
            // Detach hands the columns over to a pointer of the interface type, so exactly one
            // owner is left.
            Support::AutoPtr<DSI::IColumns> columns(ColumnsOf(in_types).Detach());
            return AutoPtr<ETUnpivot>(new Node(AutoPtr<ETRelationalExpr>(in_operand), std::move(list), in_kinds,
                                               in_mapping, std::move(columns)));
        }

        /// One cell read whole as CellText.
        static std::string Text(ETRelationalExpr& in_node, quarn_uint16 in_column)
        {
            // The request is typed by the node's own column, not the operand's, because the same
            // index may have different types in the two.
            ETDataRequest request(in_node.GetColumn(in_column)->GetMetadata(), false);
            request.SetMaxSize(DSI::RETRIEVE_ALL_DATA);
            in_node.RetrieveData(in_column, request);
            return CellText(*request.GetSqlData());
        }

        /// k, the first letter and the length of the measure, the label.
        static std::string Shown(ETRelationalExpr& in_node)
        {
            // Expects the column order k, measure, label. Long texts shrink to something readable:
            // k of 1, a measure of 400 times the letter a and the label x give "1,a400,x".
            const std::string measure = Text(in_node, 1);
            return Text(in_node, 0) + "," + measure.substr(0, 1) + std::to_string(measure.size()) + "," +
                   Text(in_node, 2);
        }

        /// k, q1, q2 (INTEGER) over three rows; the middle one has a NULL q2.
        static HeldRows* Quarters()
        {
            // The NULL k in the last row is there to show that a NULL outside the measures never
            // removes a row.
            return new HeldRows({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER},
                                {{Int32Bytes(1), Int32Bytes(10), Int32Bytes(11)},
                                 {Int32Bytes(2), Int32Bytes(20), std::nullopt},
                                 {std::nullopt, Int32Bytes(30), Int32Bytes(31)}});
        }

        /// SELECT k, m, u FROM Quarters() UNPIVOT (m FOR u IN (q1, q2)).
        template <typename Node>
        static AutoPtr<ETUnpivot> QuarterUnpivot(HeldRows* in_rows)
        {
            // Each group holds one operand column, 1 for q1 and 2 for q2. The zeros in the mapping
            // therefore mean operand column 0 for k and the group's only column for m.
            return Make<Node>(in_rows, {Group({1}, {quarn_wstring(u"q1")}), Group({2}, {quarn_wstring(u"q2")})},
                              {ETUnpivot::PASS_THROUGH_COLUMN, ETUnpivot::MEASURE_COLUMN, ETUnpivot::UNPIVOT_COLUMN},
                              {0, 0, 0}, {SQL_INTEGER, SQL_INTEGER, SQL_WVARCHAR});
        }
    };

    TEST_F(ETUnpivotTest, EachOperandRowGivesOneRowPerGroupInOrderAndResetStartsAgain)
    {
        HeldRows* rows = Quarters();
        AutoPtr<ETUnpivot> unpivot = QuarterUnpivot<ETUnpivot>(rows);
        // The limit of 5 is less than the 6 rows the node gives. All 6 are still expected below,
        // so the node does not cut at the caller's limit itself.
        unpivot->Open(ETRelationalExpr::Context(5));
        EXPECT_FALSE(rows->m_openedWithLimit) << "the operand's rows multiply: no limit goes down";
        quarn_uint64 count = 0;
        ASSERT_TRUE(unpivot->GetRowCount(count));
        // Three operand rows times two groups. NULL measures count as well, since this class keeps
        // their rows.
        EXPECT_EQ(6u, count);
        const std::vector<std::string> expected = {"1,10,q1", "1,11,q2", "2,20,q1", "2,NULL,q2", "NULL,30,q1",
                                                   "NULL,31,q2"};
        EXPECT_EQ(expected, AllRows(*unpivot)) << "NULL measures and NULL pass-through values are kept";
        unpivot->Reset();
        // -1 means that the node stands before its first row, with no group chosen yet.
        EXPECT_EQ(-1, unpivot->GetCurrentGroup());
        EXPECT_EQ(expected, AllRows(*unpivot));
        // The product can be given only if the operand knows its own count.
        rows->m_knowsCount = false;
        EXPECT_FALSE(unpivot->GetRowCount(count));
        unpivot->Close();
    }

    TEST_F(ETUnpivotTest, WithoutIncludeNullsOnlyTheRowsWithANullMeasureGo)
    {
        // Of the six combinations only row 2 with q2 has a NULL measure and goes. The rows of the
        // third operand row stay although their k is NULL.
        AutoPtr<ETUnpivot> unpivot = QuarterUnpivot<ETUnpivotNoNull>(Quarters());
        unpivot->Open(ETRelationalExpr::Context());
        EXPECT_EQ((std::vector<std::string>{"1,10,q1", "1,11,q2", "2,20,q1", "NULL,30,q1", "NULL,31,q2"}),
                  AllRows(*unpivot));
        // After Reset the NULL test has to run again from the first operand row and drop the same
        // single row.
        unpivot->Reset();
        EXPECT_EQ(5u, AllRows(*unpivot).size());
        unpivot->Close();
    }

    TEST_F(ETUnpivotTest, LabelsAreTheGroupsOwnValuesOrItsColumnNamesJoined)
    {
        // (m1, m2) FOR u IN ((q1, q2) AS NULL, (q2, q1)): a NULL label keeps its row.
        AutoPtr<ETValueList> labels(new ETValueList());
        // The first group gets a label value that is NULL, while the second gets no list and falls
        // back to its column names.
        labels->AppendNode(QuarnETreeTest::ValueFeed::Null());
        // The class that drops NULL measures is used on purpose: it must not mistake the NULL
        // label for a measure. The second group lists the same columns in reverse, so its measures
        // come out as 11,10 and its label as q2_q1.
        AutoPtr<ETUnpivot> unpivot = Make<ETUnpivotNoNull>(
            new HeldRows({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER},
                         {{Int32Bytes(1), Int32Bytes(10), Int32Bytes(11)}}),
            {Group({1, 2}, {quarn_wstring(u"q1"), quarn_wstring(u"q2")}, std::move(labels)),
             Group({2, 1}, {quarn_wstring(u"q2"), quarn_wstring(u"q1")})},
            {ETUnpivot::MEASURE_COLUMN, ETUnpivot::MEASURE_COLUMN, ETUnpivot::UNPIVOT_COLUMN}, {0, 1, 0},
            {SQL_INTEGER, SQL_INTEGER, SQL_WVARCHAR});
        unpivot->Open(ETRelationalExpr::Context());
        EXPECT_EQ((std::vector<std::string>{"10,11,NULL", "11,10,q2_q1"}), AllRows(*unpivot));
        unpivot->Close();

        // The joined names go out in the request's encoding, piece by piece.
        ETUnpivotGroupDefinition group({0, 1}, {quarn_wstring(u"a"), quarn_wstring(u"b\u00e9")}, AutoPtr<ETValueList>());
        // The group is asked directly, without a node or an operand, as a label made of names
        // depends on neither. The accented letter takes two bytes in UTF-8 but one 16-bit unit in
        // wide text, so the same label is 5 bytes narrow and 8 bytes wide.
        for (quarn_int16 type : {SQL_VARCHAR, SQL_WVARCHAR})
        {
            AutoPtr<Support::SqlTypeMetadata> metadata(NewType(type));
            ETDataRequest request(metadata.Get(), false);
            request.SetMaxSize(DSI::RETRIEVE_ALL_DATA);
            // False says that nothing is left after this read.
            EXPECT_FALSE(group.RetrieveData(0, request));
            // The length of the data is in bytes, so the wide branch halves it to get the number
            // of characters.
            const quarn_wstring text = (SQL_VARCHAR == type)
                ? quarn_wstring(static_cast<const quarn_uint8*>(request.GetSqlData()->GetBuffer()),
                                static_cast<quarn_int32>(request.GetSqlData()->GetLength()), Support::ENC_UTF8)
                : quarn_wstring(static_cast<const char16_t*>(request.GetSqlData()->GetBuffer()),
                                static_cast<quarn_int32>(request.GetSqlData()->GetLength() / 2));
            EXPECT_EQ("a_b\xc3\xa9", text.GetAsAnsiString(Support::ENC_UTF8)) << type;
        }
        // Read again (the kept copy of the text), then a piece of it.
        AutoPtr<Support::SqlTypeMetadata> narrow(NewType(SQL_VARCHAR));
        ETDataRequest again(narrow.Get(), false);
        again.SetMaxSize(DSI::RETRIEVE_ALL_DATA);
        EXPECT_FALSE(group.RetrieveData(0, again));
        EXPECT_EQ("a_b\xc3\xa9", CellText(*again.GetSqlData()));
        AutoPtr<Support::SqlTypeMetadata> wide(NewType(SQL_WVARCHAR));
        ETDataRequest piece(wide.Get(), false);
        // Offset and size count bytes. In wide text an offset of 2 passes over the a, and 4 bytes
        // hold the underscore and the b. The last letter is still to come, so the read returns
        // true.
        piece.SetOffset(2);
        piece.SetMaxSize(4);
        EXPECT_TRUE(group.RetrieveData(0, piece));
        EXPECT_EQ("_b", CellText(*piece.GetSqlData()));
        // Only label values could be children; this group has none, so index 0 is already refused.
        EXPECT_EQ(0u, group.GetChildCount());
        EXPECT_THROW(group.GetChild(0), QRInvalidArgumentException);
    }

    TEST_F(ETUnpivotTest, ALongMeasureIsTestedForNullAtTheMoveAndReadFromTheOperandWhenAskedFor)
    {
        const std::string blob(1000, 'x');
        // Each operand row has one NULL and one long value, on opposite sides, so each group keeps
        // one row and loses one. Per column that makes two tests at the moves plus one read of the
        // kept value, 3 in all.
        HeldRows* rows = new HeldRows({SQL_LONGVARBINARY, SQL_LONGVARBINARY},
                                      {{blob, std::nullopt}, {std::nullopt, blob.substr(0, 300)}});
        AutoPtr<ETUnpivot> unpivot =
            Make<ETUnpivotNoNull>(rows, {Group({0}, {quarn_wstring(u"a")}), Group({1}, {quarn_wstring(u"b")})},
                                  {ETUnpivot::MEASURE_COLUMN, ETUnpivot::UNPIVOT_COLUMN}, {0, 0},
                                  {SQL_LONGVARBINARY, SQL_WVARCHAR});
        unpivot->Open(ETRelationalExpr::Context());
        EXPECT_EQ((std::vector<std::string>{"#1000,a", "#300,b"}), AllRows(*unpivot));
        // Each kept row: one test at the move and one read; the dropped ones a test only.
        EXPECT_EQ((std::vector<int>{3, 3}), rows->m_reads);
        unpivot->Close();
    }

    TEST_F(ETUnpivotTest, ColumnsAreTheUnpivotsOwnAtEveryIndex)
    {
        // Operand (k INTEGER, q1 INTEGER, q2 INTEGER); result (k, m, u WVARCHAR):
        // index 2 is INTEGER in the operand and text here.
        AutoPtr<ETUnpivot> unpivot = QuarterUnpivot<ETUnpivot>(Quarters());
        // The node is never opened in this test: its column layout is complete once it has been
        // built.
        ASSERT_EQ(3, unpivot->GetColumnCount());
        EXPECT_EQ(SQL_WVARCHAR, unpivot->GetColumn(2)->GetMetadata()->GetSqlType());
        // Both ways to a column must lead to the same object, or callers could see two different
        // descriptions of it.
        EXPECT_EQ(unpivot->GetColumns()->GetColumn(2), unpivot->GetColumn(2));
        EXPECT_THROW(unpivot->GetColumn(3), QRInvalidArgumentException);
        // The pass-through column asks the operand (which needs column 0 not);
        // measures and labels are always read.
        EXPECT_FALSE(unpivot->GetDataNeeded(0));
        // Measures are needed whatever the operand says about its columns, since each group takes
        // its value from a different one.
        EXPECT_TRUE(unpivot->GetDataNeeded(1));
        EXPECT_TRUE(unpivot->GetDataNeeded(2));
    }

    TEST_F(ETUnpivotTest, WithoutIncludeNullsAMoveReadsNoPassThroughColumnTheOperandDoesNotRead)
    {
        // The operand reads no column 0 (a table would not have fetched it).
        HeldRows* rows = Quarters();
        AutoPtr<ETUnpivot> unpivot = QuarterUnpivot<ETUnpivotNoNull>(rows);
        unpivot->Open(ETRelationalExpr::Context());
        // The loop only moves and never asks for a cell, so every read counted afterwards was made
        // by the move itself.
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        while (unpivot->Move(next))
        {
        }
        EXPECT_EQ(0, rows->m_reads[0]);
        // Three operand rows give one test each in column 1. Column 0 stays at 0 because the
        // operand reports it as not needed.
        EXPECT_EQ(3, rows->m_reads[1]) << "each measure is still tested for NULL";
        unpivot->Close();
    }

    TEST_F(ETUnpivotTest, ABookmarkBringsBackTheOperandRowAndTheGroup)
    {
        // Both classes must restore a row in the same way, though one of them also examines
        // measures while it moves.
        for (bool includeNulls : {true, false})
        {
            // The two texts differ in letter and length and change places in the second operand
            // row. A measure taken from the wrong row or group therefore shows at once.
            const std::string first(400, 'a');
            const std::string second(500, 'b');
            HeldRows* rows = new HeldRows({SQL_INTEGER, SQL_VARCHAR, SQL_VARCHAR},
                                          {{Int32Bytes(1), first, second}, {Int32Bytes(2), second, first}});
            std::vector<SharedPtr<ETUnpivotGroupDefinition>> groups = {Group({1}, {quarn_wstring(u"x")}),
                                                                       Group({2}, {quarn_wstring(u"y")})};
            const std::vector<quarn_int32> kinds = {ETUnpivot::PASS_THROUGH_COLUMN, ETUnpivot::MEASURE_COLUMN,
                                                    ETUnpivot::UNPIVOT_COLUMN};
            const std::vector<quarn_int16> types = {SQL_INTEGER, SQL_VARCHAR, SQL_WVARCHAR};
            AutoPtr<ETUnpivot> unpivot = includeNulls ? Make<ETUnpivot>(rows, groups, kinds, {0, 0, 0}, types)
                                                      : Make<ETUnpivotNoNull>(rows, groups, kinds, {0, 0, 0}, types);
            // The operand's 4-byte bookmark is followed by a 2-byte group number, 6 bytes
            // together. The operand's bookmark alone could not tell the rows of one operand row
            // apart.
            ASSERT_EQ(sizeof(quarn_int32) + sizeof(quarn_uint16), unpivot->GetBookmarkSize());
            unpivot->Open(ETRelationalExpr::Context());
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            std::vector<std::vector<quarn_uint8>> marks;
            std::vector<std::string> seen;
            while (unpivot->Move(next))
            {
                // The mark is taken while its row is current, in a buffer of its own, because the
                // next move changes both row and group.
                marks.emplace_back(unpivot->GetBookmarkSize());
                unpivot->GetBookmark(marks.back().data());
                seen.push_back(Shown(*unpivot));
            }
            ASSERT_EQ((std::vector<std::string>{"1,a400,x", "1,b500,y", "2,b500,x", "2,a400,y"}), seen);
            // The jumps begin after the node has run off its end and go back and forth between
            // groups and operand rows, so no restored row can profit from the position before it.
            for (size_t i : {1u, 0u, 3u, 2u})
            {
                unpivot->GotoBookmark(marks[i].data());
                // All three columns are read again here. A measure kept from an earlier position
                // would give the wrong letter or length.
                EXPECT_EQ(seen[i], Shown(*unpivot)) << includeNulls << " row " << i;
            }
            // A group past the list is no row of this node.
            std::vector<quarn_uint8> bad = marks[0];
            // This is the first byte of the group number, just behind the operand's part. With
            // only two groups the changed number is past the list in either byte order.
            bad[sizeof(quarn_int32)] = 7;
            EXPECT_THROW(unpivot->GotoBookmark(bad.data()), QRInvalidArgumentException);
            unpivot->Close();
        }
    }

    TEST_F(ETUnpivotTest, AMeasureLongerThanTheKeptCellReadsBackWhole)
    {
        // 100,000 characters of wide text: 200,000 bytes, past the 65,532 kept.
        std::u16string text(100000, u'w');
        // A different last character proves that the end of the text arrived, not just the right
        // number of characters.
        text[99999] = u'z';
        const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        // The second cell is the single wide letter a. Its length is given explicitly because the
        // zero byte would otherwise end the string after one byte.
        HeldRows* rows = new HeldRows({SQL_WVARCHAR, SQL_WVARCHAR}, {{bytes, std::string("\x61\x00", 2)}});
        // The result is the measure alone, so the reads counted at the end belong to nothing else.
        AutoPtr<ETUnpivot> unpivot =
            Make<ETUnpivotNoNull>(rows, {Group({0}, {quarn_wstring(u"a")}), Group({1}, {quarn_wstring(u"b")})},
                                  {ETUnpivot::MEASURE_COLUMN}, {0}, {SQL_WVARCHAR});
        // Makes sure that the long text really does not fit the kept cell; with a larger cell the
        // test would no longer cover the second read.
        ASSERT_GT(200000, ETUnpivotNoNull::GetCachedCellSize());
        unpivot->Open(ETRelationalExpr::Context());
        std::vector<std::string> values = AllRows(*unpivot);
        ASSERT_EQ(2u, values.size());
        // The size is in characters of the converted text, half the number of bytes that were
        // stored.
        EXPECT_EQ(100000u, values[0].size());
        EXPECT_EQ('z', values[0].back());
        EXPECT_EQ("a", values[1]);
        // The long one is read again; the short one is answered from the copy.
        EXPECT_EQ((std::vector<int>{2, 1}), rows->m_reads);
        unpivot->Close();
    }

    TEST_F(ETUnpivotTest, ConstructionRefusesWhatNoRowCouldBeReadFrom)
    {
        using Kinds = std::vector<quarn_int32>;
        using Mapping = std::vector<quarn_uint16>;
        // Each case breaks one rule and names it for the failure message. The operand has 3
        // columns and the group 1, so operand column 5 and measure position 1 are both out of
        // range.
        const struct
        {
            Kinds m_kinds;
            Mapping m_mapping;
            const char* m_what;
        } cases[] = {
            {{ETUnpivot::MEASURE_COLUMN, 3}, {0, 0}, "an unknown kind"},
            {{ETUnpivot::PASS_THROUGH_COLUMN, ETUnpivot::MEASURE_COLUMN}, {5, 0}, "an operand column past the operand"},
            {{ETUnpivot::MEASURE_COLUMN, ETUnpivot::MEASURE_COLUMN}, {0, 1}, "a measure past the group's columns"},
            {{ETUnpivot::MEASURE_COLUMN}, {0}, "fewer kinds than columns"},
        };
        for (const auto& c : cases)
        {
            // Each call needs an operand of its own, since Make takes ownership and the refused
            // construction destroys it. The two result types make the last case, with a single
            // kind, one entry short.
            EXPECT_THROW(Make<ETUnpivot>(Quarters(), {Group({1}, {quarn_wstring(u"q1")})}, c.m_kinds, c.m_mapping,
                                         {SQL_INTEGER, SQL_INTEGER}),
                         QRInvalidArgumentException)
                << c.m_what;
        }
        // Without a group there is no row to give for any operand row, so an empty list is refused
        // although kinds, mapping and types agree.
        EXPECT_THROW(Make<ETUnpivot>(Quarters(), {}, {ETUnpivot::MEASURE_COLUMN}, {0}, {SQL_INTEGER}),
                     QRInvalidArgumentException)
            << "no group";
        EXPECT_THROW(ETUnpivot(AutoPtr<ETRelationalExpr>(), AutoPtr<ETUnpivotGroupDefinitionList>(
                                                                 new ETUnpivotGroupDefinitionList()),
                               {}, {}, ColumnsOf({})),
                     QRInvalidArgumentException);
    }
}
}
