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


def cql_cluster(hosts, port, profile=None, **settings):
    """A python3-cassandra cluster of the tests' own clients, whose waits are
    as long as a loaded node may take for DDL: a request (10 s by default),
    the wait for the nodes' schema agreement after a change (10 s) and each
    request of its control connection, which reads the schema after one
    (2 s).  A profile given keeps its own request time-out when that is
    longer; settings given (max_schema_agreement_wait=0 for a client that
    must not wait) take the place of these."""
    from cassandra.cluster import Cluster, EXEC_PROFILE_DEFAULT, ExecutionProfile

    if profile is None:
        profile = ExecutionProfile()
    profile.request_timeout = max(profile.request_timeout or 0, REQUEST_TIMEOUT)
    settings = {"connect_timeout": 20, "control_connection_timeout": REQUEST_TIMEOUT,
                "max_schema_agreement_wait": REQUEST_TIMEOUT, **settings}
    return Cluster(list(hosts), port=int(port), execution_profiles={EXEC_PROFILE_DEFAULT: profile}, **settings)


def cql_session():
    """A python3-cassandra cluster and session on the test node, to read back
    what the driver wrote as CQL holds it (see cql_cluster)."""
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = int(os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042"))
    cluster = cql_cluster([host], port)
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


def run_with_cql_keyspace(keyspace, tables, body):
    """As run_in_own_keyspace, with the keyspace made, read and dropped
    through python3-cassandra rather than the driver, so that what the
    driver wrote is read by another client: makes the tables (CQL column
    lists by name), calls body(session, failures), drops the keyspace and
    answers the exit code; skipped (77) when no driver or node answers."""
    try:
        pyodbc.connect(connection_string(0), autocommit=True).close()
        cluster, session = cql_session()
    except Exception as error:  # noqa: BLE001 - any missing piece skips
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    failures = []
    try:
        session.execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
        session.execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                        "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        for table, columns in tables.items():
            session.execute(f"CREATE TABLE {keyspace}.{table} ({columns})")
        body(session, failures)
    finally:
        session.execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
        cluster.shutdown()
    return report(failures)
