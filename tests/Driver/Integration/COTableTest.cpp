// The driver's table against the node, driven the way the SQL engine's
// table and DML nodes drive it: reads of base and virtual tables, inserts
// with and without EnableNullInsert, key refusals, list elements at an
// index, element deletes at base-row boundaries, and user-defined-type
// fields read back for partial updates.
#include "ClientTestSupport.h"

#include "Core/Conversion/CODataConverter.h"
#include "DataEngine/COTable.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/Core/DSIExtResultSet.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace cotable_test
{
    using namespace DriverTest;
    using Quarn::SQLEngine::DSIEXT_DML_DELETE;
    using Quarn::SQLEngine::DSIEXT_DML_INSERT;
    using Quarn::SQLEngine::DSIEXT_DML_UPDATE;

    // Gives the tests below one common precondition. A test opens its own client and scratch
    // keyspace, so the fixture itself holds no state that could carry over between them.
    class COTableTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallFactories();
            DRIVER_REQUIRE_NODE();
        }
    };

    // Looks the table up by name and wraps what it finds in a new COTable. ADD_FAILURE is used
    // because the fatal ASSERT macros cannot stand in a function that returns a value; an unknown
    // table therefore gives a failed test and a null pointer.
    SharedPtr<COTable> OpenTable(ConnectedClient& io_client, const std::string& in_keyspace,
                                 const std::string& in_table, bool in_readOnly)
    {
        // The cache lives for one call, so it carries nothing from one open to the next. The tests
        // that alter a type and open the table again count on a fresh lookup.
        COTableMap cache;
        AutoPtr<Quarn::DSI::DSIResultSetColumns> columns(new Quarn::DSI::DSIResultSetColumns(true));
        COTableMetadata record;
        // The indexes of the schema are read first, as the data engine does.
        io_client->RefreshSchema(false, nullptr, RequestDeadline());
        if (!io_client->HasTable(quarn_wstring(), quarn_wstring(in_keyspace.c_str()), quarn_wstring(in_table.c_str()),
                                 cache, *columns, record, true))
        {
            ADD_FAILURE() << "no table " << in_table;
            return SharedPtr<COTable>();
        }
        // The column set is moved into the table, which owns it from here on. The client, its
        // settings and its log go in as pointers, so tests declare the client before their tables
        // and reverse destruction ends the tables first.
        return SharedPtr<COTable>(new COTable(io_client.m_client.Get(), &io_client.m_settings,
                                              std::move(columns), record, nullptr,
                                              &io_client.m_log, in_readOnly, false));
    }

    // Turns one cell into comparable text. NULL is tested first, because a null cell has no value
    // in its buffer worth reading.
    std::string Render(SqlData& in_value)
    {
        if (in_value.IsNull())
        {
            return "NULL";
        }
        SqlTypeMetadata* type = in_value.GetMetadata();
        switch (type->GetSqlType())
        {
        case SQL_INTEGER:
            // The cast has to match the width of the SQL type: four bytes here, eight for
            // SQL_BIGINT. Any other type is taken as character data in its own encoding, so a
            // column of another fixed-size type needs a case of its own before it can be rendered.
            return std::to_string(*static_cast<const quarn_int32*>(in_value.GetBuffer()));
        case SQL_BIGINT:
            return std::to_string(*static_cast<const quarn_int64*>(in_value.GetBuffer()));
        default:
            return quarn_wstring(in_value.GetBuffer(), static_cast<quarn_int32>(in_value.GetLength()), type->GetEncoding())
                    .GetAsAnsiString(ENC_UTF8);
        }
    }

    // Every row as its values joined by "|", every column asked for.
    std::vector<std::string> ReadAll(COTable& io_table)
    {
        Quarn::DSI::IColumns* columns = io_table.GetSelectColumns();
        for (quarn_uint16 c = 0; c < columns->GetColumnCount(); ++c)
        {
            // The marks decide the select list, so they are all set before the first Move.
            io_table.SetDataNeeded(c, true);
        }
        std::vector<std::string> rows;
        while (io_table.Move(Quarn::DSI::DSI_DIR_NEXT, 0))
        {
            std::string row;
            for (quarn_uint16 c = 0; c < columns->GetColumnCount(); ++c)
            {
                // A new value is made for each cell from the column's own metadata, so the null
                // flag or length of the cell before cannot show through.
                AutoPtr<SqlData> value =
                        SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(columns->GetColumn(c)->GetMetadata());
                // Offset 0 with a size of -1, which wraps to the largest unsigned number, asks for
                // the whole value in one call.
                io_table.RetrieveData(c, value.Get(), static_cast<quarn_signed_native>(0),
                                      static_cast<quarn_unsigned_native>(-1));
                row += (c > 0 ? "|" : "") + Render(*value);
            }
            rows.push_back(row);
        }
        // Rows come back in the order the node returned them, which for different partition keys
        // is not key order. Callers that expect several partitions sort before they compare.
        return rows;
    }

    TypedValue IntValue(quarn_int32 in_value)
    {
        TypedValue value(SQL_INTEGER);
        value.As<quarn_int32>() = in_value;
        return value;
    }

    // Builds a text cell whose length is the byte count of the string; no terminator is copied.
    // memcpy makes no check of its own, so the text has to fit the buffer made for a size of 1000.
    TypedValue TextValue(const std::string& in_text)
    {
        TypedValue value(SQL_VARCHAR, 1000);
        value.m_metadata->SetCustomTypeSubcode(1);
        value.m_data->SetLength(static_cast<quarn_uint32>(in_text.size()));
        std::memcpy(value.m_data->GetBuffer(), in_text.data(), in_text.size());
        return value;
    }

    // Builds a cell that is NULL but still typed, as the engine would pass one. Only the null flag
    // is set and the buffer stays unwritten.
    TypedValue NullValue(quarn_int16 in_sqlType)
    {
        TypedValue value(in_sqlType, SQL_INTEGER == in_sqlType ? 0 : 10);
        value.m_data->SetNull(true);
        return value;
    }

    // One INSERT statement of the given rows, every column written.
    void InsertRows(COTable& io_table, std::vector<std::vector<TypedValue*>> in_rows)
    {
        // The calls keep a fixed order: start the batch with its row count, then for each row
        // append, write the cells and finish the row, and last finish the batch. Rows may be held
        // back until that last call, so stored data is checked only after it.
        io_table.OnStartDMLBatch(DSIEXT_DML_INSERT, static_cast<quarn_signed_native>(in_rows.size()));
        for (const auto& row : in_rows)
        {
            io_table.AppendRow();
            for (quarn_uint16 c = 0; c < row.size(); ++c)
            {
                // The third argument is the offset of a piece within the value, 0 for a value
                // written whole. The last one asks for the column's DEFAULT, which is not wanted
                // here.
                io_table.WriteData(c, row[c]->m_data.Get(), 0, false);
            }
            io_table.OnFinishRowUpdate();
        }
        io_table.OnFinishDMLBatch();
    }

    // Reads back with a plain query and not through COTable, so a mistake shared by the table's
    // reading and writing cannot hide itself.
    std::vector<std::string> Stored(ConnectedClient& io_client, const std::string& in_query)
    {
        auto result = io_client.Run(in_query);
        std::vector<std::string> rows;
        while (FetchNextRow(*result, true))
        {
            // The row belongs to the iterator and is valid only until the next fetch, so its text
            // is built up in full before the loop goes round.
            const CassRow* row = cass_iterator_get_row(result->m_rowIterator.Get());
            std::string text;
            const size_t count = cass_result_column_count(result->m_result.Get());
            for (size_t c = 0; c < count; ++c)
            {
                const CassValue* value = cass_row_get_column(row, c);
                // A null value keeps this bare word. The converter puts quotes around text, so a
                // stored string of the same letters would read 'NULL' and could not be mistaken
                // for it.
                quarn_string item = "NULL";
                if (!cass_value_is_null(value))
                {
                    CODataConverter::ConvertCassValueToString(cass_value_type(value), value, item);
                }
                text += (c > 0 ? "|" : "") + item;
            }
            rows.push_back(text);
        }
        return rows;
    }

    // Checks the query text first, then the rows. The text shows that marks, limit and filter
    // reach the node as CQL and are not applied only after the rows have been fetched.
    TEST_F(COTableTest, ReadsSelectWhatIsNeededWithTheFilterAndPageThroughTheRows)
    {
        COConnectionSettings settings = PlainSettings();
        // One row per page makes even three rows span several pages, so a read that stopped after
        // the first page would come up short.
        settings.RowsPerPage = 1;
        ConnectedClient client(settings);
        ScratchKeyspace keyspace(client, "cd5_read");
        const std::string table = "\"" + keyspace.m_name + "\".t";
        client.Run("CREATE TABLE " + table + " (id int PRIMARY KEY, a text, b int)");
        for (int i = 1; i <= 3; ++i)
        {
            client.Run("INSERT INTO " + table + " (id, a, b) VALUES (" + std::to_string(i) + ", 'a" + std::to_string(i) +
                       "', " + std::to_string(10 * i) + ")");
        }
        const std::string from = " FROM \"" + keyspace.m_name + "\".\"t\"";

        SharedPtr<COTable> readOnly = OpenTable(client, keyspace.m_name, "t", true);
        // With no column marked the select list still cannot be empty, and the key stands in for
        // it.
        EXPECT_EQ("SELECT \"id\"" + from, readOnly->BuildSelectQuery());
        readOnly->SetDataNeeded(2, true);
        // Position 2 is b. On a read-only table the key drops out again as soon as another column
        // is marked.
        EXPECT_EQ("SELECT \"b\"" + from, readOnly->BuildSelectQuery());
        readOnly->AddLimit(2);
        EXPECT_EQ("SELECT \"b\"" + from + " LIMIT 2 ALLOW FILTERING", readOnly->BuildSelectQuery());
        readOnly->SetFilter(quarn_wstring(""));
        readOnly->SetFilter(quarn_wstring("b > 10"));
        // The LIMIT 2 set above is gone from the expected text once a filter has been set.
        EXPECT_EQ("SELECT \"b\"" + from + " WHERE b > 10 ALLOW FILTERING", readOnly->BuildSelectQuery());

        SharedPtr<COTable> writable = OpenTable(client, keyspace.m_name, "t", false);
        writable->SetDataNeeded(1, true);
        // Only a was marked, yet the key is selected as well: a table open for writing needs it to
        // name the row that an update or delete goes to.
        EXPECT_EQ("SELECT \"id\", \"a\"" + from, writable->BuildSelectQuery());

        // One row per page, every page read.
        std::vector<std::string> rows = ReadAll(*readOnly);
        // ReadAll marks all three columns while the filter b > 10 still holds, so row 1 with its
        // 10 is left out and rows 2 and 3 remain. They lie in different partitions, hence the
        // sort.
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ((std::vector<std::string>{"2|a2|20", "3|a3|30"}), rows);

        SharedPtr<COTable> all = OpenTable(client, keyspace.m_name, "t", true);
        EXPECT_EQ(3u, ReadAll(*all).size());
        // The first read ran to the end. Without Reset taking the table back to the start, the
        // second would find no rows instead of three.
        all->Reset();
        EXPECT_EQ(3u, ReadAll(*all).size());

        SharedPtr<COTable> mapped = OpenTable(client, keyspace.m_name, "t", true);
        // Position 0 now stands for column 2 (b) and position 1 for column 0 (id). For the row
        // with id 2, position 0 therefore yields 20 and position 1 yields 2.
        std::vector<quarn_uint16> mappings = {2, 0};
        mapped->SetProjectionMappings(mappings);
        mapped->SetFilter(quarn_wstring("id = 2"));
        // The engine marks what it needs by the narrowed positions.
        mapped->SetDataNeeded(0, true);
        mapped->SetDataNeeded(1, true);
        // Move has to succeed before RetrieveData, since that reads from the current row; the
        // ASSERT ends the test otherwise.
        ASSERT_TRUE(mapped->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        TypedValue first(SQL_INTEGER);
        TypedValue second(SQL_INTEGER);
        mapped->RetrieveData(0, first.m_data.Get(), static_cast<quarn_signed_native>(0), static_cast<quarn_unsigned_native>(-1));
        mapped->RetrieveData(1, second.m_data.Get(), static_cast<quarn_signed_native>(0), static_cast<quarn_unsigned_native>(-1));
        EXPECT_EQ(20, first.As<quarn_int32>());
        EXPECT_EQ(2, second.As<quarn_int32>());
        // The table does not know its number of rows: it reports -1 and says through HasRowCount
        // that there is no count to use.
        EXPECT_EQ(static_cast<quarn_unsigned_native>(-1), mapped->GetRowCount());
        EXPECT_FALSE(mapped->HasRowCount());
    }

    // A virtual table shows one collection column of a base table as rows of base key, list index
    // or map key, and element. Row 2 has neither collection and row 3 only a list, which covers
    // base rows that give no rows at all.
    TEST_F(COTableTest, VirtualTableRowsAreTheElementsOfTheBaseRows)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cd5_vtread");
        const std::string table = "\"" + keyspace.m_name + "\".t";
        client.Run("CREATE TABLE " + table + " (id int PRIMARY KEY, l list<text>, m map<text, int>)");
        client.Run("INSERT INTO " + table + " (id, l, m) VALUES (1, ['a', 'b'], {'k': 1, 'j': 2})");
        client.Run("INSERT INTO " + table + " (id) VALUES (2)");
        client.Run("INSERT INTO " + table + " (id, l) VALUES (3, ['c'])");

        SharedPtr<COTable> list = OpenTable(client, keyspace.m_name, "t_vt_l", false);
        EXPECT_TRUE(list->IsVirtualTable());
        // The query goes to the base table and fetches its key and the collection. The index has
        // no column of its own there, since it comes from the element's place in the list.
        EXPECT_EQ("SELECT \"id\", \"l\" FROM \"" + keyspace.m_name + "\".\"t\"", list->BuildSelectQuery());
        std::vector<std::string> rows = ReadAll(*list);
        std::sort(rows.begin(), rows.end());
        // The list of row 1 gives two rows with indexes 0 and 1, row 2 gives none, and for row 3
        // the index starts again at 0.
        EXPECT_EQ((std::vector<std::string>{"1|0|a", "1|1|b", "3|0|c"}), rows);

        SharedPtr<COTable> map = OpenTable(client, keyspace.m_name, "t_vt_m", true);
        // No sort is needed: a single base row has a map, and the node keeps map entries in key
        // order, so j comes before k although it was inserted second.
        EXPECT_EQ((std::vector<std::string>{"1|j|2", "1|k|1"}), ReadAll(*map));

        std::vector<Quarn::Support::quarn_wstring> names;
        std::vector<Quarn::Support::quarn_wstring> sources;
        // The virtual table refers to its base table through the base key, so id is its one
        // foreign key column.
        map->GetForeignKeys(names, sources);
        ASSERT_EQ(1u, names.size());
        EXPECT_EQ(quarn_wstring("id"), names[0]);
        std::vector<Quarn::Support::quarn_string> keys;
        list->GetPrimaryKeysODBC(keys);
        // The primary key reported here is the base key alone, without the element's index.
        EXPECT_EQ((std::vector<Quarn::Support::quarn_string>{"id"}), keys);
    }

    // Tells an unset column from a written NULL by inserting over rows that already hold values:
    // unset keeps the old value, NULL wipes it out.
    TEST_F(COTableTest, InsertsLeaveEachRowsNullColumnsUnsetUnlessNullInsertIsOn)
    {
        for (bool nullInsert : {false, true})
        {
            COConnectionSettings settings = PlainSettings();
            settings.EnableNullInsert = nullInsert;
            ConnectedClient client(settings);
            ScratchKeyspace keyspace(client, "cd5_nullins");
            const std::string table = "\"" + keyspace.m_name + "\".t";
            client.Run("CREATE TABLE " + table + " (id int PRIMARY KEY, a text, b int)");
            client.Run("INSERT INTO " + table + " (id, a, b) VALUES (1, 'old', 5)");
            client.Run("INSERT INTO " + table + " (id, a, b) VALUES (2, 'old', 6)");

            SharedPtr<COTable> t = OpenTable(client, keyspace.m_name, "t", false);
            TypedValue one = IntValue(1);
            TypedValue two = IntValue(2);
            TypedValue three = IntValue(3);
            TypedValue noText = NullValue(SQL_VARCHAR);
            TypedValue noInt = NullValue(SQL_INTEGER);
            TypedValue seven = IntValue(7);
            TypedValue fresh = TextValue("new");
            // The three rows have their NULLs in different places: a only, both a and b, and b
            // only. One column list for the whole batch would suit none but some of them, so each
            // row has to be treated by itself.
            InsertRows(*t, {{&one, &noText, &seven}, {&two, &noText, &noInt}, {&three, &fresh, &noInt}});

            std::vector<std::string> stored = Stored(client, "SELECT id, a, b FROM " + table);
            std::sort(stored.begin(), stored.end());
            // Each row leaves the columns it holds NULL in unset, as the row
            // written alone does: a value in another row of the batch does
            // not make this row's NULL a write. With nulls inserted, every
            // NULL is written.
            EXPECT_EQ((nullInsert ? std::vector<std::string>{"1|NULL|7", "2|NULL|NULL", "3|'new'|NULL"}
                                  : std::vector<std::string>{"1|'old'|7", "2|'old'|6", "3|'new'|NULL"}),
                      stored);

            // A row alone: its NULL column is left unset, the stored value
            // stays unless nulls are inserted.
            SharedPtr<COTable> again = OpenTable(client, keyspace.m_name, "t", false);
            // Puts a value back into column a, because the batch above has changed the row
            // differently in the two passes. The insert that follows then has something to keep or
            // to wipe out.
            client.Run("INSERT INTO " + table + " (id, a, b) VALUES (1, 'kept', 5)");
            InsertRows(*again, {{&one, &noText, &seven}});
            EXPECT_EQ((std::vector<std::string>{nullInsert ? "NULL|7" : "'kept'|7"}),
                      Stored(client, "SELECT a, b FROM " + table + " WHERE id = 1"));
        }
    }

    TEST_F(COTableTest, KeysCannotBeNullDefaultedOrUpdatedAndReadOnlyTablesRefuseWrites)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cd5_keys");
        const std::string table = "\"" + keyspace.m_name + "\".t";
        // The key has two parts, so positions 0 and 1 are key columns and position 2 is the only
        // ordinary one.
        client.Run("CREATE TABLE " + table + " (id int, ck int, a text, PRIMARY KEY (id, ck))");
        client.Run("INSERT INTO " + table + " (id, ck, a) VALUES (1, 1, 'x')");

        SharedPtr<COTable> t = OpenTable(client, keyspace.m_name, "t", false);
        TypedValue noKey = NullValue(SQL_INTEGER);
        TypedValue one = IntValue(1);
        t->OnStartDMLBatch(DSIEXT_DML_INSERT, 1);
        t->AppendRow();
        // A bad key value is refused by WriteData itself, at the cell, and not later when the row
        // is finished. This batch is never finished, and the check of the whole table further down
        // expects just the one row that was there before.
        EXPECT_EQ("COInsertNullPrimaryKeyError", ErrorKeyOf([&] { t->WriteData(0, noKey.m_data.Get(), 0, false); }));
        EXPECT_EQ("COKeyColumnDefaultValueError", ErrorKeyOf([&] { t->WriteData(1, nullptr, 0, true); }));
        // DEFAULT on an ordinary column leaves it out.
        EXPECT_FALSE(t->WriteData(2, nullptr, 0, true));

        SharedPtr<COTable> update = OpenTable(client, keyspace.m_name, "t", false);
        update->SetFilter(quarn_wstring("id = 1"));
        // A count of -1 is passed when the number of rows is not known beforehand, as for an
        // update or delete that finds its rows while reading.
        update->OnStartDMLBatch(DSIEXT_DML_UPDATE, -1);
        ASSERT_TRUE(update->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        update->OnStartRowUpdate();
        // The row's own key changes nothing (an UPSERT's SET names it); any
        // other value would move the row.
        TypedValue two = IntValue(2);
        // The current row has ck 1, so 2 is refused while writing 1 again is accepted. The
        // comparison needs the row Move stopped at, which is why Move and OnStartRowUpdate come
        // first.
        EXPECT_EQ("COUpdatePrimaryKeyError", ErrorKeyOf([&] { update->WriteData(1, two.m_data.Get(), 0, false); }));
        EXPECT_FALSE(update->WriteData(1, one.m_data.Get(), 0, false));
        TypedValue changed = TextValue("y");
        update->WriteData(2, changed.m_data.Get(), 0, false);
        update->OnFinishRowUpdate();
        // The filter matches a single row, so the next Move reports the end. The batch is finished
        // only after the reading is done.
        EXPECT_FALSE(update->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        update->OnFinishDMLBatch();
        EXPECT_EQ((std::vector<std::string>{"1|1|'y'"}), Stored(client, "SELECT id, ck, a FROM " + table));

        SharedPtr<COTable> remove = OpenTable(client, keyspace.m_name, "t", false);
        remove->OnStartDMLBatch(DSIEXT_DML_DELETE, -1);
        ASSERT_TRUE(remove->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        remove->DeleteRow();
        remove->OnFinishDMLBatch();
        EXPECT_TRUE(Stored(client, "SELECT id FROM " + table).empty());

        // After an update, an appended row (an UPSERT's next set) writes its
        // own keys.
        update->OnStartDMLBatch(DSIEXT_DML_UPDATE, -1);
        // AppendRow needs no current row, so it works although this table's cursor has already run
        // to its end. It also lifts the key check of an update: 2 was refused for ck above and is
        // accepted here.
        update->AppendRow();
        update->WriteData(0, two.m_data.Get(), 0, false);
        update->WriteData(1, two.m_data.Get(), 0, false);
        update->WriteData(2, changed.m_data.Get(), 0, false);
        update->OnFinishRowUpdate();
        update->OnFinishDMLBatch();
        EXPECT_EQ((std::vector<std::string>{"2|2|'y'"}), Stored(client, "SELECT id, ck, a FROM " + table));

        SharedPtr<COTable> readOnly = OpenTable(client, keyspace.m_name, "t", true);
        // The refusal comes at the first write call, even without a batch having been started.
        EXPECT_EQ("InvalidOperation", ErrorKeyOf([&] { readOnly->AppendRow(); }));
        EXPECT_EQ("InvalidOperation", ErrorKeyOf([&] { readOnly->DeleteRow(); }));
    }

    TEST_F(COTableTest, ALongValueWrittenInPiecesIsJoinedAndAPieceOutOfPlaceIsRefused)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cd5_pieces");
        const std::string table = "\"" + keyspace.m_name + "\".b";
        client.Run("CREATE TABLE " + table + " (k int PRIMARY KEY, data blob)");
        std::string blob(200000, '\0');
        for (size_t i = 0; i < blob.size(); ++i)
        {
            // The byte pattern repeats every 256 bytes, and the piece size is no multiple of that
            // (65532 = 255 * 256 + 252). Pieces that were swapped, lost or joined at the wrong
            // place would therefore change the result.
            blob[i] = static_cast<char>((i * 7 + 3) % 256);
        }
        // Splits the 200000 bytes into four pieces at offsets 0, 65532, 131064 and 196596, the
        // last of them only 3404 bytes long.
        constexpr size_t piece = 65532;

        // Whether null insert is on (the cell keeps the caller's value) or off
        // (the row is cached), one value arrives in pieces at its offsets.
        for (const bool nullInsert : {true, false})
        {
            SCOPED_TRACE(nullInsert ? "null insert" : "cached rows");
            // Set before the table is opened, so that the table works in the chosen mode from its
            // first call.
            client.m_settings.EnableNullInsert = nullInsert;
            SharedPtr<COTable> t = OpenTable(client, keyspace.m_name, "b", false);
            TypedValue key = IntValue(nullInsert ? 1 : 2);
            // One buffer is filled anew for every piece, so the table has to take the bytes during
            // the WriteData call; keeping a reference would leave it with the last piece only.
            TypedValue chunk(SQL_LONGVARBINARY, 1000000);
            t->OnStartDMLBatch(DSIEXT_DML_INSERT, 1);
            t->AppendRow();
            t->WriteData(0, key.m_data.Get(), 0, false);
            for (size_t offset = 0; offset < blob.size(); offset += piece)
            {
                const size_t length = std::min(piece, blob.size() - offset);
                chunk.m_data->SetLength(static_cast<quarn_uint32>(length));
                std::memcpy(chunk.m_data->GetBuffer(), blob.data() + offset, length);
                t->WriteData(1, chunk.m_data.Get(), static_cast<quarn_signed_native>(offset), false);
            }
            // A piece that does not continue the bytes so far.
            EXPECT_EQ("InvalidArgument", ErrorKeyOf([&] { t->WriteData(1, chunk.m_data.Get(), 5, false); }));
            t->OnFinishRowUpdate();
            t->OnFinishDMLBatch();
        }
        client.m_settings.EnableNullInsert = false;

        auto result = client.Run("SELECT data FROM " + table);
        int found = 0;
        while (FetchNextRow(*result, true))
        {
            const CassValue* value = cass_row_get_column(cass_iterator_get_row(result->m_rowIterator.Get()), 0);
            const cass_byte_t* bytes = nullptr;
            size_t size = 0;
            ASSERT_EQ(CASS_OK, cass_value_get_bytes(value, &bytes, &size));
            // The bytes belong to the result and are copied into a string for the comparison. Both
            // rows hold the same blob, so the order in which they arrive does not matter.
            EXPECT_EQ(blob, std::string(reinterpret_cast<const char*>(bytes), size));
            ++found;
        }
        // Makes sure that both modes stored a row; the loop alone would also pass if it never ran.
        EXPECT_EQ(2, found);

        // A first piece anywhere but at offset 0 is refused too.
        SharedPtr<COTable> t = OpenTable(client, keyspace.m_name, "b", false);
        TypedValue chunk(SQL_LONGVARBINARY, 10);
        chunk.m_data->SetLength(4);
        t->OnStartDMLBatch(DSIEXT_DML_INSERT, 1);
        t->AppendRow();
        EXPECT_EQ("InvalidArgument", ErrorKeyOf([&] { t->WriteData(1, chunk.m_data.Get(), 4, false); }));
    }

    TEST_F(COTableTest, ListElementsGoInAtTheirIndexAndIndexUpdatesAreRefusedWithoutEffect)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cd5_list");
        const std::string table = "\"" + keyspace.m_name + "\".t";
        client.Run("CREATE TABLE " + table + " (id int PRIMARY KEY, l list<text>)");
        client.Run("INSERT INTO " + table + " (id, l) VALUES (1, ['a', 'b'])");

        SharedPtr<COTable> vt = OpenTable(client, keyspace.m_name, "t_vt_l", false);
        TypedValue one = IntValue(1);
        TypedValue at1 = IntValue(1);
        TypedValue negative = IntValue(-5);
        TypedValue noIndex = NullValue(SQL_INTEGER);
        TypedValue x = TextValue("x");
        TypedValue y = TextValue("y");
        TypedValue z = TextValue("z");
        // Starting from ['a', 'b'], x at index 1 gives a, x, b. A NULL index appends y and a
        // negative one appends z, so the rows have to take effect in the order in which they were
        // written.
        InsertRows(*vt, {{&one, &at1, &x}, {&one, &noIndex, &y}, {&one, &negative, &z}});
        EXPECT_EQ((std::vector<std::string>{"['a', 'x', 'b', 'y', 'z']"}), Stored(client, "SELECT l FROM " + table));

        // The index of an element cannot change; the value change of that row
        // must not be written by the statement's last flush either.
        SharedPtr<COTable> update = OpenTable(client, keyspace.m_name, "t_vt_l", false);
        update->OnStartDMLBatch(DSIEXT_DML_UPDATE, -1);
        ASSERT_TRUE(update->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        update->OnStartRowUpdate();
        TypedValue moved = IntValue(3);
        TypedValue renamed = TextValue("A");
        // Unlike a key column, the index is accepted by WriteData and refused only when the row is
        // finished.
        update->WriteData(1, moved.m_data.Get(), 0, false);
        update->WriteData(2, renamed.m_data.Get(), 0, false);
        EXPECT_EQ("COListIndexUpdateNotSupported", ErrorKeyOf([&] { update->OnFinishRowUpdate(); }));
        // The batch is finished in spite of the refusal, to show that nothing of the refused row
        // is still waiting to be sent.
        update->OnFinishDMLBatch();
        EXPECT_EQ((std::vector<std::string>{"['a', 'x', 'b', 'y', 'z']"}), Stored(client, "SELECT l FROM " + table));

        // A value update alone works, and so does an element delete.
        SharedPtr<COTable> value = OpenTable(client, keyspace.m_name, "t_vt_l", false);
        value->OnStartDMLBatch(DSIEXT_DML_UPDATE, -1);
        ASSERT_TRUE(value->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        // The second Move reaches index 1, which holds x and becomes A. The third reaches index 2,
        // b, which is deleted, so a, A, y, z remain. Both positions refer to the list as it was
        // read.
        ASSERT_TRUE(value->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        value->OnStartRowUpdate();
        value->WriteData(2, renamed.m_data.Get(), 0, false);
        value->OnFinishRowUpdate();
        ASSERT_TRUE(value->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        // An element can be deleted within a batch that was started as an update.
        value->DeleteRow();
        value->OnFinishDMLBatch();
        EXPECT_EQ((std::vector<std::string>{"['a', 'A', 'y', 'z']"}), Stored(client, "SELECT l FROM " + table));
    }

    // Elements are deleted by index, and each delete moves the later ones down. If the deletes of
    // [1, 2, 3] were sent after the first element, the old index 1 would then name 3 instead of 2.
    // Hence they may go out only between base rows, even when the cache limit is reached earlier.
    TEST_F(COTableTest, ElementDeletesOfManyBaseRowsAreSentBetweenBaseRows)
    {
        // Limit 1 is reached inside a base row's list, 3 exactly at its end, and 5000 not at all
        // with twelve elements, which leaves everything to the end of the batch.
        for (quarn_uint64 limit : {1ull, 3ull, 5000ull})
        {
            COConnectionSettings settings = PlainSettings();
            settings.CachedRowsLimit = limit;
            ConnectedClient client(settings);
            ScratchKeyspace keyspace(client, "cd5_vtdel");
            const std::string table = "\"" + keyspace.m_name + "\".t";
            client.Run("CREATE TABLE " + table + " (id int PRIMARY KEY, l list<int>)");
            for (int i = 1; i <= 4; ++i)
            {
                client.Run("INSERT INTO " + table + " (id, l) VALUES (" + std::to_string(i) + ", [1, 2, 3])");
            }
            SharedPtr<COTable> vt = OpenTable(client, keyspace.m_name, "t_vt_l", false);
            vt->OnStartDMLBatch(DSIEXT_DML_DELETE, -1);
            int deleted = 0;
            while (vt->Move(Quarn::DSI::DSI_DIR_NEXT, 0))
            {
                vt->DeleteRow();
                ++deleted;
            }
            vt->OnFinishDMLBatch();
            EXPECT_EQ(12, deleted) << limit;
            // A collection that is not frozen has no empty state on the node: once its last
            // element is gone, it reads as NULL.
            EXPECT_EQ((std::vector<std::string>{"NULL", "NULL", "NULL", "NULL"}), Stored(client, "SELECT l FROM " + table))
                    << limit;
        }
    }

    // A frozen value can only be written as a whole, so changing one field means that the others
    // have to come from the stored row.
    TEST_F(COTableTest, PartialUserTypeUpdatesReadTheOtherFieldsBack)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cd5_udt");
        const std::string ks = "\"" + keyspace.m_name + "\"";
        client.Run("CREATE TYPE " + ks + ".addr (street text, zip int)");
        client.Run("CREATE TABLE " + ks + ".t (id int PRIMARY KEY, u frozen<addr>)");
        client.Run("INSERT INTO " + ks + ".t (id, u) VALUES (1, {street: 'Main', zip: 5})");
        // The type was created after the client had connected, so the schemas are read again
        // before the table is opened.
        client->RefreshSchemas();

        SharedPtr<COTable> t = OpenTable(client, keyspace.m_name, "t", false);
        // The same table has two column views. For the engine the type is spread over its fields,
        // giving id, street and zip; for writing it is one column, giving id and u. WriteData
        // counts in the first view, so position 1 below is street.
        ASSERT_EQ(3u, t->GetColumns().size());
        ASSERT_EQ(2u, t->GetDMLColumns().size());
        EXPECT_TRUE(t->GetDMLColumns()[1].m_isUserDefinedType);
        EXPECT_EQ((std::vector<Quarn::Support::quarn_string>{"street", "zip"}), t->GetDMLColumns()[1].m_fieldNames);
        // This position counts from 1, so u, at index 1 of the vector, has 2.
        EXPECT_EQ(2u, t->GetDMLColumns()[1].m_position);
        // With false as the last argument both names come out in lower case, each in its own
        // quotes.
        EXPECT_EQ("\"u\".\"street\"", COTable::BuildUDTFieldReference("U", "Street", false));

        t->OnStartDMLBatch(DSIEXT_DML_UPDATE, -1);
        ASSERT_TRUE(t->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        t->OnStartRowUpdate();
        TypedValue street = TextValue("Side");
        t->WriteData(1, street.m_data.Get(), 0, false);
        t->OnFinishRowUpdate();
        t->OnFinishDMLBatch();
        // zip was never written by the test, so its 5 can only have come from the stored value.
        EXPECT_EQ((std::vector<std::string>{"{street: 'Side', zip: 5}"}), Stored(client, "SELECT u FROM " + ks + ".t"));
    }

    // A table opened before another client added a field to its frozen user
    // type does not write the value from the fields it knows: the field
    // would be NULL.  The write is refused, nothing is written, and the table
    // opened again knows the field and keeps it.
    TEST_F(COTableTest, AFieldAddedElsewhereIsNeverWrittenAsNull)
    {
        ConnectedClient client;
        ScratchKeyspace keyspace(client, "cd5_udtadd");
        const std::string ks = "\"" + keyspace.m_name + "\"";
        client.Run("CREATE TYPE " + ks + ".pt (x int)");
        client.Run("CREATE TABLE " + ks + ".t (id int PRIMARY KEY, p frozen<pt>)");
        client.Run("INSERT INTO " + ks + ".t (id, p) VALUES (1, {x: 1})");
        client->RefreshSchemas();

        SharedPtr<COTable> before = OpenTable(client, keyspace.m_name, "t", false);
        client.Run("ALTER TYPE " + ks + ".pt ADD y int");
        // Gives the new field a value, so that a write made from the old field list would visibly
        // lose it.
        client.Run("UPDATE " + ks + ".t SET p = {x: 1, y: 2} WHERE id = 1");
        TypedValue five = IntValue(5);
        before->OnStartDMLBatch(DSIEXT_DML_UPDATE, -1);
        ASSERT_TRUE(before->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        before->OnStartRowUpdate();
        before->WriteData(1, five.m_data.Get(), 0, false);
        // WriteData accepts the field, and the refusal comes when the whole value is put together
        // for the row.
        EXPECT_EQ("COTableMadeAgain", ErrorKeyOf([&] { before->OnFinishRowUpdate(); }));
        EXPECT_EQ((std::vector<std::string>{"{x: 1, y: 2}"}), Stored(client, "SELECT p FROM " + ks + ".t"));

        client->RefreshSchemas();
        SharedPtr<COTable> after = OpenTable(client, keyspace.m_name, "t", false);
        EXPECT_EQ((std::vector<Quarn::Support::quarn_string>{"x", "y"}), after->GetDMLColumns()[1].m_fieldNames);
        after->OnStartDMLBatch(DSIEXT_DML_UPDATE, -1);
        ASSERT_TRUE(after->Move(Quarn::DSI::DSI_DIR_NEXT, 0));
        after->OnStartRowUpdate();
        after->WriteData(1, five.m_data.Get(), 0, false);
        after->OnFinishRowUpdate();
        after->OnFinishDMLBatch();
        // With the new schema the table knows y as well, reads its 2 back and writes it along with
        // the new x.
        EXPECT_EQ((std::vector<std::string>{"{x: 5, y: 2}"}), Stored(client, "SELECT p FROM " + ks + ".t"));
    }

    TEST_F(COTableTest, CompositeLiteralsAreBuiltFromTheirTextInAnyFieldOrder)
    {
        COConnectionSettings settings = PlainSettings();
        // With this setting a user-defined type is one text column and is not spread over its
        // fields, so a literal for u can be written as a single cell.
        settings.ReturnUdtAsString = true;
        ConnectedClient client(settings);
        ScratchKeyspace keyspace(client, "cd5_literals");
        const std::string ks = "\"" + keyspace.m_name + "\"";
        client.Run("CREATE TYPE " + ks + ".addr (street text, no int, tags frozen<list<text>>)");
        client.Run("CREATE TABLE " + ks + ".t (id int PRIMARY KEY, fl frozen<list<int>>, fm frozen<map<text, int>>, "
                   "tp tuple<int, text>, nested frozen<list<frozen<list<int>>>>, u frozen<addr>, us frozen<set<date>>)");
        client->RefreshSchemas();

        struct Case
        {
            const char* m_column;
            const char* m_literal;
            const char* m_stored;
        };
        // The cases cover stray blanks and a negative number, nesting, and a tuple. For addr,
        // fields may come in any order and a missing one is stored as null, while the stored text
        // follows the order of the type. Dates may be quoted or not, and a set comes back sorted.
        const Case cases[] = {
            {"fl", "[1, 2, 3]", "[1, 2, 3]"},
            {"fl", " [ -1,2 , 3 ] ", "[-1, 2, 3]"},
            {"fm", "{'k1': 1, 'k2': 2}", "{'k1': 1, 'k2': 2}"},
            {"tp", "(7, 'x')", "(7, 'x')"},
            {"nested", "[[1, 2], [3]]", "[[1, 2], [3]]"},
            {"u", "{street: 'Main', no: 5}", "{street: 'Main', no: 5, tags: null}"},
            {"u", "{no: 5, street: 'Main', tags: ['a', 'b']}", "{street: 'Main', no: 5, tags: ['a', 'b']}"},
            {"us", "{1970-01-02}", "{'1970-01-02'}"},
            {"us", "{'1970-01-03', '1970-01-02'}", "{'1970-01-02', '1970-01-03'}"},
        };
        int id = 0;
        for (const Case& c : cases)
        {
            // Each case writes a row of its own, so the query by id below cannot pick up what an
            // earlier case stored.
            ++id;
            SharedPtr<COTable> t = OpenTable(client, keyspace.m_name, "t", false);
            const std::vector<COColumnMetadata>& columns = t->GetColumns();
            std::vector<TypedValue> values;
            values.reserve(columns.size());
            for (const COColumnMetadata& column : columns)
            {
                if ("id" == column.m_name)
                {
                    values.push_back(IntValue(id));
                }
                else if (c.m_column == column.m_name)
                {
                    values.push_back(TextValue(c.m_literal));
                }
                else
                {
                    // Columns outside the case are passed as NULL text whatever their type, since
                    // a NULL has no literal to be parsed.
                    values.push_back(NullValue(SQL_VARCHAR));
                }
            }
            std::vector<TypedValue*> row;
            for (TypedValue& value : values)
            {
                // The pointers are taken only after the vector is complete, because growth could
                // move its elements and leave earlier pointers dangling.
                row.push_back(&value);
            }
            InsertRows(*t, {row});
            EXPECT_EQ((std::vector<std::string>{c.m_stored}),
                      Stored(client, "SELECT " + std::string(c.m_column) + " FROM " + ks + ".t WHERE id = " +
                                             std::to_string(id)))
                    << c.m_literal;
        }
    }
}
