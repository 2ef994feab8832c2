"""Writing statements through pyodbc and unixODBC in the SQL query modes: in
SQL mode (QueryMode=0) the builder's refusals of an INSERT, UPDATE or MERGE
come back with their SQLSTATE and name, and a statement that builds goes no
further than preparation without touching the node; in the default mode
(QueryMode=2) the same writes run as CQL."""
import os
import sys

import pyodbc

KEYSPACE = "quarn_sql_dml"


def plain_string(mode):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={mode}"


def refusal(cursor, text):
    """The (SQLSTATE, message) of a statement that must fail."""
    try:
        cursor.execute(text)
    except pyodbc.Error as error:
        return (error.args[0], str(error.args[1]) if len(error.args) > 1 else "")
    return None


def rows(cursor):
    cursor.execute(f"SELECT k, v FROM {KEYSPACE}.t")
    return sorted(tuple(r) for r in cursor.fetchall())


def main():
    failures = []
    cql = pyodbc.connect(plain_string(1), autocommit=True).cursor()
    cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    cql.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}")
    cql.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, v int)")
    cql.execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (1, 1)")

    sql = pyodbc.connect(plain_string(0), autocommit=True).cursor()
    cases = (
        (f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (2)", "21S01", ""),
        (f"INSERT INTO {KEYSPACE}.t (k, k) VALUES (2, 3)", "42000", "k"),
        (f"UPDATE {KEYSPACE}.t SET v = 1, v = 2 WHERE k = 1", "42000", "v"),
        (f"UPDATE {KEYSPACE}.t SET nosuch = 1", "42S22", "nosuch"),
        (f"DELETE FROM {KEYSPACE}.nosuch", "42S02", "nosuch"),
    )
    for text, state, words in cases:
        found = refusal(sql, text)
        if found is None:
            failures.append(f"mode 0: {text!r} ran")
        elif found[0] != state or words not in found[1]:
            failures.append(f"mode 0: {text!r} failed with {found}, not {state} naming {words!r}")
    # These build, but nothing past the builder runs them yet: they fail
    # and the table stays as it was.
    for text in (f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (5, 5)", f"DELETE FROM {KEYSPACE}.t WHERE k = 1",
                 f"UPDATE {KEYSPACE}.t SET v = 7 WHERE k = 1"):
        if refusal(sql, text) is None:
            failures.append(f"mode 0: {text!r} ran")
    if rows(cql) != [(1, 1)]:
        failures.append(f"mode 0 changed the table: {rows(cql)}")

    # The default mode sends them to the node as CQL.
    mixed = pyodbc.connect(plain_string(2), autocommit=True).cursor()
    try:
        mixed.execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (2, 2)")
        mixed.execute(f"UPDATE {KEYSPACE}.t SET v = 9 WHERE k = 1")
        mixed.execute(f"DELETE FROM {KEYSPACE}.t WHERE k = 2")
    except pyodbc.Error as error:
        failures.append(f"mode 2: no fallback to CQL: {error.args}")
    if rows(cql) != [(1, 9)]:
        failures.append(f"mode 2: the table after the writes: {rows(cql)}")
    cql.execute(f"DROP KEYSPACE {KEYSPACE}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
