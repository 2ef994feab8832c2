// The sorted result set: every row copied and the source closed at
// construction, the order of several keys with NULLs and directions, long
// values whole, the forward-only cursor and its refusals; and the catalog
// dispatch over a data source's own sources that deliver rows out of order.
#include "DSIExtFrameTestSupport.h"

#include "../../DSI/Client/CatalogTestSupport.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace QuarnDsiExtSortedTest
{
    using namespace QuarnDsiExtFrameTest;
    using Quarn::DSI::DSIColumnMetadata;
    using Quarn::DSI::DSIResultSetColumn;
    using Quarn::DSI::DSIResultSetColumns;
    using Strings = std::vector<std::string>;

    /// One row: a name (WVARCHAR), a number (INTEGER) and a note
    /// (WLONGVARCHAR); an empty optional is NULL.
    struct ListRow
    {
        std::optional<std::u16string> m_name;
        std::optional<quarn_int32> m_number;
        std::optional<std::u16string> m_note;
    };

    /// A result of rows held in memory that counts how it is used; it hands
    /// out text in pieces of at most m_piece bytes however much is asked for.
    class ListResult : public IResult
    {
    public:
        explicit ListResult(std::vector<ListRow> in_rows) : m_columns(true), m_rows(std::move(in_rows))
        {
            for (const quarn_int16 type : {static_cast<quarn_int16>(SQL_WVARCHAR), static_cast<quarn_int16>(SQL_INTEGER),
                                           static_cast<quarn_int16>(SQL_WLONGVARCHAR)})
            {
                AutoPtr<SqlTypeMetadata> metadata(
                    SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(type));
                m_columns.AddColumn(AutoPtr<DSIColumn>(
                    new DSIResultSetColumn(std::move(metadata), AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata()))));
            }
        }

        quarn_unsigned_native BulkFetch(quarn_unsigned_native, Quarn::DSI::IBulkBindings*) override { return 0; }
        void CloseCursor() override { ++m_closed; }
        bool SetDataNeeded(quarn_uint16 in_column, bool) override
        {
            m_needed.push_back(in_column);
            return true;
        }
        bool GetDataNeeded(quarn_uint16) override { return true; }

        using IResult::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native) override
        {
            const ListRow& row = m_rows.at(static_cast<size_t>(m_position));
            if (1 == in_column)
            {
                io_data->SetNull(!row.m_number.has_value());
                if (row.m_number)
                {
                    std::memcpy(io_data->GetBuffer(), &*row.m_number, sizeof(quarn_int32));
                }
                return false;
            }
            const std::optional<std::u16string>& text = (0 == in_column) ? row.m_name : row.m_note;
            if (!text)
            {
                io_data->SetNull(true);
                return false;
            }
            const quarn_wstring value(text->c_str());
            return DSITypeUtilities::OutputWVarCharStringData(&value, io_data, in_offset, m_piece);
        }

        void MarkCell(const void*) override {}
        DSIResultType GetResultType() override { return Quarn::DSI::RESULT_SET; }
        bool HasRowCount() override { return false; }
        IColumns* GetSelectColumns() override { return &m_columns; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetCursorType(quarn_int32) override {}
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool Move(quarn_int32, quarn_signed_native) override
        {
            ++m_moves;
            if (m_position < static_cast<long>(m_rows.size()))
            {
                ++m_position;
            }
            return m_position < static_cast<long>(m_rows.size());
        }

        DSIResultSetColumns m_columns;
        std::vector<ListRow> m_rows;
        long m_position = -1;
        quarn_signed_native m_piece = RETRIEVE_ALL_DATA;
        int m_moves = 0;
        int m_closed = 0;
        std::vector<quarn_uint16> m_needed;
    };

    class DSIExtSortedResultSetTest : public FrameFixture
    {
    protected:
        static void SetUpTestSuite() { Platform::InitializePlatform(false, DriverType::DRIVER); }
        static void TearDownTestSuite() { Platform::UninitializePlatform(); }

        /// The sorted set over the rows; the source stays reachable.
        Quarn::Support::AutoPtr<DSIExtSortedResultSet> Sorted(std::vector<ListRow> in_rows, ETSortSpecs in_keys,
                                                      quarn_uint32 in_nullCollation = 1,
                                                      quarn_signed_native in_piece = RETRIEVE_ALL_DATA)
        {
            m_source = new ListResult(std::move(in_rows));
            m_source->m_piece = in_piece;
            return Quarn::Support::MakeAutoPtr<DSIExtSortedResultSet>(&m_statement, nullptr, AutoPtr<IResult>(m_source), in_keys,
                                                           0, in_nullCollation, false);
        }

        std::string Cell(IResult* in_result, quarn_uint16 in_column)
        {
            DSIColumn* column = in_result->GetSelectColumns()->GetColumn(in_column);
            AutoPtr<SqlData> data = m_connection.GetSqlDataFactory()->CreateNewSqlData(column->GetMetadata());
            in_result->RetrieveData(in_column, data.Get(), static_cast<quarn_uint64>(0), RETRIEVE_ALL_DATA);
            if (data->IsNull())
            {
                return "<NULL>";
            }
            if (1 == in_column)
            {
                return std::to_string(*static_cast<const quarn_int32*>(data->GetBuffer()));
            }
            return N(quarn_wstring(data->GetBuffer(), static_cast<quarn_int32>(data->GetLength()),
                                   data->GetMetadata()->GetEncoding()));
        }

        /// A catalog cell: text, or the number of an integer column.
        std::string CatalogCell(IResult* in_result, quarn_uint16 in_column)
        {
            DSIColumn* column = in_result->GetSelectColumns()->GetColumn(in_column);
            AutoPtr<SqlData> data = m_connection.GetSqlDataFactory()->CreateNewSqlData(column->GetMetadata());
            in_result->RetrieveData(in_column, data.Get(), static_cast<quarn_uint64>(0), RETRIEVE_ALL_DATA);
            if (data->IsNull())
            {
                return "<NULL>";
            }
            if (!column->GetMetadata()->IsAnyCharacterType())
            {
                quarn_int32 value = 0;
                std::memcpy(&value, data->GetBuffer(), std::min<size_t>(sizeof(value), data->GetLength()));
                return std::to_string(value);
            }
            return N(quarn_wstring(data->GetBuffer(), static_cast<quarn_int32>(data->GetLength()),
                                   data->GetMetadata()->GetEncoding()));
        }

        /// Name and number of every row, the first move as the cursor makes it.
        Strings Rows(IResult* in_result)
        {
            Strings rows;
            while (in_result->Move(DSI_DIR_NEXT, 1))
            {
                rows.push_back(Cell(in_result, 0) + "|" + Cell(in_result, 1));
            }
            return rows;
        }

        ListResult* m_source = nullptr;
    };

    ListRow R(std::optional<std::u16string> in_name, std::optional<quarn_int32> in_number,
              std::optional<std::u16string> in_note = std::nullopt)
    {
        return ListRow{std::move(in_name), in_number, std::move(in_note)};
    }

TEST_F(DSIExtSortedResultSetTest, ConstructionCopiesEveryRowClosesTheSourceAndSorts)
{
    Quarn::Support::AutoPtr<DSIExtSortedResultSet> sorted =
        Sorted({R(u"b", 2), R(u"a", 9), R(std::nullopt, 5), R(u"b", 1), R(u"a", std::nullopt), R(u"c", 0)},
               {AESortSpec{0, true}, AESortSpec{1, false}});
    // All read before the first move: six rows and the move that found no
    // seventh, every column asked for, the cursor closed once.
    EXPECT_EQ(7, m_source->m_moves);
    EXPECT_EQ(1, m_source->m_closed);
    EXPECT_EQ((std::vector<quarn_uint16>{0, 1, 2}), m_source->m_needed);
    quarn_uint64 count = 0;
    EXPECT_TRUE(sorted->HasRowCount());
    EXPECT_TRUE(sorted->TryGetRowCount(count));
    EXPECT_EQ(6u, count);

    // By name ascending, then number descending; NULLs low (collation 1):
    // first on an ascending key, last on a descending one.
    EXPECT_EQ(Strings({"<NULL>|5", "a|9", "a|<NULL>", "b|2", "b|1", "c|0"}), Rows(sorted.Get()));
    EXPECT_FALSE(sorted->Move(DSI_DIR_NEXT, 1));
}

TEST_F(DSIExtSortedResultSetTest, TheNullCollationPlacesNullsAndEqualKeysKeepTheirOrder)
{
    const std::vector<ListRow> rows = {R(u"x", 3), R(std::nullopt, 1), R(u"x", 1), R(u"w", 2), R(std::nullopt, 2)};
    struct Case
    {
        quarn_uint32 m_nullCollation;
        bool m_ascending;
        Strings m_rows;
    };
    const Case cases[] = {
        {0, true, {"w|2", "x|3", "x|1", "<NULL>|1", "<NULL>|2"}},  // NULL is the highest value
        {0, false, {"<NULL>|1", "<NULL>|2", "x|3", "x|1", "w|2"}},
        {1, false, {"x|3", "x|1", "w|2", "<NULL>|1", "<NULL>|2"}}, // NULL is the lowest value
        {2, false, {"<NULL>|1", "<NULL>|2", "x|3", "x|1", "w|2"}}, // NULLs first in either direction
        {4, true, {"w|2", "x|3", "x|1", "<NULL>|1", "<NULL>|2"}},  // NULLs last in either direction
    };
    for (const Case& c : cases)
    {
        Quarn::Support::AutoPtr<DSIExtSortedResultSet> sorted = Sorted(rows, {AESortSpec{0, c.m_ascending}}, c.m_nullCollation);
        EXPECT_EQ(c.m_rows, Rows(sorted.Get())) << c.m_nullCollation << " " << c.m_ascending;
    }
    // 3 is no null collation.
    EXPECT_EQ("InvalidArgument", ErrorKey([&] { Sorted(rows, {AESortSpec{0, true}}, 3); }));
}

TEST_F(DSIExtSortedResultSetTest, IntegerKeysSortInTheirSignedOrder)
{
    // A catalog sorted on an INTEGER column (as on a data type code, where
    // the wide types' codes are negative): negative numbers before zero, the
    // extremes at the ends, in either direction.
    const std::vector<quarn_int32> numbers{2, -1, std::numeric_limits<quarn_int32>::min(), 0,
                                           std::numeric_limits<quarn_int32>::max(), -9, 1};
    std::vector<ListRow> rows;
    for (quarn_int32 number : numbers)
    {
        rows.push_back(R(u"n", number));
    }
    for (bool ascending : {true, false})
    {
        std::vector<quarn_int32> order = numbers;
        std::sort(order.begin(), order.end());
        if (!ascending)
        {
            std::reverse(order.begin(), order.end());
        }
        Strings expected;
        for (quarn_int32 number : order)
        {
            expected.push_back("n|" + std::to_string(number));
        }
        Quarn::Support::AutoPtr<DSIExtSortedResultSet> sorted = Sorted(rows, {AESortSpec{1, ascending}});
        EXPECT_EQ(expected, Rows(sorted.Get())) << (ascending ? "ascending" : "descending");
    }
}

TEST_F(DSIExtSortedResultSetTest, TextSortsThroughTheColumnsCollation)
{
    // The BINARY collation of the columns: upper case before lower case, a
    // prefix before its extensions, and trailing blanks do not count, so
    // "ab " and "ab" are equal and keep the order they came in.
    Quarn::Support::AutoPtr<DSIExtSortedResultSet> sorted =
        Sorted({R(u"b", 2), R(u"ab ", 3), R(u"B", 4), R(u"ab", 5), R(u"a", 6), R(u"Z", 8), R(u"a_b", 9), R(u"A1", 1)},
               {AESortSpec{0, true}});
    EXPECT_EQ(Strings({"A1|1", "B|4", "Z|8", "a|6", "a_b|9", "ab |3", "ab|5", "b|2"}), Rows(sorted.Get()));

    // Beyond ASCII the order is the collation's too: by code point, so "b"
    // comes before U+00E9, U+00E9 before U+0100, and a prefix first.
    Quarn::Support::AutoPtr<DSIExtSortedResultSet> wide =
        Sorted({R(u"\u0101", 1), R(u"b", 2), R(u"\u00e9", 3), R(u"\u0100", 4), R(u"\u00e9a", 5)}, {AESortSpec{0, true}});
    EXPECT_EQ(Strings({"b|2", "\u00e9|3", "\u00e9a|5", "\u0100|4", "\u0101|1"}), Rows(wide.Get()));
}

TEST_F(DSIExtSortedResultSetTest, LongValuesAreCopiedWholeAndReadInPieces)
{
    std::u16string longNote(100000, u'n');
    longNote[0] = u'<';
    longNote[longNote.size() - 1] = u'>';
    // The source hands text out 1000 bytes at a time.
    Quarn::Support::AutoPtr<DSIExtSortedResultSet> sorted =
        Sorted({R(u"z", 1, longNote), R(u"a", 2, std::nullopt), R(u"m", 3, u"short")}, {AESortSpec{0, true}},
               1, 1000);

    std::vector<std::string> notes;
    while (sorted->Move(DSI_DIR_NEXT, 1))
    {
        notes.push_back(Cell(sorted.Get(), 2));
    }
    ASSERT_EQ(3u, notes.size());
    EXPECT_EQ("<NULL>", notes[0]);
    EXPECT_EQ("short", notes[1]);
    EXPECT_EQ(N(quarn_wstring(longNote.c_str())), notes[2]);

    // A reader of pieces gets the value in order and is told when more remains.
    Quarn::Support::AutoPtr<DSIExtSortedResultSet> again =
        Sorted({R(u"z", 1, longNote)}, {AESortSpec{0, true}});
    ASSERT_TRUE(again->Move(DSI_DIR_NEXT, 1));
    DSIColumn* column = again->GetSelectColumns()->GetColumn(2);
    AutoPtr<SqlData> piece = m_connection.GetSqlDataFactory()->CreateNewSqlData(column->GetMetadata());
    EXPECT_TRUE(again->RetrieveData(2, piece.Get(), static_cast<quarn_signed_native>(0), 10));
    EXPECT_EQ(10u, piece->GetLength());
    const quarn_uint64 bytes = 2 * longNote.size();
    EXPECT_FALSE(again->RetrieveData(2, piece.Get(), static_cast<quarn_signed_native>(bytes - 4), 10));
    EXPECT_EQ(4u, piece->GetLength());
    EXPECT_EQ("n>", N(quarn_wstring(piece->GetBuffer(), 4, piece->GetMetadata()->GetEncoding())));
}

TEST_F(DSIExtSortedResultSetTest, TheCursorIsForwardOnlyAndItsFirstMoveGoesToTheFirstRow)
{
    Quarn::Support::AutoPtr<DSIExtSortedResultSet> sorted = Sorted({R(u"b", 1), R(u"a", 2)}, {AESortSpec{0, true}});
    // The columns are the source's own.
    EXPECT_EQ(&m_source->m_columns, sorted->GetSelectColumns());
    EXPECT_EQ(Quarn::DSI::RESULT_SET, sorted->GetResultType());

    EXPECT_NO_THROW(sorted->SetCursorType(0));
    std::string parameter;
    EXPECT_EQ("CursorTypeNotSupported", ErrorKey([&] { sorted->SetCursorType(1); }, &parameter));
    EXPECT_EQ("1", parameter);
    EXPECT_FALSE(sorted->IsBulkFetchSupported({0}));
    EXPECT_EQ("FuncNotSupported", ErrorKey([&] { sorted->BulkFetch(10, nullptr); }));

    // Whatever the first move asks, it reaches the first sorted row.
    EXPECT_TRUE(sorted->Move(DSI_DIR_NEXT, 5));
    EXPECT_EQ("a", Cell(sorted.Get(), 0));
    EXPECT_TRUE(sorted->Move(DSI_DIR_NEXT, 1));
    EXPECT_EQ("b", Cell(sorted.Get(), 0));
    EXPECT_FALSE(sorted->Move(DSI_DIR_NEXT, 1));
    EXPECT_EQ("InvalidColumnNum", ErrorKey([&] { Cell(sorted.Get(), 3); }));

    // No rows: the first move finds none.
    Quarn::Support::AutoPtr<DSIExtSortedResultSet> empty = Sorted({}, {AESortSpec{1, true}});
    EXPECT_FALSE(empty->Move(DSI_DIR_NEXT, 1));
    EXPECT_EQ(1, m_source->m_closed);

    EXPECT_EQ("InvalidArgument", ErrorKey([&] {
                  DSIExtSortedResultSet none(&m_statement, nullptr, AutoPtr<IResult>(), {AESortSpec{0, true}}, 0, 1,
                                             false);
              }));
    // A key beyond the columns is refused before anything is read.
    EXPECT_EQ("InvalidArgument", ErrorKey([&] { Sorted({R(u"a", 1)}, {AESortSpec{3, true}}); }));
}
}

namespace QuarnDsiExtSortedTest
{
    using QuarnCatalogTest::InMemoryMetadataSource;
    using MetaRow = QuarnCatalogTest::Row;

    /// A data engine whose own table and column sources hand rows out in
    /// the order given.
    class OwnSourcesEngine : public TinyEngine
    {
    public:
        OwnSourcesEngine(IStatement* in_statement, std::vector<MetaRow> in_tables, std::vector<MetaRow> in_columns) :
            TinyEngine(in_statement, true), m_tables(std::move(in_tables)), m_columns(std::move(in_columns))
        {
        }

        using TinyEngine::MakeNewMetadataTable;
        AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableId in_id,
                                                        const DSIMetadataRestrictions& in_restrictions,
                                                        const quarn_wstring&, const quarn_wstring&, bool) override
        {
            if (DSI_MDT_TABLES == in_id)
            {
                return AutoPtr<DSIMetadataSource>(new InMemoryMetadataSource(in_restrictions, m_tables));
            }
            if (DSI_MDT_COLUMNS == in_id)
            {
                return AutoPtr<DSIMetadataSource>(new InMemoryMetadataSource(in_restrictions, m_columns));
            }
            return {};
        }

    private:
        std::vector<MetaRow> m_tables;
        std::vector<MetaRow> m_columns;
    };

TEST_F(DSIExtSortedResultSetTest, CatalogResultsOfADataSourcesOwnSourcesComeBackInTheirOrder)
{
    using Quarn::DSI::DSI_CATALOG_NAME_COLUMN_TAG;
    using Quarn::DSI::DSI_REMARKS_COLUMN_TAG;
    using Quarn::DSI::DSI_SCHEMA_NAME_COLUMN_TAG;
    using Quarn::DSI::DSI_TABLE_NAME_COLUMN_TAG;
    using Quarn::DSI::DSI_TABLE_TYPE_COLUMN_TAG;
    const std::u16string remark(20000, u'r');
    auto table = [](std::optional<std::u16string> in_catalog, std::u16string in_schema, std::u16string in_name,
                    std::u16string in_type, std::optional<std::u16string> in_remark) {
        MetaRow row{{DSI_SCHEMA_NAME_COLUMN_TAG, in_schema}, {DSI_TABLE_NAME_COLUMN_TAG, in_name},
                    {DSI_TABLE_TYPE_COLUMN_TAG, in_type}};
        if (in_catalog)
        {
            row[DSI_CATALOG_NAME_COLUMN_TAG] = *in_catalog;
        }
        if (in_remark)
        {
            row[DSI_REMARKS_COLUMN_TAG] = *in_remark;
        }
        return row;
    };
    std::vector<MetaRow> tables = {
        table(u"C", u"ks", u"t2", u"TABLE", remark),  table(u"C", u"ks", u"T1", u"TABLE", std::nullopt),
        table(u"C", u"KS", u"z", u"TABLE", u"x"),      table(std::nullopt, u"ks", u"a", u"TABLE", std::nullopt),
        table(u"B", u"ks", u"v", u"VIEW", std::nullopt), table(u"C", u"ks", u"t10", u"TABLE", std::nullopt)};

    // Ordinal positions out of order, within tables out of order.
    auto column = [](std::u16string in_table, std::u16string in_name, quarn_int32 in_position) {
        return MetaRow{{DSI_CATALOG_NAME_COLUMN_TAG, std::u16string(u"C")},
                       {DSI_SCHEMA_NAME_COLUMN_TAG, std::u16string(u"ks")},
                       {DSI_TABLE_NAME_COLUMN_TAG, in_table},
                       {Quarn::DSI::DSI_COLUMN_NAME_COLUMN_TAG, in_name},
                       {Quarn::DSI::DSI_ORDINAL_POSITION_COLUMN_TAG, in_position}};
    };
    std::vector<MetaRow> columns = {column(u"t", u"c3", 3), column(u"s", u"k", 1), column(u"t", u"c10", 10),
                                    column(u"t", u"c1", 1), column(u"t", u"c2", 2)};

    OwnSourcesEngine engine(&m_statement, tables, columns);
    const Variant any(quarn_wstring{});
    AutoPtr<IResult> list =
        engine.MakeNewMetadataResult(DSI_MDT_TABLES, {any, any, any, any}, quarn_wstring(u"\\"), quarn_wstring(u"\""), false);
    Strings rows;
    std::string longRemark;
    while (list->Move(DSI_DIR_NEXT, 0))
    {
        rows.push_back(CatalogCell(list.Get(), 0) + "|" + CatalogCell(list.Get(), 1) + "|" + CatalogCell(list.Get(), 2) +
                       "|" + CatalogCell(list.Get(), 3));
        const std::string note = CatalogCell(list.Get(), 4);
        if (note.size() > 100)
        {
            longRemark = note;
        }
    }
    // By type, catalog (NULL first), schema and name, by code unit.
    EXPECT_EQ(Strings({"<NULL>|ks|a|TABLE", "C|KS|z|TABLE", "C|ks|T1|TABLE", "C|ks|t10|TABLE", "C|ks|t2|TABLE",
                       "B|ks|v|VIEW"}),
              rows);
    EXPECT_EQ(N(quarn_wstring(remark.c_str())), longRemark);

    AutoPtr<IResult> described = engine.MakeNewMetadataResult(DSI_MDT_COLUMNS, {any, any, any, any},
                                                               quarn_wstring(u"\\"), quarn_wstring(u"\""), false);
    Strings names;
    while (described->Move(DSI_DIR_NEXT, 0))
    {
        names.push_back(CatalogCell(described.Get(), 2) + "." + CatalogCell(described.Get(), 3));
    }
    // Ordinal positions compare as numbers: 10 after 3.
    EXPECT_EQ(Strings({"s.k", "t.c1", "t.c2", "t.c3", "t.c10"}), names);

    // The connection's null collation decides where the NULL catalog goes:
    // at the end of its type's rows with NULLs last in either direction.
    m_connection.SetProperty(DSI_CONN_NULL_COLLATION, AttributeData::MakeNewUInt16AttributeData(4));
    AutoPtr<IResult> nullsLast =
        engine.MakeNewMetadataResult(DSI_MDT_TABLES, {any, any, any, any}, quarn_wstring(u"\\"), quarn_wstring(u"\""), false);
    Strings catalogs;
    while (nullsLast->Move(DSI_DIR_NEXT, 0))
    {
        catalogs.push_back(CatalogCell(nullsLast.Get(), 0) + "." + CatalogCell(nullsLast.Get(), 2));
    }
    EXPECT_EQ(Strings({"C.z", "C.T1", "C.t10", "C.t2", "<NULL>.a", "B.v"}), catalogs);
}
}
