// Converter look-up through the factory's tables (a registered creator and a
// refused pair) and SqlCDataPool acquire and release, with 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace
{
    using namespace Quarn::Support;

    // Times the cost of obtaining a converter and of borrowing a target record. A table builder
    // that fills one slot is registered, and a shared fixture then holds a factory, an integer and
    // a GUID source and one SQL_C_SLONG target. The integer look-up yields a converter, while the
    // GUID look-up is expected to end in an exception that the loop catches. The pool benchmarks
    // hand each record back before they ask for the next. Fixture and pool are function-local
    // statics, so the threads of a run all work on the same objects.
    class NullListener : public IWarningListener
    {
    public:
        void Post(const PostedDiagnostic&) override {}
    };

    class NoOpConverter : public ISqlToCConverter
    {
    public:
        Quarn::Support::AutoPtr<ConversionResult> Convert(SqlData&, SqlCData&) override { return nullptr; }
    };

    // Matches the creator signature the table stores: the new converter is handed over through the
    // reference, which is also the return value. Its heap allocation is part of each successful
    // look-up.
    AutoPtr<ISqlToCConverter>& MakeNoOp(AutoPtr<ISqlToCConverter>& out_converter, SqlTypeMetadata*, SqlCTypeMetadata*,
                                        IConversionSettings*)
    {
        out_converter.Reset(new NoOpConverter());
        return out_converter;
    }

    void BuildBenchTable(IConversionSettings*, SqlToCConverterCreator* io_table)
    {
        // The table is flat, one row per SQL type and TDW_TYPE_COUNT columns per row. If the count
        // were 100, SQL type 3 and C type 7 would share slot 307.
        io_table[TDW_SQL_SINTEGER * TDW_TYPE_COUNT + TDW_C_SLONG] = &MakeNoOp;
    }

    struct LookupFixture
    {
        LookupFixture() : m_metaFactory(ENC_UTF8, ENC_UTF16_LE)
        {
            // Registration precedes the construction of the factory, so the builder is in place
            // whenever the factory fills its tables.
            SqlConverterFactory::RegisterSqlToCTableBuilder(&BuildBenchTable);
            m_factory = Quarn::Support::MakeAutoPtr<SqlConverterFactory>();
            m_intMeta.Reset(m_metaFactory.CreateNewSqlTypeMetadata(SQL_INTEGER));
            m_guidMeta.Reset(m_metaFactory.CreateNewSqlTypeMetadata(SQL_GUID));
            m_int.Reset(m_dataFactory.CreateNewSqlData(m_intMeta.Get()).Detach());
            m_guid.Reset(m_dataFactory.CreateNewSqlData(m_guidMeta.Get()).Detach());
            m_target = Quarn::Support::MakeAutoPtr<SqlCData>(&m_cFactory, SQL_C_SLONG);
        }

        // Members are destroyed in reverse order, so the values and the target go before the
        // metadata and factories whose addresses they were given.
        SqlTypeMetadataFactory m_metaFactory;
        SqlDataFactory m_dataFactory;
        SqlCTypeMetadataFactory m_cFactory;
        Quarn::Support::AutoPtr<SqlConverterFactory> m_factory;
        Quarn::Support::AutoPtr<SqlTypeMetadata> m_intMeta;
        Quarn::Support::AutoPtr<SqlTypeMetadata> m_guidMeta;
        Quarn::Support::AutoPtr<SqlData> m_int;
        Quarn::Support::AutoPtr<SqlData> m_guid;
        Quarn::Support::AutoPtr<SqlCData> m_target;
        NullListener m_listener;
    };

    LookupFixture& Lookup()
    {
        // Initialisation of a local static runs once even when 8 threads arrive together. Callers
        // reach it before their timed loop, so the set-up is not measured.
        static LookupFixture s_fixture;
        return s_fixture;
    }

    void BM_ConverterLookup(benchmark::State& io_state)
    {
        LookupFixture& fixture = Lookup();
        for (auto _ : io_state)
        {
            // The converter is owned by this iteration, so its destruction is timed along with the
            // look-up.
            AutoPtr<ISqlToCConverter> converter =
                fixture.m_factory->CreateNewSqlToCConverter(fixture.m_int.Get(), fixture.m_target.Get(), &fixture.m_listener);
            benchmark::DoNotOptimize(converter.Get());
        }
    }
    BENCHMARK(BM_ConverterLookup)->Threads(1)->Threads(8);

    void BM_ConverterLookupRefused(benchmark::State& io_state)
    {
        LookupFixture& fixture = Lookup();
        for (auto _ : io_state)
        {
            // The throw and the catch are both inside the timed loop, and an exception that
            // escaped here would end the whole run.
            try
            {
                fixture.m_factory->CreateNewSqlToCConverter(fixture.m_guid.Get(), fixture.m_target.Get(),
                                                            &fixture.m_listener);
            }
            catch (const InvalidTypeConversionException& e)
            {
                benchmark::DoNotOptimize(&e);
            }
        }
    }
    BENCHMARK(BM_ConverterLookupRefused)->Threads(1)->Threads(8);

    SqlCDataPool& Pool()
    {
        static SqlCDataPool s_pool;
        return s_pool;
    }

    void BM_PoolAcquireRelease(benchmark::State& io_state)
    {
        SqlCDataPool& pool = Pool();
        for (auto _ : io_state)
        {
            Quarn::Support::AutoPtr<SqlCData> data = pool.Acquire(SQL_C_SLONG);
            benchmark::DoNotOptimize(data.Get());
            // The record is moved back, so the pool and this scope never both own it.
            pool.Release(std::move(data));
        }
    }
    BENCHMARK(BM_PoolAcquireRelease)->Threads(1)->Threads(8);

    void BM_PoolAcquireOtherType(benchmark::State& io_state)
    {
        SqlCDataPool& pool = Pool();
        // Local to each thread, so every thread alternates on its own: SQL_C_SLONG, SQL_C_WCHAR,
        // SQL_C_SLONG and so on, never the type it has just released.
        bool wide = false;
        for (auto _ : io_state)
        {
            Quarn::Support::AutoPtr<SqlCData> data = pool.Acquire(wide ? SQL_C_WCHAR : SQL_C_SLONG);
            wide = !wide;
            benchmark::DoNotOptimize(data.Get());
            pool.Release(std::move(data));
        }
    }
    BENCHMARK(BM_PoolAcquireOtherType)->Threads(1)->Threads(8);
}
