"""What the connections of one process cost the node, through pyodbc: four
connections in each of modes 0 and 2 run the same parameter INSERT and
parameter read, on a keyspace of the test's own.

- the node keeps one prepared statement of each text for the process
  (system.prepared_statements, where a statement is a row with its keyspace
  and one without), not one per connection;
- a table another client (python3-cassandra) makes, which none of the
  statements names, costs their next run no request more than a run costs
  (the nodes' own counts, system_views.clients, of this process's
  connections to the node), where every connection used to read the whole
  schema again;
- a change to the table a statement names is still seen: a column another
  client adds is read by the next SELECT * of each connection.

The node's counts take in more than the statements, which the checks
allow for without hanging on how fast the machine is:
- each connection to the node (a session's control connection and its
  pool's) asks it every KEEPALIVE seconds whether it is there: a count
  whose window lasted T seconds may hold floor(T / KEEPALIVE) + 1 such
  requests of each connection, a run however slow;
- every schema change on the node, whoever makes it, has each session's
  control connection read the keyspace it names: the counts after the
  test's own change wait until each control connection has read, and a
  count whose window saw the node's schema version move (another test's
  table, on a node that other processes share) is taken again, at most
  TRIES times; the test is skipped when every try saw one.

With --measure it prints the figures only (requests per statement before
and after the other client's table; statements on the node per text)."""
import os
import sys
import time
import uuid

import pyodbc

import frozen_nodes
from sql_modes import SKIP, connection_string, cql_session

KEYSPACE = "quarn_cluster_cost"
CONNECTIONS = 4
# The crate reads the keyspace an event names on a one-second tick; the
# figures are taken once that is over: at least SETTLE seconds, then until
# the connections' count has not moved for QUIET seconds (a loaded machine
# may run the read later), at most SETTLE_BOUND seconds.
SETTLE = 2.5
QUIET = 1.5
SETTLE_BOUND = 30
# The crate's keepalive interval: every connection of a session sends one
# request that often, busy or idle.
KEEPALIVE = 5.0
# Counts taken before a window free of other clients' schema changes is
# given up.
TRIES = 5


class Unmeasurable(Exception):
    """Other clients changed the schema in every window of a count."""


def own_ports(port):
    """The local ports of this process's sockets to the node."""
    inodes = frozen_nodes.socket_inodes()
    ports = set()
    for line in open("/proc/self/net/tcp").read().splitlines()[1:]:
        fields = line.split()
        remote_port = int(fields[2].split(":")[1], 16)
        if remote_port == port and fields[9] in inodes:
            ports.add(int(fields[1].split(":")[1], 16))
    return ports


class Counter:
    """The requests the node counted on this process's driver connections
    (not on the python3-cassandra session's own)."""

    def __init__(self, cql, port):
        self.cql = cql
        self.port = port
        self.theirs = own_ports(port)

    def per_connection(self):
        """Each of this process's driver connections: its count by its port."""
        ours = own_ports(self.port) - self.theirs
        rows = self.cql.execute("SELECT port, request_count FROM system_views.clients")
        return {row.port: row.request_count for row in rows if row.port in ours}

    def __call__(self):
        return sum(self.per_connection().values())

    def keepalives(self, seconds):
        """The most keepalive requests the connections make in a window of
        that length."""
        return len(self.per_connection()) * (int(seconds // KEEPALIVE) + 1)


def connect_counted(mode, count):
    """A connection, and the port of its session's control connection: the
    busiest of the session's connections once it connected, since it read
    the schema."""
    before = set(count.per_connection())
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    new = {port: n for port, n in count.per_connection().items() if port not in before}
    return connection, max(new, key=new.get)


def await_reads(count, controls, before):
    """Waits (at most SETTLE_BOUND seconds) until each control connection
    has read the keyspace a schema change named: more requests since
    `before` (counts by port) than its keepalives, then until the counts
    are quiet."""
    start = time.monotonic()
    while time.monotonic() - start < SETTLE_BOUND:
        now = count.per_connection()
        beyond = int((time.monotonic() - start) // KEEPALIVE) + 2
        if all(now.get(port, 0) - before.get(port, 0) >= beyond for port in controls):
            break
        time.sleep(0.2)
    settle(count)


def prepared_rows(cql, table):
    """The node's prepared INSERTs into the table (the driver quotes the
    names it writes in mode 0, not in CQL)."""
    rows = cql.execute("SELECT query_string FROM system.prepared_statements")
    return sum(1 for row in rows if "INSERT INTO" in row.query_string and table in row.query_string)


def settle(count):
    """Waits until the connections' background reads are over."""
    time.sleep(SETTLE)
    deadline = time.monotonic() + SETTLE_BOUND
    last = count()
    while time.monotonic() < deadline:
        time.sleep(QUIET)
        now = count()
        if now == last:
            return
        last = now


def schema_version(cql):
    return cql.execute("SELECT schema_version FROM system.local").one().schema_version


def counted(cql, count, run, change=None, controls=()):
    """(requests, the most of them that may be keepalives) that run() costs
    the connections, once change() (a schema change of the test's own) and
    the reads it has the control connections make are over, in a window
    where no other client changed the schema: the version is read before
    the wait, so that the reads another client's change has them make as
    the window opens are seen too."""
    for _ in range(TRIES):
        if change is not None:
            before = count.per_connection()
            change()
        version = schema_version(cql)
        if change is not None:
            await_reads(count, controls, before)
        else:
            settle(count)
        before = count()
        start = time.monotonic()
        run()
        cost = count() - before
        keepalives = count.keepalives(time.monotonic() - start)
        if schema_version(cql) == version:
            return cost, keepalives
    raise Unmeasurable(f"another client changed the schema in each of {TRIES} counts")


def run_round(cursors, table):
    for i, cursor in enumerate(cursors):
        cursor.execute(f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, ?)", i, f"row {i}")
        cursor.execute(f"SELECT v FROM {KEYSPACE}.{table} WHERE k = ?", i).fetchall()


def measure(mode, cql, count, failures, printing):
    table = f"cost_{mode}_{uuid.uuid4().hex[:8]}"
    cql.execute(f"CREATE TABLE {KEYSPACE}.{table} (k int PRIMARY KEY, v text)")
    connections, controls = [], []
    try:
        for _ in range(CONNECTIONS):
            connection, control = connect_counted(mode, count)
            connections.append(connection)
            controls.append(control)
        cursors = [c.cursor() for c in connections]
        run_round(cursors, table)
        plain, _ = counted(cql, count, lambda: run_round(cursors, table))
        after_ddl, keepalives = counted(
            cql, count, lambda: run_round(cursors, table),
            lambda: cql.execute(f"CREATE TABLE {KEYSPACE}.other_{uuid.uuid4().hex[:8]} (k int PRIMARY KEY)"),
            controls)
        statements = 2 * CONNECTIONS
        inserts = prepared_rows(cql, table)
        if printing:
            print(f"mode {mode}: {statements} statements cost {plain} requests; after another client's table "
                  f"{after_ddl} (of which at most {keepalives} keepalives); the INSERT's rows in "
                  f"system.prepared_statements: {inserts}")
        # The plain count may hold keepalives too: that only loosens this.
        if after_ddl - keepalives > plain + 1:
            failures.append(f"mode {mode}: {statements} statements cost {plain} requests, {after_ddl} after "
                            f"another client made a table none of them names (at most {keepalives} of them "
                            "keepalives)")
        # One statement, kept with and without its keyspace.
        if inserts > 2:
            failures.append(f"mode {mode}: {CONNECTIONS} connections of one process left {inserts} rows of one "
                            "INSERT in system.prepared_statements")
        # The statements' own table changed: each connection sees it, and
        # reads the schema for it once.
        cql.execute(f"ALTER TABLE {KEYSPACE}.{table} ADD w int")
        before = count()
        for i, cursor in enumerate(cursors):
            columns = [d[0] for d in cursor.execute(f"SELECT * FROM {KEYSPACE}.{table} WHERE k = ?", i).description]
            if "w" not in columns:
                failures.append(f"mode {mode}: connection {i} did not see the column another client added: {columns}")
        if printing:
            print(f"mode {mode}: {CONNECTIONS} SELECT * just after another client changed their table: "
                  f"{count() - before} requests")
        again, keepalives = counted(cql, count, lambda: run_round(cursors, table))
        if printing:
            print(f"mode {mode}: the same statements once each connection had read the changed table: {again} "
                  f"(of which at most {keepalives} keepalives)")
        if again - keepalives > plain + 1:
            failures.append(f"mode {mode}: {statements} statements cost {again} requests after each connection "
                            f"had read the schema for a change to their table (at most {keepalives} of them "
                            f"keepalives), {plain} before")
    finally:
        for c in connections:
            c.close()
        cql.execute(f"DROP TABLE IF EXISTS {KEYSPACE}.{table}")


def main():
    printing = "--measure" in sys.argv
    try:
        pyodbc.connect(connection_string(0), autocommit=True).close()
        cluster, cql = cql_session()
    except Exception as error:  # noqa: BLE001 - no driver or no node: skipped
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    # Taken before the driver connects: every other socket to the node is
    # the driver's.
    count = Counter(cql, int(os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")))
    failures = []
    try:
        cql.execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        for mode in (0, 2):
            measure(mode, cql, count, failures, printing)
    except Unmeasurable as error:
        if not failures:
            print(f"SKIP: {error}")
            return SKIP
        failures.append(str(error))
    finally:
        cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cluster.shutdown()
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
