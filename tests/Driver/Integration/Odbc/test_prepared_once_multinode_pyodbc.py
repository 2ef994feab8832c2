"""One prepared statement of a text for the process, on the three-node
cluster, through pyodbc, in each of modes 0 and 2 (a table of each mode's
own, in a keyspace of the test's own):

- twenty connections opened one after another, each closed before the next
  opens (as scripts and pools do), each preparing and executing the same
  parameter INSERT, leave one statement of it on each node that holds it
  (the same one on every node: one comment before the text), not one per
  connection;
- keyspace-wide changes of another client (python3-cassandra) that change
  nothing of the table (a type made in the keyspace, ALTER KEYSPACE), heard
  by a connection held open meanwhile, leave no new statement of the text
  on the nodes as the held connection and new ones run it again: at most,
  once, the check the held connection makes of the statement after the
  first change, under a second comment of its own.

The nodes list a statement with its keyspace and without, so the test counts
the comments before the text (system.prepared_statements of each node)."""
import re
import sys
import time
import uuid

import pyodbc

from test_schema_remade_multinode_pyodbc import connection_string, cql_session, multi_cluster

SKIP = 77
KEYSPACE = "quarn_prepared_once"
CONNECTIONS = 20
ROWS = 5
ROUNDS = 3
# Long enough for an event to reach the held connection, and for the nodes
# to apply a change everywhere.
SETTLE = 2.0
LEADING_COMMENT = re.compile(r"^\s*(/\*.*?\*/)\s*(.*)$", re.S)


def comments(node, table):
    """The comments before the INSERTs into the table the node holds."""
    found = set()
    for row in node.execute("SELECT query_string FROM system.prepared_statements"):
        match = LEADING_COMMENT.match(row.query_string)
        if match and table in match.group(2) and match.group(2).upper().startswith("INSERT"):
            found.add(match.group(1))
    return found


def insert(connection, table, first):
    cursor = connection.cursor()
    for k in range(first, first + ROWS):
        cursor.execute(f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, ?)", k, f"row {k}")
    cursor.close()


def one_after_another(mode, hosts, port, table, first):
    for i in range(CONNECTIONS):
        connection = pyodbc.connect(connection_string(mode, hosts, port), autocommit=True)
        try:
            insert(connection, table, first + i * ROWS)
        finally:
            connection.close()


def on_nodes(nodes, table):
    return {host: comments(node, table) for host, node in nodes.items()}


def counts(found):
    return {host: len(comments) for host, comments in found.items()}


def check_mode(mode, hosts, port, nodes, other, failures):
    table = f"once_{mode}_{uuid.uuid4().hex[:8]}"
    other.execute(f"CREATE TABLE {KEYSPACE}.{table} (k int PRIMARY KEY, v text)")
    time.sleep(SETTLE)
    one_after_another(mode, hosts, port, table, 0)
    first = on_nodes(nodes, table)
    statements = set().union(*first.values())
    if len(statements) != 1:
        failures.append(f"mode {mode}: {CONNECTIONS} connections one after another left {len(statements)} "
                        f"statements of one INSERT on the nodes: {counts(first)}")
    for host, found in first.items():
        if len(found) > 1:
            failures.append(f"mode {mode}: node {host} holds {len(found)} statements of one INSERT")
    if not statements:
        return

    held = pyodbc.connect(connection_string(mode, hosts, port), autocommit=True)
    try:
        insert(held, table, 10000)
        after_first = None
        for round_ in range(ROUNDS):
            other.execute(f"CREATE TYPE {KEYSPACE}.ty_{mode}_{round_}_{uuid.uuid4().hex[:6]} (a int)")
            other.execute(f"ALTER KEYSPACE {KEYSPACE} WITH replication = "
                          "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1} "
                          f"AND durable_writes = {'false' if round_ % 2 == 0 else 'true'}")
            time.sleep(SETTLE)
            insert(held, table, 20000 + round_ * 100)
            one_after_another(mode, hosts, port, table, 30000 + round_ * 1000)
            now = on_nodes(nodes, table)
            every = set().union(*now.values())
            checks = every - statements
            if len(checks) > 1:
                failures.append(f"mode {mode}: after {round_ + 1} keyspace-wide changes the nodes hold "
                                f"{len(every)} statements of one INSERT: {counts(now)}")
            if after_first is None:
                after_first = every
            elif every != after_first:
                failures.append(f"mode {mode}: keyspace-wide change {round_ + 1} added statements of the "
                                f"INSERT: {sorted(every - after_first)}")
        print(f"mode {mode}: statements of the INSERT on each node after {CONNECTIONS} connections "
              f"{counts(first)}, after {ROUNDS} keyspace-wide changes {counts(now)}")
        rows = other.execute(f"SELECT count(*) FROM {KEYSPACE}.{table}").one()[0]
        expected = CONNECTIONS * ROWS * (1 + ROUNDS) + ROWS * (1 + ROUNDS)
        if rows != expected:
            failures.append(f"mode {mode}: {rows} rows written, {expected} expected")
    finally:
        held.close()


def main():
    cluster = multi_cluster()
    if cluster is None:
        return SKIP
    node_hosts, port = cluster
    hosts = ",".join(node_hosts)
    sessions = {host: cql_session(host, port) for host in node_hosts}
    nodes = {host: session for host, (_, session) in sessions.items()}
    other = nodes[node_hosts[0]]
    failures = []
    try:
        other.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        other.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                      "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
        for mode in (0, 2):
            check_mode(mode, hosts, port, nodes, other, failures)
        other.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    finally:
        for cluster, _ in sessions.values():
            cluster.shutdown()
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{len(failures)} failure(s)" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
