// What the catalog tests share: a statement over the smallest driver chain
// (with the platform started, as the filters need its converters), a metadata
// source of rows held in memory, and readers of result cells.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "../Core/DSITestObjects.h"
#include "DSI/Client/DSIDataEngine.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnCatalogTest
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;
    using QuarnDsiCoreTest::LineLogger;
    using QuarnDsiCoreTest::N;
    using QuarnDsiCoreTest::TestConnection;
    using QuarnDsiCoreTest::TestDriver;
    using QuarnDsiCoreTest::TestEnvironment;
    using QuarnDsiCoreTest::TestStatement;

    /// A cell: absent from the row or std::monostate is NULL.
    typedef std::variant<std::monostate, std::u16string, quarn_int16, quarn_int32> Cell;
    // Keyed by column tag, so a test lists just the cells it cares about, and the order in which
    // they are written does not matter.
    typedef std::map<quarn_int32, Cell> Row;

    /// Writes a cell into a data object of any type the catalog columns use.
    inline bool WriteCell(const Cell& in_cell, SqlData* io_data, quarn_signed_native in_offset,
                          quarn_signed_native in_maxSize)
    {
        // NULL and integers are finished in one go and return false; for text the result of the
        // string writer is passed on. Offset and maximum size therefore matter for text alone.
        if (std::holds_alternative<std::monostate>(in_cell))
        {
            io_data->SetNull(true);
            return false;
        }
        if (const std::u16string* text = std::get_if<std::u16string>(&in_cell))
        {
            // Built from the terminated pointer, so text with an embedded zero character would be
            // cut there.
            const quarn_wstring value(text->c_str());
            return DSITypeUtilities::OutputWVarCharStringData(&value, io_data, in_offset, in_maxSize);
        }
        // The data object may still be marked null from an earlier cell, so the mark is cleared
        // before the number goes in.
        io_data->SetNull(false);
        if (const quarn_int16* small = std::get_if<quarn_int16>(&in_cell))
        {
            // Copies exactly the width of the cell's own type, so the cell must match the column:
            // a quarn_int16 in a 32-bit column would set just two of its four bytes.
            std::memcpy(io_data->GetBuffer(), small, sizeof(*small));
        }
        else
        {
            const quarn_int32 value = std::get<quarn_int32>(in_cell);
            std::memcpy(io_data->GetBuffer(), &value, sizeof(value));
        }
        return false;
    }

    /// Rows held in memory; it records every cell it is asked for.
    class InMemoryMetadataSource : public DSIMetadataSource
    {
    public:
        InMemoryMetadataSource(const DSIMetadataRestrictions& in_restrictions, std::vector<Row> in_rows) :
            DSIMetadataSource(in_restrictions),
            m_rows(std::move(in_rows))
        {
        }

        // Returns to before the first row, so the next Move lands on row 0 again.
        void CloseCursor() override { m_position = -1; }

        bool GetMetadata(quarn_int32 in_columnTag, SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override
        {
            // Recorded before the row lookup, so a request made off the rows is noted as well.
            m_asked.push_back(in_columnTag);
            // Before the first Move the position is -1, which becomes a huge index; at() then
            // throws, as it does past the last row, instead of reading outside the vector.
            const Row& row = m_rows.at(static_cast<size_t>(m_position));
            const auto cell = row.find(in_columnTag);
            // A tag the row lacks is written as an empty Cell, which is NULL.
            return WriteCell((row.end() == cell) ? Cell() : cell->second, io_data, in_offset, in_maxSize);
        }

        bool Move(quarn_int32, quarn_signed_native) override
        {
            // Direction and count are ignored; each call goes one row forward. With two rows the
            // position goes 0, 1, 2 and the third call returns false; it then stays at 2. The size
            // is cast to a signed type because -1 compared with an unsigned size would count as
            // larger and the cursor would never start.
            if (m_position < static_cast<long>(m_rows.size()))
            {
                ++m_position;
            }
            return m_position < static_cast<long>(m_rows.size());
        }

        // Reports m_rowCount, which a test sets on its own; it does not follow the number of rows
        // held.
        quarn_uint32 GetRowCount() override { return m_rowCount; }

        void RegisterMetadataFilters(const DSIMetadataFilterVector& in_filters) override
        {
            m_registeredFilters = in_filters.size();
            // Keeps the address of the caller's list, not a copy, so a test can check that it is
            // the same list; it may be used just while that list lives.
            m_registeredList = &in_filters;
        }

        const DSIMetadataRestrictions& GetRestrictions() const { return m_restrictions; }

        std::vector<Row> m_rows;
        long m_position = -1;
        quarn_uint32 m_rowCount = 0xFFFFFFFFu;
        std::vector<quarn_int32> m_asked;
        // Empty until filters are registered, which keeps "never called" apart from "called with
        // no filters".
        std::optional<size_t> m_registeredFilters;
        const DSIMetadataFilterVector* m_registeredList = nullptr;
    };

    /// A driver chain and a statement; the platform runs for every test of the suite.
    class CatalogTest : public ::testing::Test
    {
    protected:
        // Runs once before the first fixture of the suite is built and is undone after the last
        // one, so the chain below is always built with the platform running.
        static void SetUpTestSuite() { Platform::InitializePlatform(false, DriverType::DRIVER); }
        static void TearDownTestSuite() { Platform::UninitializePlatform(); }

        // The comma expression sets the encodings before the environment is built, and then passes
        // the driver's address.
        explicit CatalogTest(quarn_int32 in_clientKind = 0) :
            m_environment((QuarnDsiCoreTest::SetStartupEncodings(), &m_driver), in_clientKind),
            m_connection(&m_environment),
            m_statement(&m_connection)
        {
        }

        void SetODBCVersion(quarn_int32 in_version)
        {
            m_environment.SetProperty(DSI_ENV_ODBC_VERSION, AttributeData::MakeNewInt32AttributeData(in_version));
        }

        void SetRowFiltering(bool in_isOn)
        {
            // Set on the driver of this fixture object, so the switch is back at its start value
            // in the next test.
            m_driver.SetProperty(22, AttributeData::MakeNewUInt32AttributeData(in_isOn ? 1 : 0));
        }

        /// The cell of the current row as text ("<NULL>" for NULL).
        std::string Text(IResult* in_result, quarn_uint16 in_column)
        {
            DSIColumn* column = in_result->GetSelectColumns()->GetColumn(in_column);
            // The data object is made from the column's own metadata, so its buffer fits the type
            // that the branches below read.
            AutoPtr<SqlData> data = m_connection.GetSqlDataFactory()->CreateNewSqlData(column->GetMetadata());
            in_result->RetrieveData(in_column, data.Get(), static_cast<quarn_uint64>(0), RETRIEVE_ALL_DATA);
            // Checked before the buffer is touched, as a NULL cell has no value to read.
            if (data->IsNull())
            {
                return "<NULL>";
            }
            // Both signs are read as signed, so an unsigned 40000 would print as -25536; expected
            // values must stay within the signed range.
            if (TDW_SQL_SSMALLINT == column->GetMetadata()->GetTDWType() ||
                TDW_SQL_USMALLINT == column->GetMetadata()->GetTDWType())
            {
                quarn_int16 value = 0;
                std::memcpy(&value, data->GetBuffer(), sizeof(value));
                return std::to_string(value);
            }
            if (TDW_SQL_SINTEGER == column->GetMetadata()->GetTDWType() ||
                TDW_SQL_UINTEGER == column->GetMetadata()->GetTDWType())
            {
                quarn_int32 value = 0;
                std::memcpy(&value, data->GetBuffer(), sizeof(value));
                return std::to_string(value);
            }
            // Every other type is taken as characters in the encoding of the data object, so this
            // reader suits text and integer columns.
            return N(quarn_wstring(data->GetBuffer(), static_cast<quarn_int32>(data->GetLength()),
                                   data->GetMetadata()->GetEncoding()));
        }

        /// Every row of the result, each a list of cell texts.
        std::vector<std::vector<std::string>> Rows(IResult* in_result)
        {
            std::vector<std::vector<std::string>> rows;
            const quarn_uint16 count = in_result->GetSelectColumns()->GetColumnCount();
            // Starts at the cursor's current position and runs to the end, so call it on a fresh
            // result and once.
            while (in_result->Move(DSI_DIR_NEXT, 0))
            {
                std::vector<std::string> row;
                for (quarn_uint16 i = 0; i < count; ++i)
                {
                    row.push_back(Text(in_result, i));
                }
                rows.push_back(row);
            }
            return rows;
        }

        /// The names of the result's columns.
        static std::vector<std::string> ColumnNames(IResult* in_result)
        {
            // Does not move the cursor, so the names can be read before the rows.
            std::vector<std::string> names;
            IColumns* columns = in_result->GetSelectColumns();
            for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
            {
                quarn_wstring name;
                columns->GetColumn(i)->GetName(name);
                names.push_back(N(name));
            }
            return names;
        }

        // Each object is built from the address of the one above it, so this order must stay.
        TestDriver m_driver;
        TestEnvironment m_environment;
        TestConnection m_connection;
        TestStatement m_statement;
    };

    /// Expects a DSI error with the key (and the parameters, when given).
    template <typename F>
    void ExpectDSIError(F in_call, const char16_t* in_key, std::vector<std::u16string> in_parameters = {})
    {
        try
        {
            in_call();
            // Reached when the call returned normally; without it a call that raises nothing would
            // pass unnoticed.
            ADD_FAILURE() << "no error raised";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(quarn_wstring(in_key), e.GetMessageKeyOrText()) << N(e.GetMessageKeyOrText());
            EXPECT_EQ(DSI_ERROR, e.GetComponentId());
            // Leaving the parameters out means they are not checked, so this cannot state that an
            // error has none.
            if (!in_parameters.empty())
            {
                // Stops this helper when the counts differ, which keeps the loop from indexing
                // past the shorter list; the calling test goes on.
                ASSERT_EQ(in_parameters.size(), e.GetParameterTexts().size());
                for (size_t i = 0; i < in_parameters.size(); ++i)
                {
                    EXPECT_EQ(quarn_wstring(in_parameters[i].c_str()), e.GetParameterTexts()[i]);
                }
            }
        }
    }
}
