// The columns and procedure-columns rowsets: DATA_TYPE as the OLE DB type
// with the unsigned attribute of the same row, IS_NULLABLE as a boolean from
// text or from a bit, the replaced columns' names, types and nullability, and
// the unsigned attribute marked as needed with the SQL type.
#include "DSI/Client/OLEDB/ColumnsResultAdapter.h"
#include "DSI/Client/OLEDB/ProcedureColumnsResultAdapter.h"
#include "SchemaAdapterTestSupport.h"

namespace QuarnColumnsResultAdapterTest
{
    using namespace QuarnOleDbTest;

    class ColumnsResultAdapterTest : public SchemaAdapterTest
    {
    protected:
        // Positions of the columns that work together in one rowset: the boolean, the type, and
        // the attribute that decides whether the type is unsigned.
        struct Rowset
        {
            DSIMetadataTableId m_tableId;
            quarn_uint16 m_isNullable;
            quarn_uint16 m_dataType;
            quarn_uint16 m_unsigned;
        };

        // Lets one test body run over both rowsets, whose columns sit at different positions. The
        // unsigned attribute is the last column in each: 28 of 29 columns and 16 of 17, counted
        // from 0.
        static std::vector<Rowset> Rowsets()
        {
            return { { DSI_MDT_COLUMNS, 10, 11, 28 }, { DSI_MDT_PROCEDURE_COLUMNS, 8, 9, 16 } };
        }
    };

    TEST_F(ColumnsResultAdapterTest, DataTypeIsTheOleDbTypeSignedUnlessTheRowSaysUnsigned)
    {
        struct Case
        {
            Cell m_sqlType;
            Cell m_unsigned;
            quarn_int64 m_oleDbType;
        };
        // SQL type 4 becomes 19 when the attribute is 1, and 3 when it is 0 or NULL. The attribute
        // need not be exactly 1: -5 with 2 still gives the unsigned 21. A NULL type stays NULL,
        // written as -1, whatever the attribute says.
        const std::vector<Case> cases = {
            { Int(4), Int(1), 19 },  { Int(4), Null(), 3 },    { Int(4), Int(0), 3 },   { Int(-9), Int(0), 130 },
            { Int(5), Int(1), 18 },  { Int(-6), Null(), 16 },  { Int(-6), Int(1), 17 }, { Int(-5), Int(2), 21 },
            { Int(93), Null(), 135 }, { Int(107), Null(), 129 }, { Int(0), Null(), 0 },  { Null(), Int(1), -1 },
        };
        for (const Rowset& rowset : Rowsets())
        {
            SCOPED_TRACE(rowset.m_tableId);
            // The row must be as wide as the rowset; RowOf fills the two named positions and the
            // test relies on no others.
            const size_t columns = Kind3Shape(rowset.m_tableId).size();
            std::vector<CellRow> rows;
            for (const Case& c : cases)
            {
                rows.push_back(
                    RowOf(columns, { { rowset.m_dataType, c.m_sqlType }, { rowset.m_unsigned, c.m_unsigned } }));
            }
            AutoPtr<IResult> adapter =
                SchemaResultAdapter::WrapMetadataResult(rowset.m_tableId, {}, MakeResult(rowset.m_tableId, rows));
            // One result carries the cases as consecutive rows, so a signed row follows an
            // unsigned one. An attribute remembered from the row before would give a wrong type
            // here.
            for (size_t i = 0; i < cases.size(); ++i)
            {
                SCOPED_TRACE(i);
                ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
                EXPECT_EQ(cases[i].m_oleDbType, Retrieve(*adapter, rowset.m_dataType));
                // The unsigned attribute itself is the wrapped value.
                EXPECT_EQ((Cell::NULL_CELL == cases[i].m_unsigned.m_kind) ? -1 : cases[i].m_unsigned.m_integer,
                          Retrieve(*adapter, rowset.m_unsigned));
            }
        }
    }

    TEST_F(ColumnsResultAdapterTest, IsNullableComesFromTextOrFromABit)
    {
        // The columns rowset carries the text of the ODBC list; the
        // procedure-columns rowset a bit; a procedure-columns source may
        // still deliver text.
        struct Case
        {
            DSIMetadataTableId m_tableId;
            quarn_uint16 m_column;
            quarn_int16 m_sourceType;
            std::vector<std::pair<Cell, quarn_int64>> m_values;
        };
        // Only the exact text "YES" gives 1: lower-case "yes" gives 0 just like "NO", and NULL
        // stays NULL. For the procedure columns the same position is tried as a bit, as text and
        // as a small integer.
        const std::vector<Case> cases = {
            { DSI_MDT_COLUMNS, 10, T_WVARCHAR,
              { { Text(u"YES"), 1 }, { Text(u"NO"), 0 }, { Text(u"yes"), 0 }, { Null(), -1 } } },
            { DSI_MDT_PROCEDURE_COLUMNS, 8, T_BIT, { { Int(1), 1 }, { Int(0), 0 }, { Null(), -1 } } },
            { DSI_MDT_PROCEDURE_COLUMNS, 8, T_WVARCHAR, { { Text(u"YES"), 1 }, { Text(u"NO"), 0 } } },
            { DSI_MDT_PROCEDURE_COLUMNS, 8, T_SMALLINT, { { Int(1), 1 }, { Int(0), 0 } } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_tableId);
            SCOPED_TRACE(c.m_sourceType);
            std::vector<ColumnType> shape = Kind3Shape(c.m_tableId);
            // Only the source type of this one column is changed, so the adapter has to go by the
            // type the source declares and not by the table id alone.
            shape[c.m_column].m_sqlType = c.m_sourceType;
            std::vector<CellRow> rows;
            for (const auto& value : c.m_values)
            {
                rows.push_back(RowOf(shape.size(), { { c.m_column, value.first } }));
            }
            AutoPtr<IResult> adapter =
                SchemaResultAdapter::WrapMetadataResult(c.m_tableId, {}, MakeResult(shape, rows));
            // Walks the values in the order in which the rows were built, so each Move lines up
            // with its expected value.
            for (const auto& value : c.m_values)
            {
                ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
                EXPECT_EQ(value.second, Retrieve(*adapter, c.m_column));
            }
        }
    }

    TEST_F(ColumnsResultAdapterTest, ReplacedColumnsShowTheirOleDbNamesTypesAndNullability)
    {
        // No rows are needed: the column descriptions have to be right before the first Move.
        AutoPtr<IResult> columns =
            SchemaResultAdapter::WrapMetadataResult(DSI_MDT_COLUMNS, {}, MakeResult(DSI_MDT_COLUMNS, {}));
        ExpectColumn(*columns, 6, "ORDINAL_POSITION", TDW_SQL_UINTEGER, 1);
        ExpectColumn(*columns, 10, "IS_NULLABLE", TDW_SQL_BIT, 0);
        ExpectColumn(*columns, 11, "DATA_TYPE", TDW_SQL_USMALLINT, 0);
        ExpectColumn(*columns, 14, "CHARACTER_OCTET_LENGTH", TDW_SQL_UINTEGER, 1);
        ExpectColumn(*columns, 15, "NUMERIC_PRECISION", TDW_SQL_USMALLINT, 1);
        // Replacing columns changes their descriptions but not how many there are.
        EXPECT_EQ(29, columns->GetSelectColumns()->GetColumnCount());

        AutoPtr<IResult> procedureColumns = SchemaResultAdapter::WrapMetadataResult(
            DSI_MDT_PROCEDURE_COLUMNS, {}, MakeResult(DSI_MDT_PROCEDURE_COLUMNS, {}));
        ExpectColumn(*procedureColumns, 7, "ORDINAL_POSITION", TDW_SQL_UINTEGER, 1);
        ExpectColumn(*procedureColumns, 8, "IS_NULLABLE", TDW_SQL_BIT, 0);
        ExpectColumn(*procedureColumns, 9, "DATA_TYPE", TDW_SQL_USMALLINT, 0);
        ExpectColumn(*procedureColumns, 12, "CHARACTER_OCTET_LENGTH", TDW_SQL_UINTEGER, 0);
        // These two differ from the columns rowset: both are non-nullable here, and
        // NUMERIC_PRECISION is a 32-bit unsigned integer instead of a 16-bit one.
        ExpectColumn(*procedureColumns, 13, "NUMERIC_PRECISION", TDW_SQL_UINTEGER, 0);
        EXPECT_EQ(17, procedureColumns->GetSelectColumns()->GetColumnCount());
    }

    TEST_F(ColumnsResultAdapterTest, TheSqlTypeNeedsItsUnsignedAttribute)
    {
        for (const Rowset& rowset : Rowsets())
        {
            SCOPED_TRACE(rowset.m_tableId);
            // The log is shared by both passes of the loop, so the calls of the first rowset have
            // to be removed before the second is checked.
            m_log.m_dataNeeded.clear();
            AutoPtr<IResult> adapter =
                SchemaResultAdapter::WrapMetadataResult(rowset.m_tableId, {}, MakeResult(rowset.m_tableId, {}));
            adapter->SetDataNeeded(rowset.m_dataType, true);
            adapter->SetDataNeeded(rowset.m_dataType, false);
            adapter->SetDataNeeded(rowset.m_isNullable, true);
            // Asking for the type first marks the unsigned attribute, since the type cannot be
            // worked out without it. Withdrawing the type leaves the attribute marked, and the
            // boolean column brings no companion with it.
            const std::vector<std::pair<quarn_uint16, bool>> expected = {
                { rowset.m_unsigned, true },
                { rowset.m_dataType, true },
                { rowset.m_dataType, false },
                { rowset.m_isNullable, true },
            };
            EXPECT_EQ(expected, m_log.m_dataNeeded);
        }
    }

    TEST_F(ColumnsResultAdapterTest, CountsAndPositionsPassThroughAndANarrowerShownColumnGetsItsOwnWidth)
    {
        // NUMERIC_PRECISION is an integer in the catalog and a small integer
        // in the rowset: its value must not spill over the smaller output.
        const size_t columns = Kind3Shape(DSI_MDT_COLUMNS).size();
        AutoPtr<IResult> adapter = SchemaResultAdapter::WrapMetadataResult(
            DSI_MDT_COLUMNS, {},
            MakeResult(DSI_MDT_COLUMNS, { RowOf(columns, { { 6, Int(3) }, { 14, Int(80) }, { 15, Int(38) } }) }));
        ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
        // The three values are read from the same row, one after another, through columns of
        // different widths: 3 and 80 as 32-bit values, 38 as a 16-bit one.
        EXPECT_EQ(3, Retrieve(*adapter, 6));
        EXPECT_EQ(80, Retrieve(*adapter, 14));
        EXPECT_EQ(38, Retrieve(*adapter, 15));
        // Column 13 was given no value in the row, so it reads as NULL.
        EXPECT_EQ(-1, Retrieve(*adapter, 13));
    }
}
