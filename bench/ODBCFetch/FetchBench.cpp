// The client's CPU per row of a fetch through the statement: 100,000 rows
// of ten columns (INTEGER, BIGINT, DOUBLE, REAL, BIT, TIMESTAMP, GUID, two
// VARCHARs, DECIMAL) from the test data store, fetched in rowsets of 1,000
// into C integers, doubles, floats, a bit, a timestamp structure, a GUID
// and text.  Each case runs column-wise and row-wise, with the data store
// delivering blocks (the block path) or refusing them (the per-row path).
// Process CPU time is measured; "cpu_per_row" is the figure to compare.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "DSI/Startup/SharedSingletonManager.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceConnection.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/CInterfaceStatementData.h"
#include "ODBCTestDriver.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace
{
    namespace CI = Quarn::ODBC::CInterface;
    namespace CC = Quarn::ODBC::CInterfaceConnection;
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    namespace CD = Quarn::ODBC::CInterfaceStatementData;
    using QuarnOdbcTest::TypedColumn;

    // SQLULEN is the type the row-array-size attribute takes by value. The same number sizes the
    // status array and the bound memory. 100,000 rows make exactly 100 full rowsets, so no fetch
    // comes back short.
    constexpr SQLULEN ROWSET = 1000;
    constexpr size_t ROWS = 100000;

    std::u16string Wide(const char* in_text) { return Quarn::Support::quarn_wstring(in_text).GetAsPlatformWString(); }

    // Copies the object's in-memory bytes, so the type passed in sets the length of the stored
    // value: an SQLINTEGER gives 4 bytes, an SQLBIGINT 8. Hence the explicit casts at the calls.
    template <typename T>
    std::string Bytes(const T& in_value)
    {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(T));
    }

    // Precision and scale keep TypedColumn's defaults here; MakeColumns sets them afterwards on
    // the two columns that need them.
    TypedColumn Column(SQLSMALLINT in_sqlType, quarn_uint32 in_length = 0)
    {
        TypedColumn column;
        column.m_sqlType = in_sqlType;
        column.m_length = in_length;
        return column;
    }

    /// The ten columns; every 50th text is NULL.
    std::vector<TypedColumn> MakeColumns()
    {
        // The order is a contract with TARGETS: Bind pairs the two by position, so a column added
        // or moved here needs the same change there.
        std::vector<TypedColumn> columns = {Column(SQL_INTEGER),       Column(SQL_BIGINT),    Column(SQL_DOUBLE),
                                            Column(SQL_REAL),          Column(SQL_BIT),       Column(SQL_TYPE_TIMESTAMP),
                                            Column(SQL_GUID),          Column(SQL_VARCHAR, 20), Column(SQL_VARCHAR, 60),
                                            Column(SQL_DECIMAL, 12)};
        columns[5].m_precision = 6;
        columns[9].m_precision = 12;
        columns[9].m_scale = 2;
        const Quarn::Support::TDWGuid guid("01234567-89ab-cdef-0123-456789abcdef", true);
        for (size_t i = 0; i < ROWS; ++i)
        {
            columns[0].m_values.push_back(Bytes(static_cast<SQLINTEGER>(i)));
            // The products reach 99,999,299,997, which needs more than 32 bits.
            columns[1].m_values.push_back(Bytes(static_cast<SQLBIGINT>(i) * 1000003));
            columns[2].m_values.push_back(Bytes(static_cast<double>(i) * 0.25));
            columns[3].m_values.push_back(Bytes(static_cast<float>(i) * 0.5f));
            columns[4].m_values.push_back(Bytes(static_cast<quarn_uint8>(i % 2)));
            Quarn::Support::TDWTimestamp timestamp;
            timestamp.Year = 2024;
            timestamp.Month = static_cast<quarn_uint16>(1 + i % 12);
            // Days stop at 28, so the date exists in whichever month the row gets, February
            // included.
            timestamp.Day = static_cast<quarn_uint16>(1 + i % 28);
            timestamp.Hour = static_cast<quarn_uint16>(i % 24);
            timestamp.Minute = static_cast<quarn_uint16>(i % 60);
            timestamp.Second = static_cast<quarn_uint16>((i / 60) % 60);
            // Row 7 gives 7,000,000; the largest value, 999,000,000, still fits in 32 bits.
            timestamp.Fraction = static_cast<quarn_uint32>(i % 1000) * 1000000;
            columns[5].m_values.push_back(Bytes(timestamp));
            columns[6].m_values.push_back(Bytes(guid));
            // Rows 0, 50, 100 and so on, 2,000 in all, have both texts NULL. An empty optional is
            // the NULL, and naming its type in one arm lets the string in the other convert to it.
            const bool null = (0 == i % 50);
            columns[7].m_values.push_back(null ? std::optional<std::string>() : "name " + std::to_string(i));
            columns[8].m_values.push_back(null ? std::optional<std::string>()
                                               : "a somewhat longer text of row " + std::to_string(i));
            // The part after the point is not padded: row 107 gives 107.7 and row 12345 gives
            // 12345.45. It has at most two digits, which fits the scale of 2.
            const std::string number = std::to_string(i) + "." + std::to_string(i % 100);
            columns[9].m_values.push_back(
                Bytes(Quarn::Support::TDWExactNumericType(number.c_str(), static_cast<quarn_int32>(number.size()),
                                                          true)));
        }
        return columns;
    }

    // How one column is bound: m_size is the buffer length in bytes given to SQLBindCol, and Bind
    // also derives the column's space in memory from it.
    struct Target
    {
        SQLSMALLINT m_cType;
        SQLLEN m_size;
    };

    // In the order of MakeColumns. Text sizes count the terminating null: the longest long text is
    // 35 characters, well inside its 64 bytes.
    const Target TARGETS[] = {{SQL_C_SLONG, 4},      {SQL_C_SBIGINT, 8},          {SQL_C_DOUBLE, 8},
                              {SQL_C_FLOAT, 4},      {SQL_C_BIT, 1},              {SQL_C_TYPE_TIMESTAMP, 16},
                              {SQL_C_GUID, 16},      {SQL_C_CHAR, 32},            {SQL_C_CHAR, 64},
                              {SQL_C_CHAR, 24}};

    struct Session
    {
        Session()
        {
            Quarn::DSI::SharedSingletonManager::SetDriverFactory(&QuarnOdbcTest::MakeTestDSIDriver);
            CI::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
            // ODBC wants the version declared before a connection handle is allocated on the
            // environment.
            CI::SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
            CI::SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
            std::u16string input = Wide("DRIVER={Test};Host=h;UID=u;PWD=secret");
            CC::SQLDriverConnectW(m_dbc, nullptr, reinterpret_cast<SQLWCHAR*>(input.data()), SQL_NTS, nullptr, 0,
                                  nullptr, SQL_DRIVER_NOPROMPT);
            CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt);
        }
        ~Session() { CI::SQLFreeHandle(SQL_HANDLE_ENV, m_env); }

        SQLHANDLE m_env = SQL_NULL_HANDLE;
        SQLHANDLE m_dbc = SQL_NULL_HANDLE;
        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };

    /// Binds the ten columns column-wise or row-wise into in_memory.
    void Bind(SQLHANDLE in_stmt, bool in_rowWise, std::vector<char>& io_memory)
    {
        // The size of one row's record: each value is rounded up to 8 bytes and followed by its
        // length indicator, which keeps both aligned. With an 8-byte SQLLEN the ten columns take
        // 192 + 80 = 272 bytes.
        SQLLEN record = 0;
        for (const Target& target : TARGETS)
        {
            record += (target.m_size + 7) / 8 * 8 + static_cast<SQLLEN>(sizeof(SQLLEN));
        }
        // Sized once, before any address is taken: the statement keeps pointers into this memory,
        // so the caller must neither resize nor free it while fetching.
        io_memory.assign(static_cast<size_t>(record) * ROWSET, 0);
        // A nonzero value is the distance in bytes from one row's record to the next;
        // SQL_BIND_BY_COLUMN makes each column an array of its own.
        CS::SQLSetStmtAttrW(in_stmt, SQL_ATTR_ROW_BIND_TYPE,
                            reinterpret_cast<SQLPOINTER>(in_rowWise ? static_cast<SQLULEN>(record) : SQL_BIND_BY_COLUMN),
                            SQL_IS_UINTEGER);
        SQLLEN at = 0;
        SQLUSMALLINT column = 0;
        for (const Target& target : TARGETS)
        {
            char* data = io_memory.data() + at;
            const SQLLEN element = (target.m_size + 7) / 8 * 8;
            // Row-wise, the first column has its value at 0 and its length at 8, and the second
            // column starts at 16. Column-wise, the first column's lengths start at 8,000 and the
            // second column at 16,000. There the driver steps through the integers by 4 bytes, so
            // the rounding is left as spare room at the end of the array.
            SQLLEN* length = reinterpret_cast<SQLLEN*>(io_memory.data() + at + (in_rowWise ? element : element * ROWSET));
            at += in_rowWise ? element + static_cast<SQLLEN>(sizeof(SQLLEN))
                             : (element + static_cast<SQLLEN>(sizeof(SQLLEN))) * static_cast<SQLLEN>(ROWSET);
            CD::SQLBindCol(in_stmt, ++column, target.m_cType, data, target.m_size, length);
        }
    }

    void BM_FetchTenColumns(benchmark::State& io_state)
    {
        const bool rowWise = (0 != io_state.range(0));
        const bool blocks = (0 != io_state.range(1));
        Session session;
        // Building the rows is slow, so it happens before the timed loop, and each iteration reads
        // the same ones.
        QuarnOdbcTest::StoreConfig().m_typed.m_columns = MakeColumns();
        std::vector<char> memory;
        std::vector<SQLUSMALLINT> status(ROWSET);
        SQLULEN fetched = 0;
        // The number itself travels in the pointer argument, whereas the status and count
        // attributes below take real addresses that SQLFetch writes to on each call.
        CS::SQLSetStmtAttrW(session.m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(ROWSET),
                            SQL_IS_UINTEGER);
        CS::SQLSetStmtAttrW(session.m_stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
        CS::SQLSetStmtAttrW(session.m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        Bind(session.m_stmt, rowWise, memory);
        // The statement text is what selects the path in the data store.
        std::u16string text = Wide(blocks ? "TYPED" : "TYPED NOBLOCKS");
        size_t rows = 0;
        for (auto _ : io_state)
        {
            CS::SQLExecDirectW(session.m_stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
            // Ends on the first call that does not succeed, be it the end of the rows or an error;
            // the row count checked after the loop tells them apart.
            while (SQL_SUCCEEDED(CS::SQLFetch(session.m_stmt)))
            {
                rows += fetched;
            }
            // The statement can't be executed again while its cursor is open. The bindings and
            // attributes stay in place for the next iteration.
            CS::SQLCloseCursor(session.m_stmt);
        }
        // Three iterations must give 300,000 rows. A failed execute shows up here too, as rows
        // that are missing.
        if (rows != ROWS * static_cast<size_t>(io_state.iterations()))
        {
            io_state.SkipWithError("not every row was fetched");
        }
        // A rate inverted is time per row: 300,000 rows in 0.06 s of process CPU give 0.2
        // microseconds.
        io_state.counters["cpu_per_row"] =
            benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        io_state.SetLabel(std::string(rowWise ? "row-wise" : "column-wise") + (blocks ? ", blocks" : ", per row"));
    }

    // Four cases; the first list is range(0), the second range(1).
    BENCHMARK(BM_FetchTenColumns)
        ->ArgsProduct({{0, 1}, {0, 1}})
        ->ArgNames({"row_wise", "blocks"})
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond);
}
