"""The engine's memory budget shared by many statements at once, through
pyodbc and unixODBC in SQL mode (QueryMode=0).

- 16 connections run a hash join with GROUP BY at the same moment, three
  rounds each, under the default budget (1,024 MiB): every statement gives
  the groups a lone run gives, none fails (the hash aggregation's first
  buffer used to be refused, HY001 at once, when a few statements held
  their shares).
- Under a small budget, statements that keep their groups open hold it all.
  Beside open cursors of its own thread, with no query time-out, the first
  statement that does not fit goes past the budget, and the next ends at
  once with HY001 naming MemoryManagerMemoryLimit (modes 0 and 2): nothing
  could close them while it waits. Beside another thread's,
  it waits, and ends with HYT00 at its query time-out or with HY008 as soon
  as another thread cancels it; it runs once the others are closed.
- Under 16 MiB, the main thread keeps a spilling join open after its first
  row, three threads loop that join on connections of their own, and the
  main thread runs a small join three times on a second connection: each
  run gives its rows, and so does every busy join (the idle cursor, stopped
  behind the main thread's wait, counts as waiting, so one statement at a
  time goes past the budget).
- Under 1 MiB, a GROUP BY that alone needs more ends at once with HY001
  (4294) naming MemoryManagerMemoryLimit (modes 0 and 2).
- Under 16 MiB, connections run a mix of joins and groups (12 for 40 s;
  QUARN_TEST_MIX_CONNECTIONS and QUARN_TEST_MIX_SECONDS make it 32 for
  minutes by hand): no statement, each of which runs alone in the budget,
  ends with HY001 or with another error, and every answer is a lone run's.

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
CANCEL_AFTER_S = 1.5
# A joins-and-groups mix, each statement of which runs alone in MIX_BUDGET_MIB
# (the hash join with its groups in about 6 MiB); QUARN_TEST_MIX_SECONDS
# makes it a soak.
MIX = [
    ("join and group", JOIN),
    ("groups held by the join", HOLDING),
    ("orders grouped", "SELECT customer_id, COUNT(*), MAX(order_id) FROM quarn_demo.orders GROUP BY customer_id"),
    ("join on the skewed key", "SELECT COUNT(*), MIN(l.id), MAX(r.id) FROM quarn_skew.l l JOIN quarn_skew.r r "
                               "ON l.k = r.k"),
]
MIX_BUDGET_MIB = 16
TINY_BUDGET_MIB = 1
OVER_ONE_MIB = "SELECT k, MIN(s), COUNT(*) FROM quarn_skew.l GROUP BY k"
# The spilling join of the idle cursor and of the busy threads (quarn_spill:
# 250,000 rows a side, beyond 16 MiB), and the small join beside it.
SPILLING_JOIN = "SELECT a.id, b.id, a.s FROM quarn_spill.a a JOIN quarn_spill.b b ON a.j = b.j"
IDLE_BUSY = 3
IDLE_RUNS = 3
MIX_CONNECTIONS = int(os.environ.get("QUARN_TEST_MIX_CONNECTIONS", "12"))
MIX_SECONDS = int(os.environ.get("QUARN_TEST_MIX_SECONDS", "40"))
MIX_TIMEOUT_S = 120


def private_settings(in_lines):
    folder = tempfile.mkdtemp(prefix="quarn-memory-concurrency-")
    os.makedirs(os.path.join(folder, "quarn"))
    with open(os.path.join(folder, "quarn", "quarn.ini"), "w") as settings:
        settings.write("[Quarn Cassandra ODBC Driver\\Driver]\n" + in_lines)
    os.environ["XDG_CONFIG_HOME"] = folder


def connection_string(in_mode=0):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={in_mode}"


def run_all(in_run, in_arguments):
    """in_run(argument) on a thread each, all at once; returns when all have ended."""
    threads = [threading.Thread(target=in_run, args=(argument,)) for argument in in_arguments]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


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

    began = time.monotonic()
    run_all(run, connections)
    for connection in connections:
        connection.close()
    print(f"{CONNECTIONS} connections x {ROUNDS} rounds: {CONNECTIONS * ROUNDS - len(errors)} answers, "
          f"{len(errors)} errors in {time.monotonic() - began:.1f} s")
    if errors:
        failures.append(f"{len(errors)} of {CONNECTIONS * ROUNDS} statements failed, first: {errors[0]}")
    if wrong:
        failures.append(f"{len(wrong)} answers differ from a lone run's {len(expected)} groups: {wrong[:3]}")


def hold_budget(pyodbc, in_mode):
    """Cursors that keep their groups open until the small budget is full,
    opened and fetched from a thread of their own, which then ends: nothing
    stops their application from closing them while another thread waits.
    Answers the connection and the open cursors."""
    connection = pyodbc.connect(connection_string(in_mode), autocommit=True)
    holders = []

    def fill():
        for _ in range(2 * SMALL_BUDGET_MIB):
            cursor = connection.cursor()
            try:
                cursor.execute(HOLDING)
                cursor.fetchone()
            except pyodbc.Error:
                break
            holders.append(cursor)

    filler = threading.Thread(target=fill)
    filler.start()
    filler.join()
    return connection, holders


def timed(in_call):
    """(state, message, seconds) of the error in_call raises, (None, '', s) when it returns."""
    began = time.monotonic()
    try:
        in_call()
        return None, "", time.monotonic() - began
    except Exception as error:  # pyodbc.Error, raised by the driver manager's state
        return error.args[0], str(error.args[-1]), time.monotonic() - began


def runs_once_closed(in_connection, in_holders, in_what, failures):
    """With the holding cursors closed, the join runs on in_connection, which is then closed."""
    for cursor in in_holders:
        cursor.close()
    state, message, _ = timed(lambda: in_connection.cursor().execute(JOIN).fetchall())
    if state is not None:
        failures.append(f"{in_what}: with the cursors closed, the statement failed: {state} {message}")
    in_connection.close()


def own_cursors_hold(pyodbc, in_mode, failures):
    """One thread, one connection, no query time-out: open cursors of its
    own hold what the next statement needs. The thread can close them only
    once the next statement returns: the first that does not fit goes past
    the budget, and stays open past it, so the one after it ends at once
    with HY001 naming the setting, instead of waiting for ever."""
    connection = pyodbc.connect(connection_string(in_mode), autocommit=True)
    holders = []
    outcome = [None]

    def run():
        for _ in range(2 * SMALL_BUDGET_MIB):
            cursor = connection.cursor()
            state, message, seconds = timed(lambda: (cursor.execute(HOLDING), cursor.fetchone()))
            if state is not None:
                outcome[0] = (state, message, seconds)
                return
            holders.append(cursor)

    worker = threading.Thread(target=run, daemon=True)
    worker.start()
    worker.join(60)
    if worker.is_alive():
        failures.append(f"mode {in_mode}: a statement beside {len(holders)} open cursors of its own thread "
                        "still waits after 60 s")
        return False
    if outcome[0] is None:
        failures.append(f"mode {in_mode}: {len(holders)} open statements did not fill {SMALL_BUDGET_MIB} MiB")
        return True
    state, message, seconds = outcome[0]
    print(f"mode {in_mode}: beside {len(holders)} own open cursors: {state} in {seconds:.1f} s: {message[:200]}")
    if "HY001" != state or "MemoryManagerMemoryLimit" not in message or "open statements" not in message:
        failures.append(f"mode {in_mode}: ended with {state} {message}, not HY001 naming MemoryManagerMemoryLimit "
                        "and the open statements")
    if seconds > 10:
        failures.append(f"mode {in_mode}: it took {seconds:.1f} s to give up")
    runs_once_closed(connection, holders, f"mode {in_mode}", failures)
    return True


def other_thread_holds(pyodbc, failures):
    """Cursors of another thread fill the small budget: the next statement
    waits for them, until its query time-out (HYT00, at the time-out, not
    before and not much after) or until another thread cancels it (HY008,
    at once); once they are closed it runs."""
    holding, holders = hold_budget(pyodbc, 0)
    if not holders:
        failures.append("no statement ran at all under the small budget")
        return
    connection = pyodbc.connect(connection_string(0), autocommit=True)
    connection.timeout = TIMEOUT_S
    state, message, seconds = timed(lambda: connection.cursor().execute(HOLDING).fetchone())
    print(f"after {len(holders)} holding statements of another thread: {state} in {seconds:.1f} s: {message[:160]}")
    if "HYT00" != state:
        failures.append(f"a statement that must wait ended with {state} {message}, not HYT00")
    elif not (TIMEOUT_S - 0.5 <= seconds <= TIMEOUT_S + 2):
        failures.append(f"it ended after {seconds:.1f} s, not at its {TIMEOUT_S} s time-out")

    connection.timeout = 0
    cursor = connection.cursor()
    cancel_at = [None]

    def cancel():
        time.sleep(CANCEL_AFTER_S)
        cancel_at[0] = time.monotonic()
        cursor.cancel()

    canceler = threading.Thread(target=cancel, daemon=True)
    canceler.start()
    state, message, seconds = timed(lambda: cursor.execute(HOLDING).fetchone())
    ended = time.monotonic()
    canceler.join(10)
    late = (ended - cancel_at[0]) if cancel_at[0] is not None else None
    print(f"canceled from another thread: {state} in {seconds:.1f} s: {message[:160]}")
    if "HY008" != state:
        failures.append(f"a canceled wait ended with {state} {message}, not HY008")
    elif late is None or late > 2:
        failures.append(f"the cancel ended the wait {late} s after it came")

    runs_once_closed(connection, holders, "another thread's cursors", failures)
    holding.close()


def wait_for_memory(pyodbc, failures):
    for mode in (0, 2):
        if not own_cursors_hold(pyodbc, mode, failures):
            return
    other_thread_holds(pyodbc, failures)


def as_set(in_rows):
    """The rows as a multiset (NULL keys do not sort among numbers)."""
    return sorted(repr(tuple(row)) for row in in_rows)


def alone_over_budget(pyodbc, failures):
    """Under a budget of 1 MiB a hashed GROUP BY alone needs more than the
    budget: HY001 at once, "(4294)", its text naming the setting to raise."""
    for mode in (0, 2):
        connection = pyodbc.connect(connection_string(mode), autocommit=True)
        state, message, seconds = timed(lambda: connection.cursor().execute(OVER_ONE_MIB).fetchall())
        print(f"mode {mode}: alone over {TINY_BUDGET_MIB} MiB: {state} in {seconds:.1f} s: {message[:160]}")
        if "HY001" != state or "(4294)" not in message or "MemoryManagerMemoryLimit" not in message:
            failures.append(f"mode {mode}: ended with {state} {message}, not HY001 (4294) naming "
                            "MemoryManagerMemoryLimit")
        connection.close()


def mix(pyodbc, failures):
    """MIX_CONNECTIONS threads, a connection each, run a mix of joins and
    groups for MIX_SECONDS under a budget of MIX_BUDGET_MIB: each statement
    runs alone in the budget, so none may end with HY001 (they wait for one
    another's memory instead)."""
    statements = {}
    probe = pyodbc.connect(connection_string(0), autocommit=True)
    for name, sql in MIX:
        statements[name] = (sql, as_set(probe.execute(sql).fetchall()))
    probe.close()
    deadline = time.monotonic() + MIX_SECONDS
    calls = []
    out_of_memory = []
    other_errors = []
    wrong = []
    lock = threading.Lock()

    def run(in_index):
        connection = pyodbc.connect(connection_string(0), autocommit=True)
        connection.timeout = MIX_TIMEOUT_S
        names = [name for name, _ in MIX]
        turn = in_index
        while time.monotonic() < deadline:
            name = names[turn % len(names)]
            turn += 1
            sql, expected = statements[name]
            began = time.monotonic()
            try:
                rows = as_set(connection.cursor().execute(sql).fetchall())
                outcome = None if rows == expected else "wrong"
            except pyodbc.Error as error:
                outcome = (error.args[0], str(error.args[-1])[:160])
            with lock:
                calls.append(name)
                if outcome == "wrong":
                    wrong.append(name)
                elif outcome is not None and "HY001" == outcome[0]:
                    out_of_memory.append((name, time.monotonic() - began, outcome[1]))
                elif outcome is not None:
                    other_errors.append((name, outcome))
        connection.close()

    run_all(run, range(MIX_CONNECTIONS))
    timeouts = sum(1 for _, outcome in other_errors if "HYT00" == outcome[0])
    print(f"{MIX_CONNECTIONS} connections, {MIX_SECONDS} s under {MIX_BUDGET_MIB} MiB: {len(calls)} calls "
          f"({len(calls) * 60 / MIX_SECONDS:.0f} a minute), {len(out_of_memory)} HY001, {timeouts} HYT00, "
          f"{len(other_errors) - timeouts} other errors, {len(wrong)} wrong answers")
    if not calls:
        failures.append("no statement ended")
    if out_of_memory:
        failures.append(f"{len(out_of_memory)} statements that run alone in the budget ended with HY001, "
                        f"first: {out_of_memory[0]}")
    if other_errors:
        failures.append(f"{len(other_errors)} statements failed otherwise, first: {other_errors[0]}")
    if wrong:
        failures.append(f"{len(wrong)} answers differ from a lone run's: {wrong[:3]}")


def idle_beside_busy(pyodbc, failures):
    """The main thread opens SPILLING_JOIN on a connection and reads one
    row; IDLE_BUSY threads loop it, a connection each; the main thread runs
    JOIN IDLE_RUNS times on a second connection (query time-out
    MIX_TIMEOUT_S). Each small join gives a lone run's rows, at once and not
    at a time-out, and no busy join fails."""
    probe = pyodbc.connect(connection_string(0), autocommit=True)
    expected = as_set(probe.execute(JOIN).fetchall())
    began = time.monotonic()
    spilled = len(probe.execute(SPILLING_JOIN).fetchall())
    print(f"alone: the spilling join gives {spilled} rows in {time.monotonic() - began:.1f} s")
    probe.close()
    idle_connection = pyodbc.connect(connection_string(0), autocommit=True)
    idle = idle_connection.cursor()
    idle.execute(SPILLING_JOIN)
    if idle.fetchone() is None:
        failures.append("the spilling join gives no row")
        return
    stop = threading.Event()
    lock = threading.Lock()
    busy_runs = []
    busy_errors = []

    def busy(_):
        connection = pyodbc.connect(connection_string(0), autocommit=True)
        connection.timeout = 300
        while not stop.is_set():
            state, message, seconds = timed(lambda: busy_runs.append(
                len(connection.cursor().execute(SPILLING_JOIN).fetchall())))
            if state is not None:
                with lock:
                    busy_errors.append((state, message[:200], round(seconds, 1)))
        connection.close()

    threads = [threading.Thread(target=busy, args=(index,)) for index in range(IDLE_BUSY)]
    for thread in threads:
        thread.start()
    # The busy joins under way before the small one asks.
    time.sleep(2)
    small = pyodbc.connect(connection_string(0), autocommit=True)
    small.timeout = MIX_TIMEOUT_S
    for run in range(IDLE_RUNS):
        rows = []
        state, message, seconds = timed(lambda: rows.extend(small.cursor().execute(JOIN).fetchall()))
        print(f"small join {run + 1} beside the idle cursor and {IDLE_BUSY} busy threads: "
              f"{state or 'rows'} in {seconds:.1f} s {message[:200]}")
        if state is not None:
            failures.append(f"small join {run + 1} ended with {state} after {seconds:.1f} s: {message[:200]}")
        elif as_set(rows) != expected:
            failures.append(f"small join {run + 1} gave {len(rows)} rows, not a lone run's {len(expected)}")
    stop.set()
    # Closed, the idle cursor gives back what the busy joins may wait for.
    idle.close()
    idle_connection.close()
    for thread in threads:
        thread.join(600)
    small.close()
    print(f"busy joins: {len(busy_runs)} ended, {len(busy_errors)} failed")
    if busy_errors:
        failures.append(f"{len(busy_errors)} busy joins failed, first: {busy_errors[0]}")
    wrong = [count for count in busy_runs if count != spilled]
    if wrong:
        failures.append(f"{len(wrong)} busy joins gave other row counts than {spilled}: {wrong[:3]}")


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "concurrent"
    # Before pyodbc loads the driver: the budget is read once, at load.
    budget = {"concurrent": "", "wait": f"MemoryManagerMemoryLimit={SMALL_BUDGET_MIB}\n",
              "mix": f"MemoryManagerMemoryLimit={MIX_BUDGET_MIB}\n",
              "idle": f"MemoryManagerMemoryLimit={MIX_BUDGET_MIB}\n",
              "alone": f"MemoryManagerMemoryLimit={TINY_BUDGET_MIB}\n"}[mode]
    private_settings(budget)
    import pyodbc
    from sql_modes import report

    try:
        pyodbc.connect(connection_string(), autocommit=True).close()
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    failures = []
    {"concurrent": concurrent_joins, "wait": wait_for_memory, "mix": mix, "idle": idle_beside_busy,
     "alone": alone_over_budget}[mode](pyodbc, failures)
    code = report(failures)
    # A statement left waiting would keep the process from exiting.
    sys.stdout.flush()
    os._exit(code)


if __name__ == "__main__":
    sys.exit(main())
