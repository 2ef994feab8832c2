"""The statements of test_spill_pyodbc.py ("group", "sort" or "count_distinct") through isql,
one isql process a statement, in QueryMode=0 and 2: with the default budget
(the reference) and with MemoryManagerMemoryLimit=16 and EncryptSwapFile=1
in isql's own driver-wide settings, each statement gives the reference's
rows; where it spills, isql holds swap files (deleted entries under
/proc/<pid>/fd) while it runs the statement or prints its rows, the fixture's
text is not in them,
and none is open once the statement is done (a second statement behind it
has answered and isql waits for more); the peak resident size of isql over
the full fixture is within 1.5 times that over a quarter of it."""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spill_common as sc  # noqa: E402

# A statement behind the one under test: its answer says the first
# statement's result is closed.
NEXT = "SELECT 'end of the statement', COUNT(*) FROM quarn_demo.customers"
NEXT_ANSWER = "end of the statement|5"
# (name, MemoryManagerMemoryLimit or None, EncryptSwapFile, [(QueryMode, EnableCompressSwapFile)])
SETTINGS = [("reference", None, 0, [(0, 0)]),
            ("encrypted", sc.MEMORY_LIMIT_MIB, 1, [(0, 0), (2, 1)])]


def value(in_text):
    """An isql field as a value: NULL prints as nothing."""
    if "" == in_text:
        return None
    for kind in (int, float):
        try:
            return sc.plain(kind(in_text))
        except ValueError:
            pass
    return in_text


def run_isql(in_folder, in_swap, in_mode, in_compress, in_sql, in_spills):
    """isql runs in_sql then NEXT; answers (rows, what it saw)."""
    environment = dict(os.environ, XDG_CONFIG_HOME=in_folder, LC_ALL="C")
    isql = subprocess.Popen(["isql", "-b", "-v", "-d|", "-k", sc.connection_string(in_mode, in_compress)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, env=environment)
    isql.stdin.write(in_sql + "\n" + NEXT + "\n")
    isql.stdin.flush()
    rows, said, seen = [], [], {"swaps": None, "marker": None, "after": None, "done": False}
    # The swap files are also looked for while the statement runs, until its
    # first row: a statement of one row (COUNT(DISTINCT)) may be done, and
    # isql at the next one, before this process reads that row on a loaded
    # machine, while only a statement that spilled ever holds one.
    first_row = threading.Event()
    during = {"most": 0, "marker": None}

    def watch():
        while not first_row.wait(0.002):
            held = sc.swap_files(isql.pid, in_swap)
            if len(held) > during["most"]:
                during["most"] = len(held)
                if in_spills and not during["marker"]:
                    during["marker"] = sc.marker_in(held)

    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    for line in isql.stdout:
        line = line.rstrip("\n")
        if NEXT_ANSWER == line.strip():
            seen["after"] = len(sc.swap_files(isql.pid, in_swap))
            seen["hwm_kib"] = sc.peak_rss_kib(isql.pid)
            seen["done"] = True
            break
        if line.startswith("[") or not line:
            said.append(line)
        else:
            if seen["swaps"] is None:
                held = sc.swap_files(isql.pid, in_swap)
                first_row.set()
                watcher.join()
                seen["swaps"] = max(len(held), during["most"])
                seen["marker"] = sc.marker_in(held) if held and in_spills else None
                seen["marker"] = seen["marker"] or during["marker"]
            rows.append(tuple(value(field) for field in line.split("|")))
    first_row.set()
    if not seen["done"] or any(line for line in said):
        seen["said"] = said[-5:]
    isql.stdin.close()
    isql.wait(60)
    return rows, seen


def main():
    query_set = sys.argv[1] if len(sys.argv) > 1 else "group"
    queries = sc.QUERIES[query_set]
    probe = subprocess.run(["isql", "-b", "-d|", "-k", sc.connection_string(0, 0)], input=NEXT + "\n",
                           capture_output=True, text=True)
    if NEXT_ANSWER not in probe.stdout:
        print(f"SKIP: isql reaches no driver or node: {probe.stdout[-500:]}{probe.stderr[-500:]}")
        return sc.SKIP
    top = tempfile.mkdtemp(prefix=f"quarn-spill-isql-{query_set}-")
    jobs = []
    for name, limit, encrypt, runs in SETTINGS:
        folder = os.path.join(top, name)
        swap = sc.write_settings(folder, limit, encrypt)
        for run_index, (mode, compress) in enumerate(sc.runs_of(query_set, runs)):
            for query in queries:
                jobs.append((name, limit, encrypt, mode, compress, query, query.sql, folder, swap))
                if query.quarter and limit is not None and 0 == run_index:
                    jobs.append((name, limit, encrypt, mode, compress, query, query.quarter, folder, swap))
    with ThreadPoolExecutor(3) as pool:
        results = list(pool.map(lambda job: run_isql(job[7], job[8], job[3], job[4], job[6], job[5].spills), jobs))
    failures = []
    reference = {job[5].name: rows for job, (rows, _) in zip(jobs, results) if "reference" == job[0]}
    quarters = {(job[0], job[3], job[5].name): seen for job, (_, seen) in zip(jobs, results)
                if job[6] == job[5].quarter}
    for job, (rows, seen) in zip(jobs, results):
        name, limit, encrypt, mode, compress, query, sql, _, _ = job
        what = f"{name}, mode {mode}, EnableCompressSwapFile={compress}, {query.name}"
        if sql == query.quarter:
            what += ", over a quarter"
        print(f"{what}: {len(rows)} rows, {seen}")
        if "said" in seen:
            failures.append(f"{what}: isql said {seen['said']}")
            continue
        if seen["after"]:
            failures.append(f"{what}: {seen['after']} swap files still open after the statement")
        if sql == query.quarter or "reference" == name:
            continue
        if query.spills:
            if not seen["swaps"]:
                failures.append(f"{what}: no swap file open while isql printed the rows")
            elif encrypt and seen["marker"]:
                failures.append(f"{what}: the text '{sc.MARKER}' is in an encrypted swap file")
        quarter = quarters.get((name, mode, query.name))
        if quarter and "hwm_kib" in quarter and seen["hwm_kib"] > sc.RSS_RATIO * quarter["hwm_kib"]:
            failures.append(f"{what}: peak resident size {seen['hwm_kib']} KiB over {sc.ROWS} rows, "
                            f"{quarter['hwm_kib']} KiB over {sc.ROWS // 4}")
        wrong = sc.differences(rows, reference.get(query.name, []), query.ordered)
        if wrong:
            failures.append(f"{what}: differs from the default budget's rows: {wrong}")
    for failure in failures:
        print("FAIL:", failure)
    shutil.rmtree(top, ignore_errors=True)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
