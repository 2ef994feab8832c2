"""Connections whose view of the schema is stale: the multi variant's
control node (node 1, the one node Host lists) paused with node 3, then
with node 2, the third node answering, while another client
(python3-cassandra, through the answering node) makes table a again with
another type for v, adds column z to table b and drops its column x, and
drops a keyspace; in modes 0 and 2:

- SQLColumns and SQLTables (10 s time-out) answer the new schema: the read
  goes round node 1 through the node that answers, whichever of the other
  two it tries first, and reads the indexes there also when that node is
  of the other data centre; a SELECT of the dropped column then fails on
  the current view;
- with node 2 answering, a new SELECT of the dropped column on a
  connection that has not read the schema since (its snapshot still shows
  x) is refused (42S22, or 42S02 with 101122), never rows with x NULL.  A
  SELECT of the SQL modes has no routing key and goes to either node of
  dc1: one that meets node 1 ends HYT00 at its 3 s time-out and the next
  one is tried, up to ten.  With node 3 answering no node of dc1 does, and
  only mode 0's engine refuses the SELECT on the current view.

Every paused node is continued when the block that paused it ends, and by
a watcher process once the test's process is gone however it ended."""
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_paused_node_multinode_pyodbc import (  # noqa: E402
    Paused, agreed, check, connect, poll, run_on_paused_cluster, timed)

KEYSPACE = "quarn_multi_stale"
GONE = "quarn_multi_stale_gone"
QUERY_TIMEOUT = 10
# A SELECT sent to the paused node ends at this time-out; one of at most
# SELECT_TRIES reaches the node that answers (each goes to either node).
SELECT_TIMEOUT = 3
SELECT_TRIES = 10
# How far past its time-out a call may end on two busy cores.
SLACK = 5.0
SELECT_X = f"SELECT x FROM {KEYSPACE}.b WHERE id = 900"


def make_tables(node):
    for keyspace in (KEYSPACE, GONE):
        node.execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
        node.execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                     "{'class': 'NetworkTopologyStrategy', 'dc1': 1, 'dc2': 1}")
    node.execute(f"CREATE TABLE {KEYSPACE}.a (k int PRIMARY KEY, v int)")
    node.execute(f"CREATE TABLE {KEYSPACE}.b (id int PRIMARY KEY, x int, y int)")
    node.execute(f"CREATE TABLE {GONE}.g (k int PRIMARY KEY)")


def change(node):
    node.execute(f"DROP TABLE {KEYSPACE}.a")
    node.execute(f"CREATE TABLE {KEYSPACE}.a (k int PRIMARY KEY, v text)")
    node.execute(f"ALTER TABLE {KEYSPACE}.b ADD z int")
    node.execute(f"ALTER TABLE {KEYSPACE}.b DROP x")
    node.execute(f"DROP KEYSPACE {GONE}")


def holds_change(node):
    columns = {row.column_name for row in node.execute(
        "SELECT column_name FROM system_schema.columns WHERE keyspace_name = %s AND table_name = 'b'", (KEYSPACE,))}
    gone = node.execute("SELECT keyspace_name FROM system_schema.keyspaces WHERE keyspace_name = %s", (GONE,)).one()
    return columns == {"id", "y", "z"} and gone is None


def columns_of(connection, table):
    return sorted((row.column_name, row.type_name.lower())
                  for row in connection.cursor().columns(table=table, schema=KEYSPACE))


def refused(outcome):
    """The SELECT of the dropped column failed as on a current view."""
    state, value = outcome
    return state == "42S22" or (state == "42S02" and "(101122)" in value)


def first_select(connection):
    """A new statement's SELECT of the dropped column on the stale view,
    until one reaches the node that answers: a SELECT of the SQL modes has
    no routing key and goes to either node of dc1, and one sent to the
    paused node ends at its time-out (HYT00), on the stale view with the
    view still stale."""
    outcomes = []
    for _ in range(SELECT_TRIES):
        outcome, _ = timed(lambda: connection.cursor().execute(SELECT_X).fetchall())
        outcomes.append(outcome)
        if outcome[0] != "HYT00":
            break
    return outcomes


def with_paused(env, other, failures):
    hosts, port, pids, sessions = env
    paused = [hosts[0], other]
    answering = next(host for host in hosts if host not in paused)
    # A SELECT of the SQL modes goes to a node of dc1 (it has no routing
    # key): with both paused none refuses it, and it ends HYT00.
    dc1_answers = answering == hosts[1]
    uses = (("select", SELECT_TIMEOUT), ("catalog", QUERY_TIMEOUT)) if dc1_answers else (("catalog", QUERY_TIMEOUT),)
    node = sessions[answering]
    make_tables(node)
    poll("the nodes did not agree on the tables", lambda: agreed(sessions))
    # The row a read that took x for a NULL would answer.
    node.execute(f"INSERT INTO {KEYSPACE}.b (id, x, y) VALUES (900, 7, 8)")
    old_b = [("id", "int"), ("x", "int"), ("y", "int")]
    connections = {}
    for mode in (0, 2):
        for use, timeout in uses:
            connection = connect(hosts[0], port, mode, timeout)
            connections[(mode, use)] = connection
            # The snapshot the connection starts from: the old tables.
            outcome, _ = timed(lambda c=connection: columns_of(c, "b"))
            check(failures, outcome == ("ok", old_b),
                  f"mode {mode}: before the pause SQLColumns b answered {outcome}")
    selects = {}
    catalogs = {mode: [] for mode in (0, 2)}
    where = f"nodes {' and '.join(paused)} paused"
    with Paused([pids[host] for host in paused]):
        change(node)
        poll(f"{answering} did not hold the change", lambda: holds_change(node))

        def run(mode, use):
            connection = connections[(mode, use)]
            if use == "select":
                selects[mode] = first_select(connection)
                return
            made = catalogs[mode]
            made.append(("SQLColumns b",) + timed(lambda: columns_of(connection, "b")))
            made.append(("SQLColumns a",) + timed(lambda: columns_of(connection, "a")))
            made.append(("SQLTables of the dropped keyspace",) + timed(
                lambda: [row.table_name for row in connection.cursor().tables(schema=GONE)]))
            # In mode 2 the refused SQL goes to the node as CQL, to either
            # node of dc1 again; in mode 0 the engine refuses it.
            if dc1_answers or mode == 0:
                connection.timeout = SELECT_TIMEOUT
                made.append(("the SELECT x on the current view", first_select(connection)[-1], 0.0))

        threads = [threading.Thread(target=run, args=key) for key in connections]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    for mode, outcomes in selects.items():
        print(f"mode {mode}, {where}: the first SELECT x on the stale view: {outcomes}")
        check(failures, refused(outcomes[-1]),
              f"mode {mode}, {where}: the first SELECT x on the stale view answered {outcomes}")
    expected = {"SQLColumns b": [("id", "int"), ("y", "int"), ("z", "int")],
                "SQLColumns a": [("k", "int"), ("v", "text")],
                "SQLTables of the dropped keyspace": []}
    for mode, made in catalogs.items():
        for what, outcome, seconds in made:
            print(f"mode {mode}, {where}: {what}: {outcome} in {seconds:.2f} s")
            check(failures, seconds <= QUERY_TIMEOUT + SLACK, f"mode {mode}, {where}: {what} took {seconds:.2f} s")
            if what in expected:
                check(failures, outcome == ("ok", expected[what]),
                      f"mode {mode}, {where}: {what} answered {outcome}, not {expected[what]}")
            else:
                check(failures, outcome[0] == "42S22", f"mode {mode}, {where}: {what} answered {outcome}")
    for connection in connections.values():
        connection.close()


def cases(hosts, port, pids, sessions, clusters, failures):
    env = (hosts, port, pids, sessions)
    for other in (hosts[2], hosts[1]):
        with_paused(env, other, failures)
        poll("the nodes did not agree after the thaw", lambda: agreed(sessions))
    for keyspace in (KEYSPACE, GONE):
        sessions[hosts[0]].execute(f"DROP KEYSPACE IF EXISTS {keyspace}")


def main():
    return run_on_paused_cluster(cases)


if __name__ == "__main__":
    sys.exit(main())
