"""Faults in CQL mode through pyodbc, against a node of the test's own (its
ports moved by QUARN_CASSANDRA_PORT_OFFSET, its files in the build tree), so
that it can be frozen and stopped: a frozen node ends a request with HYT00
once the query timeout passes; SQLCancel from another thread ends a fetch
that waits for a page with HY008 (both in CQL mode and in the engine's reads
of a table in SQL mode); in the default mode, CQL the engine refused times
out first, ahead of the engine's refusal; a node stopped in the middle of a paged
fetch gives the fetch a communication link failure (08S01), never a hang,
and the connection still closes.  The engine's writes (SQL mode) alike: an
INSERT on a frozen node ends with HYT00 within its query timeout and with
HY008 on SQLCancel, and a counter update there says that its outcome is not
known; on a stopped node an INSERT and a SELECT give 08S01; and
connections made before the node was stopped run their first statement
once it is back.  A fetch after a failed fetch (HYT00, HY008, 08S01) fails
alike instead of answering that the result is complete, through pyodbc and,
in modes 0, 1 and 2, through the C program failed_fetch_program.c.  A
prepared read on the frozen node fails in its execution (modes 0, 1 and 2),
and CQL UPDATEs of 100,000 characters there end with HYT00 (modes 1 and 2),
a counter update's with the note that its outcome is not known.

Arguments: the repository root, a folder for the node's files and,
optionally, the built failed-fetch program."""
import ctypes
import glob
import os
import re
import signal
import subprocess
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..",
                                "scripts", "cassandra.d"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import frozen_nodes  # noqa: E402
import ports  # noqa: E402

SQLSTATE = re.compile(r"^[0-9A-Z]{5}$")
# The node's ports are the plain node's moved by an offset: the first from
# this one whose ports are free and that no other run on this host has
# claimed (scripts/cassandra.d/ports.py), so the node never shares a port
# with a variant scripts/test runs, a node someone else started, or this
# test's node in another checkout's run.
FIRST_PORT_OFFSET = int(os.environ.get("QUARN_FAULTS_PORT_OFFSET", "350"))
failures = []


def free_port_offset():
    offset = ports.claim_offset(FIRST_PORT_OFFSET)
    if offset is None:
        raise SystemExit(f"no free ports for the test's node from offset {FIRST_PORT_OFFSET}")
    return offset


def check(condition, what):
    if not condition:
        failures.append(what)


def state_of(error):
    return next((a for a in error.args if isinstance(a, str) and SQLSTATE.match(a)), None)


class OwnNode:
    def __init__(self, root, folder):
        # the folder's run folder may be removed (a cluster of an earlier run)
        if not os.path.isabs(folder) or os.path.dirname(folder) == folder:
            raise SystemExit(f"the node's folder must be an absolute path below /, not {folder!r}")
        self.script = os.path.join(root, "scripts", "cassandra")
        offset = free_port_offset()
        self.env = dict(os.environ, QUARN_CASSANDRA_PORT_OFFSET=str(offset), QUARN_CASSANDRA_ROOT=folder,
                        QUARN_CASSANDRA_HEAP=os.environ.get("QUARN_FAULTS_HEAP", "512M"))
        # Ports or an address given for the shared nodes would put this one
        # on theirs; a run folder of theirs would be this one's.
        for name in ("QUARN_CASSANDRA_DIR", "QUARN_CASSANDRA_ADDRESS", "QUARN_CASSANDRA_PORT",
                     "QUARN_CASSANDRA_STORAGE_PORT", "QUARN_CASSANDRA_JMX_PORT"):
            self.env.pop(name, None)
        self.folder = folder
        self.pid_file = os.path.join(folder, "cassandra", "node1", "cassandra.pid")
        self.port = 9042 + offset
        # The settings an earlier run left in a run folder whose nodes have
        # stopped name that run's ports, which another run may hold now: the
        # start takes the ports claimed above instead.
        run_folder = os.path.join(folder, "cassandra")
        if not glob.glob(os.path.join(run_folder, "node*", "cassandra.pid")):
            try:
                os.remove(os.path.join(run_folder, "node.env"))
            except FileNotFoundError:
                pass

    def run(self, *args):
        subprocess.run([self.script, *args], env=self.env, check=True, stdout=subprocess.DEVNULL)
        # A run folder started before keeps the ports it was given then.
        settings = os.path.join(self.folder, "cassandra", "node.env")
        if os.path.exists(settings):
            with open(settings, encoding="ascii") as f:
                for line in f:
                    if line.startswith("PORT="):
                        self.port = int(line.split("=", 1)[1])

    def pid(self):
        with open(self.pid_file, encoding="ascii") as f:
            return int(f.read().split()[0])

    def signal(self, number):
        """A SIGSTOP lands only on the process that listens where the
        test's connections go, and returns once it has stopped."""
        frozen_nodes.send(number, [(self.pid(), self.port, "127.0.0.1")])

    def stop(self):
        """Stops the node, thawed first when a check left it frozen."""
        try:
            os.kill(self.pid(), signal.SIGCONT)
        except (OSError, ValueError):
            pass
        self.run("stop")


def connect(node, mode=1):
    return pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port};"
                          f"QueryMode={mode};RowsPerPage=100", autocommit=True)


def fetch_some(cursor, count):
    for _ in range(count):
        if cursor.fetchone() is None:
            return False
    return True


def times_out_while_frozen(node, cursor, text, what):
    """The text run (and fetched) while the node is frozen fails with HYT00."""
    node.signal(signal.SIGSTOP)
    try:
        cursor.execute(text)
        cursor.fetchall()
        failures.append(f"a frozen node answered, {what}")
    except pyodbc.Error as error:
        check(state_of(error) == "HYT00", f"frozen node, {what}: {error.args}")
    finally:
        node.signal(signal.SIGCONT)


def frozen_node_times_out(node, mode):
    connection = connect(node, mode)
    connection.timeout = 2
    cursor = connection.cursor()
    cursor.execute("SELECT id FROM quarn_paging.items")
    check(len(cursor.fetchall()) == 20000, "the paging fixture before the freeze")
    times_out_while_frozen(node, cursor, "SELECT id FROM quarn_paging.items", f"mode {mode}")
    # The connection goes on once the node is back.
    cursor.execute("SELECT COUNT(*) FROM quarn_paging.items")
    check(cursor.fetchone()[0] == 20000, f"the count after the freeze, mode {mode}")
    connection.close()


class OdbcStatement:
    """A statement straight through libodbc on the node, in a query mode
    and with a query time-out: for what pyodbc does not show (a statement
    prepared without markers, every diagnostic record)."""

    def __init__(self, node, mode, timeout):
        self.odbc = odbc = ctypes.CDLL("libodbc.so.2")
        self.env, self.dbc, self.stmt = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
        odbc.SQLAllocHandle(1, None, ctypes.byref(self.env))
        odbc.SQLSetEnvAttr(self.env, 200, ctypes.c_void_p(3), 0)  # SQL_ATTR_ODBC_VERSION
        odbc.SQLAllocHandle(2, self.env, ctypes.byref(self.dbc))
        text = (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port};"
                f"QueryMode={mode}").encode()
        odbc.SQLDriverConnect(self.dbc, None, text, len(text), None, 0, None, 0)
        odbc.SQLAllocHandle(3, self.dbc, ctypes.byref(self.stmt))
        odbc.SQLSetStmtAttr(self.stmt, 0, ctypes.c_void_p(timeout), 0)  # SQL_ATTR_QUERY_TIMEOUT

    def prepare(self, text):
        return self.odbc.SQLPrepare(self.stmt, text.encode(), len(text.encode()))

    def execute(self):
        return self.odbc.SQLExecute(self.stmt)

    def execute_direct(self, text):
        return self.odbc.SQLExecDirect(self.stmt, text.encode(), len(text.encode()))

    def fetch_all(self):
        rows = 0
        while self.odbc.SQLFetch(self.stmt) in (0, 1):
            rows += 1
        self.odbc.SQLCloseCursor(self.stmt)
        return rows

    def records(self):
        """The statement's diagnostic records: (state, message)."""
        records = []
        state, native = ctypes.create_string_buffer(6), ctypes.c_int()
        message, length = ctypes.create_string_buffer(1024), ctypes.c_short()
        while self.odbc.SQLGetDiagRec(3, self.stmt, len(records) + 1, state, ctypes.byref(native), message, 1024,
                                      ctypes.byref(length)) in (0, 1):
            records.append((state.value.decode(), message.value.decode()))
        return records

    def close(self):
        self.odbc.SQLFreeHandle(3, self.stmt)
        self.odbc.SQLDisconnect(self.dbc)
        self.odbc.SQLFreeHandle(2, self.dbc)
        self.odbc.SQLFreeHandle(1, self.env)


def frozen_node_read_fails_at_execute(node, mode):
    """A read prepared and executed before the freeze and executed again
    while the node is frozen fails with HYT00 in SQLExecute, not at its
    first fetch (which an application that reads until the end took for an
    empty result).  Through libodbc: pyodbc prepares only texts with
    markers, which CQL mode does not take."""
    statement = OdbcStatement(node, mode, 2)
    check(statement.prepare("SELECT id FROM quarn_paging.items WHERE id = 7") == 0 and statement.execute() == 0,
          f"the prepared read before the freeze, mode {mode}")
    rows = statement.fetch_all()
    check(rows == 1, f"the prepared read's rows before the freeze, mode {mode}: {rows}")
    node.signal(signal.SIGSTOP)
    try:
        rc = statement.execute()
        records = statement.records()
    finally:
        node.signal(signal.SIGCONT)
    check(rc == -1 and records[:1] and records[0][0] == "HYT00",
          f"SQLExecute of a prepared read on a frozen node, mode {mode}: {rc} {records}")
    statement.close()


def frozen_node_long_updates_time_out(node):
    """CQL UPDATEs of 100,000 characters on a frozen node, in modes 1 and 2
    (the engine refuses their CQL syntax): each ends with HYT00 within the
    query time-out, a counter update with the note that its outcome is not
    known, and the process lives (the driver reads a failed text to tell a
    counter update, once by a recursion over the text that ended the
    process)."""
    filler = "x" * 100000
    texts = [("update", f"UPDATE {WRITES} USING TIMESTAMP 5 SET v = '{filler}' WHERE id = 90001", False),
             ("counter update", f"UPDATE {COUNTS} SET hits = hits + 1 WHERE k = 90001 IF EXISTS /* {filler} */", True)]
    for mode in (1, 2):
        statement = OdbcStatement(node, mode, 2)
        node.signal(signal.SIGSTOP)
        try:
            outcomes = [(what, counter, statement.execute_direct(text), statement.records())
                        for what, text, counter in texts]
        finally:
            node.signal(signal.SIGCONT)
        for what, counter, rc, records in outcomes:
            check(rc == -1 and records[:1] and records[0][0] == "HYT00",
                  f"a long {what} on a frozen node, mode {mode}: {rc} {records[:1]}")
            noted = any("may or may not have been applied" in m for _, m in records[1:])
            check(noted == counter, f"the note of a long {what}'s outcome, mode {mode}: {records}")
        statement.close()


def cancel_ends_waiting_fetch(node, mode):
    connection = connect(node, mode)
    cursor = connection.cursor()
    cursor.execute("SELECT id FROM quarn_paging.items")
    fetch_some(cursor, 150)
    # At most the rest of this page and the next one are at hand: the fetch
    # soon waits for a page that the frozen node does not send.
    node.signal(signal.SIGSTOP)
    canceller = threading.Timer(1.5, cursor.cancel)
    canceller.start()
    try:
        fetched = 150
        while cursor.fetchone() is not None:
            fetched += 1
        failures.append(f"the fetch ended without the cancel after {fetched} rows, mode {mode}")
    except pyodbc.Error as error:
        check(state_of(error) == "HY008", f"cancel, mode {mode}: {error.args}")
    finally:
        canceller.join()
        node.signal(signal.SIGCONT)
    cursor.close()
    cursor = connection.cursor()
    cursor.execute("SELECT COUNT(*) FROM quarn_paging.items")
    check(cursor.fetchone()[0] == 20000, f"the statement after the cancel, mode {mode}")
    connection.close()


def frozen_node_fallback_times_out(node):
    """In the default mode a text the engine refuses (here CQL's token())
    goes to the node as CQL; a frozen node never judges it, so its time-out
    is the statement's first record, not the engine's refusal."""
    connection = connect(node, 2)
    connection.timeout = 2
    cursor = connection.cursor()
    text = "SELECT id FROM quarn_paging.items WHERE token(id) > 0 LIMIT 1"
    check(len(cursor.execute(text).fetchall()) == 1, "CQL in mode 2 before the freeze")
    times_out_while_frozen(node, cursor, text, "mode 2 fallback")
    connection.close()


def stopped_node_fails_fetch(node):
    connection = connect(node)
    cursor = connection.cursor()
    cursor.execute("SELECT id FROM quarn_paging.items")
    fetch_some(cursor, 150)
    node.signal(signal.SIGKILL)
    try:
        while cursor.fetchone() is not None:
            pass
        failures.append("the fetch ended without an error after the node was stopped")
    except pyodbc.Error as error:
        check(state_of(error) == "08S01", f"stopped node: {error.args}")
    # The cursor's rows are not all there: the next fetch says so again.
    try:
        row = cursor.fetchone()
        failures.append(f"a fetch after the stopped node's failure answered {row}")
    except pyodbc.Error as error:
        check(state_of(error) == "08S01", f"the fetch after the stopped node's failure: {error.args}")
    connection.close()


WRITES = "quarn_paging.fault_writes"
INSERT = f"INSERT INTO {WRITES} (id, v) VALUES (?, ?)"
COUNTS = "quarn_paging.fault_counts"


def state_and_seconds(action):
    """Runs a statement that must fail: its SQLSTATE and how long it took."""
    start = time.monotonic()
    try:
        action()
    except pyodbc.Error as error:
        return state_of(error), time.monotonic() - start, error.args
    return None, time.monotonic() - start, ()


def frozen_node_write_ends(node):
    connection = connect(node, 0)
    connection.timeout = 3
    cursor = connection.cursor()
    cursor.execute(INSERT, 1, "before the freeze")
    node.signal(signal.SIGSTOP)
    try:
        state, seconds, args = state_and_seconds(lambda: cursor.execute(INSERT, 2, "frozen"))
        check(state == "HYT00", f"INSERT on a frozen node with a 3 s timeout: {state} {args}")
        check(seconds < 6, f"INSERT on a frozen node with a 3 s timeout took {seconds:.1f} s")
        # Without a query timeout, SQLCancel from another thread ends it.
        connection.timeout = 0
        canceller = threading.Timer(1.5, cursor.cancel)
        canceller.start()
        state, seconds, args = state_and_seconds(lambda: cursor.execute(INSERT, 3, "cancelled"))
        canceller.join()
        check(state == "HY008", f"cancelled INSERT on a frozen node: {state} {args}")
        check(seconds < 5, f"cancelled INSERT on a frozen node took {seconds:.1f} s")
    finally:
        node.signal(signal.SIGCONT)
    cursor.execute(INSERT, 4, "after the freeze")
    cursor.execute(f"SELECT v FROM {WRITES} WHERE id = 4")
    check([tuple(r) for r in cursor.fetchall()] == [("after the freeze",)], "the INSERT after the freeze")
    connection.close()


def frozen_node_counter_update_unknown(node):
    """A counter update the frozen node may have taken times out with HYT00
    and says that its outcome is not known; it is not sent again, so the
    counter has grown by that update at most once when the node is back (the
    node's files, so its counter, stay from run to run).  Through libodbc:
    the statement prepared once, so that the second execution's update
    itself (not its preparation on the node) is what meets the freeze."""
    reader = connect(node, 1)
    cursor = reader.cursor()

    def hits():
        cursor.execute(f"SELECT hits FROM {COUNTS} WHERE k = 1")
        row = cursor.fetchone()
        return 0 if row is None else row[0]

    before = hits()
    statement = OdbcStatement(node, 2, 3)
    check(statement.prepare(f"UPDATE {COUNTS} SET hits = hits + 1 WHERE k = 1") == 0 and statement.execute() == 0,
          "the counter update before the freeze")
    node.signal(signal.SIGSTOP)
    try:
        check(statement.execute() == -1, "a counter update on a frozen node ran")
        records = statement.records()
    finally:
        node.signal(signal.SIGCONT)
    check(len(records) > 1 and records[0][0] == "HYT00" and "may or may not have been applied" in records[1][1],
          f"a counter update on a frozen node: {records}")
    statement.close()
    time.sleep(1)
    grown = hits() - before
    check(grown in (1, 2), f"the counter grew by {grown} with one update before the freeze and one during it")
    reader.close()


def stopped_node_fails_writes(node, connections):
    """Connections made before the node was stopped: an engine INSERT and the
    first engine SELECT give 08S01, CQL too."""
    writer, reader, cql = (c.cursor() for c in connections)
    state, seconds, args = state_and_seconds(lambda: writer.execute(INSERT, 10, "stopped"))
    check(state == "08S01", f"INSERT on a stopped node: {state} {args}")
    state, _, args = state_and_seconds(lambda: reader.execute(f"SELECT COUNT(*) FROM {WRITES}").fetchall())
    check(state == "08S01", f"SELECT (mode 0) on a stopped node: {state} {args}")
    state, _, args = state_and_seconds(lambda: cql.execute(f"SELECT id FROM {WRITES}").fetchall())
    check(state == "08S01", f"SELECT (mode 1) on a stopped node: {state} {args}")


def back_node_answers_old_connections(connections):
    """The first statement of each connection runs once the node is back."""
    writer, reader, cql = (c.cursor() for c in connections)
    start = time.monotonic()
    try:
        writer.execute(INSERT, 11, "back")
        reader.execute(f"SELECT v FROM {WRITES} WHERE id = 11")
        check([tuple(r) for r in reader.fetchall()] == [("back",)], "the INSERT after the restart")
        # Only the row written since the restart is sure to be there: the
        # node was killed, and its commit log syncs every few seconds only.
        cql.execute(f"SELECT v FROM {WRITES} WHERE id = 11")
        check([tuple(r) for r in cql.fetchall()] == [("back",)], "the CQL read after the restart")
    except pyodbc.Error as error:
        failures.append(f"a connection made before the restart failed after it: {error.args}")
    check(time.monotonic() - start < 5, f"the first statements after the restart took {time.monotonic() - start:.1f} s")
    for connection in connections:
        connection.close()


def failed_fetches_repeat(node, program):
    """The C program freezes the node under cursors of its own in modes 0,
    1 and 2 and checks that a fetch after a failed fetch fails alike."""
    text = f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port}"
    frozen_nodes.check_reaches(node.pid(), node.port)
    run = subprocess.run([program, text, str(node.pid())], capture_output=True, text=True, timeout=300)
    check(run.returncode == 0, f"failed fetches (exit {run.returncode}): {run.stderr.strip()}")


def main(root, folder, fetch_program=None):
    node = OwnNode(root, folder)
    node.run("start")
    try:
        node.run("load", "quarn_paging")
        setup = connect(node)
        setup.cursor().execute(f"CREATE TABLE IF NOT EXISTS {WRITES} (id int PRIMARY KEY, v text)")
        setup.cursor().execute(f"CREATE TABLE IF NOT EXISTS {COUNTS} (k int PRIMARY KEY, hits counter)")
        setup.close()
        # CQL mode, then the engine's own reads of a table (SQL mode).
        for mode in (1, 0):
            frozen_node_times_out(node, mode)
            cancel_ends_waiting_fetch(node, mode)
        for mode in (0, 1, 2):
            frozen_node_read_fails_at_execute(node, mode)
        frozen_node_long_updates_time_out(node)
        frozen_node_fallback_times_out(node)
        if fetch_program:
            failed_fetches_repeat(node, fetch_program)
        frozen_node_write_ends(node)
        frozen_node_counter_update_unknown(node)
        # Connections that have run a statement before the node goes away.
        kept = [connect(node, 0), connect(node, 0), connect(node, 1)]
        kept[1].cursor().execute(f"SELECT COUNT(*) FROM {WRITES}").fetchall()
        stopped_node_fails_fetch(node)
        stopped_node_fails_writes(node, kept)
        node.run("start")
        back_node_answers_old_connections(kept)
    finally:
        node.stop()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
