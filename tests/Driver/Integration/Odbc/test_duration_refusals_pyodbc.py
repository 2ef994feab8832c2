"""A duration column, which SQL does not present, named in a statement of
query modes 0 and 2: every statement that names it (a select list, a
qualified name, WHERE, ORDER BY, a sub-query, INSERT and UPDATE with a
literal or a marker, a user type's duration field) is refused when it is
prepared with HYC00 in words that name the column and its type, and nothing
is written; SELECT * leaves the column out, and a name no column has is
still 42S22, also once another client has dropped the duration column after
the connection refused it.  Mode 2 sends a text the engine refuses to Cassandra as CQL: a
count of the column is CQL's answer there.  The tables live in a keyspace of
the test's own."""
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, cql_session, run_in_own_keyspace  # noqa: E402

KEYSPACE = "quarn_duration_refusals"
T = f"{KEYSPACE}.spans"
U = f"{KEYSPACE}.trips"
SPANS = "k int PRIMARY KEY, d duration, n int"

# (statement, parameters, the column the refusal names)
REFUSED = [
    (f"SELECT d FROM {T}", (), "d"),
    (f"SELECT s.d FROM {T} s", (), "d"),
    (f"SELECT \"d\" FROM {T}", (), "d"),
    (f"SELECT k FROM {T} WHERE d = '1h'", (), "d"),
    (f"SELECT k FROM {T} ORDER BY d", (), "d"),
    (f"SELECT COUNT(d) FROM {T}", (), "d"),
    (f"SELECT k FROM {U} WHERE n IN (SELECT n FROM {T} WHERE d IS NULL)", (), "d"),
    (f"INSERT INTO {T} (k, d) VALUES (2, '1h')", (), "d"),
    (f"INSERT INTO {T} (k, d) VALUES (?, ?)", (3, "1h"), "d"),
    (f"UPDATE {T} SET d = '2h' WHERE k = 1", (), "d"),
    (f"UPDATE {T} SET d = ? WHERE k = 1", ("2h",), "d"),
    (f"SELECT leg_len FROM {U}", (), "leg_len"),
]
# What mode 2's CQL answers of a text the engine refused.
CQL_ANSWERS = {f"SELECT COUNT(d) FROM {T}": [(1,)]}


def prepare(cql):
    # The table of the user type is made once the type is there.
    cql.execute(f"CREATE TYPE {KEYSPACE}.leg (len duration, tag text)")
    cql.execute(f"CREATE TABLE {U} (k int PRIMARY KEY, leg frozen<leg>, n int)")
    cql.execute(f"INSERT INTO {T} (k, d, n) VALUES (1, 1h30m, 5)")
    cql.execute(f"INSERT INTO {U} (k, leg, n) VALUES (1, {{len: 2d, tag: 'x'}}, 5)")
    for mode in (0, 2):
        cql.execute(f"CREATE TABLE {KEYSPACE}.gone{mode} ({SPANS})")


def check_refusals(mode, cql, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for text, parameters, column in REFUSED:
        what = f"mode {mode}: {text}"
        expected = CQL_ANSWERS.get(text) if mode == 2 else None
        try:
            cursor.execute(text, *parameters)
            got = [tuple(r) for r in cursor.fetchall()] if cursor.description else None
            if expected is None or got != expected:
                failures.append(f"{what}: answers {got}, not refused")
            continue
        except pyodbc.Error as error:
            state, message = error.args[0], error.args[1]
        if expected is not None:
            failures.append(f"{what}: refused ({message}), not CQL's answer {expected}")
        elif state != "HYC00" or f"duration (21) of the column {column} " not in message:
            failures.append(f"{what}: {state} {message}, not HYC00 naming duration (21) and {column}")
    # Nothing written: CQL's row alone, with its duration (which the driver
    # reads in no mode: python's client reads it).
    cluster, session = cql_session()
    try:
        rows = [(r.k, r.n, (r.d.months, r.d.days, r.d.nanoseconds))
                for r in session.execute(f"SELECT k, n, d FROM {T}")]
    finally:
        cluster.shutdown()
    if rows != [(1, 5, (0, 0, 5400 * 10**9))]:
        failures.append(f"mode {mode}: {rows} after the refused writes, not CQL's row 1 of 1h30m")


def check_listing(mode, cql, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    rows = [tuple(r) for r in cursor.execute(f"SELECT * FROM {T}").fetchall()]
    names = [d[0] for d in cursor.description]
    if names != ["k", "n"] or rows != [(1, 5)]:
        failures.append(f"mode {mode}: SELECT * gives {names} {rows}, not [k, n] [(1, 5)]")
    try:
        cursor.execute(f"SELECT x FROM {T}")
        failures.append(f"mode {mode}: a column that is not there is read")
    except pyodbc.Error as error:
        if error.args[0] != "42S22":
            failures.append(f"mode {mode}: a column that is not there answers {error}, not 42S22")


def check_dropped(mode, cql, failures):
    """The connection refused the column; another client drops it: the
    name is then not found, as of a table read again."""
    table = f"{KEYSPACE}.gone{mode}"
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    states = []
    for step in ("before", "after"):
        if step == "after":
            cluster, session = cql_session()
            try:
                session.execute(f"ALTER TABLE {table} DROP d")
            finally:
                cluster.shutdown()
        try:
            cursor.execute(f"SELECT d FROM {table}")
            states.append("success")
        except pyodbc.Error as error:
            states.append(error.args[0])
    if states != ["HYC00", "42S22"]:
        failures.append(f"mode {mode}: SELECT d before and after another client drops it answers {states}, "
                        "not HYC00 then 42S22")


def main():
    return run_in_own_keyspace(KEYSPACE, {"spans": SPANS}, prepare, [check_refusals, check_listing, check_dropped])


if __name__ == "__main__":
    sys.exit(main())
