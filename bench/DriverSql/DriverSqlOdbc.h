// The unixODBC connection the driver's SQL benchmarks run through (the
// connection string of QUARN_BENCH_CONNECT, a query mode and any further
// settings), and the first diagnostic of a statement as text.
#pragma once

#include "DriverBenchTable.h"

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace DriverSqlOdbc {

struct Odbc {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;

  // in_connect replaces QUARN_BENCH_CONNECT when given (another build of
  // the driver, for instance).
  explicit Odbc(int mode, const std::string& settings = "", const std::string& in_connect = "") {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string text = (in_connect.empty() ? DriverBenchTable::Env("QUARN_BENCH_CONNECT", "DSN=QuarnCassDSN") : in_connect) +
                       ";QueryMode=" + std::to_string(mode) + settings;
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    connected = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                               sizeof(out), &outLength, SQL_DRIVER_NOPROMPT));
  }
  ~Odbc() {
    if (connected) SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

inline std::string Diagnostic(SQLHSTMT stmt) {
  SQLCHAR state[6] = {0}, message[512] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof(message), &length);
  return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(message);
}

}  // namespace DriverSqlOdbc
