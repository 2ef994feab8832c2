"""Connects and disconnects that meet a node that does not answer, through
pyodbc, against a three-node cluster of the test's own (nodes 1 and 2 in
dc1, node 3 in dc2; its ports moved by a free offset, its files in the build
tree), frozen with SIGSTOP or killed:

- a connect with a 5 s login time-out ends with HYT00 when its only
  contact point is frozen (within 15 s: pyodbc tries a failed connect
  twice), and connects through a live contact point while a peer,
  or a contact point listed before it, is frozen;
- with all three nodes in Host, every connect succeeds within its login
  time-out while one node answers: nodes 1 and 2 frozen (10 s), node 1
  frozen (3 s and 1 s);
- SQLDisconnect after an INSERT that timed out on frozen nodes returns at
  once (the request the driver gave up on is not waited for), and the
  process goes on when that request ends later;
- with the data-centre-aware policy, a Host list whose first node (of
  another data centre) is dead still connects, its local data centre the
  one of the node reached.

Arguments: the repository root and a folder for the cluster's files."""
import glob
import os
import shutil
import signal
import sys
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frozen_nodes  # noqa: E402
from test_cql_faults_pyodbc import OwnNode, check, failures, state_of  # noqa: E402

LOGIN_TIMEOUT = 5
# What a connect or a disconnect may take beyond its time-out on a loaded
# machine before it counts as holding on.
BOUND = 10
KEYSPACE = "quarn_connect_faults"


class OwnCluster(OwnNode):
    """Three nodes on 127.0.0.1-3, at the offset's ports."""

    COUNT = 3

    def __init__(self, root, folder):
        super().__init__(root, folder)
        # A cluster of an earlier run that has stopped is started afresh:
        # its nodes would remember each other at that run's ports.
        if not glob.glob(os.path.join(folder, "cassandra", "node*", "cassandra.pid")):
            shutil.rmtree(os.path.join(folder, "cassandra"), ignore_errors=True)

    def run(self, *args):
        super().run(*args, *(("--nodes", str(self.COUNT)) if args[:1] == ("start",) else ()))

    def pid(self, node=1):
        with open(os.path.join(self.folder, "cassandra", f"node{node}", "cassandra.pid"), encoding="ascii") as f:
            return int(f.read().split()[0])

    def signal(self, number, nodes=(1,)):
        frozen_nodes.send(number, [(self.pid(node), self.port, f"127.0.0.{node}") for node in nodes])

    def stop(self):
        for node in range(1, self.COUNT + 1):
            try:
                os.kill(self.pid(node), signal.SIGCONT)
            except (OSError, ValueError):
                pass
        self.run("stop")


def connect(cluster, hosts, mode=1, timeout=LOGIN_TIMEOUT):
    return pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={hosts};Port={cluster.port};"
                          f"QueryMode={mode}", autocommit=True, timeout=timeout)


def timed_connect(cluster, hosts):
    """(connection or None, SQLSTATE of the failure, seconds)."""
    start = time.monotonic()
    try:
        connection = connect(cluster, hosts)
        return connection, None, time.monotonic() - start
    except pyodbc.Error as error:
        return None, state_of(error), time.monotonic() - start


def local_data_centre(connection):
    return connection.cursor().execute("SELECT data_center FROM system.local").fetchone()[0]


def connects_past_frozen_nodes(cluster):
    cluster.signal(signal.SIGSTOP, (1,))
    try:
        # (hosts, must connect): the frozen node alone cannot; beside a
        # live one it is passed over, listed first or not listed at all.
        for hosts, must_connect in (("127.0.0.1", False), ("127.0.0.2", True), ("127.0.0.1,127.0.0.2", True)):
            connection, state, seconds = timed_connect(cluster, hosts)
            # pyodbc calls SQLDriverConnect a second time after a connect
            # failed, so a failed connect takes its login time-out twice.
            bound = BOUND if connection is not None else LOGIN_TIMEOUT + BOUND
            check(seconds < bound, f"connect to {hosts} with node 1 frozen took {seconds:.1f} s ({state})")
            if connection is None:
                check(not must_connect, f"connect to {hosts} with node 1 frozen failed: {state}")
                check(state in ("HYT00", "08001"), f"connect to the frozen node alone: {state}")
                continue
            check(must_connect, f"connect to the frozen node alone succeeded after {seconds:.1f} s")
            try:
                check(local_data_centre(connection) == "dc1", f"the local data centre through {hosts}")
            except pyodbc.Error as error:
                failures.append(f"a statement through {hosts} with node 1 frozen: {error.args}")
            connection.close()
    finally:
        cluster.signal(signal.SIGCONT, (1,))


def connects_while_a_listed_node_answers(cluster):
    """Every node in Host, some frozen: (frozen nodes, login time-out, tries)."""
    hosts = "127.0.0.1,127.0.0.2,127.0.0.3"
    for frozen, timeout, tries in (((1, 2), 10, 4), ((1,), 3, 6), ((1,), 1, 4)):
        cluster.signal(signal.SIGSTOP, frozen)
        try:
            for attempt in range(tries):
                start = time.monotonic()
                try:
                    connection = connect(cluster, hosts, timeout=timeout)
                except pyodbc.Error as error:
                    failures.append(f"nodes {frozen} frozen, login time-out {timeout} s, try {attempt + 1}: "
                                    f"{state_of(error)} after {time.monotonic() - start:.1f} s: {error.args}")
                    continue
                seconds = time.monotonic() - start
                check(seconds < timeout, f"nodes {frozen} frozen, login time-out {timeout} s, try {attempt + 1}: "
                                         f"the connect took {seconds:.1f} s")
                try:
                    connection.cursor().execute("SELECT data_center FROM system.local").fetchall()
                except pyodbc.Error as error:
                    failures.append(f"a statement with nodes {frozen} frozen: {error.args}")
                connection.close()
        finally:
            cluster.signal(signal.SIGCONT, frozen)


def disconnect_leaves_abandoned_insert(cluster):
    connection = connect(cluster, "127.0.0.1,127.0.0.2,127.0.0.3", mode=0)
    connection.timeout = 3
    cursor = connection.cursor()
    insert = f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (?, ?)"
    cursor.execute(insert, 1, "before the freeze")
    every = (1, 2, 3)
    cluster.signal(signal.SIGSTOP, every)
    try:
        start = time.monotonic()
        try:
            cursor.execute(insert, 2, "frozen")
            failures.append("an INSERT on frozen nodes succeeded")
        except pyodbc.Error as error:
            check(state_of(error) == "HYT00", f"INSERT on frozen nodes: {error.args}")
        check(time.monotonic() - start < 6, f"INSERT on frozen nodes took {time.monotonic() - start:.1f} s")
        start = time.monotonic()
        cursor.close()
        connection.close()
        check(time.monotonic() - start < BOUND, f"SQLDisconnect after a timed-out INSERT took "
                                                f"{time.monotonic() - start:.1f} s")
    finally:
        cluster.signal(signal.SIGCONT, every)
    # The abandoned INSERT ends now that its node answers, after its
    # connection is gone; the process and a new connection go on.
    time.sleep(1)
    try:
        again = connect(cluster, "127.0.0.1")
        rows = again.cursor().execute(f"SELECT k FROM {KEYSPACE}.t WHERE k = 1").fetchall()
        check([tuple(r) for r in rows] == [(1,)], f"the row written before the freeze: {rows}")
        again.close()
    except pyodbc.Error as error:
        failures.append(f"a connection after the abandoned INSERT: {error.args}")


def dead_first_contact_of_another_data_centre(cluster):
    cluster.signal(signal.SIGKILL, (3,))
    connection, state, seconds = timed_connect(cluster, "127.0.0.3,127.0.0.1")
    if connection is None:
        failures.append(f"connect to 127.0.0.3,127.0.0.1 with node 3 (dc2) dead: {state} after {seconds:.1f} s")
        return
    try:
        check(local_data_centre(connection) == "dc1", "the local data centre with node 3 dead")
        rows = connection.cursor().execute(f"SELECT k FROM {KEYSPACE}.t WHERE k = 1").fetchall()
        check(len(rows) == 1, "a read in dc1 with node 3 dead")
    except pyodbc.Error as error:
        failures.append(f"a statement with node 3 (dc2) dead: {error.args}")
    connection.close()


def main(root, folder):
    cluster = OwnCluster(root, folder)
    cluster.run("start")
    try:
        setup = connect(cluster, "127.0.0.1", timeout=30)
        cursor = setup.cursor()
        cursor.execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                       "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
        cursor.execute(f"CREATE TABLE IF NOT EXISTS {KEYSPACE}.t (k int PRIMARY KEY, v text)")
        setup.close()
        connects_past_frozen_nodes(cluster)
        connects_while_a_listed_node_answers(cluster)
        disconnect_leaves_abandoned_insert(cluster)
        dead_first_contact_of_another_data_centre(cluster)
    finally:
        cluster.stop()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
