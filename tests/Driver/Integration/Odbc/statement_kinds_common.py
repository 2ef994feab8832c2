"""The kinds of statement the fault tests run against a node that does not
answer: a read, an INSERT, a counter update, an UPDATE and a DELETE of one
row, in SQL with parameters (modes 0 and 2) and in CQL with the values in
the text (mode 1), on the tables `create_tables` makes; and the check that
each ends by its bound while the node is frozen, one ended by its query
time-out with the query time-out's words first."""
import threading
import time

import pyodbc

from test_cql_faults_pyodbc import state_of

KINDS = ("read", "insert", "counter", "update", "delete")

# kind: (SQL text with a parameter for the key, CQL text with {key} in it)
TEXTS = {
    "read": ("SELECT v FROM {ks}.t WHERE k = ?", "SELECT v FROM {ks}.t WHERE k = {key}"),
    "insert": ("INSERT INTO {ks}.t (k, v) VALUES (?, 'x')", "INSERT INTO {ks}.t (k, v) VALUES ({key}, 'x')"),
    "counter": ("UPDATE {ks}.c SET n = n + 1 WHERE k = ?", "UPDATE {ks}.c SET n = n + 1 WHERE k = {key}"),
    "update": ("UPDATE {ks}.t SET v = 'y' WHERE k = ?", "UPDATE {ks}.t SET v = 'y' WHERE k = {key}"),
    "delete": ("DELETE FROM {ks}.t WHERE k = ?", "DELETE FROM {ks}.t WHERE k = {key}"),
}


def create_tables(cursor, keyspace):
    cursor.execute(f"CREATE TABLE IF NOT EXISTS {keyspace}.t (k int PRIMARY KEY, v text)")
    cursor.execute(f"CREATE TABLE IF NOT EXISTS {keyspace}.c (k int PRIMARY KEY, n counter)")


def run(cursor, keyspace, kind, mode, key):
    """Runs the statement of this kind for the key (a read to its end)."""
    sql, cql = TEXTS[kind]
    if mode == 1:
        cursor.execute(cql.format(ks=keyspace, key=key))
    else:
        cursor.execute(sql.format(ks=keyspace), key)
    if kind == "read":
        cursor.fetchall()


# The text the users' guide lists for a node silent past the keepalive.
KEEPALIVE_BROKE = "Connection broken, reason: Timed out while waiting for response to keepalive request"
# The words of a statement ended by its query time-out, whichever layer's
# timer fired (pyodbc shows the first record only).
QUERY_TIMEOUT_WORDS = "(1026) The query timeout expired before the statement's work was done"


def bounds_while_frozen(open_connection, keyspace, cases, freeze, thaw, where):
    """Each case, (kind, mode, query time-out or None, state, least and most
    seconds), runs its statement on a connection of its own, opened with
    open_connection(mode) and used for a read before freeze(); all run at
    once while the node is frozen, and thaw() comes once each has ended or
    the longest bound has passed.  Then each connection runs its statement
    again.  The failures, in words."""
    failures = []
    connections = []
    for _, mode, timeout, _, _, _ in cases:
        connection = open_connection(mode)
        if timeout is not None:
            connection.timeout = timeout
        run(connection.cursor(), keyspace, "read", mode, 1)
        connections.append(connection)
    outcomes = [None] * len(cases)

    def wait(index):
        kind, mode = cases[index][:2]
        start = time.monotonic()
        try:
            run(connections[index].cursor(), keyspace, kind, mode, 7)
            outcomes[index] = (None, time.monotonic() - start, None)
        except pyodbc.Error as error:
            outcomes[index] = (state_of(error), time.monotonic() - start, error.args)

    longest = max(case[5] for case in cases) + 1
    freeze()
    try:
        threads = [threading.Thread(target=wait, args=(i,)) for i in range(len(cases))]
        for t in threads:
            t.start()
        for t in threads:
            t.join(longest)
    finally:
        thaw()
    for (kind, mode, timeout, state, least, most), outcome in zip(cases, outcomes):
        what = f"{kind}, mode {mode}, query time-out {timeout or 'none'}, {where}"
        if outcome is None:
            failures.append(f"{what}: still waiting")
            continue
        got, seconds, args = outcome
        if got != state or not least - 1 <= seconds <= most:
            failures.append(f"{what}: {got} after {seconds:.1f} s, expected {state} within {least} to {most} s: {args}")
        elif got == "08S01" and KEEPALIVE_BROKE not in str(args):
            failures.append(f"{what}: {args}")
        elif got == "HYT00" and timeout is not None and QUERY_TIMEOUT_WORDS not in str(args):
            failures.append(f"{what}: not the query time-out's words first: {args}")
    # The same connections go on now that the node answers.
    start = time.monotonic()
    for (kind, mode, _, _, _, _), connection in zip(cases, connections):
        try:
            run(connection.cursor(), keyspace, kind, mode, 8)
        except pyodbc.Error as error:
            failures.append(f"{kind}, mode {mode}: a statement once the node was back: {error.args}")
        connection.close()
    if time.monotonic() - start > 15:
        failures.append(f"the statements once the node was back took {time.monotonic() - start:.1f} s")
    return failures
