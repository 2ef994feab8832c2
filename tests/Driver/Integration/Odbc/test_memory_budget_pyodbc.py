"""The engine's memory budget through pyodbc and unixODBC in SQL mode
(QueryMode=0): statements whose intermediate results outgrow the budget end
with HY001 (memory allocation error) instead of growing the process until
the host ends it, and the same connection then runs the next statement.

The budget is the driver-wide setting MemoryManagerMemoryLimit (MiB), read
when the driver is loaded.  The test writes its own driver-wide settings
file, $XDG_CONFIG_HOME/quarn/quarn.ini under a private folder, before the
driver is loaded, so neither the user's settings nor the system's are read
or changed.

quarn_paging.items has 20,000 rows: its cross join with itself has
400,000,000, far beyond a budget of MEMORY_LIMIT_MIB.  The process's peak
resident size at the refusal is printed, to see it stays near the budget."""
import os
import sys
import tempfile

MEMORY_LIMIT_MIB = 64
SKIP = 77

# Each pairs every row of items with every other and keeps them all in one
# in-memory store: the DISTINCT's sort buffer, the groups of a GROUP BY.
HUGE = [
    ("distinct over a cross join",
     "SELECT DISTINCT x.id FROM quarn_paging.items big CROSS JOIN quarn_paging.items x"),
    ("groups of a cross join",
     "SELECT big.id, x.id, COUNT(*) FROM quarn_paging.items big CROSS JOIN quarn_paging.items x "
     "GROUP BY big.id, x.id"),
]


def private_settings():
    folder = tempfile.mkdtemp(prefix="quarn-memory-budget-")
    os.makedirs(os.path.join(folder, "quarn"))
    with open(os.path.join(folder, "quarn", "quarn.ini"), "w") as settings:
        settings.write("[Quarn Cassandra ODBC Driver\\Driver]\n")
        settings.write(f"MemoryManagerMemoryLimit={MEMORY_LIMIT_MIB}\n")
    os.environ["XDG_CONFIG_HOME"] = folder


def connection_string():
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode=0"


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

    try:
        connection = pyodbc.connect(connection_string(), autocommit=True)
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    failures = []
    cursor = connection.cursor()
    for name, sql in HUGE:
        state = None
        try:
            cursor.execute(sql)
            cursor.fetchall()
        except pyodbc.Error as error:
            state = error.args[0]
        print(f"{name}: {state}, peak resident size {peak_rss_mib():.0f} MiB")
        if "HY001" != state:
            failures.append(f"{name}: ended with {state}, not HY001")
        try:
            rows = cursor.execute("SELECT COUNT(*) FROM quarn_demo.customers").fetchall()
            if [5] != [row[0] for row in rows]:
                failures.append(f"after {name}: the next statement answered {rows}")
        except pyodbc.Error as error:
            failures.append(f"after {name}: the next statement failed: {error.args}")
    connection.close()
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
