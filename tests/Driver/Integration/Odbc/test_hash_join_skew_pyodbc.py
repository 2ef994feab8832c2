"""Hash joins on a skewed key end to end through pyodbc and unixODBC, in SQL
mode and in SQL with CQL fallback (QueryMode=0 and 2), over quarn_skew:

- the inner, right outer and full outer joins of l and r on k, where 1,000
  rows of one key on each side outgrow the join's memory
  (MemoryManagerMemoryLimit=4) and go to the nested-block fallback beside
  keys of one side only and NULL keys, give the row count and checksums
  worked out from CQL-mode reads;
- the same join as the inner side of a left outer join over three outer rows
  (MemoryManagerMemoryLimit=6, EncryptSwapFile=1) is reset twice and replays
  its kept partitions, the skewed pair through the fallback again, with the
  answer worked out the same way;
- a left outer join without the skewed rows, which spills (swap files are
  open while its rows are read), sorted above it on a long text (ORDER BY
  l.s DESC), gives the rows in that order;
- the engine's trace (TR4CE) shows the fallback, and the fallback after a
  reset that replays; no swap file is left once the cursor is closed;
- SQLCancel once the trace shows the fallback running ends the statement
  with HY008 and leaves the connection usable.

Each setting runs in a process of its own (the driver reads its driver-wide
settings and the trace variable when it is loaded)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hash_join_skew_common as hs  # noqa: E402
import spill_common as sc  # noqa: E402

MODES = (0, 2)
CANCEL_WAIT_SECONDS = 60


def read_trace(in_path, in_offset):
    """The trace's lines from in_offset on, and the offset after them."""
    with open(in_path, "rb") as trace:
        trace.seek(in_offset)
        data = trace.read()
    return data.decode("utf-8", "replace").splitlines(), in_offset + len(data)


def run_cancel(in_connection, in_trace_path, in_offset):
    """cursor.cancel() from this thread once the trace shows that the inner
    skewed join, running in another, has reached its fallback."""
    import pyodbc
    cursor = in_connection.cursor()
    outcome = {}

    def run():
        try:
            cursor.execute(hs.SKEW_SQL["inner"]).fetchall()
            outcome["state"] = None
        except pyodbc.Error as error:
            outcome["state"] = error.args[0]

    thread = threading.Thread(target=run)
    thread.start()
    deadline = time.monotonic() + CANCEL_WAIT_SECONDS
    reached = False
    while thread.is_alive() and time.monotonic() < deadline and not reached:
        time.sleep(0.02)
        if os.path.exists(in_trace_path):
            reached = any(hs.FALLBACK_LINE in line for line in read_trace(in_trace_path, in_offset)[0])
    cursor.cancel()
    thread.join(CANCEL_WAIT_SECONDS)
    result = {"reached": reached, "state": outcome.get("state", "still running")}
    try:
        result["next"] = [row[0] for row in cursor.execute("SELECT COUNT(*) FROM quarn_demo.customers").fetchall()]
    except pyodbc.Error as error:
        result["next"] = [str(arg) for arg in error.args]
    cursor.close()
    return result


def worker(in_name, in_folder):
    swap = hs.write_settings(in_folder, in_name)
    trace_path = os.path.join(in_folder, "trace.log")
    os.environ["XDG_CONFIG_HOME"] = in_folder
    os.environ["TR4CE"] = f"2f:{trace_path}"
    import pyodbc  # after the settings and the trace: the driver reads them when it is loaded

    report = {}
    offset = 0
    for mode in MODES:
        try:
            connection = pyodbc.connect(hs.connection_string(mode), autocommit=True)
        except pyodbc.Error as error:
            print(json.dumps({"skip": str(error)}))
            return
        statements = dict(hs.STATEMENTS[in_name])
        if "skew" == in_name:
            statements["ordered"] = hs.ORDERED_SQL
        for statement, sql in statements.items():
            result = {}
            cursor = connection.cursor()
            try:
                cursor.execute(sql)
                rows = cursor.fetchmany(100)
                result["swaps"] = len(sc.swap_files("self", swap))
                rows += cursor.fetchall()
                result["rows"] = [[sc.plain(value) for value in row] for row in rows]
            except pyodbc.Error as error:
                result["error"] = [str(arg) for arg in error.args]
            cursor.close()
            result["after"] = len(sc.swap_files("self", swap))
            lines, offset = read_trace(trace_path, offset) if os.path.exists(trace_path) else ([], offset)
            result["trace"] = [] if "ordered" == statement else hs.trace_problems(statement, lines)
            report[f"{statement}, mode {mode}"] = result
        if "skew" == in_name:
            report[f"cancel, mode {mode}"] = run_cancel(connection, trace_path, offset)
            lines, offset = read_trace(trace_path, offset)
            report[f"cancel, mode {mode}"]["after"] = len(sc.swap_files("self", swap))
        connection.close()
    print(json.dumps(report))


def main():
    if len(sys.argv) == 4 and "worker" == sys.argv[1]:
        worker(sys.argv[2], sys.argv[3])
        return 0
    top = tempfile.mkdtemp(prefix="quarn-hash-join-skew-")
    want = hs.reference(os.path.join(top, "reference"))
    if "skip" in want:
        print(f"SKIP: no driver, node or fixture: {want['skip']}")
        shutil.rmtree(top, ignore_errors=True)
        return sc.SKIP
    failures = []
    for name in hs.SETTINGS:
        folder = os.path.join(top, name)
        run = subprocess.run([sys.executable, os.path.abspath(__file__), "worker", name, folder],
                             stdout=subprocess.PIPE, text=True)
        try:
            report = json.loads(run.stdout.strip().splitlines()[-1])
        except (IndexError, ValueError):
            failures.append(f"the {name} process ended with {run.returncode} and said: {run.stdout[-2000:]}")
            continue
        if "skip" in report:
            print(f"SKIP: no driver or node: {report['skip']}")
            shutil.rmtree(top, ignore_errors=True)
            return sc.SKIP
        limit, encrypt = hs.SETTINGS[name]
        for what, got in report.items():
            where = f"{what} (MemoryManagerMemoryLimit={limit}, EncryptSwapFile={encrypt})"
            statement = what.split(",")[0]
            if "cancel" == statement:
                if not got["reached"] or "HY008" != got["state"]:
                    failures.append(f"{where}: SQLCancel in the fallback (reached: {got['reached']}) ended "
                                    f"the statement with {got['state']}, not HY008")
                if [5] != got["next"]:
                    failures.append(f"{where}: after SQLCancel the next statement answered {got['next']}")
                if got["after"]:
                    failures.append(f"{where}: {got['after']} swap files still open after SQLCancel")
                continue
            if "error" in got:
                failures.append(f"{where}: {got['error']}")
                continue
            if "ordered" == statement:
                if want["ordered"] != got["rows"]:
                    wrong = [i for i, (a, b) in enumerate(zip(got["rows"], want["ordered"])) if a != b]
                    failures.append(f"{where}: {len(got['rows'])} rows, not {len(want['ordered'])}; "
                                    f"rows {wrong[:5]} differ")
                if not got["swaps"]:
                    failures.append(f"{where}: no swap file open while its rows were read")
            elif [want[statement]] != got["rows"]:
                failures.append(f"{where}: {got['rows']}, not {[want[statement]]}")
            failures.extend(f"{where}: {problem}" for problem in got["trace"])
            if got["after"]:
                failures.append(f"{where}: {got['after']} swap files still open after the cursor closed")
    return hs.finish(failures, top)


if __name__ == "__main__":
    sys.exit(main())
