// The CQL texts of collection writes and the order of cached base-row keys.
#include "../../DriverTestSupport.h"

#include "Core/Collections/CollectionDMLQueryGenerator.h"
#include "Core/Collections/PrimaryKeyToCollectionMap.h"

#include <sql.h>

namespace
{
    using namespace DriverTest;

    // A virtual table of list column Tags of table Orders in keyspace Shop,
    // keyed by OrderId and Line.
    struct ListShape
    {
        // Builds columns and source records that describe each other by position. Both Tags_index
        // and Tags_value come from the one base column Tags, so two records carry that name, and a
        // generator has to write it once where a query names the collection.
        ListShape()
        {
            auto column = [](const char* in_name, quarn_int32 in_role, quarn_int32 in_isKey) {
                COColumnMetadata c;
                c.m_name = in_name;
                c.m_role = in_role;
                c.m_isKey = in_isKey;
                return c;
            };
            m_columns = {column("OrderId", CO_ROLE_PLAIN, 1), column("Line", CO_ROLE_PLAIN, 1),
                         column("Tags_index", CO_ROLE_ELEMENT_INDEX, 0), column("Tags_value", CO_ROLE_ELEMENT_VALUE, 0)};
            const char* names[] = {"OrderId", "Line", "Tags", "Tags"};
            for (quarn_int32 i = 0; i < 4; ++i)
            {
                // The loop index serves twice: it picks the base column's name and is the record's
                // only column index. Records 2 and 3 are both named Tags but point at the element
                // index and the element value.
                SourceColumnRecord record;
                record.m_columnName = names[i];
                record.m_columnIndices = {i};
                m_records.push_back(record);
            }
            // The base table's name and the virtual table's name are set apart on purpose, so a
            // query built from the wrong one shows in the INSERT text.
            m_table.SetSchemaNames("Shop");
            m_table.SetTableNames("Orders");
            m_table.SetTableName("Orders_vt_Tags");
        }

        // Fills a new argument set for each call and returns the generated CQL. Errors from the
        // generator pass through to the caller, which the error checks in the tests rely on.
        std::string Text(CollectionOperation in_operation, bool in_caseSensitive)
        {
            CollectionDMLQueryArguments arguments;
            arguments.m_schemaName = u"Shop";
            arguments.m_tableName = u"Orders";
            // Columns and records are passed by address, so they must stay alive and in place
            // until the generator returns.
            arguments.m_columns = &m_columns;
            arguments.m_sourceColumns = &m_records;
            arguments.m_operation = in_operation;
            arguments.m_caseSensitive = in_caseSensitive;
            return CollectionDMLQueryGenerator(arguments);
        }

        std::vector<COColumnMetadata> m_columns;
        std::vector<SourceColumnRecord> m_records;
        COTableMetadata m_table;
    };

    TEST(CollectionDMLQueryGeneratorTest, EveryOperationHasItsText)
    {
        struct TextCase
        {
            CollectionOperation m_operation;
            bool m_caseSensitive;
            const char* m_text;
        };
        // Operands appear in the order of the placeholders: the collection operand or element
        // first, then the keys in column order. APPEND and PREPEND differ only in the side on
        // which the marker stands. With case sensitivity off, the names are lowercased yet still
        // quoted, so Shop becomes "shop".
        const TextCase cases[] = {
            {APPEND, true, "UPDATE \"Shop\".\"Orders\" SET \"Tags\" = \"Tags\" + ? WHERE \"OrderId\" = ? AND \"Line\" = ?"},
            {PREPEND, true, "UPDATE \"Shop\".\"Orders\" SET \"Tags\" = ? + \"Tags\" WHERE \"OrderId\" = ? AND \"Line\" = ?"},
            {SET_ELEMENT, true, "UPDATE \"Shop\".\"Orders\" SET \"Tags\"[?] = ? WHERE \"OrderId\" = ? AND \"Line\" = ?"},
            {DELETE_ELEMENT, true, "DELETE \"Tags\"[?] FROM \"Shop\".\"Orders\" WHERE \"OrderId\" = ? AND \"Line\" = ?"},
            {REMOVE_VALUES, true, "UPDATE \"Shop\".\"Orders\" SET \"Tags\" = \"Tags\" - ? WHERE \"OrderId\" = ? AND \"Line\" = ?"},
            {DELETE_COLLECTION, true, "DELETE \"Tags\" FROM \"Shop\".\"Orders\" WHERE \"OrderId\" = ? AND \"Line\" = ?"},
            {APPEND, false, "UPDATE \"shop\".\"orders\" SET \"tags\" = \"tags\" + ? WHERE \"orderid\" = ? AND \"line\" = ?"},
        };
        ListShape shape;
        for (const TextCase& c : cases)
        {
            EXPECT_EQ(c.m_text, shape.Text(c.m_operation, c.m_caseSensitive));
        }
        // REWRITE is a named operation but has no text from this generator. Its statement comes
        // from BuildInsertQuery, tested below.
        EXPECT_EQ("CollectionDMLQueryGenerator", ErrorKeyOf([&] { shape.Text(REWRITE, true); }));
        // The cast makes a value that matches no enumerator used here, to reach the generator's
        // refusal of unknown operations.
        EXPECT_EQ(std::vector<std::string>{"Query type is not supported."},
                  ErrorParametersOf([&] { shape.Text(static_cast<CollectionOperation>(9), true); }));
    }

    TEST(CollectionDMLQueryGeneratorTest, RewritesInsertTheKeysAndTheCollectionAsStored)
    {
        ListShape shape;
        // Names as stored, whatever the case sensitivity; the base table, not
        // the virtual one.
        EXPECT_EQ("INSERT INTO \"Shop\".\"Orders\"(\"OrderId\", \"Line\", \"Tags\") VALUES(?, ?, ?)",
                  BuildInsertQuery(shape.m_table, shape.m_columns, shape.m_records));
        // Changing the record alone is enough to change the text, although the column is still
        // called OrderId: names are taken from the records. A quote inside a name is doubled, as
        // CQL requires within quoted identifiers.
        shape.m_records[0].m_columnName = "Odd\"Name";
        EXPECT_EQ("INSERT INTO \"Shop\".\"Orders\"(\"Odd\"\"Name\", \"Line\", \"Tags\") VALUES(?, ?, ?)",
                  BuildInsertQuery(shape.m_table, shape.m_columns, shape.m_records));
    }

    TEST(CollectionDMLQueryGeneratorTest, KeysOrderByLengthThenBytes)
    {
        InstallFactories();
        TypedValue shortKey(SQL_VARCHAR, 10), longKey(SQL_VARCHAR, 10), other(SQL_VARCHAR, 10);
        // Writes raw bytes into a value. The length is set first, so that the buffer is sized for
        // the text before the copy, and the terminating null is not part of it.
        auto set = [](TypedValue& io_value, const char* in_text) {
            io_value.m_data->SetLength(static_cast<quarn_uint32>(strlen(in_text)));
            memcpy(io_value.m_data->GetBuffer(), in_text, strlen(in_text));
        };
        set(shortKey, "zz");
        set(longKey, "aaa");
        set(other, "\xFF" "a");
        // The key "zz" precedes "aaa" because two bytes are fewer than three, whatever the
        // letters. The third key is bytes FF 61; its literal is split because an unbroken \xFFa
        // would read the a as another hex digit. Against 7A 7A it is greater only if FF counts as
        // 255 and not as -1.
        const COCollectionKeyLess less;
        EXPECT_TRUE(less({shortKey.m_data.Get()}, {longKey.m_data.Get()}));
        EXPECT_FALSE(less({longKey.m_data.Get()}, {shortKey.m_data.Get()}));
        // Bytes compare unsigned.
        EXPECT_TRUE(less({shortKey.m_data.Get()}, {other.m_data.Get()}));
        // A key must not be less than itself, which ordered containers need to recognise
        // duplicates. In the composite check that follows, the first components settle the order,
        // although the second ones, "aaa" against "zz", would give the opposite answer.
        EXPECT_FALSE(less({shortKey.m_data.Get()}, {shortKey.m_data.Get()}));
        // The first position that differs decides.
        EXPECT_TRUE(less({shortKey.m_data.Get(), longKey.m_data.Get()}, {other.m_data.Get(), shortKey.m_data.Get()}));
    }
}
