"""Pauses of a node of the test's own (SIGSTOP, then SIGCONT; its ports moved
by a free offset, its files in the build tree), through pyodbc:

- four connections (two in mode 0, two in mode 2) reading and inserting in
  a loop, query time-out 30 s, lose no statement to a pause of 2.5 s with a
  5 s login time-out, nor to one of 8 s without a login time-out;
- a pause longer than the keepalive's bound (15 s, then at most 5 s to the
  next keepalive) ends the connections to the node: a read with a 30 s
  query time-out ends with 08S01 once they close, and so do an INSERT and
  a counter update; one with a 5 s query time-out with HYT00 at 5 s, and a
  counter update, an INSERT and a read with a 3 s one with HYT00 at 3 s,
  each with the query time-out's words (1026) first; and
  every kind of statement (read, INSERT, counter update, UPDATE, DELETE)
  without a query time-out in every mode with HYT00 at the client's
  request time-out (12 s); once the node is back the same connections run
  their next statements;
- a disconnect and a connection free beside a call that waits on the frozen
  node are refused with HY010 at once, and so is a value read on that
  call's statement (beside a fetch waiting for its next page too), and the
  other statements of the connection go on beside two reads waiting for
  their first rows, and beside a read's first execution, a write and
  catalog calls waiting on the node (close_beside_wait_odbc.py).

Arguments: the repository root, a folder for the node's files and the
driver library (to load it directly)."""
import os
import signal
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from statement_kinds_common import KINDS, bounds_while_frozen, create_tables  # noqa: E402
from close_beside_wait_odbc import (beside_first_executions, close_beside_waiting_calls,  # noqa: E402
                                    statements_beside_wait)
from test_cql_faults_pyodbc import OwnNode, check, failures  # noqa: E402

KEYSPACE = "quarn_pause_faults"
# The keepalive's bounds (cass/src/reach.rs): a node silent for longer
# than the timeout has its connections closed, at most an interval later.
KEEPALIVE_TIMEOUT = 15
KEEPALIVE_INTERVAL = 5
REQUEST_TIMEOUT = 12
# What a statement may take beyond its bound on a loaded machine.
SLACK = 3


def connect(node, mode, login_timeout=None):
    text = (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port};"
            f"QueryMode={mode}")
    if login_timeout is None:
        return pyodbc.connect(text, autocommit=True)
    return pyodbc.connect(text, autocommit=True, timeout=login_timeout)


def loop_through_pause(node, login_timeout, pause):
    """Four connections insert and read in a loop through the pause and for
    a second and a half after it; no statement may fail.  They start 1.25 s
    apart, so that their keepalives go out at different moments of the
    pause: a keepalive that gave up within it would break one of them."""
    connections = []
    stop = threading.Event()
    calls = [0] * 4
    errors = []

    def work(index, connection):
        connection.timeout = 30
        cursor = connection.cursor()
        key = index * 1000000
        while not stop.is_set():
            key += 1
            try:
                cursor.execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (?, ?)", key, f"row {key}")
                row = cursor.execute(f"SELECT v FROM {KEYSPACE}.t WHERE k = ?", key).fetchone()
                if row is None or row[0] != f"row {key}":
                    errors.append(f"connection {index}: row {key} read back as {row}")
                calls[index] += 2
            except pyodbc.Error as error:
                errors.append(f"connection {index}: {error.args}")
                calls[index] += 1

    threads = []
    try:
        for index, mode in enumerate((0, 2, 0, 2)):
            if index:
                time.sleep(1.25)
            connections.append(connect(node, mode, login_timeout))
            threads.append(threading.Thread(target=work, args=(index, connections[-1])))
            threads[-1].start()
        time.sleep(1)
        node.signal(signal.SIGSTOP)
        try:
            time.sleep(pause)
        finally:
            node.signal(signal.SIGCONT)
        time.sleep(1.5)
    finally:
        stop.set()
        for t in threads:
            t.join(60)
    what = f"a {pause} s pause, login time-out {login_timeout or 'none'}"
    check(not errors, f"{what}: {len(errors)} of {sum(calls)} calls failed: {errors[:3]}")
    check(all(n > 2 for n in calls), f"{what}: calls per connection {calls}")
    for connection in connections:
        connection.close()


def pause_past_the_keepalive(node):
    """Statements wait on the paused node, each on a connection of its
    own: (kind, mode, query time-out or None, state, least and most
    seconds)."""
    broken = ("08S01", KEEPALIVE_TIMEOUT, KEEPALIVE_TIMEOUT + KEEPALIVE_INTERVAL + SLACK)
    cases = [
        ("read", 2, 30, *broken),
        ("insert", 0, 30, *broken),
        ("insert", 2, 30, *broken),
        ("counter", 0, 30, *broken),
        ("counter", 2, 30, *broken),
        ("read", 0, 5, "HYT00", 5, 5 + SLACK),
    ]
    # Ended by a query time-out shorter than the client's request time-out,
    # whichever timer fires first, the users read the same words.
    cases += [(kind, mode, 3, "HYT00", 3, 3 + SLACK) for kind in ("counter", "insert", "read") for mode in (0, 2)]
    cases += [(kind, mode, None, "HYT00", REQUEST_TIMEOUT, REQUEST_TIMEOUT + SLACK)
              for kind in KINDS for mode in (0, 1, 2)]
    pause = KEEPALIVE_TIMEOUT + KEEPALIVE_INTERVAL + SLACK + 1
    failures.extend(bounds_while_frozen(lambda mode: connect(node, mode, 5), KEYSPACE, cases,
                                        lambda: node.signal(signal.SIGSTOP), lambda: node.signal(signal.SIGCONT),
                                        f"node paused up to {pause} s"))


def main(root, folder, driver_library):
    node = OwnNode(root, folder)
    node.run("start")
    try:
        setup = connect(node, 1, 30)
        setup.cursor().execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                               "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        create_tables(setup.cursor(), KEYSPACE)
        setup.cursor().execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (1, 'one')")
        setup.close()
        loop_through_pause(node, 5, 2.5)
        loop_through_pause(node, None, 8)
        pause_past_the_keepalive(node)

        def make_late_table():
            late = connect(node, 1, 30)
            late.cursor().execute(f"DROP TABLE IF EXISTS {KEYSPACE}.t_late")
            late.cursor().execute(f"CREATE TABLE {KEYSPACE}.t_late (k int PRIMARY KEY, v text)")
            late.close()

        close_beside_waiting_calls(node, driver_library, KEYSPACE, check, make_late_table)
        statements_beside_wait(node, KEYSPACE, check)
        beside_first_executions(node, KEYSPACE, check)
    finally:
        node.stop()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
