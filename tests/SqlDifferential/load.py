"""Loading the rows of rows.py into the Cassandra keyspace and into SQLite.

The node keeps a row per table in the keyspace's table `loaded` (seed,
generator version, row count), written after the table's rows; a table whose
row there matches is not loaded again, so a run against a node that already
holds the seed starts at once.

SQLite gets the tables twice, in two databases attached under the
keyspace's name: one whose text columns compare as SQLite does (byte for
byte) and one whose text columns compare blank-padded (trailing spaces and
tabs ignored), the engine's rule for character comparison."""
import os
import sqlite3

import rows as rowdata

PADDED_COLLATION = "PADDED"


def padded_compare(left, right):
    left, right = left.rstrip(" \t"), right.rstrip(" \t")
    return (left > right) - (left < right)


def cassandra_order(table):
    """The indexes of the table's columns in the order Cassandra gives them
    (and so SELECT *): the key columns as declared, then the others by
    name."""
    keys = [name.strip() for name in table.key.replace("(", "").replace(")", "").split(",")]
    names = [c[0] for c in table.columns]
    return [names.index(k) for k in keys] + sorted((k for k, n in enumerate(names) if n not in keys),
                                                   key=lambda k: names[k])


def sqlite_database(seed, padded):
    """A new in-memory SQLite connection with the keyspace's tables attached
    under the keyspace's name, text columns blank-padded when padded."""
    connection = sqlite3.connect(":memory:")
    connection.create_collation(PADDED_COLLATION, padded_compare)
    connection.execute(f"ATTACH DATABASE ':memory:' AS {rowdata.KEYSPACE}")
    for table in rowdata.TABLES:
        order = cassandra_order(table)
        columns = ", ".join(
            f'"{name}" {kind}' + (f" COLLATE {PADDED_COLLATION}" if padded and kind == "TEXT" else "")
            for name, _, kind in (table.columns[k] for k in order))
        connection.execute(f"CREATE TABLE {rowdata.KEYSPACE}.{table.name} ({columns})")
        marks = ", ".join("?" * len(table.columns))
        connection.executemany(f"INSERT INTO {rowdata.KEYSPACE}.{table.name} VALUES ({marks})",
                               ([rowdata.sqlite_value(row[k]) for k in order] for row in table.rows(seed)))
    connection.commit()
    return connection


def save_database(connection, path):
    """Writes the keyspace's tables of a database of sqlite_database to a
    file, for another process to open with open_database."""
    target = sqlite3.connect(path)
    try:
        connection.backup(target, name=rowdata.KEYSPACE)
    finally:
        target.close()


def open_database(path):
    """A connection to the tables save_database wrote, attached under the
    keyspace's name as sqlite_database attaches them."""
    connection = sqlite3.connect(":memory:")
    connection.create_collation(PADDED_COLLATION, padded_compare)
    connection.execute(f"ATTACH DATABASE ? AS {rowdata.KEYSPACE}", (path,))
    return connection


def cassandra_load(host, port, seed, log=print):
    """Creates the keyspace and loads every table whose recorded seed and
    version differ from these; returns the names of the tables loaded."""
    from cassandra.cluster import Cluster
    from cassandra.concurrent import execute_concurrent_with_args

    cluster = Cluster([host], port=int(port))
    session = cluster.connect()
    loaded = []
    try:
        session.default_timeout = int(os.environ.get("QUARN_TEST_REQUEST_TIMEOUT", "60"))
        ks = rowdata.KEYSPACE
        session.execute(f"CREATE KEYSPACE IF NOT EXISTS {ks} WITH replication = "
                        "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        session.execute(f"CREATE TABLE IF NOT EXISTS {ks}.loaded (name text PRIMARY KEY, seed bigint, "
                        "version int, count int)")
        done = {r.name: (r.seed, r.version, r.count) for r in session.execute(f"SELECT * FROM {ks}.loaded")}
        for table in rowdata.TABLES:
            if done.get(table.name) == (seed, rowdata.GENERATOR_VERSION, table.count):
                continue
            log(f"loading {ks}.{table.name} ({table.count} rows, seed {seed})")
            session.execute(f"DELETE FROM {ks}.loaded WHERE name = %s", (table.name,))
            session.execute(f"DROP TABLE IF EXISTS {ks}.{table.name}")
            columns = ", ".join(f'"{name}" {cql}' for name, cql, _ in table.columns)
            session.execute(f"CREATE TABLE {ks}.{table.name} ({columns}, PRIMARY KEY ({table.key}))")
            names = ", ".join(f'"{name}"' for name, _, _ in table.columns)
            marks = ", ".join("?" * len(table.columns))
            insert = session.prepare(f"INSERT INTO {ks}.{table.name} ({names}) VALUES ({marks})")
            results = execute_concurrent_with_args(session, insert, table.rows(seed), concurrency=64,
                                                   raise_on_first_error=True)
            failed = [r for r in results if not r.success]
            if failed:
                raise RuntimeError(f"loading {table.name}: {failed[0].result_or_exc}")
            session.execute(f"INSERT INTO {ks}.loaded (name, seed, version, count) VALUES (%s, %s, %s, %s)",
                            (table.name, seed, rowdata.GENERATOR_VERSION, table.count))
            loaded.append(table.name)
    finally:
        cluster.shutdown()
    return loaded
