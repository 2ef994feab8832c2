"""Writes prepared while the nodes of dc1 hold two versions of a table: on
the project's three-node cluster (the multi variant: nodes 1 and 2 in dc1,
node 3 in dc2) another client (python3-cassandra, through node 3) makes
table t (k int PRIMARY KEY, a text, b double) again as (k, a int, b bigint)
and back, in turn.  In each cycle the connections of the driver list node
2 alone in Host (their control node) and hold the table as it was; node
2's schema is held where it was (its thread that applies schema changes
stopped through ptrace, or, without ptrace, the node paused over the
change), node 1 takes the new table and is then paused while the driver
prepares and sends its writes, and is continued after a moment.  A prepare
whose plan names node 1 first asks node 2 too after its delay, and node 2
answers with the old table's markers, which match the connections' view,
while node 1 takes the first attempt once it goes on; every write goes to
a key whose dc1 replica is node 1.

The writes: a prepared INSERT with parameters in modes 0 and 2 (single
statements, which mode 0 sends as a batch of one), a parameter array with
asynchronous writes on (mode 0), mode 2's literal INSERT (prepared by the
engine with markers) and mode 1's literal CQL (mode 1 takes no
parameters).  After each cycle every row is read back at consistency ALL
and compared with what the driver said: a write answered as success reads
back as the values given, in the types they were given in; a refused one
is not there; one that ended without an answer (HYT00, a failed array) is
either.  A value stored as bytes of the other table's types (the text's
ASCII bytes read as an int, the double's as a bigint) reads back as other
values.

Every paused node is continued when the block that paused it ends, and by
a watcher process once the test's process is gone however it ended.  Once
the cycles are done and the nodes agree, every writer's rows are written
and read back, so that a driver refusing every write fails too."""
import contextlib
import os
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_paused_node_multinode_pyodbc import (  # noqa: E402
    Paused, SchemaHeld, agreed, check, connect, poll, run_on_paused_cluster, timed)

KEYSPACE = "quarn_multi_markers"
# The table's two versions, (a, b); each cycle makes the other one.
SHAPES = (("text", "double"), ("int", "bigint"))
CYCLES = 6
QUERY_TIMEOUT = 10
# How long node 1 stays paused once the writes have started: past the
# prepare's delay before it asks the next node, and the answer of node 2.
PAUSE = 1.5
INSERT = f"INSERT INTO {KEYSPACE}.t (k, a, b) VALUES (?, ?, ?)"
# (what, mode, extra connection settings, how it writes, rows)
WRITERS = (
    ("mode 0 prepared", 0, "", "prepared", 2),
    ("mode 0 asynchronous array", 0, ";EnableAsynchronousWrites=1", "array", 3),
    ("mode 1 CQL literal", 1, "", "literal", 2),
    ("mode 2 prepared", 2, "", "prepared", 2),
    ("mode 2 literal", 2, "", "literal", 2),
)


def table_id(session):
    row = session.execute("SELECT id FROM system_schema.tables WHERE keyspace_name = %s AND table_name = 't'",
                          (KEYSPACE,)).one()
    return None if row is None else row.id


def keys_on(cluster, host, count):
    """Keys whose replica in dc1 is the node at host."""
    keys = []
    for key in range(1, 100000):
        if any(replica.address == host and replica.datacenter == "dc1"
               for replica in cluster.metadata.get_replicas(KEYSPACE, struct.pack(">i", key))):
            keys.append(key)
            if len(keys) == count:
                return keys
    raise RuntimeError(f"fewer than {count} keys of {host}")


def values_of(shape, key):
    """The row an application writes at key on a view of the table in
    shape: values of the shape's types, whose bytes in the other shape's
    types read back as other values."""
    if shape == SHAPES[0]:
        return (str(key + 4000), key + 0.25)
    return (key + 4000, key * 1000003)


def literal(value):
    return f"'{value}'" if isinstance(value, str) else repr(value)


def unknown(outcome):
    """A failed write that may have been stored: no answer in time, or an
    array, whose sets pyodbc does not tell apart."""
    return outcome[0] in ("HYT00", "array failed") or "timeout" in str(outcome[1]).lower()


def make(node3, shape):
    node3.execute(f"DROP TABLE IF EXISTS {KEYSPACE}.t")
    node3.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, a {shape[0]}, b {shape[1]})")


def write(connection, how, shape, keys):
    """[(keys, outcome)]: each write's keys and how the driver answered it."""
    rows = [(key,) + values_of(shape, key) for key in keys]
    cursor = connection.cursor()
    if how == "array":
        cursor.fast_executemany = True
        outcome, _ = timed(lambda: cursor.executemany(INSERT, rows))
        return [(keys, ("array failed",) + outcome[1:] if outcome[0] != "ok" else outcome)]
    done = []
    for row in rows:
        if how == "literal":
            text = f"INSERT INTO {KEYSPACE}.t (k, a, b) VALUES ({', '.join(literal(v) for v in row)})"
            outcome, _ = timed(lambda t=text: cursor.execute(t).rowcount)
        else:
            outcome, _ = timed(lambda r=row: cursor.execute(INSERT, *r).rowcount)
        done.append(([row[0]], outcome))
    return done


def compare(failures, node3, where, outcome, key, given):
    """The row at key read back at ALL against what the driver said of its
    write."""
    row = node3.execute(f"SELECT a, b FROM {KEYSPACE}.t WHERE k = %s", (key,)).one()
    stored = None if row is None else (row.a, row.b)
    where = f"{where}, k = {key}: the driver said {outcome}; read back at ALL: {stored}"
    if outcome[0] == "ok":
        check(failures, stored == given, f"{where}, not {given}")
    elif unknown(outcome):
        check(failures, stored in (None, given), where)
    else:
        check(failures, stored is None, where)


def cycle(env, number, keys, failures, seen):
    hosts, port, pids, sessions = env
    node3 = sessions[hosts[2]]
    old, new = SHAPES[number % 2], SHAPES[(number + 1) % 2]
    poll("the nodes did not agree before the cycle", lambda: agreed(sessions))
    connections = []
    for what, mode, extra, how, count in WRITERS:
        connection = connect(hosts[1], port, mode, QUERY_TIMEOUT, extra)
        if mode != 1:
            # The connection's view of the table, read through node 2.
            outcome, _ = timed(lambda c=connection: sorted(
                (r.column_name, r.type_name.lower()) for r in c.cursor().columns(table="t", schema=KEYSPACE)))
            check(failures, outcome[0] == "ok" and dict(outcome[1]).get("a") == old[0],
                  f"cycle {number}, {what}: SQLColumns t before the change answered {outcome}")
        connections.append((what, how, connection, keys[:count]))
        keys = keys[count:]
    written = {what: [] for what, _, _, _ in connections}
    old_id = table_id(node3)
    held = SchemaHeld(pids[hosts[1]])
    with held:
        # Without ptrace node 2 is paused over the change instead: it then
        # keeps the old table only until it has gone on and read the change.
        with contextlib.nullcontext() if held.held else Paused([pids[hosts[1]]]):
            make(node3, new)
            new_id = table_id(node3)
            poll(f"{hosts[0]} did not hold the new t", lambda: table_id(sessions[hosts[0]]) == new_id)
        if held.held:
            check(failures, table_id(sessions[hosts[1]]) == old_id,
                  f"cycle {number}: node 2 did not keep the old t while held: {table_id(sessions[hosts[1]])}, not {old_id}")

        def run(what, how, connection, its_keys):
            written[what] = write(connection, how, old, its_keys)

        threads = [threading.Thread(target=run, args=c) for c in connections]
        with Paused([pids[hosts[0]]]):
            for thread in threads:
                thread.start()
            time.sleep(PAUSE)
        deadline = time.monotonic() + 3 * QUERY_TIMEOUT
        for thread in threads:
            thread.join(max(0.0, deadline - time.monotonic()))
        stuck = [what for (what, _, _, _), thread in zip(connections, threads) if thread.is_alive()]
        check(failures, not stuck, f"cycle {number}: {stuck} still wrote {3 * QUERY_TIMEOUT} s on")
    if stuck:
        return
    poll("the nodes did not agree after the cycle", lambda: agreed(sessions))
    for what, writes in written.items():
        for its_keys, outcome in writes:
            state = outcome[0]
            if state not in seen:
                print(f"note: the first {state}: cycle {number}, {what}: {outcome[1:]}")
            seen[state] = seen.get(state, 0) + 1
            for key in its_keys:
                compare(failures, node3, f"cycle {number} ({'/'.join(old)} to {'/'.join(new)}), {what}", outcome, key,
                        values_of(old, key))
    for _, _, connection, _ in connections:
        connection.close()


def cases(hosts, port, pids, sessions, clusters, failures):
    node3 = sessions[hosts[2]]
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    node3.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                  "{'class': 'NetworkTopologyStrategy', 'dc1': 1, 'dc2': 1}")
    make(node3, SHAPES[0])
    poll("the nodes did not agree on the table", lambda: agreed(sessions))
    clusters[2].refresh_schema_metadata()
    per_cycle = sum(count for *_, count in WRITERS)
    keys = keys_on(clusters[2], hosts[0], per_cycle * (CYCLES + 1))
    seen = {}
    env = (hosts, port, pids, sessions)
    for number in range(CYCLES):
        cycle(env, number, keys[number * per_cycle:(number + 1) * per_cycle], failures, seen)
    print(f"note: the writes ended {sorted(seen.items())}")
    poll("the nodes did not agree at the end", lambda: agreed(sessions))
    shape = SHAPES[CYCLES % 2]
    keys = keys[per_cycle * CYCLES:]
    for what, mode, extra, how, count in WRITERS:
        connection = connect(hosts[1], port, mode, QUERY_TIMEOUT, extra)
        for its_keys, outcome in write(connection, how, shape, keys[:count]):
            check(failures, outcome[0] == "ok", f"{what}, the nodes agreeing: the write ended {outcome}")
            for key in its_keys:
                compare(failures, node3, f"{what}, the nodes agreeing", outcome, key, values_of(shape, key))
        keys = keys[count:]
        connection.close()
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")


def main():
    return run_on_paused_cluster(cases)


if __name__ == "__main__":
    sys.exit(main())
