"""A user type another client changes under an open connection is followed
as a table change is: after ALTER TYPE ... ADD the connection lists and
reads the new field, and its update of one field of the frozen value keeps
the field the other client wrote; after ALTER TYPE ... RENAME it reads the
field by its new name, and the old one is 42S22.  The other client is the
python driver of Cassandra, a process's connection of its own."""
import os
import sys

import pyodbc

SKIP = 77


def expect(failures, what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r} instead of {expected!r}")


def other_client():
    try:
        from cassandra.cluster import Cluster
    except ImportError:
        return None
    cluster = Cluster([os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")],
                      port=int(os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")))
    return cluster, cluster.connect()


def main():
    other = other_client()
    if other is None:
        print("the python driver of Cassandra is not installed")
        return SKIP
    cluster, cql = other
    keyspace = f"tf_{os.getpid()}"
    cql.execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    failures = []
    try:
        cql.execute(f"CREATE TYPE {keyspace}.pt (x int)")
        for mode in (0, 2):
            table = f"{keyspace}.u{mode}"
            cql.execute(f"CREATE TABLE {table} (id int PRIMARY KEY, p frozen<pt>)")
            cql.execute(f"INSERT INTO {table} (id, p) VALUES (1, {{x: 1}})")
        connections = {mode: pyodbc.connect(f"DSN=QuarnCassDSN;QueryMode={mode}", autocommit=True)
                       for mode in (0, 2)}
        for mode, connection in connections.items():
            rows = connection.cursor().execute(f"SELECT p_x FROM {keyspace}.u{mode}").fetchall()
            expect(failures, f"mode {mode}: before the change", [tuple(r) for r in rows], [(1,)])

        cql.execute(f"ALTER TYPE {keyspace}.pt ADD y int")
        for mode in (0, 2):
            cql.execute(f"UPDATE {keyspace}.u{mode} SET p = {{x: 1, y: 2}} WHERE id = 1")
        for mode, connection in connections.items():
            table = f"u{mode}"
            cursor = connection.cursor()
            expect(failures, f"mode {mode}: columns after ADD",
                   [c.column_name for c in cursor.columns(schema=keyspace, table=table)], ["id", "p_x", "p_y"])
            try:
                rows = cursor.execute(f"SELECT p_x, p_y FROM {keyspace}.{table}").fetchall()
                expect(failures, f"mode {mode}: the added field", [tuple(r) for r in rows], [(1, 2)])
                cursor.execute(f"UPDATE {keyspace}.{table} SET p_x = 5 WHERE id = 1")
            except pyodbc.Error as e:
                failures.append(f"mode {mode}: after ADD: {e}")
            stored = cql.execute(f"SELECT p FROM {keyspace}.{table} WHERE id = 1").one().p
            expect(failures, f"mode {mode}: the value after the update of one field",
                   (stored.x, stored.y), (5, 2))

        cql.execute(f"ALTER TYPE {keyspace}.pt RENAME x TO x2")
        for mode, connection in connections.items():
            table = f"u{mode}"
            cursor = connection.cursor()
            try:
                rows = cursor.execute(f"SELECT p_x2, p_y FROM {keyspace}.{table}").fetchall()
                expect(failures, f"mode {mode}: the renamed field", [tuple(r) for r in rows], [(5, 2)])
            except pyodbc.Error as e:
                failures.append(f"mode {mode}: after RENAME: {e}")
            if mode == 0:
                try:
                    cursor.execute(f"SELECT p_x FROM {keyspace}.{table}").fetchall()
                    failures.append("mode 0: the old name of a renamed field still reads")
                except pyodbc.Error as e:
                    expect(failures, "mode 0: the old name of a renamed field", e.args[0], "42S22")
            connection.close()
    finally:
        cql.execute(f"DROP KEYSPACE {keyspace}")
        cluster.shutdown()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
