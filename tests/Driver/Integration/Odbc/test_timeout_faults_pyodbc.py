"""The query time-out while a node of the local data centre is frozen, through
pyodbc, against a three-node cluster (nodes 1 and 2 in dc1, node 3 in dc2):
by default one of the test's own (its ports moved by a free offset, its
files in the build tree), or a running one named with --cluster.

- Each run freezes node 1 or node 2 (in turn) for 22 s with SIGSTOP.
  Connections made while every node answered (Host listing all three, so
  dc1 is the local data centre; consistency ONE; query time-out 5 s), fresh
  for the run, read one row and INSERT one in a loop through the pause:
  literals in modes 0, 1 and 2, parameters in modes 0 and 2.  No call may
  take longer than 5.5 s, a failed one ends with HYT00 or, for a request on
  a connection the keepalive closed, 08S01, and once the node is back each
  connection reads and writes again.
- A connection of dc1 that prepared its INSERTs with node 3 (dc2) frozen
  (the prepares sent there wait for it in the background, its query
  time-out of 30 s their bound) and is then closed, the node still frozen,
  leaves no socket of this process open to any node.
- Statements the driver sends requests of their own for (writes through
  the virtual tables of collection columns: an element appended to a list,
  one put at its front, one put inside it, which reads the stored list first
  and rewrites it, a set's and a map's element; and a COUNT(*) Cassandra
  counts) on connections to node 1 alone, made and tried once while it
  answered, end with HYT00 within 5.5 s while it is frozen, and with HY008
  when SQLCancel comes 1 s in (no query time-out): every request of theirs
  has the statement's query time-out and cancel.

Arguments: the repository root, a folder for the cluster's files, and
optionally --runs N (default 2) and --cluster RUN_FOLDER (a cluster started
by scripts/cassandra, e.g. the multi variant's build/cassandra-multi: its
nodes are frozen and thawed, never stopped)."""
import argparse
import os
import signal
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frozen_nodes  # noqa: E402
from test_connect_faults_pyodbc import OwnCluster  # noqa: E402
from test_cql_faults_pyodbc import check, failures, state_of  # noqa: E402

KEYSPACE = "quarn_timeout_faults"
QUERY_TIMEOUT = 5
LONGEST_CALL = 5.5
CANCEL_AFTER = 1
FREEZE = 22
ROWS = 50
# (what, statement): {v} a value of its own per try.
OWN_REQUESTS = (
    ("a list's append", "INSERT INTO {ks}.c_vt_l (k, l_value) VALUES (1, 'a{v}')"),
    ("a list's prepend", "INSERT INTO {ks}.c_vt_l (k, l_index, l_value) VALUES (1, 0, 'p{v}')"),
    ("a list's insert inside it", "INSERT INTO {ks}.c_vt_l (k, l_index, l_value) VALUES (1, 1, 'i{v}')"),
    ("a set's element", "INSERT INTO {ks}.c_vt_s (k, s_value) VALUES (1, 's{v}')"),
    ("a map's element", "INSERT INTO {ks}.c_vt_m (k, m_key, m_value) VALUES (1, 'k{v}', 'v{v}')"),
    ("a count of a table's rows", "SELECT COUNT(*) FROM {ks}.r"),
)
HOSTS = "127.0.0.1,127.0.0.2,127.0.0.3"
# (mode, parameters or literals)
WORKERS = ((0, False), (0, True), (1, False), (2, False), (2, True))


class RunningCluster:
    """A three-node cluster someone else started: its run folder holds the
    nodes' pid files and its settings (node.env)."""

    def __init__(self, run_folder):
        self.folder = run_folder
        with open(os.path.join(run_folder, "node.env"), encoding="ascii") as f:
            self.port = int(next(line for line in f if line.startswith("PORT=")).split("=", 1)[1])

    def pid(self, node):
        with open(os.path.join(self.folder, f"node{node}", "cassandra.pid"), encoding="ascii") as f:
            return int(f.read().split()[0])

    def signal(self, number, nodes):
        frozen_nodes.send(number, [(self.pid(node), self.port, f"127.0.0.{node}") for node in nodes])

    def thaw_all(self):
        for node in (1, 2, 3):
            try:
                os.kill(self.pid(node), signal.SIGCONT)
            except (OSError, ValueError):
                pass


def connect(cluster, mode, hosts=HOSTS, extra=""):
    return pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={hosts};Port={cluster.port};"
                          f"QueryMode={mode}{extra}", autocommit=True, timeout=10)


def run_statement(cursor, kind, parameters, key):
    """A read of one row (to its end) or an INSERT of one."""
    if kind == "read":
        if parameters:
            cursor.execute(f"SELECT v FROM {KEYSPACE}.r WHERE k = ?", key % ROWS)
        else:
            cursor.execute(f"SELECT v FROM {KEYSPACE}.r WHERE k = {key % ROWS}")
        cursor.fetchall()
    elif parameters:
        cursor.execute(f"INSERT INTO {KEYSPACE}.w (k, v) VALUES (?, ?)", key, "x")
    else:
        cursor.execute(f"INSERT INTO {KEYSPACE}.w (k, v) VALUES ({key}, 'x')")


def wait_until_answers(cluster, node, within=60):
    """Until a connection to the node alone reads from it."""
    until = time.monotonic() + within
    while True:
        try:
            connection = connect(cluster, 1, f"127.0.0.{node}", f";WhitelistFilteringHosts=127.0.0.{node}")
            connection.cursor().execute("SELECT release_version FROM system.local").fetchall()
            connection.close()
            return True
        except pyodbc.Error:
            if time.monotonic() > until:
                return False
            time.sleep(1)


def one_run(cluster, run):
    node = 1 + run % 2
    connections = {}
    for worker in WORKERS:
        connections[worker] = connect(cluster, worker[0])
        connections[worker].timeout = QUERY_TIMEOUT
    stop = threading.Event()
    calls = {worker: [] for worker in WORKERS}

    def work(worker):
        mode, parameters = worker
        cursor = connections[worker].cursor()
        key = (run * 10 + WORKERS.index(worker)) * 1000000
        while not stop.is_set():
            for kind in ("read", "insert"):
                key += 1
                start = time.monotonic()
                try:
                    run_statement(cursor, kind, parameters, key)
                    outcome = None
                except pyodbc.Error as error:
                    outcome = (state_of(error), error.args)
                calls[worker].append((kind, time.monotonic() - start, outcome))

    threads = [threading.Thread(target=work, args=(worker,)) for worker in WORKERS]
    cluster.signal(signal.SIGSTOP, (node,))
    try:
        for t in threads:
            t.start()
        time.sleep(FREEZE)
    finally:
        cluster.signal(signal.SIGCONT, (node,))
    # A call that began just before the thaw runs to its end within the bound.
    time.sleep(1)
    stop.set()
    for t in threads:
        t.join(60)
    check(not any(t.is_alive() for t in threads), f"run {run}: a call still waits a minute after the thaw")
    longest = 0.0
    for (mode, parameters), made in calls.items():
        what = f"run {run}, node {node} frozen, mode {mode}, {'parameters' if parameters else 'literals'}"
        check(len(made) > 4, f"{what}: {len(made)} calls")
        for kind, seconds, outcome in made:
            longest = max(longest, seconds)
            check(seconds <= LONGEST_CALL, f"{what}: a {kind} took {seconds:.2f} s: {outcome}")
            if outcome is not None:
                check(outcome[0] in ("HYT00", "08S01"), f"{what}: a {kind} failed after {seconds:.2f} s: {outcome[1]}")
    check(wait_until_answers(cluster, node), f"run {run}: node {node} did not answer again")
    # The same connections go on once the node is back (their pools to it
    # may take a few seconds to come back: each gets a few tries).
    for (mode, parameters), connection in connections.items():
        error = None
        for attempt in range(3):
            try:
                for kind in ("read", "insert"):
                    run_statement(connection.cursor(), kind, parameters, 900000000 + run * 10 + mode)
                error = None
                break
            except pyodbc.Error as e:
                error = e.args
                time.sleep(2)
        check(error is None, f"run {run}, mode {mode}, {'parameters' if parameters else 'literals'}: "
                             f"a statement once node {node} was back: {error}")
        connection.close()
    counts = {f"{m}{'p' if p else 'l'}": len(c) for (m, p), c in calls.items()}
    failed = sum(1 for c in calls.values() for call in c if call[2] is not None)
    print(f"run {run}: node {node} frozen {FREEZE} s, calls {counts}, failed {failed}, longest {longest:.2f} s",
          flush=True)


def sockets_to_port(port):
    """This process's open TCP sockets whose remote end is at `port` on a
    loopback address."""
    inodes = frozen_nodes.socket_inodes()
    count = 0
    with open("/proc/net/tcp", encoding="ascii") as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            address, remote_port = fields[2].split(":")
            # the address's bytes in host order: 127.x.y.z ends in 7F
            if int(remote_port, 16) == port and address.endswith("7F") and fields[9] in inodes:
                count += 1
    return count


def sockets_left(port, within=3):
    """The sockets to `port` once they have gone, or `within` seconds have
    passed: a closed connection's sockets close as its tasks end."""
    until = time.monotonic() + within
    while sockets_to_port(port) > 0 and time.monotonic() < until:
        time.sleep(0.1)
    return sockets_to_port(port)


def closed_connection_leaves_no_socket(cluster):
    """Node 3 frozen, a fresh connection INSERTs with parameters into tables
    it had not written to (each a prepare, waited for on a node of dc1 and
    sent to node 3 in the background), and is closed."""
    earlier = sockets_left(cluster.port)
    check(earlier == 0, f"{earlier} socket(s) to the cluster 3 s after the runs' connections closed")
    connection = connect(cluster, 0)
    connection.timeout = 30
    cursor = connection.cursor()
    cluster.signal(signal.SIGSTOP, (3,))
    try:
        for table in ("p1", "p2", "p3", "p4"):
            start = time.monotonic()
            try:
                cursor.execute(f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, ?)", 1, "x")
                outcome = "done"
            except pyodbc.Error as error:
                outcome = error.args
            seconds = time.monotonic() - start
            check(outcome == "done" and seconds <= LONGEST_CALL,
                  f"an INSERT into {table} with node 3 frozen: {outcome} after {seconds:.1f} s")
        before = sockets_to_port(cluster.port)
        start = time.monotonic()
        connection.close()
        took = time.monotonic() - start
        left = sockets_left(cluster.port)
    finally:
        cluster.signal(signal.SIGCONT, (3,))
    check(before > 0, "the connection had no socket to the cluster")
    check(took < 2, f"the close with node 3 frozen took {took:.1f} s")
    check(left == 0, f"{left} of {before} socket(s) to the cluster open 3 s after the connection closed with node 3 frozen")
    print(f"closed with node 3 frozen in {took:.2f} s; sockets {before} before, {left} after", flush=True)
    check(wait_until_answers(cluster, 3), "node 3 did not answer again")


def run_to_end(cursor, text):
    cursor.execute(text)
    if cursor.description is not None:
        cursor.fetchall()


def own_requests_time_out(cluster, node=1):
    """Each statement of OWN_REQUESTS twice, each time on a connection of
    its own (SQL mode) to the node alone, all at once while it is frozen:
    with the query time-out (HYT00), and with none but SQLCancel from
    another thread after CANCEL_AFTER (HY008)."""
    cases = [(what, statement, ending) for what, statement in OWN_REQUESTS for ending in ("HYT00", "HY008")]
    cursors = []
    for what, statement, ending in cases:
        connection = connect(cluster, 0, f"127.0.0.{node}", f";WhitelistFilteringHosts=127.0.0.{node}")
        connection.timeout = QUERY_TIMEOUT if ending == "HYT00" else 0
        # Once while the node answers: the statement works, and the schema
        # and its table are known when the node stops answering.
        try:
            run_to_end(connection.cursor(), statement.format(ks=KEYSPACE, v=0))
        except pyodbc.Error as error:
            check(False, f"{what} with node {node} answering: {error.args}")
        cursors.append(connection.cursor())
    outcomes = {}

    def run(index):
        _, statement, ending = cases[index]
        canceller = threading.Timer(CANCEL_AFTER, cursors[index].cancel) if ending == "HY008" else None
        start = time.monotonic()
        try:
            if canceller:
                canceller.start()
            run_to_end(cursors[index], statement.format(ks=KEYSPACE, v=1))
            outcome = None
        except pyodbc.Error as error:
            outcome = (state_of(error), error.args)
        outcomes[index] = (time.monotonic() - start, outcome)
        if canceller:
            canceller.join()

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(cases))]
    cluster.signal(signal.SIGSTOP, (node,))
    try:
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
    finally:
        cluster.signal(signal.SIGCONT, (node,))
    check(not any(t.is_alive() for t in threads), "a statement still waits a minute after the node froze")
    for index, (what, _, ending) in enumerate(cases):
        what = f"{what} with node {node} frozen, {'a query time-out' if ending == 'HYT00' else 'canceled'}"
        if index not in outcomes:
            check(False, f"{what}: no outcome")
            continue
        seconds, outcome = outcomes[index]
        check(seconds <= LONGEST_CALL and outcome is not None and outcome[0] == ending,
              f"{what}: {outcome} after {seconds:.2f} s")
        print(f"{what}: {outcome[0] if outcome else 'done'} after {seconds:.2f} s", flush=True)
    check(wait_until_answers(cluster, node), f"node {node} did not answer again")
    for cursor in cursors:
        cursor.connection.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("folder")
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--cluster")
    options = parser.parse_args()
    if options.cluster:
        cluster = RunningCluster(options.cluster)
        finish = cluster.thaw_all
    else:
        cluster = OwnCluster(options.root, options.folder)
        cluster.run("start")
        finish = cluster.stop
    try:
        setup = connect(cluster, 1)
        cursor = setup.cursor()
        cursor.execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                       "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
        for table in ("r", "w", "p1", "p2", "p3", "p4"):
            cursor.execute(f"CREATE TABLE IF NOT EXISTS {KEYSPACE}.{table} (k int PRIMARY KEY, v text)")
        for k in range(ROWS):
            cursor.execute(f"INSERT INTO {KEYSPACE}.r (k, v) VALUES ({k}, 'row {k}')")
        cursor.execute(f"CREATE TABLE IF NOT EXISTS {KEYSPACE}.c "
                       "(k int PRIMARY KEY, l list<text>, s set<text>, m map<text, text>)")
        cursor.execute(f"INSERT INTO {KEYSPACE}.c (k, l, s, m) VALUES (1, ['x', 'y'], {{'x'}}, {{'x': 'y'}})")
        setup.close()
        own_requests_time_out(cluster)
        for run in range(options.runs):
            one_run(cluster, run)
        closed_connection_leaves_no_socket(cluster)
        setup = connect(cluster, 1)
        setup.cursor().execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        setup.close()
    finally:
        finish()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
