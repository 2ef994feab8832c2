"""A statement the node forgot, through pyodbc in the default query mode,
with asynchronous writes off and on: another client (python3-cassandra)
prepares and executes large distinct statements until the node's cache of
prepared statements, shared by every client, has pushed out the driver's
INSERT (the node's system.prepared_statements, which it keeps as its cache,
shows when), within the node's default cache size.  The other client's
table is then dropped, which drops its statements from the node's cache:
the cache has room again, as once another application's statements have
aged out.  Then a single INSERT prepared before runs again and a 10-set
INSERT array runs: each is written whole, read back through CQL, and the
node knows the INSERT again.

A cache still full of the other client's statements leaves the INSERT the
driver prepares again to the node's choice of what to keep: one that pushes
it out again before the driver runs it, each of the times the driver tries,
has the driver rightly give up (101135), which says nothing of whether it
prepares a forgotten statement again.

The keyspace is the test's own, made and dropped here (dropping it drops the
other client's statements from the node's cache too)."""
import os
import sys
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_forgotten_statement"
# The other client's statements: each about 3 KB of text, executed three
# times in three rounds, so that they weigh more in the node's cache than
# a statement used once or twice.  Rounds of them until the INSERT is gone.
FLOOD_SIZE = 1500
FLOOD_ROUNDS = 8
PADDING = "x" * 3000


def insert_texts(session, table):
    """The node's kept statements that insert into the table."""
    rows = session.execute("SELECT query_string FROM system.prepared_statements")
    return [r.query_string for r in rows
            if "insert" in r.query_string.lower() and KEYSPACE in r.query_string and table in r.query_string]


def flood_until_forgotten(session, table, failures):
    """Fills the node's cache with another client's statements, on a table
    of their own, until it no longer holds the driver's INSERT into the
    table, then drops their table; False when it still holds the INSERT
    after every round."""
    flood = f"flood_{table}"
    session.execute(f"CREATE TABLE {KEYSPACE}.{flood} (k int PRIMARY KEY, v text)")
    try:
        return flood_table_until_forgotten(session, table, flood, failures)
    finally:
        # The node drops a dropped table's statements from its cache.
        session.execute(f"DROP TABLE {KEYSPACE}.{flood}")


def flood_table_until_forgotten(session, table, flood, failures):
    from cassandra.concurrent import execute_concurrent

    stamp = int(time.time() * 1000)
    for round_ in range(FLOOD_ROUNDS):
        statements = [session.prepare(f"SELECT v FROM {KEYSPACE}.{flood} WHERE k = ? AND v = "
                                      f"'{table}-{stamp}-{round_}-{i}-{PADDING}' ALLOW FILTERING")
                      for i in range(FLOOD_SIZE)]
        for _ in range(3):
            execute_concurrent(session, [(s, (1,)) for s in statements], concurrency=64, raise_on_first_error=True)
        if not insert_texts(session, table):
            return True
    failures.append(f"{table}: the node still holds the INSERT after {FLOOD_ROUNDS * FLOOD_SIZE} other statements")
    return False


def check(session, asynchronous, failures):
    table = f"t_async{asynchronous}"
    what = f"EnableAsynchronousWrites={asynchronous}"
    insert = f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, ?)"
    connection = pyodbc.connect(connection_string(2) + f";EnableAsynchronousWrites={asynchronous}",
                                autocommit=True)
    try:
        single = connection.cursor()
        single.execute(insert, 0, "before")
        array = connection.cursor()
        array.fast_executemany = True
        array.executemany(insert, [(100 + i, f"before {i}") for i in range(10)])
        if not insert_texts(session, table):
            failures.append(f"{what}: the node never held the driver's INSERT")
            return
        if not flood_until_forgotten(session, table, failures):
            return
        try:
            single.execute(insert, 1, "after")
        except pyodbc.Error as error:
            failures.append(f"{what}: the single INSERT prepared before failed: {error}")
        try:
            array.executemany(insert, [(200 + i, f"after {i}") for i in range(10)])
        except pyodbc.Error as error:
            failures.append(f"{what}: the 10-set INSERT array failed: {error}")
    finally:
        connection.close()
    rows = dict(session.execute(f"SELECT k, v FROM {KEYSPACE}.{table}"))
    expected = {0: "before", 1: "after"}
    expected.update({100 + i: f"before {i}" for i in range(10)})
    expected.update({200 + i: f"after {i}" for i in range(10)})
    if rows != expected:
        missing = sorted(set(expected) - set(rows))
        failures.append(f"{what}: rows read back differ; missing keys {missing}, "
                        f"other values {[(k, v) for k, v in rows.items() if expected.get(k) != v]}")
    if not insert_texts(session, table):
        failures.append(f"{what}: the node does not know the INSERT again")


def body(session, failures):
    for asynchronous in (0, 1):
        check(session, asynchronous, failures)


if __name__ == "__main__":
    sys.exit(run_with_cql_keyspace(KEYSPACE, {"t_async0": "k int PRIMARY KEY, v text",
                                              "t_async1": "k int PRIMARY KEY, v text"}, body))
