// Bytes written to swap files and peak swap disk per row spilled, for rows of
// three columns (an integer, a text of 8 to 12 characters in a column of the
// driver's default text width, 4,000 wide characters, and a double) under a
// 16 MiB budget:
// - the row blocks of a temporary table filled past the budget, then the
//   runs of the external merge sort that orders them by the text;
// - the hybrid hash join of two such inputs on the integer;
// - the hash aggregation grouping by the text (COUNT(*), SUM of the double).
// Each plain and encrypted; the temporary table also compressed.  Counters:
// written_B_per_row and peak_disk_B_per_row, against own_B_per_row, the
// bytes of the rows' values (4 + 8 + the text's UTF-16 bytes).  The swap
// files go to the driver-wide swap folder (the temporary folder by default):
// rows kept at their declared width once took 24 KB a row there, 4.8 GB for
// the 200,000 rows of the first case.
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "JoinStoreTestSupport.h"
#include "PartitionedJoinTestSupport.h"
#include "AETree/AETreeTestSupport.h"
#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIDriver.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DSI/TemporaryTable/SwapManager.h"
#include "ETree/MemManager/MemoryContextTestSupport.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETHashAggrFunctions.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HybridHashJoinAlgorithm.h"
#include "SQLEngine/ETree/TemporaryTable/ETHashAggWrapper.h"
#include "SQLEngine/ETree/TemporaryTable/ETKeySet.h"
#include "SQLEngine/ETree/TemporaryTable/ETMSSwapAssistant.h"
#include "SQLEngine/ETree/TemporaryTable/ETMergeSort.h"
#include "SQLEngine/ETree/TemporaryTable/ETRowComparator.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/SwapFile.h"

namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using namespace QuarnRelationalTest;

    // 16 shifted left by 20 bits is 16,777,216 bytes. The sort and the aggregation get it through
    // a MemoryManager, the join directly through AssignMemory.
    constexpr quarn_uint64 BUDGET = 16ULL << 20;
    constexpr quarn_uint64 SORT_HINT = 65536;
    constexpr quarn_uint32 SORT_MAX_BLOCKS = 256;
    /// The driver's default width of a text column, in characters.
    constexpr quarn_uint32 TEXT_WIDTH = 4000;

    // Serves only as a holder of driver properties; no benchmark here asks it for an environment,
    // so the null is enough.
    class BenchDriver : public DSI::DSIDriver
    {
    public:
        DSI::IEnvironment* CreateEnvironment() override { return nullptr; }
    };

    /// Installs a driver whose EncryptSwapFile is as asked, and counts the
    /// swap files' bytes from now on.
    class SwapScope
    {
    public:
        explicit SwapScope(bool in_encrypt)
        {
            // The property is set before the driver is installed, so code that looks the driver up
            // through the singleton finds the asked value from the start.
            m_driver.SetProperty(DSI::DSI_DRIVER_ENCRYPT_SWAP_FILES,
                                 Support::AttributeData::MakeNewUInt32AttributeData(in_encrypt ? 1 : 0));
            DSI::DSIDriverSingleton::SetInstance(&m_driver, nullptr);
            // The returned instance is not kept. The call comes after the driver is installed and
            // before the counters are cleared, so anything it sets up sees this driver and stays
            // out of the figures.
            DSI::MemoryManager::GetInstance();
            Support::SwapFile::ResetSwapStatistics();
        }
        // The destructor body runs before m_driver is destroyed, so the singleton never points at
        // a dead driver. Each benchmark declares its scope ahead of the objects that spill, and
        // they are therefore destroyed while the driver is still installed.
        ~SwapScope() { DSI::DSIDriverSingleton::SetInstance(nullptr, nullptr); }

    private:
        BenchDriver m_driver;
    };

    /// The UTF-16 text of row in_row: "row-" and its number, 8 to 12 characters.
    std::u16string TextOf(quarn_uint64 in_row, quarn_uint64 in_distinct)
    {
        char text[24];
        // The number is padded to at least four digits: row 7 gives "row-0007" (8 characters) and
        // row 123456 of 200,000 gives "row-123456" (10 characters). Rows that are equal modulo
        // in_distinct share a text, and in_distinct must not be zero.
        const int length = std::snprintf(text, sizeof(text), "row-%04llu", static_cast<unsigned long long>(in_row % in_distinct));
        // The characters are all ASCII, so widening each char to one UTF-16 unit is an exact
        // conversion.
        return std::u16string(text, text + length);
    }

    // Adds up the values' bytes by building each text again, since the length depends on the
    // number of digits. For 200,000 distinct rows the texts have 1,890,000 characters, so the sum
    // is 3,780,000 + 12 * 200,000 = 6,180,000 bytes, or 30.9 a row.
    quarn_uint64 OwnBytes(quarn_uint64 in_rows, quarn_uint64 in_distinct)
    {
        quarn_uint64 bytes = 0;
        for (quarn_uint64 r = 0; r < in_rows; ++r)
        {
            bytes += 4 + 8 + 2 * TextOf(r, in_distinct).size();
        }
        return bytes;
    }

    // Turns totals into bytes per row, so in_rows must not be zero and must count the same rows as
    // in_own. The prefix goes on the two measured counters only; own_B_per_row keeps its plain
    // name.
    void Report(benchmark::State& io_state, quarn_uint64 in_rows, quarn_uint64 in_written, quarn_uint64 in_peak,
                quarn_uint64 in_own, const char* in_prefix = "")
    {
        const double rows = static_cast<double>(in_rows);
        io_state.counters[std::string(in_prefix) + "written_B_per_row"] = static_cast<double>(in_written) / rows;
        io_state.counters[std::string(in_prefix) + "peak_disk_B_per_row"] = static_cast<double>(in_peak) / rows;
        io_state.counters["own_B_per_row"] = static_cast<double>(in_own) / rows;
    }

    // The temporary table's row blocks, then the merge sort's runs.
    // Args: rows, compressed, encrypted.
    void BM_SpilledRowBlocksAndSortRuns(benchmark::State& io_state)
    {
        // Declared first and so destroyed last, after the types and columns that are made below.
        TypeFactoryGuard types;
        const quarn_uint64 rows = static_cast<quarn_uint64>(io_state.range(0));
        const bool compressed = 0 != io_state.range(1);
        SwapScope scope(0 != io_state.range(2));
        DSI::DSIResultSetColumns columns(true);
        const quarn_int16 sqlTypes[] = {SQL_INTEGER, SQL_WVARCHAR, SQL_DOUBLE};
        for (const quarn_int16 type : sqlTypes)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> metadata(TypeFactoryGuard::NewType(type));
            Support::AutoPtr<DSI::DSIColumnMetadata> column(new DSI::DSIColumnMetadata());
            if (metadata->IsCharacterOrBinaryType())
            {
                // The width is set both in the type metadata and in the column metadata, so the
                // two descriptions of the text column agree. The integer and the double keep what
                // the factory gave them.
                metadata->SetLengthOrIntervalPrecision(TEXT_WIDTH);
                column->m_columnLength = TEXT_WIDTH;
            }
            columns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(
                new DSI::DSIResultSetColumn(std::move(metadata), std::move(column))));
        }
        // The sort key is column 1, the text, compared under the binary collation.
        std::vector<ETColumnKeyInfo> keys{ETColumnKeyInfo(1, columns.GetColumn(1)->GetMetadata(),
                                                          DSI::DSIBinaryCollation::GetInstance(), true)};
        ETKeySet keySet(keys, nullptr, 1);
        ETRowComparator comparator(&keySet);
        // Lives outside the loop, as does the context: each iteration's SwapManager and its
        // assistant work against this budget and are released before it.
        DSI::MemoryManager memory(QuarnMemoryTest::BudgetOf(BUDGET));
        QuarnMemoryTest::TestContext context;
        std::mt19937 random(5);
        // These variables carry an iteration's figures out of the loop. They are overwritten and
        // not summed, which fits the single iteration registered below.
        quarn_uint64 fillWritten = 0;
        quarn_uint64 sortWritten = 0;
        quarn_uint64 peak = 0;
        quarn_uint64 passes = 0;
        quarn_uint64 runs = 0;
        for (auto _ : io_state)
        {
            // Starts the counts at zero for this iteration; the split between fill and sort below
            // relies on it.
            Support::SwapFile::ResetSwapStatistics();
            Support::AutoPtr<DSI::SwapManager> manager(new DSI::SwapManager(
                &context, SORT_HINT, &columns, nullptr, 256, 3,
                Support::AutoPtr<DSI::ISwapAssistant>(new ETMSSwapAssistant(0, &memory)), compressed, &memory));
            for (quarn_uint64 i = 0; i < rows; ++i)
            {
                const quarn_int32 id = static_cast<quarn_int32>(i);
                // The number is drawn at random, so the rows arrive unsorted and some texts
                // repeat; the sort also meets equal keys.
                const std::u16string text = TextOf(random(), rows);
                const double value = static_cast<double>(i) * 0.5;
                // The block is asked for again with each row, because once one block is full the
                // next row belongs to another.
                DSI::RowBlock* block = manager->AppendRow();
                block->WriteData(0, &id, sizeof(id));
                // The length is in bytes, two for each UTF-16 unit: "row-123456" passes 20. The
                // value's own length is given, not the declared width of 4,000 characters.
                block->WriteData(1, text.data(), static_cast<quarn_uint32>(2 * text.size()));
                block->WriteData(2, &value, sizeof(value));
            }
            // Taken between the fill and the sort. The byte count only grows after a reset, so
            // subtracting this snapshot from the final total leaves what the sort wrote.
            fillWritten = Support::SwapFile::GetSwapStatistics().m_bytesWritten;
            ETMergeSort sort(SORT_MAX_BLOCKS, comparator);
            sort.Sort(manager, &context.m_canceled);
            const Support::SwapFile::Statistics statistics = Support::SwapFile::GetSwapStatistics();
            sortWritten = statistics.m_bytesWritten - fillWritten;
            // Unlike the written bytes, the peak is not split by phase: it is the highest disk use
            // over the fill and the sort together.
            peak = statistics.m_peakDiskSize;
            // The first entry is the number of initial runs and each later entry stands for one
            // merge pass: counts of 40 and 1 report 40 first runs and 1 pass. The test for an
            // empty list keeps size() - 1 from wrapping around, and front() from reading nothing.
            passes = sort.GetRunCounts().empty() ? 0 : sort.GetRunCounts().size() - 1;
            runs = sort.GetRunCounts().empty() ? 0 : sort.GetRunCounts().front();
            // Released inside the loop, so the time includes giving the storage back, and no
            // manager is left when the memory records are cleaned up below.
            manager.Reset();
        }
        memory.CleanupMemoryRecords(&context);
        // The general counters cover both phases; the two set next split the same written total,
        // so blocks and runs add up to written_B_per_row.
        Report(io_state, rows, fillWritten + sortWritten, peak, OwnBytes(rows, rows));
        io_state.counters["blocks_written_B_per_row"] = static_cast<double>(fillWritten) / static_cast<double>(rows);
        io_state.counters["runs_written_B_per_row"] = static_cast<double>(sortWritten) / static_cast<double>(rows);
        io_state.counters["first_runs"] = static_cast<double>(runs);
        io_state.counters["merge_passes"] = static_cast<double>(passes);
    }
    // Two row counts, each with and without compression and encryption, make eight cases. One
    // iteration is fixed because a case is long and the byte counts matter more than the time.
    BENCHMARK(BM_SpilledRowBlocksAndSortRuns)
        ->ArgNames({"rows", "compressed", "encrypted"})
        ->ArgsProduct({{200000, 1000000}, {0, 1}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    /// Rows of (BIGINT key, WVARCHAR(4000), DOUBLE): the key (row * step) % rows.
    class WideTextRelation : public BytesRelation
    {
    public:
        // The step must share no factor with the row count, or keys would repeat. The join uses 7
        // and 11 with 200,000 rows, so each side holds each key from 0 to 199,999 once, in a
        // different order.
        WideTextRelation(quarn_int64 in_rows, quarn_int64 in_step) :
            BytesRelation({SQL_BIGINT, SQL_WVARCHAR, SQL_DOUBLE}, {}), m_count(in_rows), m_step(in_step)
        {
            // The base constructor has created the columns by now, so the text column can be
            // widened in place.
            GetColumn(1)->GetMetadata()->SetLengthOrIntervalPrecision(TEXT_WIDTH);
            GetColumn(1)->GetColumnMetadata()->m_columnLength = TEXT_WIDTH;
        }

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            if (0 == in_column)
            {
                // Row 3 with step 7 has key 21; row 30,000 has 210,000 % 200,000 = 10,000.
                const quarn_int64 key = (m_cursor * m_step) % m_count;
                return io_request.SatisfyWith(&key, sizeof(key));
            }
            if (2 == in_column)
            {
                const double value = static_cast<double>(m_cursor);
                return io_request.SatisfyWith(&value, sizeof(value));
            }
            // Reached for any column other than 0 and 2. The cursor stays below m_count on a valid
            // row, so the modulo in TextOf changes nothing and each row has its own text.
            const std::u16string text = TextOf(static_cast<quarn_uint64>(m_cursor), static_cast<quarn_uint64>(m_count));
            return io_request.SatisfyWith(text.data(), static_cast<quarn_uint32>(2 * text.size()));
        }
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            out_rowCount = static_cast<quarn_uint64>(m_count);
            return true;
        }

    protected:
        // Moves one row forward whatever the request says, so the relation can only be read from
        // front to back.
        bool DoMove(const ETMoveRequest&) override
        {
            // Stops the cursor at m_count. With 3 rows, the move from 2 to 3 returns false, and
            // later calls return false without moving it further.
            if (m_cursor + 1 > m_count)
            {
                return false;
            }
            ++m_cursor;
            return m_cursor < m_count;
        }

    private:
        quarn_int64 m_count;
        quarn_int64 m_step;
    };

    // The hybrid hash join of two inputs of in_rows rows; bytes per input row.
    // Args: rows a side, encrypted.
    void BM_SpilledHashJoin(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        const quarn_int64 rows = io_state.range(0);
        SwapScope scope(0 != io_state.range(1));
        QuarnAETreeTest::FakeContext* context = new QuarnAETreeTest::FakeContext();
        // Owns the context, while the algorithm receives the bare pointer. Declared outside the
        // loop, it outlives each iteration's join.
        Support::SharedPtr<DSIExtDataEngineContext> keep(context);
        quarn_uint64 written = 0;
        quarn_uint64 peak = 0;
        quarn_int64 joined = 0;
        for (auto _ : io_state)
        {
            Support::SwapFile::ResetSwapStatistics();
            Support::AutoPtr<ETRelationalExpr> left(new WideTextRelation(rows, 7));
            Support::AutoPtr<ETRelationalExpr> right(new WideTextRelation(rows, 11));
            Support::AutoPtr<ETValueList> leftKeys(new ETValueList());
            Support::AutoPtr<ETValueList> rightKeys(new ETValueList());
            // The key expressions point at the relation itself, not at the AutoPtr, so they stay
            // valid when ownership moves into the join below.
            leftKeys->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(left.Get(), 0, false)));
            rightKeys->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(right.Get(), 0, false)));
            std::vector<Support::AutoPtr<Support::SqlTypeMetadata>> keyTypes;
            std::vector<Support::AutoPtr<DSI::DSIColumnMetadata>> keyColumns;
            // One set of key descriptions is passed for both sides. It is cloned from the left,
            // which suits the right as well because both are the same kind of relation.
            keyTypes.emplace_back(left->GetColumn(0)->GetMetadata()->Clone());
            keyColumns.emplace_back(left->GetColumn(0)->GetColumnMetadata()->Clone());
            keyColumns.back()->m_collation = DSI::DSIBinaryCollation::GetInstance();
            // Kept as a bare pointer for the moment because AssignMemory has to be called on it
            // before the join takes ownership.
            HybridHashJoinAlgorithm* algorithm = new HybridHashJoinAlgorithm(
                nullptr, left.Get(), right.Get(), std::move(leftKeys), std::move(rightKeys), ET_JOIN_INNER,
                std::move(keyTypes), std::move(keyColumns), nullptr, context, NoCustomFunctors(), nullptr);
            algorithm->AssignMemory(BUDGET);
            // Takes over both inputs and the algorithm; the algorithm holds bare pointers to those
            // same inputs. The condition is empty, so the keys alone decide which rows match.
            ETConditionedJoin join(Support::AutoPtr<ETBooleanExpr>(), std::move(left), std::move(right),
                                   Support::AutoPtr<IJoinAlgorithm>(algorithm), nullptr);
            Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
            ETDataRequest request(bigint.Get(), false);
            join.Open(ETRelationalExpr::Context());
            ETMoveRequest next;
            next.m_direction = 2;
            next.m_offset = 1;
            joined = 0;
            while (join.Move(next))
            {
                // Fetches a value for each joined row, so the cost of reading the result back is
                // measured and not just the cost of moving.
                join.RetrieveData(0, request);
                ++joined;
            }
            // Closed before the statistics are read, so the figures cover the whole run from Open
            // to Close.
            join.Close();
            const Support::SwapFile::Statistics statistics = Support::SwapFile::GetSwapStatistics();
            written = statistics.m_bytesWritten;
            peak = statistics.m_peakDiskSize;
        }
        // Both sides hold each key exactly once, so an inner join must return exactly as many rows
        // as one side has. Any other count would make the byte figures meaningless.
        if (joined != rows)
        {
            io_state.SkipWithError("the join lost rows");
        }
        // The rows of both inputs are counted, 400,000 for 200,000 a side, and the values' bytes
        // are doubled to match.
        const quarn_uint64 inputRows = 2 * static_cast<quarn_uint64>(rows);
        Report(io_state, inputRows, written, peak, 2 * OwnBytes(static_cast<quarn_uint64>(rows), static_cast<quarn_uint64>(rows)));
    }
    BENCHMARK(BM_SpilledHashJoin)
        ->ArgNames({"rows", "encrypted"})
        ->ArgsProduct({{200000}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

    /// Rows of (WVARCHAR(4000) group text, DOUBLE): every row its own group.
    class GroupTextRelation : public WideTextRelation
    {
    public:
        // The step only shapes the key column, which this relation does not expose, so 1 will do.
        explicit GroupTextRelation(quarn_int64 in_rows) : WideTextRelation(in_rows, 1) {}
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            // Shifts the column numbers past the hidden key: column 0 reads the base's text and
            // any other column reads its double.
            return WideTextRelation::RetrieveData((0 == in_column) ? 1 : 2, io_request);
        }
        quarn_uint16 GetColumnCount() const override { return 2; }
    };

    // GROUP BY the text with COUNT(*) and SUM of the double, one group a row.
    // Args: rows, encrypted.
    void BM_SpilledHashAggregation(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        const quarn_int64 rows = io_state.range(0);
        SwapScope scope(0 != io_state.range(1));
        GroupTextRelation input(rows);
        Support::AutoPtr<Support::SqlTypeMetadata> doubleType(TypeFactoryGuard::NewType(SQL_DOUBLE));
        Support::AutoPtr<Support::SqlTypeMetadata> bigint(TypeFactoryGuard::NewType(SQL_BIGINT));
        std::vector<Support::SharedPtr<ETHashAggrFnWrapper>> wrappers;
        // COUNT(*) needs no argument, hence the empty expression; the SUM reads column 1 of the
        // input, which is the double.
        wrappers.emplace_back(new ETHashAggrFnWrapper(Support::MakeAutoPtr<ETCountHashAggrFn>(nullptr, ET_AGGR_FN_COUNT_STAR, 0),
                                                      Support::SharedPtr<ETValueExpr>()));
        wrappers.emplace_back(new ETHashAggrFnWrapper(Support::MakeAutoPtr<ETSumHashAggrFn<double>>(doubleType.Get(), 0, 0),
                                                      Support::SharedPtr<ETValueExpr>(new ETColumnRef(&input, 1, false))));
        // Bare pointers for the aggregation's interface. The wrappers vector keeps ownership and
        // must outlive each ETHashAggWrapper, which is why both stand outside the loop.
        std::vector<ETHashAggrFnWrapper*> functions;
        for (const Support::SharedPtr<ETHashAggrFnWrapper>& w : wrappers)
        {
            w->Open();
            functions.push_back(w.Get());
        }
        // Describes the group key alone: one text column at the same declared width as in the
        // input.
        DSI::DSIResultSetColumns keyColumns(true);
        Support::AutoPtr<Support::SqlTypeMetadata> key(TypeFactoryGuard::NewType(SQL_WVARCHAR));
        key->SetLengthOrIntervalPrecision(TEXT_WIDTH);
        Support::AutoPtr<DSI::DSIColumnMetadata> keyColumn(new DSI::DSIColumnMetadata());
        keyColumn->m_columnLength = TEXT_WIDTH;
        keyColumns.AddColumn(Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(std::move(key), std::move(keyColumn))));
        DSI::MemoryManager manager(QuarnMemoryTest::BudgetOf(BUDGET));
        QuarnMemoryTest::TestContext memoryContext;
        quarn_uint64 written = 0;
        quarn_uint64 peak = 0;
        quarn_int64 groups = 0;
        for (auto _ : io_state)
        {
            Support::SwapFile::ResetSwapStatistics();
            Support::AutoPtr<ETHashAggWrapper> wrapper = ETHashAggWrapper::Create(
                1, 2, &keyColumns, nullptr, &input, &functions, &memoryContext, &manager);
            // The input is shared by the iterations and reading it leaves its cursor at the end,
            // where DoMove yields nothing, so it is reset before groups are drawn.
            input.Reset();
            ETDataRequest count(bigint.Get(), false);
            groups = 0;
            while (wrapper->MoveToNextRow())
            {
                // Column 0 of the result is the group text, so column 1 is the COUNT(*), fetched
                // as a BIGINT.
                wrapper->RetrieveData(1, count);
                ++groups;
            }
            // Released before the statistics are read, so anything written up to its end is
            // included.
            wrapper.Reset();
            const Support::SwapFile::Statistics statistics = Support::SwapFile::GetSwapStatistics();
            written = statistics.m_bytesWritten;
            peak = statistics.m_peakDiskSize;
        }
        manager.CleanupMemoryRecords(&memoryContext);
        // Each row has a text of its own, so there must be as many groups as rows.
        if (groups != rows)
        {
            io_state.SkipWithError("the aggregation lost groups");
        }
        // OwnBytes counts 4 bytes a row for an integer that these rows do not have, so they are
        // taken off. For 500,000 rows that leaves 9,780,000 bytes of text and 4,000,000 of
        // doubles, 27.56 a row.
        Report(io_state, static_cast<quarn_uint64>(rows), written, peak,
               OwnBytes(static_cast<quarn_uint64>(rows), static_cast<quarn_uint64>(rows)) - 4 * static_cast<quarn_uint64>(rows));
    }
    BENCHMARK(BM_SpilledHashAggregation)
        ->ArgNames({"rows", "encrypted"})
        ->ArgsProduct({{500000}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}
