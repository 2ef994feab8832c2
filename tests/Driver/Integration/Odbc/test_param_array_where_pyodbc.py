"""An array of parameter sets over an UPDATE or a DELETE with a marker in its
WHERE, through pyodbc's fast executemany (one SQLExecute over the array) in
query modes 0 and 2: every set runs with its own values, whether its WHERE
names the key (a filter Cassandra applies) or another column (one the engine
applies), and a set that matches no row changes nothing (in mode 2 the
statement is not sent as CQL, where such an UPDATE would write the row).
INSERT ... SELECT with a marker in the WHERE of its query copies the rows
each set picks.  The rows are read back in CQL mode after each call.  Through libodbc, the same UPDATE over an
array of three sets marks each set SQL_PARAM_SUCCESS and SQLRowCount answers
the rows of all sets together.

The table lives in a keyspace of the test's own, made and dropped here."""
import ctypes
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402
from test_sql_params_pyodbc import (SQL_ATTR_PARAM_STATUS_PTR, SQL_ATTR_PARAMS_PROCESSED_PTR,  # noqa: E402
                                    SQL_ATTR_PARAMSET_SIZE, SQL_INTEGER, SQL_PARAM_INPUT, SQLLEN, SQLULEN, Odbc)

KEYSPACE = "quarn_param_array_where"
TABLE = f"{KEYSPACE}.t"
COPY = f"{KEYSPACE}.copy"
START = {k: (k * 10, f"w{k}") for k in range(1, 7)}

SQL_C_SLONG = -16


def reset(cql):
    cql.execute(f"TRUNCATE {TABLE}")
    for k, (v, w) in START.items():
        cql.execute(f"INSERT INTO {TABLE} (k, v, w) VALUES ({k}, {v}, '{w}')")


def rows(cql, table=TABLE):
    cql.execute(f"SELECT k, v, w FROM {table}")
    return {int(k): (None if v is None else int(v), w) for k, v, w in cql.fetchall()}


def expected(changes):
    """START with each key's row replaced (a value) or deleted (None)."""
    table = dict(START)
    for k, row in changes.items():
        if row is None:
            table.pop(k, None)
        else:
            table[k] = row
    return table


# (what, statement, parameter sets, the rows afterwards against START)
CASES = [
    ("UPDATE, markers in SET and on the key", f"UPDATE {TABLE} SET v = ? WHERE k = ?",
     [(101, 1), (102, 2), (199, 99), (104, 4)],
     {1: (101, "w1"), 2: (102, "w2"), 4: (104, "w4")}),
    ("UPDATE, a marker on a non-key column", f"UPDATE {TABLE} SET v = ? WHERE w = ?",
     [(203, "w3"), (299, "nothing"), (205, "w5")],
     {3: (203, "w3"), 5: (205, "w5")}),
    ("UPDATE, markers on the key and a non-key column", f"UPDATE {TABLE} SET w = ? WHERE k = ? AND v = ?",
     [("x1", 1, 10), ("x2", 2, 99), ("x6", 6, 60)],
     {1: (10, "x1"), 6: (60, "x6")}),
    ("DELETE, a marker on the key", f"DELETE FROM {TABLE} WHERE k = ?",
     [(2,), (99,), (5,)],
     {2: None, 5: None}),
    ("DELETE, a marker on a non-key column", f"DELETE FROM {TABLE} WHERE w = ?",
     [("w1",), ("w6",), ("nothing",)],
     {1: None, 6: None}),
    ("DELETE, a comparison with a marker", f"DELETE FROM {TABLE} WHERE v > ? AND k = ?",
     [(0, 3), (100, 4), (0, 6)],
     {3: None, 6: None}),
]


def array_update(connection, sets):
    """UPDATE t SET v = ? WHERE k = ? over an array of (v, k) sets through
    libodbc: (return code, statuses, sets processed, row count)."""
    odbc = Odbc(connection)
    try:
        lib = odbc.lib
        lib.SQLRowCount.argtypes = [ctypes.c_void_p, ctypes.POINTER(SQLLEN)]
        n = len(sets)
        values = (ctypes.c_int * n)(*[v for v, _ in sets])
        keys = (ctypes.c_int * n)(*[k for _, k in sets])
        lengths = (SQLLEN * n)(*([4] * n))
        statuses = (ctypes.c_ushort * n)(*([99] * n))
        processed = SQLULEN(0)
        odbc.prepare(f"UPDATE {TABLE} SET v = ? WHERE k = ?")
        odbc.call("SQLSetStmtAttr", SQL_ATTR_PARAMSET_SIZE, ctypes.c_void_p(n), 0)
        odbc.call("SQLSetStmtAttr", SQL_ATTR_PARAM_STATUS_PTR, ctypes.cast(statuses, ctypes.c_void_p), 0)
        odbc.call("SQLSetStmtAttr", SQL_ATTR_PARAMS_PROCESSED_PTR,
                  ctypes.cast(ctypes.byref(processed), ctypes.c_void_p), 0)
        for number, array in ((1, values), (2, keys)):
            odbc.call("SQLBindParameter", number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                      ctypes.cast(array, ctypes.c_void_p), 4, lengths)
        rc = lib.SQLExecute(odbc.stmt)
        count = SQLLEN(-2)
        lib.SQLRowCount(odbc.stmt, ctypes.byref(count))
        return rc, list(statuses), processed.value, count.value
    finally:
        odbc.close()


def check_mode(mode, cql, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    cursor.fast_executemany = True
    for what, text, sets, changes in CASES:
        reset(cql)
        try:
            cursor.executemany(text, sets)
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: {what}: {error.args}")
            continue
        got, want = rows(cql), expected(changes)
        if got != want:
            failures.append(f"mode {mode}: {what}: rows {got}, not {want}")
    for where, sets in (("k = ?", [(1,), (99,), (3,)]), ("w = ?", [("w1",), ("nothing",), ("w3",)])):
        reset(cql)
        cql.execute(f"TRUNCATE {COPY}")
        what = f"INSERT ... SELECT ... WHERE {where}"
        try:
            cursor.executemany(f"INSERT INTO {COPY} (k, v, w) SELECT k, v, w FROM {TABLE} WHERE {where}", sets)
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: {what}: {error.args}")
            continue
        want = {k: START[k] for k in (1, 3)}
        if rows(cql, COPY) != want or rows(cql) != START:
            failures.append(f"mode {mode}: {what}: copied {rows(cql, COPY)}, not {want}")
    connection.close()

    # Statuses and the row count of the whole array.
    reset(cql)
    try:
        rc, statuses, processed, count = array_update(connection_string(mode), [(301, 1), (399, 99), (303, 3)])
    except RuntimeError as error:
        failures.append(f"mode {mode}: UPDATE of three sets through libodbc: {error}")
        return
    if (rc, statuses, processed, count) != (0, [0, 0, 0], 3, 2):
        failures.append(f"mode {mode}: UPDATE of three sets through libodbc: return code {rc}, statuses "
                        f"{statuses}, {processed} processed, row count {count}; not 0, [0, 0, 0], 3, 2")
    want = expected({1: (301, "w1"), 3: (303, "w3")})
    if rows(cql) != want:
        failures.append(f"mode {mode}: UPDATE of three sets through libodbc: rows {rows(cql)}, not {want}")


def main():
    return run_in_own_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, v int, w text", "copy": "k int PRIMARY KEY, v int, w text"}, lambda cql: None, (check_mode,))


if __name__ == "__main__":
    sys.exit(main())
