"""Mode 2 on the three-node cluster, a table new to the connections while
their control node's schema is held behind the others' (node 1, its thread
that applies schema changes stopped through ptrace, answering every request
with the schema it had): the engine cannot say whether the table exists
(HY000, 101137: not read in agreement), and that is the statement's one
record.  The text does not go to Cassandra as CQL, whose refusal would add
a cause the statement did not have (42000, 101080, for the markers of a
prepared INSERT); a SELECT without markers is refused the same way, not
run as CQL on a node the engine could not see the table on.  Mode 0 gives
the same record.  Once the nodes agree, the INSERT runs.  Every record is
read through libodbc (pyodbc shows the first one only).  Skipped where
ptrace cannot hold the thread."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cql_odbc_direct import Direct, SQL_ERROR  # noqa: E402
from test_paused_node_multinode_pyodbc import (  # noqa: E402
    SKIP, SchemaHeld, check, poll, run_on_paused_cluster, table_id)

KEYSPACE = "quarn_multi_unagreed"
TABLE = "fresh"


def statements(table):
    return (("prepare", f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, ?)"),
            ("exec", f"SELECT v FROM {KEYSPACE}.{table} WHERE k = 1"))


def run(direct, how, text):
    """(return code, every record) of the call."""
    rc = direct.odbc.SQLPrepare(direct.stmt, text.encode(), -3) if how == "prepare" else direct.exec_direct_rc(text)
    records = direct.records() if rc == SQL_ERROR else []
    direct.close_cursor() if rc != SQL_ERROR and how == "exec" else None
    return rc, records


def cases(hosts, port, pids, sessions, clusters, failures):
    node3 = sessions[hosts[2]]
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    node3.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                  "{'class': 'NetworkTopologyStrategy', 'dc1': 1, 'dc2': 1}")
    node3.execute(f"CREATE TABLE {KEYSPACE}.other (k int PRIMARY KEY, v int)")
    poll("the nodes did not agree on the keyspace", lambda: len({
        s.execute("SELECT schema_version FROM system.local").one().schema_version for s in sessions.values()}) == 1)
    directs = {mode: Direct(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={hosts[0]};Port={port};"
                            f"QueryMode={mode}") for mode in (0, 2)}
    for direct in directs.values():
        # The snapshot the connections start from, without the new table.
        direct.exec_direct(f"SELECT v FROM {KEYSPACE}.other WHERE k = 1")
        direct.close_cursor()
    outcomes = []
    with SchemaHeld(pids[hosts[0]]) as hold:
        if not hold.held:
            print("SKIP: node 1's schema could not be held (no ptrace here)")
            return SKIP
        node3.execute(f"CREATE TABLE {KEYSPACE}.{TABLE} (k int PRIMARY KEY, v int)")
        new_id = table_id_in(node3)
        poll(f"{hosts[1]} did not hold the table", lambda: table_id_in(sessions[hosts[1]]) == new_id)
        check(failures, table_id_in(sessions[hosts[0]]) is None, "node 1 took the table while held")
        for mode, direct in directs.items():
            for how, text in statements(TABLE):
                outcomes.append((mode, how) + run(direct, how, text))
    for mode, how, rc, records in outcomes:
        where = f"mode {mode}, {how} of the table new to the connection, its control node behind"
        print(f"note: {where}: {records or 'ok'}")
        if rc == SQL_ERROR:
            check(failures, records[0][0] == "HY000" and "(101137)" in records[0][2] and "agree" in records[0][2],
                  f"{where}: the first record is {records[0]}")
            check(failures, len(records) == 1, f"{where}: more records than the cause: {records}")
    check(failures, any(rc == SQL_ERROR for _, _, rc, _ in outcomes), "no statement met the held schema")
    poll("the nodes did not agree once node 1 went on", lambda: table_id_in(sessions[hosts[0]]) is not None)
    for mode, direct in directs.items():
        rc, records = run(direct, "prepare", statements(TABLE)[0][1])
        check(failures, rc != SQL_ERROR, f"mode {mode}: the INSERT once the nodes agree: {records}")
        direct.close()
    node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    return None


def table_id_in(session):
    row = session.execute("SELECT id FROM system_schema.tables WHERE keyspace_name = %s AND table_name = %s",
                          (KEYSPACE, TABLE)).one()
    return None if row is None else row.id


if __name__ == "__main__":
    ended = []
    code = run_on_paused_cluster(lambda *args: ended.append(cases(*args)))
    sys.exit(SKIP if ended == [SKIP] else code)
