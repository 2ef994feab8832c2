"""Type names as applications write them, through pyodbc and isql: user types whose
names need quotes (alone, inside a collection, as a field of another user
type), a field whose name holds a double quote, and a column of a custom
type, in one keyspace beside another that has none of them.  A connection
made after they exist runs every statement and catalog call; the quoted
types read as their fields, the custom column alone is left out, and the
other keyspace's table reads as before."""
import os
import subprocess
import sys

import pyodbc

SKIP = 77


def expect(failures, what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r} instead of {expected!r}")


def main():
    odd = f"tn_odd_{os.getpid()}"
    plain = f"tn_plain_{os.getpid()}"
    setup = pyodbc.connect("DSN=QuarnCassDSN;QueryMode=1", autocommit=True)
    ddl = setup.cursor()
    failures = []
    made = []
    try:
        for keyspace in (odd, plain):
            ddl.execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                        "{'class': 'SimpleStrategy', 'replication_factor': 1}")
            made.append(keyspace)
        ddl.execute(f"CREATE TABLE {plain}.t (id int PRIMARY KEY, v text)")
        ddl.execute(f"INSERT INTO {plain}.t (id, v) VALUES (1, 'kept')")
        for statement in (
                f'CREATE TYPE {odd}."Point" (x int, y int)',
                f'CREATE TYPE {odd}."Pt" (a int)',
                f'CREATE TYPE {odd}."Outer" (p frozen<"Point">, n int)',
                f'CREATE TYPE {odd}.qf ("a""b" int, c int)',
                f'CREATE TABLE {odd}.places (id int PRIMARY KEY, p frozen<"Point">)',
                f'CREATE TABLE {odd}.lists (id int PRIMARY KEY, l list<frozen<"Pt">>)',
                f'CREATE TABLE {odd}.outers (id int PRIMARY KEY, o frozen<"Outer">)',
                f'CREATE TABLE {odd}.quoted (id int PRIMARY KEY, q frozen<qf>)',
                f"CREATE TABLE {odd}.custom (id int PRIMARY KEY, "
                "c 'org.apache.cassandra.db.marshal.LexicalUUIDType', v int)",
                f"INSERT INTO {odd}.places (id, p) VALUES (1, {{x: 3, y: 4}})",
                f"INSERT INTO {odd}.lists (id, l) VALUES (1, [{{a: 7}}, {{a: 8}}])",
                f"INSERT INTO {odd}.outers (id, o) VALUES (1, {{p: {{x: 5, y: 6}}, n: 9}})",
                f'INSERT INTO {odd}.quoted (id, q) VALUES (1, {{"a""b": 10, c: 11}})',
                f"INSERT INTO {odd}.custom (id, v) VALUES (1, 12)"):
            ddl.execute(statement)
        check(odd, plain, failures)
        check_isql(odd, plain, failures)
    finally:
        for keyspace in made:
            ddl.execute(f"DROP KEYSPACE {keyspace}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


def check_isql(odd, plain, failures):
    """A new isql process reads the quoted type's fields and the other
    keyspace's table."""
    sql = (f"SELECT p_x, p_y FROM {odd}.places\n"
           f"SELECT v FROM {plain}.t\n")
    done = subprocess.run(["isql", "-b", "-d|", "QuarnCassDSN"], input=sql, capture_output=True, text=True,
                          timeout=120)
    lines = [line.strip() for line in done.stdout.splitlines() if line.strip()]
    expect(failures, "isql", (done.returncode, lines), (0, ["3|4", "kept"]))


def rows_of(cursor, sql):
    return [tuple(r) for r in cursor.execute(sql).fetchall()]


def check(odd, plain, failures):
    for mode in (0, 2):
        connection = pyodbc.connect(f"DSN=QuarnCassDSN;QueryMode={mode}", autocommit=True)
        cursor = connection.cursor()
        what = f"mode {mode}"
        try:
            version = cursor.execute("SELECT release_version FROM system.local").fetchall()
            expect(failures, f"{what}: system.local", len(version), 1)
        except pyodbc.Error as e:
            failures.append(f"{what}: system.local: {e}")
        for sql, expected in (
                (f"SELECT v FROM {plain}.t", [("kept",)]),
                (f"SELECT id, p_x, p_y FROM {odd}.places", [(1, 3, 4)]),
                (f"SELECT id, l_a FROM {odd}.lists_vt_l ORDER BY l_a", [(1, 7), (1, 8)]),
                (f"SELECT id, o_n FROM {odd}.outers", [(1, 9)]),
                (f'SELECT id, "q_a""b", q_c FROM {odd}.quoted', [(1, 10, 11)]),
                (f"SELECT * FROM {odd}.custom", [(1, 12)])):
            try:
                expect(failures, f"{what}: {sql}", rows_of(cursor, sql), expected)
            except pyodbc.Error as e:
                failures.append(f"{what}: {sql}: {e}")

        tables = {(r.table_schem, r.table_name) for r in cursor.tables(schema=odd)}
        expect(failures, f"{what}: tables", sorted(t for s, t in tables),
               ["custom", "lists", "lists_vt_l", "outers", "places", "quoted"])
        expect(failures, f"{what}: the other keyspace's tables",
               [r.table_name for r in cursor.tables(schema=plain)], ["t"])
        for table, columns in (("places", ["id", "p_x", "p_y"]), ("custom", ["id", "v"]),
                               ("quoted", ["id", 'q_a"b', "q_c"]), ("outers", ["id", "o_n", "o_p"])):
            expect(failures, f"{what}: columns of {table}",
                   [c.column_name for c in cursor.columns(schema=odd, table=table)], columns)
        try:
            expect(failures, f"{what}: key of places",
                   [r.column_name for r in cursor.primaryKeys(schema=odd, table="places")], ["id"])
            cursor.statistics(schema=odd, table="places").fetchall()
            cursor.foreignKeys(foreignSchema=odd, foreignTable="lists_vt_l").fetchall()
            cursor.rowIdColumns("places", schema=odd).fetchall()
            expect(failures, f"{what}: type information", len(cursor.getTypeInfo().fetchall()) > 0, True)
        except pyodbc.Error as e:
            failures.append(f"{what}: catalog call: {e}")
        connection.close()


if __name__ == "__main__":
    sys.exit(main())
