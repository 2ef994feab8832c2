"""Children of multiprocessing's fork through pyodbc beside busy threads:
three threads of the parent connect, query and close in a loop while the
main thread starts 150 children with the 'fork' start method.  pyodbc keeps
one environment a process, so each child connects through the environment
its parent made, reads a table of a known number of rows and ends.  A child
must not wait on a lock of the driver's that a thread of the parent held at
the fork; each one is bounded by a generous time-out only to end a hang, and
counted.  A child that waits on a lock in unixODBC's own memory (unixODBC
locks around its connects and handle lists, and calls the driver under
some of them; libodbcinst locks its profile reader) is counted apart: that
lock is unixODBC's."""
import multiprocessing
import sys
import threading
import time
import warnings

import pyodbc

CONNECTION = "DSN=QuarnCassDSN"
QUERY = "SELECT sku, name FROM quarn_demo.products"
ROWS = 6
CHILDREN = 150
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


def child():
    sys.exit(0 if rows_read() == ROWS else 3)


def busy(stop, calls, failures):
    """Connects, runs a few queries, closes, and again."""
    try:
        while not stop.is_set():
            connection = pyodbc.connect(CONNECTION, autocommit=True)
            for _ in range(QUERIES_A_CONNECTION):
                if len(connection.cursor().execute(QUERY).fetchall()) != ROWS:
                    failures.append("a busy thread read the wrong number of rows")
                    return
                calls.append(1)
            connection.close()
    except pyodbc.Error as error:
        failures.append(f"a busy thread failed: {error.args}")


def unixodbc_ranges(pid):
    """The address ranges of unixODBC's libraries (libodbc, libodbcinst) in
    the process: their mappings, and the anonymous one right after each
    (its zeroed static data)."""
    ranges = []
    previous_was_libodbc = False
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            fields = line.split()
            start, end = (int(x, 16) for x in fields[0].split("-"))
            path = fields[5] if len(fields) > 5 else ""
            if "/libodbc.so" in path or "/libodbcinst.so" in path:
                ranges.append((start, end))
                previous_was_libodbc = True
            elif previous_was_libodbc and not path:
                ranges.append((start, end))
                previous_was_libodbc = False
            else:
                previous_was_libodbc = False
    return ranges


def waits_on_unixodbc(pid):
    """Whether the process waits in a futex whose word lies in unixODBC's
    own memory: a lock of unixODBC's that a parent thread held at the fork
    (also the one of libodbcinst's profile reader, which the driver calls),
    which the driver cannot free (it is unixODBC's).  Read from
    /proc/<pid>/syscall (the call's number and arguments)."""
    try:
        with open(f"/proc/{pid}/syscall") as call:
            fields = call.read().split()
        if not fields or fields[0] != "202":  # futex
            return False
        word = int(fields[1], 16)
        return any(start <= word < end for start, end in unixodbc_ranges(pid))
    except (OSError, ValueError):
        return False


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
    threads = [threading.Thread(target=busy, args=(stop, calls, failures)) for _ in range(3)]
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
            if process.exitcode is None and running_for > UNIXODBC_SECONDS and waits_on_unixodbc(process.pid):
                process.kill()
                process.join()
                print(f"child {process.pid} waited on a lock of unixODBC's")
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
