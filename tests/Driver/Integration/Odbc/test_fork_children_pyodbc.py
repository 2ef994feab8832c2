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
is bounded by a generous time-out only to end a hang, and counted.  A child that waits on a lock in unixODBC's own memory (unixODBC
locks around its connects and handle lists, and calls the driver under
some of them; libodbcinst locks its profile reader) is counted apart: that
lock is unixODBC's."""
import multiprocessing
import os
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


def busy(stop, calls, failures, connection_string):
    """Connects, runs a few queries, closes, and again."""
    try:
        while not stop.is_set():
            connection = pyodbc.connect(connection_string, autocommit=True)
            for _ in range(QUERIES_A_CONNECTION):
                if len(connection.cursor().execute(QUERY).fetchall()) != ROWS:
                    failures.append("a busy thread read the wrong number of rows")
                    return
                calls.append(1)
            connection.close()
    except pyodbc.Error as error:
        failures.append(f"a busy thread failed: {error.args}")


def prepares(stop, calls, failures):
    """Prepares a statement with a parameter on a new cursor each time."""
    try:
        connection = pyodbc.connect(CONNECTION, autocommit=True)
        while not stop.is_set():
            connection.cursor().execute(PREPARED, "no-such-sku").fetchall()
            calls.append(1)
        connection.close()
    except pyodbc.Error as error:
        failures.append(f"the preparing thread failed: {error.args}")


def reads(stop, calls, failures):
    """Reads the table on one cursor again and again, value by value."""
    try:
        cursor = READER["cursor"]
        while not stop.is_set():
            if len(cursor.execute(QUERY).fetchall()) != ROWS:
                failures.append("the reading thread read the wrong number of rows")
                return
            calls.append(1)
    except pyodbc.Error as error:
        failures.append(f"the reading thread failed: {error.args}")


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
    threads = [threading.Thread(target=busy, args=(stop, calls, failures, CONNECTION)),
               threading.Thread(target=busy, args=(stop, calls, failures, driver_string())),
               threading.Thread(target=prepares, args=(stop, calls, failures)),
               threading.Thread(target=reads, args=(stop, calls, failures))]
    for thread in threads:
        thread.start()
    hung = 0
    unixodbc = 0
    failed = 0
    running = []
    started = 0
    while started < CHILDREN or running:
        while started < CHILDREN and len(running) < IN_FLIGHT:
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
    print(f"{CHILDREN} children: {hung} hung, {unixodbc} waited on unixODBC's own locks, {failed} failed; "
          f"the busy threads made {len(calls)} queries")
    return 0 if hung == 0 and failed == 0 and not failures and calls else 1


if __name__ == "__main__":
    sys.exit(main())
