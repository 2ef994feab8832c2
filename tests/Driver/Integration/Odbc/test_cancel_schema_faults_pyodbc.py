"""SQLCancel and the schema reads against a frozen node of the test's own
(see test_cql_faults_pyodbc.py, whose node helper this shares): SQLCancel
from another thread ends a request that waits for the frozen node with HY008
in every query mode, whether SQLExecDirect runs synchronously or
asynchronously (SQL_ATTR_ASYNC_ENABLE); and the first statements of
connections made before the freeze, which must read the schema first (an
engine INSERT, an engine SELECT, SQLTables, SQLColumns), end within their
query timeout (HYT00) or answer with a warning, never after the client's own
request timeout.  A statement of a connection that has read the schema, on
a table its snapshot lacks, ends so too with the node frozen, never with
42S02 (the driver could not read whether the table exists), and with 42S02
once the node answers.  Once the node is thawed the same connections go on; once
it is stopped, a catalog function answers from the connection's snapshot
with a warning.  Every catalog function, on a connection fresh from its
connect and on one that has read the schema, with the node frozen (a short
query timeout) and stopped: the rows it gives with the node up, with the
snapshot's warning where it reads the schema, or the failure (HYT00,
08S01); never fewer rows as success.  The indexes are read after the
connect, so only SQLStatistics of a fresh connection on a stopped node
fails.

Arguments: the repository root and a folder for the node's files."""
import os
import signal
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_cql_faults_pyodbc as faults  # noqa: E402
from cql_odbc_direct import (Direct, OdbcError, SQL_ATTR_ASYNC_ENABLE, SQL_ATTR_QUERY_TIMEOUT, SQL_ERROR,  # noqa: E402
                             SQL_STILL_EXECUTING, SQL_SUCCESS, SQL_SUCCESS_WITH_INFO)

check = faults.check
READ = "SELECT id FROM quarn_paging.items"
# CQL the engine refuses (token()): in the default mode it goes to the node
# as CQL, which SQLExecDirect waits for.
FALLBACK_READ = f"{READ} WHERE token(id) > 0"
WRITES = "quarn_paging.cancel_writes"
# A table nobody makes.
MISSING = "quarn_paging.never_made"
# The statements that wait for the node in SQLExecDirect itself (an engine
# read waits in the fetch): (mode, text).
WAITING_EXECUTIONS = ((0, f"INSERT INTO {WRITES} (id, v) VALUES (5, 'canceled')"), (1, READ), (2, FALLBACK_READ))
# A cancel 1.5 s into the wait must end it well before the 4 s bound; the
# query timeout, when one is set, is farther off still.
CANCEL_AFTER = 1.5
CANCEL_BOUND = 4
# A table with a clustering key, a collection (a virtual table, so a foreign
# key in the SQL modes) and a secondary index, for the catalog functions.
SHAPES_KEYSPACE, SHAPES = "quarn_paging", "snapshot_shapes"
SHAPES_DDL = (f"CREATE TABLE IF NOT EXISTS {SHAPES_KEYSPACE}.{SHAPES} "
              "(id int, part int, tags list<text>, label text, PRIMARY KEY (id, part))",
              f"CREATE INDEX IF NOT EXISTS snapshot_shapes_label ON {SHAPES_KEYSPACE}.{SHAPES} (label)")
SQL_INDEX_ALL, SQL_QUICK, SQL_BEST_ROWID, SQL_SCOPE_SESSION, SQL_NULLABLE = 1, 0, 1, 2, 1
# (function, arguments, whether it reads the schema (in the given query
# mode), whether it needs the indexes).
CATALOG_CALLS = (
    ("SQLTables", (None, SHAPES_KEYSPACE, None, None), lambda mode: True, False),
    ("SQLColumns", (None, SHAPES_KEYSPACE, SHAPES, None), lambda mode: True, False),
    ("SQLPrimaryKeys", (None, SHAPES_KEYSPACE, SHAPES), lambda mode: True, False),
    ("SQLStatistics", (None, SHAPES_KEYSPACE, SHAPES, SQL_INDEX_ALL, SQL_QUICK), lambda mode: True, True),
    # CQL mode reports no foreign keys, node or not.
    ("SQLForeignKeys", (None, SHAPES_KEYSPACE, SHAPES, None, None, None), lambda mode: mode != 1, False),
    # The best row identifier is the table's key.
    ("SQLSpecialColumns", (SQL_BEST_ROWID, None, SHAPES_KEYSPACE, SHAPES, SQL_SCOPE_SESSION, SQL_NULLABLE),
     lambda mode: True, False),
    ("SQLTablePrivileges", (None, SHAPES_KEYSPACE, SHAPES), lambda mode: False, False),
    ("SQLColumnPrivileges", (None, SHAPES_KEYSPACE, SHAPES, None), lambda mode: False, False),
    ("SQLProcedures", (None, SHAPES_KEYSPACE, None), lambda mode: False, False),
    ("SQLProcedureColumns", (None, SHAPES_KEYSPACE, None, None), lambda mode: False, False),
)
# The calls a frozen node is checked with: each waits out the query timeout.
FROZEN_CALLS = ("SQLColumns", "SQLStatistics")


def connection_string(node, mode):
    return (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port};"
            f"QueryMode={mode};RowsPerPage=100")


def cancel_ends_execution(node, modes):
    """A read on the frozen node, canceled from another thread: HY008 in
    every mode (CQL the engine refused in the default mode too), with no
    query timeout and with one farther off."""
    connections = {mode: faults.connect(node, mode) for mode in modes}
    for connection in connections.values():
        connection.cursor().execute(f"{READ} LIMIT 1").fetchall()
    cases = [(mode, READ) for mode in modes] + [(2, FALLBACK_READ)]
    # Frozen for one case at a time: a node silent for longer than the
    # connections' keepalive allows (a third of the login timeout, at most
    # 10 s) has its connections closed, which is a broken link (08S01), not
    # the cancel this checks.
    for mode, text in cases:
        connection = connections[mode]
        for timeout in (0, 10):
            connection.timeout = timeout
            cursor = connection.cursor()
            canceller = threading.Timer(CANCEL_AFTER, cursor.cancel)
            node.signal(signal.SIGSTOP)
            try:
                canceller.start()
                state, seconds, args = faults.state_and_seconds(lambda: cursor.execute(text).fetchall())
                canceller.join()
            finally:
                node.signal(signal.SIGCONT)
            what = f"canceled {text!r}, mode {mode}, timeout {timeout}"
            check(state == "HY008", f"{what}: {state} {args}")
            check(seconds < CANCEL_BOUND, f"{what} took {seconds:.1f} s")
            time.sleep(0.5)
    for mode, connection in connections.items():
        connection.timeout = 0
        check(connection.cursor().execute("SELECT COUNT(*) FROM quarn_paging.items").fetchone()[0] == 20000,
              f"the read after the cancel, mode {mode}")
        connection.close()


def cancel_ends_async_execution(node):
    """An asynchronous SQLExecDirect answers SQL_STILL_EXECUTING while the
    node is frozen; after SQLCancel the next call of it ends with HY008."""
    handles = [(mode, text, Direct(connection_string(node, mode))) for mode, text in WAITING_EXECUTIONS]
    for _, _, handle in handles:
        handle.exec_direct(f"{READ} LIMIT 1")
        handle.fetch_all()
        handle.close_cursor()
        handle.set_attribute(SQL_ATTR_ASYNC_ENABLE, 1)
    # One case frozen at a time, as above.
    for mode, text, handle in handles:
        node.signal(signal.SIGSTOP)
        try:
            what = f"asynchronous {text!r}, mode {mode}"
            start = time.monotonic()
            rc = handle.exec_direct_rc(text)
            check(rc == SQL_STILL_EXECUTING, f"{what} on a frozen node: return code {rc}")
            canceled = False
            while rc == SQL_STILL_EXECUTING and time.monotonic() - start < 30:
                time.sleep(0.05)
                if not canceled and time.monotonic() - start >= CANCEL_AFTER:
                    check(handle.cancel() == SQL_SUCCESS, f"SQLCancel of the {what}")
                    canceled = True
                rc = handle.exec_direct_rc(text)
            seconds = time.monotonic() - start
            check(rc == SQL_ERROR and handle.first_state() == "HY008",
                  f"canceled {what}: return code {rc}, {handle.first_state()}")
            check(seconds < CANCEL_BOUND, f"canceled {what} took {seconds:.1f} s")
        finally:
            node.signal(signal.SIGCONT)
        time.sleep(0.5)
    for mode, _, handle in handles:
        handle.close_cursor()
        handle.set_attribute(SQL_ATTR_ASYNC_ENABLE, 0)
        handle.exec_direct("SELECT COUNT(*) FROM quarn_paging.items")
        check(handle.fetch_all() == [("20000",)], f"the read after the asynchronous cancel, mode {mode}")
        handle.close()


def first_statements_end_in_time(node):
    """Connections made before the freeze whose first statement reads the
    schema: each ends within its 3 s query timeout, or (a catalog function)
    answers with a warning that it used the connection's snapshot."""
    timeout = 3
    writer, reader = faults.connect(node, 0), faults.connect(node, 0)
    for connection in (writer, reader):
        connection.timeout = timeout
    catalogs = [Direct(connection_string(node, mode)) for mode in (0, 1)]
    for handle in catalogs:
        handle.set_attribute(SQL_ATTR_QUERY_TIMEOUT, timeout)
    node.signal(signal.SIGSTOP)
    try:
        state, seconds, args = faults.state_and_seconds(
            lambda: writer.cursor().execute(f"INSERT INTO {WRITES} (id, v) VALUES (?, ?)", 1, "frozen"))
        check(state == "HYT00", f"first INSERT of a connection on a frozen node: {state} {args}")
        check(seconds < 2 * timeout, f"first INSERT of a connection on a frozen node took {seconds:.1f} s")
        state, seconds, args = faults.state_and_seconds(
            lambda: reader.cursor().execute(f"SELECT v FROM {WRITES} WHERE id = 1").fetchall())
        check(state == "HYT00", f"first SELECT (mode 0) of a connection on a frozen node: {state} {args}")
        check(seconds < 2 * timeout, f"first SELECT (mode 0) of a connection on a frozen node took {seconds:.1f} s")
        for mode, handle in zip((0, 1), catalogs):
            for name, call in (("SQLTables", lambda: handle.tables_rc("quarn_paging")),
                               ("SQLColumns", lambda: handle.columns_rc("quarn_paging", "items"))):
                start = time.monotonic()
                rc = call()
                seconds = time.monotonic() - start
                state = handle.first_state()
                rows = handle.fetch_all(4) if rc == SQL_SUCCESS_WITH_INFO else []
                handle.close_cursor()
                what = f"{name} (mode {mode}) on a frozen node"
                check((rc == SQL_ERROR and state == "HYT00") or (rc == SQL_SUCCESS_WITH_INFO and state == "01000"),
                      f"{what}: return code {rc}, {state}")
                # An answer from the snapshot is the one it holds, not an empty one.
                check(rc != SQL_SUCCESS_WITH_INFO or (name == "SQLColumns" and len(rows) == 3) or
                      (name == "SQLTables" and ("items",) in [row[2:3] for row in rows]), f"{what}: rows {rows}")
                check(seconds < 2 * timeout, f"{what} took {seconds:.1f} s")
    finally:
        node.signal(signal.SIGCONT)
    try:
        writer.cursor().execute(f"INSERT INTO {WRITES} (id, v) VALUES (?, ?)", 2, "thawed")
        rows = reader.cursor().execute(f"SELECT v FROM {WRITES} WHERE id = 2").fetchall()
        check([tuple(r) for r in rows] == [("thawed",)], "the first connections' reads after the thaw")
        for handle in catalogs:
            check(handle.tables_rc("quarn_paging") == SQL_SUCCESS, "SQLTables after the thaw")
            check(("items",) in [row[2:3] for row in handle.fetch_all(3)], "SQLTables lists items after the thaw")
    except pyodbc.Error as error:
        faults.failures.append(f"a connection failed after the thaw: {error.args}")
    for connection in (writer, reader):
        connection.close()
    for handle in catalogs:
        handle.close()


def missing_table_on_frozen_node(node):
    """A connection that has read the schema (and its indexes) names a table
    its snapshot lacks while the node is frozen: the read that looks for it
    cannot answer, so the statement ends within its query timeout with that
    failure, never with 42S02; once the node is thawed it is 42S02."""
    timeout = 3
    connection = faults.connect(node, 0)
    connection.timeout = timeout
    connection.cursor().execute(f"SELECT v FROM {WRITES} WHERE id = 0").fetchall()
    node.signal(signal.SIGSTOP)
    try:
        for what, run in (
                ("INSERT", lambda: connection.cursor().execute(f"INSERT INTO {MISSING} (id, v) VALUES (?, ?)", 1, "x")),
                ("SELECT", lambda: connection.cursor().execute(f"SELECT v FROM {MISSING} WHERE id = ?", 1).fetchall())):
            state, seconds, args = faults.state_and_seconds(run)
            check(state == "HYT00" or (state is not None and state != "42S02" and "101137" in str(args)),
                  f"{what} of a table the snapshot lacks, on a frozen node: {state} {args}")
            check(seconds < 2 * timeout, f"{what} of a table the snapshot lacks, on a frozen node took {seconds:.1f} s")
    finally:
        node.signal(signal.SIGCONT)
    state, _, args = faults.state_and_seconds(
        lambda: connection.cursor().execute(f"INSERT INTO {MISSING} (id, v) VALUES (?, ?)", 2, "x"))
    check(state == "42S02", f"INSERT of a missing table after the thaw: {state} {args}")
    connection.close()


def catalog_answer(handle, function, arguments):
    """(return code, first SQLSTATE, every row) of one catalog call; no rows
    when it failed."""
    rc = handle.catalog_rc(function, *arguments)
    state = handle.first_state()
    rows = handle.fetch_all(handle.column_count()) if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) else None
    handle.close_cursor()
    return rc, state, rows


def check_snapshot_answer(what, answer, reference, reads_schema, allowed_failures):
    """A catalog answer with the node away: the rows it gave with the node
    up (and the snapshot's warning where it reads the schema), or a failure
    of those allowed; one that does not read the schema answers as it did."""
    rc, state, rows = answer
    if not reads_schema:
        check(answer == reference, f"{what}: {answer}, with the node up {reference}")
        return
    if rc == SQL_ERROR:
        check(state in allowed_failures, f"{what}: failed {state}, expected the rows or one of {allowed_failures}")
        return
    check(rc == SQL_SUCCESS_WITH_INFO and state == "01000", f"{what}: return code {rc}, {state}")
    check(rows == reference[2], f"{what}: rows {rows}, with the node up {reference[2]}")


def catalog_references(node, modes):
    """Per mode: a connection that has read the schema, the answers it gave
    with the node up, and a connection fresh from its connect."""
    setup = faults.connect(node)
    for text in SHAPES_DDL:
        setup.cursor().execute(text)
    setup.close()
    prepared = {}
    for mode in modes:
        seen, fresh = Direct(connection_string(node, mode)), Direct(connection_string(node, mode))
        answers = {function: catalog_answer(seen, function, arguments)
                   for function, arguments, _, _ in CATALOG_CALLS}
        prepared[mode] = (seen, fresh, answers)
    answers = prepared[modes[0]][2]
    # What the comparisons stand on: answers with rows to lose.
    # (A collection is a virtual table of its own in the SQL modes.)
    check(len(answers["SQLColumns"][2]) == (4 if modes[0] == 1 else 3) and answers["SQLColumns"][0] == SQL_SUCCESS,
          f"SQLColumns with the node up: {answers['SQLColumns']}")
    check(len(answers["SQLPrimaryKeys"][2]) == 2, f"SQLPrimaryKeys with the node up: {answers['SQLPrimaryKeys']}")
    check(any("snapshot_shapes_label" in row for row in answers["SQLStatistics"][2] or ()),
          f"SQLStatistics with the node up lists the index: {answers['SQLStatistics']}")
    check(answers["SQLForeignKeys"][2], f"SQLForeignKeys (mode {modes[0]}) with the node up: {answers['SQLForeignKeys']}")
    return prepared


def frozen_node_catalog_answers(node):
    """With the node frozen and a 1 s query timeout, a catalog function of a
    fresh connection and of one that has read the schema ends with HYT00
    (08S01 should the link break meanwhile), or gives its rows with the
    warning; afterwards both answer as before."""
    prepared = catalog_references(node, (0,))
    seen, fresh, answers = prepared[0]
    for handle in (seen, fresh):
        handle.set_attribute(SQL_ATTR_QUERY_TIMEOUT, 1)
    node.signal(signal.SIGSTOP)
    try:
        for connection, handle in (("fresh", fresh), ("seen", seen)):
            for function, arguments, _, _ in CATALOG_CALLS:
                if function not in FROZEN_CALLS:
                    continue
                start = time.monotonic()
                answer = catalog_answer(handle, function, arguments)
                seconds = time.monotonic() - start
                what = f"{function} of a {connection} connection on a frozen node"
                check_snapshot_answer(what, answer, answers[function], True, ("HYT00", "08S01"))
                check(seconds < 3, f"{what} took {seconds:.1f} s")
    finally:
        node.signal(signal.SIGCONT)
    for connection, handle in (("fresh", fresh), ("seen", seen)):
        handle.set_attribute(SQL_ATTR_QUERY_TIMEOUT, 0)
        for function in FROZEN_CALLS:
            arguments = next(c[1] for c in CATALOG_CALLS if c[0] == function)
            answer = catalog_answer(handle, function, arguments)
            check(answer[0] == SQL_SUCCESS and answer[2] == answers[function][2],
                  f"{function} of a {connection} connection after the thaw: {answer}")
        handle.close()


def stopped_node_catalog_answers(prepared, fresh_pyodbc):
    """On the stopped node: a fresh connection (which lists the tables first)
    and one that has read the schema give every catalog function's rows
    from the snapshot, with its warning; SQLStatistics of the fresh one
    ends 08S01, its snapshot holding no indexes.  pyodbc, which shows no
    warning, lists the columns and the keys too."""
    for mode, (seen, fresh, answers) in prepared.items():
        for connection, handle in (("fresh", fresh), ("seen", seen)):
            for function, arguments, reads_schema, needs_indexes in CATALOG_CALLS:
                answer = catalog_answer(handle, function, arguments)
                what = f"{function} (mode {mode}) of a {connection} connection on a stopped node"
                if needs_indexes and connection == "fresh":
                    check(answer[0] == SQL_ERROR and answer[1] == "08S01", f"{what}: {answer}")
                else:
                    check_snapshot_answer(what, answer, answers[function], reads_schema(mode), ())
            handle.close()
    cursor = fresh_pyodbc.cursor()
    for what, call, expected in (("columns", lambda: cursor.columns(table=SHAPES, schema=SHAPES_KEYSPACE),
                                  ["id", "part", "label"]),
                                 ("primary keys", lambda: cursor.primaryKeys(SHAPES, schema=SHAPES_KEYSPACE),
                                  ["id", "part"])):
        try:
            names = [row.column_name for row in call()]
            check(names == expected, f"pyodbc's {what} of a fresh connection on a stopped node: {names}")
        except pyodbc.Error as error:
            faults.failures.append(f"pyodbc's {what} of a fresh connection on a stopped node: {error.args}")
    try:
        rows = fresh_pyodbc.cursor().statistics(SHAPES, schema=SHAPES_KEYSPACE).fetchall()
        faults.failures.append(f"pyodbc's statistics of a fresh connection on a stopped node: {rows}")
    except pyodbc.Error as error:
        check(faults.state_of(error) == "08S01", f"pyodbc's statistics on a stopped node: {error.args}")
    fresh_pyodbc.close()


def stopped_node_catalog_warns(node, handle):
    """A catalog function on a stopped node answers from the connection's
    snapshot, with a warning (01000) that says so."""
    rc = handle.tables_rc("quarn_paging")
    state = handle.first_state()
    check(rc == SQL_SUCCESS_WITH_INFO and state == "01000", f"SQLTables on a stopped node: return code {rc}, {state}")
    if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        check(("items",) in [row[2:3] for row in handle.fetch_all(3)], "SQLTables on a stopped node lists items")
    handle.close()


def main(root, folder):
    node = faults.OwnNode(root, folder)
    node.run("start")
    try:
        node.run("load", "quarn_paging")
        setup = faults.connect(node)
        setup.cursor().execute(f"CREATE TABLE IF NOT EXISTS {WRITES} (id int PRIMARY KEY, v text)")
        setup.close()
        cancel_ends_execution(node, (0, 1, 2))
        cancel_ends_async_execution(node)
        first_statements_end_in_time(node)
        missing_table_on_frozen_node(node)
        frozen_node_catalog_answers(node)
        prepared = catalog_references(node, (0, 1))
        tables = Direct(connection_string(node, 0))
        fresh_pyodbc = faults.connect(node, 0)
        node.signal(signal.SIGKILL)
        stopped_node_catalog_warns(node, tables)
        stopped_node_catalog_answers(prepared, fresh_pyodbc)
    except (pyodbc.Error, OdbcError) as error:
        faults.failures.append(f"a statement failed: {error.args}")
    finally:
        node.stop()
    for failure in faults.failures:
        print(failure)
    return 1 if faults.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
