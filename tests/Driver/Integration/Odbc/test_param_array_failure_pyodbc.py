"""An array of parameter sets whose writes fail part way, through unixODBC in
query modes 0 and 2: the driver sends the rows of an INSERT in batches of
CachedRowsLimit, and Cassandra refuses a batch that holds a key longer than
it takes, so every row of that batch is lost.

Through libodbc with a parameter status array: SQLExecute answers
SQL_ERROR when it stopped with sets left unprocessed, every set of the lost
batch (not only the one whose row was refused) is SQL_PARAM_ERROR, the sets
after it SQL_PARAM_UNUSED, and every set marked SQL_PARAM_SUCCESS has its
row in the table; a batch lost when the execution ends marks its sets the
same way.  Through pyodbc, executemany with fast_executemany (one
SQLExecute over the array) raises, for a lost batch and for a row whose
value the column cannot take, wherever that row is (the last one too).

The table lives in a keyspace of the test's own, made and dropped here."""
import ctypes
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402

KEYSPACE = "quarn_param_array_failure"
BATCH = 5
LONG_KEY = "x" * 70000

SQLLEN = ctypes.c_ssize_t
SQLULEN = ctypes.c_size_t
SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_ATTR_PARAMSET_SIZE, SQL_ATTR_PARAM_STATUS_PTR, SQL_ATTR_PARAMS_PROCESSED_PTR = 22, 20, 21
SQL_C_CHAR, SQL_C_SLONG, SQL_VARCHAR, SQL_INTEGER = 1, -16, 12, 4
SQL_PARAM_SUCCESS, SQL_PARAM_ERROR, SQL_PARAM_UNUSED = 0, 5, 7
SQL_ERROR, SQL_NTS = -1, -3
STATUS_NAMES = {0: "SUCCESS", 5: "ERROR", 6: "SUCCESS_WITH_INFO", 7: "UNUSED", 1: "DIAG_UNAVAILABLE"}


class ArrayInsert:
    """INSERT INTO t (k, v) VALUES (?, ?) over an array of sets, straight
    through libodbc, keeping the status of every set."""

    def __init__(self, connection):
        lib = self.lib = ctypes.CDLL("libodbc.so.2")
        lib.SQLDriverConnect.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_short,
                                         ctypes.c_char_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short),
                                         ctypes.c_ushort]
        lib.SQLBindParameter.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_short,
                                         ctypes.c_short, SQLULEN, ctypes.c_short, ctypes.c_void_p, SQLLEN,
                                         ctypes.c_void_p]
        lib.SQLSetStmtAttr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        lib.SQLExecDirect.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.SQLSetEnvAttr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        self.env, self.dbc = ctypes.c_void_p(), ctypes.c_void_p()
        lib.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(self.env))
        lib.SQLSetEnvAttr(self.env, 200, ctypes.c_void_p(3), 0)
        lib.SQLAllocHandle(SQL_HANDLE_DBC, self.env, ctypes.byref(self.dbc))
        rc = lib.SQLDriverConnect(self.dbc, None, connection.encode(), SQL_NTS, None, 0, None, 0)
        if rc not in (0, 1):
            raise RuntimeError(f"SQLDriverConnect: {rc}")

    def run(self, rows, records=None):
        """(return code, statuses, sets processed) of one SQLExecDirect; the
        list `records`, when given, receives (SQLSTATE, text) of every
        diagnostic record of the call."""
        lib = self.lib
        stmt = ctypes.c_void_p()
        lib.SQLAllocHandle(SQL_HANDLE_STMT, self.dbc, ctypes.byref(stmt))
        n = len(rows)
        width = max(len(k) for k, _ in rows) + 1
        keys = ctypes.create_string_buffer(width * n)
        key_lengths = (SQLLEN * n)()
        values = (ctypes.c_int * n)()
        value_lengths = (SQLLEN * n)(*([4] * n))
        for i, (key, value) in enumerate(rows):
            ctypes.memmove(ctypes.addressof(keys) + i * width, key.encode(), len(key))
            key_lengths[i] = len(key)
            values[i] = value
        statuses = (ctypes.c_ushort * n)(*([99] * n))
        processed = SQLULEN(0)
        lib.SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, ctypes.c_void_p(n), 0)
        lib.SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, ctypes.cast(statuses, ctypes.c_void_p), 0)
        lib.SQLSetStmtAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, ctypes.cast(ctypes.byref(processed), ctypes.c_void_p),
                           0)
        lib.SQLBindParameter(stmt, 1, 1, SQL_C_CHAR, SQL_VARCHAR, width, 0, keys, width, key_lengths)
        lib.SQLBindParameter(stmt, 2, 1, SQL_C_SLONG, SQL_INTEGER, 0, 0, values, 4, value_lengths)
        rc = lib.SQLExecDirect(stmt, f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (?, ?)".encode(), SQL_NTS)
        if records is not None:
            count = ctypes.c_int(0)
            lib.SQLGetDiagField(SQL_HANDLE_STMT, stmt, 0, 2, ctypes.byref(count), 0, None)  # SQL_DIAG_NUMBER
            for number in range(1, count.value + 1):
                state, text = ctypes.create_string_buffer(6), ctypes.create_string_buffer(1024)
                native, length = ctypes.c_int(), ctypes.c_short()
                lib.SQLGetDiagRec(SQL_HANDLE_STMT, stmt, number, state, ctypes.byref(native), text, 1024,
                                  ctypes.byref(length))
                records.append((state.value.decode(), text.value.decode(errors="replace")))
        lib.SQLFreeHandle(SQL_HANDLE_STMT, stmt)
        return rc, list(statuses), processed.value

    def close(self):
        self.lib.SQLDisconnect(self.dbc)
        self.lib.SQLFreeHandle(SQL_HANDLE_DBC, self.dbc)
        self.lib.SQLFreeHandle(SQL_HANDLE_ENV, self.env)


def stored(cql):
    return {row[0] for row in cql.execute(f"SELECT v FROM {KEYSPACE}.t").fetchall()}


def check_mode(mode, cql, failures):
    writer = ArrayInsert(connection_string(mode) + f";CachedRowsLimit={BATCH}")
    # (name, number of sets, the set with the refused key, statuses wanted)
    cases = [
        # The third batch (sets 11 to 15) holds the refused key: it is lost
        # whole when set 15 fills it, and the execution stops there.
        ("a batch lost part way", 20, 13, ["SUCCESS"] * 10 + ["ERROR"] * 5 + ["UNUSED"] * 5),
        # The last batch (sets 6 to 8) is sent when the execution ends.
        ("the last batch lost", 8, 7, ["SUCCESS"] * 5 + ["ERROR"] * 3),
    ]
    for name, count, refused, want in cases:
        cql.execute(f"TRUNCATE {KEYSPACE}.t")
        rows = [(LONG_KEY if i == refused else f"key-{i}", i) for i in range(1, count + 1)]
        rc, statuses, processed = writer.run(rows)
        got = [STATUS_NAMES.get(s, str(s)) for s in statuses]
        if rc != SQL_ERROR:
            failures.append(f"mode {mode}, {name}: SQLExecute answered {rc}, not SQL_ERROR")
        if got != want:
            failures.append(f"mode {mode}, {name}: statuses {got}, not {want}")
        present = stored(cql)
        missing = [i for i, s in enumerate(statuses, 1) if s == SQL_PARAM_SUCCESS and i not in present]
        if missing:
            failures.append(f"mode {mode}, {name}: sets {missing} marked SQL_PARAM_SUCCESS are not in the table")
        if processed != want.index("ERROR") + want.count("ERROR"):
            failures.append(f"mode {mode}, {name}: {processed} sets processed")
    writer.close()

    # pyodbc sends the whole array in one SQLExecute and hears the failure.
    cql.execute(f"TRUNCATE {KEYSPACE}.t")
    connection = pyodbc.connect(connection_string(mode) + f";CachedRowsLimit={BATCH}", autocommit=True)
    cursor = connection.cursor()
    cursor.fast_executemany = True
    cursor.setinputsizes([(pyodbc.SQL_WVARCHAR, len(LONG_KEY), 0), (pyodbc.SQL_INTEGER, 0, 0)])
    rows = [(LONG_KEY if i == 13 else f"key-{i}", i) for i in range(1, 21)]
    try:
        cursor.executemany(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (?, ?)", rows)
        failures.append(f"mode {mode}: executemany returned without an error, {len(stored(cql))} of 20 rows stored")
    except pyodbc.Error:
        pass

    # A value the column cannot take ('abc' for an int) fails its row
    # wherever it stands, the last one too: the call raises, and the rows
    # before it are written, those after it not sent.
    cursor.setinputsizes([(pyodbc.SQL_WVARCHAR, 20, 0), (pyodbc.SQL_WVARCHAR, 10, 0)])
    for bad in (3, 2, 1):
        cql.execute(f"TRUNCATE {KEYSPACE}.t")
        rows = [(f"key-{i}", "abc" if i == bad else str(i)) for i in range(1, 4)]
        try:
            cursor.executemany(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (?, ?)", rows)
            failures.append(f"mode {mode}: executemany with row {bad} of 3 bad returned without an error")
        except pyodbc.Error as error:
            if "22018" not in str(error.args):
                failures.append(f"mode {mode}: row {bad} of 3 bad: {error.args}, not 22018")
        if stored(cql) != set(range(1, bad)):
            failures.append(f"mode {mode}: row {bad} of 3 bad: rows {sorted(stored(cql))} stored, "
                            f"not {list(range(1, bad))}")
    connection.close()


def main():
    return run_in_own_keyspace(KEYSPACE, {"t": "k text PRIMARY KEY, v int"}, lambda cql: None, (check_mode,))


if __name__ == "__main__":
    sys.exit(main())
