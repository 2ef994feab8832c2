"""The skewed-key hash joins of test_hash_join_skew_pyodbc.py through isql,
one isql process a statement, in QueryMode=0 and 2 with isql's own
driver-wide settings and trace: the inner, right outer and full outer joins under
MemoryManagerMemoryLimit=4 and the replayed join under 6 (encrypted) give
the answers worked out from CQL-mode reads (through pyodbc), the trace of
each statement shows the fallback (and for the replayed join the fallback
after a reset that replays), and isql holds no swap file once the statement
is done."""
import os
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hash_join_skew_common as hs  # noqa: E402
import spill_common as sc  # noqa: E402

NEXT = "SELECT 'end of the statement', COUNT(*) FROM quarn_demo.customers"
NEXT_ANSWER = "end of the statement|5"


def run_isql(in_folder, in_swap, in_mode, in_sql, in_trace):
    """isql runs in_sql then NEXT: (its rows, swap files held at the end,
    what else it said)."""
    environment = dict(os.environ, XDG_CONFIG_HOME=in_folder, LC_ALL="C", TR4CE=f"2f:{in_trace}")
    isql = subprocess.Popen(["isql", "-b", "-v", "-d|", "-k", hs.connection_string(in_mode)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, env=environment)
    isql.stdin.write(in_sql + "\n" + NEXT + "\n")
    isql.stdin.flush()
    rows, said, after = [], [], None
    for line in isql.stdout:
        line = line.rstrip("\n")
        if NEXT_ANSWER == line.strip():
            after = len(sc.swap_files(isql.pid, in_swap))
            break
        if line.startswith("[") or not line:
            said.append(line)
            continue
        rows.append([int(Decimal(field)) if field else None for field in line.split("|")])
    isql.stdin.close()
    isql.wait(60)
    return rows, after, [line for line in said if line][-5:]


def main():
    probe = subprocess.run(["isql", "-b", "-d|", "-k", hs.connection_string(0)], input=NEXT + "\n",
                           capture_output=True, text=True)
    if NEXT_ANSWER not in probe.stdout:
        print(f"SKIP: isql reaches no driver or node: {probe.stdout[-500:]}{probe.stderr[-500:]}")
        return sc.SKIP
    top = tempfile.mkdtemp(prefix="quarn-hash-join-skew-isql-")
    want = hs.reference(os.path.join(top, "reference"))
    if "skip" in want:
        print(f"SKIP: no driver, node or fixture: {want['skip']}")
        shutil.rmtree(top, ignore_errors=True)
        return sc.SKIP
    failures = []
    for name, statements in hs.STATEMENTS.items():
        folder = os.path.join(top, name)
        swap = hs.write_settings(folder, name)
        limit, encrypt = hs.SETTINGS[name]
        for mode in (0, 2):
            for statement, sql in statements.items():
                trace = os.path.join(folder, f"trace-{statement}-{mode}.log")
                rows, after, said = run_isql(folder, swap, mode, sql, trace)
                where = f"{statement}, mode {mode} (MemoryManagerMemoryLimit={limit}, EncryptSwapFile={encrypt})"
                if said or after is None:
                    failures.append(f"{where}: isql said {said}")
                    continue
                if [want[statement]] != rows:
                    failures.append(f"{where}: {rows}, not {[want[statement]]}")
                with open(trace, encoding="utf-8", errors="replace") as lines:
                    failures.extend(f"{where}: {problem}"
                                    for problem in hs.trace_problems(statement, lines.read().splitlines()))
                if after:
                    failures.append(f"{where}: {after} swap files still open after the statement")
    return hs.finish(failures, top)


if __name__ == "__main__":
    sys.exit(main())
