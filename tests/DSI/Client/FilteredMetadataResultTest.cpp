// The catalog result over a metadata source: forward moves with and without
// row filtering, cells by position (from the source, always NULL, or extra
// columns by their own tags), row counts, the cursor contract and its
// refusals; and the two sources the interface supplies itself.
#include "CatalogTestSupport.h"

#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSIMetadataColumns.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "DSI/Client/DSITableTypeOnlyMetadataSource.h"
#include "DSI/Client/FilteredMetadataResult.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

namespace QuarnCatalogTest
{
    /// Adds two extra columns, tagged 500 and 501.
    class SourceWithExtraColumns : public InMemoryMetadataSource
    {
    public:
        // The rows move into the base class with default restrictions. The factory is held as a
        // plain pointer that this class never deletes, and it is used again in GetCustomColumns,
        // so it must outlive the source.
        SourceWithExtraColumns(SqlTypeMetadataFactory* in_factory, std::vector<Row> in_rows) :
            InMemoryMetadataSource(DSIMetadataRestrictions(), std::move(in_rows)),
            m_factory(in_factory)
        {
        }

        // The order of the tags sets the order of the columns: appended to five output columns,
        // tag 500 ends up at position 5 and tag 501 at position 6.
        void GetCustomColumns(DSICustomMetadataColumns& io_columns) override
        {
            for (quarn_uint16 tag : {500, 501})
            {
                AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
                metadata->m_name = quarn_wstring(u"EXTRA_") + NumberConverter::ConvertUInt16ToWString(tag);
                // Both metadata objects are handed over to the new column, so `metadata` must not
                // be used after this statement.
                io_columns.emplace_back(new DSICustomMetadataColumn(
                    AutoPtr<SqlTypeMetadata>(m_factory->CreateNewSqlTypeMetadata(-9)), std::move(metadata), tag));
            }
        }

        // An extra cell is looked up through the same path as an ordinary one, which works because
        // the test rows are keyed by tag: a row holding {500, "first"} answers for tag 500 just as
        // it does for tag 2.
        bool GetCustomMetadata(quarn_uint16 in_columnTag, SqlData* io_data, quarn_signed_native in_offset,
                               quarn_signed_native in_maxSize) override
        {
            return GetMetadata(in_columnTag, io_data, in_offset, in_maxSize);
        }

    private:
        SqlTypeMetadataFactory* m_factory;
    };

    // Builds results over an in-memory source with a fixed set of five columns, so that each test
    // only chooses its rows, whether row filtering is on, and an optional table name to filter by.
    class FilteredMetadataResultTest : public CatalogTest
    {
    protected:
        FilteredMetadataResultTest() : m_helper(&m_connection) {}

        /// The SQLTables columns, the last two of them NULL columns.
        DSIOutputMetadataColumnVector TableColumns()
        {
            DSIOutputMetadataColumnVector columns;
            const quarn_int32 tags[] = {0, 1, 2, 3, 4};
            for (quarn_int32 tag : tags)
            {
                // Tags 0 to 2 read their cells from the source; tags 3 and 4 are NULL whatever the
                // row holds. Each column is given the address of the fixture's helper, so the
                // columns must not outlive the fixture.
                columns.push_back(DSIOutputMetadataColumnFactory::CreateOutputMetadataColumn(
                    &m_statement, DSI_MDT_TABLES, tag, (3 <= tag) ? DSI_VALUE_ALWAYS_NULL : DSI_VALUE_FROM_SOURCE,
                    &m_helper, false, false, true));
            }
            return columns;
        }

        // Takes ownership of the source. A test that wants to inspect the source afterwards keeps
        // its own raw pointer, which is good only while the returned result lives. Without a table
        // name the filter list stays empty, even when row filtering is on.
        AutoPtr<FilteredMetadataResult> Make(AutoPtr<DSIMetadataSource> in_source, bool in_isRowFilteringOn,
                                             const char16_t* in_tableName = nullptr)
        {
            DSIOutputMetadataColumnVector columns = TableColumns();
            DSIMetadataFilterVector filters;
            if (in_tableName)
            {
                // The 2 is the tag under which the test rows keep the table name, so a filter for
                // "A" is matched against that cell.
                filters.emplace_back(new OAMetadataFilter(&m_connection, quarn_wstring(in_tableName), 2, true));
            }
            AutoPtr<FilteredMetadataResult> result(
                new FilteredMetadataResult(std::move(in_source), columns, filters, in_isRowFilteringOn));
            // Both vectors are passed as plain lvalues, yet the constructor takes their contents
            // and leaves them empty, so a caller cannot build a second result from them. EXPECT is
            // used because ASSERT cannot appear in a function that returns a value.
            EXPECT_TRUE(columns.empty());
            EXPECT_TRUE(filters.empty());
            return result;
        }

        // Two rows are named "A" and one "B", so a filter for "A" keeps s1 and s3. Only the first
        // row has a value under tag 3, which shows that an always-NULL column hides it.
        static std::vector<Row> ThreeRows()
        {
            return {{{0, u"c"}, {1, u"s1"}, {2, u"A"}, {3, u"TABLE"}},
                    {{0, u"c"}, {1, u"s2"}, {2, u"B"}},
                    {{0, u"c"}, {1, u"s3"}, {2, u"A"}}};
        }

        DSIDataEngine::CatalogFunctionHelper m_helper;
        typedef std::vector<std::vector<std::string>> Table;
    };

    TEST_F(FilteredMetadataResultTest, RowFilteringSkipsRejectedRows)
    {
        InMemoryMetadataSource* source = new InMemoryMetadataSource(DSIMetadataRestrictions(), ThreeRows());
        AutoPtr<FilteredMetadataResult> filtered = Make(AutoPtr<DSIMetadataSource>(source), true, u"A");
        // The fallback of 99 makes the comparison fail cleanly if no filters were registered at
        // all.
        EXPECT_EQ(size_t(1), source->m_registeredFilters.value_or(99));
        // The list the source was shown is the one the result keeps.
        ASSERT_NE(nullptr, source->m_registeredList);
        EXPECT_EQ(size_t(1), source->m_registeredList->size());
        // Row s2 is skipped inside the move, not returned as an empty row. The "TABLE" of s1 reads
        // as NULL because column 3 does not read from the source.
        EXPECT_EQ(Table({{"c", "s1", "A", "<NULL>", "<NULL>"}, {"c", "s3", "A", "<NULL>", "<NULL>"}}),
                  Rows(filtered.Get()));

        InMemoryMetadataSource* unfilteredSource = new InMemoryMetadataSource(DSIMetadataRestrictions(), ThreeRows());
        AutoPtr<FilteredMetadataResult> unfiltered = Make(AutoPtr<DSIMetadataSource>(unfilteredSource), false, u"A");
        // With row filtering off, the source is not told about the filter and the result does not
        // apply it either, so the "B" row comes through as well.
        EXPECT_FALSE(unfilteredSource->m_registeredFilters.has_value());
        EXPECT_EQ(size_t(3), Rows(unfiltered.Get()).size());
    }

    TEST_F(FilteredMetadataResultTest, ARowWithoutAValueFailsARestriction)
    {
        // The NULL row follows one that matches: its data object still holds "A".
        std::vector<Row> rows = {{{2, u"A"}}, {{2, Cell()}}, {{1, u"x"}}, {{2, u"A"}}};
        // Only the first and last rows match. The second has an explicit NULL under tag 2 and the
        // third has no such cell. A filter that compared the buffer without checking for NULL
        // first could let the second row pass on the "A" left by the first.
        AutoPtr<FilteredMetadataResult> result =
            Make(AutoPtr<DSIMetadataSource>(new InMemoryMetadataSource(DSIMetadataRestrictions(), rows)), true, u"A");
        EXPECT_EQ(size_t(2), Rows(result.Get()).size());
    }

    TEST_F(FilteredMetadataResultTest, NullColumnsAreNeverAskedOfTheSource)
    {
        InMemoryMetadataSource* source = new InMemoryMetadataSource(DSIMetadataRestrictions(), ThreeRows());
        AutoPtr<FilteredMetadataResult> result = Make(AutoPtr<DSIMetadataSource>(source), false);
        ASSERT_TRUE(result->Move(DSI_DIR_NEXT, 0));
        // The order of the reads matters: the NULL column comes first, while the list of requested
        // tags is still empty. Row filtering is off, so the move itself has requested no cell
        // either.
        EXPECT_EQ("<NULL>", Text(result.Get(), 3));
        EXPECT_TRUE(source->m_asked.empty());
        EXPECT_EQ("A", Text(result.Get(), 2));
        EXPECT_EQ(std::vector<quarn_int32>({2}), source->m_asked);
    }

    TEST_F(FilteredMetadataResultTest, ExtraColumnsFollowTheOutputColumns)
    {
        std::vector<Row> rows = {{{2, u"t"}, {500, u"first"}, {501, u"second"}}};
        AutoPtr<FilteredMetadataResult> result = Make(
            AutoPtr<DSIMetadataSource>(new SourceWithExtraColumns(m_connection.GetSqlTypeMetadataFactory(), rows)),
            true);
        EXPECT_EQ(std::vector<std::string>({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS",
                                            "EXTRA_500", "EXTRA_501"}),
                  ColumnNames(result.Get()));
        ASSERT_TRUE(result->Move(DSI_DIR_NEXT, 0));
        // Position and tag differ here: the result has to turn position 5 into tag 500 before it
        // asks the source.
        EXPECT_EQ("first", Text(result.Get(), 5));
        EXPECT_EQ("second", Text(result.Get(), 6));
        AutoPtr<SqlData> data = m_connection.GetSqlDataFactory()->CreateNewSqlData(
            result->GetSelectColumns()->GetColumn(0)->GetMetadata());
        // Five output columns and two extra ones give positions 0 to 6, so 7 is the first invalid
        // one.
        ExpectDSIError([&] { result->RetrieveData(7, data.Get(), static_cast<quarn_uint64>(0), RETRIEVE_ALL_DATA); },
                       u"InvalidColumnNum", {u"7"});
        // The call is repeated to check the exception's class, where the check above looks at the
        // message key and its parameter.
        EXPECT_THROW(result->RetrieveData(7, data.Get(), static_cast<quarn_uint64>(0), RETRIEVE_ALL_DATA),
                     BadColumnException);
        ExpectDSIError([&] { result->GetSelectColumns()->GetColumn(7); }, u"InvalidColumnNum", {u"7"});
    }

    TEST_F(FilteredMetadataResultTest, LongCellsComeInPieces)
    {
        std::vector<Row> rows = {{{2, u"abcdefgh"}}};
        AutoPtr<FilteredMetadataResult> result =
            Make(AutoPtr<DSIMetadataSource>(new InMemoryMetadataSource(DSIMetadataRestrictions(), rows)), false);
        ASSERT_TRUE(result->Move(DSI_DIR_NEXT, 0));
        AutoPtr<SqlData> data = m_connection.GetSqlDataFactory()->CreateNewSqlData(
            result->GetSelectColumns()->GetColumn(2)->GetMetadata());
        // Six bytes are three UTF-16 code units; the rest follows from the next offset.
        EXPECT_EQ(DSI_RETRIEVE_NO_TOTAL, result->RetrieveData(2, data.Get(), static_cast<quarn_uint64>(0), 6));
        // Only GetLength() bytes of the buffer belong to the current piece, so the string is built
        // from that length and not from a terminator.
        EXPECT_EQ("abc", N(quarn_wstring(data->GetBuffer(), static_cast<quarn_int32>(data->GetLength()), ENC_UTF16_LE)));
        // Offsets and sizes are in bytes. The eight characters take 16 bytes, so from offset 6
        // there are 10 left; they fit into 100, and the call returns that remainder.
        EXPECT_EQ(10, result->RetrieveData(2, data.Get(), static_cast<quarn_uint64>(6), 100));
        EXPECT_EQ("defgh", N(quarn_wstring(data->GetBuffer(), static_cast<quarn_int32>(data->GetLength()), ENC_UTF16_LE)));
    }

    TEST_F(FilteredMetadataResultTest, RowCountsAndTheCursorContract)
    {
        InMemoryMetadataSource* counted = new InMemoryMetadataSource(DSIMetadataRestrictions(), ThreeRows());
        counted->m_rowCount = 3;
        AutoPtr<FilteredMetadataResult> result = Make(AutoPtr<DSIMetadataSource>(counted), true);
        quarn_uint64 count = 0;
        // Row filtering is on, but there is no filter that could reject a row, so the source's
        // count still holds for the result.
        EXPECT_TRUE(result->TryGetRowCount(count));
        EXPECT_EQ(3u, count);
        EXPECT_TRUE(result->HasRowCount());
        EXPECT_EQ(3u, result->GetRowCount());

        InMemoryMetadataSource* filteredCounted = new InMemoryMetadataSource(DSIMetadataRestrictions(), ThreeRows());
        filteredCounted->m_rowCount = 3;
        AutoPtr<FilteredMetadataResult> filtered = Make(AutoPtr<DSIMetadataSource>(filteredCounted), true, u"A");
        // The source still says 3, but only two rows match "A". With a filter in force the count
        // is withheld, not passed on wrongly.
        EXPECT_FALSE(filtered->TryGetRowCount(count));
        EXPECT_FALSE(filtered->HasRowCount());

        AutoPtr<FilteredMetadataResult> uncounted =
            Make(AutoPtr<DSIMetadataSource>(new InMemoryMetadataSource(DSIMetadataRestrictions(), ThreeRows())), false);
        EXPECT_FALSE(uncounted->TryGetRowCount(count));

        EXPECT_EQ(RESULT_SET, result->GetResultType());
        result->SetCursorType(DSI_FORWARD_ONLY);
        ExpectDSIError([&] { result->SetCursorType(1); }, u"CursorTypeNotSupported", {u"1"});
        ExpectDSIError([&] { result->BulkFetch(1, nullptr); }, u"FuncNotSupported");
        ExpectDSIError([&] { result->MarkCell(nullptr); }, u"CellmarkingNotSupported");

        // Position 10 lies beyond the result's five columns. Asking about it before it is set
        // gives false, and setting it must leave positions 0 to 9 unset.
        EXPECT_FALSE(result->GetDataNeeded(10));
        result->SetDataNeeded(10, true);
        EXPECT_TRUE(result->GetDataNeeded(10));
        for (quarn_uint16 column = 0; column < 10; ++column)
        {
            EXPECT_FALSE(result->GetDataNeeded(column));
        }

        // Closing rewinds the source.
        EXPECT_EQ(size_t(3), Rows(result.Get()).size());
        result->CloseCursor();
        EXPECT_EQ(size_t(3), Rows(result.Get()).size());
    }

    TEST_F(FilteredMetadataResultTest, ASourceIsRequired)
    {
        // The error comes from the constructor, so Make never reaches its own checks. Row
        // filtering is on, which means the missing source must be noticed before any filters are
        // registered with it.
        ExpectDSIError([&] { Make(AutoPtr<DSIMetadataSource>(), true); }, u"MetadataSourceNotFound");
    }

    TEST_F(FilteredMetadataResultTest, TheInterfacesOwnSources)
    {
        // The extra parentheses keep this from being parsed as a function declaration.
        DSITableTypeOnlyMetadataSource source((DSIMetadataRestrictions()));
        AutoPtr<SqlTypeMetadata> text(m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(-9));
        AutoPtr<SqlData> data = m_connection.GetSqlDataFactory()->CreateNewSqlData(text.Get());
        // Reads the type at the source's current position. One data object serves every read, so
        // NULL is tested before the buffer is decoded.
        auto type = [&]() {
            source.GetMetadata(DSI_TABLE_TYPE_COLUMN_TAG, data.Get(), 0, RETRIEVE_ALL_DATA);
            return data->IsNull() ? std::string("<NULL>")
                                  : N(quarn_wstring(data->GetBuffer(), static_cast<quarn_int32>(data->GetLength()),
                                                    ENC_UTF16_LE));
        };
        EXPECT_EQ("<NULL>", type());
        std::vector<std::string> seen;
        while (source.Move(DSI_DIR_NEXT, 0))
        {
            seen.push_back(type());
        }
        EXPECT_EQ(std::vector<std::string>({"TABLE", "SYSTEM TABLE", "VIEW"}), seen);
        // Past the last row the cell is NULL again, as it was before the first move, and further
        // moves keep returning false until CloseCursor puts the source back at the start.
        EXPECT_EQ("<NULL>", type());
        EXPECT_FALSE(source.Move(DSI_DIR_NEXT, 0));
        source.CloseCursor();
        ASSERT_TRUE(source.Move(DSI_DIR_NEXT, 0));
        EXPECT_EQ("TABLE", type());
        // A piece smaller than the value, then the rest.
        EXPECT_TRUE(source.GetMetadata(DSI_TABLE_TYPE_COLUMN_TAG, data.Get(), 0, 4));
        EXPECT_EQ(4u, data->GetLength());
        EXPECT_FALSE(source.GetMetadata(DSI_TABLE_TYPE_COLUMN_TAG, data.Get(), 4, 100));
        EXPECT_EQ(6u, data->GetLength());
        ExpectDSIError([&] { source.GetMetadata(DSI_TABLE_NAME_COLUMN_TAG, data.Get(), 0, RETRIEVE_ALL_DATA); },
                       u"InvalidColumnNum", {u"2"});
        ExpectDSIError([&] { source.Move(1, 0); }, u"ResultSetTraverseDirNotSupported", {u"1"});
        // Three rows were read above, yet the source does not report 3 as its count.
        EXPECT_EQ(0xFFFFFFFFu, source.GetRowCount());
        ExpectDSIError([&] { source.GetCustomMetadata(500, data.Get(), 0, RETRIEVE_ALL_DATA); }, u"FuncNotSupported");

        DSIEmptyMetadataSource empty((DSIMetadataRestrictions()));
        EXPECT_FALSE(empty.Move(DSI_DIR_NEXT, 0));
        // Cleared first, so that the NULL seen afterwards can only have been set by GetMetadata.
        data->SetNull(false);
        EXPECT_FALSE(empty.GetMetadata(DSI_TABLE_NAME_COLUMN_TAG, data.Get(), 0, RETRIEVE_ALL_DATA));
        EXPECT_TRUE(data->IsNull());
    }

    TEST_F(FilteredMetadataResultTest, MetadataColumnsHaveNoNameLookup)
    {
        DSIOutputMetadataColumnVector columns = TableColumns();
        DSICustomMetadataColumns custom;
        // The list is given the addresses of both vectors, which are declared before it and so
        // outlive it. With no custom columns the valid positions are 0 to 4.
        DSIMetadataColumns list(&columns, &custom);
        EXPECT_EQ(5, list.GetColumnCount());
        ExpectDSIError([&] { list.GetColumn(5); }, u"InvalidColumnNum", {u"5"});
        LineLogger log;
        list.LogColumns(&log);
    }
}
