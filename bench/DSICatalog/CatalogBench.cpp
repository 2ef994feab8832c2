// What a catalog result costs per row: the test of one filter of each text
// kind on a fetched value, and the whole filtered walk (fetch of every filter
// column, the tests, the move) over a source of 10,000 rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Core/DSITestObjects.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Client/FilteredMetadataResult.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "Support/PlatformAbstraction/Platform.h"

namespace CatalogBenchDetail
{
    using namespace Quarn::DSI;
    using namespace Quarn::Support;

    /// The driver chain a filter needs, made once.
    struct Chain
    {
        // The comma expression sets the startup encodings before the platform is initialized. Each
        // later member is built from a pointer to the one before it.
        Chain() :
            m_platform((QuarnDsiCoreTest::SetStartupEncodings(),
                        Platform::InitializePlatform(false, DriverType::DRIVER))),
            m_environment(&m_driver),
            m_connection(&m_environment),
            m_statement(&m_connection)
        {
        }

        // The declaration order is the construction order, whatever the initializer list says, so
        // moving a member would hand a constructor the address of an object not yet built.
        // Destruction runs in reverse, the statement first.
        Platform* m_platform;
        QuarnDsiCoreTest::TestDriver m_driver;
        QuarnDsiCoreTest::TestEnvironment m_environment;
        QuarnDsiCoreTest::TestConnection m_connection;
        QuarnDsiCoreTest::TestStatement m_statement;
    };

    Chain& GetChain()
    {
        // Built on the first call and shared by the benchmarks after it, so the setup is done once
        // per process.
        static Chain s_chain;
        return s_chain;
    }

    // Writes the value into the filter's own SqlData, in place of the fetch that a real walk would
    // do before the test.
    void Fill(DSIMetadataFilter& io_filter, const char16_t* in_value)
    {
        const quarn_wstring value(in_value);
        DSITypeUtilities::OutputWVarCharStringData(&value, io_filter.GetSqlData(), 0, RETRIEVE_ALL_DATA);
    }

    template <typename F>
    void RunMatches(benchmark::State& io_state, F& io_filter)
    {
        // Filled once outside the loop, so the timing covers Matches alone.
        Fill(io_filter, u"customer_orders_by_day");
        for (auto _ : io_state)
        {
            benchmark::DoNotOptimize(io_filter.Matches());
        }
        io_state.SetItemsProcessed(io_state.iterations());
    }

    void BM_MatchOrdinary(benchmark::State& io_state)
    {
        OAMetadataFilter filter(&GetChain().m_connection, quarn_wstring(u"customer_orders_by_day"), 2, true);
        RunMatches(io_state, filter);
    }

    // The % has to span "_orders_by_" between the fixed start and the fixed end of the value.
    void BM_MatchPattern(benchmark::State& io_state)
    {
        PVMetadataFilter filter(&GetChain().m_connection, quarn_wstring(u"customer%day"), quarn_wstring(u"\\"), 2, true);
        RunMatches(io_state, filter);
    }

    // The identifier and the value differ only in case, so the test has to deal with case and not
    // just with equal text.
    void BM_MatchIdentifier(benchmark::State& io_state)
    {
        IDMetadataFilter filter(&GetChain().m_connection, quarn_wstring(u"CUSTOMER_ORDERS_BY_DAY"), quarn_wstring(u"\""),
                                2, true);
        RunMatches(io_state, filter);
    }

    // The entry equal to the value comes last, behind TABLE and VIEW, and each entry after the
    // first has a blank before it.
    void BM_MatchValueList(benchmark::State& io_state)
    {
        VLMetadataFilter filter(&GetChain().m_connection, quarn_wstring(u"TABLE, VIEW, customer_orders_by_day"),
                                quarn_wstring(u"\""), 3, true);
        RunMatches(io_state, filter);
    }

    /// 10,000 tables over 10 schemas, two text columns each.
    class ManyTables : public DSIMetadataSource
    {
    public:
        ManyTables() : DSIMetadataSource(DSIMetadataRestrictions())
        {
            // Row 7 is shop_7 with table_7_log, row 12 is shop_2 with table_12_items: the schema
            // follows the last digit, the suffix whether the number is even.
            for (int i = 0; i < 10000; ++i)
            {
                m_schemas.push_back(quarn_wstring(u"shop_") + quarn_wstring(std::to_string(i % 10)));
                m_tables.push_back(quarn_wstring(u"table_") + quarn_wstring(std::to_string(i)) +
                                   quarn_wstring((0 == i % 2) ? u"_items" : u"_log"));
            }
        }

        // Back to before the first row, since Move increments before it tests.
        void CloseCursor() override { m_row = -1; }

        // A tag other than the schema's yields the table name. The row is not checked here, so a
        // Move that returned true must come first.
        bool GetMetadata(quarn_int32 in_columnTag, SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override
        {
            const quarn_wstring& value = (DSI_SCHEMA_NAME_COLUMN_TAG == in_columnTag) ? m_schemas[m_row] : m_tables[m_row];
            return DSITypeUtilities::OutputWVarCharStringData(&value, io_data, in_offset, in_maxSize);
        }

        // Direction and offset are ignored: each call goes one row forward. The call that returns
        // false leaves m_row past the last row, and only CloseCursor brings it back.
        bool Move(quarn_int32, quarn_signed_native) override { return ++m_row < static_cast<long>(m_tables.size()); }

    private:
        std::vector<quarn_wstring> m_schemas;
        std::vector<quarn_wstring> m_tables;
        long m_row = -1;
    };

    void BM_FilteredWalk(benchmark::State& io_state)
    {
        Chain& chain = GetChain();
        DSIDataEngine::CatalogFunctionHelper helper(&chain.m_connection);
        DSIOutputMetadataColumnVector columns;
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(&chain.m_statement, DSI_MDT_TABLES, false,
                                                                            true, columns, &helper, nullptr);
        // Each schema starts with shop_, so the first filter rejects nothing and the second
        // decides: the even rows end in _items, and 5,000 of the 10,000 pass.
        DSIMetadataFilterVector filters;
        filters.emplace_back(new PVMetadataFilter(&chain.m_connection, quarn_wstring(u"shop_%"), quarn_wstring(u"\\"),
                                                  DSI_SCHEMA_NAME_COLUMN_TAG, true));
        filters.emplace_back(new PVMetadataFilter(&chain.m_connection, quarn_wstring(u"%_items"), quarn_wstring(u"\\"),
                                                  DSI_TABLE_NAME_COLUMN_TAG, true));
        // The result is built once, outside the timed loop, and is walked again in each iteration.
        // The source is handed over in an AutoPtr.
        FilteredMetadataResult result(AutoPtr<DSIMetadataSource>(new ManyTables()), columns, filters, true);
        for (auto _ : io_state)
        {
            // Rewinds before each pass. Without it the second iteration would find ManyTables past
            // its end and count no rows.
            result.CloseCursor();
            long passed = 0;
            while (result.Move(DSI_DIR_NEXT, 0))
            {
                ++passed;
            }
            benchmark::DoNotOptimize(passed);
        }
        // Counts the rows examined, not the 5,000 that pass, so the rate is per source row.
        io_state.SetItemsProcessed(io_state.iterations() * 10000);
    }
}

BENCHMARK(CatalogBenchDetail::BM_MatchOrdinary);
BENCHMARK(CatalogBenchDetail::BM_MatchPattern);
BENCHMARK(CatalogBenchDetail::BM_MatchIdentifier);
BENCHMARK(CatalogBenchDetail::BM_MatchValueList);
BENCHMARK(CatalogBenchDetail::BM_FilteredWalk);
