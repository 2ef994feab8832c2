// The privilege rowsets: IS_GRANTABLE turns from text into a boolean that is
// true only for "YES" exactly, in either list and either text encoding, and
// is shown as a bit column that is not nullable.
#include "DSI/Client/OLEDB/ColumnPrivilegesResultAdapter.h"
#include "DSI/Client/OLEDB/TablePrivilegesResultAdapter.h"
#include "SchemaAdapterTestSupport.h"

namespace QuarnPrivilegesResultAdapterTest
{
    using namespace QuarnOleDbTest;

    class PrivilegesResultAdapterTest : public SchemaAdapterTest
    {
    };

    TEST_F(PrivilegesResultAdapterTest, OnlyTheExactTextYesIsGrantable)
    {
        struct Table
        {
            DSIMetadataTableId m_tableId;
            quarn_uint16 m_column;
            quarn_int16 m_textType;
        };
        // The third entry repeats the table privileges with the flag in narrow text, so that the
        // comparison is tried in both encodings.
        const std::vector<Table> tables = {
            { DSI_MDT_TABLE_PRIVILEGES, 6, T_WVARCHAR },
            { DSI_MDT_COLUMN_PRIVILEGES, 9, T_WVARCHAR },
            { DSI_MDT_TABLE_PRIVILEGES, 6, T_VARCHAR },
        };
        // Lower case, a trailing blank, a prefix and empty text each miss the exact match and give
        // 0. NULL is expected as -1, so it must not turn into false.
        const std::vector<std::pair<Cell, quarn_int64>> values = {
            { Text(u"YES"), 1 }, { Text(u"NO"), 0 },  { Text(u"yes"), 0 }, { Text(u"YES "), 0 },
            { Text(u"YE"), 0 },  { Text(u""), 0 },    { Null(), -1 },
        };
        for (const Table& table : tables)
        {
            SCOPED_TRACE(table.m_tableId);
            std::vector<ColumnType> shape = Kind3Shape(table.m_tableId);
            // Kind3Shape returns a new vector on each call, so this change of type lasts for one
            // table entry only.
            shape[table.m_column].m_sqlType = table.m_textType;
            std::vector<CellRow> rows;
            for (const auto& value : values)
            {
                rows.push_back(RowOf(shape.size(), { { table.m_column, value.first }, { 0, Text(u"grantor") } }));
            }
            // Passes the changed shape itself. The overload that takes a table id would build the
            // standard shape again and lose the narrow text type.
            AutoPtr<IResult> adapter =
                SchemaResultAdapter::WrapMetadataResult(table.m_tableId, {}, MakeResult(shape, rows));

            // The fake declares its columns nullable, so the 0 here can come only from a column
            // that the adapter put in its place.
            ExpectColumn(*adapter, table.m_column, "IS_GRANTABLE", TDW_SQL_BIT, 0);

            for (size_t i = 0; i < values.size(); ++i)
            {
                SCOPED_TRACE(i);
                ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
                EXPECT_EQ(values[i].second, Retrieve(*adapter, table.m_column));
                // Read after the converted column on the same row, to show that a column without a
                // conversion still gives the catalog's text.
                EXPECT_EQ("grantor", RetrieveText(*adapter, 0));
            }
            // The adapter must end where the wrapped rows end, neither dropping nor adding a row.
            EXPECT_FALSE(adapter->Move(DSI_DIR_NEXT, 0));
        }
    }
}
