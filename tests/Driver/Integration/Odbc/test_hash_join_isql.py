"""The hash joins of test_hash_join_pyodbc.py through isql, one isql process
a statement, in QueryMode=0 and 2 with MemoryManagerMemoryLimit=16 and
EncryptSwapFile=1 in isql's own driver-wide settings: the row count and
checksum of the inner, left, right and full outer joins on a.j = b.j, the
million pairs of one key and the join followed by GROUP BY and ORDER BY
equal those worked out from CQL-mode reads of the two tables (through pyodbc);
while the full outer join prints its rows isql holds swap files, and none
once the statement is done."""
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hash_join_common as hj  # noqa: E402
import spill_common as sc  # noqa: E402

NEXT = "SELECT 'end of the statement', COUNT(*) FROM quarn_demo.customers"
NEXT_ANSWER = "end of the statement|5"


def run_isql(in_folder, in_swap, in_mode, in_sql, in_rows_wanted):
    """isql runs in_sql then NEXT; answers (rows, or their count when
    in_rows_wanted is false; swap files seen with the first row and at the end; what else it said)."""
    environment = dict(os.environ, XDG_CONFIG_HOME=in_folder, LC_ALL="C")
    isql = subprocess.Popen(["isql", "-b", "-v", "-d|", "-k", sc.connection_string(in_mode, 0)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, env=environment)
    isql.stdin.write(in_sql + "\n" + NEXT + "\n")
    isql.stdin.flush()
    rows, said, count = [], [], 0
    seen = {"swaps": None, "after": None}
    for line in isql.stdout:
        line = line.rstrip("\n")
        if NEXT_ANSWER == line.strip():
            seen["after"] = len(sc.swap_files(isql.pid, in_swap))
            break
        if line.startswith("[") or not line:
            said.append(line)
            continue
        if seen["swaps"] is None:
            seen["swaps"] = len(sc.swap_files(isql.pid, in_swap))
        count += 1
        if in_rows_wanted:
            rows.append([int(field) if field else None for field in line.split("|")])
    isql.stdin.close()
    isql.wait(60)
    return (rows if in_rows_wanted else count), seen, [line for line in said if line][-5:]


def reference(in_folder):
    sc.write_settings(in_folder, None, 0)
    os.environ["XDG_CONFIG_HOME"] = in_folder
    import pyodbc
    connection = pyodbc.connect(sc.connection_string(1, 0), autocommit=True)
    connection.timeout = sc.REQUEST_TIMEOUT
    a, b = hj.read_tables(connection)
    connection.close()
    return hj.expected(a, b)


def main():
    probe = subprocess.run(["isql", "-b", "-d|", "-k", sc.connection_string(0, 0)], input=NEXT + "\n",
                           capture_output=True, text=True)
    if NEXT_ANSWER not in probe.stdout:
        print(f"SKIP: isql reaches no driver or node: {probe.stdout[-500:]}{probe.stderr[-500:]}")
        return sc.SKIP
    top = tempfile.mkdtemp(prefix="quarn-hash-join-isql-")
    folder = os.path.join(top, "encrypted")
    swap = sc.write_settings(folder, sc.MEMORY_LIMIT_MIB, 1)
    want = reference(os.path.join(top, "reference"))
    statements = [(kind, hj.aggregate_sql(kind), True) for kind in hj.KINDS]
    statements += [("skew", hj.SKEW_SQL, True), ("group", hj.GROUP_SQL, True),
                   ("full rows", hj.join_sql("full"), False)]
    jobs = [(mode, name, sql, rows) for mode in (0, 2) for name, sql, rows in statements]
    with ThreadPoolExecutor(3) as pool:
        results = list(pool.map(lambda job: run_isql(folder, swap, job[0], job[2], job[3]), jobs))
    failures = []
    for (mode, name, _, _), (got, seen, said) in zip(jobs, results):
        what = f"mode {mode}, {name}"
        if said or seen["after"] is None:
            failures.append(f"{what}: isql said {said}")
            continue
        if name in hj.KINDS:
            count, _, checksum = want[name]
            if [[count, checksum]] != got:
                failures.append(f"{what}: {got}, not {[[count, checksum]]}")
        elif "skew" == name:
            if [list(want["skew"])] != got:
                failures.append(f"{what}: {got}, not {[list(want['skew'])]}")
        elif "group" == name:
            if [list(row) for row in want["group"]] != got:
                failures.append(f"{what}: {str(got)[:400]}")
        else:
            if want["full"][0] != got:
                failures.append(f"{what}: {got} rows, not {want['full'][0]}")
            if not seen["swaps"]:
                failures.append(f"{what}: no swap file open while isql printed the rows")
        if seen["after"]:
            failures.append(f"{what}: {seen['after']} swap files still open after the statement")
    for failure in failures:
        print("FAIL:", failure)
    shutil.rmtree(top, ignore_errors=True)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
