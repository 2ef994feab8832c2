"""A paused node (SIGSTOP) of the project's three-node cluster (the multi
variant: nodes 1 and 2 in dc1, node 3 in dc2) while another client
(python3-cassandra, through node 3) makes a table again; connections of the
driver list node 1 alone in Host, so that node 1 holds their control
connection, and reach node 2 too once they know the cluster:

- node 2 paused (not the control node), node 1 paused (the control node),
  and node 1 with node 3 (the other client then going through node 2, the
  one node that answers): with a 3 s query time-out, in modes 0, 1 and 2, SQLColumns of an
  unchanged table and of the remade one, SQLTables, and in modes 0 and 2 an
  INSERT with parameters (prepared: it goes to the row's replica, which
  answers) each end within their time-out, none HYT00: a node of dc1
  answers.  The INSERT may meet the change (42S02, nothing written);
- node 1 paused, the table made again with another type for v, a 2 s
  time-out: a new INSERT and SELECT in modes 0 and 2 end with their rows,
  with 42S02 before the deadline, or with HYT00 and the time-out's own words
  (1026), never 42S02 at the deadline;
- node 1 paused, a new table made: a new INSERT and SELECT in modes 0 and
  2, while node 1 is paused, thawed as they start and at once after its
  thaw (its schema maybe behind the others'), end with their rows, with
  HY000 (101137) saying the nodes did not agree, or with HYT00 (1026),
  never 42S02; and so with node 1 answering but its schema held behind
  the others' (its thread that applies schema changes stopped through
  ptrace), the statement running once the nodes agree again;
- a page read ahead in one SQLFetch and waited for in a later one, its node
  paused (the connection uses node 1 alone): HYT00 with 1026 at the later
  call's deadline, in modes 0 and 1.

The other client waits for no agreement; the test polls for the states it
needs (the node stopped, the answering node holding the new table, the
nodes agreeing again after the thaw).  Every paused node is continued in a
finally, also on SIGTERM, by a watcher process once the test's process is
gone however it ended, and every node is continued when the test starts.
The statements' rows live in a keyspace with one replica in each data
centre, at keys whose dc1 replica is the node that answers; a SELECT in the
SQL modes goes to either node of dc1 (it has no routing key), so it is
checked only under the deadline rule."""
import ctypes
import os
import re
import signal
import struct
import subprocess
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frozen_nodes  # noqa: E402
from test_schema_remade_multinode_pyodbc import cql_session, multi_cluster  # noqa: E402

SKIP = 77
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))))
KEYSPACE = "quarn_multi_paused"
QUERY_TIMEOUT = 3
DEADLINE_TIMEOUT = 2
# How far past its time-out a call may end on two busy cores.
SLACK = 2.0
# How long to wait for a state of the cluster (a node stopped, a schema
# applied, agreement after a thaw).
STATE_WAIT = 60
ROUNDS = 2
# Where each node's pid (node_pids) listens: a pause first checks that the
# process it stops is the node the connections reach.
ADDRESSES = {}


def check(failures, condition, text):
    if not condition:
        failures.append(text)


def node_pids(hosts, port):
    """The pid of each node of the multi variant by its address, from
    scripts/cassandra status; None unless each is a running node."""
    try:
        status = subprocess.run([os.path.join(ROOT, "scripts", "cassandra"), "status", "--variant", "multi"],
                                capture_output=True, text=True, timeout=60, check=False)
    except (OSError, subprocess.SubprocessError):
        return None
    pids = {}
    for line in status.stdout.splitlines():
        found = re.fullmatch(r"node \d+ ([0-9.]+):(\d+) pid (\d+)", line.strip())
        if found and int(found.group(2)) == port:
            pids[found.group(1)] = int(found.group(3))
    for host in hosts:
        try:
            with open(f"/proc/{pids[host]}/cmdline", "rb") as cmdline:
                if b"CassandraDaemon" not in cmdline.read():
                    return None
        except (KeyError, OSError):
            return None
        ADDRESSES[pids[host]] = (port, host)
    return pids


class Paused:
    """The nodes stopped while the block runs (each checked to be the node
    at its address first, every thread of each stopped), continued after it
    whatever happens in it."""

    def __init__(self, pids):
        self.pids = pids

    def __enter__(self):
        try:
            frozen_nodes.freeze([(pid, *ADDRESSES[pid]) for pid in self.pids])
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *_):
        for pid in self.pids:
            os.kill(pid, signal.SIGCONT)


def continue_when_gone(pids):
    """Continues the nodes now (a run killed while a node was paused left it
    stopped), and makes a SIGTERM run the finally blocks, which continue
    them; a process killed outright (SIGKILL, as ctest may end a test past
    its time-out) runs none, so the watcher returned, a process of its own
    session, continues them once this process is gone."""
    pids = list(pids)
    for pid in pids:
        os.kill(pid, signal.SIGCONT)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    return subprocess.Popen(
        [sys.executable, "-c", "import os, signal, sys, time\n"
         "parent, pids = int(sys.argv[1]), [int(p) for p in sys.argv[2:]]\n"
         "while os.getppid() == parent:\n"
         "    time.sleep(0.2)\n"
         "for pid in pids:\n"
         "    try:\n"
         "        os.kill(pid, signal.SIGCONT)\n"
         "    except OSError:\n"
         "        pass\n", str(os.getpid())] + [str(pid) for pid in pids],
        start_new_session=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def poll(what, test):
    until = time.monotonic() + STATE_WAIT
    while True:
        try:
            if test():
                return
        except Exception:  # noqa: BLE001 - a node still coming back
            pass
        if time.monotonic() > until:
            raise RuntimeError(f"{what} within {STATE_WAIT} s")
        time.sleep(0.1)


def table_id(session, table):
    row = session.execute("SELECT id FROM system_schema.tables WHERE keyspace_name = %s AND table_name = %s",
                          (KEYSPACE, table)).one()
    return None if row is None else row.id


def agreed(sessions):
    versions = {session.execute("SELECT schema_version FROM system.local", timeout=5).one().schema_version
                for session in sessions.values()}
    return len(versions) == 1


def key_on(cluster, host):
    """A key whose replica in dc1 is the node at host."""
    for key in range(1, 10000):
        if any(replica.address == host and replica.datacenter == "dc1"
               for replica in cluster.metadata.get_replicas(KEYSPACE, struct.pack(">i", key))):
            return key
    raise RuntimeError(f"no key of {host}")


def connect(host, port, mode, timeout, extra=""):
    connection = pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};"
                                f"QueryMode={mode}{extra}", autocommit=True, timeout=20)
    # Cursors take it when they are made.
    connection.timeout = timeout
    return connection


def timed(call):
    """(outcome, seconds): "ok" and the call's result, or the error."""
    start = time.monotonic()
    try:
        result = call()
        return ("ok", result), time.monotonic() - start
    except pyodbc.Error as error:
        return (error.args[0], str(error)), time.monotonic() - start


def remake(node3, table, columns):
    node3.execute(f"DROP TABLE IF EXISTS {KEYSPACE}.{table}")
    node3.execute(f"CREATE TABLE {KEYSPACE}.{table} ({columns})")


def in_threads(work):
    threads = [threading.Thread(target=w) for w in work]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


def answers_while_paused(env, paused_hosts, failures):
    """The catalog functions and a prepared INSERT with one node of dc1
    paused (and node 3 with it, the other client then going through node
    2): none HYT00, each within its time-out."""
    hosts, port, pids, node3, sessions, cluster = env
    answering = hosts[1] if hosts[0] in paused_hosts else hosts[0]
    other = sessions[hosts[1]] if hosts[2] in paused_hosts else node3
    table = "r" + "".join(host.rsplit(".", 1)[1] for host in paused_hosts)
    key = key_on(cluster, answering)
    remake(other, table, "k int PRIMARY KEY, v int")
    poll("the nodes did not agree on the new table", lambda: agreed(sessions))
    connections = {mode: connect(hosts[0], port, mode, QUERY_TIMEOUT) for mode in (0, 1, 2)}

    def calls(mode, connection):
        out = [("SQLColumns t", lambda: [r.column_name for r in connection.cursor().columns(table="t", schema=KEYSPACE)]),
               ("SQLTables t", lambda: [r.table_name for r in connection.cursor().tables(table="t", schema=KEYSPACE)]),
               (f"SQLColumns {table}",
                lambda: sorted(r.column_name for r in connection.cursor().columns(table=table, schema=KEYSPACE)))]
        if mode != 1:
            out.append((f"INSERT {table}", lambda: connection.cursor().execute(
                f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, ?)", key, mode).rowcount))
        return out

    for mode, connection in connections.items():
        for what, call in calls(mode, connection):
            outcome, _ = timed(call)
            check(failures, outcome[0] == "ok", f"mode {mode}, before the pause: {what} ended {outcome}")
    outcomes = {mode: [] for mode in connections}
    with Paused([pids[host] for host in paused_hosts]):
        remake(other, table, "k int PRIMARY KEY, v int")
        new_id = table_id(other, table)
        poll(f"{answering} did not hold the new {table}", lambda: table_id(sessions[answering], table) == new_id)

        def run(mode):
            for _ in range(ROUNDS):
                for what, call in calls(mode, connections[mode]):
                    outcomes[mode].append((what,) + timed(call))

        in_threads([lambda m=mode: run(m) for mode in connections])
    where = f"{', '.join(paused_hosts)} paused (the control node {'among them' if hosts[0] in paused_hosts else 'not'})"
    for mode, made in outcomes.items():
        for what, (state, value), seconds in made:
            check(failures, seconds <= QUERY_TIMEOUT + SLACK,
                  f"mode {mode}, {where}: {what} took {seconds:.2f} s ({state})")
            allowed = ("ok", "42S02") if what.startswith("INSERT") else ("ok",)
            check(failures, state in allowed, f"mode {mode}, {where}: {what} ended {state} after {seconds:.2f} s: {value}")
            if state == "ok" and what == f"SQLColumns {table}":
                check(failures, value == ["k", "v"], f"mode {mode}, {where}: {what} listed {value}")
            if state == "ok" and what == "SQLTables t":
                check(failures, value == ["t"], f"mode {mode}, {where}: {what} listed {value}")
    for connection in connections.values():
        connection.close()


def reading_connections(hosts, port, text, what, failures):
    """A connection on node 1 in each of modes 0 and 2, with the deadline's
    time-out, that has run the read once: its control node is node 1 and
    its snapshot of the schema is read."""
    connections = {mode: connect(hosts[0], port, mode, DEADLINE_TIMEOUT) for mode in (0, 2)}
    for mode, connection in connections.items():
        outcome, _ = timed(lambda c=connection: c.cursor().execute(text).fetchall())
        check(failures, outcome[0] == "ok", f"mode {mode}: {what} ended {outcome}")
    return connections


def deadline_with_control_node_paused(env, failures):
    """A new INSERT and SELECT on a table just made again with another type
    for v, the control node paused, a 2 s time-out: rows, 42S02 before the
    deadline, or HYT00 with 1026 at it."""
    hosts, port, pids, node3, sessions, cluster = env
    key = key_on(cluster, hosts[1])
    remake(node3, "d", "k int PRIMARY KEY, v int")
    poll("the nodes did not agree on d", lambda: agreed(sessions))
    connections = reading_connections(hosts, port, f"SELECT v FROM {KEYSPACE}.d WHERE k = {key}",
                                      "the first SELECT of d", failures)
    outcomes = {mode: [] for mode in connections}
    with Paused([pids[hosts[0]]]):
        remake(node3, "d", "k int PRIMARY KEY, v text")
        new_id = table_id(node3, "d")
        poll(f"{hosts[1]} did not hold the new d", lambda: table_id(sessions[hosts[1]], "d") == new_id)

        def run(mode):
            connection = connections[mode]
            outcomes[mode].append(("INSERT",) + timed(lambda: connection.cursor().execute(
                f"INSERT INTO {KEYSPACE}.d (k, v) VALUES (?, ?)", key, 5).rowcount))
            outcomes[mode].append(("SELECT",) + timed(lambda: connection.cursor().execute(
                f"SELECT v FROM {KEYSPACE}.d WHERE k = {key}").fetchall()))

        in_threads([lambda m=mode: run(m) for mode in connections])
    for mode, made in outcomes.items():
        for what, (state, value), seconds in made:
            where = f"mode {mode}, the control node paused, {DEADLINE_TIMEOUT} s time-out: {what} of the remade d"
            check(failures, seconds <= DEADLINE_TIMEOUT + SLACK, f"{where} took {seconds:.2f} s ({state})")
            good = ((state == "ok") or (state == "42S02" and seconds < DEADLINE_TIMEOUT) or
                    (state == "HYT00" and "(1026)" in value))
            check(failures, good, f"{where} ended {state} after {seconds:.2f} s: {value}")
    for connection in connections.values():
        connection.close()


class SchemaHeld:
    """The node's schema held where it is while the block runs: the one
    thread that applies schema changes (MigrationStage) stopped through
    ptrace, which stops that thread alone, while the node answers every
    request with the schema it had.  The thread goes on after the block, or
    when this process ends however it ends (the kernel detaches a tracer's
    threads).  None of it when the thread or ptrace is not there: held is
    False then."""

    PTRACE_SEIZE, PTRACE_INTERRUPT, PTRACE_DETACH, WALL = 0x4206, 0x4207, 17, 0x40000000

    def __init__(self, pid):
        self.pid = pid
        self.tid = None
        self.held = False
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.libc.ptrace.restype = ctypes.c_long
        self.libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]

    def __enter__(self):
        for task in os.listdir(f"/proc/{self.pid}/task"):
            with open(f"/proc/{self.pid}/task/{task}/comm", encoding="ascii", errors="replace") as comm:
                if comm.read().startswith("MigrationStage"):
                    self.tid = int(task)
        if self.tid is None or self.libc.ptrace(self.PTRACE_SEIZE, self.tid, None, None) != 0:
            return self
        self.libc.ptrace(self.PTRACE_INTERRUPT, self.tid, None, None)
        os.waitpid(self.tid, self.WALL)
        self.held = True
        return self

    def __exit__(self, *_):
        if self.held:
            self.libc.ptrace(self.PTRACE_DETACH, self.tid, None, None)


def missing_table_with_control_node_behind(env, failures):
    """A table another client makes through node 3 while the control node
    (node 1) is paused, new to the connections' snapshot: a new INSERT and
    SELECT on it in modes 0 and 2, with a 2 s time-out, while node 1 is
    still paused and at once after its thaw, when it may not have taken the
    table yet (its schema behind the others').  Each ends with its row,
    with HY000 (101137) saying that the nodes did not agree, or with HYT00
    (1026); never 42S02: the table exists, and a control node behind the
    others is no sign that it does not."""
    hosts, port, pids, node3, sessions, cluster = env
    key = key_on(cluster, hosts[1])
    connections = reading_connections(hosts, port, f"SELECT v FROM {KEYSPACE}.t WHERE k = 1",
                                      "the SELECT of t before the pause", failures)
    outcomes = []
    behind = 0
    for round_ in range(ROUNDS):
        # While paused; thawed as they start (the thaw lands in their reads
        # of the schema, node 1 left out of the nodes that agreed but giving
        # the schema); just after the thaw.
        for when in ("paused", "thawing", "thawed"):
            table = f"n{round_}{when[:5]}"
            node3.execute(f"DROP TABLE IF EXISTS {KEYSPACE}.{table}")
            poll("the nodes did not agree after the drop", lambda: agreed(sessions))

            def run(mode):
                connection = connections[mode]
                outcomes.append((mode, when, "INSERT") + timed(lambda: connection.cursor().execute(
                    f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, ?)", key, mode).rowcount))
                outcomes.append((mode, when, "SELECT") + timed(lambda: connection.cursor().execute(
                    f"SELECT v FROM {KEYSPACE}.{table} WHERE k = {key}").fetchall()))

            threads = [threading.Thread(target=run, args=(mode,)) for mode in connections]
            with Paused([pids[hosts[0]]]):
                node3.execute(f"CREATE TABLE {KEYSPACE}.{table} (k int PRIMARY KEY, v int)")
                new_id = table_id(node3, table)
                poll(f"{hosts[1]} did not hold {table}", lambda: table_id(sessions[hosts[1]], table) == new_id)
                if when == "paused":
                    in_threads([lambda m=mode: run(m) for mode in connections])
                if when == "thawing":
                    for thread in threads:
                        thread.start()
            if when == "thawing":
                for thread in threads:
                    thread.join()
            if when == "thawed":
                in_threads([lambda m=mode: run(m) for mode in connections])
                try:
                    behind += table_id(sessions[hosts[0]], table) != new_id
                except Exception:  # noqa: BLE001 - a node just thawed may not answer yet
                    behind += 1
            poll("the nodes did not agree after the thaw", lambda: agreed(sessions))
    print(f"note: node 1 lacked the new table just after the statements run at its thaw in {behind} of {ROUNDS} rounds")
    for connection in connections.values():
        connection.close()
    # Node 1 answering, its schema held behind the others': the nodes that
    # answer do not agree, and the table is not in node 1's schema.  New
    # connections, whose control node is node 1 (a pause may have moved an
    # older one's to node 2).
    table = "nheld"
    node3.execute(f"DROP TABLE IF EXISTS {KEYSPACE}.{table}")
    poll("the nodes did not agree after the drop", lambda: agreed(sessions))
    connections = reading_connections(hosts, port, f"SELECT v FROM {KEYSPACE}.t WHERE k = 1",
                                      "the SELECT of t before the hold", failures)
    with SchemaHeld(pids[hosts[0]]) as hold:
        if hold.held:
            node3.execute(f"CREATE TABLE {KEYSPACE}.{table} (k int PRIMARY KEY, v int)")
            new_id = table_id(node3, table)
            poll(f"{hosts[1]} did not hold {table}", lambda: table_id(sessions[hosts[1]], table) == new_id)
            check(failures, table_id(sessions[hosts[0]], table) is None, f"node 1 took {table} while held")

            def run_held(mode):
                connection = connections[mode]
                outcomes.append((mode, "behind", "INSERT") + timed(lambda: connection.cursor().execute(
                    f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, ?)", key, mode).rowcount))
                outcomes.append((mode, "behind", "SELECT") + timed(lambda: connection.cursor().execute(
                    f"SELECT v FROM {KEYSPACE}.{table} WHERE k = {key}").fetchall()))

            in_threads([lambda m=mode: run_held(m) for mode in connections])
        else:
            print("note: node 1's schema could not be held (no ptrace here): the case of a control node behind "
                  "the others ran only as the thaw gave it")
    if hold.held:
        poll("the nodes did not agree once node 1 went on", lambda: agreed(sessions))
        # Once they agree, the statement that was refused runs.
        for mode, connection in connections.items():
            outcome, _ = timed(lambda c=connection: c.cursor().execute(
                f"SELECT v FROM {KEYSPACE}.{table} WHERE k = {key}").fetchall())
            check(failures, outcome[0] == "ok", f"mode {mode}: the SELECT of {table} once the nodes agree ended {outcome}")
    seen, first = {}, {}
    for _, when, _, (state, value), _ in outcomes:
        seen[(when, state)] = seen.get((when, state), 0) + 1
        first.setdefault(state, value)
    print(f"note: the new tables' statements ended {sorted(seen.items())}")
    for state, value in sorted(first.items()):
        print(f"note: the first {state}: {value}")
    for mode, when, what, (state, value), seconds in outcomes:
        where = f"mode {mode}, a new table, the control node {when}, {DEADLINE_TIMEOUT} s time-out: {what}"
        check(failures, seconds <= DEADLINE_TIMEOUT + SLACK, f"{where} took {seconds:.2f} s ({state})")
        # A node that has not taken the table yet, as coordinator of the
        # request, refuses it in its own words, which the driver passes on
        # (101003, "table ... does not exist"); the driver's own lookup
        # (4276) never says so of a table it could not read in agreement.
        good = ((state == "ok") or (state == "HY000" and "(101137)" in value and "agree" in value) or
                (state == "HYT00" and "(1026)" in value) or
                (state == "42S02" and "(101003)" in value and "does not exist" in value))
        check(failures, good, f"{where} ended {state} after {seconds:.2f} s: {value}")
    for connection in connections.values():
        connection.close()


def page_waited_in_a_later_call(env, failures):
    """A page asked for in one SQLFetch and waited for in a later one, node 1
    (the only node the connection uses) paused meanwhile."""
    hosts, port, pids, node3, sessions, cluster = env
    remake(node3, "p", "k int PRIMARY KEY, v int")
    poll("the nodes did not agree on p", lambda: agreed(sessions))
    for k in range(12):
        node3.execute(f"INSERT INTO {KEYSPACE}.p (k, v) VALUES (%s, %s)", (k, k))
    extra = f";WhitelistFilteringHosts={hosts[0]};RowsPerPage=2"
    cursors = {}
    for mode in (0, 1):
        connection = connect(hosts[0], port, mode, QUERY_TIMEOUT, extra)
        cursor = connection.cursor()
        cursor.execute(f"SELECT k FROM {KEYSPACE}.p")
        outcome, _ = timed(cursor.fetchone)
        check(failures, outcome[0] == "ok", f"mode {mode}: the first row of p ended {outcome}")
        cursors[mode] = (connection, cursor)
    ends = {}
    with Paused([pids[hosts[0]]]):
        def run(mode):
            cursor = cursors[mode][1]
            for _ in range(11):
                # Each fetch a call of its own, a second after the last: a
                # page asked for in one is waited for in a later one.
                time.sleep(1)
                outcome, seconds = timed(cursor.fetchone)
                if outcome[0] != "ok":
                    ends[mode] = (outcome, seconds)
                    return
            ends[mode] = (("ok", "every row"), 0.0)

        in_threads([lambda m=mode: run(m) for mode in cursors])
    for mode, ((state, value), seconds) in ends.items():
        where = f"mode {mode}, the pages' node paused"
        check(failures, state == "HYT00" and "(1026)" in value, f"{where}: the fetch ended {state}: {value}")
        check(failures, seconds <= QUERY_TIMEOUT + SLACK, f"{where}: the fetch took {seconds:.2f} s")
    for connection, _ in cursors.values():
        connection.close()


def run_on_paused_cluster(body):
    """Runs body(hosts, port, pids, sessions, clusters, failures) with a CQL
    session (and its cluster) on each node of the multi variant, once the
    nodes agree on the schema; every node is continued and the sessions shut
    down however it ends (a watcher continues them should this process be
    killed).  Prints the failures; the exit code."""
    found = multi_cluster()
    if found is None:
        return SKIP
    hosts, port = found
    pids = node_pids(hosts, port)
    if pids is None:
        print("SKIP: the nodes of the multi variant are not known (scripts/cassandra status --variant multi)")
        return SKIP
    watcher = continue_when_gone(pids.values())
    sessions = {}
    clusters = []
    failures = []
    try:
        for host in hosts:
            cluster, session = cql_session(host, port)
            clusters.append(cluster)
            sessions[host] = session
        poll("the nodes did not agree on the schema", lambda: agreed(sessions))
        body(hosts, port, pids, sessions, clusters, failures)
    finally:
        for pid in pids.values():
            os.kill(pid, signal.SIGCONT)
        for cluster in clusters:
            cluster.shutdown()
        watcher.terminate()
        watcher.wait()
    for failure in failures[:40]:
        print(f"FAIL: {failure}")
    print(f"{len(failures)} failure(s)" if failures else "ok")
    return 1 if failures else 0


def cases(hosts, port, pids, sessions, clusters, failures):
    node3 = sessions[hosts[2]]
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    node3.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                  "{'class': 'NetworkTopologyStrategy', 'dc1': 1, 'dc2': 1}")
    node3.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, v int)")
    poll("the nodes did not agree on the keyspace", lambda: agreed(sessions))
    clusters[2].refresh_schema_metadata()
    env = (hosts, port, pids, node3, sessions, clusters[2])
    for case in (lambda: answers_while_paused(env, [hosts[1]], failures),
                 lambda: answers_while_paused(env, [hosts[0]], failures),
                 lambda: answers_while_paused(env, [hosts[0], hosts[2]], failures),
                 lambda: deadline_with_control_node_paused(env, failures),
                 lambda: missing_table_with_control_node_behind(env, failures),
                 lambda: page_waited_in_a_later_call(env, failures)):
        case()
        poll("the nodes did not agree after the thaw", lambda: agreed(sessions))
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")


def main():
    return run_on_paused_cluster(cases)


if __name__ == "__main__":
    sys.exit(main())
