"""Counter updates that may or may not have reached the node, against a node
of the test's own (see test_cql_faults_pyodbc.py, whose node helper this
shares), in every mode through libodbc (every diagnostic record: pyodbc
shows the first one only; mode 1 sends the CQL update as it is).  An engine UPDATE that adds to a
counter and meets a frozen node ends with HYT00 within its query time-out, the
query time-out's words (1026) first, and a record that the counters may or may not have changed (101059),
however the time-out ends it (the driver's own wait or the driver
manager's cancel at the same deadline); one whose connection breaks while
it waits (the frozen node killed, or the keepalive closing it while the
node stays silent) ends with 08S01 and the same record, the pair posted
once; a
counter update on a node that is down, which no connection could take,
ends with 08S01 without it.  None of them is sent twice: read back through
CQL, each counter grew at most by the updates that may have landed.

Arguments: the repository root and a folder for the node's files."""
import os
import signal
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_cql_faults_pyodbc as faults  # noqa: E402
from cql_odbc_direct import Direct, OdbcError, SQL_ATTR_QUERY_TIMEOUT, SQL_ERROR  # noqa: E402

check = faults.check
KEYSPACE = "quarn_counter_outcome"
COUNTS = f"{KEYSPACE}.counts"
OUTCOME_UNKNOWN = 101059
QUERY_TIMEOUT_EXPIRED = 1026
TIMEOUT = 3
# Time-outs per mode: the driver's wait and the driver manager's cancel end
# at the same deadline, and either may come first.
TRIES = 3
# The most a node may stay silent before the keepalive has closed its
# connections (its time-out, 15 s, and an interval, 5 s), with slack.
KEEPALIVE_BOUND = 23


def hits(node):
    cursor = faults.connect(node, 1).cursor()
    cursor.execute(f"SELECT k, hits FROM {COUNTS}")
    return {row[0]: row[1] for row in cursor.fetchall()}


def connection_string(node, mode):
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port};QueryMode={mode}"


def update(key):
    return f"UPDATE {COUNTS} SET hits = hits + 1 WHERE k = {key}"


def ending(handle, rc):
    """The first record's SQLSTATE and whether a record says that the
    outcome is not known (pyodbc shows the first record only)."""
    records = handle.records() if rc == SQL_ERROR else []
    state = records[0][0] if records else None
    return state, any(native == OUTCOME_UNKNOWN and "table counts" in text for _, native, text in records), records


def timed_out_updates_say_so(node):
    """The statement prepared before the freeze (SQLPrepare once, SQLExecute
    each time), so that what meets the frozen node is the update itself; and
    executed directly."""
    before = hits(node)
    sent = {}
    for mode in (0, 1, 2):
        for direct in (False, True):
            key = 10 + mode + (5 if direct else 0)
            handle = Direct(connection_string(node, mode))
            handle.set_attribute(SQL_ATTR_QUERY_TIMEOUT, TIMEOUT)
            if direct:
                handle.exec_direct(update(key))
            else:
                handle.prepare(update(key))
                handle.execute()
            sent[key] = 1
            for attempt in range(TRIES):
                node.signal(signal.SIGSTOP)
                try:
                    start = time.monotonic()
                    rc = handle.exec_direct_rc(update(key)) if direct else handle.execute_rc()
                    seconds = time.monotonic() - start
                finally:
                    node.signal(signal.SIGCONT)
                sent[key] += 1
                state, unknown, records = ending(handle, rc)
                what = f"mode {mode}, {'direct' if direct else 'prepared'}, try {attempt + 1}: a counter update on a frozen node"
                # The pair once: an application counting records sees one failure.
                check(state == "HYT00" and unknown and len(records) == 2 and records[0][1] == QUERY_TIMEOUT_EXPIRED,
                      f"{what}: {records}")
                check(seconds < 2 * TIMEOUT, f"{what} took {seconds:.1f} s")
                time.sleep(0.5)
            handle.close()
    time.sleep(1)
    after = hits(node)
    for key, most in sent.items():
        grown = after.get(key, 0) - before.get(key, 0)
        check(1 <= grown <= most, f"key {key} grew by {grown} with {most} updates of 1, one before the freeze")


def broken_link_says_so(node):
    """The node frozen under a counter update, then killed: the connection
    breaks while the update waits for its answer."""
    for mode in (0, 2):
        handle = Direct(connection_string(node, mode))
        handle.prepare(update(20 + mode))
        handle.execute()
        node.signal(signal.SIGSTOP)
        killer = threading.Timer(1.5, lambda: node.signal(signal.SIGKILL))
        killer.start()
        state, unknown, records = ending(handle, handle.execute_rc())
        killer.join()
        check(state == "08S01" and unknown and len(records) == 2,
              f"mode {mode}: a counter update whose link broke: {records}")
        handle.close()
        node.run("start")


def keepalive_broken_says_so(node):
    """The node paused under a counter update past the keepalive's bound,
    with a query time-out longer than that: the keepalive closes the
    connection while the update waits for its answer, which may have been
    applied.  In every mode (mode 1 sends the CQL as it is), prepared and
    executed directly, all at once, each on a connection of its own."""
    handles = []
    for mode in (0, 1, 2):
        for direct in (False, True):
            key = 40 + 2 * mode + direct
            handle = Direct(connection_string(node, mode))
            handle.set_attribute(SQL_ATTR_QUERY_TIMEOUT, 60)
            if direct:
                handle.exec_direct(update(key))
            else:
                handle.prepare(update(key))
                handle.execute()
            handles.append((f"mode {mode}, {'direct' if direct else 'prepared'}", key, direct, handle))
    endings = {}

    def wait(what, key, direct, handle):
        start = time.monotonic()
        rc = handle.exec_direct_rc(update(key)) if direct else handle.execute_rc()
        endings[what] = ending(handle, rc) + (time.monotonic() - start,)

    node.signal(signal.SIGSTOP)
    try:
        threads = [threading.Thread(target=wait, args=case) for case in handles]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(KEEPALIVE_BOUND + 10)
    finally:
        node.signal(signal.SIGCONT)
    for what, _, _, handle in handles:
        state, unknown, records, seconds = endings.get(what, (None, False, [], None))
        check(state == "08S01" and unknown and len(records) == 2,
              f"{what}: a counter update whose connection the keepalive closed: {records} after {seconds} s")
        handle.close()


def down_node_never_sent(node):
    """A node that is down: no connection takes the update, which was never
    sent and says no more than 08S01."""
    handles = []
    for mode in (0, 1, 2):
        handle = Direct(connection_string(node, mode))
        handle.prepare(update(30))
        handle.execute()
        handles.append((mode, handle))
    node.signal(signal.SIGKILL)
    time.sleep(1)
    for mode, handle in handles:
        state, unknown, records = ending(handle, handle.execute_rc())
        check(state == "08S01" and not unknown, f"mode {mode}: a counter update on a node that is down: {records}")
        handle.close()
    node.run("start")


def main(root, folder):
    node = faults.OwnNode(root, folder)
    node.run("start")
    try:
        setup = faults.connect(node)
        setup.cursor().execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                               "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        setup.cursor().execute(f"CREATE TABLE IF NOT EXISTS {COUNTS} (k int PRIMARY KEY, hits counter)")
        setup.close()
        timed_out_updates_say_so(node)
        broken_link_says_so(node)
        keepalive_broken_says_so(node)
        down_node_never_sent(node)
    except (pyodbc.Error, OdbcError) as error:
        faults.failures.append(f"a statement failed: {error.args}")
    finally:
        node.stop()
    for failure in faults.failures:
        print(failure)
    return 1 if faults.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
