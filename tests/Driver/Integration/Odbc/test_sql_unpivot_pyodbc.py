"""UNPIVOT through pyodbc and unixODBC in query modes 0 (SQL) and 2 (SQL
with CQL fallback) against the node, over tables of the test's own keyspace
written in CQL mode.  Every answer is worked out again here from the plain
rows: NULL measures dropped unless INCLUDE NULLS keeps them, groups with
label values of their own, grouping over the unpivot's label column, two
long binary measures sorted by their label, a text measure of 100,000
characters, and EXCEPT, which the engine refuses."""
import os
import sys

import pyodbc

SKIP = 77
KEYSPACE = "quarn_unpivot_e2e"
LONG_TEXT = 100000


def connection_string(mode):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};"
            f"QueryMode={mode}")


# (k, q1, q2, q3): q3 is bigint, so the measure over the three is BIGINT.
QUARTERS = [(1, 10, 11, 12), (2, 20, None, 22), (3, None, None, None), (4, -5, 2147483647, 9000000000)]
# (k, b1, b2): blobs past 256 bytes, each group's own.
BLOBS = [(1, b"a" * 300, b"b" * 400), (2, b"c" * 500, b"d" * 600)]


def create(cql):
    """The test's keyspace and tables, written in CQL mode."""
    statements = [
        f"DROP KEYSPACE IF EXISTS {KEYSPACE}",
        f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}",
        f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, q1 int, q2 int, q3 bigint)",
        f"CREATE TABLE {KEYSPACE}.t2 (k int PRIMARY KEY)",
        f"CREATE TABLE {KEYSPACE}.b (k int PRIMARY KEY, b1 blob, b2 blob)",
        f"CREATE TABLE {KEYSPACE}.w (k int PRIMARY KEY, t1 text, t2 text)",
    ]
    for statement in statements:
        cql.execute(statement)
    for row in QUARTERS:
        values = ", ".join("null" if value is None else str(value) for value in row)
        cql.execute(f"INSERT INTO {KEYSPACE}.t (k, q1, q2, q3) VALUES ({values})")
    cql.execute(f"INSERT INTO {KEYSPACE}.t2 (k) VALUES (1)")
    for k, b1, b2 in BLOBS:
        cql.execute(f"INSERT INTO {KEYSPACE}.b (k, b1, b2) VALUES ({k}, 0x{b1.hex()}, 0x{b2.hex()})")
    long_text = "x" * (LONG_TEXT - 1) + "z"
    cql.execute(f"INSERT INTO {KEYSPACE}.w (k, t1, t2) VALUES (1, '{long_text}', 'short')")


def rows(cursor, sql):
    cursor.execute(sql)
    return [tuple(row) for row in cursor.fetchall()]


def expected_unpivot(include_nulls):
    out = []
    for k, *values in QUARTERS:
        for name, value in zip(("q1", "q2", "q3"), values):
            if include_nulls or value is not None:
                out.append((k, value, name))
    return sorted(out, key=repr)


def check_mode(mode, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()

    def expect(what, sql, wanted, ordered=False):
        try:
            got = rows(cursor, sql)
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: {what}: {error}")
            return
        if not ordered:
            got, wanted = sorted(got, key=repr), sorted(wanted, key=repr)
        if got != wanted:
            failures.append(f"mode {mode}: {what}: got {got[:8]}, wanted {wanted[:8]}")

    t = f"{KEYSPACE}.t"
    expect("NULL measures are dropped", f"SELECT * FROM {t} UNPIVOT (amount FOR quarter IN (q1, q2, q3)) u",
           expected_unpivot(False))
    cursor.execute(f"SELECT * FROM {t} UNPIVOT (amount FOR quarter IN (q1, q2, q3)) u")
    names = [d[0].lower() for d in cursor.description]
    if names != ["k", "amount", "quarter"] or cursor.description[1][1] is not int:
        failures.append(f"mode {mode}: columns {cursor.description}")
    cursor.fetchall()
    expect("INCLUDE NULLS keeps them", f"SELECT * FROM {t} UNPIVOT INCLUDE NULLS (amount FOR quarter IN (q1, q2, q3)) u",
           expected_unpivot(True))

    labelled = []
    for k, q1, q2, q3 in QUARTERS:
        for m1, m2, label in ((q1, q2, "H1"), (q3, q3, "q3_q3")):
            if m1 is not None and m2 is not None:
                labelled.append((k, m1, m2, label))
    expect("groups with label values", f"SELECT * FROM {t} UNPIVOT ((m1, m2) FOR u IN ((q1, q2) AS 'H1', (q3, q3))) x",
           labelled)

    sums = {}
    for k, *values in QUARTERS:
        for name, value in zip(("q1", "q2", "q3"), values):
            if value is not None:
                sums[name] = sums.get(name, 0) + value
    expect("grouping by the label, whose position holds an int column in the table",
           f"SELECT u, SUM(m) FROM {t} UNPIVOT (m FOR u IN (q1, q2, q3)) x GROUP BY u", list(sums.items()))

    by_label = sorted(((label, k, value) for k, *blobs in BLOBS for label, value in zip(("b1", "b2"), blobs)))
    expect("long binary measures sorted by their label keep their group's value",
           f"SELECT u, k, m FROM {KEYSPACE}.b UNPIVOT (m FOR u IN (b1, b2)) x ORDER BY u, k",
           [(label, k, value) for label, k, value in by_label], ordered=True)

    try:
        texts = rows(cursor, f"SELECT u, m FROM {KEYSPACE}.w UNPIVOT (m FOR u IN (t1, t2)) x")
        lengths = sorted((label, len(value), value[-1]) for label, value in texts)
        if lengths != [("t1", LONG_TEXT, "z"), ("t2", 5, "t")]:
            failures.append(f"mode {mode}: the long text measure came back as {lengths}")
    except pyodbc.Error as error:
        failures.append(f"mode {mode}: the long text measure: {error}")

    try:
        cursor.execute(f"SELECT k FROM {t} EXCEPT SELECT k FROM {KEYSPACE}.t2")
        got = cursor.fetchall()
        failures.append(f"mode {mode}: EXCEPT gave rows {got}")
    except pyodbc.Error as error:
        text = str(error)
        if mode == 0 and ("42000" not in text or "does not run EXCEPT" not in text):
            failures.append(f"mode 0: EXCEPT failed without naming the refused operation: {error}")
        if ".cpp" in text:
            failures.append(f"mode {mode}: the refusal of EXCEPT shows a source file: {error}")
    connection.close()


def main():
    try:
        cql = pyodbc.connect(connection_string(1), autocommit=True)
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    failures = []
    try:
        create(cql.cursor())
        for mode in (0, 2):
            check_mode(mode, failures)
    finally:
        cql.cursor().execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cql.close()
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
