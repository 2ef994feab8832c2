// ORDER BY over rows of (INTEGER key in pseudo-random order, VARCHAR(16),
// VARCHAR(16)): the sort node over its swap-managed tables against the
// in-memory sort it replaced (StandInSort.h), both from the fill to the last
// row read; TOP 100 over the order through the heap table; DISTINCT over the
// sort of rows of 1000 keys. Counters: input
// rows per second; the peak of the memory the process's memory manager
// accounted while the rows were held, and whether the table went to a swap
// file. The budget and the encryption of swap files are the process's, set
// before the first sort from the environment:
//   QUARN_SORT_BENCH_BUDGET_MIB  memory limit in MiB (default 1024)
//   QUARN_SORT_BENCH_ENCRYPT     1 to encrypt the swap files
//   QUARN_SORT_BENCH_STRATEGY    memory strategy (default 2, which caps the
//                                sort at 256 resident blocks; 3 lifts the cap)
// so a spilled run is e.g. QUARN_SORT_BENCH_BUDGET_MIB=16. The stand-in
// holds every row in memory and cannot run under a small budget. Run by hand.
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "StandInSort.h"
#include "RelationalTestSupport.h"
#include "AETree/AETreeTestSupport.h"
#include "ETree/MemManager/MemoryContextTestSupport.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIDriver.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/Relational/ETDistinctMove.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Relational/ETSort.h"
#include "SQLEngine/ETree/Relational/ETTop.h"
#include "Support/AttributeData.h"

namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;

    /// The process's driver, with the budget and swap encryption of the environment.
    class BenchDriver : public DSI::DSIDriver
    {
    public:
        // Reads the environment once, turns it into driver properties and registers the object as
        // the process's driver.
        BenchDriver()
        {
            const char* budget = std::getenv("QUARN_SORT_BENCH_BUDGET_MIB");
            const char* encrypt = std::getenv("QUARN_SORT_BENCH_ENCRYPT");
            const char* strategy = std::getenv("QUARN_SORT_BENCH_STRATEGY");
            // The default of 2 applies only when the variable is absent. Text that is not a number
            // makes atoi return 0, which is then the strategy that is set.
            SetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_STRATEGY,
                        Support::AttributeData::MakeNewUInt16AttributeData(
                            (nullptr == strategy) ? 2 : static_cast<quarn_uint16>(std::atoi(strategy))));
            // Handed over in MiB as given, while the sizes read back from the memory manager are
            // in bytes; SetCounters divides those by 1048576.
            SetProperty(DSI::DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT,
                        Support::AttributeData::MakeNewUIntNativeAttributeData(
                            (nullptr == budget) ? 1024 : static_cast<quarn_unsigned_native>(std::atoll(budget))));
            // Only the first character is looked at: "1" and "10" turn encryption on, "0" and
            // "true" leave it off.
            SetProperty(DSI::DSI_DRIVER_ENCRYPT_SWAP_FILES, Support::AttributeData::MakeNewUInt32AttributeData(
                                                                ((nullptr != encrypt) && ('1' == encrypt[0])) ? 1 : 0));
            // Registered last, so whoever looks up the singleton finds the three properties
            // already set.
            DSI::DSIDriverSingleton::SetInstance(this, nullptr);
        }
        DSI::IEnvironment* CreateEnvironment() override { return nullptr; }
    };

    // Both benchmarks call this before anything else. The static is initialized on the first call
    // only, so the environment is read once and later calls change nothing. Being a plain pointer,
    // it has no destructor run at exit.
    void InstallDriver()
    {
        static BenchDriver* s_driver = new BenchDriver();
        benchmark::DoNotOptimize(s_driver);
    }

    /// rows of (key, "value n", "other n"), the key a scrambled row number.
    class TextRows : public ETRelationalExpr
    {
    public:
        /// Keys modulo in_keys when it is not 0.
        explicit TextRows(quarn_int64 in_rows, quarn_uint32 in_keys = 0) : m_rows(in_rows), m_keys(in_keys), m_columns(true)
        {
            static Support::SqlTypeMetadataFactory s_factory(Support::ENC_UTF8, Support::ENC_UTF8);
            // This order has to match RetrieveData, which chooses the content by column number: 0
            // is the key, 1 and 2 are the texts.
            for (const quarn_int16 type : {static_cast<quarn_int16>(SQL_INTEGER), static_cast<quarn_int16>(SQL_VARCHAR),
                                           static_cast<quarn_int16>(SQL_VARCHAR)})
            {
                Support::AutoPtr<Support::SqlTypeMetadata> metadata(s_factory.CreateNewSqlTypeMetadata(type));
                Support::AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
                if (metadata->IsCharacterType())
                {
                    // Enough for the longest text RetrieveData makes: "value 999999" is 12 bytes.
                    metadata->SetLengthOrIntervalPrecision(16);
                    metadata->SetEncoding(Support::ENC_UTF8);
                    column->m_columnLength = 16;
                }
                m_columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(
                    new DSI::DSIResultSetColumn(std::move(metadata), std::move(column))));
            }
        }

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"TextRows"); }
        // Open and Close only flip the flag. The position is rewound by Reset alone, and a new
        // node already stands before its first row.
        void Open(const Context&) override { m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override { m_row = -1; }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns.GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return &m_columns; }
        quarn_uint16 GetColumnCount() const override { return 3; }
        // Returns false and leaves the parameter untouched, so a caller learns that no count is
        // offered and must not read it.
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return true; }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

        // Cells are computed from m_row on demand and nothing is stored per row, so reading a cell
        // twice gives the same value and the operand adds next to nothing to the memory being
        // measured.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            Support::SqlData* data = io_request.GetSqlData();
            if (0 == in_column)
            {
                // Multiplying by an odd constant modulo 2^64 and folding the high bits down
                // scrambles the row number the same way in each run. Adding 1 keeps row 0 from
                // producing 0. Both steps are one-to-one on 64 bits, but the key keeps fewer bits,
                // so duplicate keys are possible.
                quarn_uint64 x = static_cast<quarn_uint64>(m_row + 1) * 0x9E3779B97F4A7C15ULL;
                x ^= x >> 29;
                // With m_keys at 1000 the keys fall in 0 to 999. With 0 the low 32 bits are taken
                // as they are, so negative keys occur too.
                const quarn_int32 key = (0 == m_keys) ? static_cast<quarn_int32>(x) : static_cast<quarn_int32>(x % m_keys);
                std::memcpy(data->GetBuffer(), &key, sizeof(key));
                data->SetNull(false);
                return false;
            }
            // The texts repeat every 1000000 rows, so in the run of 4000000 rows each one occurs
            // four times per column. The text is rebuilt on each call, which lets a read at a
            // later offset work without remembered state.
            m_text = ((1 == in_column) ? "value " : "other ") + std::to_string(m_row % 1000000);
            return DSI::DSITypeUtilities::OutputVarBinaryData(m_text.data(), m_text.size(), data,
                                                              io_request.GetOffset(), io_request.GetMaxSize());
        }

    protected:
        // Ignores the request and steps one row forward whatever direction or offset it names, so
        // the node serves only forward reads by 1. With 2 rows the calls return true, true, false,
        // and go on returning false until Reset.
        bool DoMove(const ETMoveRequest&) override { return ++m_row < m_rows; }

    private:
        quarn_int64 m_rows;
        quarn_uint32 m_keys;
        // -1 stands before the first row, so the first move lands on row 0.
        quarn_int64 m_row = -1;
        DSI::DSIResultSetColumns m_columns;
        std::string m_text;
        bool m_isOpen = true;
    };

    class Executor : public DSIExtExecutorContext
    {
    public:
        // The raw pointer goes into a SharedPtr here, so the caller that created the context must
        // not delete it.
        explicit Executor(DSIExtDataEngineContext* in_context) :
            DSIExtExecutorContext(Support::SharedPtr<DSIExtDataEngineContext>(in_context), nullptr, nullptr)
        {
        }
    };

    /// The first in_count columns (0: all).
    Support::AutoPtr<DSI::IColumns> CopyColumns(DSI::IColumns& in_columns, quarn_uint16 in_count = 0)
    {
        // Both metadata objects of a column are cloned, so the result can be moved into a node
        // that owns it while in_columns keeps its own.
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        const quarn_uint16 count = (0 == in_count) ? in_columns.GetColumnCount() : in_count;
        for (quarn_uint16 c = 0; c < count; ++c)
        {
            DSI::IColumn* column = in_columns.GetColumn(c);
            columns->AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIResultSetColumn(
                Support::AutoPtr<Support::SqlTypeMetadata>(column->GetMetadata()->Clone()),
                Support::AutoPtr<DSI::DSIColumnMetadata>(column->GetColumnMetadata()->Clone()))));
        }
        return columns;
    }

    // A process-wide total in bytes: it covers whatever the manager accounts at that moment, not
    // the rows of one sort alone.
    quarn_uint64 Accounted() { return DSI::MemoryManager::GetInstance()->GetAllocatedMemorySize(); }

    /// Reads columns 0 and 1 of every row; the peak of accounted memory.
    template <typename Next, typename Read>
    quarn_uint64 Drain(Next in_next, Read in_read, quarn_uint64 in_peak)
    {
        // Starts from the caller's reading, which is taken before the first row is asked for.
        quarn_uint64 peak = in_peak;
        // Adding up the keys gives the reads a visible result, so they cannot be optimized away.
        // 64 bits are ample: 4000000 keys of at most 2^31 in size stay below 10^16.
        quarn_int64 sum = 0;
        for (quarn_uint64 row = 0; in_next(); ++row)
        {
            sum += in_read();
            // Samples at rows 0, 65536, 131072 and so on, 16 times for 1000000 rows, to keep the
            // cost of asking out of the timing. The sample at row 0 follows the first move and so
            // sees what that move allocated.
            if (0 == (row % 65536))
            {
                peak = std::max(peak, Accounted());
            }
        }
        benchmark::DoNotOptimize(sum);
        return peak;
    }

    // in_rows is the number of input rows, not of rows returned: a run with limit 100 over 1000000
    // rows still reports its rate on the 1000000. Call it after the loop, when the iteration count
    // is complete.
    void SetCounters(benchmark::State& io_state, quarn_int64 in_rows, quarn_uint64 in_peak)
    {
        io_state.counters["rows_per_s"] =
            benchmark::Counter(static_cast<double>(in_rows) * io_state.iterations(), benchmark::Counter::kIsRate);
        io_state.counters["peak_mib"] = static_cast<double>(in_peak) / 1048576.0;
        io_state.counters["strategy"] = DSI::MemoryManager::GetInstance()->GetMemoryStrategy();
        io_state.counters["budget_mib"] =
            static_cast<double>(DSI::MemoryManager::GetInstance()->GetMaximumMemorySize()) / 1048576.0;
    }

    /// Args: rows, compress (0/1), row limit (0: none), distinct keys (0:
    /// every key; else SELECT DISTINCT of the key over that many values).
    void BM_ETSort(benchmark::State& io_state)
    {
        // Has to come before the first use of the memory manager, so that the driver carrying the
        // budget is in place.
        InstallDriver();
        QuarnRelationalTest::TypeFactoryGuard types;
        // Handed to the executor two lines below, which takes it into a SharedPtr; the raw pointer
        // is used only while the executor lives.
        QuarnAETreeTest::FakeContext* context = new QuarnAETreeTest::FakeContext();
        context->SetNumber(DSI::DSI_CONN_SHOULD_COMPRESS, static_cast<quarn_uint32>(io_state.range(1)));
        Executor executor(context);
        // Nothing sets this flag; the sort just needs one to look at.
        std::atomic<bool> cancel{false};
        const quarn_int64 rows = io_state.range(0);
        const quarn_int64 limit = io_state.range(2);
        const quarn_uint32 distinct = static_cast<quarn_uint32>(io_state.range(3));
        quarn_uint64 peak = 0;
        // The timer is not paused in this loop, so building the tree, filling, sorting, reading
        // and releasing are all timed.
        for (auto _ : io_state)
        {
            // The root takes ownership below. The raw pointer is kept because the column metadata
            // is still read from it, which is valid as long as the root exists.
            TextRows* operand = new TextRows(rows, distinct);
            Support::AutoPtr<DSI::IColumns> columns = CopyColumns(*operand->GetColumns());
            // One sort key: column 0, ascending.
            Support::AutoPtr<ETRelationalExpr> root(new ETSort(context, Support::AutoPtr<ETRelationalExpr>(operand),
                                                               std::move(columns), ETSortSpecs{AESortSpec{0, true}}, 0,
                                                               &cancel, &executor));
            if (0 != limit)
            {
                // The argument is evaluated first, so root has already given its node to the new
                // one when Reset stores it. The sort thus becomes the child and is not deleted.
                root.Reset(new ETTop(std::move(root), QuarnRelationalTest::FixedValue::BigInt(limit), false));
            }
            if (0 != distinct)
            {
                // Only the key column is copied, since the distinct node compares and returns
                // column 0 alone.
                Support::AutoPtr<DSI::IColumns> keyColumns = CopyColumns(*operand->GetColumns(), 1);
                // It sits above the sort, so rows with equal keys reach it next to each other.
                root.Reset(new ETDistinctMove(std::move(root), std::move(keyColumns), std::vector<quarn_uint16>{0},
                                              context, false));
            }
            // The clones are declared before the requests that use them and are therefore
            // destroyed after them.
            Support::AutoPtr<Support::SqlTypeMetadata> keyType(operand->GetColumn(0)->GetMetadata()->Clone());
            Support::AutoPtr<Support::SqlTypeMetadata> textType(operand->GetColumn(1)->GetMetadata()->Clone());
            ETDataRequest key(keyType.Get(), false);
            ETDataRequest text(textType.Get(), false);
            root->Open(ETRelationalExpr::Context());
            ETMoveRequest next;
            // One row forward per call; the same request serves the whole drain.
            next.m_direction = DSI::DSI_DIR_NEXT;
            next.m_offset = 1;
            // Both closures refer to locals by reference, which holds because Drain calls them
            // only before it returns. The peak is overwritten in each iteration, so the counter
            // shows the last one.
            peak = Drain([&] { return root->Move(next); },
                         [&] {
                             root->RetrieveData(0, key);
                             root->RetrieveData(1, text);
                             // The buffer can be read as a quarn_int32 because column 0 is
                             // SQL_INTEGER.
                             return static_cast<quarn_int64>(*static_cast<quarn_int32*>(key.GetSqlData()->GetBuffer()));
                         },
                         Accounted());
            root->Close();
        }
        SetCounters(io_state, rows, peak);
    }

    /// Args: rows, row limit (0: none).
    void BM_StandInSort(benchmark::State& io_state)
    {
        InstallDriver();
        QuarnMemoryTest::TestContext memory;
        std::atomic<bool> cancel{false};
        const quarn_int64 rows = io_state.range(0);
        const quarn_int64 limit = io_state.range(1);
        quarn_uint64 peak = 0;
        for (auto _ : io_state)
        {
            // Declared before the sort, which keeps a pointer to its columns, so the operand is
            // destroyed after it.
            TextRows operand(rows);
            QuarnSortBaseline::StandInSort sort(operand.GetColumns(), ETSortSpecs{AESortSpec{0, true}}, &memory, &cancel);
            if (0 != limit)
            {
                // Has to be set before Fill, which decides row by row whether to keep the rows as
                // a heap.
                sort.SetRowLimit(static_cast<quarn_uint64>(limit));
            }
            Support::AutoPtr<Support::SqlTypeMetadata> keyType(operand.GetColumn(0)->GetMetadata()->Clone());
            Support::AutoPtr<Support::SqlTypeMetadata> textType(operand.GetColumn(1)->GetMetadata()->Clone());
            ETDataRequest key(keyType.Get(), false);
            ETDataRequest text(textType.Get(), false);
            // Fill, Sort and MoveNext depend on this order: Sort arranges what Fill has kept and
            // puts the position before the first row.
            sort.Fill(operand);
            sort.Sort();
            peak = Drain([&] { return sort.MoveNext(); },
                         [&] {
                             sort.RetrieveData(0, key);
                             sort.RetrieveData(1, text);
                             return static_cast<quarn_int64>(*static_cast<quarn_int32*>(key.GetSqlData()->GetBuffer()));
                         },
                         Accounted());
            // Frees the rows and the reservation inside the timed loop, as closing and deleting
            // the tree does in BM_ETSort.
            sort.Clear();
        }
        // The loop has ended, so no sort holds a reservation on this context any more when its
        // records are dropped.
        DSI::MemoryManager::GetInstance()->CleanupMemoryRecords(&memory);
        SetCounters(io_state, rows, peak);
    }

    BENCHMARK(BM_StandInSort)->ArgNames({"rows", "limit"})->Args({1000000, 0})->Args({1000000, 100})
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    // The runs are, in order: plain, compressed, TOP 100, four times the rows, and DISTINCT over
    // 1000 keys. Limit and distinct are never combined here.
    BENCHMARK(BM_ETSort)->ArgNames({"rows", "compress", "limit", "distinct"})
        ->Args({1000000, 0, 0, 0})->Args({1000000, 1, 0, 0})->Args({1000000, 0, 100, 0})->Args({4000000, 0, 0, 0})
        ->Args({1000000, 0, 0, 1000})
        ->Unit(benchmark::kMillisecond)->Iterations(3);
}
