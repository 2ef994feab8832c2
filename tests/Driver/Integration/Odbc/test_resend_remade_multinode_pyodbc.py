"""Mode 1's texts beside another client (python3-cassandra, through node 3
of the three-node cluster) that drops the table and makes it again with the
same columns every few hundred milliseconds.  A node that met the change
half-way refuses a text for the old table ("Unknown CF"); the driver sends
a text again then only when a second run changes nothing the first did
not.  Each kind of text runs on a connection of its own whose log (at
level 4, in a folder of the kind's) notes each text sent again: a list's
addition in every form, in a batch or not, and a conditional statement are
never sent again; a plain INSERT may be (its count is printed).

Argument: the folder of the logs, below the build tree (made afresh)."""
import os
import re
import shutil
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_schema_remade_multinode_pyodbc import SKIP, cql_session, multi_cluster  # noqa: E402

KEYSPACE = "quarn_multi_resend"
TABLE = f"{KEYSPACE}.t"
COLUMNS = "k int PRIMARY KEY, v int, l list<int>"
SECONDS = 10
SENT_AGAIN = "sending the text again"

# Each kind's text for a key; True for those never sent twice.
KINDS = {
    "insert": (False, lambda k: f"INSERT INTO {TABLE} (k, v) VALUES ({k}, 1)"),
    "append": (True, lambda k: f"UPDATE {TABLE} SET l = l + [1] WHERE k = {k}"),
    "prepend": (True, lambda k: f"UPDATE {TABLE} SET l = [1] + l WHERE k = {k}"),
    "batch_append": (True, lambda k: f"BEGIN BATCH UPDATE {TABLE} SET l = l + [1] WHERE k = {k}; APPLY BATCH"),
    "unlogged_prepend": (True, lambda k: f"BEGIN UNLOGGED BATCH INSERT INTO {TABLE} (k, v) VALUES ({k}, 2); "
                                         f"UPDATE {TABLE} SET l = [2] + l WHERE k = {k}; APPLY BATCH"),
    "if_not_exists": (True, lambda k: f"INSERT INTO {TABLE} (k, v) VALUES ({k}, 3) IF NOT EXISTS"),
    "if_exists": (True, lambda k: f"UPDATE {TABLE} SET v = 4 WHERE k = {k} IF EXISTS"),
}


def main():
    folder = sys.argv[1]
    if "/resend-remade" not in folder:
        print(f"refusing the folder {folder}", file=sys.stderr)
        return 2
    found = multi_cluster()
    if found is None:
        return SKIP
    hosts, port = found
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    node3_cluster, node3 = cql_session(hosts[2], port)
    failures = []
    stop = threading.Event()
    runs = {}

    def run(kind, index):
        once, text = KINDS[kind]
        logs = os.path.join(folder, kind)
        os.makedirs(logs, exist_ok=True)
        connection = pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={hosts[1]},{hosts[0]};"
                                    f"Port={port};QueryMode=1;LogLevel=4;LogPath={logs}", autocommit=True, timeout=20)
        connection.timeout = 10
        cursor = connection.cursor()
        key = 1000000 * (index + 1)
        count = 0
        while not stop.is_set():
            key += 1
            try:
                cursor.execute(text(key))
            except pyodbc.Error:
                pass
            count += 1
        runs[kind] = count
        connection.close()

    try:
        node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        node3.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                      "{'class': 'NetworkTopologyStrategy', 'dc1': 2, 'dc2': 1}")
        node3.execute(f"CREATE TABLE {TABLE} ({COLUMNS})")
        time.sleep(1)
        threads = [threading.Thread(target=run, args=(kind, i)) for i, kind in enumerate(KINDS)]
        for thread in threads:
            thread.start()
        try:
            until = time.monotonic() + SECONDS
            while time.monotonic() < until:
                node3.execute(f"DROP TABLE {TABLE}")
                node3.execute(f"CREATE TABLE {TABLE} ({COLUMNS})")
                time.sleep(0.3)
        finally:
            stop.set()
            for thread in threads:
                thread.join(60)
        for kind, (once, _) in KINDS.items():
            logs = os.path.join(folder, kind)
            again = 0
            for name in os.listdir(logs):
                with open(os.path.join(logs, name), errors="replace") as log:
                    again += sum(1 for line in log if SENT_AGAIN in line)
            print(f"note: {kind}: {runs.get(kind, 0)} run(s), sent again {again} time(s)")
            if once and again:
                failures.append(f"{kind} was sent again {again} time(s) after the node's refusal")
            if not runs.get(kind):
                failures.append(f"{kind} never ran")
        node3.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    finally:
        node3_cluster.shutdown()
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{len(failures)} failure(s)" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
