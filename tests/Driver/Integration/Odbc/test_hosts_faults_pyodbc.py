"""Which nodes a connection uses, through pyodbc, against a three-node cluster
of the test's own (nodes 1 and 2 in dc1, node 3 in dc2; its ports moved by a
free offset, its files in the build tree; see test_connect_faults_pyodbc.py):

- with `Host=node1,node3` and node 1 answering late (frozen with SIGSTOP
  for 150 or 600 ms from the connect), the local data centre is node 1's,
  dc1; a node 1 silent for longer than the connect's wait for it leaves
  the connection to node 3's data centre;
- a node the white or black list excludes gets no connection: a listener of
  the test's own at a contact point the lists exclude is never connected
  to, and node 2, black-listed, has no client connection of the driver
  while a connection runs statements past the driver's re-probe period;
  lists that exclude every contact point end the connect with the driver's
  own message; a contact point of a data centre the lists exclude keeps no
  connection once the connect has read the cluster;
- a rolling restart (SIGTERM, then a start, node by node) under reads and
  writes of four connections in modes 0 and 2: no statement fails with the
  node's "shutting down" answer, and the statements go on through it.

Arguments: the repository root and a folder for the cluster's files."""
import os
import signal
import socket
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_connect_faults_pyodbc import OwnCluster  # noqa: E402
from test_cql_faults_pyodbc import check, failures, state_of  # noqa: E402

KEYSPACE = "quarn_hosts_faults"
LOGIN_TIMEOUT = 5
# How long the connect waits for contact points listed before the first
# that answered, at most (cass/src/reach.rs, EARLIER_WAIT).
EARLIER_WAIT = 1.0
# How often the driver asks again the nodes that have not answered.
RETRY = 2.0


def connect(cluster, hosts, mode=1, extra=""):
    return pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={hosts};Port={cluster.port};"
                          f"QueryMode={mode};{extra}", autocommit=True, timeout=LOGIN_TIMEOUT)


def data_centres(connection, times=6):
    """The data centres of the nodes that coordinated `times` reads."""
    cursor = connection.cursor()
    return {cursor.execute("SELECT data_center FROM system.local").fetchone()[0] for _ in range(times)}


def local_data_centre_waits_for_the_first_listed(cluster):
    # A first connect loads the driver, so that the ones measured start
    # asking the nodes at once.
    connect(cluster, "127.0.0.1").close()
    # (how long node 1 is frozen from the connect, the data centre)
    for late, expected in ((0.15, "dc1"), (0.6, "dc1"), (EARLIER_WAIT + 2, "dc2")):
        outcome = {}

        def run():
            try:
                outcome["connection"] = connect(cluster, "127.0.0.1,127.0.0.3")
            except pyodbc.Error as error:
                outcome["error"] = error.args

        cluster.signal(signal.SIGSTOP, (1,))
        worker = threading.Thread(target=run)
        try:
            worker.start()
            time.sleep(late)
        finally:
            cluster.signal(signal.SIGCONT, (1,))
        worker.join(LOGIN_TIMEOUT * 3)
        what = f"Host=127.0.0.1,127.0.0.3, node 1 {late * 1000:.0f} ms late"
        connection = outcome.get("connection")
        if connection is None:
            failures.append(f"{what}: no connection: {outcome.get('error', 'still connecting')}")
            continue
        try:
            found = data_centres(connection)
            check(found == {expected}, f"{what}: the reads went to {sorted(found)}, expected {expected}")
        except pyodbc.Error as error:
            failures.append(f"{what}: a read failed: {error.args}")
        connection.close()


def driver_clients(checker):
    """The client connections of this driver that node 2 holds (the checker
    reads node 2's own virtual table, through a connection of its own)."""
    rows = checker.cursor().execute("SELECT address, port, driver_name FROM system_views.clients").fetchall()
    return {(r[0], r[1]) for r in rows if r[2] and "python" not in r[2].lower()}


def no_new_clients(checker, before, connections, node):
    """The checker's node holds no connection of the driver that it did not
    hold `before`; then closes the connections."""
    held = driver_clients(checker) - before
    check(not held, f"{node} holds connections of the driver: {held}")
    for _, connection in connections:
        connection.close()


def run_statements_for(connections, seconds):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        for what, connection in connections:
            try:
                connection.cursor().execute(f"SELECT k FROM {KEYSPACE}.t WHERE k = 1").fetchall()
                connection.cursor().execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (2, 'listed')")
            except pyodbc.Error as error:
                failures.append(f"{what}: a statement failed: {error.args}")
        time.sleep(0.2)


def excluded_data_centre_keeps_no_connection(cluster):
    """Node 3, listed first, is in the data centre the list excludes: its
    data centre is known only once the cluster has been read, through it or
    through node 1; after the connect it holds no connection of the driver."""
    checker = connect(cluster, "127.0.0.3", extra="WhitelistFilteringHosts=127.0.0.3")
    try:
        before = driver_clients(checker)
        connections = []
        # The crate picks the contact point of its first read at random:
        # six connections leave node 3 out of every one a time in 64.
        for n in range(6):
            what = f"Host=127.0.0.3,127.0.0.1;BlacklistDatacenterFilteringHosts=dc2, connection {n + 1}"
            connection = connect(cluster, "127.0.0.3,127.0.0.1", 0, "BlacklistDatacenterFilteringHosts=dc2")
            connections.append((what, connection))
            check(data_centres(connection) == {"dc1"}, f"{what}: the reads' data centres")
        run_statements_for(connections, RETRY + 1)
        no_new_clients(checker, before, connections, "node 3, of the excluded data centre")
    finally:
        checker.close()


def excluded_nodes_get_no_connection(cluster):
    # Listeners of the test's own stand for contact points the lists
    # exclude: nothing may connect to them, not even to ask whether they
    # answer.
    watched = {}
    for address in ("127.0.0.4", "127.0.0.5"):
        listener = socket.create_server((address, cluster.port))
        listener.setblocking(False)
        watched[address] = listener
    checker = connect(cluster, "127.0.0.2", extra="WhitelistFilteringHosts=127.0.0.2")
    try:
        before = driver_clients(checker)
        # (Host, the lists, must connect)
        cases = [
            ("127.0.0.4,127.0.0.1", "BlacklistFilteringHosts=127.0.0.4,127.0.0.2", True),
            ("127.0.0.5,127.0.0.1,127.0.0.4", "WhitelistFilteringHosts=127.0.0.1", True),
            ("127.0.0.1,127.0.0.2", "BlacklistFilteringHosts=127.0.0.2;LoadBalancingPolicy=1", True),
            ("127.0.0.4,127.0.0.5", "BlacklistFilteringHosts=127.0.0.4,127.0.0.5", False),
            ("127.0.0.1,127.0.0.2", "WhitelistFilteringHosts=127.0.0.3", False),
        ]
        connections = []
        for hosts, lists, must_connect in cases:
            what = f"Host={hosts};{lists}"
            try:
                connection = connect(cluster, hosts, 0, lists)
            except pyodbc.Error as error:
                text = str(error.args)
                check(not must_connect, f"{what}: no connection: {error.args}")
                check(state_of(error) == "08001" and "host filters leave no node" in text
                      and "plan" not in text, f"{what}: the connect's failure: {error.args}")
                continue
            check(must_connect, f"{what}: connected")
            connections.append((what, connection))
        # Past the driver's re-probe of the nodes that have not answered,
        # with statements run meanwhile.
        run_statements_for(connections, RETRY + 1)
        for address, listener in watched.items():
            try:
                peer = listener.accept()
                failures.append(f"the excluded contact point {address} was connected to from {peer[1]}")
                peer[0].close()
            except BlockingIOError:
                pass
        no_new_clients(checker, before, connections, "node 2, black-listed,")
    finally:
        checker.close()
        for listener in watched.values():
            listener.close()


def rolling_restart_under_load(cluster):
    stop = threading.Event()
    counts = [0] * 4
    errors = []

    def work(index, mode):
        connection = connect(cluster, "127.0.0.1,127.0.0.2", mode)
        connection.timeout = 30
        cursor = connection.cursor()
        key = 1000000 * (index + 1)
        while not stop.is_set():
            key += 1
            try:
                cursor.execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (?, ?)", key, f"row {key}")
                cursor.execute(f"SELECT v FROM {KEYSPACE}.t WHERE k = ?", key).fetchall()
                counts[index] += 2
            except pyodbc.Error as error:
                errors.append((state_of(error), error.args))
        connection.close()

    threads = [threading.Thread(target=work, args=(i, mode)) for i, mode in enumerate((0, 2, 0, 2))]
    for t in threads:
        t.start()
    try:
        time.sleep(2)
        for node in (1, 2):
            pid = cluster.pid(node)
            before = sum(counts)
            os.kill(pid, signal.SIGTERM)
            for _ in range(120):
                if not os.path.exists(f"/proc/{pid}"):
                    break
                time.sleep(0.5)
            check(sum(counts) > before, f"no statement ran while node {node} stopped")
            cluster.run("start")
            # The pools of the node back are made again within the re-probe.
            time.sleep(RETRY + 1)
    finally:
        stop.set()
        for t in threads:
            t.join(60)
    shutting = [e for e in errors if "shutting down" in str(e[1]).lower()]
    check(not shutting, f"{len(shutting)} statements failed on a node shutting down: {shutting[:3]}")
    check(all(n > 10 for n in counts), f"statements per connection through the restart: {counts}")
    # What else a restart may end: a statement in flight on a connection the
    # node closed (its outcome not known, never sent again).
    print(f"rolling restart: {sum(counts)} statements, {len(errors)} failed "
          f"({sorted({str(e[0]) for e in errors})})")


def main(root, folder):
    cluster = OwnCluster(root, folder)
    cluster.run("start")
    try:
        setup = connect(cluster, "127.0.0.1")
        cursor = setup.cursor()
        cursor.execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                       "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
        cursor.execute(f"CREATE TABLE IF NOT EXISTS {KEYSPACE}.t (k int PRIMARY KEY, v text)")
        cursor.execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (1, 'first')")
        setup.close()
        local_data_centre_waits_for_the_first_listed(cluster)
        excluded_nodes_get_no_connection(cluster)
        excluded_data_centre_keeps_no_connection(cluster)
        rolling_restart_under_load(cluster)
    finally:
        cluster.stop()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
