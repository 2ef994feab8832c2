// The reads the driver benchmarks share over the benchmark table: the cass_*
// reader's full read, page after page; one row through SQLGetData on every
// column; the bound buffers of a rowset; and the CPU time of the process.
#pragma once

#include "DriverBenchTable.h"

#include <cass.h>
#include <sql.h>
#include <sqlext.h>

#include <ctime>
#include <string>
#include <vector>

namespace DriverBenchReads {

// The CPU seconds of the whole process (the client library's threads too).
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Every value of one row of the table through its typed getter; a sum of them.
inline cass_int64_t ReadRow(const CassRow* row) {
  cass_int32_t i32;
  cass_int64_t i64;
  cass_double_t d;
  cass_float_t fl;
  cass_bool_t b;
  CassUuid u;
  const char* text;
  size_t len;
  cass_int64_t sum = 0;
  cass_value_get_int32(cass_row_get_column(row, 0), &i32);
  cass_value_get_int64(cass_row_get_column(row, 1), &i64);
  sum += i32 + i64;
  cass_value_get_int32(cass_row_get_column(row, 2), &i32);
  cass_value_get_string(cass_row_get_column(row, 3), &text, &len);
  sum += static_cast<cass_int64_t>(len);
  cass_value_get_double(cass_row_get_column(row, 4), &d);
  cass_value_get_bool(cass_row_get_column(row, 5), &b);
  cass_value_get_int64(cass_row_get_column(row, 6), &i64);
  cass_value_get_uuid(cass_row_get_column(row, 7), &u);
  cass_value_get_float(cass_row_get_column(row, 8), &fl);
  cass_value_get_string(cass_row_get_column(row, 9), &text, &len);
  return sum + i32 + b + static_cast<cass_int64_t>(d + fl) + static_cast<cass_int64_t>(u.time_and_version);
}

// Every row of the query in pages of the driver's size, each through
// in_read (ReadRow by default, over the table); the rows read, or -1 when a
// page fails.
template <typename Read = cass_int64_t (*)(const CassRow*)>
inline long long PlainRead(CassSession* s, cass_int64_t& io_sum, const std::string& in_select = DriverBenchTable::Select(),
                           Read in_read = ReadRow) {
  CassStatement* st = cass_statement_new(in_select.c_str(), 0);
  cass_statement_set_paging_size(st, DriverBenchTable::kPageSize);
  long long rows = 0;
  bool more = true;
  while (more) {
    CassFuture* f = cass_session_execute(s, st);
    const CassResult* r = cass_future_get_result(f);
    cass_future_free(f);
    if (!r) {
      cass_statement_free(st);
      return -1;
    }
    CassIterator* it = cass_iterator_from_result(r);
    while (cass_iterator_next(it)) {
      io_sum += in_read(cass_iterator_get_row(it));
      ++rows;
    }
    cass_iterator_free(it);
    more = cass_result_has_more_pages(r);
    if (more) cass_statement_set_paging_state(st, r);
    cass_result_free(r);
  }
  cass_statement_free(st);
  return rows;
}

// Every column of the fetched row through SQLGetData, as an application
// that reads row by row does; a sum of the values.
inline long long GetDataRow(SQLHSTMT stmt) {
  SQLINTEGER i32;
  SQLBIGINT i64;
  SQLDOUBLE d;
  SQLREAL fl;
  SQLCHAR b, text[128];
  SQL_TIMESTAMP_STRUCT ts;
  SQLGUID guid;
  SQLLEN ind;
  long long sum = 0;
  SQLGetData(stmt, 1, SQL_C_SLONG, &i32, 0, &ind);
  SQLGetData(stmt, 2, SQL_C_SBIGINT, &i64, 0, &ind);
  sum += i32 + i64;
  SQLGetData(stmt, 3, SQL_C_SLONG, &i32, 0, &ind);
  SQLGetData(stmt, 4, SQL_C_CHAR, text, sizeof(text), &ind);
  sum += ind;
  SQLGetData(stmt, 5, SQL_C_DOUBLE, &d, 0, &ind);
  SQLGetData(stmt, 6, SQL_C_BIT, &b, 0, &ind);
  SQLGetData(stmt, 7, SQL_C_TYPE_TIMESTAMP, &ts, 0, &ind);
  SQLGetData(stmt, 8, SQL_C_GUID, &guid, 0, &ind);
  SQLGetData(stmt, 9, SQL_C_FLOAT, &fl, 0, &ind);
  SQLGetData(stmt, 10, SQL_C_CHAR, text, sizeof(text), &ind);
  return sum + i32 + b + static_cast<long long>(d + fl) + ts.second + guid.Data1 + ind;
}

// The first diagnostic of a handle as "STATE message".
inline std::string DiagnosticOf(SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {0}, message[512] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof(message), &length);
  return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
}

// The query on a statement of its own, every value of every row through
// SQLGetData (GetDataRow); the rows read, or -1 with the diagnostic.
inline long long GetDataReadAll(SQLHDBC dbc, std::string query, long long& io_sum, std::string& out_error) {
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  long long rows = 0;
  SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS);
  if (SQL_SUCCEEDED(rc)) {
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
      io_sum += GetDataRow(stmt);
      ++rows;
    }
  }
  if (rc != SQL_NO_DATA) {
    out_error = DiagnosticOf(SQL_HANDLE_STMT, stmt);
    rows = -1;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return rows;
}

// The bound buffers of one rowset, column-wise.
struct Rowset {
  explicit Rowset(SQLULEN size)
      : size(size), id(size), c2(size), c1(size), c4(size), c5(size), c3(size * 64), c9(size * 64), c6(size),
        c7(size), c8(size), ind(size * 10) {}

  // The rowset size, the rows-fetched count and every column bound.
  void Bind(SQLHSTMT stmt, SQLULEN* out_fetched) {
    const SQLULEN n = size;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(n), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, out_fetched, 0);
    SQLBindCol(stmt, 1, SQL_C_SLONG, id.data(), 0, &ind[0 * n]);
    SQLBindCol(stmt, 2, SQL_C_SBIGINT, c1.data(), 0, &ind[1 * n]);
    SQLBindCol(stmt, 3, SQL_C_SLONG, c2.data(), 0, &ind[2 * n]);
    SQLBindCol(stmt, 4, SQL_C_CHAR, c3.data(), 64, &ind[3 * n]);
    SQLBindCol(stmt, 5, SQL_C_DOUBLE, c4.data(), 0, &ind[4 * n]);
    SQLBindCol(stmt, 6, SQL_C_BIT, c5.data(), 0, &ind[5 * n]);
    SQLBindCol(stmt, 7, SQL_C_TYPE_TIMESTAMP, c6.data(), 0, &ind[6 * n]);
    SQLBindCol(stmt, 8, SQL_C_GUID, c7.data(), 0, &ind[7 * n]);
    SQLBindCol(stmt, 9, SQL_C_FLOAT, c8.data(), 0, &ind[8 * n]);
    SQLBindCol(stmt, 10, SQL_C_CHAR, c9.data(), 64, &ind[9 * n]);
  }

  // A sum over the first rows of the rowset, so that they are read.
  long long Sum(SQLULEN in_rows) const {
    long long sum = 0;
    for (SQLULEN i = 0; i < in_rows; ++i) sum += id[i] + c1[i] + c5[i];
    return sum;
  }

  SQLULEN size;
  std::vector<SQLINTEGER> id, c2;
  std::vector<SQLBIGINT> c1;
  std::vector<SQLDOUBLE> c4;
  std::vector<SQLCHAR> c5, c3, c9;
  std::vector<SQL_TIMESTAMP_STRUCT> c6;
  std::vector<SQLGUID> c7;
  std::vector<SQLREAL> c8;
  std::vector<SQLLEN> ind;
};

}  // namespace DriverBenchReads
