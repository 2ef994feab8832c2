// UNPIVOT against a projection delivering as many rows, in the same run: an
// operand of 1,000,000 rows (a key and 4 BIGINT measures) unpivoted with 4
// groups gives 4,000,000 rows of (key, measure, label); the projection reads
// (key, measure, measure) of an operand of 4,000,000 rows. ETUnpivotNoNull is
// measured over the same operand with half of the measures NULL (it delivers
// half the rows). Counter: output rows per second while the rows are read.
#include <benchmark/benchmark.h>

#include <chrono>

#include "RelationalTestSupport.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Relational/ETProject.h"
#include "SQLEngine/ETree/Relational/ETUnpivot.h"
#include "SQLEngine/ETree/Relational/ETUnpivotNoNull.h"
#include "Support/AutoPtr.h"

namespace
{
    using namespace QuarnRelationalTest;

    // Rows of the operand, not of the output: 4 groups make 4,000,000 rows of these, and the
    // projection's operand is sized by the same product.
    const quarn_int64 OPERAND_ROWS = 1000000;
    // Has to match the measures of GeneratedRows, columns 1 to 4. A fifth group would refer to a
    // column that the operand does not have.
    const quarn_uint16 GROUPS = 4;

    // Describes the operand's columns as well as the output of the unpivot, one column for each
    // type in the given order.
    Support::AutoPtr<DSI::DSIResultSetColumns> Columns(const std::vector<quarn_int16>& in_types)
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
        for (quarn_int16 type : in_types)
        {
            Support::AutoPtr<Support::SqlTypeMetadata> metadata(TypeFactoryGuard::NewType(type));
            if (metadata->IsCharacterOrBinaryType())
            {
                // Character types need a length. 8 leaves room for the labels used here, "q1" to
                // "q4".
                metadata->SetLengthOrIntervalPrecision(8);
            }
            columns->AddColumn(new DSI::DSIColumn(std::move(metadata),
                                                  Support::AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata())));
        }
        return columns;
    }

    /// Rows of a key and 4 BIGINT measures computed from the row number;
    /// with in_halfNull the measures of odd row-plus-column are NULL.
    class GeneratedRows : public ETRelationalExpr
    {
    public:
        // No row is stored: a cell is computed when it is asked for, so 4,000,000 rows take no
        // more memory than one and the operand adds little to the time of the node measured above
        // it.
        GeneratedRows(quarn_int64 in_rows, bool in_halfNull) :
            m_columns(Columns({SQL_BIGINT, SQL_BIGINT, SQL_BIGINT, SQL_BIGINT, SQL_BIGINT})),
            m_rows(in_rows),
            m_halfNull(in_halfNull)
        {
        }

        // Visitors and node type checks see this operand as a table, a leaf without children.
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitTable(this); }
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"GeneratedRows"); }
        // Opening also rewinds, so Drain can run the same tree again in the next iteration without
        // calling Reset.
        void Open(const Context&) override { m_row = -1; m_open = true; }
        void Close() override { m_open = false; }
        bool IsOpen() const override { return m_open; }
        void Reset() override { m_row = -1; }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns->GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return m_columns.Get(); }
        quarn_uint16 GetColumnCount() const override { return m_columns->GetColumnCount(); }
        bool GetRowCount(quarn_uint64& out_count) override
        {
            out_count = static_cast<quarn_uint64>(m_rows);
            return true;
        }
        bool IsOffsetSupported() const override { return false; }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            Support::SqlData* data = io_request.GetSqlData();
            // The key, column 0, is never NULL. In row 0 the measures 1 and 3 are NULL, in row 1
            // the measures 2 and 4, so each row keeps exactly two of its four.
            if (m_halfNull && (0 != in_column) && (0 != ((m_row + in_column) & 1)))
            {
                data->SetNull(true);
                return false;
            }
            *static_cast<quarn_int64*>(data->GetBuffer()) = m_row * 10 + in_column;
            // The caller reuses its request from row to row, so the flag left by an earlier NULL
            // has to be cleared. The value is the row times ten plus the column: row 7, column 3
            // gives 73.
            data->SetNull(false);
            return false;
        }

    protected:
        // Goes one row forward whatever the request says. With 3 rows it answers true for rows 0,
        // 1 and 2, then false.
        bool DoMove(const ETMoveRequest&) override { return ++m_row < m_rows; }

    private:
        Support::AutoPtr<DSI::DSIResultSetColumns> m_columns;
        quarn_int64 m_rows;
        // The current row, counted from 0; -1 stands before the first, so a Move has to come
        // before the first RetrieveData.
        quarn_int64 m_row = -1;
        bool m_halfNull;
        bool m_open = false;
    };

    typedef std::chrono::steady_clock Clock;

    /// Opens, reads every column of every row through requests of the types
    /// in_types describes (the projection here has no column descriptions),
    /// closes; adds the rows and the reading time.
    void Drain(ETRelationalExpr& io_root, ETRelationalExpr& in_types, quarn_int64& io_rows, Clock::duration& io_time)
    {
        // One request per column, since the label of the unpivot is text while the other columns
        // are BIGINT. in_types needs at least as many columns as io_root, with the same types in
        // the same order, and may be io_root itself.
        std::vector<Support::AutoPtr<ETDataRequest>> requests;
        for (quarn_uint16 c = 0; c < io_root.GetColumnCount(); ++c)
        {
            requests.push_back(Support::MakeAutoPtr<ETDataRequest>(in_types.GetColumn(c)->GetMetadata(), false));
            // Asks for whole values, without a limit on the size of one retrieval.
            requests.back()->SetMaxSize(DSI::RETRIEVE_ALL_DATA);
        }
        io_root.Open(ETRelationalExpr::Context());
        const ETMoveRequest next = MoveOf(DSI::DSI_DIR_NEXT);
        // The clock starts after Open and stops before Close, so making the requests and opening
        // the tree are not in the rate.
        const Clock::time_point start = Clock::now();
        quarn_int64 rows = 0;
        while (io_root.Move(next))
        {
            for (quarn_uint16 c = 0; c < requests.size(); ++c)
            {
                io_root.RetrieveData(c, *requests[c]);
            }
            ++rows;
        }
        io_time += Clock::now() - start;
        benchmark::DoNotOptimize(rows);
        io_rows += rows;
        io_root.Close();
    }

    void Report(benchmark::State& io_state, quarn_int64 in_rows, Clock::duration in_time)
    {
        // Rows are those delivered, summed over the iterations. An unpivot that drops NULLs is
        // therefore rated by its output, not by the operand rows it went through.
        const double seconds = std::chrono::duration<double>(in_time).count();
        io_state.SetItemsProcessed(in_rows);
        io_state.counters["rows_per_s"] = static_cast<double>(in_rows) / seconds;
    }

    // Node is ETUnpivot or ETUnpivotNoNull; both take the same constructor arguments, so the trees
    // differ in that node alone.
    template <typename Node>
    void BM_Unpivot(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        const bool halfNull = (0 != io_state.range(0));
        Support::AutoPtr<ETUnpivotGroupDefinitionList> groups(new ETUnpivotGroupDefinitionList());
        // Starts at 1 because column 0 is the key. Group 2, for instance, takes operand column 2
        // and carries the label "q2".
        for (quarn_uint16 g = 1; g <= GROUPS; ++g)
        {
            groups->AppendNode(Support::SharedPtr<ETUnpivotGroupDefinition>(new ETUnpivotGroupDefinition(
                {g}, {quarn_wstring(u"q") + Support::NumberConverter::ConvertUInt16ToWString(g)},
                Support::AutoPtr<ETValueList>())));
        }
        // Detach gives up the concrete pointer so that a pointer to the interface can own it, as
        // the node's constructor wants.
        Support::AutoPtr<DSI::IColumns> columns(Columns({SQL_BIGINT, SQL_BIGINT, SQL_WVARCHAR}).Detach());
        // The node owns the generated operand. The three column kinds (key, measure, label) stand
        // in the order of the three types described just above, and the two lists have to change
        // together.
        Node unpivot(Support::AutoPtr<ETRelationalExpr>(new GeneratedRows(OPERAND_ROWS, halfNull)), std::move(groups),
                     {ETUnpivot::PASS_THROUGH_COLUMN, ETUnpivot::MEASURE_COLUMN, ETUnpivot::UNPIVOT_COLUMN}, {0, 0, 0},
                     std::move(columns));
        quarn_int64 rows = 0;
        Clock::duration time{};
        for (auto _ : io_state)
        {
            // The unpivot has column descriptions of its own, so it serves as its own source of
            // types.
            Drain(unpivot, unpivot, rows, time);
        }
        Report(io_state, rows, time);
        io_state.SetLabel(halfNull ? "half of the measures NULL" : "no NULL");
    }
    BENCHMARK_TEMPLATE(BM_Unpivot, ETUnpivot)->Arg(0)->Unit(benchmark::kMillisecond);
    // With 0 the node finds no NULL to drop and delivers 4,000,000 rows; with 1 it delivers
    // 2,000,000 from the same number of operand rows.
    BENCHMARK_TEMPLATE(BM_Unpivot, ETUnpivotNoNull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

    void BM_ProjectionOfAsManyRows(benchmark::State& io_state)
    {
        TypeFactoryGuard types;
        Support::SharedPtr<AEValueList> columnSource(new AEValueList());
        // The plain pointer stays in use after the projection takes ownership: the column
        // references hold it, and Drain reads the types from it. It is valid as long as the
        // projection lives.
        GeneratedRows* operand = new GeneratedRows(OPERAND_ROWS * GROUPS, false);
        Support::AutoPtr<ETValueList> values(new ETValueList());
        // Three of the operand's five columns, to match the width of the unpivot's output. All
        // three are BIGINT here, whereas the unpivot's third is text.
        for (quarn_uint16 c : {0, 1, 2})
        {
            values->AppendNode(Support::SharedPtr<ETValueExpr>(new ETColumnRef(operand, c, false)));
        }
        ETProject project(Support::AutoPtr<ETRelationalExpr>(operand), std::move(values), columnSource.Get());
        quarn_int64 rows = 0;
        Clock::duration time{};
        for (auto _ : io_state)
        {
            // Output column c is operand column c, so the operand's descriptions fit the
            // projection's columns one to one.
            Drain(project, *operand, rows, time);
        }
        Report(io_state, rows, time);
    }
    BENCHMARK(BM_ProjectionOfAsManyRows)->Unit(benchmark::kMillisecond);
}
