"""Every column SQLColumns lists reads, through pyodbc: vectors (of a fixed
size element and of text) read as their CQL text, as frozen lists do, and so
do a frozen list of vectors and a tuple holding a duration, in each query
mode; SELECT * of the table gives every listed column, and the refusal of a
duration column in CQL names the column and its type.  A user-type field
whose column name would be another column's keeps a name of its own."""
import os
import sys

import pyodbc

SKIP = 77


def expect(failures, what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r} instead of {expected!r}")


def main():
    keyspace = f"lc_{os.getpid()}"
    setup = pyodbc.connect("DSN=QuarnCassDSN;QueryMode=1", autocommit=True)
    ddl = setup.cursor()
    ddl.execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    failures = []
    try:
        ddl.execute(f"CREATE TABLE {keyspace}.v (id int PRIMARY KEY, vf vector<float, 3>, vt vector<text, 2>, "
                    "lv frozen<list<vector<int, 2>>>, td tuple<int, duration>)")
        ddl.execute(f"INSERT INTO {keyspace}.v (id, vf, vt, lv, td) VALUES "
                    "(1, [1.5, -2.25, 3], ['a', 'b''c'], [[1, 2], [3, 4]], (7, 1y2mo3d4h5m6s7ms8us9ns))")
        ddl.execute(f"INSERT INTO {keyspace}.v (id, td) VALUES (2, (8, -90m))")
        check_vectors(keyspace, failures)
        # Read as a list, a vector is not written as one: refused, kept.
        writer = pyodbc.connect("DSN=QuarnCassDSN;QueryMode=0", autocommit=True).cursor()
        try:
            writer.execute(f"UPDATE {keyspace}.v SET vf = '[4, 5, 6]' WHERE id = 1")
            failures.append("a vector written through the engine")
        except pyodbc.Error:
            pass
        expect(failures, "the vector after a refused write",
               ddl.execute(f"SELECT vf FROM {keyspace}.v WHERE id = 1").fetchall()[0][0], "[1.5, -2.25, 3]")

        # A column no mode reads is named with its type where CQL selects it.
        ddl.execute(f"CREATE TABLE {keyspace}.d (id int PRIMARY KEY, span duration)")
        ddl.execute(f"INSERT INTO {keyspace}.d (id, span) VALUES (1, 1h)")
        try:
            ddl.execute(f"SELECT span FROM {keyspace}.d").fetchall()
            failures.append("a duration column read in mode 1")
        except pyodbc.Error as e:
            if "duration" not in e.args[1] or "span" not in e.args[1]:
                failures.append(f"the refusal of a duration column names neither it nor its type: {e}")

        ddl.execute(f"CREATE TYPE {keyspace}.addr (city text, zip int)")
        ddl.execute(f"CREATE TABLE {keyspace}.people (id int PRIMARY KEY, home frozen<addr>, home_city text)")
        ddl.execute(f"INSERT INTO {keyspace}.people (id, home, home_city) VALUES "
                    "(1, {city: 'Oslo', zip: 150}, 'Bergen')")
        check_clash(keyspace, failures)
    finally:
        ddl.execute(f"DROP KEYSPACE {keyspace}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


EXPECTED = [
    (1, "[1.5, -2.25, 3]", "['a', 'b''c']", "[[1, 2], [3, 4]]", "(7, 1y2mo3d4h5m6s7ms8us9ns)"),
    (2, None, None, None, "(8, -1h30m)"),
]


def check_vectors(keyspace, failures):
    for mode in (0, 1, 2):
        cursor = pyodbc.connect(f"DSN=QuarnCassDSN;QueryMode={mode}", autocommit=True).cursor()
        what = f"mode {mode}"
        listed = [c.column_name for c in cursor.columns(schema=keyspace, table="v")]
        expect(failures, f"{what}: columns", sorted(listed), ["id", "lv", "td", "vf", "vt"])
        try:
            cursor.execute(f"SELECT id, vf, vt, lv, td FROM {keyspace}.v")
            rows = sorted(tuple(r) for r in cursor.fetchall())
            expect(failures, f"{what}: the columns by name", rows, EXPECTED)
        except pyodbc.Error as e:
            failures.append(f"{what}: the columns by name: {e}")
        try:
            cursor.execute(f"SELECT * FROM {keyspace}.v")
            names = [d[0] for d in cursor.description]
            expect(failures, f"{what}: the columns of SELECT *", sorted(names), sorted(listed))
            rows = sorted(tuple(dict(zip(names, r))[n] for n in ("id", "vf", "vt", "lv", "td"))
                          for r in cursor.fetchall())
            expect(failures, f"{what}: SELECT *", rows, EXPECTED)
        except pyodbc.Error as e:
            failures.append(f"{what}: SELECT *: {e}")


def check_clash(keyspace, failures):
    for mode in (0, 2):
        cursor = pyodbc.connect(f"DSN=QuarnCassDSN;QueryMode={mode}", autocommit=True).cursor()
        what = f"mode {mode}"
        listed = [c.column_name for c in cursor.columns(schema=keyspace, table="people")]
        expect(failures, f"{what}: columns of a table whose field's name is a column's", listed,
               ["id", "home_city_2", "home_zip", "home_city"])
        try:
            rows = [tuple(r) for r in cursor.execute(
                f"SELECT home_city, home_city_2, home_zip FROM {keyspace}.people").fetchall()]
            expect(failures, f"{what}: the column and the field", rows, [("Bergen", "Oslo", 150)])
        except pyodbc.Error as e:
            failures.append(f"{what}: the column and the field: {e}")


if __name__ == "__main__":
    sys.exit(main())
