"""A program whose main thread ends with pthread_exit after its work, every
handle freed, ends: the driver's threads and the client library's end when
the last environment is freed (and start again with the next one).  The
program (pthread_exit_program.c) runs with the driver loaded directly and
through libodbc, its work in main and in a thread main joined; each run
is given a generous bound only to end a hang, and a hung one is killed and
named with its threads.

Arguments: the program, the driver."""
import os
import subprocess
import sys
import time

HANG_SECONDS = 20


def driver_string():
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port}"


def threads_of(pid):
    names = []
    for task in sorted(os.listdir(f"/proc/{pid}/task")):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                names.append(comm.read().strip())
        except OSError:
            pass
    return names


def main():
    program, driver = sys.argv[1], sys.argv[2]
    failures = []
    skipped = 0
    for library in (driver, "libodbc.so.2"):
        for shape in ("main", "thread"):
            what = f"{shape}, {'direct' if library == driver else 'libodbc'}"
            started = time.monotonic()
            child = subprocess.Popen([program, library, driver_string(), shape], stdout=subprocess.PIPE, text=True)
            try:
                out, _ = child.communicate(timeout=HANG_SECONDS)
            except subprocess.TimeoutExpired:
                names = threads_of(child.pid)
                child.kill()
                out, _ = child.communicate()
                failures.append(f"{what}: pid {child.pid} still ran after {HANG_SECONDS} s with the threads {names}")
                continue
            took = time.monotonic() - started
            print(f"{what}: {out.strip()}; ended with {child.returncode} after {took:.2f} s")
            if child.returncode == 77:
                skipped += 1
            elif child.returncode != 0:
                failures.append(f"{what}: ended with {child.returncode}")
    for failure in failures:
        print("FAIL:", failure)
    if skipped and not failures:
        return 77
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
