"""A table another connection makes is known at once to a connection that
was open before it, in a keyspace of the test's own: an engine SELECT (mode
0 and the default mode) reads it within a second, and SQLTables lists it and
SQLColumns its columns, without waiting for the client's periodic schema
refresh.  A column another connection adds is found at once by an engine
statement, as SQLColumns lists it, and a missing column is still 42S22.  A
column another connection drops leaves SELECT * running: NULL in the
statement whose columns were taken before the drop, gone from the next."""
import os
import sys
import time

import pyodbc

DSN = "DSN=QuarnCassDSN"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def timed(action):
    start = time.monotonic()
    try:
        return action(), time.monotonic() - start
    except pyodbc.Error as error:
        return error.args, time.monotonic() - start


def main():
    keyspace = f"i127follow_{os.getpid()}"
    maker = pyodbc.connect(f"{DSN};QueryMode=1", autocommit=True).cursor()
    maker.execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                  "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    try:
        maker.execute(f"CREATE TABLE {keyspace}.seen (id int PRIMARY KEY)")
        # Open, and having read the keyspace, before the new tables exist.
        observers = {mode: pyodbc.connect(f"{DSN};QueryMode={mode}", autocommit=True) for mode in (0, 2)}
        for observer in observers.values():
            observer.cursor().execute(f"SELECT id FROM {keyspace}.seen").fetchall()
        for n, (mode, observer) in enumerate(observers.items()):
            table = f"ext{n}"
            maker.execute(f"CREATE TABLE {keyspace}.{table} (id int PRIMARY KEY, v text)")
            maker.execute(f"INSERT INTO {keyspace}.{table} (id, v) VALUES (1, 'made elsewhere')")
            rows, seconds = timed(lambda: observer.cursor().execute(f"SELECT v FROM {keyspace}.{table}").fetchall())
            check(not isinstance(rows, tuple) and [tuple(r) for r in rows] == [("made elsewhere",)],
                  f"mode {mode}: the new table's rows: {rows}")
            check(seconds < 1, f"mode {mode}: the new table was read after {seconds:.2f} s")

        # The catalog functions re-read a schema another client changed.
        cursor = observers[0].cursor()
        maker.execute(f"CREATE TABLE {keyspace}.listed (id int PRIMARY KEY, w bigint)")
        tables, seconds = timed(lambda: [r.table_name for r in cursor.tables(schema=keyspace)])
        check(tables == ["ext0", "ext1", "listed", "seen"], f"SQLTables after a table made elsewhere: {tables}")
        check(seconds < 1, f"SQLTables after a table made elsewhere took {seconds:.2f} s")
        maker.execute(f"ALTER TABLE {keyspace}.listed ADD x text")
        columns = [r.column_name for r in cursor.columns(schema=keyspace, table="listed")]
        check(columns == ["id", "w", "x"], f"SQLColumns after a column added elsewhere: {columns}")

        # A column another client adds to a table the connection has read:
        # an engine statement naming it finds it at once (modes 0 and 2),
        # where the same connection's SQLColumns already lists it; a column
        # that does not exist is still 42S22.
        for n, (mode, observer) in enumerate(observers.items()):
            column = f"added{n}"
            cursor = observer.cursor()
            cursor.execute(f"SELECT id FROM {keyspace}.seen").fetchall()
            maker.execute(f"ALTER TABLE {keyspace}.seen ADD {column} text")
            maker.execute(f"INSERT INTO {keyspace}.seen (id, {column}) VALUES ({n + 1}, 'new column')")
            rows, seconds = timed(lambda: cursor.execute(
                f"SELECT {column} FROM {keyspace}.seen WHERE id = {n + 1}").fetchall())
            check(not isinstance(rows, tuple) and [tuple(r) for r in rows] == [("new column",)],
                  f"mode {mode}: the column added elsewhere: {rows}")
            check(seconds < 1, f"mode {mode}: the column added elsewhere was read after {seconds:.2f} s")
            written, _ = timed(lambda: cursor.execute(
                f"UPDATE {keyspace}.seen SET {column} = 'changed' WHERE id = {n + 1}").rowcount)
            check(written == 1, f"mode {mode}: the UPDATE of the column added elsewhere: {written}")
        state, _ = timed(lambda: observers[0].cursor().execute(f"SELECT nowhere FROM {keyspace}.seen").fetchall())
        check(isinstance(state, tuple) and state[0] == "42S22", f"mode 0: a column that does not exist: {state}")

        # A column another client drops from a table the connection has
        # read: SELECT * runs (the schema read again), the dropped column
        # NULL in the statement whose columns were taken before the drop and
        # gone from the next one; naming it is 42S22.
        for n, (mode, observer) in enumerate(observers.items()):
            table = f"dropped{n}"
            maker.execute(f"CREATE TABLE {keyspace}.{table} (id int PRIMARY KEY, a text, b int)")
            maker.execute(f"INSERT INTO {keyspace}.{table} (id, a, b) VALUES (1, 'kept', 2)")
            cursor = observer.cursor()
            cursor.execute(f"SELECT * FROM {keyspace}.{table}").fetchall()
            maker.execute(f"ALTER TABLE {keyspace}.{table} DROP b")
            for attempt in ("prepared before the drop", "after it"):
                try:
                    cursor.execute(f"SELECT * FROM {keyspace}.{table}")
                    names = [d[0] for d in cursor.description]
                    rows = [tuple(r) for r in cursor.fetchall()]
                    expected = [(1, "kept", None)] if "b" in names else [(1, "kept")]
                    check(rows == expected, f"mode {mode}: SELECT * {attempt}: {names} {rows}")
                    if attempt == "after it":
                        check(names == ["id", "a"], f"mode {mode}: the columns of SELECT * after the drop: {names}")
                except pyodbc.Error as error:
                    failures.append(f"mode {mode}: SELECT * {attempt} of a column dropped elsewhere: {error.args}")
            state, _ = timed(lambda: cursor.execute(f"SELECT b FROM {keyspace}.{table}").fetchall())
            check(isinstance(state, tuple) and state[0] == "42S22", f"mode {mode}: the dropped column named: {state}")
        for observer in observers.values():
            observer.close()
    finally:
        maker.execute(f"DROP KEYSPACE {keyspace}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
