// The DML executors over 1,000,000 generated rows of (INTEGER, VARCHAR(40),
// DOUBLE): INSERT ... SELECT into a table that drops what it is given, next
// to a scan of the same source through ETQuery in the same run (counter
// "vs_scan": the insert's rows per second over the scan's), and an UPDATE
// and a DELETE of a generated table whose condition selects half of its
// rows. "allocs_per_row" counts the allocations after the first row of a
// statement, per row read. Rates are of the processor time the statement took.
#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <atomic>
#include <cstdio>
#include <string>

#include <time.h>

#include "../AllocationCounter.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/TemporaryTable/DSIColumnsView.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/Core/DSIExtCustomFunctorFactory.h"
#include "SQLEngine/Core/DSIExtSimpleResultSet.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Boolean/ETComparisonFactory.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/Statement/ETInsert.h"
#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/ETree/Statement/ETSearchedDelete.h"
#include "SQLEngine/ETree/Statement/ETSearchedUpdate.h"
#include "SQLEngine/ETree/Relational/ETTable.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace
{
using namespace Quarn;
using namespace Quarn::SQLEngine;
using Support::AutoPtr;
using Support::SharedPtr;

constexpr quarn_int64 ROWS = 1000000;
constexpr quarn_uint16 COLUMNS = 3;
// The longest text, that of row 999999, has 33 characters, so each text fits both the declared
// column length and the buffer m_text.
constexpr quarn_uint32 TEXT_LENGTH = 40;

Support::SqlTypeMetadataFactory* TypeFactory()
{
    // Creates the factory on the first call only. Later calls, from whichever benchmark, get the
    // same instance, so the benchmarks can run in any order or alone.
    if (!Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::HasInstance())
    {
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
            new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
    }
    return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
}

/// Rows (i, "row <i> of the generated table", i / 2) for i from 0; every
/// write is dropped. The allocation count is taken at the first finished
/// or deleted row, so the statement's set-up is not counted per row.
class GeneratedTable : public DSIExtSimpleResultSet
{
public:
    // With in_rows 0 the table is empty: the first move steps from -1 to 0, which is not below 0.
    // The insert's target is made this way.
    explicit GeneratedTable(quarn_int64 in_rows) : m_columns(true), m_rows(in_rows)
    {
        const quarn_int16 types[COLUMNS] = {SQL_INTEGER, SQL_VARCHAR, SQL_DOUBLE};
        for (const quarn_int16 type : types)
        {
            AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
            // The three columns share one name, so code here must reach them by index.
            metadata->m_name = quarn_wstring(u"C");
            metadata->m_tableName = quarn_wstring(u"G");
            AutoPtr<Support::SqlTypeMetadata> typeMetadata(TypeFactory()->CreateNewSqlTypeMetadata(type, false));
            // Only the text column needs a length, and it is set on both the type metadata and the
            // column metadata so that the two agree. This has to happen before both are moved into
            // the column below.
            if (SQL_VARCHAR == type)
            {
                typeMetadata->SetLengthOrIntervalPrecision(TEXT_LENGTH);
                metadata->m_columnLength = TEXT_LENGTH;
            }
            m_columns.AddColumn(AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(std::move(typeMetadata), std::move(metadata))));
        }
    }

    void GetCatalogName(quarn_wstring& out_name) override { out_name = quarn_wstring(u""); }
    void GetSchemaName(quarn_wstring& out_name) override { out_name = quarn_wstring(u""); }
    void GetTableName(quarn_wstring& out_name) override { out_name = quarn_wstring(u"G"); }
    bool HasRowCount() override { return true; }
    quarn_unsigned_native GetRowCount() override { return static_cast<quarn_unsigned_native>(m_rows); }
    DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    quarn_uint16 GetBookmarkSize() override { return 0; }

    // Computes the cell from m_row alone, so the same cell can be read repeatedly and in any
    // column order. The offset and the maximum size matter only for the text; the fixed-width
    // columns write their whole value and return false.
    bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                      quarn_unsigned_native in_maxSize) override
    {
        // Clears a null flag that an earlier use of the same SqlData may have left. No generated
        // cell is null.
        io_data->SetNull(false);
        switch (in_column)
        {
            case 0:
                *static_cast<quarn_int32*>(io_data->GetBuffer()) = static_cast<quarn_int32>(m_row);
                return false;
            case 1:
            {
                // The text is formatted anew on each call, also when a later offset of the same
                // cell is asked for. Row 7 gives "row 7 of the generated table", a length of 28
                // without the terminator.
                const int length = std::snprintf(m_text, sizeof(m_text), "row %lld of the generated table",
                                                  static_cast<long long>(m_row));
                return DSI::DSITypeUtilities::OutputVarBinaryData(m_text, static_cast<quarn_size_t>(length), io_data,
                                                                  in_offset,
                                                                  static_cast<quarn_signed_native>(in_maxSize));
            }
            // Column 2, and any higher index, ends here. The division is done in floating point,
            // so row 3 gives 1.5.
            default:
                *static_cast<double*>(io_data->GetBuffer()) = static_cast<double>(m_row) / 2;
                return false;
        }
    }

    // Counts nothing: a row is noted in OnFinishRowUpdate or DeleteRow, and noting it here as well
    // could count it twice.
    void AppendRow() override {}
    void DeleteRow() override { NoteRow(); }
    void OnStartRowUpdate() override {}
    void OnFinishRowUpdate() override { NoteRow(); }
    bool WriteData(quarn_uint16, Support::SqlData* in_value, quarn_signed_native, bool) override
    {
        // Takes only the length and copies no data, which keeps the target's share of the measured
        // time small. A null pointer adds 0.
        m_bytes += (nullptr == in_value) ? 0 : in_value->GetLength();
        return false;
    }

    /// The allocations of the process since the first finished row.
    long AllocationsAfterFirstRow() const
    {
        // With no changed row the stored allocation count belongs to an earlier statement or was
        // never taken, hence the 0. The counter covers the whole process, not just this table.
        return (m_changed > 0) ? QuarnBench::s_allocations.load() - m_allocationsAtFirstRow : 0;
    }
    quarn_int64 GetChanged() const { return m_changed; }
    // Besides clearing the count, this makes NoteRow take a new allocation count at the next row.
    // Without it before each statement, the difference would grow across iterations and earlier
    // allocations would be summed again.
    void ResetCounts() { m_changed = 0; }

protected:
    // Protected, so outside code can neither put a table on the stack nor delete it directly; the
    // benchmarks hold it through SharedPtr.
    ~GeneratedTable() override = default;

    void DoCloseCursor() override { m_row = -1; }
    void MoveToBeforeFirstRow() override { m_row = -1; }
    // Row -1 stands before the first row, so the first move lands on row 0. After row m_rows - 1
    // the move returns false, and keeps doing so until the position is set back to -1.
    bool MoveToNextRow() override { return ++m_row < m_rows; }

private:
    void NoteRow()
    {
        // The post-increment makes this true just for the first row after ResetCounts: of 500,000
        // deleted rows, one reads the counter.
        if (0 == m_changed++)
        {
            m_allocationsAtFirstRow = QuarnBench::s_allocations.load();
        }
    }

    DSI::DSIResultSetColumns m_columns;
    quarn_int64 m_rows;
    quarn_int64 m_row = -1;
    char m_text[TEXT_LENGTH + 1] = {};
    quarn_int64 m_changed = 0;
    long m_allocationsAtFirstRow = 0;
    quarn_uint64 m_bytes = 0;
};

AutoPtr<ETMemoryManager> Memory()
{
    return AutoPtr<ETMemoryManager>(new ETMemoryManager(static_cast<DSIExtExecutorContext*>(nullptr),
                                                        AutoPtr<MemScopeManager>(new MemScopeManager({}, {}))));
}

AutoPtr<DSI::IColumns> ColumnsOf(GeneratedTable& in_table)
{
    // The view is given a raw pointer to the table's own columns. Callers declare the table before
    // the statement that takes the view, so the table is destroyed later.
    return AutoPtr<DSI::IColumns>(new DSI::DSIColumnsView({0, 1, 2}, in_table.GetSelectColumns()));
}

/// The processor time of this thread in seconds: the machine is shared, so
/// the rates are those of the time the statement ran, not of the wall clock.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// The rows per second of the scan, for the insert's ratio.
double g_scanRowsPerSecond = 0;

// The arguments are totals over all iterations, so the counters are averages. in_seconds is the
// caller's own measurement, not the library's timing.
void Report(benchmark::State& io_state, quarn_int64 in_rows, double in_seconds, long in_allocations)
{
    io_state.SetItemsProcessed(in_rows);
    io_state.counters["rows_per_s"] = static_cast<double>(in_rows) / in_seconds;
    io_state.counters["allocs_per_row"] = static_cast<double>(in_allocations) / static_cast<double>(in_rows);
}

void BM_ScanThroughQuery(benchmark::State& io_state)
{
    SharedPtr<GeneratedTable> source(new GeneratedTable(ROWS));
    // The table gets a second SharedPtr from the raw pointer, which relies on the reference count
    // being kept in the object itself.
    ETQuery query(AutoPtr<ETRelationalExpr>(new ETTable(SharedPtr<DSIExtSimpleResultSet>(source.Get()), false)),
                  Memory());
    ETRelationalExpr* root = query.GetRelationalExpr();
    AutoPtr<ETDataRequest> requests[COLUMNS];
    for (quarn_uint16 c = 0; c < COLUMNS; ++c)
    {
        // One request per column is made ahead of the loop and reused for every row, so creating
        // them is not counted as a cost per row.
        requests[c].Reset(new ETDataRequest(root->GetColumn(c)->GetMetadata(), false));
        requests[c]->SetMaxSize(-1);
    }
    ETMoveRequest next;
    next.m_direction = DSI::DSI_DIR_NEXT;
    next.m_offset = 1;
    quarn_int64 rows = 0;
    double seconds = 0;
    long allocations = 0;
    for (auto _ : io_state)
    {
        query.GetMemoryManager()->Allocate();
        root->Open(ETRelationalExpr::Context());
        // Both baselines are taken after Open, so the scan's figures exclude opening.
        // RunStatement, in contrast, times a statement from BeginExecution to EndExecution.
        const long before = QuarnBench::s_allocations.load();
        const double start = ThreadSeconds();
        quarn_uint64 bytes = 0;
        while (root->Move(next))
        {
            for (quarn_uint16 c = 0; c < COLUMNS; ++c)
            {
                requests[c]->GetSqlData()->SetNull(false);
                root->RetrieveData(c, *requests[c]);
                bytes += requests[c]->GetSqlData()->GetLength();
            }
            ++rows;
        }
        seconds += ThreadSeconds() - start;
        allocations += QuarnBench::s_allocations.load() - before;
        // Uses the sum of the lengths so that the compiler cannot drop it as unused.
        benchmark::DoNotOptimize(bytes);
        root->Reset();
        root->Close();
        query.GetMemoryManager()->Deallocate();
    }
    g_scanRowsPerSecond = static_cast<double>(rows) / seconds;
    Report(io_state, rows, seconds, allocations);
}
BENCHMARK(BM_ScanThroughQuery)->Unit(benchmark::kMillisecond);

/// Runs a row-count statement once per iteration: one parameter set. The
/// rows counted are those read from the source or the target's scan;
/// "changed_per_s" counts the rows written or deleted.
template <typename Node>
void RunStatement(benchmark::State& io_state, Node& io_node, GeneratedTable& io_target, bool in_compareWithScan)
{
    quarn_int64 rows = 0;
    quarn_int64 changed = 0;
    double seconds = 0;
    long allocations = 0;
    for (auto _ : io_state)
    {
        io_target.ResetCounts();
        const double start = ThreadSeconds();
        // The three calls are timed together, so the rates include the statement's set-up and end,
        // while the allocation figure starts at the first changed row.
        io_node.BeginExecution(1);
        io_node.ExecuteCurrentParamSet();
        io_node.EndExecution();
        seconds += ThreadSeconds() - start;
        allocations += io_target.AllocationsAfterFirstRow();
        changed += io_target.GetChanged();
        // Adds the rows read, not those changed. When half the rows match, "changed_per_s" is
        // therefore half of "rows_per_s".
        rows += ROWS;
    }
    Report(io_state, rows, seconds, allocations);
    io_state.counters["changed_per_s"] = static_cast<double>(changed) / seconds;
    if (in_compareWithScan && (g_scanRowsPerSecond > 0))
    {
        // A scan of 10 million rows per second and an insert of 4 million give 0.4.
        io_state.counters["vs_scan"] = (static_cast<double>(rows) / seconds) / g_scanRowsPerSecond;
    }
}

void BM_InsertSelect(benchmark::State& io_state)
{
    SharedPtr<GeneratedTable> source(new GeneratedTable(ROWS));
    SharedPtr<GeneratedTable> target(new GeneratedTable(0));
    // Declared before the insert that receives its address, so it outlives it. Nothing here sets
    // it.
    std::atomic<bool> canceled{false};
    ETInsert insert(nullptr, AutoPtr<ETTable>(new ETTable(SharedPtr<DSIExtSimpleResultSet>(target.Get()), false)),
                    ColumnsOf(*target), AutoPtr<ETValueList>(),
                    AutoPtr<ETRelationalExpr>(new ETTable(SharedPtr<DSIExtSimpleResultSet>(source.Get()), false)),
                    Memory(), &canceled);
    RunStatement(io_state, insert, *target, true);
}
BENCHMARK(BM_InsertSelect)->Unit(benchmark::kMillisecond);

/// A generated target of 10^6 rows, its table node and the condition
/// "column 0 > half the rows", which selects half of them.
struct SearchedTarget
{
    SearchedTarget() :
        m_target(new GeneratedTable(ROWS)),
        m_integer(TypeFactory()->CreateNewSqlTypeMetadata(SQL_INTEGER)),
        m_table(new ETTable(SharedPtr<DSIExtSimpleResultSet>(m_target.Get()), false)),
        m_node(m_table)
    {
        // The bound is 1000000 / 2 - 1 = 499999, and the comparison is strict, so rows 500000 to
        // 999999 match: exactly 500,000.
        AutoPtr<ETLiteral> bound =
            ETLiteralFactory::MakeNewLiteral(quarn_wstring(std::to_string(ROWS / 2 - 1).c_str()), m_integer.Get());
        // The column reference must name the same table node that the statement scans, since the
        // value compared is that of the node's current row. The collation and the functor factory
        // are passed by address, so they have to live as long as the condition.
        m_condition = ETComparisonFactory::MakeNewComparison(
            QR_COMP_GT, m_integer.Get(), &m_collation, SharedPtr<ETValueExpr>(new ETColumnRef(m_table, 0, false)),
            SharedPtr<ETValueExpr>(bound.Detach()), &m_functors, false);
    }

    SharedPtr<GeneratedTable> m_target;
    AutoPtr<Support::SqlTypeMetadata> m_integer;
    DSI::DSIColumnMetadata m_collation;
    DSIExtCustomFunctorFactory m_functors;
    std::atomic<bool> m_canceled{false};
    // Declared before m_node because members are initialised in declaration order and m_node takes
    // over this pointer. It remains usable after m_node is moved into a statement, for as long as
    // that statement owns the node.
    ETTable* m_table;
    AutoPtr<ETTable> m_node;
    AutoPtr<ETBooleanExpr> m_condition;
};

void BM_UpdateWhere(benchmark::State& io_state)
{
    SearchedTarget target;
    ETTable* table = target.m_table;
    // SET the text and the double from the row's own values.
    AutoPtr<ETSetClauseList> clauses(new ETSetClauseList());
    clauses->AppendNode(SharedPtr<ETSetClause>(new ETSetClause(1, SharedPtr<ETValueExpr>(new ETColumnRef(table, 1, false)))));
    clauses->AppendNode(SharedPtr<ETSetClause>(new ETSetClause(2, SharedPtr<ETValueExpr>(new ETColumnRef(table, 2, false)))));
    // The moves leave m_node and m_condition empty, so one SearchedTarget serves one statement. It
    // is declared before the statement and so outlives it, which the cancel flag's address needs.
    ETSearchedUpdate update(nullptr, std::move(target.m_node), ColumnsOf(*target.m_target), std::move(clauses),
                            std::move(target.m_condition), Memory(), &target.m_canceled, false);
    RunStatement(io_state, update, *target.m_target, false);
}
BENCHMARK(BM_UpdateWhere)->Unit(benchmark::kMillisecond);

void BM_DeleteWhere(benchmark::State& io_state)
{
    SearchedTarget target;
    // Unlike the update, a delete takes no column view or SET clauses; matching rows reach the
    // table through DeleteRow.
    ETSearchedDelete remove(nullptr, std::move(target.m_node), std::move(target.m_condition), Memory(),
                            &target.m_canceled);
    RunStatement(io_state, remove, *target.m_target, false);
}
BENCHMARK(BM_DeleteWhere)->Unit(benchmark::kMillisecond);
}
