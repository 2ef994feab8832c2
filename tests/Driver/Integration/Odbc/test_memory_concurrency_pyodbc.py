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
  could close them while it waits. Beside another thread's, that thread
  ended, the same: an open cursor that no call runs for is idle whichever
  thread called it last, so it ends at once with HY001, with a query
  time-out and without one; it runs once the others are closed.
- Under the small budget, no query time-out, modes 0 and 2, statements
  that each leave their cursor open after one row, in three thread
  patterns: a new thread per statement on one connection, two long-lived
  workers taking turns on one connection, two workers with a connection
  each. Every statement ends within 20 s: the first runs, the next goes
  past the budget, and every one after it ends at once with HY001 naming
  MemoryManagerMemoryLimit; those that ran give a lone run's rows. Then,
  beside one such cursor of the main thread, which stays free, two workers
  with a connection each run the join to its end three times: every run
  ends within 20 s with a lone run's rows, none fails.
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
import atexit
import os
import shutil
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
# The thread patterns: statements each, the longest a statement may take,
# and the longest an HY001 may take to come.
PATTERN_STATEMENTS = 4
PATTERN_LIMIT_S = 20
AT_ONCE_S = 5
# The runs of each of the busy workers beside an idle cursor.
BUSY_ROUNDS = 3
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


# The private settings folders, removed by hand before os._exit (which runs
# no atexit handler).
SETTINGS_FOLDERS = []


def private_settings(in_lines):
    folder = tempfile.mkdtemp(prefix="quarn-memory-concurrency-")
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    SETTINGS_FOLDERS.append(folder)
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
    """Cursors of a thread that has ended fill the small budget, one of them
    past it: nothing runs for them, so the next statement, on another
    connection and thread, cannot wait for them. It ends at once with HY001
    naming the setting, with a query time-out and without one (the time-out
    is not waited out); once they are closed it runs."""
    holding, holders = hold_budget(pyodbc, 0)
    if not holders:
        failures.append("no statement ran at all under the small budget")
        return
    connection = pyodbc.connect(connection_string(0), autocommit=True)
    for timeout in (TIMEOUT_S, 0):
        connection.timeout = timeout
        state, message, seconds = timed(lambda: connection.cursor().execute(HOLDING).fetchone())
        print(f"after {len(holders)} idle statements of an ended thread, time-out {timeout} s: {state} in "
              f"{seconds:.1f} s: {message[:160]}")
        if "HY001" != state or "(2007)" not in message or "MemoryManagerMemoryLimit" not in message:
            failures.append(f"time-out {timeout} s: beside idle cursors a statement ended with {state} {message}, "
                            "not HY001 (2007) naming MemoryManagerMemoryLimit")
        elif seconds > (TIMEOUT_S - 0.5 if timeout else AT_ONCE_S):
            failures.append(f"time-out {timeout} s: it took {seconds:.1f} s to give up")
    runs_once_closed(connection, holders, "an ended thread's cursors", failures)
    holding.close()


def wait_for_memory(pyodbc, failures):
    for mode in (0, 2):
        if not own_cursors_hold(pyodbc, mode, failures):
            return
    other_thread_holds(pyodbc, failures)


def one_statement(in_connection, out_results):
    """HOLDING on a cursor of in_connection, one row read and the cursor
    left open: appends (cursor, row) or (None, (state, message, seconds))."""
    cursor = in_connection.cursor()
    rows = []
    state, message, seconds = timed(lambda: rows.append(cursor.execute(HOLDING).fetchone()))
    out_results.append((cursor, rows[0]) if state is None else (None, (state, message, seconds)))


class Worker:
    """A long-lived thread that runs one_statement on its connection when told."""

    def __init__(self, in_connection):
        self.connection = in_connection
        self.work = threading.Semaphore(0)
        self.done = threading.Semaphore(0)
        self.results = None
        self.stopping = False
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()

    def loop(self):
        while True:
            self.work.acquire()
            if self.stopping:
                return
            one_statement(self.connection, self.results)
            self.done.release()

    def run(self, out_results):
        self.results = out_results
        self.work.release()
        return self.done.acquire(timeout=PATTERN_LIMIT_S)

    def stop(self):
        self.stopping = True
        self.work.release()


def thread_patterns(pyodbc, failures):
    """In each pattern and mode, PATTERN_STATEMENTS statements one after the
    other, each leaving its cursor open after one row, under the small budget
    and without a query time-out: each ends within PATTERN_LIMIT_S; the first
    ones run, the last of them past the budget (the open cursors idle,
    whichever thread called them), and every one after it ends at once with
    HY001 (2007) naming the setting; the cursors that ran then give the rest
    of a lone run's rows."""
    probe = pyodbc.connect(connection_string(0), autocommit=True)
    expected = as_set(probe.execute(HOLDING).fetchall())
    probe.close()
    if not expected:
        failures.append("the grouping join gives no rows")
        return

    def new_thread_each(in_mode, out_results):
        connection = pyodbc.connect(connection_string(in_mode), autocommit=True)
        for _ in range(PATTERN_STATEMENTS):
            thread = threading.Thread(target=one_statement, args=(connection, out_results), daemon=True)
            thread.start()
            thread.join(PATTERN_LIMIT_S)
            if thread.is_alive():
                return [connection], False
        return [connection], True

    def taking_turns(in_connections, out_results):
        workers = [Worker(connection) for connection in in_connections]
        ended = all(workers[index % 2].run(out_results) for index in range(PATTERN_STATEMENTS))
        for worker in workers:
            worker.stop()
        return ended

    def two_workers_one_connection(in_mode, out_results):
        connection = pyodbc.connect(connection_string(in_mode), autocommit=True)
        return [connection], taking_turns([connection, connection], out_results)

    def two_workers_two_connections(in_mode, out_results):
        connections = [pyodbc.connect(connection_string(in_mode), autocommit=True) for _ in range(2)]
        return connections, taking_turns(connections, out_results)

    patterns = [("a new thread per statement on one connection", new_thread_each),
                ("two workers taking turns on one connection", two_workers_one_connection),
                ("two workers with a connection each", two_workers_two_connections)]
    for mode in (0, 2):
        for name, pattern in patterns:
            what = f"mode {mode}, {name}"
            results = []
            began = time.monotonic()
            connections, ended = pattern(mode, results)
            outcomes = ["rows" if cursor is not None else f"{error[0]} in {error[2]:.1f} s"
                        for cursor, error in results]
            print(f"{what}: {', '.join(outcomes)} ({time.monotonic() - began:.1f} s)")
            if not ended:
                failures.append(f"{what}: statement {len(results) + 1} still runs after {PATTERN_LIMIT_S} s")
                # A statement left waiting keeps its connection: stop here.
                return
            ran = next((index for index, (cursor, _) in enumerate(results) if cursor is None), len(results))
            if ran < 2 or ran == len(results):
                failures.append(f"{what}: {ran} of {len(results)} statements ran, not the first two and "
                                "then no more")
            for index, (cursor, outcome) in enumerate(results[ran:], ran):
                if cursor is not None:
                    failures.append(f"{what}: statement {index + 1} ran after one gave up")
                    continue
                state, message, seconds = outcome
                if "HY001" != state or "(2007)" not in message or "MemoryManagerMemoryLimit" not in message:
                    failures.append(f"{what}: statement {index + 1} ended with {state} {message[:200]}, "
                                    "not HY001 (2007) naming MemoryManagerMemoryLimit")
                elif seconds > AT_ONCE_S:
                    failures.append(f"{what}: statement {index + 1} took {seconds:.1f} s to give up")
            for index, (cursor, first) in enumerate(results):
                if cursor is not None:
                    rows = as_set([first] + cursor.fetchall())
                    if rows != expected:
                        failures.append(f"{what}: statement {index + 1} gave {len(rows)} rows, not a lone "
                                        f"run's {len(expected)}")
                    cursor.close()
            for connection in connections:
                connection.close()
    busy_beside_idle(pyodbc, expected, failures)


def busy_beside_idle(pyodbc, in_expected, failures):
    """The main thread leaves HOLDING open after one row and stays free; two
    workers, a connection each, run it to its end BUSY_ROUNDS times, without
    a query time-out. The idle cursor cannot give its memory back, so the
    busy statements take turns past the budget: each ends within
    PATTERN_LIMIT_S with a lone run's rows."""
    idle_connection = pyodbc.connect(connection_string(0), autocommit=True)
    idle = idle_connection.cursor()
    idle.execute(HOLDING).fetchone()
    lock = threading.Lock()
    runs = []
    errors = []

    def busy(_):
        connection = pyodbc.connect(connection_string(0), autocommit=True)
        for _ in range(BUSY_ROUNDS):
            rows = []
            state, message, seconds = timed(lambda: rows.extend(connection.cursor().execute(HOLDING).fetchall()))
            with lock:
                if state is None:
                    runs.append((as_set(rows) == in_expected, seconds))
                else:
                    errors.append((state, message[:200], round(seconds, 1)))
        connection.close()

    threads = [threading.Thread(target=busy, args=(index,), daemon=True) for index in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(PATTERN_LIMIT_S * BUSY_ROUNDS)
    print(f"beside an idle cursor of a free thread: {len(runs)} busy runs ended, {len(errors)} failed, longest "
          f"{max([seconds for _, seconds in runs], default=0):.1f} s")
    if any(thread.is_alive() for thread in threads):
        failures.append(f"beside an idle cursor of a free thread a busy statement still runs after "
                        f"{PATTERN_LIMIT_S * BUSY_ROUNDS} s")
        return
    if errors:
        failures.append(f"{len(errors)} busy statements failed beside the idle cursor, first: {errors[0]}")
    if any(not right for right, _ in runs):
        failures.append("a busy statement beside the idle cursor gave other rows than a lone run")
    if any(seconds > PATTERN_LIMIT_S for _, seconds in runs):
        failures.append(f"a busy statement took more than {PATTERN_LIMIT_S} s")
    idle.close()
    idle_connection.close()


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
              "threads": f"MemoryManagerMemoryLimit={SMALL_BUDGET_MIB}\n",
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
    {"concurrent": concurrent_joins, "wait": wait_for_memory, "threads": thread_patterns, "mix": mix,
     "idle": idle_beside_busy,
     "alone": alone_over_budget}[mode](pyodbc, failures)
    code = report(failures)
    # A statement left waiting would keep the process from exiting.
    sys.stdout.flush()
    for folder in SETTINGS_FOLDERS:
        shutil.rmtree(folder, ignore_errors=True)
    os._exit(code)


if __name__ == "__main__":
    sys.exit(main())
