"""A parameter array whose node is lost part way, through pyodbc's
fast_executemany (one SQLExecute over the array) in SQL mode, against a node
of the test's own that syncs its commit log before it acknowledges a write
(so a kill loses no acknowledged row): INSERTs go in calls of CALL_ROWS rows,
sent in batches of BATCH; the node is killed once the first batch of a call
has landed.  That call raises, its error a communication link failure
(08S01) or a time-out (HYT00), never a success; after the node is back every
row of every call that returned normally is there.

Arguments: the repository root and a folder for the node's files."""
import os
import signal
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import report  # noqa: E402
from test_cql_faults_pyodbc import OwnNode, state_of  # noqa: E402

KEYSPACE = "quarn_param_array_lost_node"
BATCH = 500
CALL_ROWS = 5000
CALLS = 5
KILLED_CALL = 3


def connect(node, mode, extra=""):
    return pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port};"
                          f"QueryMode={mode}{extra}", autocommit=True)


def count_rows(cursor):
    cursor.execute(f"SELECT COUNT(*) FROM {KEYSPACE}.t")
    return cursor.fetchone()[0]


def kill_when_landed(node, rows, stop):
    """Kills the node once `rows` rows are in the table (the first batch of
    the call that is to lose its node)."""
    watcher = connect(node, 1)
    cursor = watcher.cursor()
    try:
        while not stop.is_set():
            if count_rows(cursor) >= rows:
                node.signal(signal.SIGKILL)
                return
            time.sleep(0.01)
    finally:
        try:
            watcher.close()
        except pyodbc.Error:
            pass


def main(root, folder):
    os.environ["QUARN_CASSANDRA_COMMITLOG_SYNC"] = "batch"
    node = OwnNode(root, folder)
    node.run("start")
    failures = []
    try:
        setup = connect(node, 1)
        cql = setup.cursor()
        cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cql.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        cql.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, v int)")
        setup.close()

        writer = connect(node, 0, f";CachedRowsLimit={BATCH}")
        cursor = writer.cursor()
        cursor.fast_executemany = True
        stop = threading.Event()
        killer = threading.Thread(target=kill_when_landed,
                                  args=(node, (KILLED_CALL - 1) * CALL_ROWS + BATCH, stop))
        killer.start()
        returned = []
        raised = None
        try:
            for call in range(1, CALLS + 1):
                rows = [((call - 1) * CALL_ROWS + i, call) for i in range(1, CALL_ROWS + 1)]
                try:
                    cursor.executemany(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (?, ?)", rows)
                    returned.append(call)
                except pyodbc.Error as error:
                    raised = (call, error)
                    break
        finally:
            stop.set()
            killer.join()
        try:
            writer.close()
        except pyodbc.Error:
            pass

        if raised is None:
            failures.append(f"no call raised; calls {returned} returned normally")
        else:
            call, error = raised
            if state_of(error) not in ("08S01", "HYT00"):
                failures.append(f"call {call} raised {error.args}, not 08S01 or HYT00")
            if call != KILLED_CALL:
                # A kill before the call's first batch landed would fail it
                # whole, which says nothing about the rows already sent.
                failures.append(f"call {call} raised, not call {KILLED_CALL}")

        node.run("start")
        reader = connect(node, 1)
        check = reader.cursor()
        check.execute(f"SELECT k FROM {KEYSPACE}.t")
        present = {row[0] for row in check.fetchall()}
        for call in returned:
            missing = [k for k in range((call - 1) * CALL_ROWS + 1, call * CALL_ROWS + 1) if k not in present]
            if missing:
                failures.append(f"call {call} returned normally but {len(missing)} of its rows are missing")
        check.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        reader.close()
    finally:
        node.stop()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
