"""What the pyodbc tests of the SQL query modes share: the connection string
of a mode against the test node, and the run of a test's checks in modes 0
(SQL) and 2 (SQL with CQL fallback), skipped (77) when no driver or node
answers, that prints each failure and answers the exit code."""
import os

import pyodbc

SKIP = 77
# The seconds one request of a test to Cassandra may take, from the build
# (tests/CMakeLists.txt).  A read of a whole table in CQL mode sets it as the
# statement's query time-out, which bounds each of its page requests: the
# driver's own bound is shorter than a loaded node may need for a page.
REQUEST_TIMEOUT = int(os.environ.get("QUARN_TEST_REQUEST_TIMEOUT", "60"))


def connection_string(mode):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};"
            f"QueryMode={mode}")


def cql_session():
    """A python3-cassandra cluster and session on the test node, to read back
    what the driver wrote as CQL holds it."""
    from cassandra.cluster import Cluster

    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = int(os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042"))
    cluster = Cluster([host], port=port, connect_timeout=20)
    return cluster, cluster.connect()


def run_in_modes(*checks):
    """Each check(mode, failures) in mode 0, then in mode 2."""
    try:
        pyodbc.connect(connection_string(0), autocommit=True).close()
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    failures = []
    for mode in (0, 2):
        for check in checks:
            check(mode, failures)
    return report(failures)


def report(failures):
    """Prints each failure and a summary; answers the exit code."""
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


def run_in_own_keyspace(keyspace, tables, prepare, checks, modes=(0, 2)):
    """Makes the keyspace with its tables (CQL column lists by name) through a
    CQL-mode connection, calls prepare(cql cursor), runs each
    check(mode, cql cursor, failures) in each mode, drops the keyspace and
    answers the exit code; skipped (77) when no driver or node answers."""
    try:
        connection = pyodbc.connect(connection_string(1), autocommit=True)
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    cql = connection.cursor()
    cql.execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
    cql.execute(f"CREATE KEYSPACE {keyspace} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}")
    for table, columns in tables.items():
        cql.execute(f"CREATE TABLE {keyspace}.{table} ({columns})")
    failures = []
    try:
        prepare(cql)
        for mode in modes:
            for check in checks:
                check(mode, cql, failures)
    finally:
        cql.execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
        connection.close()
    return report(failures)
