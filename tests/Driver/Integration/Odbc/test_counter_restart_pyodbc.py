"""Counter updates beside a restart of each node of a three-node cluster of
the test's own (nodes 1 and 2 in dc1, node 3 in dc2; see
test_connect_faults_pyodbc.py), at QUORUM on a keyspace with a replica on
every node: connections with asynchronous writes off (a one-row write goes
as a batch of one statement) and on (as the statement itself) update
counters (`UPDATE c SET n = n + 1 WHERE k = ?`) while each node in turn is
stopped (SIGTERM) and started again.  Both paths send the update to a
replica of its key at the connection's level, and go on through every
restart; an update may fail while a node stops or starts (in flight on a
node that stops, or led by a node that does not see the others yet:
Cassandra's coordinator picks the counter's leader among the data
centre's replicas, the one that just started too), and no update the
driver told of is lost or applied twice: read back at ALL, each counter
holds every update the driver said it made, and at most those that failed
besides.

Arguments: the repository root and a folder for the cluster's files."""
import os
import signal
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_connect_faults_pyodbc import OwnCluster  # noqa: E402
from test_cql_faults_pyodbc import check, failures  # noqa: E402

KEYSPACE = "quarn_counter_restart"
TABLE = f"{KEYSPACE}.c"
KEYS = 40
# Each path's connections.
CONNECTIONS = 2
# How long the updates go on once a node is back, before the next stops.
AFTER_START = 3


def connect(cluster, asynchronous, mode=0):
    connection = pyodbc.connect(
        f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1,127.0.0.2,127.0.0.3;Port={cluster.port};"
        f"QueryMode={mode};TunableConsistency=4;EnableAsynchronousWrites={asynchronous}", autocommit=True, timeout=20)
    connection.timeout = 10
    return connection


class Updater(threading.Thread):
    """Adds one to the counters of its keys in turn until stopped; what each
    update ended with."""

    def __init__(self, cluster, asynchronous, index):
        super().__init__()
        self.path = "asynchronous" if asynchronous else "batch"
        self.connection = connect(cluster, asynchronous)
        self.keys = [k for k in range(KEYS) if k % (2 * CONNECTIONS) == index]
        self.made = {k: 0 for k in self.keys}
        self.unknown = {k: 0 for k in self.keys}
        self.failed = []
        self.stop = threading.Event()

    def run(self):
        cursor = self.connection.cursor()
        turn = 0
        while not self.stop.is_set():
            key = self.keys[turn % len(self.keys)]
            turn += 1
            try:
                cursor.execute(f"UPDATE {TABLE} SET n = n + 1 WHERE k = ?", key)
                self.made[key] += 1
            except pyodbc.Error as error:
                # Whatever the failure, the update may have landed: a write
                # refused by a coordinator may have reached a replica.
                self.unknown[key] += 1
                self.failed.append(str(error))
                time.sleep(0.05)
        self.connection.close()


def restarts(cluster):
    setup = connect(cluster, 0, mode=1)
    cursor = setup.cursor()
    cursor.execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                   "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
    cursor.execute(f"DROP TABLE IF EXISTS {TABLE}")
    cursor.execute(f"CREATE TABLE {TABLE} (k int PRIMARY KEY, n counter)")
    setup.close()
    time.sleep(2)
    updaters = [Updater(cluster, asynchronous, 2 * i + asynchronous)
                for i in range(CONNECTIONS) for asynchronous in (0, 1)]
    for updater in updaters:
        updater.start()
    try:
        time.sleep(2)
        for node in (1, 2, 3):
            before = {id(u): sum(u.made.values()) for u in updaters}
            pid = cluster.pid(node)
            os.kill(pid, signal.SIGTERM)
            for _ in range(240):
                if not os.path.exists(f"/proc/{pid}"):
                    break
                time.sleep(0.25)
            check(not os.path.exists(f"/proc/{pid}"), f"node {node} did not stop within 60 s of SIGTERM")
            cluster.run("start")
            time.sleep(AFTER_START)
            for updater in updaters:
                check(sum(updater.made.values()) > before[id(updater)],
                      f"{updater.path}: no update made through the restart of node {node}")
    finally:
        for updater in updaters:
            updater.stop.set()
        for updater in updaters:
            updater.join(60)
    counts = {}
    from cassandra import ConsistencyLevel
    from cassandra.cluster import Cluster
    from cassandra.query import SimpleStatement
    cql = Cluster(["127.0.0.1"], port=cluster.port)
    try:
        session = cql.connect()
        for row in session.execute(SimpleStatement(f"SELECT k, n FROM {TABLE}", consistency_level=ConsistencyLevel.ALL)):
            counts[row.k] = row.n
    finally:
        cql.shutdown()
    for updater in updaters:
        made, unknown = sum(updater.made.values()), sum(updater.unknown.values())
        print(f"note: {updater.path} connection: {made} updates made, {unknown} failed")
        for text in updater.failed[:2]:
            print(f"note: {updater.path}: {text[:300]}")
        for key in updater.keys:
            got = counts.get(key, 0)
            check(updater.made[key] <= got <= updater.made[key] + updater.unknown[key],
                  f"{updater.path}: counter {key} is {got}, the driver made {updater.made[key]} updates "
                  f"and {updater.unknown[key]} ended unknown")


def main(root, folder):
    cluster = OwnCluster(root, folder)
    cluster.run("start")
    try:
        restarts(cluster)
    finally:
        cluster.stop()
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{len(failures)} failure(s)" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
