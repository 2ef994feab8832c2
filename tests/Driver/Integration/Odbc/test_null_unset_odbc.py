"""An INSERT over rows whose NULLs fall anywhere is one prepared statement on
the node, of all the statement's columns, in query modes 0 and 2.

5,000 rows over 16 nullable int columns, each NULL with p = 0.5 (thousands
of NULL patterns), go in as one array through pyodbc's fast executemany and
through libodbc (param_array_program.c, SQL_C_SLONG bound column-wise with
SQL_NULL_DATA), half of them over rows that hold a value in every column.
Read back through CQL (python3-cassandra): a NULL leaves the stored value
where the row had one, and a row that did not exist gets none there (it
reads NULL, and a row of NULLs alone exists); every value given is stored.
The node's prepared statements of the table (system.prepared_statements)
counted before and after grow by one at most, and single-row INSERTs of
other NULL patterns add none.  With EnableNullInsert=1 a NULL is stored as
NULL, over the same one statement.

The table lives in a keyspace of the test's own, made and dropped here."""
import os
import random
import subprocess
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_null_unset"
T = f"{KEYSPACE}.t"
NULLABLE = 16
ROWS = 5000
NAMES = [f"c{i}" for i in range(NULLABLE)]
INSERT = f"INSERT INTO {T} (k, {', '.join(NAMES)}) VALUES ({', '.join('?' * (NULLABLE + 1))})"
PROGRAM = os.environ.get("QUARN_PARAM_ARRAY_PROGRAM")


def stored(key, column):
    """What the seeded rows (the even keys) hold before the array."""
    return -(key * 100 + column)


def given(key, column):
    return key * 100 + column


def array_rows(seed):
    """ROWS rows with NULLs at random; the last two hold NULL in every
    column, one over a seeded row and one where no row was."""
    draw = random.Random(seed)
    rows = [[key] + [None if draw.random() < 0.5 else given(key, i) for i in range(NULLABLE)] for key in range(ROWS)]
    rows[-2] = [ROWS - 2] + [None] * NULLABLE
    rows[-1] = [ROWS - 1] + [None] * NULLABLE
    return rows


def seed(session):
    """The even keys get a value in every column; the odd ones no row."""
    session.execute(f"TRUNCATE {T}")
    statement = session.prepare(f"INSERT INTO {T} (k, {', '.join(NAMES)}) VALUES ({', '.join('?' * (NULLABLE + 1))})")
    from cassandra.concurrent import execute_concurrent_with_args
    execute_concurrent_with_args(
        session, statement, [[key] + [stored(key, i) for i in range(NULLABLE)] for key in range(0, ROWS, 2)],
        concurrency=64)


def driver_statements(session):
    """The node's prepared statements that name the table as the driver
    writes it (its names quoted)."""
    return sum(1 for row in session.execute("SELECT query_string FROM system.prepared_statements")
               if f'"{KEYSPACE}"' in row.query_string)


def check_rows(session, rows, what, failures, null_insert=False):
    found = {row[0]: list(row[1:]) for row in session.execute(f"SELECT k, {', '.join(NAMES)} FROM {T}")}
    wrong = []
    for row in rows:
        key = row[0]
        had = (key % 2 == 0)
        expected = [value if value is not None else (None if null_insert or not had else stored(key, i))
                    for i, value in enumerate(row[1:])]
        if found.get(key) != expected:
            wrong.append(f"k={key}: {found.get(key)} instead of {expected}")
    if wrong:
        failures.append(f"{what}: {len(wrong)} rows wrong, first {wrong[:3]}")


def run_pyodbc(mode, rows, setting=""):
    connection = pyodbc.connect(connection_string(mode) + setting, autocommit=True)
    cursor = connection.cursor()
    cursor.fast_executemany = True
    cursor.executemany(INSERT, rows)
    connection.close()


def run_program(mode, rows):
    lines = "".join("|".join("NULL" if v is None else str(v) for v in row) + "\n" for row in rows)
    done = subprocess.run([PROGRAM, connection_string(mode), "int", INSERT], input=lines, capture_output=True,
                          text=True, timeout=300)
    if done.returncode != 0:
        return f"exit {done.returncode}: {done.stderr.strip()}"
    head, statuses = done.stdout.splitlines()[:2]
    if head != f"RC 0 PROCESSED {len(rows)}" or set(statuses.split(" ")[1].split(",")) != {"0"}:
        return f"{head}; {done.stdout.splitlines()[2:5]}"
    return None


def check(session, failures):
    clients = [("pyodbc", run_pyodbc)]
    if PROGRAM:
        clients.append(("libodbc", run_program))
    else:
        failures.append("QUARN_PARAM_ARRAY_PROGRAM is not set")
    for mode in (0, 2):
        for number, (client, run) in enumerate(clients):
            what = f"mode {mode}, {client}"
            rows = array_rows(mode * 10 + number)
            seed(session)
            before = driver_statements(session)
            try:
                answer = run(mode, rows)
            except pyodbc.Error as error:
                answer = str(error)
            if answer:
                failures.append(f"{what}: the array failed: {answer}")
                continue
            after = driver_statements(session)
            if after - before > 1:
                failures.append(f"{what}: the node's prepared statements of the table went {before} -> {after}")
            check_rows(session, rows, what, failures)

        # One row at a time, other NULL patterns: the same statement.
        seed(session)
        before = driver_statements(session)
        connection = pyodbc.connect(connection_string(mode), autocommit=True)
        single = [[0] + [None] * NULLABLE, [1] + [given(1, i) if i % 2 else None for i in range(NULLABLE)],
                  [2] + [None if i % 3 else given(2, i) for i in range(NULLABLE)]]
        for row in single:
            connection.cursor().execute(INSERT, *row)
        connection.execute(f"INSERT INTO {T} (k, c0, c1) VALUES (4, NULL, 7)")
        connection.close()
        after = driver_statements(session)
        if after - before > 1:
            failures.append(f"mode {mode}, single rows: the node's prepared statements went {before} -> {after}")
        check_rows(session, single + [[4, None, 7] + [None] * (NULLABLE - 2)], f"mode {mode}, single rows", failures)

        # EnableNullInsert=1 writes the NULLs.
        seed(session)
        rows = array_rows(100 + mode)[:200]
        try:
            run_pyodbc(mode, rows, ";EnableNullInsert=1")
            check_rows(session, rows, f"mode {mode}, EnableNullInsert=1", failures, null_insert=True)
        except pyodbc.Error as error:
            failures.append(f"mode {mode}, EnableNullInsert=1: {error}")


if __name__ == "__main__":
    columns = ", ".join(f"{name} int" for name in NAMES)
    sys.exit(run_with_cql_keyspace(KEYSPACE, {"t": f"k int PRIMARY KEY, {columns}"}, check))
