"""Pauses of a node of the test's own (SIGSTOP, then SIGCONT; its ports moved
by a free offset, its files in the build tree), through pyodbc:

- four connections (two in mode 0, two in mode 2) reading and inserting in
  a loop, query time-out 30 s, lose no statement to a pause of 2.5 s with a
  5 s login time-out, nor to one of 8 s without a login time-out;
- a pause longer than the keepalive's bound (15 s, then at most 5 s to the
  next keepalive) ends the connections to the node: a read with a 30 s
  query time-out ends with 08S01 once they close, and so do an INSERT and
  a counter update; one with a 5 s query time-out with HYT00 at 5 s; and
  every kind of statement (read, INSERT, counter update, UPDATE, DELETE)
  without a query time-out in every mode with HYT00 at the client's
  request time-out (12 s); once the node is back the same connections run
  their next statements.

Arguments: the repository root and a folder for the node's files."""
import os
import signal
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from statement_kinds_common import KINDS, create_tables, run  # noqa: E402
from test_cql_faults_pyodbc import OwnNode, check, failures, state_of  # noqa: E402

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
    cases += [(kind, mode, None, "HYT00", REQUEST_TIMEOUT, REQUEST_TIMEOUT + SLACK)
              for kind in KINDS for mode in (0, 1, 2)]
    connections = []
    for _, mode, timeout, _, _, _ in cases:
        connection = connect(node, mode, 5)
        if timeout is not None:
            connection.timeout = timeout
        run(connection.cursor(), KEYSPACE, "read", mode, 1)
        connections.append(connection)
    outcomes = [None] * len(cases)

    def wait(index):
        kind, mode = cases[index][:2]
        start = time.monotonic()
        try:
            run(connections[index].cursor(), KEYSPACE, kind, mode, 7)
            outcomes[index] = (None, time.monotonic() - start, None)
        except pyodbc.Error as error:
            outcomes[index] = (state_of(error), time.monotonic() - start, error.args)

    pause = KEEPALIVE_TIMEOUT + KEEPALIVE_INTERVAL + SLACK + 1
    node.signal(signal.SIGSTOP)
    try:
        threads = [threading.Thread(target=wait, args=(i,)) for i in range(len(cases))]
        for t in threads:
            t.start()
        for t in threads:
            t.join(pause)
    finally:
        node.signal(signal.SIGCONT)
    for (kind, mode, timeout, state, least, most), outcome in zip(cases, outcomes):
        what = f"{kind}, mode {mode}, query time-out {timeout or 'none'}, node paused {pause} s"
        if outcome is None:
            failures.append(f"{what}: still waiting")
            continue
        got, seconds, args = outcome
        check(got == state and least - 1 <= seconds <= most,
              f"{what}: {got} after {seconds:.1f} s, expected {state} within {least} to {most} s: {args}")
        # The text the users' guide lists for a node silent past the keepalive.
        check(got != "08S01" or "Connection broken, reason: Timed out while waiting for response to keepalive "
              "request" in str(args), f"{what}: {args}")
    # The same connections go on now that the node answers.
    start = time.monotonic()
    for (kind, mode, _, _, _, _), connection in zip(cases, connections):
        try:
            run(connection.cursor(), KEYSPACE, kind, mode, 8)
        except pyodbc.Error as error:
            failures.append(f"{kind}, mode {mode}: a statement after the pause: {error.args}")
        connection.close()
    check(time.monotonic() - start < 10, f"the statements after the pause took {time.monotonic() - start:.1f} s")


def main(root, folder):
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
    finally:
        node.stop()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
