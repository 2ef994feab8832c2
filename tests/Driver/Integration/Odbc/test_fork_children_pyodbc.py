"""Children of multiprocessing's fork through pyodbc beside busy threads:
threads of the parent connect (with the DSN and with a DRIVER= string),
query and close in a loop, prepare statements with parameters, and read a
result value by value (pyodbc reads each with SQLGetData) on one cursor,
while the main thread starts 300 children with the 'fork' start method.
pyodbc keeps one environment a process, so each child connects through the
environment its parent made, reads a table of a known number of rows,
closes the cursor and connection it inherited from the reading thread (as
a child that collects its parent's objects at its exit does) and ends.  A
child must not wait on a lock of the driver's that a thread of the parent
held at the fork, nor on a statement a parent thread was inside; each one
is bounded by a generous time-out only to end a hang, and counted.  A child
that waits on a lock in unixODBC's own memory (unixODBC locks around its
connects and handle lists, and calls the driver under some of them;
libodbcinst locks its profile reader) is counted apart: that lock is
unixODBC's.

Then a child that uses its parent's connection, as a prefork worker that
kept the master's handle does: every call on it that needs its session
(catalog functions, a prepare, an execution of a statement the parent
prepared) fails with the one plain record that says so first, while
SQLGetInfo and the frees answer; and the child holds none of that
connection's sockets, so the parent's close ends them on the node while
the child lives."""
import multiprocessing
import os
import select
import signal
import sys
import threading
import time
import warnings

import pyodbc

CONNECTION = "DSN=QuarnCassDSN"
QUERY = "SELECT sku, name FROM quarn_demo.products"
PREPARED = "SELECT sku, name FROM quarn_demo.products WHERE sku = ?"
ROWS = 6
CHILDREN = 300
IN_FLIGHT = 6
CHILD_SECONDS = 60
# A child still inside a lock of unixODBC's this long is counted apart at
# once (it only decides which count, never whether the test passes).
UNIXODBC_SECONDS = 10
QUERIES_A_CONNECTION = 10


def rows_read():
    connection = pyodbc.connect(CONNECTION, autocommit=True)
    try:
        return len(connection.cursor().execute(QUERY).fetchall())
    finally:
        connection.close()


def driver_string():
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port}"


# The reading thread's connection and cursor, which every child inherits.
READER = {}


def child():
    read = rows_read()
    # Freed as a child's exit frees what it inherited: the statement that a
    # parent thread was reading answers at once, whether it was inside a
    # value read then or not.
    for inherited in (READER["cursor"], READER["connection"]):
        try:
            inherited.close()
        except pyodbc.Error:
            pass
    sys.exit(0 if read == ROWS else 3)


def repeat(name, step, stop, calls, failures):
    """Runs step until stop is set, counting each round; a round that reads
    the wrong number of rows or fails ends it."""
    try:
        while not stop.is_set():
            if not step():
                failures.append(f"{name} read the wrong number of rows")
                return
            calls.append(1)
    except pyodbc.Error as error:
        failures.append(f"{name} failed: {error.args}")


def connects(connection_string):
    """A round: connects, runs a few queries, closes."""
    def step():
        connection = pyodbc.connect(connection_string, autocommit=True)
        try:
            return all(len(connection.cursor().execute(QUERY).fetchall()) == ROWS
                       for _ in range(QUERIES_A_CONNECTION))
        finally:
            connection.close()
    return step


def prepares():
    """A round: prepares a statement with a parameter on a new cursor."""
    connection = pyodbc.connect(CONNECTION, autocommit=True)
    return lambda: connection.cursor().execute(PREPARED, "no-such-sku").fetchall() == []


def reads():
    """A round: reads the table on the one cursor every child inherits, value by value."""
    return lambda: len(READER["cursor"].execute(QUERY).fetchall()) == ROWS


def unixodbc_ranges(pid):
    """The address ranges of unixODBC's libraries (libodbc, libodbcinst) in
    the process: their mappings, and the anonymous one right after each
    (its zeroed static data)."""
    ranges = []
    previous = None
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            fields = line.split()
            start, end = (int(x, 16) for x in fields[0].split("-"))
            path = fields[5] if len(fields) > 5 else ""
            library = next((name for name in ("libodbcinst", "libodbc") if f"/{name}.so" in path), None)
            if library:
                ranges.append((start, end, library))
                previous = library
            elif previous and not path:
                ranges.append((start, end, previous))
                previous = None
            else:
                previous = None
    return ranges


def waits_on_unixodbc(pid):
    """The unixODBC library (libodbc, libodbcinst) in whose own memory lies
    the futex word the process waits on, else None: a lock of unixODBC's
    that a parent thread held at the fork, which the driver cannot free.
    libodbcinst's profile reader is one, which the driver manager takes
    for its own reads of the files; the driver's reads hold a lock of the
    driver's that a fork waits for, so that none of them goes into a fork.
    Read from /proc/<pid>/syscall (the call's number and arguments)."""
    try:
        with open(f"/proc/{pid}/syscall") as call:
            fields = call.read().split()
        if not fields or fields[0] != "202":  # futex
            return None
        word = int(fields[1], 16)
        return next((library for start, end, library in unixodbc_ranges(pid) if start <= word < end), None)
    except (OSError, ValueError):
        return None


PORT = int(os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042"))
TCP_ESTABLISHED = "01"
KEYED_QUERY = "SELECT sku, name FROM quarn_demo.products WHERE sku = ?"
SKU = "MUG-01"
OTHER_PROCESS = "The connection's session was made in another process (before a fork)"


def node_sockets():
    """The TCP sockets to or from the node's native port: (inode, local
    port, remote port, the node's side, state) each."""
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table, encoding="ascii") as f:
                next(f)
                for line in f:
                    fields = line.split()
                    local = int(fields[1].rsplit(":", 1)[1], 16)
                    remote = int(fields[2].rsplit(":", 1)[1], 16)
                    if PORT in (local, remote):
                        found.append((int(fields[9]), local, remote, local == PORT, fields[3]))
        except OSError:
            pass
    return found


def socket_inodes(pid):
    """The inodes of the sockets process pid has a descriptor of."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            link = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if link.startswith("socket:["):
            inodes.add(int(link[8:-1]))
    return inodes


def client_ports(pid):
    """The local ports of the established connections to the node that
    process pid holds."""
    inodes = socket_inodes(pid)
    return {local for inode, local, _, node_side, state in node_sockets()
            if inode in inodes and not node_side and state == TCP_ESTABLISHED}


def refusal_of(call):
    """None when call failed with the plain record first, else what it did."""
    try:
        outcome = call()
    except pyodbc.Error as error:
        if len(error.args) == 2 and error.args[0] == "08S01" and OTHER_PROCESS in error.args[1].split("; ")[0]:
            return None
        return f"failed otherwise: {error.args}"
    return f"answered {outcome!r:.100}"


def inherited_child(connection, cursor, paged, report):
    """In the child: the parent's connection and its cursor, which executed
    KEYED_QUERY before the fork, and a cursor of another connection of the
    parent's whose next page was being read ahead at the fork.  Writes one
    line of what went wrong (empty: all held) to report."""
    problems = []
    fresh = connection.cursor()
    calls = [
        ("SQLTables", lambda: fresh.tables(table="products", schema="quarn_demo").fetchall()),
        ("SQLColumns", lambda: fresh.columns(table="products", schema="quarn_demo").fetchall()),
        ("SQLPrimaryKeys", lambda: fresh.primaryKeys("products", schema="quarn_demo").fetchall()),
        ("SQLStatistics", lambda: fresh.statistics("products", schema="quarn_demo").fetchall()),
        ("SQLGetTypeInfo", lambda: fresh.getTypeInfo().fetchall()),
        ("SQLExecDirect", lambda: fresh.execute(QUERY).fetchall()),
        ("SQLPrepare", lambda: fresh.execute(KEYED_QUERY, SKU).fetchall()),
        # The text the cursor ran last: pyodbc executes its prepared statement again.
        ("SQLExecute of the parent's statement", lambda: cursor.execute(KEYED_QUERY, SKU).fetchall()),
        # A future the parent's runtime would have ended, never set in the child.
        ("SQLFetch of a page read ahead before the fork", paged.fetchall),
    ]
    for name, call in calls:
        refusal = refusal_of(call)
        if refusal is not None:
            problems.append(f"{name} {refusal}")
    try:
        if not connection.getinfo(pyodbc.SQL_DBMS_NAME):
            problems.append("SQLGetInfo answered nothing")
        fresh.close()
        cursor.close()
        connection.close()
        paged.connection.close()
    except pyodbc.Error as error:
        problems.append(f"SQLGetInfo or a free failed: {error.args}")
    os.write(report, ("; ".join(problems) + "\n").encode())
    os.close(report)


def inherited_connection():
    """The parent connects and runs a query, forks, and closes its
    connection while the child lives: the child's calls on the connection
    are refused plainly, and the connection's sockets end on the node.
    Returns the failures."""
    # Connections the parent already holds (the busy threads' reader, kept
    # open for the children before) are not this connection's.
    others = client_ports(os.getpid())
    connection = pyodbc.connect(CONNECTION, autocommit=True)
    cursor = connection.cursor()
    if len(cursor.execute(QUERY).fetchall()) != ROWS or len(cursor.execute(KEYED_QUERY, SKU).fetchall()) != 1:
        return ["the parent does not read its rows"]
    # CQL read two rows a page: the first page is read, the next asked for.
    paged_connection = pyodbc.connect(CONNECTION + ";QueryMode=1;RowsPerPage=2", autocommit=True)
    paged = paged_connection.cursor().execute(QUERY)
    if paged.fetchone() is None:
        return ["the parent does not read its first page"]
    before_fork = client_ports(os.getpid()) - others
    report_read, report_write = os.pipe()
    hold_read, hold_write = os.pipe()
    sys.stdout.flush()
    pid = os.fork()
    if pid == 0:
        os.close(report_read)
        os.close(hold_write)
        try:
            inherited_child(connection, cursor, paged, report_write)
        finally:
            # Lives until the parent has looked at its sockets.
            os.read(hold_read, 1)
            os._exit(0)
    os.close(report_write)
    os.close(hold_read)
    failures = []
    reported = False
    try:
        ready, _, _ = select.select([report_read], [], [], CHILD_SECONDS)
        if not ready:
            return ["the child using its parent's connection hung"]
        reported = True
        line = os.read(report_read, 65536).decode().strip()
        if line:
            failures.append(f"the child on its parent's connection: {line}")
        held = socket_inodes(pid)
        kept = [inode for inode, _, _, node_side, _ in node_sockets() if inode in held and not node_side]
        if kept:
            failures.append(f"the child holds {len(kept)} of its parent's sockets to the node")
        cursor.close()
        connection.close()
        paged_connection.close()
        # The node's side of each of the parent's connections closes once
        # the parent's close reached it (a copy in the child would keep it).
        ended = False
        deadline = time.monotonic() + CHILD_SECONDS
        while not ended and time.monotonic() < deadline:
            ended = not any(node_side and remote in before_fork for _, _, remote, node_side, _ in node_sockets())
            if not ended:
                time.sleep(0.05)
        if not before_fork:
            failures.append("the parent's connection had no socket to the node")
        elif not ended:
            failures.append(f"the node kept {len(before_fork)} connections after the parent's close")
        print(f"the parent's {len(before_fork)} sockets to the node: the child held {len(kept)}, "
              f"{'ended' if ended else 'kept'} on the node after the parent's close")
    finally:
        if not reported:
            os.kill(pid, signal.SIGKILL)
        os.close(hold_write)
        os.close(report_read)
        _, status = os.waitpid(pid, 0)
        if status != 0:
            failures.append(f"the child using its parent's connection ended with status {status}")
    return failures


def main():
    try:
        if rows_read() != ROWS:
            print(f"the parent does not read {ROWS} rows")
            return 1
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node ({error.args})")
        return 77
    # Forking a threaded process is what this test is about.
    warnings.simplefilter("ignore", DeprecationWarning)
    context = multiprocessing.get_context("fork")
    stop = threading.Event()
    calls = []
    failures = []
    READER["connection"] = pyodbc.connect(CONNECTION, autocommit=True)
    READER["cursor"] = READER["connection"].cursor()
    work = [("a thread connecting with the DSN", connects(CONNECTION)),
            ("a thread connecting with a DRIVER= string", connects(driver_string())),
            ("the preparing thread", prepares()),
            ("the reading thread", reads())]
    threads = [threading.Thread(target=repeat, args=(name, step, stop, calls, failures)) for name, step in work]
    for thread in threads:
        thread.start()
    hung = 0
    unixodbc = 0
    failed = 0
    running = []
    started = 0
    while (started < CHILDREN and not hung) or running:
        # No more children once one hung: the test has failed, and a driver
        # that hangs them all would outlast the test's bound.
        while started < CHILDREN and len(running) < IN_FLIGHT and not hung:
            process = context.Process(target=child)
            process.start()
            running.append((process, time.monotonic()))
            started += 1
            time.sleep(0.02)
        still = []
        for process, since in running:
            running_for = time.monotonic() - since
            library = None
            if process.exitcode is None and running_for > UNIXODBC_SECONDS:
                library = waits_on_unixodbc(process.pid)
            if library:
                process.kill()
                process.join()
                print(f"child {process.pid} waited on a lock of unixODBC's ({library})")
                unixodbc += 1
            elif process.exitcode is None and running_for > CHILD_SECONDS:
                process.kill()
                process.join()
                print(f"child {process.pid} hung")
                hung += 1
            elif process.exitcode is None:
                still.append((process, since))
            elif process.exitcode != 0:
                print(f"child {process.pid} ended with {process.exitcode}")
                failed += 1
        running = still
        time.sleep(0.005)
    stop.set()
    for thread in threads:
        thread.join()
    for failure in failures:
        print(failure)
    print(f"{started} children: {hung} hung, {unixodbc} waited on unixODBC's own locks, {failed} failed; "
          f"the busy threads made {len(calls)} rounds")
    inherited = inherited_connection()
    for failure in inherited:
        print(failure)
    return 0 if hung == 0 and failed == 0 and not failures and calls and not inherited else 1


if __name__ == "__main__":
    sys.exit(main())
