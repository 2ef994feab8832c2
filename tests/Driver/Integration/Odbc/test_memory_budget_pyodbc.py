"""The engine's memory budget through pyodbc and unixODBC in SQL mode and in
SQL with CQL fallback (QueryMode=0 and 2): a statement whose intermediate
results outgrow the budget ends with HY001 (memory allocation error) where
its store cannot spill, or with the swap disk limit's error (HY000, "The swap
disk limit was reached") where it spills, instead of growing the process or
its swap files until the host ends it; the same connection then runs the
next statement. The groups of a
GROUP BY spill to swap files instead: 200,000 groups, far more than the
budget holds, and 10 groups come out with the values the rows give.

The budget is the driver-wide setting MemoryManagerMemoryLimit (MiB), and
the swap files' MemoryManagerSwapDiskLimit (MiB), read when the driver is
loaded.  The test writes its own driver-wide settings
file, $XDG_CONFIG_HOME/quarn/quarn.ini under a private folder, before the
driver is loaded, so neither the user's settings nor the system's are read
or changed.

quarn_paging.items has 20,000 rows (id, bucket = id % 100, label "item-%05d"):
its cross join with itself has 400,000,000, far beyond a budget of
MEMORY_LIMIT_MIB.  The process's peak resident size is printed, to see it
stays near the budget."""
import atexit
import decimal
import os
import shutil
import sys
import tempfile
import time

MEMORY_LIMIT_MIB = 64
SWAP_LIMIT_MIB = 256
SKIP = 77

# Pairs every row of items with every other and keeps them all in the
# DISTINCT's sort, which spills them to swap files.
HUGE = [
    ("distinct over a cross join",
     "SELECT DISTINCT x.id FROM quarn_paging.items big CROSS JOIN quarn_paging.items x"),
]

ITEMS = 20000
PAIRED = 10

# (name, SQL, the rows it must give as a set): the groups spill when they
# outgrow the budget and are merged back.
GROUPED = [
    ("200,000 spilled groups",
     "SELECT big.id, x.id, COUNT(*), SUM(big.bucket), AVG(x.id), MIN(big.label) "
     "FROM quarn_paging.items big CROSS JOIN "
     f"(SELECT id FROM quarn_paging.items WHERE id < {PAIRED}) x GROUP BY big.id, x.id",
     {(i, j, 1, i % 100, j, "item-%05d" % i) for i in range(ITEMS) for j in range(PAIRED)}),
    ("10 groups",
     "SELECT MOD(bucket, 10), COUNT(*), SUM(id), MIN(label), MAX(label) FROM quarn_paging.items "
     "GROUP BY MOD(bucket, 10)",
     {(b, ITEMS // 10, sum(range(b, ITEMS, 10)), "item-%05d" % b, "item-%05d" % (ITEMS - 10 + b))
      for b in range(10)}),
]


def private_settings():
    folder = tempfile.mkdtemp(prefix="quarn-memory-budget-")
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "quarn"))
    with open(os.path.join(folder, "quarn", "quarn.ini"), "w") as settings:
        settings.write("[Quarn Cassandra ODBC Driver\\Driver]\n")
        settings.write(f"MemoryManagerMemoryLimit={MEMORY_LIMIT_MIB}\n")
        settings.write(f"MemoryManagerSwapDiskLimit={SWAP_LIMIT_MIB}\n")
    os.environ["XDG_CONFIG_HOME"] = folder


def connection_string(in_mode):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={in_mode}"


def normalised(in_row):
    """Numbers as integers where they are whole (AVG and SUM may come as
    floating-point or decimal values)."""
    out = []
    for value in in_row:
        if isinstance(value, (float, decimal.Decimal)) and value == int(value):
            value = int(value)
        out.append(value)
    return tuple(out)


def peak_rss_mib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return -1.0


def main():
    # Before pyodbc loads the driver: the budget is read once, at load.
    private_settings()
    import pyodbc

    failures = []
    for mode in (0, 2):
        try:
            connection = pyodbc.connect(connection_string(mode), autocommit=True)
        except pyodbc.Error as error:
            print(f"SKIP: no driver or node: {error}")
            return SKIP
        cursor = connection.cursor()
        for name, sql in HUGE:
            start = time.monotonic()
            state = None
            message = ""
            try:
                cursor.execute(sql)
                cursor.fetchall()
            except pyodbc.Error as error:
                state = error.args[0]
                message = str(error.args[-1])
            print(f"mode {mode}, {name}: {state} in {time.monotonic() - start:.0f} s, "
                  f"peak resident size {peak_rss_mib():.0f} MiB")
            if ("HY001" != state) and not (("HY000" == state) and ("swap disk limit" in message)):
                failures.append(f"mode {mode}, {name}: ended with {state} {message}, "
                                "not HY001 or the swap disk limit")
            try:
                rows = cursor.execute("SELECT COUNT(*) FROM quarn_demo.customers").fetchall()
                if [5] != [row[0] for row in rows]:
                    failures.append(f"mode {mode}, after {name}: the next statement answered {rows}")
            except pyodbc.Error as error:
                failures.append(f"mode {mode}, after {name}: the next statement failed: {error.args}")
        for name, sql, expected in GROUPED:
            start = time.monotonic()
            try:
                rows = [normalised(row) for row in cursor.execute(sql).fetchall()]
            except pyodbc.Error as error:
                failures.append(f"mode {mode}, {name}: failed: {error.args}")
                continue
            print(f"mode {mode}, {name}: {len(rows)} rows in {time.monotonic() - start:.0f} s, "
                  f"peak resident size {peak_rss_mib():.0f} MiB")
            if len(rows) != len(set(rows)):
                failures.append(f"mode {mode}, {name}: a group came out more than once")
            if set(rows) == expected:
                print(f"mode {mode}, {name}: the groups are right")
            else:
                wrong = sorted(set(rows) ^ expected)[:3]
                failures.append(f"mode {mode}, {name}: {len(rows)} rows, not the {len(expected)} expected; "
                                f"differing: {wrong}")
        connection.close()
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
