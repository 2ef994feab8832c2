"""The schema read while a node is frozen (SIGSTOP), through pyodbc, against
a three-node cluster of the test's own (nodes 1 and 2 in dc1, node 3 in
dc2; its ports moved by a free offset, its files in the build tree):

- the control connection's node frozen (node 1, then node 3: the only
  contact point of the connections that watch), another client (a process
  of its own, through node 2) makes one table again three times, each time
  with another type for its column v, while connections of this process in
  modes 0 and 2 (some whose control connection is on the frozen node, some
  on node 2) write to it and read it with a 3 s or a 5 s query time-out:
  no call, whatever it waits for (the schema read after the change, the
  prepare, the execution), runs more than half a second past its
  time-out; no statement started once a change was made
  reads a type older than that change; every statement begun 1.5 s after
  the last change, the node still frozen, succeeds; once the node is back every
  connection writes the last table within seconds; and every write
  acknowledged from the last change on is in the last table, with its
  value, read back through node 2 (never frozen) at ALL once the nodes
  agree on the schema;
- node 3 frozen while another client makes a table through node 1:
  SQLTables, SQLColumns (which lists the new table's columns),
  SQLPrimaryKeys, SQLStatistics and `SELECT nosuch FROM t` (42S22) of a
  connection of dc1 answer within 2 s from the nodes that answer;
- both nodes of dc1 frozen: no statement of a connection of dc1, in any
  mode, of any kind, is served by node 3 of dc2, also once the connection
  has connected again through it; once they are back the same connections
  run their statements.

Arguments: the repository root and a folder for the cluster's files."""
import os
import signal
import subprocess
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_connect_faults_pyodbc import OwnCluster  # noqa: E402
from statement_kinds_common import KINDS, create_tables, run  # noqa: E402
from test_cql_faults_pyodbc import check, failures, state_of  # noqa: E402

KEYSPACE = "quarn_schema_faults"
QUERY_TIMEOUT = 5
# The query time-outs of the connections that write and read the remade
# table: each call ends within LATE of its own.
WATCHER_TIMEOUTS = (3, 5)
LATE = 0.5
# What a call may take past its time-out on a loaded machine.
SLACK = 1.5
# The types of v: the table as made first, then as each change makes it.
TYPES = ("int", "text", "double", "bigint")
# How long after the freeze the keepalive has closed the frozen node's
# connections (its time-out, 15 s, and an interval, 5 s, at most).
KEEPALIVE_CLOSE = 18
# How soon after the freeze the other client makes its first change.
EARLY_CHANGE = 1
# How long the connections run against each table before the next change.
ROUND = 4
# How soon after the last change, the node still frozen, every statement
# on the last table succeeds.
SETTLE = 1.5
# How soon after the thaw every connection must have written the last table.
AFTER_THAW = 10
# Every call's outcome printed (by hand: QUARN_SCHEMA_FAULTS_VERBOSE=1).
VERBOSE = os.environ.get("QUARN_SCHEMA_FAULTS_VERBOSE") == "1"
# The catalog functions' bound with a node frozen that they do not need.
CATALOG_BOUND = 2.0


def connect(cluster, hosts, mode, extra=""):
    connection = pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={hosts};"
                                f"Port={cluster.port};QueryMode={mode}{extra}", autocommit=True, timeout=10)
    connection.timeout = QUERY_TIMEOUT
    return connection


def value_as(type_name, n):
    """The value n holds in a column of that type, as pyodbc gives it."""
    return {"int": n, "bigint": n, "text": str(n), "double": float(n)}[type_name]


def signature(description):
    """What tells the column types apart in a cursor's description."""
    return description[0][1], description[0][3]


def type_signatures(cursor):
    out = {}
    for type_name in TYPES:
        cursor.execute(f"CREATE TABLE IF NOT EXISTS {KEYSPACE}.sig_{type_name} (k int PRIMARY KEY, v {type_name})")
        cursor.execute(f"SELECT v FROM {KEYSPACE}.sig_{type_name} WHERE k = 0")
        out[signature(cursor.description)] = type_name
        cursor.fetchall()
    check(len(out) == len(TYPES), f"the types {TYPES} do not tell apart in a description: {out}")
    return out


def other_client(cluster, table, lines, last_not_before):
    """A process that makes the table again with each later type, through
    node 2, and prints the time each change was done (its statements end
    at their time-out where the frozen node does not agree); the last change
    not before the moment last_not_before (time.monotonic())."""
    code = ("import sys, time, pyodbc\n"
            f"c = pyodbc.connect('DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.2;"
            f"Port={cluster.port};QueryMode=1', autocommit=True, timeout=10)\n"
            "c.timeout = 2\n"
            f"for t in {TYPES[1:]!r}:\n"
            f"    if t == {TYPES[-1]!r}:\n"
            f"        time.sleep(max(0.0, {last_not_before!r} - time.monotonic()))\n"
            f"    for text in ('DROP TABLE {KEYSPACE}.{table}', "
            f"'CREATE TABLE {KEYSPACE}.{table} (k int PRIMARY KEY, v ' + t + ')'):\n"
            "        try:\n"
            "            c.cursor().execute(text)\n"
            "        except pyodbc.Error:\n"
            "            pass\n"
            "    print(t, time.monotonic(), flush=True)\n"
            f"    time.sleep({ROUND})\n")
    process = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True)

    def follow():
        for line in process.stdout:
            type_name, at = line.split()
            lines.append((type_name, float(at)))
            if VERBOSE:
                print(f"{float(at):.1f} the other client made v {type_name}", flush=True)

    thread = threading.Thread(target=follow)
    thread.start()
    return process, thread


class Watcher:
    """A connection that writes and reads the table until told to stop."""

    def __init__(self, name, connection, table, first_key):
        self.name, self.connection, self.table = name, connection, table
        self.timeout = connection.timeout
        self.key = first_key
        self.acknowledged = []  # (key, type it was written as, when it was acknowledged)
        self.calls = []  # (what, when it began, when it ended, outcome)
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run)

    def run(self):
        while not self.stop.is_set():
            self.once()
            time.sleep(0.05)

    def once(self):
        """One INSERT and one read; True when the INSERT was acknowledged
        as written to the table of the latest change."""
        cursor = self.connection.cursor()
        self.key += 1
        latest = changes[-1][0] if changes else TYPES[0]
        started = time.monotonic()
        written = False
        try:
            # Values in the text: one call (SQLExecDirect), which the query
            # time-out bounds as a whole, where pyodbc would prepare a text
            # with markers in a call of its own.  The engine takes the text
            # of a number for every type v has.
            cursor.execute(f"INSERT INTO {KEYSPACE}.{self.table} (k, v) VALUES ({self.key}, '{self.key}')")
            self.acknowledged.append((self.key, latest, started))
            written = True
        except pyodbc.Error as error:
            outcome = f"{state_of(error)} {error.args[1][:600]}" if VERBOSE else state_of(error)
        else:
            outcome = "done"
        self.timed("INSERT", started, outcome)
        started = time.monotonic()
        latest = changes[-1] if changes else (TYPES[0], 0.0)
        # The read's calls, each bounded by the query time-out: the execution
        # (SQLExecDirect: the schema read, the prepare) and the fetch of its
        # row (SQLFetch: the engine reads Cassandra at the first fetch).
        what, begun = "SELECT", started
        try:
            cursor.execute(f"SELECT v FROM {KEYSPACE}.{self.table} WHERE k = {self.key}")
            read_as = signatures.get(signature(cursor.description))
            self.timed(what, started, "done")
            what, started = "its fetch", time.monotonic()
            cursor.fetchall()
            outcome = "done"
            if latest[1] < begun:
                # Begun once the change was made: its type or a later one.
                check(read_as in TYPES[TYPES.index(latest[0]):],
                      f"{self.name}: a read begun after the change to {latest[0]} described v as {read_as}")
        except pyodbc.Error as error:
            outcome = f"{state_of(error)} {error.args[1][:600]}" if VERBOSE else state_of(error)
        self.timed(what, started, outcome)
        return written

    def timed(self, what, started, outcome):
        seconds = time.monotonic() - started
        self.calls.append((what, started, started + seconds, outcome))
        if VERBOSE:
            print(f"{started:.1f} {self.name}: {what} {outcome} in {seconds:.2f} s", flush=True)
        check(seconds < self.timeout + LATE,
              f"{self.name}: {what} ended {outcome} after {seconds:.2f} s, its query time-out {self.timeout} s")


changes = []
signatures = {}


def remade_with_control_node_frozen(cluster, node, setup):
    """node: the frozen node, the only contact point of the watchers that
    have their control connection there."""
    # A table of its own: a node thawed a moment ago may not know yet what
    # became of the other one.
    table = f"remade_{node}"
    setup.execute(f"CREATE TABLE {KEYSPACE}.{table} (k int PRIMARY KEY, v {TYPES[0]})")
    changes.clear()
    # Round robin: requests go to every node, whichever holds the control
    # connection (node 3 is the only node of its data centre).
    spread = ";LoadBalancingPolicy=1"
    watchers = []
    for mode in (0, 2):
        for timeout in WATCHER_TIMEOUTS:
            for control in (node, 2):
                connection = connect(cluster, f"127.0.0.{control}", mode, spread)
                connection.timeout = timeout
                watchers.append(Watcher(f"mode {mode}, control node {control}, query time-out {timeout} s", connection,
                                        table, 1_000_000 * (len(watchers) + 1)))
    for watcher in watchers:
        check(watcher.once(), f"{watcher.name}: no INSERT before the freeze")
    cluster.signal(signal.SIGSTOP, (node,))
    if VERBOSE:
        print(f"{time.monotonic():.1f} node {node} frozen", flush=True)
    try:
        for watcher in watchers:
            watcher.thread.start()
        # The first changes come while the frozen node still holds its
        # connections: a statement then meets the frozen node as its
        # control node (the schema read after the change) and as its
        # coordinator, and still ends by its time-out.  The last one comes
        # once the keepalive has closed them, so that the nodes that answer
        # serve every statement on the last table.
        time.sleep(EARLY_CHANGE)
        process, follower = other_client(cluster, table, changes, time.monotonic() + KEEPALIVE_CLOSE - EARLY_CHANGE)
        process.wait(60)
        follower.join()
        check(len(changes) == len(TYPES) - 1, f"the other client made {len(changes)} changes: {changes}")
        for watcher in watchers:
            watcher.stop.set()
        for watcher in watchers:
            watcher.thread.join(QUERY_TIMEOUT * 3)
    finally:
        cluster.signal(signal.SIGCONT, (node,))
    thawed = time.monotonic()
    # The last table is known to the nodes that answer: every statement
    # begun a moment after the last change, and ended before the thaw,
    # succeeded on every connection, whichever node holds its control
    # connection.
    settled = (changes[-1][1] if changes else thawed) + SETTLE
    for watcher in watchers:
        failed = [(what, f"{begun - settled:+.1f} s", outcome) for what, begun, ended, outcome in watcher.calls
                  if begun > settled and ended < thawed and outcome != "done"]
        check(not failed, f"{watcher.name}: {len(failed)} statements failed after the last change: {failed[:4]}")
    if VERBOSE:
        print(f"{thawed:.1f} node {node} thawed", flush=True)
    pending = list(watchers)
    while pending and time.monotonic() < thawed + AFTER_THAW:
        pending = [w for w in pending if not w.once()]
        time.sleep(0.2)
    for watcher in pending:
        check(False, f"{watcher.name}: no INSERT into the last table within {AFTER_THAW} s of the thaw")
    # Every write acknowledged from the last change on, read back through
    # node 2, which was never frozen: a row written to the old table of a
    # node that had not taken the change is in the last table of no node.
    # Read once the nodes agree on the schema, at ALL: a write acknowledged
    # at ONE is on one replica at least, while the copies for the others
    # may still be on their way (a hint for the node that was frozen, a
    # mutation dropped under load and hinted), and a read at ONE may ask
    # one of those alone.
    wait_for_agreement(cluster)
    last_type, last_at = changes[-1] if changes else (TYPES[-1], 0.0)
    reader = connect(cluster, "127.0.0.2", 1, ";TunableConsistency=5;WhitelistFilteringHosts=127.0.0.2")
    reader.timeout = 20
    held, end = None, time.monotonic() + 30
    while held is None:
        try:
            held = {k: v for k, v in reader.cursor().execute(f"SELECT k, v FROM {KEYSPACE}.{table}").fetchall()}
        except pyodbc.Error:
            if time.monotonic() > end:
                raise
            time.sleep(1)
    lost = 0
    for watcher in watchers:
        for key, _, at in watcher.acknowledged:
            if at > last_at and held.get(key) != value_as(last_type, key):
                lost += 1
                if lost <= 5:
                    check(False, f"{watcher.name}: the acknowledged INSERT of key {key} holds {held.get(key)!r}")
    check(lost == 0, f"node {node} frozen: {lost} acknowledged INSERTs are not in the last table")
    print(f"node {node} frozen: {sum(len(w.acknowledged) for w in watchers)} INSERTs acknowledged, "
          f"{len(held)} rows in the last table, {lost} lost")
    for watcher in watchers:
        watcher.connection.close()
    reader.close()


def wait_for_agreement(cluster, within=120):
    """Until the three nodes have one schema version (a node thawed a
    moment ago takes the changes it missed some seconds later)."""
    nodes = [connect(cluster, f"127.0.0.{n}", 1, f";WhitelistFilteringHosts=127.0.0.{n};LoadBalancingPolicy=1")
             for n in (1, 2, 3)]
    end = time.monotonic() + within
    versions = set()
    while time.monotonic() < end:
        try:
            versions = {c.cursor().execute("SELECT schema_version FROM system.local").fetchone()[0] for c in nodes}
        except pyodbc.Error:
            versions = set()
        if len(versions) == 1:
            break
        time.sleep(1)
    check(len(versions) == 1, f"the nodes did not agree on the schema within {within} s of the thaw: {versions}")
    for connection in nodes:
        connection.close()


def catalog_with_node_3_frozen(cluster):
    connection = connect(cluster, "127.0.0.1", 0)
    cursor = connection.cursor()
    cursor.execute(f"SELECT k FROM {KEYSPACE}.sig_int WHERE k = 0").fetchall()
    cluster.signal(signal.SIGSTOP, (3,))
    try:
        code = ("import pyodbc\n"
                f"c = pyodbc.connect('DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;"
                f"Port={cluster.port};QueryMode=1', autocommit=True, timeout=10)\n"
                "c.timeout = 2\n"
                "try:\n"
                f"    c.cursor().execute('CREATE TABLE {KEYSPACE}.catalogued (k int, c int, w text, "
                "PRIMARY KEY (k, c))')\n"
                "except pyodbc.Error:\n"
                "    pass\n")
        subprocess.run([sys.executable, "-c", code], timeout=30, check=False)
        calls = [("SQLTables", lambda c: c.tables(schema=KEYSPACE).fetchall()),
                 ("SQLColumns", lambda c: c.columns(table="catalogued", schema=KEYSPACE).fetchall()),
                 ("SQLPrimaryKeys", lambda c: c.primaryKeys("catalogued", schema=KEYSPACE).fetchall()),
                 ("SQLStatistics", lambda c: c.statistics("catalogued", schema=KEYSPACE).fetchall()),
                 ("SELECT nosuch", lambda c: c.execute(f"SELECT nosuch FROM {KEYSPACE}.catalogued").fetchall())]
        for what, call in calls:
            start = time.monotonic()
            try:
                rows = call(connection.cursor())
                outcome = "done"
            except pyodbc.Error as error:
                rows, outcome = [], state_of(error)
            seconds = time.monotonic() - start
            expected = "42S22" if what == "SELECT nosuch" else "done"
            check(outcome == expected and seconds < CATALOG_BOUND,
                  f"{what} with node 3 frozen after another client's CREATE TABLE: {outcome} after {seconds:.2f} s")
            if what == "SQLColumns":
                names = sorted(row.column_name for row in rows)
                check(names == ["c", "k", "w"], f"SQLColumns with node 3 frozen listed {names}")
    finally:
        cluster.signal(signal.SIGCONT, (3,))
    connection.close()


def local_nodes_frozen(cluster):
    """Both nodes of dc1 frozen under connections whose local data centre is
    dc1 (node 1 listed first, node 3 of dc2 listed too): once the keepalive
    has closed their connections, the connections connect again through
    node 3, and still no statement of any kind is served by node 3, which
    holds every row; once the nodes are back, the same connections run them
    again."""
    hosts = "127.0.0.1,127.0.0.2,127.0.0.3"
    cases = [(kind, mode) for mode in (0, 1, 2) for kind in KINDS]
    connections = []
    for kind, mode in cases:
        connection = connect(cluster, hosts, mode)
        run(connection.cursor(), KEYSPACE, "read", mode, 1)
        connections.append(connection)
    outcomes = [None] * len(cases)

    def attempt(index):
        kind, mode = cases[index]
        start = time.monotonic()
        try:
            run(connections[index].cursor(), KEYSPACE, kind, mode, 7)
            outcomes[index] = ("done", time.monotonic() - start)
        except pyodbc.Error as error:
            outcomes[index] = (state_of(error), time.monotonic() - start)

    cluster.signal(signal.SIGSTOP, (1, 2))
    try:
        time.sleep(KEEPALIVE_CLOSE + 2)
        threads = [threading.Thread(target=attempt, args=(i,)) for i in range(len(cases))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(QUERY_TIMEOUT * 3)
    finally:
        cluster.signal(signal.SIGCONT, (1, 2))
    for (kind, mode), outcome in zip(cases, outcomes):
        check(outcome is not None and outcome[0] in ("08S01", "HYT00") and outcome[1] < QUERY_TIMEOUT + SLACK,
              f"{kind}, mode {mode}, both nodes of dc1 frozen: {outcome}")
    thawed = time.monotonic()
    for (kind, mode), connection in zip(cases, connections):
        done = False
        while not done and time.monotonic() < thawed + AFTER_THAW * 2:
            try:
                run(connection.cursor(), KEYSPACE, kind, mode, 8)
                done = True
            except pyodbc.Error:
                time.sleep(0.5)
        check(done, f"{kind}, mode {mode}: no statement ran within {AFTER_THAW * 2} s once dc1 was back")
        connection.close()


def main(root, folder):
    cluster = OwnCluster(root, folder)
    cluster.run("start")
    try:
        setup = connect(cluster, "127.0.0.1", 1)
        setup.timeout = 30
        cursor = setup.cursor()
        cursor.execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                       "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
        signatures.update(type_signatures(cursor))
        for node in (1, 3):
            remade_with_control_node_frozen(cluster, node, cursor)
        catalog_with_node_3_frozen(cluster)
        create_tables(cursor, KEYSPACE)
        local_nodes_frozen(cluster)
        setup.close()
    finally:
        cluster.stop()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
