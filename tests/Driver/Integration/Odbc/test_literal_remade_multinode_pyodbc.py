"""Mode 1's INSERT with its values in the text, beside another client
(python3-cassandra, through node 3 of the three-node cluster) that drops
the table and makes it again with other column types (a text -> int,
b double -> bigint) every few hundred milliseconds: the node parses the
literals against the table it has, so no write is refused for a change of
the table's types (42S02, 101122), also where a node met the change half
way.  A write succeeds, or is refused by the node for the table it has:
one that is not there (42S02, its own words) or a literal of the other
type (42000).  Once the changes are over, a write reads back at ALL with
its values."""
import os
import re
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_schema_remade_multinode_pyodbc import SKIP, cql_session, multi_cluster, settled  # noqa: E402

KEYSPACE = "quarn_multi_literal"
TABLE = f"{KEYSPACE}.t"
AS_TEXT = "k int PRIMARY KEY, a text, b double"
AS_INT = "k int PRIMARY KEY, a int, b bigint"
WRITERS = 3
SECONDS = 8
# The node refuses a text for the table it has, in its own words.
REFUSED_FOR_THE_TABLE = (("42S02", "does not exist"), ("42000", "Invalid STRING constant"))


def literal_insert(key):
    return f"INSERT INTO {TABLE} (k, a, b) VALUES ({key}, '{key}', {key}.0)"


def connect(hosts, port):
    """A mode 1 connection through nodes 2 and 1 (dc1)."""
    connection = pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={hosts[1]},{hosts[0]};"
                                f"Port={port};QueryMode=1", autocommit=True, timeout=20)
    connection.timeout = 10
    return connection


def main():
    found = multi_cluster()
    if found is None:
        return SKIP
    hosts, port = found
    node3_cluster, node3 = cql_session(hosts[2], port)
    failures = []
    stop = threading.Event()
    outcomes = {}
    lock = threading.Lock()

    def write(index):
        connection = connect(hosts, port)
        cursor = connection.cursor()
        key = 1000000 * (index + 1)
        while not stop.is_set():
            key += 1
            try:
                cursor.execute(literal_insert(key))
                outcome = ("ok", "")
            except pyodbc.Error as error:
                outcome = (error.args[0], str(error))
            with lock:
                kind = outcome[0] if outcome[0] == "ok" else f"{outcome[0]} {re.findall(r'[(](1[0-9]{5})[)]', outcome[1])}"
                count, first = outcomes.get(kind, (0, outcome[1]))
                outcomes[kind] = (count + 1, first)
        connection.close()

    try:
        node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        node3.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                      "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
        node3.execute(f"CREATE TABLE {TABLE} ({AS_TEXT})")
        time.sleep(1)
        threads = [threading.Thread(target=write, args=(i,)) for i in range(WRITERS)]
        for thread in threads:
            thread.start()
        form = AS_TEXT
        try:
            until = time.monotonic() + SECONDS
            while time.monotonic() < until:
                form = AS_INT if form == AS_TEXT else AS_TEXT
                node3.execute(f"DROP TABLE {TABLE}")
                node3.execute(f"CREATE TABLE {TABLE} ({form})")
                time.sleep(0.3)
            if form != AS_TEXT:
                node3.execute(f"DROP TABLE {TABLE}")
                node3.execute(f"CREATE TABLE {TABLE} ({AS_TEXT})")
        finally:
            stop.set()
            for thread in threads:
                thread.join(60)
        for kind, (count, first) in sorted(outcomes.items()):
            print(f"note: {count} write(s) ended {kind}: {first[:300]}")
            if kind == "ok":
                continue
            state = kind.split()[0]
            if not any(state == s and words in first for s, words in REFUSED_FOR_THE_TABLE):
                failures.append(f"{count} write(s) ended {kind}: {first}")
        if "ok" not in outcomes:
            failures.append("no write succeeded between the changes")
        # Once the changes are over: the write goes through and reads back.
        connection = connect(hosts, port)
        ended = None
        for _ in range(100):
            try:
                connection.cursor().execute(literal_insert(7))
                ended = "ok"
                break
            except pyodbc.Error as error:
                ended = str(error)
                time.sleep(0.2)
        connection.close()
        from cassandra import ConsistencyLevel
        from cassandra.query import SimpleStatement
        # A replica that has not applied the last change yet fails a read
        # at ALL for a moment.
        row = settled(lambda: node3.execute(SimpleStatement(f"SELECT a, b FROM {TABLE} WHERE k = 7",
                                                            consistency_level=ConsistencyLevel.ALL)).one())
        if ended != "ok" or row is None or (row.a, row.b) != ("7", 7.0):
            failures.append(f"the write once the changes were over ended {ended}, read back {row}")
        node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    finally:
        node3_cluster.shutdown()
    for failure in failures[:20]:
        print(f"FAIL: {failure}")
    print(f"{len(failures)} failure(s)" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
