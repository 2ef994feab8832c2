"""A parameter array is its sets executed one at a time, in order, on the same
prepared statement.  Each statement of the table below runs through libodbc
as one array (SQL_ATTR_PARAMSET_SIZE, bound column-wise and row-wise, and
by SQLExecDirect; its values as narrow text, wide text or integers; as given,
with the middle set marked SQL_PARAM_IGNORE, and with a bad middle set, text
that is no number) and against the same sets one
at a time on the same prepared statement, each from the same starting rows,
in query modes 0 and 2 and under both EnableNullInsert values.  The rows (read
back in CQL mode), the status of every set, SQL_ATTR_PARAMS_PROCESSED_PTR,
the row count, the diagnostic records (a bad set's with its
SQL_DIAG_ROW_NUMBER) and a query's results must be the same both ways.

The cases: sets of an UPDATE that reach the same row see the writes of the
sets before them (i = i + ?, t = t || ?, a SET without markers, WHERE k IN
(?, ?)); an INSERT's NULL column is left unset under EnableNullInsert=0 in
the sets that hold NULL, whatever another set holds; a text marker typed BIT
by COALESCE is read as a truth value in every set (UPDATE, DELETE, INSERT);
a query whose later set needs more digits than the first answers one
result set per set (SQL_PAS_BATCH, as SQLGetInfo says).  A failed set stops
the array and fails the call, as before.  pyodbc's fast executemany (one
array) writes what its executemany without it (one execution per set)
writes, for the UPDATE and the INSERT of NULLs.

The table lives in a keyspace of the test's own, made and dropped here."""
import ctypes
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402
from test_sql_params_pyodbc import Odbc  # noqa: E402

KEYSPACE = "quarn_param_array_in_order"
TABLE = f"{KEYSPACE}.t"
COLUMNS = "k int PRIMARY KEY, i int, t text, flag boolean"
START = {7: (10, "s", True), 8: (10, "s", False), 9: (10, "s", True)}

SQLLEN = ctypes.c_ssize_t
SQLULEN = ctypes.c_size_t
SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR, SQL_NO_DATA = 0, 1, -1, 100
SQL_NTS, SQL_NULL_DATA, SQL_PARAM_INPUT = -3, -1, 1
SQL_C_CHAR, SQL_C_WCHAR, SQL_C_SLONG = 1, -8, -16
SQL_INTEGER, SQL_VARCHAR, SQL_WVARCHAR = 4, 12, -9
SQL_ATTR_PARAM_BIND_TYPE, SQL_ATTR_PARAM_OPERATION_PTR = 18, 19
SQL_ATTR_PARAM_STATUS_PTR, SQL_ATTR_PARAMS_PROCESSED_PTR, SQL_ATTR_PARAMSET_SIZE = 20, 21, 22
SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_ERROR, SQL_PARAM_UNUSED = 0, 6, 5, 7
SQL_PARAM_PROCEED, SQL_PARAM_IGNORE = 0, 1
SQL_DIAG_ROW_NUMBER = -1248
SQL_PARAM_ARRAY_SELECTS, SQL_PAS_BATCH = 154, 1
SQL_CLOSE, SQL_RESET_PARAMS = 0, 3
IGNORE = "ignore"  # a set marked SQL_PARAM_IGNORE

# (what, statement, parameter sets); a set is a tuple of values (int, str or
# None) or IGNORE.  Every case starts from START.
CASES = [
    ("UPDATE i = i + ? on one key", f"UPDATE {TABLE} SET i = i + ? WHERE k = ?", [(1, 7), (2, 7), (4, 7)]),
    ("UPDATE t = t || ? on one key", f"UPDATE {TABLE} SET t = t || ? WHERE k = ?", [("a", 7), ("b", 7), ("c", 7)]),
    ("UPDATE i = i + 1, the key three times", f"UPDATE {TABLE} SET i = i + 1 WHERE k = ?", [(7,), (7,), (7,)]),
    ("UPDATE WHERE k IN (?, ?), keys shared", f"UPDATE {TABLE} SET i = i + ? WHERE k IN (?, ?)",
     [(1, 7, 8), (2, 8, 9), (4, 9, 7)]),
    ("INSERT of NULLs over rows", f"INSERT INTO {TABLE} (k, i) VALUES (?, ?)", [(7, None), (8, 5), (9, None)]),
    ("INSERT of NULLs, ? + 1", f"INSERT INTO {TABLE} (k, i) VALUES (?, ? + 1)", [(7, None), (8, 5), (9, None)]),
    ("INSERT of NULL text", f"INSERT INTO {TABLE} (k, t) VALUES (?, ?)", [(7, None), (8, "x"), (9, None)]),
    ("UPDATE flag = COALESCE(?, CAST(0 AS BIT))", f"UPDATE {TABLE} SET flag = COALESCE(?, CAST(0 AS BIT)) WHERE k = ?",
     [("1", 7), ("0", 8), ("1", 9)]),
    ("UPDATE flag = COALESCE(?, CAST(1 AS BIT))", f"UPDATE {TABLE} SET flag = COALESCE(?, CAST(1 AS BIT)) WHERE k = ?",
     [("0", 7), ("1", 8), ("0", 9)]),
    ("DELETE WHERE flag = COALESCE(?, CAST(0 AS BIT))",
     f"DELETE FROM {TABLE} WHERE flag = COALESCE(?, CAST(0 AS BIT)) AND k = ?", [("1", 7), ("0", 8), ("1", 9)]),
    ("INSERT flag COALESCE(?, CAST(1 AS BIT))", f"INSERT INTO {TABLE} (k, flag) VALUES (?, COALESCE(?, CAST(1 AS BIT)))",
     [(7, "0"), (8, "1"), (9, "0")]),
    ("SELECT 2.5 + ?, more digits later", "SELECT 2.5 + ?", [("0.25",), ("0.000000000001",), ("1",)]),
]


def variants(sets):
    """The sets as given, with the middle one ignored, and with the middle
    one bad (its first value text that is no number)."""
    bad = ("bad",) + tuple(sets[1][1:])
    return (("", sets), (", the middle set ignored", [sets[0], IGNORE] + sets[2:]),
            (", a bad set in the middle", [sets[0], bad] + sets[2:]))

# How the values are bound: (C type, SQL type) of a str and of an int.
BINDINGS = {
    "narrow": ((SQL_C_CHAR, SQL_VARCHAR), (SQL_C_CHAR, SQL_VARCHAR)),
    "wide": ((SQL_C_WCHAR, SQL_WVARCHAR), (SQL_C_WCHAR, SQL_WVARCHAR)),
    "integers": ((SQL_C_CHAR, SQL_VARCHAR), (SQL_C_SLONG, SQL_INTEGER)),
}
WIDTH = 64  # bytes of one text value's buffer


def parameter_types(sets, binding):
    """(C type, SQL type) of each marker over all sets: a marker is bound as
    an integer, with integers, when every value it takes is one."""
    values = [s for s in sets if s != IGNORE]
    text_types, int_types = BINDINGS[binding]
    types = []
    for p in range(len(values[0])):
        taken = [s[p] for s in values if s[p] is not None]
        types.append(int_types if taken and all(isinstance(v, int) for v in taken) else text_types)
    return types


def encode(value, c_type):
    if value is None:
        return b""
    if c_type == SQL_C_SLONG:
        return int(value).to_bytes(4, "little", signed=True)
    return str(value).encode("utf-16-le" if c_type == SQL_C_WCHAR else "utf-8")


class ArrayOdbc(Odbc):
    """One connection and statement through libodbc that binds whole arrays."""

    def __init__(self, text):
        super().__init__(text)
        lib = self.lib
        # Array bindings hand over addresses inside their buffers.
        lib.SQLBindParameter.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_short,
                                         ctypes.c_short, SQLULEN, ctypes.c_short, ctypes.c_void_p, SQLLEN,
                                         ctypes.c_void_p]
        lib.SQLExecDirect.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.SQLRowCount.argtypes = [ctypes.c_void_p, ctypes.POINTER(SQLLEN)]
        lib.SQLGetData.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, SQLLEN,
                                   ctypes.POINTER(SQLLEN)]
        lib.SQLGetDiagRec.argtypes = [ctypes.c_short, ctypes.c_void_p, ctypes.c_short, ctypes.c_char_p,
                                      ctypes.POINTER(ctypes.c_int), ctypes.c_char_p, ctypes.c_short,
                                      ctypes.POINTER(ctypes.c_short)]
        lib.SQLGetDiagField.argtypes = [ctypes.c_short, ctypes.c_void_p, ctypes.c_short, ctypes.c_short,
                                        ctypes.c_void_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short)]

    def attr(self, attribute, value):
        self.lib.SQLSetStmtAttr(self.stmt, attribute, value, 0)

    def records(self):
        """Each diagnostic record of the statement: (state, native, row number)."""
        found = []
        for number in range(1, 50):
            state = ctypes.create_string_buffer(6)
            native = ctypes.c_int()
            message = ctypes.create_string_buffer(1024)
            length = ctypes.c_short()
            if self.lib.SQLGetDiagRec(SQL_HANDLE_STMT, self.stmt, number, state, ctypes.byref(native), message,
                                      1024, ctypes.byref(length)) not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
                break
            row = SQLLEN(0)
            self.lib.SQLGetDiagField(SQL_HANDLE_STMT, self.stmt, number, SQL_DIAG_ROW_NUMBER, ctypes.byref(row),
                                     0, None)
            found.append((state.value.decode(), native.value, row.value, message.value.decode(errors="replace")))
        return found

    def array_results(self):
        """The rows of every result of the last execution, as text."""
        found = []
        for _ in range(100):
            columns = ctypes.c_short(0)
            self.lib.SQLNumResultCols(self.stmt, ctypes.byref(columns))
            if columns.value > 0:
                rows = []
                for _ in range(1000):
                    rc = self.lib.SQLFetch(self.stmt)
                    if rc not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
                        if rc != SQL_NO_DATA:
                            rows.append(("fetch", rc, [r[:2] for r in self.records()]))
                        break
                    row = []
                    for column in range(1, columns.value + 1):
                        buffer = ctypes.create_string_buffer(256)
                        length = SQLLEN(0)
                        self.lib.SQLGetData(self.stmt, column, SQL_C_CHAR, buffer, 256, ctypes.byref(length))
                        row.append(None if length.value == SQL_NULL_DATA else buffer.value.decode())
                    rows.append(tuple(row))
                found.append(rows)
            if self.lib.SQLMoreResults(self.stmt) != SQL_SUCCESS:
                break
        return found

    def bind(self, sets, types, row_wise):
        """Binds the sets (tuples of values, or IGNORE) as one array."""
        n = len(sets)
        count = len(types)
        row_size = count * (WIDTH + 8)
        self.attr(SQL_ATTR_PARAMSET_SIZE, ctypes.c_void_p(n))
        self.attr(SQL_ATTR_PARAM_BIND_TYPE, ctypes.c_void_p(row_size if row_wise else 0))
        rows = ctypes.create_string_buffer(row_size * n)
        self.kept.append(rows)
        for p, (c_type, sql_type) in enumerate(types):
            if row_wise:
                value_at = ctypes.addressof(rows) + p * (WIDTH + 8)
                length_at, value_step, length_step = value_at + WIDTH, row_size, row_size
            else:
                column = ctypes.create_string_buffer(WIDTH * n)
                lengths = (SQLLEN * n)()
                self.kept += [column, lengths]
                value_at, length_at = ctypes.addressof(column), ctypes.addressof(lengths)
                # Column-wise, a fixed-length C type's elements lie at its size.
                value_step, length_step = (4 if c_type == SQL_C_SLONG else WIDTH), 8
            for i, s in enumerate(sets):
                value = None if s == IGNORE else s[p]
                data = encode(value, c_type)
                ctypes.memmove(value_at + i * value_step, data, len(data))
                length = SQLLEN(SQL_NULL_DATA if (s != IGNORE and value is None) else len(data))
                ctypes.memmove(length_at + i * length_step, ctypes.byref(length), 8)
            self.lib.SQLBindParameter(self.stmt, p + 1, SQL_PARAM_INPUT, c_type, sql_type, WIDTH, 0,
                                      ctypes.c_void_p(value_at), WIDTH, ctypes.c_void_p(length_at))

    def run_array(self, sets, types, row_wise, direct=None):
        """Runs the prepared statement (or the text direct) over the sets as
        one array: (return code, statuses, sets processed, row count,
        records, results)."""
        n = len(sets)
        self.lib.SQLFreeStmt(self.stmt, SQL_RESET_PARAMS)
        self.kept = []
        self.bind(sets, types, row_wise)
        statuses = (ctypes.c_ushort * n)(*([99] * n))
        operations = (ctypes.c_ushort * n)(*[SQL_PARAM_IGNORE if s == IGNORE else SQL_PARAM_PROCEED for s in sets])
        processed = SQLULEN(0)
        self.kept += [statuses, operations, processed]
        self.attr(SQL_ATTR_PARAM_STATUS_PTR, ctypes.cast(statuses, ctypes.c_void_p))
        self.attr(SQL_ATTR_PARAM_OPERATION_PTR, ctypes.cast(operations, ctypes.c_void_p))
        self.attr(SQL_ATTR_PARAMS_PROCESSED_PTR, ctypes.cast(ctypes.byref(processed), ctypes.c_void_p))
        if direct is None:
            rc = self.lib.SQLExecute(self.stmt)
        else:
            rc = self.lib.SQLExecDirect(self.stmt, direct.encode(), SQL_NTS)
        records = self.records()
        count = SQLLEN(-2)
        self.lib.SQLRowCount(self.stmt, ctypes.byref(count))
        results = self.array_results() if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) else []
        self.lib.SQLFreeStmt(self.stmt, SQL_CLOSE)
        return rc, list(statuses), processed.value, count.value, records, results


def table_rows(cql):
    cql.execute(f"SELECT k, i, t, flag FROM {TABLE}")
    return {int(k): (i, t, flag) for k, i, t, flag in cql.fetchall()}


def reset(cql):
    # Every case writes only these keys, and an INSERT of every column puts
    # a row back whole (a TRUNCATE per run would cost a second or more).
    for k, (i, t, flag) in START.items():
        cql.execute(f"INSERT INTO {TABLE} (k, i, t, flag) VALUES ({k}, {i}, '{t}', {str(flag).lower()})")


def one_at_a_time(odbc, sets, types):
    """The sets one at a time on the prepared statement, as an array would
    report them: (statuses, sets processed, row count, records with the set's
    number, results)."""
    statuses, records, results, total, counted = [], [], [], 0, False
    for number, values in enumerate(sets, start=1):
        if values == IGNORE:
            statuses.append(SQL_PARAM_UNUSED)
            continue
        rc, _, _, count, own, rows = odbc.run_array([values], types, False)
        statuses.append({SQL_SUCCESS: SQL_PARAM_SUCCESS, SQL_SUCCESS_WITH_INFO: SQL_PARAM_SUCCESS_WITH_INFO}.get(
            rc, SQL_PARAM_ERROR))
        records += [(state, native, number) for state, native, _, _ in own]
        results += rows
        if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and count >= 0:
            total, counted = total + count, True
        if rc not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            # The driver stops an array at its first failed set (the
            # connection's stop-on-error default): the sets after it are
            # not run and count as not processed.
            statuses += [SQL_PARAM_UNUSED] * (len(sets) - number)
            return statuses, number, -1, records, results
    return statuses, len(sets), total if counted else -1, records, results


def compare(where, statement, got, want, failures):
    """An array's outcome (return code, statuses, processed, row count,
    records, results, rows) against its sets' one at a time."""
    rc, statuses, processed, count, records, results, rows = got
    want_statuses, want_processed, want_count, want_records, want_results, want_rows = want
    got_records = sorted((state, native, row) for state, native, row, _ in records)
    if rows != want_rows:
        failures.append(f"{where}: rows {rows}, one at a time {want_rows}")
    if (statuses, processed) != (want_statuses, want_processed):
        failures.append(f"{where}: statuses {statuses}, {processed} processed; one at a time "
                        f"{want_statuses}, {want_processed}")
    if not statement.startswith("SELECT") and count != want_count:
        failures.append(f"{where}: row count {count}, one at a time {want_count}")
    if got_records != sorted(want_records):
        failures.append(f"{where}: records {records}, one at a time {want_records}")
    if all(s in (SQL_PARAM_SUCCESS, SQL_PARAM_UNUSED) for s in want_statuses):
        if rc != SQL_SUCCESS:
            failures.append(f"{where}: return code {rc}, records {records}")
        if results != want_results:
            failures.append(f"{where}: results {results}, one at a time {want_results}")
    elif rc != SQL_ERROR:
        # A failed set fails the call, whatever the sets before it did.
        failures.append(f"{where}: return code {rc} with a failed set, records {records}")


def check(mode, null_insert, cql, failures):
    text = f"{connection_string(mode)};EnableNullInsert={null_insert}"
    odbc = ArrayOdbc(text)
    try:
        for what, statement, given in CASES:
            for variant, sets in variants(given):
                for binding in BINDINGS:
                    types = parameter_types(sets, binding)
                    odbc.lib.SQLFreeStmt(odbc.stmt, SQL_CLOSE)
                    odbc.lib.SQLPrepare(odbc.stmt, statement.encode(), SQL_NTS)
                    reset(cql)
                    want = one_at_a_time(odbc, sets, types) + (table_rows(cql),)
                    # Row-wise, column-wise, and column-wise by SQLExecDirect.
                    for row_wise, direct in ((False, None), (True, None), (False, statement)):
                        where = (f"mode {mode}, EnableNullInsert={null_insert}, {what}{variant}, {binding}, "
                                 f"{'row' if row_wise else 'column'}-wise{', direct' if direct else ''}")
                        if direct is None:
                            odbc.lib.SQLFreeStmt(odbc.stmt, SQL_CLOSE)
                            odbc.lib.SQLPrepare(odbc.stmt, statement.encode(), SQL_NTS)
                        reset(cql)
                        got = odbc.run_array(sets, types, row_wise, direct) + (table_rows(cql),)
                        compare(where, statement, got, want, failures)
    finally:
        odbc.close()


def check_fast_executemany(mode, null_insert, cql, failures):
    """pyodbc's fast executemany (one array) against executemany without it."""
    connection = pyodbc.connect(f"{connection_string(mode)};EnableNullInsert={null_insert}", autocommit=True)
    cursor = connection.cursor()
    for statement, sets in ((f"UPDATE {TABLE} SET i = i + ? WHERE k = ?", [[1, 7], [2, 7], [4, 7]]),
                            (f"INSERT INTO {TABLE} (k, i) VALUES (?, ?)", [[7, None], [8, 5]])):
        found = {}
        for fast in (False, True):
            reset(cql)
            cursor.fast_executemany = fast
            try:
                cursor.executemany(statement, sets)
            except pyodbc.Error as error:
                failures.append(f"mode {mode}, EnableNullInsert={null_insert}, {statement}, fast {fast}: "
                                f"{error.args}")
            found[fast] = table_rows(cql)
        if found[True] != found[False]:
            failures.append(f"mode {mode}, EnableNullInsert={null_insert}, {statement}: fast executemany "
                            f"{found[True]}, executemany {found[False]}")
    connection.close()


def check_array_selects(mode, cql, failures):
    """A query over an array answers one result set per set, each its own."""
    answer = cql.connection.getinfo(SQL_PARAM_ARRAY_SELECTS)
    if answer != SQL_PAS_BATCH:
        failures.append(f"mode {mode}: SQL_PARAM_ARRAY_SELECTS {answer}, not SQL_PAS_BATCH")


def under_null_insert(check_one, null_insert):
    return lambda mode, cql, failures: check_one(mode, null_insert, cql, failures)


def main():
    checks = [check_array_selects] + [under_null_insert(check_one, null_insert) for null_insert in (0, 1)
                                      for check_one in (check, check_fast_executemany)]
    return run_in_own_keyspace(KEYSPACE, {"t": COLUMNS}, lambda cql: None, checks)


if __name__ == "__main__":
    sys.exit(main())
