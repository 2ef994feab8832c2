"""A parameter array that fails part way says which set failed, in query
modes 0 and 2.

An UPDATE or INSERT array with one bad set (text that is no number, or a
key longer than Cassandra takes, which the node refuses) fails the call;
the failed set's record says in its text which set of how many it is, that
the sets before it were written and that none after it ran, so that a
client that shows only the texts (pyodbc's fast executemany) tells the
application.  Through libodbc (param_array_program.c) the record carries
the set's number as SQL_DIAG_ROW_NUMBER, and the statuses agree: the sets
before it SQL_PARAM_SUCCESS, it SQL_PARAM_ERROR, the rest SQL_PARAM_UNUSED,
and the processed count reaches it.  A batch of rows lost together
(CachedRowsLimit 5, a refused key in it) marks each of its sets and says how
many before each were written.  With asynchronous writes each set's row
goes in a request of its own: a 40-set INSERT whose set 20 has a key the
node refuses (an empty one) stores the other 39, and only set 20 fails,
its record naming the node's refusal; with them off the one batch is
refused whole and every set says so; sent 7 sets a time, the sets after
the send that held the refused one do not run, and the same statement run
again with good keys succeeds whole.  The first failed set's record, the one
pyodbc shows (1,000 sets, set 407's key refused), says how many of the sets
after it were written, failed or did not run, in each write mode.  A set
whose rows go in two sends (CachedRowsLimit 2 or 3: an INSERT ... SELECT of
three rows a set, an INSERT of two rows a set), the second refused, is told
that it may or may not have been written, its first rows being stored; a
set whose rows all went in a send before the refused one stays written.
What the records say was written is what CQL (python3-cassandra) reads
back.

The tables live in a keyspace of the test's own, made and dropped here."""
import os
import re
import subprocess
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_param_array_row"
T = f"{KEYSPACE}.t"
TEXT_KEYED = f"{KEYSPACE}.by_name"
W = f"{KEYSPACE}.w"
SOURCE = f"{KEYSPACE}.src"
PROGRAM = os.environ.get("QUARN_PARAM_ARRAY_PROGRAM")
SETS = 1000
LONG_KEY = "x" * 70000
SQL_PARAM_SUCCESS, SQL_PARAM_ERROR, SQL_PARAM_UNUSED = 0, 5, 7
SQL_ERROR = -1


def note(failed, total, written=None, rest_unused=True):
    """What the failed set's record says of where it stood."""
    if failed == 1:
        text = f"Parameter set 1 of {total} failed."
    elif written is None or written == failed - 1:
        text = f"Parameter set {failed} of {total} failed; every set before it was written."
    else:
        text = f"Parameter set {failed} of {total} failed; sets written before it: {written} of {failed - 1}."
    return text + (" No set after it was executed." if failed < total and rest_unused else "")


def run_program(mode, binding, text, sets, setting=""):
    """The array through param_array_program.c: (first line, statuses,
    records as [row, state, native, text]), or a failure's text."""
    done = subprocess.run([PROGRAM, connection_string(mode) + setting, binding, text],
                          input="".join("|".join(map(str, s)) + "\n" for s in sets), capture_output=True, text=True,
                          timeout=120)
    lines = done.stdout.splitlines()
    if done.returncode != 0 or len(lines) < 2:
        return f"exit {done.returncode}: {done.stdout[:300]} {done.stderr[:300]}"
    return lines[0], [int(s) for s in lines[1].split(" ")[1].split(",")], [line.split(" ", 4) for line in lines[2:]]


def reset(session):
    session.execute(f"TRUNCATE {T}")
    session.execute(f"TRUNCATE {TEXT_KEYED}")
    statement = session.prepare(f"INSERT INTO {T} (k, v) VALUES (?, 0)")
    from cassandra.concurrent import execute_concurrent_with_args
    execute_concurrent_with_args(session, statement, [(k,) for k in range(SETS)], concurrency=64)


def values(session):
    return {row.k: row.v for row in session.execute(f"SELECT k, v FROM {T}")}


def check_written(session, what, written_keys, new_value, failures, present=None):
    """Keys whose set was written hold new_value(k); the others 0, or no row
    when present says which keys had one before."""
    found = values(session)
    wrong = []
    for k in range(SETS):
        expected = new_value(k) if k in written_keys else (0 if present is None or k in present else None)
        if found.get(k) != expected:
            wrong.append(f"k={k}: {found.get(k)} instead of {expected}")
    if wrong:
        failures.append(f"{what}: {len(wrong)} rows wrong, first {wrong[:3]}")


def pyodbc_cases(mode, session, failures):
    """fast_executemany over SETS sets with the bad one at the place given."""
    for failed in (1, 407, SETS):
        for kind in ("UPDATE", "INSERT"):
            what = f"mode {mode}, pyodbc {kind}, set {failed} bad"
            reset(session)
            if kind == "UPDATE":
                text, sets = f"UPDATE {T} SET v = ? WHERE k = ?", [(str(k + 1), k) for k in range(SETS)]
                sets[failed - 1] = ("no number", failed - 1)
            else:
                session.execute(f"TRUNCATE {T}")
                text, sets = f"INSERT INTO {T} (k, v) VALUES (?, ?)", [(k, str(k + 1)) for k in range(SETS)]
                sets[failed - 1] = (failed - 1, "no number")
            cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
            cursor.fast_executemany = True
            try:
                cursor.executemany(text, sets)
                failures.append(f"{what}: no error")
            except pyodbc.Error as error:
                message = str(error)
                if error.args[0] != "22018" or note(failed, SETS) not in message:
                    failures.append(f"{what}: {message}")
            check_written(session, what, set(range(failed - 1)), lambda k: k + 1, failures,
                          present=None if kind == "UPDATE" else set())

    # The node refuses the set's key: the sets before it are written.
    what = f"mode {mode}, pyodbc UPDATE, a key the node refuses in set 5 of 9"
    reset(session)
    for k in range(9):
        session.execute(f"INSERT INTO {TEXT_KEYED} (k, v) VALUES ('n{k}', -1)")
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    cursor.fast_executemany = True
    # pyodbc sizes its buffers from what the marker describes, short of the key.
    cursor.setinputsizes([(pyodbc.SQL_INTEGER, 0, 0), (pyodbc.SQL_WVARCHAR, len(LONG_KEY), 0)])
    names = [f"n{k}" for k in range(9)]
    names[4] = LONG_KEY
    try:
        cursor.executemany(f"UPDATE {TEXT_KEYED} SET v = ? WHERE k = ?", [(k, names[k]) for k in range(9)])
        failures.append(f"{what}: no error")
    except pyodbc.Error as error:
        if note(5, 9) not in str(error):
            failures.append(f"{what}: {str(error)[:400]}")
    stored = {row.k: row.v for row in session.execute(f"SELECT k, v FROM {TEXT_KEYED}")}
    if stored != {f"n{k}": (k if k < 4 else -1) for k in range(9)}:
        failures.append(f"{what}: stored {sorted(stored.items())}")

    # A batch of five rows lost together: each of its sets says how many
    # before it were written.
    what = f"mode {mode}, pyodbc INSERT, a batch lost with the key the node refuses in set 8 of 12"
    session.execute(f"TRUNCATE {TEXT_KEYED}")
    cursor = pyodbc.connect(connection_string(mode) + ";CachedRowsLimit=5", autocommit=True).cursor()
    cursor.fast_executemany = True
    cursor.setinputsizes([(pyodbc.SQL_WVARCHAR, len(LONG_KEY), 0), (pyodbc.SQL_INTEGER, 0, 0)])
    names = [f"n{k}" for k in range(12)]
    names[7] = LONG_KEY
    try:
        cursor.executemany(f"INSERT INTO {TEXT_KEYED} (k, v) VALUES (?, ?)", [(names[k], k) for k in range(12)])
        failures.append(f"{what}: no error")
    except pyodbc.Error as error:
        # pyodbc shows the first record: the first set of the lost batch.
        if note(6, 12, rest_unused=False) not in str(error):
            failures.append(f"{what}: {str(error)[:600]}")
    stored = {row.k: row.v for row in session.execute(f"SELECT k, v FROM {TEXT_KEYED}")}
    if stored != {f"n{k}": k for k in range(5)}:
        failures.append(f"{what}: stored {sorted(stored.items())}")


def program_cases(mode, session, failures):
    """Through libodbc: the records' row numbers and the statuses."""
    for kind, text in (("UPDATE", f"UPDATE {T} SET v = ? WHERE k = ?"), ("INSERT", f"INSERT INTO {T} (v, k) VALUES (?, ?)")):
        what = f"mode {mode}, libodbc {kind}, set 12 of 30 bad"
        reset(session)
        if kind == "INSERT":
            session.execute(f"TRUNCATE {T}")
        sets = [(k + 1, k) for k in range(30)]
        sets[11] = ("no number", 11)
        answer = run_program(mode, "char", text, sets)
        if isinstance(answer, str):
            failures.append(f"{what}: {answer}")
            continue
        head, statuses, records = answer
        if head != f"RC {SQL_ERROR} PROCESSED 12":
            failures.append(f"{what}: {head}")
        if statuses != [SQL_PARAM_SUCCESS] * 11 + [SQL_PARAM_ERROR] + [SQL_PARAM_UNUSED] * 18:
            failures.append(f"{what}: statuses {statuses}")
        if not any(r[1] == "12" and r[2] == "22018" and r[4].endswith(note(12, 30)) for r in records):
            failures.append(f"{what}: no record of row 12 with its note: {records}")
        if any(r[1] not in ("12", "-1") for r in records):
            failures.append(f"{what}: records of other rows: {records}")
        check_written(session, what, set(range(11)), lambda k: k + 1, failures,
                      present=None if kind == "UPDATE" else set())

    # The batch of sets 6 to 10 is lost with the key of set 8: each of its
    # sets says how many before it were written, and the last that none
    # after it ran.
    what = f"mode {mode}, libodbc INSERT, a batch lost with the key the node refuses in set 8 of 12"
    session.execute(f"TRUNCATE {TEXT_KEYED}")
    sets = [(f"n{k}", k) for k in range(12)]
    sets[7] = (LONG_KEY, 7)
    answer = run_program(mode, "char", f"INSERT INTO {TEXT_KEYED} (k, v) VALUES (?, ?)", sets, ";CachedRowsLimit=5")
    if isinstance(answer, str):
        failures.append(f"{what}: {answer}")
        return
    head, statuses, records = answer
    if statuses != [SQL_PARAM_SUCCESS] * 5 + [SQL_PARAM_ERROR] * 5 + [SQL_PARAM_UNUSED] * 2:
        failures.append(f"{what}: statuses {statuses}")
    for failed in range(6, 11):
        expected = note(failed, 12, 5, rest_unused=(failed == 10))
        if failed == 6:
            expected += " Of the 6 sets after it, 0 were written, 4 failed and 2 were not executed."
        if not any(r[1] == str(failed) and r[4].endswith(expected) for r in records):
            failures.append(f"{what}: no record of row {failed} ending '{expected}': {[r[1:4] for r in records]}")
    stored = {row.k: row.v for row in session.execute(f"SELECT k, v FROM {TEXT_KEYED}")}
    if stored != {f"n{k}": k for k in range(5)}:
        failures.append(f"{what}: stored {sorted(stored.items())}")


def refused_row_cases(mode, session, failures):
    """40 sets, set 20's key empty: each set is told what its own row met."""
    sets = [(f"k{k}" if k != 20 else "", f"v{k}") for k in range(1, 41)]
    rest_of_40 = [SQL_PARAM_SUCCESS] * 20
    # The first failed set's note ends with what became of the sets after it.
    for asynchronous, setting, expected, after in (
            # One batch, refused whole: every set failed, none written.
            (0, "", [SQL_PARAM_ERROR] * 40, " Of the 39 sets after it, 0 were written, 39 failed and 0 were not executed."),
            (1, "", [SQL_PARAM_SUCCESS] * 19 + [SQL_PARAM_ERROR] + rest_of_40, " Every set after it was written."),
            # Sent 7 at a time: set 20 went with sets 15 to 21, and no set
            # after a failed one runs.
            (1, ";CachedRowsLimit=7", [SQL_PARAM_SUCCESS] * 19 + [SQL_PARAM_ERROR, SQL_PARAM_SUCCESS] +
             [SQL_PARAM_UNUSED] * 19, " Of the 20 sets after it, 1 were written, 0 failed and 19 were not executed.")):
        what = f"mode {mode}, asynchronous writes {asynchronous}{setting}, set 20 of 40 refused by the node"
        session.execute(f"TRUNCATE {W}")
        answer = run_program(mode, "char", f"INSERT INTO {W} (k, v) VALUES (?, ?)", sets,
                             f";EnableAsynchronousWrites={asynchronous}{setting}")
        if isinstance(answer, str):
            failures.append(f"{what}: {answer}")
            continue
        head, statuses, records = answer
        stored = {row.k: row.v for row in session.execute(f"SELECT k, v FROM {W}")}
        written = {f"k{k}": f"v{k}" for k, status in enumerate(statuses, start=1) if status == SQL_PARAM_SUCCESS}
        if stored != written:
            failures.append(f"{what}: the statuses say {sorted(written)} written, CQL reads {sorted(stored)}")
        if not head.startswith(f"RC {SQL_ERROR} ") or statuses != expected:
            failures.append(f"{what}: {head}, statuses {statuses}")
        failed = [k for k, status in enumerate(statuses, start=1) if status == SQL_PARAM_ERROR]
        for k in failed:
            before = len([j for j in range(1, k) if statuses[j - 1] == SQL_PARAM_SUCCESS])
            last_ran = max(j for j, status in enumerate(statuses, start=1) if status != SQL_PARAM_UNUSED)
            text = note(k, 40, before, rest_unused=(k == last_ran)) + (after if k == failed[0] else "")
            if not any(r[1] == str(k) and r[2] == "42000" and "Key may not be empty" in r[4] and r[4].endswith(text)
                       for r in records):
                failures.append(f"{what}: no record of row {k} ending '{text}': {[r[1:] for r in records[:3]]}")
        if any(r[1] not in [str(k) for k in failed] + ["-1"] for r in records):
            failures.append(f"{what}: records of sets that did not fail: {[r[1:4] for r in records]}")

    # The same statement again, every key good: what the send before it
    # answered is no set of this one.
    what = f"mode {mode}, pyodbc, asynchronous writes, a clean array after the refused one on the same cursor"
    session.execute(f"TRUNCATE {W}")
    cursor = pyodbc.connect(connection_string(mode) + ";EnableAsynchronousWrites=1", autocommit=True).cursor()
    cursor.fast_executemany = True
    text = f"INSERT INTO {W} (k, v) VALUES (?, ?)"
    try:
        cursor.executemany(text, sets)
        failures.append(f"{what}: the refused key raised nothing")
    except pyodbc.Error as error:
        if "Parameter set 20 of 40 failed; every set before it was written. Every set after it was written." \
                not in str(error):
            failures.append(f"{what}: {str(error)[:400]}")
    try:
        cursor.executemany(text, [(f"again{k}", f"v{k}") for k in range(1, 41)])
    except pyodbc.Error as error:
        failures.append(f"{what}: {str(error)[:400]}")
    stored = {row.k for row in session.execute(f"SELECT k FROM {W}")}
    if stored != {f"k{k}" for k in range(1, 41) if k != 20} | {f"again{k}" for k in range(1, 41)}:
        failures.append(f"{what}: stored {sorted(stored)}")


def judge_sets(what, set_keys, answer, stored, expected, failures):
    """Each set's status and record against the keys CQL reads back.
    expected gives a letter a set: 'S' written, 'E' failed and told so
    plainly, '?' failed and told that it may or may not have been written,
    '-' not run.  Whatever the letters, a set told written holds all its
    rows, one told plainly failed or not run none of them."""
    head, statuses, records = answer
    total = len(set_keys)
    told = ""
    for number, keys in enumerate(set_keys, start=1):
        status = statuses[number - 1]
        texts = [r[4] for r in records if r[1] == str(number)]
        landed = [k for k in keys if k in stored]
        if status == SQL_PARAM_SUCCESS:
            told += "S"
            wrong = len(landed) != len(keys) or texts
        elif status == SQL_PARAM_UNUSED:
            told += "-"
            wrong = landed or texts
        elif status == SQL_PARAM_ERROR and len(texts) == 1:
            unknown = f"Parameter set {number} of {total} failed and may or may not have been written" in texts[0]
            told += "?" if unknown else "E"
            wrong = not unknown and (landed or not re.search(rf"Parameter set {number} of {total} failed[.;]", texts[0]))
        else:
            told += "x"
            wrong = True
        if wrong:
            failures.append(f"{what}: set {number} (status {status}, records {texts}) holds {landed} of {keys}")
    if told != expected:
        failures.append(f"{what}: the sets were told {told}, not {expected} ({head}; stored {sorted(stored)})")


def spanning_set_cases(mode, session, failures):
    """A set whose rows go in two sends, the second refused: the rows of the
    first are stored, and the set is told it may or may not have been
    written, with asynchronous writes off and on."""
    # Group 1's third row has the empty key the node refuses; each set
    # runs alone, as one execution, its rows read from the source.
    session.execute(f"TRUNCATE {SOURCE}")
    for g, n, k in ((1, 1, "a"), (1, 2, "b"), (1, 3, ""), (2, 1, "c")):
        session.execute(f"INSERT INTO {SOURCE} (g, n, k2, v) VALUES (%s, %s, %s, %s)", (g, n, k, f"v{n}"))
    select = (f"INSERT INTO {W} (k, v) SELECT k2, v FROM {SOURCE} WHERE g = ?", "int", [(1,), (2,)],
              [["a", "b", ""], ["c"]])
    # Two rows a set, the sets sharing one write: sent three rows at a
    # time, set 2's rows go in two sends, and set 1's held rows went with
    # the first (which no later failure makes unwritten).
    values = (f"INSERT INTO {W} (k, v) VALUES (?, 'x'), (?, 'y')", "char",
              [("1a", "1b"), ("2a", "2b"), ("3a", ""), ("4a", "4b")], [["1a", "1b"], ["2a", "2b"], ["3a", ""], ["4a", "4b"]])
    for (text, binding, sets, set_keys), asynchronous, limit, expected in (
            (select, 0, 2, "?-"),
            (select, 1, 2, "?-"),
            # One send: a batch refused whole stores nothing.
            (select, 0, 1000, "E-"),
            (select, 1, 1000, "?-"),
            (values, 0, 3, "S?E-"),
            (values, 1, 3, "SS?-"),
            (values, 0, 2, "SSE-"),
            (values, 0, 1000, "EEEE"),
            (values, 1, 1000, "SS?S")):
        what = f"mode {mode}, asynchronous writes {asynchronous}, CachedRowsLimit={limit}, {text}"
        session.execute(f"TRUNCATE {W}")
        answer = run_program(mode, binding, text, sets, f";EnableAsynchronousWrites={asynchronous};CachedRowsLimit={limit}")
        if isinstance(answer, str):
            failures.append(f"{what}: {answer}")
            continue
        stored = {row.k for row in session.execute(f"SELECT k FROM {W}")}
        judge_sets(what, set_keys, answer, stored, expected, failures)


FIRST_RECORD = re.compile(r"Parameter set (?P<failed>\d+) of 1000 failed(?P<unknown> and may or may not have been written)?"
                          r"(?:\.|; every set before it was written\.)"
                          r"(?: Every set after it was (?P<all>written)\.| Of the \d+ sets after it, (?P<written>\d+) were "
                          r"written, (?P<refused>\d+) failed and (?P<unsent>\d+) were not executed\.)")


def first_record_cases(mode, session, failures):
    """1,000 sets, set 407's key refused by the node, through pyodbc, which
    shows record 1 alone: it says what became of the sets after the failed
    one, in each write mode, and CQL reads back what it says."""
    sets = [(f"k{k}" if k != 407 else "", f"v{k}") for k in range(1, 1001)]
    for asynchronous, setting, expected in (
            (1, "", "Parameter set 407 of 1000 failed; every set before it was written. Every set after it was written."),
            (1, ";CachedRowsLimit=100", "Parameter set 407 of 1000 failed; every set before it was written. "
             "Of the 593 sets after it, 93 were written, 0 failed and 500 were not executed."),
            (0, "", "Parameter set 1 of 1000 failed. Of the 999 sets after it, 0 were written, 999 failed and 0 were "
             "not executed."),
            (0, ";CachedRowsLimit=100", "Parameter set 401 of 1000 failed; every set before it was written. "
             "Of the 599 sets after it, 0 were written, 99 failed and 500 were not executed.")):
        what = f"mode {mode}, pyodbc, asynchronous writes {asynchronous}{setting}, set 407 of 1000 refused"
        session.execute(f"TRUNCATE {W}")
        cursor = pyodbc.connect(connection_string(mode) + f";EnableAsynchronousWrites={asynchronous}{setting}",
                                autocommit=True).cursor()
        cursor.fast_executemany = True
        try:
            cursor.executemany(f"INSERT INTO {W} (k, v) VALUES (?, ?)", sets)
            failures.append(f"{what}: no error")
            continue
        except pyodbc.Error as error:
            message = str(error)
        stored = {int(row.k[1:]) for row in session.execute(f"SELECT k FROM {W}")}
        found = FIRST_RECORD.search(message)
        if expected not in message or found is None:
            failures.append(f"{what}: {message[:500]}")
            continue
        failed = int(found["failed"])
        after = {k for k in stored if k > failed}
        unsent = 0 if found["all"] else int(found["unsent"])
        written = 1000 - failed if found["all"] else int(found["written"])
        # What the record says of the sets around the failed one is what
        # was stored: the count written after it, none of the last ones.
        if ((failed in stored) or (len(after) != written) or any(k > 1000 - unsent for k in stored)
                or ("every set before" in message and len(stored) - len(after) != failed - 1)):
            failures.append(f"{what}: the record says '{found[0]}', CQL reads {len(stored)} rows, "
                            f"{len(after)} after set {failed}")


def check(session, failures):
    for mode in (0, 2):
        pyodbc_cases(mode, session, failures)
        first_record_cases(mode, session, failures)
        if PROGRAM:
            program_cases(mode, session, failures)
            refused_row_cases(mode, session, failures)
            spanning_set_cases(mode, session, failures)
    if not PROGRAM:
        failures.append("QUARN_PARAM_ARRAY_PROGRAM is not set")


if __name__ == "__main__":
    sys.exit(run_with_cql_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, v int", "by_name": "k text PRIMARY KEY, v int",
                                              "w": "k text PRIMARY KEY, v text",
                                              "src": "g int, n int, k2 text, v text, PRIMARY KEY (g, n)"},
                                   check))
