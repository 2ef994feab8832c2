"""Statements whose intermediate results outgrow a small memory budget, end
to end through pyodbc and unixODBC over the spill fixture (quarn_spill), in
SQL mode and SQL with CQL fallback (QueryMode=0 and 2):

- "group": GROUP BY with one group a row and with 10 groups;
- "sort": ORDER BY a non-key column, SELECT DISTINCT, TOP 10 ... ORDER BY
  and an uncorrelated IN (SELECT ...);
- "count_distinct": COUNT(DISTINCT ...).

Each runs in a process of its own per setting (the driver reads its
driver-wide settings when it is loaded): once with the default budget, the
reference, and with MemoryManagerMemoryLimit=16 with EncryptSwapFile=0 and
=1, each in both modes with EnableCompressSwapFile=0 and =1 between them.
Under the small budget every statement gives the reference's rows; where it
spills, the process holds swap files (unlinked when made, so deleted entries
under /proc/self/fd) when the first row arrives, and none once the cursor is
closed; encrypted, the fixture's text is not in them (and unencrypted and
uncompressed it is, which shows the check reads them); the peak resident
size over the full fixture is within 1.5 times that over a quarter of it;
and SQLCancel (cursor.cancel() from another thread) while the statement
spills ends it with HY008, leaving the connection usable.

The process's rows go to files as they are fetched, never into a list, so
that its resident size is the driver's."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spill_common as sc  # noqa: E402

QUERIES, CANCELLED = sc.QUERIES, sc.CANCELLED
# name -> (MemoryManagerMemoryLimit or None, EncryptSwapFile, [(QueryMode, EnableCompressSwapFile)], cancel)
WORKERS = {
    "reference": (None, 0, [(0, 0)], False),
    "plain": (sc.MEMORY_LIMIT_MIB, 0, [(0, 0), (2, 1)], True),
    "encrypted": (sc.MEMORY_LIMIT_MIB, 1, [(0, 1), (2, 0)], False),
}
CANCEL_WAIT_SECONDS = 180


def fetch_to_file(in_cursor, in_first, in_path):
    count = 0
    with open(in_path, "w") as out:
        row = in_first
        while row is not None:
            out.write(json.dumps([sc.plain(value) for value in row]) + "\n")
            count += 1
            rows = in_cursor.fetchmany(2000)
            for more in rows[:-1]:
                out.write(json.dumps([sc.plain(value) for value in more]) + "\n")
                count += 1
            row = rows[-1] if rows else None
    return count


def run_query(in_connection, in_sql, in_path, in_swap, in_spills):
    import pyodbc
    result = {}
    peak_reset = sc.reset_peak_rss()
    start = time.monotonic()
    cursor = in_connection.cursor()
    try:
        cursor.execute(in_sql)
        first = cursor.fetchone()
        held = sc.swap_files("self", in_swap)
        result["swaps"] = len(held)
        result["marker"] = sc.marker_in(held) if held and in_spills else None
        result["count"] = fetch_to_file(cursor, first, in_path)
    except pyodbc.Error as error:
        result["error"] = [str(arg) for arg in error.args]
    cursor.close()
    result["after"] = len(sc.swap_files("self", in_swap))
    result["seconds"] = round(time.monotonic() - start, 1)
    result["hwm_kib"] = sc.peak_rss_kib() if peak_reset else None
    return result


def run_cancel(in_connection, in_sql, in_swap):
    """cursor.cancel() from this thread as soon as the statement, running in
    another, holds a swap file."""
    import pyodbc
    cursor = in_connection.cursor()
    outcome = {}

    def run():
        try:
            cursor.execute(in_sql)
            while cursor.fetchmany(2000):
                pass
            outcome["state"] = None
        except pyodbc.Error as error:
            outcome["state"] = error.args[0]

    worker = threading.Thread(target=run)
    worker.start()
    deadline = time.monotonic() + CANCEL_WAIT_SECONDS
    seen = False
    while worker.is_alive() and time.monotonic() < deadline:
        if sc.swap_files("self", in_swap):
            seen = True
            break
        time.sleep(0.02)
    start = time.monotonic()
    cursor.cancel()
    worker.join(CANCEL_WAIT_SECONDS)
    result = {"seen": seen, "state": outcome.get("state", "still running"),
              "seconds": round(time.monotonic() - start, 1)}
    try:
        result["next"] = [row[0] for row in cursor.execute("SELECT COUNT(*) FROM quarn_demo.customers").fetchall()]
    except pyodbc.Error as error:
        result["next"] = [str(arg) for arg in error.args]
    cursor.close()
    result["after"] = len(sc.swap_files("self", in_swap))
    return result


def worker(in_set, in_name, in_folder):
    limit, encrypt, runs, cancel = WORKERS[in_name]
    runs = sc.runs_of(in_set, runs)
    swap = sc.write_settings(in_folder, limit, encrypt)
    os.environ["XDG_CONFIG_HOME"] = in_folder
    import pyodbc  # after the settings: the driver reads them when it is loaded

    report = {}
    for run_index, (mode, compress) in enumerate(runs):
        try:
            connection = pyodbc.connect(sc.connection_string(mode, compress), autocommit=True)
        except pyodbc.Error as error:
            print(json.dumps({"skip": str(error)}))
            return
        for index, query in enumerate(QUERIES[in_set]):
            key = f"{mode}/{compress}/{index}"
            # The quarter first, so that what it leaves resident counts against the full run.
            quarter = None
            if query.quarter and 0 == run_index and limit is not None:
                quarter = run_query(connection, query.quarter, os.devnull, swap, False)
            result = run_query(connection, query.sql, os.path.join(in_folder, f"rows-{mode}-{index}"),
                               swap, query.spills)
            if quarter:
                result["quarter"] = quarter
            report[key] = result
            print(f"{in_name}, mode {mode}, compress {compress}, {query.name}: {result}", file=sys.stderr)
        if cancel:
            report[f"{mode}/cancel"] = run_cancel(connection, QUERIES[in_set][CANCELLED[in_set]].sql, swap)
            print(f"{in_name}, mode {mode}, cancel: {report[f'{mode}/cancel']}", file=sys.stderr)
        connection.close()
    print(json.dumps(report))


def check(in_set, in_reports, in_folders, failures):
    reference = in_reports["reference"]
    for name, (limit, encrypt, runs, cancel) in WORKERS.items():
        report = in_reports[name]
        for mode, compress in sc.runs_of(in_set, runs):
            where = f"{name} (EncryptSwapFile={encrypt}), mode {mode}, EnableCompressSwapFile={compress}"
            for index, query in enumerate(QUERIES[in_set]):
                got = report[f"{mode}/{compress}/{index}"]
                what = f"{where}, {query.name}"
                if "error" in got:
                    failures.append(f"{what}: {got['error']}")
                    continue
                if got["after"]:
                    failures.append(f"{what}: {got['after']} swap files still open after the cursor closed")
                quarter = got.get("quarter")
                if quarter:
                    if "error" in quarter:
                        failures.append(f"{what}, over a quarter: {quarter['error']}")
                    elif got["hwm_kib"] is None:
                        print(f"{what}: the peak resident size cannot be reset here; not compared")
                    elif got["hwm_kib"] > sc.RSS_RATIO * quarter["hwm_kib"]:
                        failures.append(f"{what}: peak resident size {got['hwm_kib']} KiB over {sc.ROWS} rows, "
                                        f"{quarter['hwm_kib']} KiB over {sc.ROWS // 4}")
                if limit is not None and query.spills:
                    if not got["swaps"]:
                        failures.append(f"{what}: no swap file open while its rows were read")
                    elif encrypt and got["marker"]:
                        failures.append(f"{what}: the text '{sc.MARKER}' is in an encrypted swap file")
                    elif not encrypt and not compress and not got["marker"]:
                        failures.append(f"{what}: the text '{sc.MARKER}' is not in the plain swap files: "
                                        "the check does not read them")
                if name == "reference":
                    continue
                want = reference[f"0/0/{index}"]
                if "error" in want:
                    continue
                wrong = sc.differences(sc.read_rows(os.path.join(in_folders[name], f"rows-{mode}-{index}")),
                                       sc.read_rows(os.path.join(in_folders["reference"], f"rows-0-{index}")),
                                       query.ordered)
                if wrong:
                    failures.append(f"{what}: differs from the default budget's rows: {wrong}")
            if cancel:
                got = report[f"{mode}/cancel"]
                what = f"{where}, SQLCancel"
                if not got["seen"]:
                    failures.append(f"{what}: no swap file was seen before the statement ended")
                if "HY008" != got["state"]:
                    failures.append(f"{what}: the statement ended with {got['state']}, not HY008")
                if [5] != got["next"]:
                    failures.append(f"{what}: the next statement answered {got['next']}")
                if got["after"]:
                    failures.append(f"{what}: {got['after']} swap files still open after the cursor closed")
    for index, query in enumerate(QUERIES[in_set]):
        if "error" in reference[f"0/0/{index}"]:
            failures.append(f"reference, {query.name}: {reference[f'0/0/{index}']['error']}")


def main():
    if len(sys.argv) == 5 and "worker" == sys.argv[1]:
        worker(sys.argv[2], sys.argv[3], sys.argv[4])
        return 0
    query_set = sys.argv[1] if len(sys.argv) > 1 else "group"
    top = tempfile.mkdtemp(prefix=f"quarn-spill-{query_set}-")
    folders = {name: os.path.join(top, name) for name in WORKERS}
    # The three processes at once: each reads the fixture through its own connection.
    processes = {name: subprocess.Popen([sys.executable, os.path.abspath(__file__), "worker", query_set, name,
                                         folder], stdout=subprocess.PIPE, text=True)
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
    check(query_set, reports, folders, failures)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        shutil.rmtree(top, ignore_errors=True)
    print("ok" if not failures else f"{len(failures)} failures (rows kept in {top})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
