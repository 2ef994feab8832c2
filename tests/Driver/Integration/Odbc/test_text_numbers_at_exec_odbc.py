"""The cases of test_text_numbers_odbc.py with every value sent at execution
(SQLParamData/SQLPutData through libodbc, text_markers_program.c), in
query modes 0 and 2, each against the same case bound in one row:

- every read answers as its bound execution, and every write stores what
  the bound write stores (read back through CQL, python3-cassandra), with
  each text in several pieces (SQL_DATA_AT_EXEC, and SQL_LEN_DATA_AT_EXEC
  with zero-length pieces around each), wide and narrow, and a C double in
  one piece; the refusals refuse with the same state and write nothing;
- a NULL sent by SQLPutData(SQL_NULL_DATA), whatever SQL type the marker is
  bound with, is the NULL a marker bound SQL_NULL_DATA is: in a result, in
  a string function, in arithmetic, and written into text, decimal and int
  columns; a value of zero-length pieces only is the empty text, not NULL;
- a NULL after a piece of data is refused with HY020 and writes nothing.

A string function's marker is described as long as the connection's text
columns (StringColumnLength), through SQLDescribeParam and through pyodbc's
fast_executemany, which sizes its buffers from that description.

The table lives in a keyspace of the test's own (not the one of
test_text_numbers_odbc.py, which may run at the same time), made and
dropped here."""
import os
import subprocess
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_text_numbers_odbc as base  # noqa: E402
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_text_numbers_at_exec"
T = f"{KEYSPACE}.t"
SHARED_T = base.T
# The shared helpers (reset, held) read and write this keyspace's table.
base.KEYSPACE, base.T = KEYSPACE, T

# (the binding at execution, the same binding in one row).
AT_EXECUTION = [
    ("char:varchar:38:0:exec3", "char:varchar:38:0"),
    ("char:varchar:4:0:len2", "char:varchar:4:0"),
    ("wchar:wvarchar:0:0:len3", "wchar:wvarchar:0:0"),
    ("wchar:wvarchar:0:0:exec4", "wchar:wvarchar:0:0"),
    ("double:varchar:38:0:exec1", "double:varchar:38:0"),
]

# NULL whatever the marker's bound type: text, numbers, and the types that
# are converted before the data store sees them.
NULL_BINDINGS = ["char:varchar:38:0", "wchar:wvarchar:0:0", "char:decimal:38:10", "char:integer:0:0",
                 "char:double:0:0"]

# Reads of NULL, and of a NULL beside a value: (statement, values).
NULL_READS = [
    ("SELECT ?", ["NULL"]),
    ("SELECT {fn UCASE(?)}", ["NULL"]),
    ("SELECT 2.5 + ?", ["NULL"]),
    ("SELECT COALESCE(?, 7)", ["NULL"]),
    ("SELECT ?, ?", ["NULL", "12"]),
    ("SELECT ?, ?", ["12", "NULL"]),
]

# The bindings a NULL must also answer OK with, everywhere above.
TEXT_BINDINGS = ("char:varchar:38:0", "wchar:wvarchar:0:0")

# Writes of NULL over a row that holds values: (statement, key, column).
NULL_WRITES = [
    ("UPDATE {t} SET s = ? WHERE k = {k}", 1, "s"),
    ("UPDATE {t} SET s = {{fn UCASE(?)}} WHERE k = {k}", 2, "s"),
    ("UPDATE {t} SET d = ? WHERE k = {k}", 3, "d"),
    ("UPDATE {t} SET d = 2.5 + ? WHERE k = {k}", 4, "d"),
    ("UPDATE {t} SET i = ? WHERE k = {k}", 5, "i"),
    ("INSERT INTO {t} (k, s, d) VALUES ({k}, ?, 1.5)", 9, "s"),
]

# String functions whose marker SQLDescribeParam describes: (statement, SQL type).
STRING_MARKERS = [
    ("SELECT {fn UCASE(?)}", 12),
    ("SELECT {fn LEFT(?, 3)}", 12),
    ("SELECT {fn CONCAT(?, 1)}", 12),
    ("SELECT {fn INSERT(?, 2, 1, 'X')}", -9),
]


def here(sql):
    return sql.replace(SHARED_T, T)


def text_of(session, key):
    """Column s of the row as CQL holds it, untrimmed."""
    rows = list(session.execute(f"SELECT s FROM {T} WHERE k = {key}"))
    return rows[0].s if rows else None


def held(session, key, column):
    return text_of(session, key) if column == "s" else base.held(session, key, column)


def run(connection, cases, failures, what):
    """The raw line and the parsed answer of each (binding, values, statement)."""
    text = "".join(f"{binding}\t{'|'.join(values) if values else '-'}\t{sql}\n" for binding, values, sql in cases)
    done = subprocess.run([base.PROGRAM, connection], input=text, capture_output=True, text=True, timeout=600)
    lines = done.stdout.splitlines()
    if done.returncode != 0 or len(lines) != len(cases):
        failures.append(f"{what}: {base.PROGRAM} exits {done.returncode} after {len(lines)} of {len(cases)} "
                        f"cases:\n{done.stdout}{done.stderr}")
        return [("", ("ERR", "program"))] * len(cases)
    return [(line, base.parse(line)) for line in lines]


def check_reads(mode, failures):
    reads = [(here(sql), values) for sql, values in base.READS]
    cases = []
    for pushed, bound in AT_EXECUTION:
        cases += [(binding, values, sql) for binding in (bound, pushed) for sql, values in reads]
    for binding in NULL_BINDINGS:
        cases += [(f"{binding}{suffix}", values, sql)
                  for suffix in ("", ":exec2", ":len2") for sql, values in NULL_READS]
    answers = run(connection_string(mode), cases, failures, f"mode {mode}: reads")
    for i in range(0, len(cases), 2 * len(reads)):
        if i >= len(AT_EXECUTION) * 2 * len(reads):
            break
        for j in range(len(reads)):
            (_, want), (line, got) = answers[i + j], answers[i + len(reads) + j]
            binding, values, sql = cases[i + len(reads) + j]
            if want[0] != "OK" or got[:2] != want[:2]:
                failures.append(f"mode {mode}: {sql} with {values} sent {binding}: {line}, bound {want}")
    start = len(AT_EXECUTION) * 2 * len(reads)
    for i in range(start, len(cases), 3 * len(NULL_READS)):
        for j, (sql, values) in enumerate(NULL_READS):
            want = answers[i + j][1]
            for k in (1, 2):
                line, got = answers[i + k * len(NULL_READS) + j]
                binding = cases[i + k * len(NULL_READS) + j][0]
                if got[:2] != want[:2] or (want[0] != "OK" and binding.startswith(TEXT_BINDINGS)):
                    failures.append(f"mode {mode}: {sql} with {values} sent {binding}: {line}, bound {want}")
    # A NULL is NULL in the reads that keep it, bound or sent.
    for i in range(start, len(cases)):
        binding, values, sql = cases[i]
        if sql == "SELECT ?" and answers[i][1][:2] != ("OK", ["NULL"]):
            failures.append(f"mode {mode}: SELECT ? of NULL sent {binding}: {answers[i][0]}")


def check_writes(mode, session, failures):
    writes = [(here(sql), value, key, column) for sql, value, key, column in base.WRITES]
    refusals = [(here(sql), value, state) for sql, value, state in base.REFUSALS]
    for pushed, bound in AT_EXECUTION:
        base.reset(session)
        cases = [(bound, [value], sql.format(k=key + 100)) for sql, value, key, _ in writes]
        cases += [(pushed, [value], sql.format(k=key)) for sql, value, key, _ in writes]
        cases += [(pushed, [value], sql) for sql, value, _ in refusals if not pushed.startswith("double")]
        before = [base.held(session, 6, column) for column in ("d", "i", "x")]
        answers = run(connection_string(mode), cases, failures, f"mode {mode}: writes sent {pushed}")
        for n, (sql, value, key, column) in enumerate(writes):
            (_, want), (line, got) = answers[n], answers[len(writes) + n]
            what = f"mode {mode}: {sql.format(k=key)} with {value!r} sent {pushed}"
            if got[0] != "OK" or want[0] != "OK":
                failures.append(f"{what}: {line}, bound {want}")
            elif base.held(session, key, column) != base.held(session, key + 100, column):
                failures.append(f"{what} holds {base.held(session, key, column)}, the bound write "
                                f"{base.held(session, key + 100, column)}")
        for (sql, value, state), (line, got) in zip(refusals, answers[2 * len(writes):]):
            if got[:2] != ("ERR", state):
                failures.append(f"mode {mode}: {sql} with {value!r} sent {pushed}: {line}, not {state}")
        after = [base.held(session, 6, column) for column in ("d", "i", "x")]
        if after != before:
            failures.append(f"mode {mode}: sent {pushed}, the refusals wrote {after} over {before}")


def reset_with_text(session):
    base.reset(session)
    for k in range(1, 9):
        for key in (k, k + 100):
            session.execute(f"UPDATE {T} SET s = 'held {k}' WHERE k = {key}")


def check_null_writes(mode, session, failures):
    for binding in NULL_BINDINGS:
        for suffix in (":exec3", ":len1"):
            reset_with_text(session)
            cases = [(binding, ["NULL"], sql.format(t=T, k=key + 100)) for sql, key, _ in NULL_WRITES]
            cases += [(binding + suffix, ["NULL"], sql.format(t=T, k=key)) for sql, key, _ in NULL_WRITES]
            answers = run(connection_string(mode), cases, failures, f"mode {mode}: NULL writes {binding}")
            for n, (sql, key, column) in enumerate(NULL_WRITES):
                (_, want), (line, got) = answers[n], answers[len(NULL_WRITES) + n]
                what = f"mode {mode}: {sql.format(t=T, k=key)} with NULL sent {binding}{suffix}"
                if got[:2] != want[:2] or (want[0] != "OK" and binding in TEXT_BINDINGS):
                    failures.append(f"{what}: {line}, bound {want}")
                    continue
                for held_key in (key, key + 100) if want[0] == "OK" else ():
                    if held(session, held_key, column) is not None:
                        failures.append(f"{what}: row {held_key} holds {held(session, held_key, column)!r}, "
                                        "not NULL")


def check_pieces_edges(mode, session, failures):
    """Zero-length pieces make the empty text; NULL after data is refused."""
    reset_with_text(session)
    cases = []
    for binding in ("char:varchar:38:0", "wchar:wvarchar:0:0"):
        for suffix in (":exec1", ":len1", ":exec3"):
            cases += [
                (binding + suffix, ["EMPTY"], "SELECT ?"),
                (binding + suffix, ["EMPTY", "EMPTY"], "SELECT COALESCE(?, 'none'), {fn LENGTH(?)}"),
                (binding + suffix, ["EMPTY"], f"UPDATE {T} SET s = ? WHERE k = 1"),
                (binding + suffix, ["ab+NULL"], f"UPDATE {T} SET s = ? WHERE k = 2"),
                (binding + suffix, ["ab+NULL"], "SELECT ?"),
            ]
    answers = run(connection_string(mode), cases, failures, f"mode {mode}: pieces")
    for (binding, values, sql), (line, got) in zip(cases, answers):
        what = f"mode {mode}: {sql} with {values} sent {binding}: {line}"
        if values == ["ab+NULL"]:
            # unixODBC answers this one itself (HY011), before the driver would (HY020).
            if got[0] != "ERR" or got[1] not in ("HY011", "HY020"):
                failures.append(f"{what}, not HY011 or HY020")
        elif sql == "SELECT ?" and not line.endswith(" []"):
            failures.append(f"{what}, not the empty text")
        elif "LENGTH" in sql and not line.endswith(" [,0]"):
            failures.append(f"{what}, not a text of no characters")
        elif sql.startswith("UPDATE") and got[0] != "OK":
            failures.append(what)
    if text_of(session, 1) != "":
        failures.append(f"mode {mode}: zero-length pieces wrote {text_of(session, 1)!r}, not ''")
    if text_of(session, 2) != "held 2":
        failures.append(f"mode {mode}: a refused NULL after data wrote {text_of(session, 2)!r}")


def check_string_markers(mode, session, failures):
    """Described with the text length, a 1,000-character value goes through."""
    for length in (None, 8000):
        connection = connection_string(mode) + ("" if length is None else f";StringColumnLength={length}")
        want = 4000 if length is None else length
        answers = run(connection, [("describe", None, sql) for sql, _ in STRING_MARKERS], failures,
                      f"mode {mode}: descriptions")
        for (sql, sql_type), (line, _) in zip(STRING_MARKERS, answers):
            if f" D {sql_type},{want}," not in line:
                failures.append(f"mode {mode}, StringColumnLength {length}: {sql}: the marker is {line}, "
                                f"not {sql_type} of {want}")
        base.reset(session)
        value = "ab" * 500
        cursor = pyodbc.connect(connection, autocommit=True).cursor()
        cursor.fast_executemany = True
        try:
            cursor.executemany(f"UPDATE {T} SET s = {{fn UCASE(?)}} WHERE k = ?", [(value, 1), (value[:999], 2)])
            cursor.executemany(f"INSERT INTO {T} (k, s) VALUES (?, {{fn CONCAT(?, 1)}})", [(3, value)])
        except pyodbc.Error as error:
            failures.append(f"mode {mode}, StringColumnLength {length}: fast_executemany of 1,000 characters: "
                            f"{error}")
            continue
        finally:
            cursor.connection.close()
        for key, text in ((1, value.upper()), (2, value[:999].upper()), (3, value + "1")):
            if text_of(session, key) != text:
                failures.append(f"mode {mode}, StringColumnLength {length}: row {key} holds "
                                f"{(text_of(session, key) or '')[:20]!r}..., not the whole value")


def main():
    if not base.PROGRAM:
        print("FAIL: QUARN_TEXT_MARKERS_PROGRAM is not set")
        return 1

    def body(session, failures):
        for mode in (0, 2):
            base.reset(session)
            check_reads(mode, failures)
            check_writes(mode, session, failures)
            check_null_writes(mode, session, failures)
            check_pieces_edges(mode, session, failures)
            check_string_markers(mode, session, failures)

    columns = "k int PRIMARY KEY, d decimal, x double, i int, ts timestamp, s text"
    return run_with_cql_keyspace(KEYSPACE, {"t": columns}, body)


if __name__ == "__main__":
    sys.exit(main())
