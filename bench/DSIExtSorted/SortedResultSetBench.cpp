// The sorted result set over catalog-like rows: five text columns (catalog,
// schema, table, type, remarks) in pseudo-random order, sorted as the table
// list is (type, catalog, schema, name). Each iteration builds the set from a
// fresh source (copy and sort) and reads every cell of every sorted row.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Core/DSITestObjects.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/AETree/Relational/AESort.h"
#include "SQLEngine/DSIExt/DSIExtSortedResultSet.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace SortedBenchDetail
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;
    using Quarn::SQLEngine::AESortSpec;
    using Quarn::SQLEngine::DSIExtSortedResultSet;

    // RowsOf must give each row this many cells, and the cell loops below run up to it.
    const quarn_uint16 COLUMN_COUNT = 5;

    // The members are built in the order they are declared, each from one declared before it. The
    // factories guard sits between the driver and the environment, so it is in place before the
    // connection and the statement are made and goes away only after them.
    struct Chain
    {
        Chain() :
            m_platform((QuarnDsiCoreTest::SetStartupEncodings(),
                        Platform::InitializePlatform(false, DriverType::DRIVER))),
            m_factories(m_driver),
            m_environment(&m_driver),
            m_connection(&m_environment),
            m_statement(&m_connection)
        {
        }

        Platform* m_platform;
        QuarnDsiCoreTest::TestDriver m_driver;
        QuarnDsiCoreTest::ProcessFactoriesGuard m_factories;
        QuarnDsiCoreTest::TestEnvironment m_environment;
        QuarnDsiCoreTest::TestConnection m_connection;
        QuarnDsiCoreTest::TestStatement m_statement;
    };

    Chain& GetChain()
    {
        static Chain s_chain;
        return s_chain;
    }

    using Rows = std::vector<std::vector<quarn_wstring>>;

    /// Rows named as a catalog's would be: a few catalogs and types, some
    /// hundred schemas, table names with shared prefixes.
    const Rows& RowsOf(size_t in_count)
    {
        // Keeps the rows made for each count, so a benchmark function that is entered several
        // times does not generate them again. The vector holds pointers, so its growth does not
        // move the rows, and references returned earlier stay valid.
        static std::vector<Quarn::Support::AutoPtr<Rows>> s_made;
        for (const Quarn::Support::AutoPtr<Rows>& rows : s_made)
        {
            if (rows->size() == in_count)
            {
                return *rows;
            }
        }
        // Seeded with the count, so the same count gives the same rows in each run and the timings
        // stay comparable.
        std::mt19937 random(static_cast<unsigned>(in_count));
        Quarn::Support::AutoPtr<Rows> rows = Quarn::Support::MakeAutoPtr<Rows>();
        const char* types[] = {"TABLE", "SYSTEM TABLE", "VIEW"};
        for (size_t i = 0; i < in_count; ++i)
        {
            // The small ranges make the leading sort keys repeat: 3 types, 3 catalogs and 300
            // schemas give 2,700 combinations, so 10,000 rows put about four on each, and the sort
            // often has to go on to the table name.
            const std::string catalog = "catalog_" + std::to_string(random() % 3);
            const std::string schema = "keyspace_" + std::to_string(random() % 300);
            const std::string table = "customer_orders_by_day_" + std::to_string(random() % 100000);
            // Carries the row's number in the unsorted source. It is not a sort key.
            const std::string remark = "remark of table " + std::to_string(i);
            rows->push_back({quarn_wstring(catalog.c_str()), quarn_wstring(schema.c_str()),
                             quarn_wstring(table.c_str()), quarn_wstring(types[random() % 3]),
                             quarn_wstring(remark.c_str())});
        }
        // The local pointer is given away here, so the result has to come from the vector.
        s_made.push_back(std::move(rows));
        return *s_made.back();
    }

    /// The rows as a result of five WVARCHAR columns.
    class TextRowsResult : public IResult
    {
    public:
        // Only a reference to the rows is kept, so they must outlive the result. Those of RowsOf
        // live until the process ends.
        explicit TextRowsResult(const Rows& in_rows) : m_columns(true), m_rows(in_rows)
        {
            for (quarn_uint16 i = 0; i < COLUMN_COUNT; ++i)
            {
                // -9 is ODBC's SQL_WVARCHAR.
                AutoPtr<SqlTypeMetadata> metadata(
                    SingletonWrapperT<SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(-9));
                // Wide enough for the longest cell, a table name such as
                // customer_orders_by_day_99999 with 28 characters.
                metadata->SetLengthOrIntervalPrecision(128);
                m_columns.AddColumn(AutoPtr<DSIColumn>(
                    new DSIResultSetColumn(std::move(metadata), AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata()))));
            }
        }

        // Never fills anything, in line with IsBulkFetchSupported returning false: the rows are to
        // be read one by one through Move and RetrieveData.
        quarn_unsigned_native BulkFetch(quarn_unsigned_native, IBulkBindings*) override { return 0; }
        // Does not rewind, so an object of this class serves for one pass only.
        void CloseCursor() override {}
        bool SetDataNeeded(quarn_uint16, bool) override { return true; }
        bool GetDataNeeded(quarn_uint16) override { return true; }
        using IResult::RetrieveData;
        // Columns count from 0. The position is not checked, so a Move that returned true must
        // come first. The using line above keeps the other overloads visible, which this override
        // would hide.
        bool RetrieveData(quarn_uint16 in_column, SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override
        {
            return DSITypeUtilities::OutputWVarCharStringData(&m_rows[m_position][in_column], io_data, in_offset,
                                                              static_cast<quarn_signed_native>(in_maxSize));
        }
        void MarkCell(const void*) override {}
        DSIResultType GetResultType() override { return RESULT_SET; }
        bool HasRowCount() override { return false; }
        IColumns* GetSelectColumns() override { return &m_columns; }
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }
        void SetCursorType(quarn_int32) override {}
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        // Goes forward by one row whatever the arguments say.
        bool Move(quarn_int32, quarn_signed_native) override { return ++m_position < m_rows.size(); }

    private:
        DSIResultSetColumns m_columns;
        const Rows& m_rows;
        // The largest size_t stands for before the first row: the first Move wraps it to 0, which
        // is well defined for an unsigned type.
        size_t m_position = static_cast<size_t>(-1);
    };

    void BM_SortedCatalogResult(benchmark::State& io_state)
    {
        Chain& chain = GetChain();
        const Rows& rows = RowsOf(static_cast<size_t>(io_state.range(0)));
        // The numbers are the cell positions of RowsOf: 3 is the type, 0 the catalog, 1 the schema
        // and 2 the table. The remarks, at 4, take no part in the order.
        const std::vector<AESortSpec> keys = {AESortSpec{3, true}, AESortSpec{0, true}, AESortSpec{1, true},
                                              AESortSpec{2, true}};
        for (auto _ : io_state)
        {
            // Built anew inside the timed loop because the source can be read only once and the
            // copy and sort are part of what is measured. The rows themselves are shared, so no
            // text is generated here.
            DSIExtSortedResultSet sorted(&chain.m_statement, nullptr, AutoPtr<IResult>(new TextRowsResult(rows)), keys,
                                         0, 1, false);
            IColumns* columns = sorted.GetSelectColumns();
            // One buffer per column, made from the metadata of the sorted set and used again for
            // each row. Making them is timed too, but that is five objects against at least 10,000
            // rows.
            std::vector<AutoPtr<SqlData>> values;
            for (quarn_uint16 i = 0; i < COLUMN_COUNT; ++i)
            {
                values.push_back(chain.m_connection.GetSqlDataFactory()->CreateNewSqlData(
                    columns->GetColumn(i)->GetMetadata()));
            }
            size_t read = 0;
            while (sorted.Move(DSI_DIR_NEXT, 1))
            {
                for (quarn_uint16 i = 0; i < COLUMN_COUNT; ++i)
                {
                    // The casts give the offset its signed type and the size its unsigned type, so
                    // the call names one overload exactly. The size asks for the whole value.
                    sorted.RetrieveData(i, values[i].Get(), static_cast<quarn_signed_native>(0),
                                        static_cast<quarn_unsigned_native>(RETRIEVE_ALL_DATA));
                }
                ++read;
            }
            // The count of rows read is used here so that the loop has a result the compiler must
            // keep.
            benchmark::DoNotOptimize(read);
        }
        // An item is a row, not a cell: one iteration with 10,000 rows counts 10,000 items, though
        // 50,000 cells are read.
        io_state.SetItemsProcessed(io_state.iterations() * io_state.range(0));
    }
}

// Shown in milliseconds because an iteration is a whole copy, sort and read.
BENCHMARK(SortedBenchDetail::BM_SortedCatalogResult)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
