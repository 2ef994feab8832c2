"""What the spilling tests of pyodbc and isql share: the fixture's size, the
statements, the driver-wide settings folder of a run, the swap files a process holds, and
the comparison of a result with that of the default budget.

The driver reads its driver-wide settings once, when it is loaded, from
$XDG_CONFIG_HOME/quarn/quarn.ini: each budget and encryption setting is a
process of its own, with a private settings folder, so neither the user's
settings nor the system's are read or changed."""
import json
import math
import os
from collections import namedtuple

from sql_modes import REQUEST_TIMEOUT  # noqa: F401  (the whole-table reads of these tests)

SKIP = 77
# The spill keyspace (tests/fixtures/README.md): QUARN_TEST_SPILL_KEYSPACE=quarn_spill_1m
# runs the same over the 1,000,000-row tables once they are loaded.
KEYSPACE = os.environ.get("QUARN_TEST_SPILL_KEYSPACE", "quarn_spill")
ROWS = {"quarn_spill": 250000, "quarn_spill_1m": 1000000}[KEYSPACE]
MEMORY_LIMIT_MIB = 16
# The peak resident size over the full fixture may be this much of that over a quarter of it.
RSS_RATIO = 1.5
# A text of every s and t value of the fixture, looked for in the swap files.
MARKER = "qspill-"

KS, N = KEYSPACE, ROWS
# quarter: the same over a quarter of the rows, for the resident size; spills:
# the statement must hold swap files under the small budget.
Query = namedtuple("Query", "name sql ordered spills quarter")
AGGREGATES = "COUNT(*), SUM(v), AVG(v), STDDEV(v), MIN(s)"
QUERIES = {
    "group": [
        Query("one group a row", f"SELECT id, {AGGREGATES} FROM {KS}.a GROUP BY id", False, True,
              f"SELECT id, {AGGREGATES} FROM {KS}.a WHERE id < {N // 4} GROUP BY id"),
        Query("10 groups", f"SELECT g, {AGGREGATES} FROM {KS}.a GROUP BY g", False, False, None),
    ],
    "sort": [
        Query("ORDER BY a non-key column", f"SELECT id, u, s FROM {KS}.a ORDER BY u", True, True,
              f"SELECT id, u, s FROM {KS}.a WHERE id < {N // 4} ORDER BY u"),
        Query("SELECT DISTINCT", f"SELECT DISTINCT d FROM {KS}.a", False, False, None),
        Query("TOP 10 ORDER BY", f"SELECT TOP 10 id, u, s FROM {KS}.a ORDER BY u DESC", True, False, None),
        # The outer rows are few (a's last 2,000, half of them in b): the
        # subquery's 250,000 values are the cache that outgrows the budget.
        Query("IN (SELECT ...)",
              f"SELECT id, j FROM {KS}.a WHERE id >= {N - 2000} AND j IN (SELECT j FROM {KS}.b)",
              False, False, None),
    ],
    # The distinct values of s and d outgrow what an aggregate gathers in
    # memory and go to sorted tables.
    "count_distinct": [
        Query("COUNT(DISTINCT)", f"SELECT COUNT(DISTINCT d), COUNT(DISTINCT v), COUNT(DISTINCT s) FROM {KS}.a",
              False, True,
              f"SELECT COUNT(DISTINCT d), COUNT(DISTINCT v), COUNT(DISTINCT s) FROM {KS}.a WHERE id < {N // 4}"),
    ],
}
# "sort" runs the sorts over uncompressed swap blocks, "sort_compressed" the
# same statements over compressed blocks only.
QUERIES["sort_compressed"] = QUERIES["sort"]
# The statement cancelled while it spills, per query set.
CANCELLED = {"group": 0, "sort": 0, "sort_compressed": 0, "count_distinct": 0}


def runs_of(in_set, in_runs):
    """The (QueryMode, EnableCompressSwapFile) runs of a setting for a query set."""
    # A setting without a run of the kind keeps its runs (the reference).
    if "sort" == in_set:
        return [run for run in in_runs if 0 == run[1]] or in_runs
    if "sort_compressed" == in_set:
        return [run for run in in_runs if 1 == run[1]] or in_runs
    return in_runs


def connection_string(in_mode, in_compress):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};"
            f"QueryMode={in_mode};StringColumnLength=64;EnableCompressSwapFile={in_compress}")


def write_settings(in_folder, in_limit_mib, in_encrypt):
    """The run's own driver-wide settings under in_folder: its XDG_CONFIG_HOME
    and its swap folder.  in_limit_mib None keeps the default budget."""
    swap = os.path.join(in_folder, "swap")
    os.makedirs(os.path.join(in_folder, "quarn"), exist_ok=True)
    os.makedirs(swap, exist_ok=True)
    with open(os.path.join(in_folder, "quarn", "quarn.ini"), "w") as settings:
        settings.write("[Quarn Cassandra ODBC Driver\\Driver]\n")
        if in_limit_mib is not None:
            settings.write(f"MemoryManagerMemoryLimit={in_limit_mib}\n")
        settings.write(f"SWAPFILEPATH={swap}\n")
        settings.write(f"EncryptSwapFile={in_encrypt}\n")
    return swap


def swap_files(in_pid, in_swap_folder):
    """The fd entries of process in_pid that are deleted files of the swap
    folder (swap files are unlinked when they are made)."""
    out = []
    base = f"/proc/{in_pid}/fd"
    try:
        entries = os.listdir(base)
    except OSError:
        return out
    for entry in entries:
        try:
            target = os.readlink(os.path.join(base, entry))
        except OSError:
            continue
        if target.startswith(in_swap_folder) and target.endswith(" (deleted)"):
            out.append(os.path.join(base, entry))
    return out


def marker_in(in_fd_paths):
    """Whether the marker text, as UTF-8 or UTF-16, is in any of the files
    (read through the fd entries, the only way to a deleted file)."""
    needles = (MARKER.encode(), MARKER.encode("utf-16-le"))
    for path in in_fd_paths:
        try:
            with open(path, "rb") as data:
                tail = b""
                while True:
                    chunk = data.read(1 << 20)
                    if not chunk:
                        break
                    window = tail + chunk
                    if any(n in window for n in needles):
                        return True
                    tail = window[-32:]
        except OSError:
            continue
    return False


def peak_rss_kib(in_pid="self"):
    with open(f"/proc/{in_pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def reset_peak_rss():
    """The peak resident size starts again from the present one (Linux 4.0
    on); False where the system does not let it."""
    try:
        with open("/proc/self/clear_refs", "w") as refs:
            refs.write("5")
        return True
    except OSError:
        return False


def plain(in_value):
    """A value as JSON holds it: whole numbers as integers, other numbers as
    floating-point values, text as it is."""
    if in_value is None or isinstance(in_value, (str, bool)):
        return in_value
    if isinstance(in_value, int):
        return in_value
    number = float(in_value)
    if math.isfinite(number) and number == int(number) and abs(number) < 2 ** 53:
        return int(number)
    return number


def same_value(in_a, in_b):
    if isinstance(in_a, float) or isinstance(in_b, float):
        if not isinstance(in_a, (int, float)) or not isinstance(in_b, (int, float)):
            return False
        return math.isclose(in_a, in_b, rel_tol=1e-9, abs_tol=1e-9)
    return in_a == in_b


def read_rows(in_path):
    with open(in_path) as rows:
        return [tuple(json.loads(line)) for line in rows]


def differences(in_got, in_want, in_ordered, in_limit=3):
    """Up to in_limit texts of how in_got differs from in_want.  Unordered
    results are matched by their first column, which is unique in every
    query of these tests."""
    if not in_ordered:
        key = (lambda row: (row[0] is not None, row[0]))
        in_got, in_want = sorted(in_got, key=key), sorted(in_want, key=key)
    out = []
    if len(in_got) != len(in_want):
        out.append(f"{len(in_got)} rows, not {len(in_want)}")
    for index, (got, want) in enumerate(zip(in_got, in_want)):
        if len(got) != len(want) or not all(same_value(a, b) for a, b in zip(got, want)):
            out.append(f"row {index}: {got}, not {want}")
            if len(out) >= in_limit:
                break
    return out
