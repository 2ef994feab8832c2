"""Equality joins of the spill fixture's two tables (quarn_spill) as hash
joins, end to end through pyodbc and unixODBC under a 16 MiB memory budget,
in SQL mode plain and in SQL with CQL fallback encrypted (QueryMode=0 and 2,
EncryptSwapFile=0 and 1):

- inner, left, right and full outer joins on a.j = b.j (keys on one side
  only, NULL keys on both) give the row counts and checksums worked out from
  CQL-mode reads of the two tables; the join's partitions go to swap files
  while it runs, and none are left once the cursor is closed;
- a million pairs of one key (1,000 rows of it on each side) and a join
  followed by GROUP BY and ORDER BY give the answers worked out the same way;
- the peak resident size over the whole tables is within 1.5 times that
  over a quarter of them;
- SQLCancel while the join runs ends it with HY008 and leaves the
  connection usable; a query time-out shorter than the join ends it with
  HYT00 (1026) within half a second of the time-out, its swap files gone.

Each setting runs in a process of its own (the driver reads its driver-wide
settings when it is loaded). QUARN_TEST_SPILL_KEYSPACE=quarn_spill_1m runs the
same over the 1,000,000-row tables."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hash_join_common as hj  # noqa: E402
import spill_common as sc  # noqa: E402

# name -> (EncryptSwapFile, QueryMode)
WORKERS = {"plain": (0, 0), "encrypted": (1, 2)}
CANCEL_WAIT_SECONDS = 180
# A query time-out shorter than the spilling join takes: the call ends
# within half a second of it.
JOIN_TIMEOUT = 1


def run_join(in_connection, in_sql, in_swap):
    import pyodbc
    result = {}
    peak_reset = sc.reset_peak_rss()
    start = time.monotonic()
    cursor = in_connection.cursor()
    try:
        cursor.execute(in_sql)
        rows = cursor.fetchmany(2000)
        result["swaps"] = len(sc.swap_files("self", in_swap))
        count = 0
        checksum = 0
        while rows:
            for row in rows:
                count += 1
                checksum += hj.row_checksum(row[0], row[1], row[2], row[3])
            rows = cursor.fetchmany(2000)
        result["count"] = count
        result["checksum"] = checksum
    except pyodbc.Error as error:
        result["error"] = [str(arg) for arg in error.args]
    cursor.close()
    result["after"] = len(sc.swap_files("self", in_swap))
    result["seconds"] = round(time.monotonic() - start, 1)
    result["hwm_kib"] = sc.peak_rss_kib() if peak_reset else None
    return result


def run_all(in_connection, in_sql):
    import pyodbc
    cursor = in_connection.cursor()
    try:
        return [[sc.plain(value) for value in row] for row in cursor.execute(in_sql).fetchall()]
    except pyodbc.Error as error:
        return {"error": [str(arg) for arg in error.args]}
    finally:
        cursor.close()


def run_cancel(in_connection, in_sql, in_swap):
    """cursor.cancel() from this thread once the join, running in another,
    holds a swap file (or after a second).  in_sql aggregates the join, so
    that the whole join runs inside one call and the cancel lands in it: a
    cancel that falls between two fetches of a streamed join finds no call
    running, and unixODBC then takes it for a close of the cursor, so that
    its next SQLFetch fails with the manager's own HY010."""
    import pyodbc
    cursor = in_connection.cursor()
    outcome = {}

    def run():
        try:
            cursor.execute(in_sql).fetchall()
            outcome["state"] = None
        except pyodbc.Error as error:
            outcome["state"] = error.args[0]

    worker = threading.Thread(target=run)
    worker.start()
    deadline = time.monotonic() + 1.0
    while worker.is_alive() and time.monotonic() < deadline and not sc.swap_files("self", in_swap):
        time.sleep(0.01)
    cursor.cancel()
    worker.join(CANCEL_WAIT_SECONDS)
    result = {"state": outcome.get("state", "still running")}
    try:
        result["next"] = [row[0] for row in cursor.execute("SELECT COUNT(*) FROM quarn_demo.customers").fetchall()]
    except pyodbc.Error as error:
        result["next"] = [str(arg) for arg in error.args]
    cursor.close()
    result["after"] = len(sc.swap_files("self", in_swap))
    return result


def run_timeout(in_connection, in_sql, in_swap):
    """The join, aggregated so that it runs inside one call, under a query
    time-out shorter than it takes: how long the call took, and its first
    record."""
    import pyodbc
    # pyodbc gives a cursor the connection's time-out when it makes it.
    in_connection.timeout = JOIN_TIMEOUT
    cursor = in_connection.cursor()
    start = time.monotonic()
    try:
        cursor.execute(in_sql).fetchall()
        result = {"state": None}
    except pyodbc.Error as error:
        result = {"state": error.args[0], "text": error.args[1]}
    result["seconds"] = time.monotonic() - start
    in_connection.timeout = 0
    cursor.close()
    result["after"] = len(sc.swap_files("self", in_swap))
    return result


def worker(in_name, in_folder):
    encrypt, mode = WORKERS[in_name]
    swap = sc.write_settings(in_folder, sc.MEMORY_LIMIT_MIB, encrypt)
    os.environ["XDG_CONFIG_HOME"] = in_folder
    import pyodbc  # after the settings: the driver reads them when it is loaded

    try:
        connection = pyodbc.connect(sc.connection_string(mode, 0), autocommit=True)
    except pyodbc.Error as error:
        print(json.dumps({"skip": str(error)}))
        return
    report = {"quarter": run_join(connection, hj.quarter_sql(), swap)}
    for kind in hj.KINDS:
        report[kind] = run_join(connection, hj.join_sql(kind), swap)
        print(f"{in_name}, mode {mode}, {kind}: {report[kind]}", file=sys.stderr)
    report["skew"] = run_all(connection, hj.SKEW_SQL)
    report["group"] = run_all(connection, hj.GROUP_SQL)
    report["cancel"] = run_cancel(connection, hj.aggregate_sql("full"), swap)
    report["timeout"] = run_timeout(connection, hj.aggregate_sql("full"), swap)
    print(f"{in_name}, mode {mode}, cancel: {report['cancel']}", file=sys.stderr)
    connection.close()
    print(json.dumps(report))


def reference(in_folder):
    """The answers worked out from CQL-mode reads of the two tables."""
    sc.write_settings(in_folder, None, 0)
    os.environ["XDG_CONFIG_HOME"] = in_folder
    import pyodbc
    try:
        connection = pyodbc.connect(sc.connection_string(1, 0), autocommit=True)
        connection.timeout = sc.REQUEST_TIMEOUT
    except pyodbc.Error as error:
        return {"skip": str(error)}
    a, b = hj.read_tables(connection)
    connection.close()
    return hj.expected(a, b)


def check(in_name, in_report, in_want, failures):
    encrypt, mode = WORKERS[in_name]
    where = f"{in_name} (EncryptSwapFile={encrypt}), mode {mode}"
    for kind in hj.KINDS:
        got = in_report[kind]
        what = f"{where}, {kind} join"
        if "error" in got:
            failures.append(f"{what}: {got['error']}")
            continue
        count, checksum, _ = in_want[kind]
        if (got["count"], got["checksum"]) != (count, checksum):
            failures.append(f"{what}: {got['count']} rows of checksum {got['checksum']}, not {count} of {checksum}")
        if not got["swaps"]:
            failures.append(f"{what}: no swap file open while its rows were read")
        if got["after"]:
            failures.append(f"{what}: {got['after']} swap files still open after the cursor closed")
    inner, quarter = in_report["inner"], in_report["quarter"]
    if "error" in quarter:
        failures.append(f"{where}, over a quarter: {quarter['error']}")
    elif inner.get("hwm_kib") is None or quarter.get("hwm_kib") is None:
        print(f"{where}: the peak resident size cannot be reset here; not compared")
    elif inner["hwm_kib"] > sc.RSS_RATIO * quarter["hwm_kib"]:
        failures.append(f"{where}: peak resident size {inner['hwm_kib']} KiB over {sc.ROWS} rows, "
                        f"{quarter['hwm_kib']} KiB over {sc.ROWS // 4}")
    else:
        print(f"{where}: peak resident size {inner['hwm_kib']} KiB over {sc.ROWS} rows, "
              f"{quarter['hwm_kib']} KiB over {sc.ROWS // 4}")
    if [list(in_want["skew"])] != in_report["skew"]:
        failures.append(f"{where}, a skewed key: {in_report['skew']}, not {[list(in_want['skew'])]}")
    if [list(row) for row in in_want["group"]] != in_report["group"]:
        failures.append(f"{where}, GROUP BY and ORDER BY: {str(in_report['group'])[:400]}")
    got = in_report["cancel"]
    if "HY008" != got["state"]:
        failures.append(f"{where}, SQLCancel: the statement ended with {got['state']}, not HY008")
    if [5] != got["next"]:
        failures.append(f"{where}, SQLCancel: the next statement answered {got['next']}")
    if got["after"]:
        failures.append(f"{where}, SQLCancel: {got['after']} swap files still open after the cursor closed")
    got = in_report["timeout"]
    if "HYT00" != got["state"] or "(1026)" not in got.get("text", "") or got["seconds"] > JOIN_TIMEOUT + 0.5:
        failures.append(f"{where}, a {JOIN_TIMEOUT} s query time-out: {got}")
    if got["after"]:
        failures.append(f"{where}, a query time-out: {got['after']} swap files still open after the cursor closed")


def main():
    if len(sys.argv) == 4 and "worker" == sys.argv[1]:
        worker(sys.argv[2], sys.argv[3])
        return 0
    top = tempfile.mkdtemp(prefix="quarn-hash-join-")
    try:
        return compare(top)
    finally:
        shutil.rmtree(top, ignore_errors=True)


def compare(top):
    """The reference, then the workers' reports checked against it."""
    # The reference first, alone: the reads of the whole tables are what a
    # loaded node is slowest at.
    want = reference(os.path.join(top, "reference"))
    if "skip" in want:
        print(f"SKIP: no driver or node: {want['skip']}")
        return sc.SKIP
    folders = {name: os.path.join(top, name) for name in WORKERS}
    processes = {name: subprocess.Popen([sys.executable, os.path.abspath(__file__), "worker", name, folder],
                                        stdout=subprocess.PIPE, text=True)
                 for name, folder in folders.items()}
    reports = {}
    for name, process in processes.items():
        out, _ = process.communicate()
        lines = out.strip().splitlines()
        try:
            reports[name] = json.loads(lines[-1])
        except (IndexError, ValueError):
            print(f"FAIL: the {name} process ended with {process.returncode} and said: {out[-2000:]}")
            return 1
        if "skip" in reports[name]:
            print(f"SKIP: no driver or node: {reports[name]['skip']}")
            return sc.SKIP
    failures = []
    for name in WORKERS:
        check(name, reports[name], want, failures)
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
