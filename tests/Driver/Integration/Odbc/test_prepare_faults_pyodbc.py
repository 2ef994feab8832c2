"""Prepares and the bound of a statement, through pyodbc, against a
three-node cluster of the test's own (nodes 1 and 2 in dc1, node 3 in dc2;
its ports moved by a free offset, its files in the build tree), node 3
frozen with SIGSTOP:

- connections of dc1 (Host=127.0.0.1,127.0.0.2), made while node 3 answered,
  run writes they had not prepared before (INSERT, counter update, UPDATE,
  DELETE) in modes 0 and 2 within a second or two of their 5 s query
  time-out: nothing waits for node 3, which no request of theirs needs;
- a repeated INSERT is prepared once per connection: 30 INSERTs of one
  text cost about 30 requests (the nodes' own counts, system_views.clients,
  of the connections in the statements' keyspace), one of them at most on
  node 3, where each INSERT used to cost a prepare on every node;
- with node 3 frozen, another client (a process of its own) makes a table
  that no statement names: the existing connections' reads, with a
  parameter and with literals, and INSERTs in modes 0 and 2 each end within
  a second, where each used to wait for node 3 to read the schema again;
  and a CREATE TABLE in mode 0 (the SQL engine's) makes its table and
  answers as the same change in CQL does in mode 2: success once the nodes
  that answer agree (node 3 counts no more once the keepalive closed its
  connections), or SQL_SUCCESS_WITH_INFO with 01000 (101131) when they have
  not within 60 s, never an error;
- on node 3 alone (Host=127.0.0.3, the only node of dc2), frozen, every
  kind of statement in every mode without a query time-out ends with
  HYT00 at the client's request time-out (12 s), and with a 30 s query
  time-out with 08S01 once the keepalive closes the connections (15 to
  20 s); once the node is back the same connections go on.

Arguments: the repository root and a folder for the cluster's files."""
import os
import signal
import subprocess
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from statement_kinds_common import KINDS, bounds_while_frozen, create_tables, run  # noqa: E402
from test_connect_faults_pyodbc import OwnCluster  # noqa: E402
from test_cql_faults_pyodbc import check, failures, state_of  # noqa: E402

KEYSPACE = "quarn_prepare_faults"
QUERY_TIMEOUT = 5
# What a statement that waits for nothing may take on a loaded machine.
QUICK = 2.5
REQUEST_TIMEOUT = 12
KEEPALIVE_TIMEOUT = 15
KEEPALIVE_INTERVAL = 5
SLACK = 3
# What a statement on a table that did not change may take after another
# client's schema change (1 to 8 ms without one).
AFTER_DDL = 1.0
# How long the existing connections run their statements after it.
DDL_WATCH = 8
# The crate's wait for the nodes to agree on a schema change.
AGREEMENT_WAIT = 60


def connect(cluster, hosts, mode, extra=""):
    return pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={hosts};Port={cluster.port};"
                          f"QueryMode={mode}{extra}", autocommit=True, timeout=10)


def dc1_writes_pass_a_frozen_dc2_node(cluster):
    connections = {}
    for mode in (0, 2):
        connections[mode] = connect(cluster, "127.0.0.1,127.0.0.2", mode)
        connections[mode].timeout = QUERY_TIMEOUT
        run(connections[mode].cursor(), KEYSPACE, "read", mode, 1)
    cluster.signal(signal.SIGSTOP, (3,))
    try:
        for mode, connection in connections.items():
            cursor = connection.cursor()
            for round_, kind in enumerate(("insert", "insert", "counter", "update", "delete", "insert")):
                start = time.monotonic()
                try:
                    run(cursor, KEYSPACE, kind, mode, 100 + round_)
                    outcome = "done"
                except pyodbc.Error as error:
                    outcome = f"{state_of(error)} {error.args}"
                seconds = time.monotonic() - start
                check(outcome == "done" and seconds < QUICK,
                      f"mode {mode}, {kind} {round_} with node 3 (dc2) frozen: {outcome} after {seconds:.1f} s")
    finally:
        cluster.signal(signal.SIGCONT, (3,))
    for connection in connections.values():
        connection.close()


def requests_in_keyspace(counters):
    """Per node, the requests its connections in KEYSPACE have had."""
    out = {}
    for node, connection in counters.items():
        rows = connection.cursor().execute("SELECT keyspace_name, request_count FROM system_views.clients").fetchall()
        out[node] = sum(count for keyspace, count in rows if keyspace == KEYSPACE)
    return out


def repeated_insert_prepared_once(cluster):
    # A connection that reads the counts of one node: its virtual tables
    # answer only for the node that runs the statement.
    counters = {n: connect(cluster, f"127.0.0.{n}", 1, f";WhitelistFilteringHosts=127.0.0.{n};LoadBalancingPolicy=1")
                for n in (1, 2, 3)}
    writer = connect(cluster, "127.0.0.1,127.0.0.2", 0, f";DefaultKeyspace={KEYSPACE}")
    cursor = writer.cursor()
    cursor.execute("SELECT v FROM t WHERE k = 1").fetchall()
    count = 30
    before = requests_in_keyspace(counters)
    for i in range(count):
        cursor.execute("INSERT INTO t (k, v) VALUES (?, ?)", 1000 + i, f"row {i}")
    after = requests_in_keyspace(counters)
    spent = {n: after[n] - before[n] for n in after}
    # The executions, one prepare waited for and one sent to each other
    # node, and a keepalive of each connection.
    check(sum(spent.values()) <= count + 6, f"{count} INSERTs of one text cost {spent} requests")
    check(spent[3] <= 2, f"{count} INSERTs of dc1 sent {spent[3]} requests to node 3 (dc2)")
    writer.close()
    for connection in counters.values():
        connection.close()


def other_clients_ddl(cluster, table):
    """Starts another process that makes the table through node 1 or 2 in
    CQL (it ends at its query time-out: node 3 does not agree)."""
    code = ("import pyodbc\n"
            f"c = pyodbc.connect('DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1,127.0.0.2;"
            f"Port={cluster.port};QueryMode=1', autocommit=True, timeout=10)\n"
            f"c.timeout = {QUERY_TIMEOUT}\n"
            "try:\n"
            f"    c.cursor().execute('CREATE TABLE {KEYSPACE}.{table} (k int PRIMARY KEY)')\n"
            "except pyodbc.Error:\n"
            "    pass\n")
    return subprocess.Popen([sys.executable, "-c", code])


def schema_changes_with_dc2_frozen(cluster):
    # (mode, its CREATE TABLE: the SQL engine's in mode 0, CQL in mode 2)
    creates = [(0, f"CREATE TABLE {KEYSPACE}.made_0 (k int, v text, PRIMARY KEY (k))"),
               (2, f"CREATE TABLE {KEYSPACE}.made_2 (k int PRIMARY KEY, v text)")]
    makers = {mode: connect(cluster, "127.0.0.1,127.0.0.2", mode) for mode, _ in creates}
    connections = {mode: connect(cluster, "127.0.0.1,127.0.0.2", mode) for mode in (0, 2)}
    statements = [("parameter read", lambda c: run(c, KEYSPACE, "read", 0, 1)),
                  ("literal read", lambda c: c.execute(f"SELECT v FROM {KEYSPACE}.t WHERE k = 1").fetchall()),
                  ("insert", lambda c: run(c, KEYSPACE, "insert", 0, 200))]
    for connection in list(connections.values()) + list(makers.values()):
        connection.timeout = QUERY_TIMEOUT
        for _, statement in statements:
            statement(connection.cursor())
    for connection in makers.values():
        connection.timeout = 0
    answers = {}

    def create(mode, text):
        start = time.monotonic()
        cursor = makers[mode].cursor()
        try:
            cursor.execute(text)
            warnings = " ".join(str(m) for m in cursor.messages)
            answers[mode] = ("done" if not warnings or ("01000" in warnings and "101131" in warnings)
                             else f"done with {warnings}", time.monotonic() - start)
        except pyodbc.Error as error:
            answers[mode] = (f"{state_of(error)} {error.args}", time.monotonic() - start)

    cluster.signal(signal.SIGSTOP, (3,))
    try:
        other = other_clients_ddl(cluster, "elsewhere")
        threads = [threading.Thread(target=create, args=case) for case in creates]
        for thread in threads:
            thread.start()
        end = time.monotonic() + DDL_WATCH
        slowest = 0.0
        while time.monotonic() < end:
            for mode, connection in connections.items():
                for what, statement in statements:
                    start = time.monotonic()
                    try:
                        statement(connection.cursor())
                        outcome = "done"
                    except pyodbc.Error as error:
                        outcome = f"{state_of(error)} {error.args}"
                    seconds = time.monotonic() - start
                    slowest = max(slowest, seconds)
                    check(outcome == "done" and seconds < AFTER_DDL,
                          f"mode {mode}, {what} after another client's CREATE TABLE with node 3 frozen: "
                          f"{outcome} after {seconds:.2f} s")
            time.sleep(0.2)
        print(f"the slowest statement after another client's CREATE TABLE with node 3 frozen: {slowest:.3f} s")
        other.wait(QUERY_TIMEOUT + SLACK)
        for thread in threads:
            thread.join(AGREEMENT_WAIT + REQUEST_TIMEOUT + SLACK)
    finally:
        cluster.signal(signal.SIGCONT, (3,))
    for mode, _ in creates:
        answer, seconds = answers.get(mode, ("no answer", 0))
        print(f"mode {mode}, CREATE TABLE with node 3 frozen: {answer} after {seconds:.1f} s")
        check(answer == "done", f"mode {mode}, CREATE TABLE with node 3 frozen: {answer} after {seconds:.1f} s")
        try:
            makers[mode].cursor().execute(f"SELECT k FROM {KEYSPACE}.made_{mode}").fetchall()
            made = "made"
        except pyodbc.Error as error:
            made = f"{state_of(error)} {error.args}"
        check(made == "made", f"mode {mode}: the table of CREATE TABLE with node 3 frozen: {made}")
    for connection in list(connections.values()) + list(makers.values()):
        connection.close()


def frozen_only_node_ends_every_statement(cluster):
    """(kind, mode, query time-out or None, state, least and most seconds)"""
    cases = [(kind, mode, None, "HYT00", REQUEST_TIMEOUT, REQUEST_TIMEOUT + SLACK)
             for kind in KINDS for mode in (0, 1, 2)]
    cases += [(kind, mode, 30, "08S01", KEEPALIVE_TIMEOUT, KEEPALIVE_TIMEOUT + KEEPALIVE_INTERVAL + SLACK)
              for kind in ("insert", "counter") for mode in (0, 2)]
    failures.extend(bounds_while_frozen(lambda mode: connect(cluster, "127.0.0.3", mode), KEYSPACE, cases,
                                        lambda: cluster.signal(signal.SIGSTOP, (3,)),
                                        lambda: cluster.signal(signal.SIGCONT, (3,)), "node 3 alone frozen"))


def main(root, folder):
    cluster = OwnCluster(root, folder)
    cluster.run("start")
    try:
        setup = connect(cluster, "127.0.0.1", 1)
        cursor = setup.cursor()
        cursor.execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                       "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
        create_tables(cursor, KEYSPACE)
        cursor.execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (1, 'one')")
        setup.close()
        dc1_writes_pass_a_frozen_dc2_node(cluster)
        repeated_insert_prepared_once(cluster)
        schema_changes_with_dc2_frozen(cluster)
        frozen_only_node_ends_every_statement(cluster)
    finally:
        cluster.stop()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
