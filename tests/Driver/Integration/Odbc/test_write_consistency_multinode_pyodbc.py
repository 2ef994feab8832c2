"""Every write of the driver runs at the connection's consistency level
(TunableConsistency), whichever road it goes: a one-row write with
asynchronous writes off (the batch path) and on (each row its own request),
a parameter array on both, a counter update on both, and mode 1's prepared
CQL.  On the multi variant, a keyspace with its two replicas on nodes 1 and
2 (dc1), node 2 paused (SIGSTOP), connections that use node 1 alone: at ALL
no write succeeds (node 2 cannot answer; the write ends within its
time-out, HYT00, or as unavailable), at ONE every write does (node 1
answers).  A write answered at a weaker level than the connection names
would pass at ALL.  Node 2 is continued when the block ends, and by a
watcher process once the test's process is gone however it ended."""
import os
import sys
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cql_odbc_direct import Direct, SQL_ATTR_QUERY_TIMEOUT, SQL_ERROR  # noqa: E402
from test_paused_node_multinode_pyodbc import (  # noqa: E402
    Paused, agreed, check, poll, run_on_paused_cluster)

KEYSPACE = "quarn_multi_consistency"
TIMEOUT = 3
SLACK = 3.0
ALL, ONE = 5, 1


def connection_string(host, port, mode, level, asynchronous):
    return (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={mode};"
            f"WhitelistFilteringHosts={host};TunableConsistency={level};EnableAsynchronousWrites={asynchronous}")


def writes(host, port, level):
    """(what, the call) of each write at the level; each call raises or
    returns."""
    found = []
    for asynchronous in (0, 1):
        path = "asynchronous" if asynchronous else "batch"
        connection = pyodbc.connect(connection_string(host, port, 2, level, asynchronous), autocommit=True, timeout=20)
        connection.timeout = TIMEOUT
        key = 10 * level + asynchronous
        found.append((f"{path}: one INSERT", lambda c=connection, k=key: c.cursor().execute(
            f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (?, ?)", k, k)))
        found.append((f"{path}: a counter update", lambda c=connection, k=key: c.cursor().execute(
            f"UPDATE {KEYSPACE}.c SET n = n + 1 WHERE k = ?", k)))
        found.append((f"{path}: an array of three rows", lambda c=connection, k=key: c.cursor().executemany(
            f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (?, ?)", [(100 * k + i, i) for i in range(3)])))
    direct = Direct(connection_string(host, port, 1, level, 0))
    direct.set_attribute(SQL_ATTR_QUERY_TIMEOUT, TIMEOUT)

    def prepared_cql():
        direct.prepare(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES ({1000 + level}, 1)")
        if direct.execute_rc() == SQL_ERROR:
            raise pyodbc.Error(direct.records()[0][0], str(direct.records()))
    found.append(("mode 1: a prepared CQL INSERT", prepared_cql))
    return found


def run(call):
    start = time.monotonic()
    try:
        call()
        return "ok", "", time.monotonic() - start
    except (pyodbc.Error, Exception) as error:  # noqa: BLE001 - Direct raises its own error
        return (error.args[0] if error.args else "error"), str(error), time.monotonic() - start


def cases(hosts, port, pids, sessions, clusters, failures):
    node3 = sessions[hosts[2]]
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    node3.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                  "{'class': 'NetworkTopologyStrategy', 'dc1': 2}")
    node3.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, v int)")
    node3.execute(f"CREATE TABLE {KEYSPACE}.c (k int PRIMARY KEY, n counter)")
    poll("the nodes did not agree on the tables", lambda: agreed(sessions))
    calls = {level: writes(hosts[0], port, level) for level in (ALL, ONE)}
    outcomes = []
    with Paused([pids[hosts[1]]]):
        for level, found in calls.items():
            for what, call in found:
                outcomes.append((level, what) + run(call))
    for level, what, state, text, seconds in outcomes:
        where = f"{what} at {'ALL' if level == ALL else 'ONE'}, one of its two replicas paused"
        print(f"note: {where}: {state} after {seconds:.2f} s")
        check(failures, seconds <= TIMEOUT + SLACK, f"{where} took {seconds:.2f} s")
        if level == ONE:
            check(failures, state == "ok", f"{where} ended {state}: {text[:300]}")
        else:
            check(failures, state in ("HYT00", "08S01") or "navailable" in text,
                  f"{where} ended {state}: {text[:300]}")
    poll("the nodes did not agree after the thaw", lambda: agreed(sessions))
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")


if __name__ == "__main__":
    sys.exit(run_on_paused_cluster(cases))
