"""A parameter array that meets its query time-out on a frozen node, through
libodbc (param_array_program.c, every record and the status array), against
a node of the test's own (see test_cql_faults_pyodbc.py, whose node helper
this shares): 20,000 sets of an INSERT, the node frozen once the first rows
of the array, or those of its first batch and one more, have landed (the
row of that set read by its key), a
query time-out of 2 s, in modes 0 and 2 with asynchronous writes off and on,
and in batches of one set.  The call ends with SQL_ERROR and every record
it leaves is HYT00 (never the cancel's HY008, nor a fall-back's refusal);
the sets that were sent and not answered are SQL_PARAM_ERROR and their
records say that they may or may not have been written, the sets never
sent are SQL_PARAM_UNUSED, and record 1, read alone into 512 bytes as
turbodbc reads it, says which set failed and what became of it.

Arrays of 1 and 4 sets meet the time-out with the node frozen before the
call (once the program says that the statement is ready), prepared and
executed directly, in modes 0 and 2 with asynchronous writes off and on:
cold (the call's first requests are cut off, the prepare among them) and
warm (run once before, so that the writes themselves are sent and cut
off).  The status array and the processed count are set, whatever path
the failure took.  Perl's DBD::ODBC sends 5,000 sets in one call with its
array operations on the node frozen the same way: every record it gathers
is HYT00 (beside the note of records not kept), never HY008, and the first
says which set failed.  Once the node is thawed and what it had taken has
landed, every claim is held against the rows read back through CQL
(python3-cassandra): a set SQL_PARAM_SUCCESS is there, a set
SQL_PARAM_UNUSED is not, nor is a failed set whose record does not say that
it may have been written, and every count of written sets a record gives is
the count of those sets that are there.

Arguments: the repository root and a folder for the node's files."""
import os
import re
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_cql_faults_pyodbc as faults  # noqa: E402
from sql_modes import report  # noqa: E402

KEYSPACE = "quarn_param_array_timeout"
T = f"{KEYSPACE}.t"
PROGRAM = os.environ.get("QUARN_PARAM_ARRAY_PROGRAM")
SETS = 20000
TIMEOUT = 2
# The sets of a batch (the driver's default CachedRowsLimit).
BATCH = 5000
SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_ERROR, SQL_PARAM_UNUSED = 0, 6, 5, 7
SQL_ERROR = -1
# A bound only to end a hang: the call's own bound is its 2 s time-out.
CALL_BOUND = 300
NOTE = re.compile(r"Parameter set (\d+) of \d+ failed(?P<unknown> and may or may not have been written)?"
                  r"(?:; every set before it was (?P<every>written)"
                  r"|; sets written before it: (?P<written>\d+) of (?P<before>\d+)"
                  r"|; of the (?P<of>\d+) sets before it, (?P<some>\d+) were written and (?P<maybe>\d+) may or may not"
                  r")?")


def freeze(node):
    """Stops the node; the node's signal returns once every thread of it
    has stopped, so an answer after this is no frozen node's."""
    node.signal(signal.SIGSTOP)


def stored_keys(session):
    return {row.k for row in session.execute(f"SELECT k FROM {T}")}


# Runs of an array that ended whole before the freeze could land, at most:
# the case is run again rather than judged on an array that met no freeze.
ATTEMPTS = 3


def run_frozen(node, session, mode, asynchronous, frozen_after, setting=""):
    """The array run with the node frozen once the row of set frozen_after
    is in the table; (answer, error text).  The freeze is tied to that row,
    read by its key (a point read costs the same however many rows have
    landed, where a count of the table grew with them and fell behind a
    fast array); an array that ends whole before the freeze lands is run
    again, and one that met its time-out before it (a loaded node that did
    not write the rows in time) is judged as it is, every claim against the
    rows, and said."""
    for attempt in range(1, ATTEMPTS + 1):
        frozen, answer, error = run_once(node, session, mode, asynchronous, frozen_after, setting)
        if error or frozen:
            return answer, error
        if any(r[2] == "HYT00" for r in answer[2]):
            print(f"note: mode {mode}, asynchronous writes {asynchronous}{setting}: the array met its time-out "
                  f"before set {frozen_after} landed, the node not frozen: its claims are held all the same")
            return answer, None
        print(f"note: mode {mode}, asynchronous writes {asynchronous}{setting}: the array ended whole before "
              f"the node was frozen (run {attempt} of {ATTEMPTS})")
    return None, f"the array ended whole before the node was frozen, {ATTEMPTS} times: {answer[0]}"


def run_once(node, session, mode, asynchronous, frozen_after, setting):
    """One run of the array: (frozen, answer, error text)."""
    session.execute(f"TRUNCATE {T}")
    connection = (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port};"
                  f"QueryMode={mode};EnableAsynchronousWrites={asynchronous}{setting}")
    landed = session.prepare(f"SELECT k FROM {T} WHERE k = ?")
    program = subprocess.Popen([PROGRAM, connection, "int", f"INSERT INTO {T} (k, i) VALUES (?, ?)", str(TIMEOUT)],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    frozen = threading.Event()
    failed = []

    def freeze_when_landed():
        try:
            while program.poll() is None:
                if session.execute(landed, (frozen_after,)).one() is not None:
                    freeze(node)
                    frozen.set()
                    return
        except Exception as error:  # noqa: BLE001 - said as the run's error
            failed.append(f"the freeze failed: {error}")

    watcher = threading.Thread(target=freeze_when_landed)
    watcher.start()
    try:
        out, err = program.communicate("".join(f"{k}|{k}\n" for k in range(1, SETS + 1)), timeout=CALL_BOUND)
    finally:
        watcher.join()
        node.signal(signal.SIGCONT)
    lines = out.splitlines()
    if failed or program.returncode != 0 or len(lines) < 2:
        return frozen.is_set(), None, "; ".join(failed) or f"exit {program.returncode}: {out[:300]} {err[:300]}"
    records = [line.split(" ", 4) for line in lines[2:]]
    return frozen.is_set(), (lines[0], [int(s) for s in lines[1].split(" ")[1].split(",")], records), None


def settled_keys(session):
    """The keys once the writes the frozen node had taken have landed: the
    same twice in a row, a second apart."""
    last = stored_keys(session)
    for _ in range(30):
        time.sleep(1)
        now = stored_keys(session)
        if now == last:
            return now
        last = now
    return last


def check_claims(what, answer, stored, failures, first=None):
    """Every claim of the statuses and the records against the rows stored;
    first: record 1 as read alone (the program's FIRST line), for an array
    of more than one set."""
    head, statuses, records = answer
    if not head.startswith(f"RC {SQL_ERROR} "):
        failures.append(f"{what}: {head}")
    if not any(r[2] == "HYT00" for r in records):
        failures.append(f"{what}: no HYT00 record: {[r[1:4] for r in records[:5]]}")
    # The warning that more records were not kept is no cause.
    others = [r[1:4] for r in records if r[2] != "HYT00" and not r[2].startswith("01")]
    if others:
        failures.append(f"{what}: records of other states than the time-out's: {others[:5]}")
    processed = int(head.split(" ")[3])
    ran = max((k for k, status in enumerate(statuses, start=1) if status != SQL_PARAM_UNUSED), default=0)
    if processed != ran or any(status not in (SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_ERROR,
                                                SQL_PARAM_UNUSED) for status in statuses):
        failures.append(f"{what}: processed {processed}, statuses {statuses[:10]}")
    if first is not None:
        match = NOTE.search(first)
        if not first.startswith("HYT00 ") or not match or statuses[int(match.group(1)) - 1] != SQL_PARAM_ERROR:
            failures.append(f"{what}: record 1 does not say which set failed: {first}")
    counts = {}
    for status in statuses:
        counts[status] = counts.get(status, 0) + 1
    print(f"{what}: {head}; statuses {counts}; {len(records)} records; {len(stored)} rows stored")
    for k, status in enumerate(statuses, start=1):
        if status in (SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO) and k not in stored:
            failures.append(f"{what}: set {k} is {status} but its row is not there")
            break
        if status == SQL_PARAM_UNUSED and k in stored:
            failures.append(f"{what}: set {k} is unused but its row is there")
            break
    wrong = []
    noted = 0
    for row, text in ((r[1], r[4] if len(r) > 4 else "") for r in records):
        match = NOTE.search(text)
        if not match:
            continue
        noted += 1
        failed = int(match.group(1))
        # -1: the copy of the first failed set's record that leads the records.
        if row not in (str(failed), "-1") or statuses[failed - 1] != SQL_PARAM_ERROR:
            wrong.append(f"row {row} (status {statuses[failed - 1]}): {text}")
        elif not match.group("unknown") and failed in stored:
            wrong.append(f"row {row} is there: {text}")
        before = len([k for k in range(1, failed) if k in stored])
        if match.group("every") and before != failed - 1:
            wrong.append(f"row {row}, {before} stored before it: {text}")
        if match.group("written") and int(match.group("written")) != before:
            wrong.append(f"row {row}, {before} stored before it: {text}")
        if match.group("of"):
            some, maybe = int(match.group("some")), int(match.group("maybe"))
            if not some <= before <= some + maybe:
                wrong.append(f"row {row}, {before} stored before it: {text}")
    if not noted and len(statuses) > 1:
        failures.append(f"{what}: no record says which set failed: {[r[1:] for r in records[:3]]}")
    if len(statuses) == 1 and not any(len(r) > 4 and "outcome of any write already sent is unknown" in r[4]
                                            for r in records):
        failures.append(f"{what}: the record does not say that the write may have landed: {records}")
    if wrong:
        failures.append(f"{what}: {len(wrong)} records claim what the rows deny, first {wrong[:3]}")


def run_held(node, program, on_ready=None):
    """Runs a program that writes READY to standard error once its call is
    ready to go and then waits for a line: once it is ready (and on_ready,
    given what the program said, answered no error text) the node is frozen
    and the line sent; the node is thawed once the program has ended.
    (whether it got ready, what it said, its output, its errors)."""
    said = []
    try:
        for line in iter(program.stderr.readline, ""):
            said.append(line.strip())
            if said[-1] == "READY":
                break
        else:
            return False, said, program.communicate(timeout=CALL_BOUND)[0], ""
        refusal = on_ready(said) if on_ready else None
        if refusal:
            program.kill()
            return False, said, refusal, ""
        freeze(node)
        program.stdin.write("go\n")
        program.stdin.flush()
        out, err = program.communicate(timeout=CALL_BOUND)
        return True, said, out, err
    finally:
        node.signal(signal.SIGCONT)
        if program.poll() is None:
            program.kill()
        program.wait()


def run_paused_before(node, session, mode, asynchronous, sets, direct, warm):
    """The array run with the node frozen once the program says that the
    statement is ready (run once before when warm); (answer, record 1 as
    read alone, error text)."""
    session.execute(f"TRUNCATE {T}")
    connection = (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host=127.0.0.1;Port={node.port};"
                  f"QueryMode={mode};EnableAsynchronousWrites={asynchronous}")
    env = dict(os.environ, QUARN_PARAM_ARRAY_HOLD="1", QUARN_PARAM_ARRAY_FIRST_RECORD="1")
    if direct:
        env["QUARN_PARAM_ARRAY_DIRECT"] = "1"
    if warm:
        env["QUARN_PARAM_ARRAY_WARM"] = "1"
    program = subprocess.Popen([PROGRAM, connection, "int", f"INSERT INTO {T} (k, i) VALUES (?, ?)", str(TIMEOUT)],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=env)
    program.stdin.write("".join(f"{k}|{k}\n" for k in range(1, sets + 1)) + ".\n")
    program.stdin.flush()

    def after_warm_run(said):
        if "WARM 0" not in said:
            return f"the first run failed: {said}"
        # What the frozen call leaves is its own.
        session.execute(f"TRUNCATE {T}")
        return None

    ready, said, out, err = run_held(node, program, after_warm_run if warm else None)
    if not ready:
        return None, None, f"the program did not get ready: {said} {out[:300]}"
    lines = out.splitlines()
    if program.returncode != 0 or len(lines) < 3 or not lines[-1].startswith("FIRST "):
        return None, None, f"exit {program.returncode}: {out[:300]} {err[:300]}"
    records = [line.split(" ", 4) for line in lines[2:-1]]
    first = lines[-1].split(" ", 1)[1]
    return (lines[0], [int(s) for s in lines[1].split(" ")[1].split(",")], records), first, None


def check_sent_unknown(what, answer, failures):
    """Writes sent and cut off: no failed set of them is told unwritten."""
    _, statuses, records = answer
    notes = [NOTE.search(r[4]) for r in records if len(r) > 4]
    told = [note.group(0) for note in notes if note and not note.group("unknown")]
    if len(statuses) > 1 and told:
        failures.append(f"{what}: sets sent and cut off told as not written: {told[:2]}")


def perl_cases(node, session, failures):
    """DBD::ODBC's array operations frozen before the call, modes 0 and 2."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "param_array_timeout_perl.pl")
    for mode, asynchronous in ((0, 1), (2, 0)):
        what = f"Perl array operations, mode {mode}, asynchronous writes {asynchronous}, 5000 sets frozen before the call"
        session.execute(f"TRUNCATE {T}")
        program = subprocess.Popen(["perl", script, str(node.port), str(mode), str(asynchronous), T, "5000",
                                    str(TIMEOUT)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        ready, said, out, err = run_held(node, program)
        if not ready:
            if program.returncode == 77:
                print(f"{what}: skipped, {out.strip()}")
            else:
                failures.append(f"{what}: exit {program.returncode}: {said} {out[:300]}")
            continue
        lines = out.splitlines()
        if program.returncode != 0 or len(lines) < 2 or not lines[0].startswith("DONE "):
            failures.append(f"{what}: exit {program.returncode}: {out[:300]} {err[:300]}")
            continue
        records = [line.split(" ", 2) for line in lines[2:] if line.startswith("RECORD ")]
        print(f"{what}: {lines[0]}, {lines[1]}; {len(records)} records")
        # DBI's state is the last record's: on so long an array, the note
        # that more records were not kept (01000).
        causes = {r[1] for r in records if not r[1].startswith("01")}
        if lines[0] != "DONE undef" or causes != {"HYT00"}:
            failures.append(f"{what}: {lines[0]}, the records' states {sorted({r[1] for r in records})}")
        if not records or "Parameter set 1 of 5000 failed" not in records[0][2]:
            failures.append(f"{what}: the first record does not say which set failed: {records[:1]}")


def main(root, folder):
    if not PROGRAM:
        print("FAIL: QUARN_PARAM_ARRAY_PROGRAM is not set")
        return 1
    node = faults.OwnNode(root, folder)
    node.run("start")
    failures = []
    try:
        from cassandra.cluster import Cluster

        cluster = Cluster(["127.0.0.1"], port=node.port, connect_timeout=20)
        session = cluster.connect()
        session.default_timeout = 60
        session.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        session.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                        "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        session.execute(f"CREATE TABLE {T} (k int PRIMARY KEY, i int)")
        # Each mode and writing freezes the node in the first batch or just
        # past it, which leaves the first batch answered or not; batches of
        # one set send each set's row alone, while the set runs.
        for mode, asynchronous, frozen_after, setting in ((0, 0, 1, ""), (0, 1, BATCH + 1, ""), (2, 0, BATCH + 1, ""),
                                                          (2, 1, 1, ""), (0, 0, 100, ";CachedRowsLimit=1")):
            what = f"mode {mode}, asynchronous writes {asynchronous}{setting}, frozen after {frozen_after} rows"
            answer, error = run_frozen(node, session, mode, asynchronous, frozen_after, setting)
            if error:
                failures.append(f"{what}: {error}")
                continue
            check_claims(what, answer, settled_keys(session), failures)
        # Frozen before the call: a table of the shapes, each of mode,
        # writing, size, execution and warmth in several.
        for mode, asynchronous, sets, direct, warm in ((0, 0, 4, False, True), (0, 1, 4, False, False),
                                                       (2, 0, 1, False, False), (2, 1, 4, False, True),
                                                       (0, 0, 4, True, False), (0, 1, 1, True, True),
                                                       (2, 0, 4, True, True), (2, 1, 1, True, False),
                                                       (2, 1, 4, True, False)):
            what = (f"mode {mode}, asynchronous writes {asynchronous}, {sets} sets "
                    f"{'executed directly' if direct else 'prepared'}{', warm' if warm else ''}, frozen before the call")
            answer, first, error = run_paused_before(node, session, mode, asynchronous, sets, direct, warm)
            if error:
                failures.append(f"{what}: {error}")
                continue
            check_claims(what, answer, settled_keys(session), failures, first if sets > 1 else None)
            if warm:
                check_sent_unknown(what, answer, failures)
        perl_cases(node, session, failures)
        session.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cluster.shutdown()
    finally:
        node.stop()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
