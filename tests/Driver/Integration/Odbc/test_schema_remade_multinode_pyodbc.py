"""Another client (python3-cassandra) makes a table again with other column
types through node 3 of the three-node cluster while connections of the
driver, which use nodes 1 and 2 (dc1, node 2 listed first), write to it
with prepared INSERTs: a write need not go through the node whose schema
events the connection hears.

The other client does not wait for the nodes to agree on the schema: its
DROP and CREATE go through node 3, and at once it prepares, through nodes 1
and 2, the very texts the driver prepared there (read back from the nodes'
system.prepared_statements, any comment before them left out) and writes a
row of its own through node 3.  v text -> int and w double -> bigint keep
the widths, so a node takes either type's bytes.  Twelve changes later,
read back through CQL, no row holds the old type's bytes; a statement that
met a change fails 42S02 (nothing written), or HY000 (101137) where the
nodes had not agreed on the schema within the driver's wait for them, which
a run of changes one after another on a loaded machine can outlast (nothing
written either: the written rows are checked all the same).  Whether the writers write again
once the changes are over is shown, not required: a connection whose view
of the schema missed the last change refuses its writes (42S02) until it
reads the table again."""
import os
import re
import sys
import time

import pyodbc

import sql_modes
import test_schema_remade_pyodbc as remade

SKIP = 77
KEYSPACE = "quarn_multi_remade"
TABLE = f"{KEYSPACE}.remade"
CHANGES = 12
# Every comment before the text: the driver's own, and the one it puts
# before that when it checks a statement's markers on a node again.  Left
# in, the other client would prepare the driver's very text, tag and all,
# and so give a node the driver's id with the new table's markers: a text
# that only the driver's own process sends.
LEADING_COMMENT = re.compile(r"^\s*(?:/\*.*?\*/\s*)+", re.S)


def connection_string(mode, hosts, port):
    return (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={hosts};Port={port};"
            f"WhitelistFilteringHosts={hosts};QueryMode={mode}")


def cql_session(host, port):
    """A session of the other client that uses this node alone, never waits
    for schema agreement, and reads and writes every replica (its requests'
    time-out that of sql_modes.cql_cluster)."""
    from cassandra import ConsistencyLevel
    from cassandra.cluster import ExecutionProfile
    from cassandra.policies import WhiteListRoundRobinPolicy
    profile = ExecutionProfile(load_balancing_policy=WhiteListRoundRobinPolicy([host]),
                               consistency_level=ConsistencyLevel.ALL)
    cluster = sql_modes.cql_cluster([host], port, profile, max_schema_agreement_wait=0)
    return cluster, cluster.connect()


def settled(action):
    """The action, again until the nodes agree on the table (a replica that
    has not applied the change yet refuses it) or 20 s have passed."""
    from cassandra import DriverException
    until = time.monotonic() + 20
    while True:
        try:
            return action()
        except DriverException:
            if time.monotonic() > until:
                raise
            time.sleep(0.2)


def drivers_texts(node):
    """The INSERTs the driver prepared on the node for the table, as the
    application's text would read."""
    texts = set()
    for row in node.execute("SELECT query_string FROM system.prepared_statements"):
        text = LEADING_COMMENT.sub("", row.query_string)
        if "remade" in text and "INSERT" in text.upper() and "?" in text:
            texts.add(text)
    return texts


def multi_cluster():
    """The hosts and the port of the multi variant; None (said) when it is
    not running."""
    hosts = os.environ.get("QUARN_TEST_MULTI_HOSTS")
    port = os.environ.get("QUARN_TEST_MULTI_PORT")
    if not hosts or not port:
        print("SKIP: the multi variant is not running")
        return None
    return hosts.split(","), int(port)


def main():
    cluster = multi_cluster()
    if cluster is None:
        return SKIP
    (node1_host, node2_host, node3_host), port = cluster
    remade.connection_string = lambda mode: connection_string(mode, f"{node2_host},{node1_host}", port)
    node3_cluster, node3 = cql_session(node3_host, port)
    dc1 = {host: cql_session(host, port) for host in (node1_host, node2_host)}
    failures = []
    try:
        node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        node3.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                      "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
        node3.execute(f"CREATE TABLE {TABLE} ({remade.AS_TEXT})")
        time.sleep(2)
        writers = [remade.Writer(mode, TABLE) for mode in (0, 2)]
        for writer in writers:
            writer.start()
        form = remade.AS_TEXT
        texts = set()
        try:
            time.sleep(1)
            for _ in range(CHANGES):
                for _, node in dc1.values():
                    texts |= drivers_texts(node)
                form = remade.AS_INT if form == remade.AS_TEXT else remade.AS_TEXT
                node3.execute(f"DROP TABLE {TABLE}")
                node3.execute(f"CREATE TABLE {TABLE} ({form})")
                # As soon as each node has the new table: the sooner a node
                # knows the texts again, the wider the window it leaves.
                for text in texts:
                    for host, (_, node) in dc1.items():
                        try:
                            settled(lambda: node.prepare(text))
                        except Exception as error:  # noqa: BLE001 - reported, the run goes on
                            failures.append(f"{host} did not prepare {text}: {error}")
                time.sleep(0.7)
                settled(lambda: node3.execute(f"INSERT INTO {TABLE} (k, v, w) VALUES (%s, %s, %s)",
                                              remade.OTHERS_ROW[form]))
                settled(lambda: remade.check_stored(node3, TABLE, form, writers, failures))
            last_change = time.monotonic()
            time.sleep(2)
        finally:
            for writer in writers:
                writer.stop.set()
            for writer in writers:
                writer.join()
        if not texts:
            failures.append("no node of dc1 held an INSERT of the driver's for the table")
        settled(lambda: remade.check_stored(node3, TABLE, form, writers, failures))
        for writer in writers:
            outcomes = []
            remade.check_outcomes(writer, last_change, outcomes, unagreed=True)
            for outcome in outcomes:
                if "succeeded after the last change" in outcome:
                    print(f"note: {outcome}")
                else:
                    failures.append(outcome)
            writer.connection.close()
        node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    finally:
        node3_cluster.shutdown()
        for cluster, _ in dc1.values():
            cluster.shutdown()
    for failure in failures[:40]:
        print(f"FAIL: {failure}")
    print(f"{len(failures)} failure(s)" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
