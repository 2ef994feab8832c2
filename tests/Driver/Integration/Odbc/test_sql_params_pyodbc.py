"""SQL text with parameter markers through unixODBC in the SQL query mode
(QueryMode=0) and the default mode (2), each execution checked against the
rows of the same question with the values written in (CQL mode, or the
same mode with literals).

Through libodbc directly the values are bound with SQL_C_DEFAULT (their
bytes in the SQL type's own layout) and with every integer C type: filters,
IN lists, a CAST in the select list, TOP, a character value against an
integer key, text outside the basic plane, NULL, the same prepared
statement run with different values, an array of three parameter sets with
a status per set, and the integer columns of the fixture table against every
integer C type.  A value out of the column's range gives 22003, text over the
column size 22001.  Data at execution with SQLPutData, a marker without a
value (07002) and SQLDescribeParam with and without automatic population
are checked too.  pyodbc binds C types of its own: its execute and
executemany give the rows CQL mode gives, floats included.  C FLOAT and C
DOUBLE values bound as floating, integer and text parameters: a dropped
fraction warns 01S07, a NaN into an integer gives 22003.  pyodbc's bools
(C BIT) and UUIDs (C GUID) find the rows that hold them; a C BIT byte of 2
gives 22003.  pyodbc's dates, times and datetimes (C DATE, C TIME and the old
C TIMESTAMP code) find the rows of the literals, microseconds included.
Floats, integers beyond 32 bits and Decimals against the int key find what
their literals find (nothing for 2.5 or 2^40).  executemany writes rows with
fast_executemany off and on, read back in CQL mode value by value, and an
INSERT of more decimal places than the column holds warns 01S07.  A text
marker beside text in a UNION, bound as CHAR, VARCHAR and WVARCHAR, answers
what the literal answers."""

import ctypes
import datetime
import decimal
import os
import sys
import uuid

import pyodbc

CUSTOMERS = "quarn_demo.customers"
ALL_TYPES = "quarn_fixture.all_types"
KEY_FILTER = f"SELECT name FROM {CUSTOMERS} WHERE customer_id = ?"


def connection_string(mode):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={mode}"


def cql_rows(cursor, text):
    cursor.execute(text)
    return [tuple(str(v) for v in row) for row in cursor.fetchall()]


SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NEED_DATA, SQL_NO_DATA = 0, 1, 99, 100
SQL_NTS, SQL_NULL_DATA, SQL_DATA_AT_EXEC, SQL_PARAM_INPUT = -3, -1, -2, 1
SQL_C_CHAR, SQL_C_DEFAULT = 1, 99
SQL_INTEGER, SQL_BIGINT, SQL_VARCHAR, SQL_WVARCHAR = 4, -5, 12, -9
SQL_CHAR = 1
SQL_SMALLINT, SQL_TINYINT = 5, -6
SQL_ATTR_PARAMSET_SIZE, SQL_ATTR_PARAM_STATUS_PTR, SQL_ATTR_PARAMS_PROCESSED_PTR = 22, 20, 21
SQL_ATTR_ENABLE_AUTO_IPD = 15
SQL_PARAM_SUCCESS = 0
SQL_CLOSE, SQL_RESET_PARAMS = 0, 3
SQLLEN = ctypes.c_ssize_t
SQLULEN = ctypes.c_size_t


class Odbc:
    """One connection and statement handle through libodbc; a failed call
    raises RuntimeError with its SQLSTATE.  Bound values stay referenced
    until the statement's parameters are reset."""

    def __init__(self, text):
        lib = ctypes.CDLL("libodbc.so.2")
        self.lib = lib
        lib.SQLBindParameter.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_short,
                                         ctypes.c_short, SQLULEN, ctypes.c_short, ctypes.c_void_p, SQLLEN,
                                         ctypes.POINTER(SQLLEN)]
        lib.SQLBindCol.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, SQLLEN,
                                   ctypes.POINTER(SQLLEN)]
        lib.SQLSetStmtAttr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        lib.SQLPutData.argtypes = [ctypes.c_void_p, ctypes.c_void_p, SQLLEN]
        lib.SQLParamData.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p)]
        lib.SQLDescribeParam.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.POINTER(ctypes.c_short),
                                         ctypes.POINTER(SQLULEN), ctypes.POINTER(ctypes.c_short),
                                         ctypes.POINTER(ctypes.c_short)]
        lib.SQLNumResultCols.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short)]
        lib.SQLPrepare.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        for name in ("SQLExecute", "SQLFetch", "SQLMoreResults"):
            getattr(lib, name).argtypes = [ctypes.c_void_p]
        lib.SQLFreeStmt.argtypes = [ctypes.c_void_p, ctypes.c_ushort]
        self.env, self.dbc, self.stmt = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
        lib.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(self.env))
        lib.SQLSetEnvAttr(self.env, 200, ctypes.c_void_p(3), 0)
        lib.SQLAllocHandle(SQL_HANDLE_DBC, self.env, ctypes.byref(self.dbc))
        out = ctypes.create_string_buffer(1024)
        length = ctypes.c_short()
        self.check("SQLDriverConnect", SQL_HANDLE_DBC, self.dbc, lib.SQLDriverConnect(
            self.dbc, None, text.encode(), SQL_NTS, out, 1024, ctypes.byref(length), 0))
        lib.SQLAllocHandle(SQL_HANDLE_STMT, self.dbc, ctypes.byref(self.stmt))
        self.kept = []

    def state(self, handle_type, handle):
        state = ctypes.create_string_buffer(6)
        native = ctypes.c_int()
        message = ctypes.create_string_buffer(1024)
        length = ctypes.c_short()
        self.lib.SQLGetDiagRec(handle_type, handle, 1, state, ctypes.byref(native), message, 1024,
                               ctypes.byref(length))
        return state.value.decode(), message.value.decode(errors="replace")

    def check(self, call, handle_type, handle, rc):
        if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_NEED_DATA):
            return rc
        raise RuntimeError(f"{call} returned {rc}: {self.state(handle_type, handle)}")

    def call(self, name, *args):
        return self.check(name, SQL_HANDLE_STMT, self.stmt, getattr(self.lib, name)(self.stmt, *args))

    def prepare(self, text):
        self.lib.SQLFreeStmt(self.stmt, SQL_CLOSE)
        self.lib.SQLFreeStmt(self.stmt, SQL_RESET_PARAMS)
        self.kept = []
        self.call("SQLPrepare", text.encode(), SQL_NTS)

    def bind(self, number, value, sql_type=None):
        """Binds the value with SQL_C_DEFAULT: an int as SQL_INTEGER (or
        SQL_BIGINT), a str as SQL_VARCHAR in UTF-8 (or SQL_WVARCHAR in
        UTF-16), None as a NULL."""
        if sql_type is None:
            sql_type = SQL_VARCHAR if isinstance(value, str) else SQL_INTEGER
        if value is None:
            buffer, indicator = ctypes.c_int(0), SQLLEN(SQL_NULL_DATA)
            self.bind_c(number, SQL_C_DEFAULT, sql_type, buffer, 1, 0, indicator)
        elif isinstance(value, str):
            data = value.encode("utf-16-le" if sql_type == SQL_WVARCHAR else "utf-8")
            buffer = ctypes.create_string_buffer(data, len(data) + 2)
            self.bind_c(number, SQL_C_DEFAULT, sql_type, buffer, max(len(value), 1), len(data), SQLLEN(len(data)))
        else:
            buffer = ctypes.c_int64(value) if sql_type == SQL_BIGINT else ctypes.c_int32(value)
            self.bind_c(number, SQL_C_DEFAULT, sql_type, buffer, 1, 0, SQLLEN(ctypes.sizeof(buffer)))

    def bind_c(self, number, c_type, sql_type, buffer, column_size, buffer_length, indicator):
        """Binds a ctypes value as the C type, kept until the parameters are reset."""
        self.kept += [buffer, indicator]
        self.call("SQLBindParameter", number, SQL_PARAM_INPUT, c_type, sql_type, column_size, 0,
                  ctypes.cast(ctypes.byref(buffer), ctypes.c_void_p), buffer_length, ctypes.byref(indicator))

    def results(self, width=256):
        """The rows of every result set (all columns as text), until SQLMoreResults ends."""
        results = []
        while True:
            count = ctypes.c_short()
            self.call("SQLNumResultCols", ctypes.byref(count))
            buffers = [ctypes.create_string_buffer(width) for _ in range(count.value)]
            indicators = [SQLLEN() for _ in range(count.value)]
            for i, (buffer, indicator) in enumerate(zip(buffers, indicators)):
                self.call("SQLBindCol", i + 1, SQL_C_CHAR, ctypes.cast(buffer, ctypes.c_void_p), width,
                          ctypes.byref(indicator))
            rows = []
            while self.call("SQLFetch") != SQL_NO_DATA:
                rows.append(tuple(None if i.value == SQL_NULL_DATA else b.value.decode()
                                  for b, i in zip(buffers, indicators)))
            results.append(rows)
            self.lib.SQLFreeStmt(self.stmt, 2)  # SQL_UNBIND
            if self.call("SQLMoreResults") == SQL_NO_DATA:
                break
        self.lib.SQLFreeStmt(self.stmt, SQL_CLOSE)
        return results

    def run(self, text, values):
        self.prepare(text)
        for number, value in enumerate(values, 1):
            self.bind(number, *value) if isinstance(value, tuple) else self.bind(number, value)
        self.call("SQLExecute")
        (rows,) = self.results()
        return rows

    def close(self):
        self.lib.SQLFreeHandle(SQL_HANDLE_STMT, self.stmt)
        self.lib.SQLDisconnect(self.dbc)
        self.lib.SQLFreeHandle(SQL_HANDLE_DBC, self.dbc)
        self.lib.SQLFreeHandle(SQL_HANDLE_ENV, self.env)


# (what, SQL with markers, its values, CQL asking the same, whether the order
# is free); a constant column CQL cannot select is added to each CQL row
CASES = (
    ("the key filter", KEY_FILTER, (3,), f"SELECT name FROM {CUSTOMERS} WHERE customer_id = 3", False),
    ("LIKE", f"SELECT customer_id, name FROM {CUSTOMERS} WHERE name LIKE ?", ("G%",),
     f"SELECT customer_id, name FROM {CUSTOMERS} WHERE customer_id = 3", True),
    ("a text column", f"SELECT customer_id FROM {CUSTOMERS} WHERE email = ?", ("ada@example.com",),
     f"SELECT customer_id FROM {CUSTOMERS} WHERE customer_id = 1", True),
    ("IN over two markers", f"SELECT customer_id, email FROM {CUSTOMERS} WHERE customer_id IN (?, ?)", (2, 5),
     f"SELECT customer_id, email FROM {CUSTOMERS} WHERE customer_id IN (2, 5)", True),
    ("a range", f"SELECT customer_id FROM {CUSTOMERS} WHERE customer_id >= ? AND customer_id < ?", (2, 4),
     f"SELECT customer_id FROM {CUSTOMERS} WHERE customer_id IN (2, 3)", True),
    ("a CAST in the select list",
     f"SELECT customer_id, CAST(? AS VARCHAR(10)) FROM {CUSTOMERS} WHERE customer_id = 4", ("tag",),
     f"SELECT customer_id FROM {CUSTOMERS} WHERE customer_id = 4", False, "tag"),
    ("a character value against the integer key", KEY_FILTER, ("2",),
     f"SELECT name FROM {CUSTOMERS} WHERE customer_id = 2", False),
    ("non-ASCII text", f"SELECT customer_id FROM {CUSTOMERS} WHERE name = ?", ("山田 花子",),
     f"SELECT customer_id FROM {CUSTOMERS} WHERE customer_id = 4", False),
    ("IN over three markers", f"SELECT customer_id, name FROM {CUSTOMERS} WHERE customer_id IN (?, ?, ?)", (1, 3, 5),
     f"SELECT customer_id, name FROM {CUSTOMERS} WHERE customer_id IN (1, 3, 5)", True),
    ("text outside the basic plane", f"SELECT id FROM {ALL_TYPES} WHERE c_text = ?", ("😀 𝄞 𠜎",),
     f"SELECT id FROM {ALL_TYPES} WHERE id = 3", False),
    ("a wide value outside the basic plane", f"SELECT id FROM {ALL_TYPES} WHERE c_varchar = ?",
     (("👍🏽", SQL_WVARCHAR),), f"SELECT id FROM {ALL_TYPES} WHERE id = 3", False),
)


class Tally:
    """How many questions ran and were compared."""

    def __init__(self):
        self.compared = 0

    def failed(self, mode, what, error, failures):
        failures.append(f"mode {mode}: {what}: {error}")


def check_values(mode, cql, failures, tally):
    odbc = Odbc(connection_string(mode))
    try:
        for what, text, values, question, unordered, *constant in CASES:
            expected = [row + tuple(constant) for row in cql_rows(cql, question)]
            try:
                got = odbc.run(text, values)
                tally.compared += 1
            except RuntimeError as error:
                tally.failed(mode, what, error, failures)
                continue
            if unordered:
                got, expected = sorted(got), sorted(expected)
            if got != expected or not expected:
                failures.append(f"mode {mode}: {what}: {got} where CQL gives {expected}")

        # TOP takes its count from a marker.
        for count in (2, 4):
            try:
                got = odbc.run(f"SELECT TOP ? customer_id FROM {CUSTOMERS}", ((count, SQL_BIGINT),))
                tally.compared += 1
                if len(got) != count:
                    failures.append(f"mode {mode}: TOP ? with {count}: {len(got)} rows")
            except RuntimeError as error:
                tally.failed(mode, "TOP ?", error, failures)

        # NULL matches nothing; an OR keeps its other branch.
        try:
            if odbc.run(KEY_FILTER, (None,)):
                failures.append(f"mode {mode}: a NULL key matched rows")
            got = odbc.run(f"SELECT customer_id FROM {CUSTOMERS} WHERE name = ? OR customer_id = ?",
                           ((None, SQL_VARCHAR), 2))
            tally.compared += 1
            if got != [("2",)]:
                failures.append(f"mode {mode}: NULL OR key: {got}")
        except RuntimeError as error:
            tally.failed(mode, "NULL values", error, failures)

        # One prepared statement, executed again with new values in the same
        # buffer: the rows follow the values.
        odbc.prepare(KEY_FILTER)
        key = ctypes.c_int32(0)
        indicator = SQLLEN(4)
        odbc.call("SQLBindParameter", 1, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_INTEGER, 0, 0,
                  ctypes.cast(ctypes.byref(key), ctypes.c_void_p), 0, ctypes.byref(indicator))
        for value in (1, 5, 1):
            key.value = value
            try:
                odbc.call("SQLExecute")
            except RuntimeError as error:
                tally.failed(mode, f"executed again with {value}", error, failures)
                continue
            tally.compared += 1
            got = odbc.results()
            want = [cql_rows(cql, f"SELECT name FROM {CUSTOMERS} WHERE customer_id = {value}")]
            if got != want:
                failures.append(f"mode {mode}: executed again with {value}: {got}, not {want}")
    except RuntimeError as error:
        failures.append(f"mode {mode}: {error}")
    finally:
        odbc.close()


def check_sets_and_pieces(mode, cql, failures, tally):
    odbc = Odbc(connection_string(mode))
    names = {key: cql_rows(cql, f"SELECT name FROM {CUSTOMERS} WHERE customer_id = {key}") for key in (1, 3, 4)}
    # Three parameter sets at once, with a status per set.
    try:
        odbc.prepare(KEY_FILTER)
        keys = (ctypes.c_int32 * 3)(1, 99, 3)
        indicators = (SQLLEN * 3)(4, 4, 4)
        statuses = (ctypes.c_ushort * 3)(9, 9, 9)
        processed = SQLULEN()
        odbc.call("SQLSetStmtAttr", SQL_ATTR_PARAMSET_SIZE, ctypes.c_void_p(3), 0)
        odbc.call("SQLSetStmtAttr", SQL_ATTR_PARAM_STATUS_PTR, ctypes.cast(statuses, ctypes.c_void_p), 0)
        odbc.call("SQLSetStmtAttr", SQL_ATTR_PARAMS_PROCESSED_PTR,
                  ctypes.cast(ctypes.byref(processed), ctypes.c_void_p), 0)
        odbc.call("SQLBindParameter", 1, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_INTEGER, 0, 0,
                  ctypes.cast(keys, ctypes.c_void_p), 4, indicators)
        try:
            odbc.call("SQLExecute")
            tally.compared += 1
            got = odbc.results()
            if got != [names[1], [], names[3]]:
                failures.append(f"mode {mode}: three sets: {got}")
            if list(statuses) != [SQL_PARAM_SUCCESS] * 3 or processed.value != 3:
                failures.append(f"mode {mode}: three sets: statuses {list(statuses)}, {processed.value} processed")
        except RuntimeError as error:
            tally.failed(mode, "three sets", error, failures)
        odbc.call("SQLSetStmtAttr", SQL_ATTR_PARAMSET_SIZE, ctypes.c_void_p(1), 0)
        odbc.call("SQLSetStmtAttr", SQL_ATTR_PARAM_STATUS_PTR, None, 0)
        odbc.call("SQLSetStmtAttr", SQL_ATTR_PARAMS_PROCESSED_PTR, None, 0)
    except RuntimeError as error:
        failures.append(f"mode {mode}: three sets: {error}")

    # Data at execution: the name arrives in two pieces.
    try:
        odbc.prepare(f"SELECT customer_id FROM {CUSTOMERS} WHERE name = ?")
        indicator = SQLLEN(SQL_DATA_AT_EXEC)
        odbc.call("SQLBindParameter", 1, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_VARCHAR, 100, 0,
                  ctypes.c_void_p(1), 0, ctypes.byref(indicator))
        rc = odbc.call("SQLExecute")
        token = ctypes.c_void_p()
        if rc != SQL_NEED_DATA:
            failures.append(f"mode {mode}: data at execution: SQLExecute returned {rc}, not SQL_NEED_DATA")
        else:
            odbc.call("SQLParamData", ctypes.byref(token))
            for piece in (b"Grace", b" Hopper"):
                odbc.call("SQLPutData", ctypes.c_char_p(piece), len(piece))
            odbc.call("SQLParamData", ctypes.byref(token))
            got = odbc.results()
            tally.compared += 1
            if got != [[("3",)]]:
                failures.append(f"mode {mode}: data at execution: {got}")
    except RuntimeError as error:
        failures.append(f"mode {mode}: data at execution: {error}")

    # A marker without a value is refused, and the statement runs once it has one.
    try:
        odbc.prepare(KEY_FILTER)
        try:
            odbc.call("SQLExecute")
            failures.append(f"mode {mode}: a marker without a value ran")
        except RuntimeError as error:
            if "07002" not in str(error):
                failures.append(f"mode {mode}: a marker without a value: {error}, not 07002")
        odbc.bind(1, 4)
        try:
            odbc.call("SQLExecute")
            tally.compared += 1
            got = odbc.results()
            if got != [names[4]]:
                failures.append(f"mode {mode}: after binding: {got}")
        except RuntimeError as error:
            tally.failed(mode, "after binding", error, failures)
    except RuntimeError as error:
        failures.append(f"mode {mode}: unbound marker: {error}")
    finally:
        odbc.close()


# The integer C types with their ctypes value types and ranges.
INTEGER_C_TYPES = (
    ("SQL_C_STINYINT", -26, ctypes.c_int8), ("SQL_C_UTINYINT", -28, ctypes.c_uint8),
    ("SQL_C_TINYINT", -6, ctypes.c_int8), ("SQL_C_SSHORT", -15, ctypes.c_int16),
    ("SQL_C_USHORT", -17, ctypes.c_uint16), ("SQL_C_SHORT", 5, ctypes.c_int16),
    ("SQL_C_SLONG", -16, ctypes.c_int32), ("SQL_C_ULONG", -18, ctypes.c_uint32),
    ("SQL_C_LONG", 4, ctypes.c_int32), ("SQL_C_SBIGINT", -25, ctypes.c_int64),
    ("SQL_C_UBIGINT", -27, ctypes.c_uint64),
)
SQL_C_CHAR_CODE, SQL_C_SBIGINT_CODE, SQL_C_SLONG_CODE = 1, -25, -16


def c_range(value_type):
    bits = 8 * ctypes.sizeof(value_type)
    signed = value_type(-1).value < 0
    return (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) if signed else (0, (1 << bits) - 1)


# (column, its SQL type, the value of each fixture row: ordinary, minimum,
# maximum, zero); rows 1 to 4 hold them in that order.
INTEGER_COLUMNS = (
    ("c_int", SQL_INTEGER, (42, -2147483648, 2147483647, 0)),
    ("c_bigint", SQL_BIGINT, (1234567890123, -9223372036854775808, 9223372036854775807, 0)),
    ("c_smallint", SQL_SMALLINT, (1234, -32768, 32767, 0)),
    ("c_tinyint", SQL_TINYINT, (7, -128, 127, 0)),
)


def check_integer_columns(mode, failures, tally):
    """Each integer column of the fixture table against every integer C type
    whose range holds the value: the row of that value, as the same question
    with the value written in finds it."""
    odbc = Odbc(connection_string(mode))
    try:
        for column, sql_type, values in INTEGER_COLUMNS:
            for row, value in enumerate(values, 1):
                literal = odbc.run(f"SELECT id FROM {ALL_TYPES} WHERE {column} = {value}", ())
                if literal != [(str(row),)]:
                    failures.append(f"mode {mode}: {column} = {value} with the value written in: {literal}")
                for name, c_type, value_type in INTEGER_C_TYPES:
                    low, high = c_range(value_type)
                    if not low <= value <= high:
                        continue
                    odbc.prepare(f"SELECT id FROM {ALL_TYPES} WHERE {column} = ?")
                    odbc.bind_c(1, c_type, sql_type, value_type(value), 1, 0, SQLLEN(ctypes.sizeof(value_type)))
                    try:
                        odbc.call("SQLExecute")
                        (got,) = odbc.results()
                        tally.compared += 1
                    except RuntimeError as error:
                        tally.failed(mode, f"{column} = {value} as {name}", error, failures)
                        continue
                    if got != [(str(row),)]:
                        failures.append(f"mode {mode}: {column} = {value} as {name}: {got}")
        # A value beyond the parameter's type, and text beyond the size of a
        # fixed-length binding (a VARCHAR one describes the value: the text
        # column bounds no length, and it runs).
        for what, c_type, sql_type, buffer, size, length, state in (
                ("2^40 as an INTEGER", SQL_C_SBIGINT_CODE, SQL_INTEGER, ctypes.c_int64(1 << 40), 1, 8, "22003"),
                ("300 as a TINYINT", SQL_C_SLONG_CODE, SQL_TINYINT, ctypes.c_int32(300), 1, 4, "22003"),
                ("six bytes in CHAR(1)", SQL_C_CHAR_CODE, SQL_CHAR, ctypes.create_string_buffer(b"abcdef"), 1,
                 6, "22001")):
            odbc.prepare(f"SELECT id FROM {ALL_TYPES} WHERE " +
                         ("c_text = ?" if state == "22001" else "c_int = ?"))
            odbc.bind_c(1, c_type, sql_type, buffer, size, length, SQLLEN(length))
            try:
                odbc.call("SQLExecute")
                failures.append(f"mode {mode}: {what} ran")
            except RuntimeError as error:
                if state not in str(error):
                    failures.append(f"mode {mode}: {what}: {error}, not {state}")
            # The statement runs again once the value fits.
            odbc.prepare(f"SELECT id FROM {ALL_TYPES} WHERE c_int = ?")
            odbc.bind(1, 42)
            odbc.call("SQLExecute")
            if odbc.results() != [[("1",)]]:
                failures.append(f"mode {mode}: after {what} the next value does not run")
    except RuntimeError as error:
        failures.append(f"mode {mode}: integer columns: {error}")
    finally:
        odbc.close()


def described(mode, auto_ipd, text=KEY_FILTER):
    """(type, size, digits, nullable) SQLDescribeParam gives for the first marker after SQLPrepare."""
    odbc = Odbc(connection_string(mode))
    try:
        if auto_ipd:
            odbc.call("SQLSetStmtAttr", SQL_ATTR_ENABLE_AUTO_IPD, ctypes.c_void_p(1), 0)
        odbc.prepare(text)
        data_type, digits, nullable = ctypes.c_short(), ctypes.c_short(), ctypes.c_short()
        size = SQLULEN()
        odbc.call("SQLDescribeParam", 1, ctypes.byref(data_type), ctypes.byref(size), ctypes.byref(digits),
                  ctypes.byref(nullable))
        return data_type.value, size.value, digits.value, nullable.value
    finally:
        odbc.close()


# (SQL, the (type, size, digits) its first marker is described as; None for
# a size not checked): each marker takes the type of what it is compared with.
DESCRIBED = (
    (f"SELECT customer_id FROM {CUSTOMERS} WHERE name = ?", (SQL_VARCHAR, 4000, 0)),
    ("SELECT customer_id FROM quarn_demo.orders WHERE total > ?", (3, 38, 10)),  # SQL_DECIMAL
    (f"SELECT customer_id FROM {CUSTOMERS} WHERE signed_up > ?", (93, 23, 3)),  # SQL_TYPE_TIMESTAMP of milliseconds
    (f"SELECT customer_id FROM {CUSTOMERS} WHERE vip = ?", (-7, 1, 0)),  # SQL_BIT
    (f"SELECT TOP ? customer_id FROM {CUSTOMERS}", (SQL_BIGINT, None, 0)),
    (f"SELECT ? FROM {CUSTOMERS}", (SQL_INTEGER, 10, 0)),  # nothing to compare with
    # The type the marker's place asks for: COALESCE gives one of its
    # operands, a timestamp is moved by a number of days.
    (f"SELECT COALESCE(?, name) FROM {CUSTOMERS}", (SQL_VARCHAR, 4000, 0)),
    (f"SELECT customer_id FROM {CUSTOMERS} WHERE signed_up + ? > {{ts '2024-01-01 00:00:00'}}", (SQL_INTEGER, 10, 0)),
)


def check_description(mode, failures):
    try:
        plain = described(mode, False)
        automatic = described(mode, True)
    except RuntimeError as error:
        failures.append(f"mode {mode}: SQLDescribeParam: {error}")
        return
    print(f"mode {mode}: SQLDescribeParam(1) gives {plain} without and {automatic} with automatic population")
    # The marker is compared with customer_id, an int column: it is an
    # SQL_INTEGER that may be NULL.
    if automatic[0] != SQL_INTEGER or automatic[3] != 1:
        failures.append(f"mode {mode}: with automatic population the marker is described as {automatic}")
    for text, (data_type, size, digits) in DESCRIBED:
        try:
            got = described(mode, True, text)
        except RuntimeError as error:
            failures.append(f"mode {mode}: SQLDescribeParam for {text!r}: {error}")
            continue
        if got[0] != data_type or got[2] != digits or (size is not None and got[1] != size):
            failures.append(f"mode {mode}: {text!r} describes its marker as {got}, not {(data_type, size, digits)}")


def check_pyodbc(mode, cql, failures):
    """pyodbc binds its own C types (integers, wide text, and for None the
    type SQLDescribeParam gives): the rows CQL mode gives."""
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    third = cql_rows(cql, f"SELECT name FROM {CUSTOMERS} WHERE customer_id = 3")
    for what, values in (("an int", (3,)), ("text", ("3",))):
        try:
            cursor.execute(KEY_FILTER, values)
            got = [tuple(str(v) for v in row) for row in cursor.fetchall()]
            if got != third or not third:
                failures.append(f"mode {mode}: pyodbc with {what}: {got}, not {third}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: pyodbc with {what}: {error.args}")
    try:
        cursor.execute(f"SELECT customer_id FROM {CUSTOMERS} WHERE customer_id IN (?, ?, ?)", (1, 3, 5))
        got = sorted(str(row[0]) for row in cursor.fetchall())
        if got != ["1", "3", "5"]:
            failures.append(f"mode {mode}: pyodbc IN (?, ?, ?): {got}")
        cursor.execute(f"SELECT id FROM {ALL_TYPES} WHERE c_text = ?", ("😀 𝄞 𠜎",))
        got = [tuple(row) for row in cursor.fetchall()]
        if got != [(3,)]:
            failures.append(f"mode {mode}: pyodbc text outside the basic plane: {got}")
        cursor.execute(f"SELECT id FROM {ALL_TYPES} WHERE c_bigint = ?", (1234567890123,))
        got = [tuple(row) for row in cursor.fetchall()]
        if got != [(1,)]:
            failures.append(f"mode {mode}: pyodbc with a big int: {got}")
        cursor.executemany(KEY_FILTER, [(1,), (2,)])
    except pyodbc.Error as error:
        failures.append(f"mode {mode}: pyodbc: {error.args}")
    # For None pyodbc asks SQLDescribeParam for the type and binds that.
    for text, want in ((KEY_FILTER, []),
                       (f"SELECT customer_id FROM {CUSTOMERS} WHERE name = ? OR customer_id = 2", [(2,)])):
        try:
            cursor.execute(text, (None,))
            got = [tuple(row) for row in cursor.fetchall()]
            if got != want:
                failures.append(f"mode {mode}: pyodbc with None: {got}, not {want}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: pyodbc with None: {error.args}")
    # pyodbc counts the markers itself before it binds anything.
    try:
        cursor.execute(KEY_FILTER, 1, 2)
        failures.append(f"mode {mode}: two values for one marker ran")
    except pyodbc.Error as error:
        if "parameter" not in str(error.args).lower():
            failures.append(f"mode {mode}: two values for one marker: {error.args}")
    cursor.execute(f"SELECT name FROM {CUSTOMERS} WHERE customer_id = 1")
    if len(cursor.fetchall()) != 1:
        failures.append(f"mode {mode}: the connection does not run a plain query after the refusal")
    connection.close()


def check_pyodbc_decimals_and_bytes(mode, cql, failures):
    """pyodbc binds a Decimal as text into NUMERIC and bytes as C BINARY:
    the rows of the same question with the value written in (CQL mode for
    the blobs, whose literal SQL has no form), through execute and through
    executemany with and without fast_executemany (which binds C NUMERIC
    structures)."""
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    questions = [
        (f"SELECT customer_id, order_id FROM quarn_demo.orders WHERE total = ?", "21.25"),
        (f"SELECT customer_id, order_id FROM quarn_demo.orders WHERE total = ?", "59.70"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_decimal = ?", "12345.6789"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_decimal = ?", "-0.000001"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_decimal = ?", "1E+3"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_decimal = ?", "0"),
    ]
    for text, value in questions:
        try:
            cursor.execute(text.replace("?", value))
            want = sorted(tuple(str(v) for v in row) for row in cursor.fetchall())
            cursor.execute(text, (decimal.Decimal(value),))
            got = sorted(tuple(str(v) for v in row) for row in cursor.fetchall())
            if got != want:
                failures.append(f"mode {mode}: pyodbc Decimal('{value}'): {got}, not {want}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: pyodbc Decimal('{value}'): {error.args}")
    for fast in (False, True):
        cursor.fast_executemany = fast
        try:
            cursor.executemany(f"SELECT id FROM {ALL_TYPES} WHERE c_decimal = ?",
                               [(decimal.Decimal("12345.6789"),), (decimal.Decimal("0.5"),)])
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: pyodbc executemany of Decimals (fast {fast}): {error.args}")
    cursor.fast_executemany = False
    # The engine does not compare binary values, so a bound blob is read back
    # beside the stored one: each row's c_blob, then the bytes CQL gave for
    # it, must come back the same (an empty blob empty, not NULL).
    cql.execute(f"SELECT id, c_blob FROM {ALL_TYPES}")
    blobs = {int(row[0]): row[1] for row in cql.fetchall()}
    cursor.execute(f"SELECT id, c_blob FROM {ALL_TYPES}")
    stored = {int(row[0]): row[1] for row in cursor.fetchall()}
    cases = [(row_id, value) for row_id, value in sorted(stored.items()) if value is not None]
    cases += [(min(stored), b"\x00"), (min(stored), b""), (min(stored), bytes(range(256)))]
    for row_id, value in cases:
        try:
            cursor.execute(f"SELECT c_blob, ? FROM {ALL_TYPES} WHERE id = ?", (bytes(value), row_id))
            got = cursor.fetchall()
            if len(got) != 1 or got[0][1] != bytes(value) or got[0][0] != stored[row_id]:
                failures.append(f"mode {mode}: pyodbc bytes {bytes(value)!r} beside row {row_id}: {got}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: pyodbc bytes {bytes(value)!r}: {error.args}")
    # An empty text is a value too: it finds the row whose text is empty.
    cursor.execute(f"SELECT id FROM {ALL_TYPES} WHERE c_text = ''")
    want = sorted(str(row[0]) for row in cursor.fetchall())
    cursor.execute(f"SELECT id FROM {ALL_TYPES} WHERE c_text = ?", ("",))
    got = sorted(str(row[0]) for row in cursor.fetchall())
    if not want or got != want:
        failures.append(f"mode {mode}: pyodbc '' into c_text = ?: {got}, not {want}")
    if not any(value == b"" for value in stored.values()) or stored != blobs:
        failures.append(f"mode {mode}: the fixture's blobs through ODBC {stored} differ from CQL's {blobs}")
    connection.close()


def compare_with_literals(mode, cursor, questions, failures, tally):
    """Each (question, value, literal): the rows of the question with the
    value bound by pyodbc equal the rows with the literal written in, and
    there are some."""
    for text, value, literal in questions:
        try:
            cursor.execute(text.replace("?", literal))
            want = sorted(tuple(str(v) for v in row) for row in cursor.fetchall())
            cursor.execute(text, (value,))
            got = sorted(tuple(str(v) for v in row) for row in cursor.fetchall())
            tally.compared += 1
            if got != want or not want:
                failures.append(f"mode {mode}: pyodbc {value!r} in {text}: {got}, not {want}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: pyodbc {value!r} in {text}: {error.args}")


SQL_C_FLOAT_CODE, SQL_C_DOUBLE_CODE, SQL_REAL, SQL_DOUBLE = 7, 8, 7, 8


def check_floats(mode, cql, failures, tally):
    """pyodbc binds a float as C DOUBLE: the rows of the same question with
    the value written in.  Through libodbc C FLOAT and C DOUBLE go into
    floating, integer and text parameters: a whole value finds its row, a
    dropped fraction warns 01S07, a NaN into an integer and a number whose
    exponent does not fit the text column give 22003."""
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    questions = [
        (f"SELECT id FROM {ALL_TYPES} WHERE c_double = ?", 3.141592653589793, "3.141592653589793"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_float = ?", 2.5, "2.5"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_double = ?", -1.7976931348623157e308, "-1.7976931348623157E308"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_int = ?", 42.0, "42"),
        ("SELECT id FROM quarn_fixture.floats WHERE d = ?", 4.9e-324, "4.9E-324"),
        ("SELECT id FROM quarn_fixture.floats WHERE d < ?", -1e308, "-1E308"),
    ]
    compare_with_literals(mode, cursor, questions, failures, tally)
    # A value the int key cannot hold is compared as itself, as its literal
    # is: 2.5, 2^40 and Decimal('2.5') find nothing, 3.0 finds customer 3.
    for value, literal in ((2.5, "2.5E0"), (3.0, "3.0E0"), (1 << 40, str(1 << 40)),
                           (decimal.Decimal("2.5"), "2.5"), (decimal.Decimal("4"), "4")):
        try:
            cursor.execute(KEY_FILTER.replace("?", literal))
            want = [tuple(row) for row in cursor.fetchall()]
            cursor.execute(KEY_FILTER, (value,))
            got = [tuple(row) for row in cursor.fetchall()]
            tally.compared += 1
            if got != want or len(want) != (1 if value in (3, 4) else 0):
                failures.append(f"mode {mode}: pyodbc {value!r} against the int key: {got}, not {want}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: pyodbc {value!r} against the int key: {error.args}")
    connection.close()

    odbc = Odbc(connection_string(mode))
    try:
        for what, c_type, sql_type, buffer, column, want, state in (
                ("C DOUBLE 42 as an INTEGER", SQL_C_DOUBLE_CODE, SQL_INTEGER, ctypes.c_double(42.0), "c_int",
                 [[("1",)]], None),
                ("C FLOAT 2.5 as a REAL", SQL_C_FLOAT_CODE, SQL_REAL, ctypes.c_float(2.5), "c_float",
                 [[("1",)]], None),
                ("C DOUBLE pi as a DOUBLE", SQL_C_DOUBLE_CODE, SQL_DOUBLE, ctypes.c_double(3.141592653589793),
                 "c_double", [[("1",)]], None),
                ("C DOUBLE 42.5 as an INTEGER", SQL_C_DOUBLE_CODE, SQL_INTEGER, ctypes.c_double(42.5), "c_int",
                 [[("1",)]], "01S07"),
                ("C DOUBLE NaN as an INTEGER", SQL_C_DOUBLE_CODE, SQL_INTEGER, ctypes.c_double(float("nan")),
                 "c_int", None, "22003"),
                ("C FLOAT infinity as a SMALLINT", SQL_C_FLOAT_CODE, SQL_SMALLINT, ctypes.c_float(float("inf")),
                 "c_smallint", None, "22003"),
                ("C DOUBLE 1e10 in VARCHAR(5)", SQL_C_DOUBLE_CODE, SQL_VARCHAR, ctypes.c_double(1e10), "c_text",
                 None, "22003")):
            odbc.prepare(f"SELECT id FROM {ALL_TYPES} WHERE {column} = ?")
            size = 5 if sql_type == SQL_VARCHAR else 0
            odbc.bind_c(1, c_type, sql_type, buffer, size, 0, SQLLEN(ctypes.sizeof(buffer)))
            try:
                rc = odbc.call("SQLExecute")
                got = odbc.results() if want is not None else None
                tally.compared += 1
                if want is None:
                    failures.append(f"mode {mode}: {what} ran")
                elif got != want:
                    failures.append(f"mode {mode}: {what}: {got}, not {want}")
                elif state is not None and rc != SQL_SUCCESS_WITH_INFO:
                    failures.append(f"mode {mode}: {what}: no {state} warning (rc {rc})")
            except RuntimeError as error:
                if want is not None or state not in str(error):
                    failures.append(f"mode {mode}: {what}: {error}, not {state}")
    except RuntimeError as error:
        failures.append(f"mode {mode}: floating parameters: {error}")
    finally:
        odbc.close()


SQL_C_BIT_CODE, SQL_BIT = -7, -7


def check_bools_and_guids(mode, failures, tally):
    """pyodbc binds a bool as C BIT and a uuid.UUID as C GUID: the rows whose
    column holds that value, as the whole table read back gives them, and a
    UUID's text finds the same rows.  Through libodbc a C BIT byte of 2 is
    no truth value: 22003."""
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    questions = []
    for table, key, column in ((CUSTOMERS, "customer_id", "vip"), (ALL_TYPES, "id", "c_boolean"),
                               (ALL_TYPES, "id", "c_uuid")):
        cursor.execute(f"SELECT {key}, {column} FROM {table}")
        stored = [(str(row[0]), row[1]) for row in cursor.fetchall()]
        for value in sorted({value for _, value in stored if value is not None}, key=str):
            want = sorted(k for k, v in stored if v == value)
            if column == "c_uuid":
                value = uuid.UUID(str(value))
                questions.append((table, key, column, str(value), want))
            questions.append((table, key, column, value, want))
    if len(questions) < 6:
        failures.append(f"mode {mode}: too few stored booleans and UUIDs: {questions}")
    for table, key, column, value, want in questions:
        try:
            cursor.execute(f"SELECT {key} FROM {table} WHERE {column} = ?", (value,))
            got = sorted(str(row[0]) for row in cursor.fetchall())
            tally.compared += 1
            if got != want:
                failures.append(f"mode {mode}: pyodbc {column} = {value!r}: {got}, not {want}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: pyodbc {column} = {value!r}: {error.args}")
    connection.close()

    odbc = Odbc(connection_string(mode))
    try:
        for byte, want in ((1, "ok"), (2, "22003")):
            odbc.prepare(f"SELECT customer_id FROM {CUSTOMERS} WHERE vip = ?")
            odbc.bind_c(1, SQL_C_BIT_CODE, SQL_BIT, ctypes.c_uint8(byte), 1, 0, SQLLEN(1))
            try:
                odbc.call("SQLExecute")
                rows = odbc.results()
                if want != "ok":
                    failures.append(f"mode {mode}: C BIT {byte} ran: {rows}")
            except RuntimeError as error:
                if want not in str(error):
                    failures.append(f"mode {mode}: C BIT {byte}: {error}, not {want}")
    except RuntimeError as error:
        failures.append(f"mode {mode}: C BIT parameters: {error}")
    finally:
        odbc.close()


def check_datetimes(mode, failures, tally):
    """pyodbc binds a date as C DATE, a time as C TIME and a datetime as the
    old C TIMESTAMP code, its fraction cut to the digits of the driver's
    type information: each finds the rows of the same question with the
    value written in."""
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    questions = [
        # Rows 2 and 3 hold dates beyond year 9999, which a filter on c_date
        # cannot read.
        (f"SELECT id FROM {ALL_TYPES} WHERE id IN (1, 4) AND c_date = ?", datetime.date(2024, 2, 29),
         "{d '2024-02-29'}"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_time > ?", datetime.time(12, 0, 0), "{t '12:00:00'}"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_time <= ?", datetime.time(12, 0, 0), "{t '12:00:00'}"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_timestamp = ?", datetime.datetime(2024, 2, 29, 13, 45, 30, 123000),
         "{ts '2024-02-29 13:45:30.123'}"),
        (f"SELECT id FROM {ALL_TYPES} WHERE c_timestamp > ?", datetime.datetime(1969, 12, 31, 23, 59, 59, 998000),
         "{ts '1969-12-31 23:59:59.998'}"),
        (f"SELECT customer_id FROM {CUSTOMERS} WHERE signed_up = ?", datetime.datetime(2024, 2, 29, 8, 15),
         "{ts '2024-02-29 08:15:00'}"),
        (f"SELECT customer_id FROM {CUSTOMERS} WHERE signed_up > ?",
         datetime.datetime(2023, 6, 21, 12, 0, 0, 500000), "{ts '2023-06-21 12:00:00.500'}"),
    ]
    compare_with_literals(mode, cursor, questions, failures, tally)
    connection.close()


WRITES = "quarn_sql_params"
SQL_DECIMAL = 3


def check_writes(mode, cql, failures, tally):
    """executemany of INSERTs with fast_executemany off and on: CQL mode reads
    back every value as it was bound.  Through libodbc an INSERT of more
    decimal places than the column's described scale writes the value whole,
    without a warning."""
    table = f"{WRITES}.w{mode}"
    cql.execute(f"CREATE TABLE {table} (k int PRIMARY KEY, t text, d double, ts timestamp, dec decimal)")
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    written = {}
    for fast, first in ((False, 0), (True, 100)):
        rows = [(first + i, f"text {i} é😀" if i % 3 else "", i * 0.25 - 1.5,
                 datetime.datetime(2024, 1, 1 + i, 12, 30, 15, 250000),
                 decimal.Decimal(f"{i}.{i:04d}")) for i in range(1, 8)]
        rows.append((first + 9, None, None, None, None))
        cursor.fast_executemany = fast
        try:
            cursor.executemany(f"INSERT INTO {table} (k, t, d, ts, dec) VALUES (?, ?, ?, ?, ?)", rows)
            tally.compared += 1
            written.update({row[0]: row for row in rows})
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: executemany INSERT (fast {fast}): {error.args}")
    cursor.fast_executemany = False
    cql.execute(f"SELECT k, t, d, ts, dec FROM {table}")
    stored = {row[0]: tuple(row) for row in cql.fetchall()}
    for key, row in sorted(written.items()):
        back = stored.get(key)
        want = (row[0], row[1], row[2], row[3], row[4])
        if back is None or back[:3] != want[:3] or back[3] != want[3] or \
                (back[4] is None) != (want[4] is None) or (want[4] is not None and decimal.Decimal(back[4]) != want[4]):
            failures.append(f"mode {mode}: row {key} written by executemany reads back as {back}, not {want}")
    connection.close()

    odbc = Odbc(connection_string(mode))
    try:
        odbc.prepare(f"INSERT INTO {table} (k, dec) VALUES (?, ?)")
        odbc.bind(1, 50)
        text = b"1.123456789012"
        buffer = ctypes.create_string_buffer(text)
        indicator = SQLLEN(len(text))
        odbc.kept += [buffer, indicator]
        # DECIMAL(38, 12): the column holds 10 places.
        odbc.call("SQLBindParameter", 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 38, 12,
                  ctypes.cast(buffer, ctypes.c_void_p), len(text), ctypes.byref(indicator))
        rc = odbc.call("SQLExecute")
        if rc != SQL_SUCCESS:
            state = odbc.state(SQL_HANDLE_STMT, odbc.stmt)[0] if rc == SQL_SUCCESS_WITH_INFO else None
            failures.append(f"mode {mode}: INSERT of 12 decimal places: rc {rc}, state {state}, not SQL_SUCCESS")
    except RuntimeError as error:
        failures.append(f"mode {mode}: INSERT of 12 decimal places: {error}")
    finally:
        odbc.close()
    cql.execute(f"SELECT dec FROM {table} WHERE k = 50")
    got = [str(decimal.Decimal(row[0])) for row in cql.fetchall()]
    if got != ["1.123456789012"]:
        failures.append(f"mode {mode}: the decimal of 12 places reads back as {got}")


UNION_QUESTIONS = ("SELECT 'foo' UNION ALL SELECT ?", "SELECT ? UNION ALL SELECT 'foo'",
                   f"SELECT name FROM {CUSTOMERS} WHERE customer_id = 1 UNION ALL SELECT ?",
                   "SELECT ? AS x UNION SELECT 'foo' UNION SELECT ?")


def check_union_markers(mode, failures, tally):
    """A text marker beside text in a UNION runs and answers what the
    literal answers: bound SQL_C_CHAR as SQL_CHAR(20), SQL_VARCHAR(20) and
    SQL_WVARCHAR(20) through libodbc, and as pyodbc binds a str."""
    value = "Grüße, bar"
    odbc = Odbc(connection_string(mode))
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    try:
        for text in UNION_QUESTIONS:
            want = sorted(cql_rows(cursor, text.replace("?", f"'{value}'")))
            for sql_type in (SQL_CHAR, SQL_VARCHAR, SQL_WVARCHAR):
                what = f"a text marker bound as SQL type {sql_type} in {text}"
                try:
                    odbc.prepare(text)
                    data = value.encode()
                    for number in range(1, text.count("?") + 1):
                        odbc.bind_c(number, SQL_C_CHAR, sql_type, ctypes.create_string_buffer(data, 64), 20, 64,
                                    SQLLEN(len(data)))
                    odbc.call("SQLExecute")
                    (rows,) = odbc.results()
                    got = sorted(tuple(str(v) for v in row) for row in rows)
                    # A fixed-length CHAR(20) pads the value to its size.
                    if sql_type == SQL_CHAR:
                        got = sorted(tuple(v.rstrip() for v in row) for row in got)
                    tally.compared += 1
                    if got != want:
                        failures.append(f"mode {mode}: {what}: {got}, not {want}")
                except RuntimeError as error:
                    failures.append(f"mode {mode}: {what}: {error}")
            try:
                cursor.execute(text, *([value] * text.count("?")))
                got = sorted(tuple(str(v) for v in row) for row in cursor.fetchall())
                tally.compared += 1
                if got != want:
                    failures.append(f"mode {mode}: pyodbc {text}: {got}, not {want}")
            except pyodbc.Error as error:
                failures.append(f"mode {mode}: pyodbc {text}: {error.args}")
    finally:
        odbc.close()
        cursor.connection.close()


def main():
    try:
        cql = pyodbc.connect(connection_string(1), autocommit=True).cursor()
    except pyodbc.Error as error:
        print("SKIP: no node:", error.args)
        return 77
    failures = []
    tally = Tally()
    cql.execute(f"DROP KEYSPACE IF EXISTS {WRITES}")
    cql.execute(f"CREATE KEYSPACE {WRITES} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}")
    for mode in (0, 2):
        check_writes(mode, cql, failures, tally)
        check_values(mode, cql, failures, tally)
        check_sets_and_pieces(mode, cql, failures, tally)
        check_integer_columns(mode, failures, tally)
        check_description(mode, failures)
        check_pyodbc(mode, cql, failures)
        check_pyodbc_decimals_and_bytes(mode, cql, failures)
        check_floats(mode, cql, failures, tally)
        check_bools_and_guids(mode, failures, tally)
        check_datetimes(mode, failures, tally)
        check_union_markers(mode, failures, tally)

    cql.execute(f"DROP KEYSPACE {WRITES}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"SQL with parameters in modes 0 and 2: {tally.compared} executions agree with the values written in")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
