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

With --measure it prints the figures only (requests per statement before
and after the other client's table; statements on the node per text)."""
import os
import sys
import time
import uuid

import pyodbc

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


def own_ports(port):
    """The local ports of this process's sockets to the node."""
    inodes = set()
    for fd in os.listdir("/proc/self/fd"):
        try:
            link = os.readlink(f"/proc/self/fd/{fd}")
        except OSError:
            continue
        if link.startswith("socket:["):
            inodes.add(link[8:-1])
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

    def __call__(self):
        ours = own_ports(self.port) - self.theirs
        rows = self.cql.execute("SELECT port, request_count FROM system_views.clients")
        return sum(row.request_count for row in rows if row.port in ours)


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


def run_round(cursors, table):
    for i, cursor in enumerate(cursors):
        cursor.execute(f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, ?)", i, f"row {i}")
        cursor.execute(f"SELECT v FROM {KEYSPACE}.{table} WHERE k = ?", i).fetchall()


def measure(mode, cql, count, failures, printing):
    table = f"cost_{mode}_{uuid.uuid4().hex[:8]}"
    cql.execute(f"CREATE TABLE {KEYSPACE}.{table} (k int PRIMARY KEY, v text)")
    connections = [pyodbc.connect(connection_string(mode), autocommit=True) for _ in range(CONNECTIONS)]
    try:
        cursors = [c.cursor() for c in connections]
        run_round(cursors, table)
        settle(count)
        before = count()
        run_round(cursors, table)
        plain = count() - before
        cql.execute(f"CREATE TABLE {KEYSPACE}.other_{uuid.uuid4().hex[:8]} (k int PRIMARY KEY)")
        settle(count)
        before = count()
        run_round(cursors, table)
        after_ddl = count() - before
        statements = 2 * CONNECTIONS
        inserts = prepared_rows(cql, table)
        if printing:
            print(f"mode {mode}: {statements} statements cost {plain} requests; after another client's table "
                  f"{after_ddl}; the INSERT's rows in system.prepared_statements: {inserts}")
        if after_ddl > plain + 1:
            failures.append(f"mode {mode}: {statements} statements cost {plain} requests, {after_ddl} after "
                            "another client made a table none of them names")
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
        settle(count)
        before = count()
        run_round(cursors, table)
        again = count() - before
        if printing:
            print(f"mode {mode}: the same statements once each connection had read the changed table: {again}")
        if again > plain + 1:
            failures.append(f"mode {mode}: {statements} statements cost {again} requests after each connection "
                            f"had read the schema for a change to their table, {plain} before")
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
    finally:
        cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cluster.shutdown()
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
