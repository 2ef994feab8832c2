"""Children of multiprocessing's fork through pyodbc beside busy threads:
three threads of the parent connect, query and close in a loop while the
main thread starts 150 children with the 'fork' start method.  pyodbc keeps
one environment a process, so each child connects through the environment
its parent made, reads a table of a known number of rows and ends.  A child
must not wait on a lock that a thread of the parent held at the fork; each
one is bounded by a generous time-out only to end a hang, and counted."""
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


def rows_read():
    connection = pyodbc.connect(CONNECTION, autocommit=True)
    try:
        return len(connection.cursor().execute(QUERY).fetchall())
    finally:
        connection.close()


def child():
    sys.exit(0 if rows_read() == ROWS else 3)


def busy(stop, calls, failures):
    try:
        while not stop.is_set():
            if rows_read() != ROWS:
                failures.append("a busy thread read the wrong number of rows")
                return
            calls.append(1)
    except pyodbc.Error as error:
        failures.append(f"a busy thread failed: {error.args}")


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
            if process.exitcode is None and time.monotonic() - since > CHILD_SECONDS:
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
    print(f"{CHILDREN} children: {hung} hung, {failed} failed; the busy threads made {len(calls)} queries")
    return 0 if hung == 0 and failed == 0 and not failures and calls else 1


if __name__ == "__main__":
    sys.exit(main())
