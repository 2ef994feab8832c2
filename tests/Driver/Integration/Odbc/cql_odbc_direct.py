"""The few ODBC calls through unixODBC's libodbc that pyodbc does not make
itself: SQLPrepare and SQLExecute apart (pyodbc prepares only statements with
parameters), for the tests of CQL mode; asynchronous execution and the
return codes and warnings of the catalog functions, for the fault tests."""
import ctypes

SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3 = 200, 3
SQL_DRIVER_NOPROMPT, SQL_NTS, SQL_C_CHAR = 0, -3, 1
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA = 0, 1, 100
SQL_ERROR, SQL_STILL_EXECUTING = -1, 2
SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_ASYNC_ENABLE = 0, 4


class OdbcError(Exception):
    def __init__(self, call, state, message):
        super().__init__(f"{call}: [{state}] {message}")
        self.state = state


class Direct:
    """One connection and one statement handle; every failed call raises
    OdbcError with the first diagnostic record's SQLSTATE."""

    def __init__(self, connection_string, odbc_version=SQL_OV_ODBC3):
        self.odbc = ctypes.CDLL("libodbc.so.2")
        self.env, self.dbc, self.stmt = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
        self._check("SQLAllocHandle", SQL_HANDLE_ENV, None,
                    self.odbc.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(self.env)))
        self.odbc.SQLSetEnvAttr(self.env, SQL_ATTR_ODBC_VERSION, ctypes.c_void_p(odbc_version), 0)
        self.odbc.SQLAllocHandle(SQL_HANDLE_DBC, self.env, ctypes.byref(self.dbc))
        out = ctypes.create_string_buffer(1024)
        length = ctypes.c_short()
        self._check("SQLDriverConnect", SQL_HANDLE_DBC, self.dbc, self.odbc.SQLDriverConnect(
            self.dbc, None, connection_string.encode(), SQL_NTS, out, 1024, ctypes.byref(length),
            SQL_DRIVER_NOPROMPT))
        self.odbc.SQLAllocHandle(SQL_HANDLE_STMT, self.dbc, ctypes.byref(self.stmt))

    def _check(self, call, handle_type, handle, rc):
        if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA):
            return rc
        state = ctypes.create_string_buffer(6)
        native = ctypes.c_int()
        message = ctypes.create_string_buffer(1024)
        length = ctypes.c_short()
        self.odbc.SQLGetDiagRec(handle_type, handle, 1, state, ctypes.byref(native), message, 1024,
                                ctypes.byref(length))
        raise OdbcError(call, state.value.decode(), message.value.decode(errors="replace"))

    def first_state(self):
        """The SQLSTATE of the statement's first diagnostic record, or None."""
        state = ctypes.create_string_buffer(6)
        native = ctypes.c_int()
        message = ctypes.create_string_buffer(1024)
        length = ctypes.c_short()
        rc = self.odbc.SQLGetDiagRec(SQL_HANDLE_STMT, self.stmt, 1, state, ctypes.byref(native), message, 1024,
                                     ctypes.byref(length))
        return state.value.decode() if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) else None

    def records(self):
        """Every diagnostic record of the statement: (SQLSTATE, native code, message)."""
        found = []
        state = ctypes.create_string_buffer(6)
        native = ctypes.c_int()
        message = ctypes.create_string_buffer(1024)
        length = ctypes.c_short()
        while self.odbc.SQLGetDiagRec(SQL_HANDLE_STMT, self.stmt, len(found) + 1, state, ctypes.byref(native), message,
                                      1024, ctypes.byref(length)) in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            found.append((state.value.decode(), native.value, message.value.decode(errors="replace")))
        return found

    def execute_rc(self):
        return self.odbc.SQLExecute(self.stmt)

    def set_attribute(self, attribute, value):
        self._stmt("SQLSetStmtAttr", self.odbc.SQLSetStmtAttr(self.stmt, attribute, ctypes.c_void_p(value), 0))

    def exec_direct_rc(self, text):
        """SQLExecDirect's own return code (SQL_STILL_EXECUTING included)."""
        return self.odbc.SQLExecDirect(self.stmt, text.encode(), SQL_NTS)

    def cancel(self):
        return self.odbc.SQLCancel(self.stmt)

    def tables_rc(self, schema):
        """SQLTables of every table of a schema: its return code."""
        return self.odbc.SQLTables(self.stmt, None, 0, schema.encode(), SQL_NTS, None, 0, None, 0)

    def columns_rc(self, schema, table):
        return self.odbc.SQLColumns(self.stmt, None, 0, schema.encode(), SQL_NTS, table.encode(), SQL_NTS, None, 0)

    def catalog_rc(self, function, *arguments):
        """Any catalog function's return code; its arguments in its own
        order: a text or None (a null name) for each name, an int for each
        number (SQLStatistics' Unique, SQLSpecialColumns' IdentifierType)."""
        values = []
        for argument in arguments:
            if isinstance(argument, int):
                values.append(ctypes.c_ushort(argument))
            elif argument is None:
                values += [None, ctypes.c_short(0)]
            else:
                values += [argument.encode(), ctypes.c_short(SQL_NTS)]
        return getattr(self.odbc, function)(self.stmt, *values)

    def column_count(self):
        count = ctypes.c_short()
        self._stmt("SQLNumResultCols", self.odbc.SQLNumResultCols(self.stmt, ctypes.byref(count)))
        return count.value

    def _stmt(self, call, rc):
        return self._check(call, SQL_HANDLE_STMT, self.stmt, rc)

    def prepare(self, text):
        self._stmt("SQLPrepare", self.odbc.SQLPrepare(self.stmt, text.encode(), SQL_NTS))

    def execute(self):
        self._stmt("SQLExecute", self.odbc.SQLExecute(self.stmt))

    def exec_direct(self, text):
        self._stmt("SQLExecDirect", self.odbc.SQLExecDirect(self.stmt, text.encode(), SQL_NTS))

    def close_cursor(self):
        self.odbc.SQLFreeStmt(self.stmt, 0)  # SQL_CLOSE: no error when no cursor is open

    def fetch_all(self, columns=1):
        """Every remaining row as a tuple of texts (None for NULL)."""
        rows = []
        buffer = ctypes.create_string_buffer(4096)
        indicator = ctypes.c_long()
        while self._stmt("SQLFetch", self.odbc.SQLFetch(self.stmt)) != SQL_NO_DATA:
            row = []
            for column in range(1, columns + 1):
                self._stmt("SQLGetData", self.odbc.SQLGetData(self.stmt, column, SQL_C_CHAR, buffer, 4096,
                                                              ctypes.byref(indicator)))
                row.append(None if indicator.value < 0 else buffer.value.decode())
            rows.append(tuple(row))
        return rows

    def close(self):
        self.odbc.SQLFreeHandle(SQL_HANDLE_STMT, self.stmt)
        self.odbc.SQLDisconnect(self.dbc)
        self.odbc.SQLFreeHandle(SQL_HANDLE_DBC, self.dbc)
        self.odbc.SQLFreeHandle(SQL_HANDLE_ENV, self.env)
