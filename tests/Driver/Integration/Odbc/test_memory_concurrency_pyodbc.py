"""The engine's memory budget shared by many statements at once, through
pyodbc and unixODBC in SQL mode (QueryMode=0).

- 16 connections run a hash join with GROUP BY at the same moment, three
  rounds each, under the default budget (1,024 MiB): every statement gives
  the groups a lone run gives, none fails (the hash aggregation's first
  buffer used to be refused, HY001 at once, when a few statements held
  their shares).
- Under a small budget, statements that keep their groups open hold it all:
  the next statement waits for memory and ends with HYT00 at its query
  timeout (not HY001 at once), and runs once the others are closed.

The driver-wide settings are the test's own ($XDG_CONFIG_HOME under a
private folder), written before the driver is loaded."""
import os
import sys
import tempfile
import threading
import time

SKIP = 77
CONNECTIONS = 16
ROUNDS = 3
# A hash join on an equal key, then a hashed GROUP BY and a sort.
JOIN = ("SELECT l.k, COUNT(*) FROM quarn_skew.l l JOIN quarn_skew.r r ON l.id = r.id "
        "GROUP BY l.k ORDER BY l.k")
# Its groups are built at the first fetch and held until the cursor closes.
HOLDING = "SELECT l.k, COUNT(*) FROM quarn_skew.l l JOIN quarn_skew.r r ON l.id = r.id GROUP BY l.k"
SMALL_BUDGET_MIB = 8
TIMEOUT_S = 2


def private_settings(in_lines):
    folder = tempfile.mkdtemp(prefix="quarn-memory-concurrency-")
    os.makedirs(os.path.join(folder, "quarn"))
    with open(os.path.join(folder, "quarn", "quarn.ini"), "w") as settings:
        settings.write("[Quarn Cassandra ODBC Driver\\Driver]\n" + in_lines)
    os.environ["XDG_CONFIG_HOME"] = folder


def connection_string():
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode=0"


def concurrent_joins(pyodbc, failures):
    expected = [tuple(row) for row in pyodbc.connect(connection_string(), autocommit=True).execute(JOIN).fetchall()]
    if not expected:
        failures.append("the join gives no groups")
        return
    connections = [pyodbc.connect(connection_string(), autocommit=True) for _ in range(CONNECTIONS)]
    start = threading.Barrier(CONNECTIONS)
    errors = []
    wrong = []

    def run(in_connection):
        cursor = in_connection.cursor()
        for _ in range(ROUNDS):
            start.wait()
            try:
                rows = [tuple(row) for row in cursor.execute(JOIN).fetchall()]
                if rows != expected:
                    wrong.append(len(rows))
            except pyodbc.Error as error:
                errors.append(error.args)

    threads = [threading.Thread(target=run, args=(c,)) for c in connections]
    began = time.monotonic()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for connection in connections:
        connection.close()
    print(f"{CONNECTIONS} connections x {ROUNDS} rounds: {CONNECTIONS * ROUNDS - len(errors)} answers, "
          f"{len(errors)} errors in {time.monotonic() - began:.1f} s")
    if errors:
        failures.append(f"{len(errors)} of {CONNECTIONS * ROUNDS} statements failed, first: {errors[0]}")
    if wrong:
        failures.append(f"{len(wrong)} answers differ from a lone run's {len(expected)} groups: {wrong[:3]}")


def wait_then_timeout(pyodbc, failures):
    """Cursors holding their groups fill the small budget; the next waits."""
    connection = pyodbc.connect(connection_string(), autocommit=True)
    # The query timeout of every statement of the connection.
    connection.timeout = TIMEOUT_S
    holders = []
    waited = None
    for _ in range(2 * SMALL_BUDGET_MIB):
        cursor = connection.cursor()
        began = time.monotonic()
        try:
            cursor.execute(HOLDING)
            cursor.fetchone()
            holders.append(cursor)
        except pyodbc.Error as error:
            waited = (error.args[0], str(error.args[-1]), time.monotonic() - began)
            break
    if waited is None:
        failures.append(f"{len(holders)} open statements did not fill a budget of {SMALL_BUDGET_MIB} MiB")
        return
    state, message, seconds = waited
    print(f"after {len(holders)} holding statements: {state} in {seconds:.1f} s: {message[:160]}")
    if "HYT00" != state:
        failures.append(f"a statement that must wait ended with {state} {message}, not HYT00")
    if seconds < TIMEOUT_S - 0.5:
        failures.append(f"it ended after {seconds:.1f} s, before its {TIMEOUT_S} s time-out: it did not wait")
    if not holders:
        failures.append("no statement ran at all under the small budget")
    for cursor in holders:
        cursor.close()
    try:
        rows = connection.cursor().execute(JOIN).fetchall()
        if not rows:
            failures.append("with the memory back, the statement gave no groups")
    except pyodbc.Error as error:
        failures.append(f"with the memory back, the statement failed: {error.args}")
    connection.close()


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "concurrent"
    # Before pyodbc loads the driver: the budget is read once, at load.
    private_settings("" if "concurrent" == mode else f"MemoryManagerMemoryLimit={SMALL_BUDGET_MIB}\n")
    import pyodbc
    from sql_modes import report

    try:
        pyodbc.connect(connection_string(), autocommit=True).close()
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    failures = []
    if "concurrent" == mode:
        concurrent_joins(pyodbc, failures)
    else:
        wait_then_timeout(pyodbc, failures)
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
