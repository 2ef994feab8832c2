"""A prepared INSERT kept across another client's change of a column's type:
on the project's three-node cluster (the multi variant: nodes 1 and 2 in
dc1, node 3 in dc2) a connection of the driver (Host node 1) prepares
INSERT INTO t (k, a, b) VALUES (?, ?, ?) on t (k int PRIMARY KEY, a text,
b double) and runs it once; another client (python3-cassandra, through
node 3, waiting for no agreement) runs ALTER TABLE t DROP a and ALTER
TABLE t ADD a blob, so that t keeps its id; the same statement runs again
with '3103' for a.  In modes 0 and 2, each once the three nodes agree on
the change, and with node 1 (the control node, which tells the driver of
the change) paused over the change and the second execution, once nodes 2
(where the write goes) and 3 agree: the driver then has heard of no
change.

The second execution is refused as a statement whose table changed
(42S02 with 101122) and writes nothing, or succeeds and stored a as ODBC
converts the text for a blob (0x3103), never the text's UTF-8 bytes
(0x33313033).  Any other refusal writes nothing.  Rows are read back at
consistency ALL once the nodes agree; the outcomes of each variant are
printed.  (An execution sent before the node it goes to has applied the
change is not run here: that node takes the values for the old markers,
and nothing the driver has could tell it so.)  Every paused node is
continued when its pause ends, and by a watcher process once the test's
process is gone however it ended."""
import contextlib
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_paused_node_multinode_pyodbc import (  # noqa: E402
    Paused, agreed, check, connect, poll, run_on_paused_cluster, timed)

KEYSPACE = "quarn_multi_retyped"
TABLE = f"{KEYSPACE}.t"
INSERT = f"INSERT INTO {TABLE} (k, a, b) VALUES (?, ?, ?)"
CYCLES = 6
QUERY_TIMEOUT = 10
CONVERTED = bytes.fromhex("3103")


def key_on(cluster, host):
    """A key whose replica in dc1 is the node at host."""
    for key in range(1, 100000):
        if any(replica.address == host and replica.datacenter == "dc1"
               for replica in cluster.metadata.get_replicas(KEYSPACE, struct.pack(">i", key))):
            return key
    raise RuntimeError(f"no key of {host}")


def refused_as_changed(outcome):
    return outcome[0] == "42S02" and "(101122)" in str(outcome[1])


def cycle(env, mode, paused, number, counts, failures):
    hosts, port, pids, sessions, key = env
    node3 = sessions[hosts[2]]
    node3.execute(f"DROP TABLE IF EXISTS {TABLE}")
    node3.execute(f"CREATE TABLE {TABLE} (k int PRIMARY KEY, a text, b double)")
    poll("the nodes did not agree on the new t", lambda: agreed(sessions))
    where = f"mode {mode}, {'node 1 paused' if paused else 'the nodes agreeing'}, cycle {number}"
    connection = connect(hosts[0], port, mode, QUERY_TIMEOUT)
    try:
        cursor = connection.cursor()
        first, _ = timed(lambda: cursor.execute(INSERT, key, "before", 1.5).rowcount)
        check(failures, first[0] == "ok", f"{where}: the first execution ended {first}")
        with Paused([pids[hosts[0]]]) if paused else contextlib.nullcontext():
            node3.execute(f"ALTER TABLE {TABLE} DROP a")
            node3.execute(f"ALTER TABLE {TABLE} ADD a blob")
            answering = {host: sessions[host] for host in (hosts[1:] if paused else hosts)}
            poll("the nodes did not agree on the change", lambda: agreed(answering))
            # pyodbc executes the statement it prepared for this text again.
            second, _ = timed(lambda: cursor.execute(INSERT, key + 1, "3103", 2.5).rowcount)
    finally:
        connection.close()
    poll("the nodes did not agree after the change", lambda: agreed(sessions))
    row = node3.execute(f"SELECT a, b FROM {TABLE} WHERE k = %s", (key + 1,)).one()
    stored = None if row is None else (row.a, row.b)
    name = "ok" if second[0] == "ok" else ("42S02 101122" if refused_as_changed(second) else second[0])
    counts[name] = counts.get(name, 0) + 1
    said = f"{where}: the second execution ended {second}; read back at ALL: {stored}"
    if second[0] == "ok":
        check(failures, stored == (CONVERTED, 2.5), f"{said}, not {(CONVERTED, 2.5)}")
    else:
        check(failures, stored is None, said)


def cases(hosts, port, pids, sessions, clusters, failures):
    node3 = sessions[hosts[2]]
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    node3.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                  "{'class': 'NetworkTopologyStrategy', 'dc1': 1, 'dc2': 1}")
    poll("the nodes did not agree on the keyspace", lambda: agreed(sessions))
    clusters[2].refresh_schema_metadata()
    # The writes go to node 2, the node of dc1 that answers while node 1 is
    # paused.
    env = (hosts, port, pids, sessions, key_on(clusters[2], hosts[1]))
    for mode in (0, 2):
        for paused in (False, True):
            counts = {}
            for number in range(CYCLES):
                cycle(env, mode, paused, number, counts, failures)
            print(f"note: mode {mode}, {'node 1 paused' if paused else 'the nodes agreeing'}: {sorted(counts.items())}")
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")


def main():
    return run_on_paused_cluster(cases)


if __name__ == "__main__":
    sys.exit(main())
