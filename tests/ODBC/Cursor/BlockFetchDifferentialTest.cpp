// The block path against the per-row path, through the statement's fetch
// calls on the test data store: the same typed result is fetched once with
// blocks delivered and once with blocks refused, and every fetch must give
// the same return code, rows fetched, row statuses, diagnostic records
// (SQLSTATE, row, column, native code), element bytes, lengths and
// indicators.  The bytes and lengths of a cell that failed are undefined and
// left out; a truncated value's length may be SQL_NO_TOTAL on the per-row
// path, whose strategies do not always read ahead.  Covered: every pair
// with a column-at-a-time converter over the bulk comparison's values;
// rowsets of 1, 7 and 1,000 over blocks smaller than the rowset; column-wise
// and row-wise binding with a bind offset; lengths and indicators shared,
// separate, one of them or neither; rowset size and bindings changed between
// fetches; SQL_ATTR_MAX_ROWS; results that end inside a rowset.
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../Support/TypedDataWrapper/Conversions/SqlToCBulkValues.h"
#include "Connection/ConnectionFixture.h"
#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWType.h"

using namespace QuarnOdbcTest;

namespace BlockFetchDifferentialTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    namespace CDesc = Quarn::ODBC::CInterfaceDescriptor;
    using namespace Quarn::Support;
    using namespace sql_to_c_test;

    constexpr char PATTERN = '\x5A';

    enum class Lengths
    {
        SHARED,
        SEPARATE,
        LENGTH_ONLY,
        INDICATOR_ONLY,
        NONE
    };

    struct Binding
    {
        SQLUSMALLINT m_column;
        SQLSMALLINT m_cType;
        /// The buffer length of a character or binary target; fixed-size
        /// targets take their type's size.
        SQLLEN m_bufferLength;
        Lengths m_lengths;
    };

    struct Plan
    {
        std::vector<Binding> m_bindings;
        /// The rowset size of each fetch; the last one repeats until the end.
        std::vector<SQLULEN> m_rowsets;
        bool m_rowWise = false;
        SQLLEN m_bindOffset = 0;
        SQLULEN m_maxRows = 0;
        quarn_uint32 m_blockRows = 1024;
        /// After this many fetches the bindings become m_rebound.
        size_t m_rebindAfter = 0;
        std::vector<Binding> m_rebound;
    };

    struct CellOutcome
    {
        std::string m_bytes;
        SQLLEN m_length;
        SQLLEN m_indicator;
    };

    struct FetchOutcome
    {
        SQLRETURN m_returnCode = 0;
        SQLULEN m_fetched = 0;
        std::vector<SQLUSMALLINT> m_status;
        /// "state row column native" per record.
        std::vector<std::string> m_records;
        std::set<std::pair<SQLLEN, SQLINTEGER>> m_failed;
        std::set<std::pair<SQLLEN, SQLINTEGER>> m_truncated;
        /// By binding, then row.
        std::vector<std::vector<CellOutcome>> m_cells;
        std::vector<Binding> m_bindings;
    };

    SQLLEN ElementSize(const Binding& in_binding)
    {
        SqlCTypeMetadataFactory factory;
        std::unique_ptr<SqlCTypeMetadata> metadata(factory.CreateNewSqlCTypeMetadata(in_binding.m_cType));
        return metadata->IsFixedLength() ? static_cast<SQLLEN>(metadata->GetValueSize()) : in_binding.m_bufferLength;
    }

    SQLLEN Align(SQLLEN in_size) { return (in_size + 7) / 8 * 8; }

    /// The buffers of one set of bindings for in_rows rows.
    class Buffers
    {
    public:
        Buffers(const std::vector<Binding>& in_bindings, SQLULEN in_rows, bool in_rowWise, SQLLEN in_bindOffset)
            : m_bindings(in_bindings), m_rows(in_rows), m_rowWise(in_rowWise), m_bindOffset(in_bindOffset)
        {
            SQLLEN at = 0;
            for (const Binding& binding : m_bindings)
            {
                const SQLLEN element = ElementSize(binding);
                m_elements.push_back(element);
                if (m_rowWise)
                {
                    m_data.push_back(at);
                    at += Align(std::max<SQLLEN>(element, 1));
                    m_length.push_back(at);
                    m_indicator.push_back(at + static_cast<SQLLEN>(sizeof(SQLLEN)));
                    at += 2 * static_cast<SQLLEN>(sizeof(SQLLEN));
                }
                else
                {
                    m_data.push_back(at);
                    at += Align(std::max<SQLLEN>(element, 1) * static_cast<SQLLEN>(in_rows));
                    m_length.push_back(at);
                    at += static_cast<SQLLEN>(sizeof(SQLLEN) * in_rows);
                    m_indicator.push_back(at);
                    at += static_cast<SQLLEN>(sizeof(SQLLEN) * in_rows);
                }
            }
            m_recordSize = m_rowWise ? at : 0;
            const SQLLEN total = m_rowWise ? at * static_cast<SQLLEN>(in_rows) : at;
            m_memory.assign(static_cast<size_t>(total + in_bindOffset + 8), PATTERN);
        }

        /// The address the application binds (before the bind offset).
        char* Bound(SQLLEN in_offset) { return m_memory.data() + in_offset; }
        /// The address of a row's item (after the bind offset).
        char* At(SQLLEN in_offset, SQLLEN in_stride, SQLULEN in_row)
        {
            return m_memory.data() + m_bindOffset + in_offset + in_stride * static_cast<SQLLEN>(in_row);
        }

        CellOutcome Cell(size_t in_binding, SQLULEN in_row)
        {
            const SQLLEN dataStride = m_rowWise ? m_recordSize : std::max<SQLLEN>(m_elements[in_binding], 1);
            const SQLLEN wordStride = m_rowWise ? m_recordSize : static_cast<SQLLEN>(sizeof(SQLLEN));
            CellOutcome cell;
            cell.m_bytes.assign(At(m_data[in_binding], dataStride, in_row), static_cast<size_t>(m_elements[in_binding]));
            std::memcpy(&cell.m_length, At(m_length[in_binding], wordStride, in_row), sizeof(SQLLEN));
            std::memcpy(&cell.m_indicator, At(m_indicator[in_binding], wordStride, in_row), sizeof(SQLLEN));
            return cell;
        }

        void Fill() { std::fill(m_memory.begin(), m_memory.end(), PATTERN); }

        std::vector<Binding> m_bindings;
        SQLULEN m_rows;
        bool m_rowWise;
        SQLLEN m_bindOffset;
        SQLLEN m_recordSize = 0;
        std::vector<SQLLEN> m_elements, m_data, m_length, m_indicator;
        std::vector<char> m_memory;
    };

    class BlockFetchDifferentialTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            ConnectionFixture::SetUp();
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
        }

        void SetAttribute(SQLHANDLE in_stmt, SQLINTEGER in_attribute, SQLULEN in_value)
        {
            ASSERT_TRUE(SQL_SUCCEEDED(CS::SQLSetStmtAttrW(in_stmt, in_attribute, reinterpret_cast<SQLPOINTER>(in_value),
                                                          SQL_IS_UINTEGER)));
        }

        void Bind(SQLHANDLE in_stmt, Buffers& io_buffers)
        {
            SQLHDESC ard = SQL_NULL_HDESC;
            ASSERT_EQ(SQL_SUCCESS, CS::SQLGetStmtAttrW(in_stmt, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr));
            ASSERT_TRUE(SQL_SUCCEEDED(CI::SQLFreeStmt(in_stmt, SQL_UNBIND)));
            SetAttribute(in_stmt, SQL_ATTR_ROW_BIND_TYPE,
                         io_buffers.m_rowWise ? static_cast<SQLULEN>(io_buffers.m_recordSize) : SQL_BIND_BY_COLUMN);
            for (size_t i = 0; i < io_buffers.m_bindings.size(); ++i)
            {
                const Binding& binding = io_buffers.m_bindings[i];
                SQLLEN* length = reinterpret_cast<SQLLEN*>(io_buffers.Bound(io_buffers.m_length[i]));
                SQLLEN* indicator = reinterpret_cast<SQLLEN*>(io_buffers.Bound(io_buffers.m_indicator[i]));
                ASSERT_EQ(SQL_SUCCESS, CD::SQLBindCol(in_stmt, binding.m_column, binding.m_cType,
                                                      io_buffers.Bound(io_buffers.m_data[i]), binding.m_bufferLength,
                                                      (Lengths::SHARED == binding.m_lengths) ? length : nullptr));
                const bool separateLength =
                    (Lengths::SEPARATE == binding.m_lengths) || (Lengths::LENGTH_ONLY == binding.m_lengths);
                const bool separateIndicator =
                    (Lengths::SEPARATE == binding.m_lengths) || (Lengths::INDICATOR_ONLY == binding.m_lengths);
                if (separateLength)
                {
                    ASSERT_EQ(SQL_SUCCESS, CDesc::SQLSetDescFieldW(ard, static_cast<SQLSMALLINT>(binding.m_column),
                                                                   SQL_DESC_OCTET_LENGTH_PTR, length, 0));
                }
                if (separateIndicator)
                {
                    ASSERT_EQ(SQL_SUCCESS, CDesc::SQLSetDescFieldW(ard, static_cast<SQLSMALLINT>(binding.m_column),
                                                                   SQL_DESC_INDICATOR_PTR, indicator, 0));
                }
            }
        }

        void ReadRecords(SQLHANDLE in_stmt, FetchOutcome& io_outcome)
        {
            for (SQLSMALLINT i = 1;; ++i)
            {
                SQLWCHAR state[6] = {};
                SQLINTEGER native = 0;
                if (SQL_NO_DATA == CI::SQLGetDiagRecW(SQL_HANDLE_STMT, in_stmt, i, state, &native, nullptr, 0, nullptr))
                {
                    return;
                }
                SQLLEN row = 0;
                SQLINTEGER column = 0;
                CI::SQLGetDiagFieldW(SQL_HANDLE_STMT, in_stmt, i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
                CI::SQLGetDiagFieldW(SQL_HANDLE_STMT, in_stmt, i, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr);
                const std::string text = N16(state, 5);
                io_outcome.m_records.push_back(text + " " + std::to_string(row) + " " + std::to_string(column) + " " +
                                               std::to_string(native));
                if ("01004" == text)
                {
                    io_outcome.m_truncated.insert({row, column});
                }
                else if (0 != text.rfind("01", 0))
                {
                    io_outcome.m_failed.insert({row, column});
                }
            }
        }

        /// Every fetch of the plan over the configured typed result.
        std::vector<FetchOutcome> Run(const Plan& in_plan, bool in_blocks)
        {
            StoreConfig().m_typed.m_blockRows = in_plan.m_blockRows;
            StoreConfig().m_typed.m_blocksFetched = 0;
            SQLHANDLE stmt = SQL_NULL_HANDLE;
            EXPECT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt));
            const SQLULEN largest = *std::max_element(in_plan.m_rowsets.begin(), in_plan.m_rowsets.end());
            SQLLEN bindOffset = in_plan.m_bindOffset;
            SetAttribute(stmt, SQL_ATTR_MAX_ROWS, in_plan.m_maxRows);
            std::unique_ptr<Buffers> buffers =
                std::make_unique<Buffers>(in_plan.m_bindings, largest, in_plan.m_rowWise, in_plan.m_bindOffset);
            std::vector<SQLUSMALLINT> status(largest);
            SQLULEN fetched = 0;
            EXPECT_TRUE(SQL_SUCCEEDED(CS::SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0)));
            EXPECT_TRUE(SQL_SUCCEEDED(CS::SQLSetStmtAttrW(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)));
            EXPECT_TRUE(SQL_SUCCEEDED(CS::SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_BIND_OFFSET_PTR, &bindOffset, 0)));
            Wide text(in_blocks ? "TYPED" : "TYPED NOBLOCKS");
            EXPECT_EQ(SQL_SUCCESS, CS::SQLExecDirectW(stmt, text.Get(), SQL_NTS));
            Bind(stmt, *buffers);
            std::vector<FetchOutcome> outcomes;
            for (size_t fetch = 0; fetch < 10000; ++fetch)
            {
                if ((0 != in_plan.m_rebindAfter) && (fetch == in_plan.m_rebindAfter))
                {
                    buffers = std::make_unique<Buffers>(in_plan.m_rebound, largest, in_plan.m_rowWise,
                                                        in_plan.m_bindOffset);
                    Bind(stmt, *buffers);
                }
                const SQLULEN rowset = in_plan.m_rowsets[std::min(fetch, in_plan.m_rowsets.size() - 1)];
                SetAttribute(stmt, SQL_ATTR_ROW_ARRAY_SIZE, rowset);
                buffers->Fill();
                std::fill(status.begin(), status.end(), static_cast<SQLUSMALLINT>(99));
                fetched = 99;
                FetchOutcome outcome;
                outcome.m_returnCode = CS::SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0);
                outcome.m_fetched = fetched;
                outcome.m_status.assign(status.begin(), status.begin() + static_cast<std::ptrdiff_t>(rowset));
                outcome.m_bindings = buffers->m_bindings;
                ReadRecords(stmt, outcome);
                for (size_t i = 0; i < buffers->m_bindings.size(); ++i)
                {
                    outcome.m_cells.emplace_back();
                    for (SQLULEN row = 0; row < rowset; ++row)
                    {
                        outcome.m_cells.back().push_back(buffers->Cell(i, row));
                    }
                }
                outcomes.push_back(std::move(outcome));
                if (SQL_NO_DATA == outcomes.back().m_returnCode)
                {
                    break;
                }
            }
            EXPECT_TRUE(SQL_SUCCEEDED(CS::SQLCloseCursor(stmt)));
            EXPECT_EQ(SQL_SUCCESS, CI::SQLFreeHandle(SQL_HANDLE_STMT, stmt));
            m_blocksFetched = StoreConfig().m_typed.m_blocksFetched;
            return outcomes;
        }

        /// Both paths over the plan; they must agree.  Returns the rows the
        /// block path delivered.
        quarn_uint64 Compare(const Plan& in_plan, const std::string& in_name)
        {
            SCOPED_TRACE(in_name);
            const std::vector<FetchOutcome> rows = Run(in_plan, false);
            EXPECT_EQ(0u, m_blocksFetched);
            const std::vector<FetchOutcome> blocks = Run(in_plan, true);
            EXPECT_EQ(rows.size(), blocks.size());
            quarn_uint64 delivered = 0;
            for (size_t fetch = 0; fetch < std::min(rows.size(), blocks.size()); ++fetch)
            {
                SCOPED_TRACE(testing::Message() << "fetch " << fetch + 1);
                const FetchOutcome& want = rows[fetch];
                const FetchOutcome& got = blocks[fetch];
                EXPECT_EQ(want.m_returnCode, got.m_returnCode);
                EXPECT_EQ(want.m_fetched, got.m_fetched);
                // The first fetch that finds no row leaves the statuses of
                // the per-row path alone; the block path marks them absent.
                if (SQL_NO_DATA != want.m_returnCode)
                {
                    EXPECT_EQ(want.m_status, got.m_status);
                }
                EXPECT_EQ(want.m_records, got.m_records);
                delivered += (SQL_SUCCEEDED(got.m_returnCode) || (SQL_ERROR == got.m_returnCode)) ? got.m_fetched : 0;
                for (size_t i = 0; i < want.m_cells.size(); ++i)
                {
                    const Binding& binding = want.m_bindings[i];
                    for (size_t row = 0; row < want.m_cells[i].size(); ++row)
                    {
                        const std::pair<SQLLEN, SQLINTEGER> cell{static_cast<SQLLEN>(row + 1), binding.m_column};
                        if (want.m_failed.count(cell) > 0)
                        {
                            continue;
                        }
                        SCOPED_TRACE(testing::Message() << "row " << row + 1 << " column " << binding.m_column
                                                        << " C type " << binding.m_cType);
                        const CellOutcome& a = want.m_cells[i][row];
                        const CellOutcome& b = got.m_cells[i][row];
                        if ((want.m_truncated.count(cell) > 0) &&
                            ((SQL_C_CHAR == binding.m_cType) || (SQL_C_WCHAR == binding.m_cType)))
                        {
                            // A cut text may end a character earlier on the
                            // block path, whose converters never split one.
                            const size_t unit = (SQL_C_WCHAR == binding.m_cType) ? 2 : 1;
                            size_t end = 0;
                            while ((end + unit <= b.m_bytes.size()) &&
                                   (b.m_bytes.substr(end, unit) != std::string(unit, '\0')))
                            {
                                end += unit;
                            }
                            EXPECT_EQ(a.m_bytes.substr(0, end), b.m_bytes.substr(0, end));
                            EXPECT_GT(b.m_bytes.size(), end) << "not terminated";
                        }
                        else
                        {
                            EXPECT_EQ(a.m_bytes, b.m_bytes);
                        }
                        if (!((SQL_NO_TOTAL == a.m_length) && (want.m_truncated.count(cell) > 0) &&
                              (b.m_length >= 0)))
                        {
                            EXPECT_EQ(a.m_length, b.m_length);
                        }
                        EXPECT_EQ(a.m_indicator, b.m_indicator);
                    }
                }
            }
            return delivered;
        }

        quarn_uint64 m_blocksFetched = 0;
    };

    TypedColumn ColumnOf(int in_sqlType, const std::vector<Value>& in_values, size_t in_repeat = 1)
    {
        TypedColumn column;
        column.m_sqlType = SqlCodeOf(in_sqlType);
        column.m_unsigned = IsUnsigned(in_sqlType);
        const bool interval = (in_sqlType >= TDW_SQL_INTERVAL_DAY) && (in_sqlType <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
        if ((in_sqlType <= TDW_SQL_WLONGVARCHAR) || ((in_sqlType >= TDW_SQL_BINARY) && (in_sqlType <= TDW_SQL_LONGVARBINARY)))
        {
            column.m_length = 1000;
        }
        if (interval)
        {
            column.m_length = 9;
        }
        if (interval || (TDW_SQL_TYPE_TIME == in_sqlType) || (TDW_SQL_TYPE_TIMESTAMP == in_sqlType))
        {
            column.m_precision = 6;
        }
        const bool wide = (in_sqlType >= TDW_SQL_WCHAR) && (in_sqlType <= TDW_SQL_WLONGVARCHAR);
        for (size_t i = 0; i < in_repeat; ++i)
        {
            for (const Value& value : in_values)
            {
                // A data store never hands over half a UTF-16 code unit.
                if (!(wide && value && (0 != value->size() % 2)))
                {
                    column.m_values.push_back(value);
                }
            }
        }
        return column;
    }

    bool IsTextTarget(int in_cType)
    {
        return (TDW_C_CHAR == in_cType) || (TDW_C_WCHAR == in_cType) || (TDW_C_BINARY == in_cType);
    }

    TEST_F(BlockFetchDifferentialTest, EveryPairWithAColumnConverter)
    {
        int pairs = 0;
        for (int sqlType = TDW_SQL_CHAR; sqlType <= TDW_SQL_GUID; ++sqlType)
        {
            const std::vector<Value> values = ValuesOf(sqlType);
            Plan plan;
            StoreConfig().m_typed.m_columns.clear();
            SQLUSMALLINT column = 0;
            for (int cType = TDW_C_CHAR; cType <= TDW_C_GUID; ++cType)
            {
                // The fetch checks a pair by its ODBC codes, which do not tell
                // UINTEGER from SINTEGER: UINTEGER into C INTERVAL MINUTE TO
                // SECOND is refused as SINTEGER's is.
                const bool refusedAtFetch =
                    (TDW_SQL_UINTEGER == sqlType) && (TDW_C_INTERVAL_MINUTE_TO_SECOND == cType);
                if (!IsSqlToCBulkPair(sqlType, cType) || refusedAtFetch)
                {
                    continue;
                }
                ++pairs;
                const SQLSMALLINT code = TDWTypeTables::GetODBCTypeForTDWType(cType);
                for (const SQLLEN room : IsTextTarget(cType) ? std::vector<SQLLEN>{3, 40} : std::vector<SQLLEN>{0})
                {
                    StoreConfig().m_typed.m_columns.push_back(ColumnOf(sqlType, values, 3));
                    plan.m_bindings.push_back({++column, code, room, Lengths::SHARED});
                }
            }
            if (0 == column)
            {
                continue;
            }
            const std::string name = "SQL type id " + std::to_string(sqlType);
            for (const SQLULEN rowset : {1, 7, 1000})
            {
                plan.m_rowsets = {rowset};
                plan.m_blockRows = 16;
                const quarn_uint64 delivered = Compare(plan, name + " rowset " + std::to_string(rowset));
                EXPECT_EQ(StoreConfig().m_typed.m_columns[0].m_values.size(), delivered) << name << " rowset " << rowset;
                EXPECT_EQ((1 == rowset) ? 0u : 1u, (m_blocksFetched > 0) ? 1u : 0u);
            }
        }
        // The pairs of the two bulk tables less the sources without values here.
        EXPECT_LT(800, pairs);
    }

    /// A mixed result: integer, double, text, timestamp, GUID, numeric.
    std::vector<TypedColumn> MixedColumns(size_t in_repeat)
    {
        return {ColumnOf(TDW_SQL_SINTEGER, IntegerValues<quarn_int32>(), in_repeat),
                ColumnOf(TDW_SQL_DOUBLE, DoubleValues(), in_repeat),
                ColumnOf(TDW_SQL_VARCHAR, CharacterValues(false), in_repeat),
                ColumnOf(TDW_SQL_TYPE_TIMESTAMP, DateTimeValues(TDW_SQL_TYPE_TIMESTAMP), in_repeat),
                ColumnOf(TDW_SQL_GUID, GuidValues(), in_repeat),
                ColumnOf(TDW_SQL_NUMERIC, NumericValues(), in_repeat),
                ColumnOf(TDW_SQL_WVARCHAR, CharacterValues(true), in_repeat)};
    }

    /// The rows of a result: its longest column's.
    size_t RowsOf(const std::vector<TypedColumn>& in_columns)
    {
        size_t rows = 0;
        for (const TypedColumn& column : in_columns)
        {
            rows = std::max(rows, column.m_values.size());
        }
        return rows;
    }

    std::vector<Binding> MixedBindings(Lengths in_lengths)
    {
        return {{1, SQL_C_SLONG, 0, in_lengths},  {2, SQL_C_CHAR, 12, in_lengths},
                {3, SQL_C_WCHAR, 20, in_lengths}, {4, SQL_C_TYPE_TIMESTAMP, 0, in_lengths},
                {5, SQL_C_CHAR, 40, in_lengths},  {6, SQL_C_DOUBLE, 0, in_lengths},
                {7, SQL_C_SBIGINT, 0, in_lengths}};
    }

    TEST_F(BlockFetchDifferentialTest, BindingShapesRowsetsAndLimits)
    {
        struct Case
        {
            const char* m_name;
            Lengths m_lengths;
            std::vector<SQLULEN> m_rowsets;
            bool m_rowWise;
            SQLLEN m_bindOffset;
            SQLULEN m_maxRows;
            quarn_uint32 m_blockRows;
        };
        const Case cases[] = {
            {"blocks smaller than the rowset", Lengths::SHARED, {7}, false, 0, 0, 3},
            {"row-wise with a bind offset", Lengths::SHARED, {7}, true, 24, 0, 5},
            {"column-wise with a bind offset", Lengths::SEPARATE, {7}, false, 40, 0, 1024},
            {"separate lengths and indicators", Lengths::SEPARATE, {7}, true, 0, 0, 4},
            {"lengths only: NULLs fail", Lengths::LENGTH_ONLY, {7}, false, 0, 0, 1024},
            {"indicators only", Lengths::INDICATOR_ONLY, {7}, true, 0, 0, 2},
            {"neither: NULLs fail", Lengths::NONE, {7}, false, 0, 0, 1024},
            {"rowset size changed between fetches", Lengths::SHARED, {7, 3, 2, 1, 1000}, false, 0, 0, 4},
            {"a row limit", Lengths::SHARED, {4}, false, 0, 10, 3},
            {"a row limit inside the first rowset", Lengths::SHARED, {1000}, true, 0, 13, 1024},
            {"1,000-row rowsets", Lengths::SEPARATE, {1000}, false, 0, 0, 1024},
        };
        for (const Case& c : cases)
        {
            StoreConfig().m_typed.m_columns = MixedColumns(60);
            Plan plan;
            plan.m_bindings = MixedBindings(c.m_lengths);
            plan.m_rowsets = c.m_rowsets;
            plan.m_rowWise = c.m_rowWise;
            plan.m_bindOffset = c.m_bindOffset;
            plan.m_maxRows = c.m_maxRows;
            plan.m_blockRows = c.m_blockRows;
            const quarn_uint64 delivered = Compare(plan, c.m_name);
            EXPECT_LT(0u, m_blocksFetched) << c.m_name;
            EXPECT_EQ((0 != c.m_maxRows) ? c.m_maxRows : RowsOf(StoreConfig().m_typed.m_columns), delivered)
                << c.m_name;
        }
    }

    TEST_F(BlockFetchDifferentialTest, BindingsChangedBetweenFetches)
    {
        StoreConfig().m_typed.m_columns = MixedColumns(10);
        Plan plan;
        plan.m_bindings = MixedBindings(Lengths::SHARED);
        plan.m_rowsets = {5};
        plan.m_blockRows = 3;
        plan.m_rebindAfter = 2;
        plan.m_rebound = {{1, SQL_C_CHAR, 6, Lengths::SEPARATE},
                          {2, SQL_C_SLONG, 0, Lengths::NONE},
                          {4, SQL_C_CHAR, 30, Lengths::INDICATOR_ONLY},
                          {5, SQL_C_GUID, 0, Lengths::SHARED}};
        Compare(plan, "rebound after two fetches");
        // A long text: one value larger than the block's byte budget.
        StoreConfig().m_typed.m_columns = {ColumnOf(TDW_SQL_WVARCHAR, {Value(std::string(300000, 'a')), Value("b\0c"),
                                                                        std::nullopt, Value(std::string(9, 'z'))}, 3)};
        StoreConfig().m_typed.m_blockBytes = 1000;
        Plan longText;
        longText.m_bindings = {{1, SQL_C_WCHAR, 64, Lengths::SHARED}};
        longText.m_rowsets = {5};
        Compare(longText, "long values");
    }
}
