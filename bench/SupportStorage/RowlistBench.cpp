// The executor's row-list cache: the rows of the temporary-table benchmark (4
// integer and 2 short text columns) taken block by block from a relational
// source into an ETTableInRowlist and read back through its block iterator.
// Compare with BM_TemporaryTableAppendAndRead/rows:1000000/spill:0 of the
// same run, which keeps the same rows in a TemporaryTable.
#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/TemporaryTable/ETTableInRowlist.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstring>

namespace
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;
    using namespace Quarn::Support;

    /// in_rows generated rows of the six columns.
    class GeneratedRows : public ETRelationalExpr
    {
    public:
        // Adds the columns in index order, which fixes what RetrieveData must deliver for each
        // index. No row is stored: only the row count is kept, and values are computed from the
        // cursor when asked for.
        explicit GeneratedRows(quarn_uint64 in_rows) : m_types(ENC_UTF8, ENC_UTF8), m_columns(true), m_rows(in_rows)
        {
            const struct
            {
                quarn_int16 m_type;
                quarn_uint32 m_size;
            } specs[] = {{SQL_INTEGER, 0}, {SQL_INTEGER, 0}, {SQL_BIGINT, 0}, {SQL_INTEGER, 0},
                         {SQL_VARCHAR, 16}, {SQL_VARCHAR, 8}};
            for (const auto& spec : specs)
            {
                AutoPtr<SqlTypeMetadata> metadata(m_types.CreateNewSqlTypeMetadata(spec.m_type));
                AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
                // Size 0 marks the fixed-width types, whose metadata keeps its defaults. For text
                // the length is set in both metadata objects, and this must happen before they are
                // moved into the column.
                if (0 != spec.m_size)
                {
                    metadata->SetLengthOrIntervalPrecision(spec.m_size);
                    columnMetadata->m_columnLength = spec.m_size;
                }
                m_columns.AddColumn(
                    AutoPtr<DSI::DSIColumn>(new DSI::DSIResultSetColumn(std::move(metadata), std::move(columnMetadata))));
            }
        }

        void AcceptVisitor(ETNodeVisitor*) override {}
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { return nullptr; }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"GeneratedRows"); }
        void Close() override { m_open = false; }
        bool IsOpen() const override { return m_open; }
        // Does nothing; restarting from the first row is the work of Open.
        void Reset() override {}
        // Places the cursor before row 0, because DoMove increments before a row is read. A source
        // can therefore be read again by opening it again.
        void Open(const Context&) override
        {
            m_open = true;
            m_row = -1;
        }
        // Must agree with the specs in the constructor and the cases in RetrieveData.
        quarn_uint16 GetColumnCount() const override { return 6; }
        DSI::IColumns* GetColumns() override { return &m_columns; }
        // Returns false and leaves the argument untouched, so the caller learns no row count from
        // this source.
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

        // Computes the value from m_row, so a successful move must come first: at -1 the unsigned
        // row would be a huge number. Each value is written whole in one call and the result is
        // false in every case. Any index above 4 is served as the city column.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            static const char* const s_cities[] = {"Lisbon", "Oslo", "Quito", "Accra", "Hanoi", "Perth", "Lima", "Riga"};
            SqlData* data = io_request.GetSqlData();
            const quarn_uint64 row = static_cast<quarn_uint64>(m_row);
            switch (in_column)
            {
                case 0: Put(data, static_cast<quarn_int32>(row)); break;
                case 1: Put(data, static_cast<quarn_int32>(row % 977)); break;
                // The row is widened before the multiplication, since larger tables would overflow
                // 32 bits: row 3000000 gives 3000000013.
                case 2: Put(data, static_cast<quarn_int64>(row) * 1000 + 13); break;
                case 3: Put(data, -static_cast<quarn_int32>(row)); break;
                case 4:
                {
                    char code[16];
                    // The longest code, "C-49999", has 7 characters and fits with its terminator.
                    // The returned length excludes the terminator, which is therefore not copied
                    // into the value.
                    const int length = std::snprintf(code, sizeof(code), "C-%u", static_cast<unsigned>(row % 50000));
                    // The length is set before the buffer is fetched, so the pointer belongs to
                    // the value at its new length.
                    data->SetLength(static_cast<quarn_uint32>(length));
                    std::memcpy(data->GetBuffer(), code, static_cast<size_t>(length));
                    break;
                }
                default:
                {
                    const char* city = s_cities[row % 8];
                    data->SetLength(static_cast<quarn_uint32>(std::strlen(city)));
                    std::memcpy(data->GetBuffer(), city, std::strlen(city));
                    break;
                }
            }
            return false;
        }

        // Gives the concrete type, which the benchmark needs to build the table info; GetColumns
        // offers only the interface.
        DSI::DSIResultSetColumns& Columns() { return m_columns; }

    protected:
        // Ignores the request and steps forward by one row, so the source supports sequential
        // reading only. With 3 rows the cursor goes from -1 to 0, 1 and 2, and the next call
        // returns false and leaves it on 2. With 0 rows the first call already fails.
        bool DoMove(const ETMoveRequest&) override
        {
            if (static_cast<quarn_uint64>(m_row + 1) >= m_rows)
            {
                return false;
            }
            ++m_row;
            return true;
        }

    private:
        // Copies sizeof(T) bytes, so T must have the width of the column's type. That is why the
        // callers cast explicitly to 32 bits for SQL_INTEGER and 64 bits for SQL_BIGINT.
        template <typename T>
        static void Put(SqlData* io_data, T in_value)
        {
            std::memcpy(io_data->GetBuffer(), &in_value, sizeof(in_value));
        }

        SqlTypeMetadataFactory m_types;
        DSI::DSIResultSetColumns m_columns;
        quarn_uint64 m_rows;
        // Signed, so that -1 can mean "before the first row".
        quarn_int64 m_row = -1;
        bool m_open = false;
    };

    // Arguments: rows, chunk size (bytes of a view).
    void BM_RowlistAppendAndRead(benchmark::State& state)
    {
        const quarn_uint64 rows = static_cast<quarn_uint64>(state.range(0));
        const quarn_uint32 chunk = static_cast<quarn_uint32>(state.range(1));
        // One source serves all iterations; each new table opens it again through OpenSource.
        GeneratedRows source(rows);
        SqlTypeMetadataFactory types(ENC_UTF8, ENC_UTF8);
        AutoPtr<SqlTypeMetadata> intType(types.CreateNewSqlTypeMetadata(SQL_INTEGER));
        AutoPtr<SqlTypeMetadata> textType(types.CreateNewSqlTypeMetadata(SQL_VARCHAR));
        // 16 covers both text columns, whose declared lengths are 16 and 8.
        textType->SetLengthOrIntervalPrecision(16);
        AutoPtr<SqlData> value(SqlDataFactory().CreateNewSqlData(intType.Get()));
        AutoPtr<SqlData> text(SqlDataFactory().CreateNewSqlData(textType.Get()));
        AutoPtr<SqlTypeMetadata> bigType(types.CreateNewSqlTypeMetadata(SQL_BIGINT));
        AutoPtr<SqlData> big(SqlDataFactory().CreateNewSqlData(bigType.Get()));
        quarn_uint64 blocks = 0;
        for (auto _ : state)
        {
            // The info is moved into the table, so each iteration needs a new one.
            AutoPtr<DSI::TemporaryTableInfo> info(new DSI::TemporaryTableInfo(&source.Columns()));
            ETTableInRowlist table(std::move(info), &source, chunk);
            table.OpenSource();
            // Declared after the table it points to, so it is destroyed first.
            RowlistBlockIterator iterator(&table);
            quarn_uint64 idSum = 0;
            quarn_uint64 block = 0;
            // Blocks are visited by number from 0 until MoveToBlock fails, which leaves block
            // equal to the number of blocks read.
            for (; iterator.MoveToBlock(block); ++block)
            {
                while (iterator.MoveToNextRow())
                {
                    for (quarn_uint16 column = 0; column < 6; ++column)
                    {
                        // Three reusable targets serve six columns: text for 4 and 5, the 64-bit
                        // value for 2, and the 32-bit value for 0, 1 and 3. Each retrieval
                        // overwrites the last, so the id must be taken out before the next column
                        // is read.
                        SqlData* target = (column >= 4) ? text.Get() : ((2 == column) ? big.Get() : value.Get());
                        ETDataRequest request(target, 0, -1);
                        iterator.RetrieveData(column, request);
                        if (0 == column)
                        {
                            quarn_int32 id = 0;
                            std::memcpy(&id, target->GetBuffer(), sizeof(id));
                            idSum += static_cast<quarn_uint64>(id);
                        }
                    }
                }
            }
            // Ids run from 0 to rows - 1, so 4 rows must sum to 4 * 3 / 2 = 6. A lost or repeated
            // row with a non-zero id changes the sum, while a changed row order does not. One
            // million rows give 499999500000, which is why the sum has 64 bits.
            if (idSum != rows * (rows - 1) / 2)
            {
                state.SkipWithError("rows read back wrong");
            }
            benchmark::DoNotOptimize(idSum);
            blocks = block;
        }
        // Items are rows, not cells, although every row costs six retrievals.
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows));
        state.counters["blocks"] = static_cast<double>(blocks);
    }
    BENCHMARK(BM_RowlistAppendAndRead)
        ->ArgNames({"rows", "chunk"})
        ->Args({1000000, 65536})
        ->Args({1000000, 1048576})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}
