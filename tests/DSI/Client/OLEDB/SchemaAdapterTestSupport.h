// What the schema rowset adapter tests share: a fake catalog result of rows
// of cells in the column shapes of the OLE DB catalog lists, which records
// what an adapter asks of it, and a fixture that provides the process-wide
// value and type factories while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Client/OLEDB/SchemaResultAdapter.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"
#include "../../Core/DSITestObjects.h"

namespace QuarnOleDbTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    // SQL type codes of the catalog columns.
    constexpr quarn_int16 T_GUID = -11;
    constexpr quarn_int16 T_WCHAR = -8;
    constexpr quarn_int16 T_WVARCHAR = -9;
    constexpr quarn_int16 T_BIT = -7;
    constexpr quarn_int16 T_VARCHAR = 12;
    constexpr quarn_int16 T_INTEGER = 4;
    constexpr quarn_int16 T_SMALLINT = 5;
    constexpr quarn_int16 T_TIMESTAMP = 93;

    // The two values from which the type factory makes a column's type. As an aggregate with a
    // default, it can be written with the SQL type alone and is then signed.
    struct ColumnType
    {
        quarn_int16 m_sqlType;
        bool m_isUnsigned = false;
    };

    /// The column shapes of the OLE DB catalog lists, by metadata table.
    inline std::vector<ColumnType> Kind3Shape(DSIMetadataTableId in_tableId)
    {
        // Short names keep the lists below readable as rows of columns. The place in a list is the
        // column number that the tests use, so inserting or removing an entry shifts every later
        // column.
        const ColumnType w{ T_WVARCHAR }, guid{ T_GUID }, uint{ T_INTEGER, true }, integer{ T_INTEGER },
            smallint{ T_SMALLINT }, bit{ T_BIT }, timestamp{ T_TIMESTAMP }, wchar{ T_WCHAR };
        switch (in_tableId)
        {
        case DSI_MDT_TABLE_PRIVILEGES:
            return { w, w, w, w, w, w, w };
        case DSI_MDT_COLUMNS:
            return { w,    w,    w,        w,    guid, uint, integer, bit, w, uint,
                     w,    smallint, guid, uint, integer,  integer, smallint, uint, w,   w,
                     w,    w,    w,        w,    w,    w,    w,       w,   smallint };
        case DSI_MDT_COLUMN_PRIVILEGES:
            return { w, w, w, w, w, w, guid, uint, w, w };
        case DSI_MDT_FOREIGN_KEYS:
            return { w, w, w, w, guid, uint, w, w, w, w, guid, uint, smallint, smallint, smallint, w, w, smallint };
        case DSI_MDT_PRIMARY_KEYS:
            return { w, w, w, w, guid, uint, smallint, w };
        case DSI_MDT_PROCEDURES:
            return { w, w, w, smallint, w, w, timestamp, timestamp };
        case DSI_MDT_PROCEDURE_COLUMNS:
            return { w, w, w, w, guid, uint, uint, integer, bit, smallint, guid, uint, integer, integer, smallint, w,
                     smallint };
        case DSI_MDT_TYPE_INFO:
            return { w,        smallint, integer,  w,        w, w,    smallint, smallint, smallint, smallint, smallint,
                     smallint, w,        smallint, smallint, guid, wchar, wchar,  bit,      bit,      bit };
        // Any other table gets five text columns, so a test can wrap a list that has no shape of
        // its own here.
        default:
            return { w, w, w, w, w };
        }
    }

    /// One cell of the fake: NULL, an integer (written in the column's own
    /// width, as a data source that knows only its own column would) or text.
    struct Cell
    {
        // Tells which of the two value fields counts. The other keeps its default and is not read.
        enum Kind
        {
            NULL_CELL,
            INTEGER,
            TEXT
        };
        // A cell made without arguments is NULL, which is what lets RowOf start from a row of
        // NULLs.
        Kind m_kind = NULL_CELL;
        quarn_int64 m_integer = 0;
        std::u16string m_text;
    };

    inline Cell Null() { return Cell(); }
    inline Cell Int(quarn_int64 in_value) { return Cell{ Cell::INTEGER, in_value, u"" }; }
    inline Cell Text(const char16_t* in_text) { return Cell{ Cell::TEXT, 0, in_text }; }

    typedef std::vector<Cell> CellRow;

    /// A row of NULL cells with the given cells set.
    inline CellRow RowOf(size_t in_count, std::initializer_list<std::pair<quarn_uint16, Cell>> in_cells)
    {
        // Creates default cells, all of them NULL.
        CellRow row(in_count);
        for (const auto& cell : in_cells)
        {
            // at() throws for a position outside the row, so a wrong column number in a test fails
            // at once. If a position is given twice, the later cell wins.
            row.at(cell.first) = cell.second;
        }
        return row;
    }

    // The size in bytes of an integer or bit value. The 0 for other types is a signal that both
    // callers check: the fake's RetrieveData expects a width other than 0, and ReadOutput compares
    // it with the output's length.
    inline quarn_uint32 IntegerWidth(TDWType in_type)
    {
        switch (in_type)
        {
        case TDW_SQL_BIT:
        case TDW_SQL_STINYINT:
        case TDW_SQL_UTINYINT:
            return 1;
        case TDW_SQL_SSMALLINT:
        case TDW_SQL_USMALLINT:
            return 2;
        case TDW_SQL_SINTEGER:
        case TDW_SQL_UINTEGER:
            return 4;
        case TDW_SQL_SBIGINT:
        case TDW_SQL_UBIGINT:
            return 8;
        default:
            return 0;
        }
    }

    /// What the fake was asked, in order.
    struct FakeLog
    {
        // Holds column and flag for each SetDataNeeded call, repeats included, so a test can check
        // order as well as number.
        std::vector<std::pair<quarn_uint16, bool>> m_dataNeeded;
        std::vector<quarn_int32> m_cursorTypes;
        // One entry for each RetrieveData call, not for each cell: a text fetched in three pieces
        // is entered three times.
        std::vector<quarn_uint16> m_retrieved;
        int m_moves = 0;
        int m_closes = 0;
        int m_markCells = 0;
        int m_rowsetSizes = 0;
        bool m_destroyed = false;
    };

    // Serves rows from memory through a forward cursor. The cursor starts before the first row, so
    // Move must succeed before RetrieveData is called. Closing the cursor or setting its type is
    // logged but does not move it.
    class FakeResult : public IResult
    {
    public:
        /// The log outlives the result, so that a test sees its destruction.
        FakeResult(const std::vector<ColumnType>& in_types, std::vector<CellRow> in_rows, FakeLog* in_log) :
            m_columns(true),
            m_rows(std::move(in_rows)),
            m_log(in_log)
        {
            // The factory exists only while the fixture's guard is in place, so a FakeResult has
            // to be made after SetUp.
            SqlTypeMetadataFactory* factory = SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance();
            for (size_t i = 0; i < in_types.size(); ++i)
            {
                AutoPtr<SqlTypeMetadata> type(
                    factory->CreateNewSqlTypeMetadata(in_types[i].m_sqlType, in_types[i].m_isUnsigned));
                AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
                // Names that no real catalog uses let ExpectColumn tell a passed-through column
                // from one that the adapter replaced.
                metadata->m_name = quarn_wstring("C" + std::to_string(i));
                metadata->m_label = metadata->m_name;
                // All columns are nullable here, so a column shown as not nullable must come from
                // the adapter.
                metadata->m_nullable = 1;
                m_columns.AddColumn(AutoPtr<DSIColumn>(new DSIResultSetColumn(std::move(type), std::move(metadata))));
            }
        }

        // Writes through the log pointer, so the log has to be alive when the result is destroyed.
        ~FakeResult() override { m_log->m_destroyed = true; }

        quarn_unsigned_native BulkFetch(quarn_unsigned_native, IBulkBindings*) override { return 0; }
        void CloseCursor() override { ++m_log->m_closes; }
        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override
        {
            m_log->m_dataNeeded.emplace_back(in_column, in_needed);
            m_needed[in_column] = in_needed;
            return in_needed;
        }
        // A column that was never set is entered in the map as false.
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_needed[in_column]; }

        using IResult::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override
        {
            m_log->m_retrieved.push_back(in_column);
            // Before the first Move the row is -1, which turns into a huge index, and after the
            // last it equals the number of rows. In both cases at() throws instead of reading a
            // wrong cell.
            const Cell& cell = m_rows.at(static_cast<size_t>(m_row)).at(in_column);
            switch (cell.m_kind)
            {
            case Cell::NULL_CELL:
                io_data->SetNull(true);
                return false;
            case Cell::INTEGER:
            {
                // Takes the width from the fake's own column, not from the output. A small integer
                // thus fills two bytes of a four-byte output and leaves the rest alone, which is
                // what the key position test relies on.
                const quarn_uint32 width = IntegerWidth(m_columns.GetColumn(in_column)->GetMetadata()->GetTDWType());
                EXPECT_NE(0u, width) << "an integer cell in a column of another type";
                io_data->SetNull(false);
                // Copies the low-order bytes, which come first in memory on a little-endian
                // machine: 3 is written as 03 00 in a two-byte column. The smaller of the two
                // sizes keeps the copy inside the output's buffer.
                std::memcpy(io_data->GetBuffer(), &cell.m_integer, std::min(width, io_data->GetLength()));
                return false;
            }
            case Cell::TEXT:
            {
                const quarn_wstring text(cell.m_text);
                // Offset and size are passed on, so text can be fetched in pieces. The result says
                // whether more text is left after this piece.
                return DSITypeUtilities::OutputWVarCharStringData(&text, io_data, in_offset,
                                                                  static_cast<quarn_signed_native>(in_maxSize));
            }
            }
            // Each kind of cell returns inside the switch; this gives the function a result on the
            // remaining path.
            return false;
        }

        void MarkCell(const void*) override { ++m_log->m_markCells; }
        DSIResultType GetResultType() override { return RESULT_SET; }
        bool HasRowCount() override { return true; }
        bool TryGetRowCount(quarn_uint64& out_rowCount) override
        {
            // Counts all rows wherever the cursor stands, without any restrictions.
            out_rowCount = m_rows.size();
            return true;
        }
        IColumns* GetSelectColumns() override { return &m_columns; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return true; }
        void SetCursorType(quarn_int32 in_cursorType) override { m_log->m_cursorTypes.push_back(in_cursorType); }
        void SetFetchRowsetSize(quarn_unsigned_native) override { ++m_log->m_rowsetSizes; }
        bool Move(quarn_int32, quarn_signed_native) override
        {
            // Counts the calls that find no row too, so reading two rows to their end is logged as
            // three moves.
            ++m_log->m_moves;
            // The row stops at the number of rows, so further moves keep returning false. With two
            // rows it goes from -1 to 0, 1 and 2, and the last step returns false. Direction and
            // offset are ignored.
            if (m_row < static_cast<quarn_int64>(m_rows.size()))
            {
                ++m_row;
            }
            return m_row < static_cast<quarn_int64>(m_rows.size());
        }

    private:
        DSIResultSetColumns m_columns;
        std::vector<CellRow> m_rows;
        quarn_int64 m_row = -1;
        std::map<quarn_uint16, bool> m_needed;
        // Not owned; it points to the fixture's log, which is shared by every result that a test
        // makes.
        FakeLog* m_log;
    };

    /// Provides the platform (for text conversions) and the process's value
    /// and type factories where no start-up did, and leaves them as it found them.
    class SchemaAdapterTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            QuarnDsiCoreTest::SetStartupEncodings();
            // Another test or the program's start may have set up the platform already. It is then
            // left alone here and in TearDown.
            if (nullptr == Platform::GetPlatform())
            {
                quarn_wstring::GetEmptyString();
                Platform::InitializePlatform(false, DriverType::DRIVER);
                m_startedPlatform = true;
            }
            // Made after the platform and released before it, so that the factories never outlive
            // the platform that this fixture started.
            m_factories = Quarn::Support::MakeAutoPtr<QuarnDsiCoreTest::ProcessFactoriesGuard>(m_driver);
        }

        void TearDown() override
        {
            // Undoes SetUp in reverse order: first the factories, then the platform.
            m_factories.Reset();
            // Shuts down only a platform that this fixture started. Otherwise later tests in the
            // same process would lose one that they still use.
            if (m_startedPlatform)
            {
                Platform::UninitializePlatform();
            }
        }

        AutoPtr<IResult> MakeResult(DSIMetadataTableId in_tableId, std::vector<CellRow> in_rows)
        {
            // Gives the standard shape of the table. A test that needs a changed column type calls
            // the other overload with its own shape.
            return MakeResult(Kind3Shape(in_tableId), std::move(in_rows));
        }

        AutoPtr<IResult> MakeResult(const std::vector<ColumnType>& in_types, std::vector<CellRow> in_rows)
        {
            // All results of one test write to the same log, so its counts add up when a test
            // wraps more than one result.
            return AutoPtr<IResult>(new FakeResult(in_types, std::move(in_rows), &m_log));
        }

        /// An output value of the type the result's column list shows, as a client makes it.
        static AutoPtr<SqlData> MakeOutput(IResult& in_result, quarn_uint16 in_column)
        {
            // Takes the type from the column list of the result passed in. For an adapter this is
            // the type it shows, such as a four-byte key position, and not the type of the wrapped
            // column.
            return SingletonWrapperT<SqlDataFactory>::GetInstance()->CreateNewSqlData(
                in_result.GetSelectColumns()->GetColumn(in_column)->GetMetadata());
        }

        /// A column as the result's column list shows it: name, type, nullability.
        static void ExpectColumn(IResult& in_result, quarn_uint16 in_column, const char* in_name, TDWType in_type,
                                 quarn_int32 in_nullable)
        {
            SCOPED_TRACE(in_name);
            DSIColumn* column = in_result.GetSelectColumns()->GetColumn(in_column);
            quarn_wstring name;
            column->GetName(name);
            EXPECT_EQ(in_name, QuarnDsiCoreTest::N(name));
            EXPECT_EQ(in_type, column->GetMetadata()->GetTDWType());
            EXPECT_EQ(in_nullable, column->IsNullable());
        }

        /// The integer in an output of an integer or bit type.
        static quarn_int64 ReadOutput(const SqlData& in_data)
        {
            const TDWType type = in_data.GetMetadata()->GetTDWType();
            const quarn_uint32 width = IntegerWidth(type);
            // Also catches a call for a column of another type: its width is 0, which does not
            // match the length of an output that holds data.
            EXPECT_EQ(width, in_data.GetLength());
            // Starting from zero widens narrow values with zeros and not with their sign: a
            // two-byte -1 reads as 65535. This keeps -1 free as the mark for NULL in outputs of up
            // to four bytes.
            quarn_uint64 value = 0;
            std::memcpy(&value, in_data.GetBuffer(), std::min<quarn_uint32>(width, 8));
            return static_cast<quarn_int64>(value);
        }

        /// The value of a column on the current row, whole: -1 for NULL.
        static quarn_int64 Retrieve(IResult& in_result, quarn_uint16 in_column)
        {
            AutoPtr<SqlData> output = MakeOutput(in_result, in_column);
            // The whole value was asked for, so a result of true, meaning that more is left, is an
            // error.
            EXPECT_FALSE(in_result.RetrieveData(in_column, output.Get(), quarn_signed_native(0), RETRIEVE_WHOLE));
            return output->IsNull() ? -1 : ReadOutput(*output);
        }

        /// The text of a column on the current row, whole; "NULL" for NULL.
        static std::string RetrieveText(IResult& in_result, quarn_uint16 in_column)
        {
            AutoPtr<SqlData> output = MakeOutput(in_result, in_column);
            EXPECT_FALSE(in_result.RetrieveData(in_column, output.Get(), quarn_signed_native(0), RETRIEVE_WHOLE));
            // A text cell that holds the word NULL cannot be told apart from a NULL value here, so
            // tests should not use that word as cell text.
            return output->IsNull() ? std::string("NULL") : quarn_wstring(output.Get()).GetAsAnsiString(ENC_UTF8);
        }

        // RetrieveData takes an unsigned size, so the constant is converted once here. The fake
        // converts it back to signed before it hands it on.
        static constexpr quarn_unsigned_native RETRIEVE_WHOLE = static_cast<quarn_unsigned_native>(RETRIEVE_ALL_DATA);

        // Declared before m_factories, which is built from it. Members are destroyed in reverse
        // order, so the driver goes after the guard even if TearDown did not release it.
        QuarnDsiCoreTest::TestDriver m_driver;
        // A new fixture object is made for each test, so each test starts with an empty log.
        FakeLog m_log;
        Quarn::Support::AutoPtr<QuarnDsiCoreTest::ProcessFactoriesGuard> m_factories;
        bool m_startedPlatform = false;
    };
}
