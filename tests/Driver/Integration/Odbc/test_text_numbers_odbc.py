"""A number sent as text is the number it writes, through libodbc
(text_markers_program.c: SQL_VARCHAR of 38 and of 4 characters from
SQL_C_CHAR, SQL_WVARCHAR from SQL_C_WCHAR, SQL_VARCHAR from SQL_C_DOUBLE)
and pyodbc (a str, SQL_WVARCHAR), in query modes 0 and 2:

- beside every numeric operand (a decimal or double literal, a decimal and
  a double column, either side), as a CASE result, a COALESCE argument, a
  UNION arm and the argument of SUM, each statement answers what the same
  statement with the number written in answers (the same numbers, whatever
  scale each is described with);
- UPDATE ... SET d = d + ?, SET d = 2.5 + ?, SET x = x + ? and INSERT ...
  VALUES (k, 2.5 + ?) store what the same writes with the number written in
  store, read back through CQL (python3-cassandra);
- text that is no number fails with 22018, a fraction beside an integer
  with 22001 and a value past a double with 22003, and none of them
  writes;
- a value bound SQL_DECIMAL(38,10) with more fraction digits than 10 keeps
  them all in arithmetic, CASE, COALESCE, NULLIF, UNION and MOD, in a
  column described with a scale that holds them;
- a string function's marker is text whatever number stands beside it
  (CONCAT(?, 1), INSERT(?, 2, 1, 'X')), a number widens only beside a
  literal (? + CAST(1 AS INTEGER) is INTEGER), and a timestamp IN list of
  text runs as = does.

The table lives in a keyspace of the test's own, made and dropped here."""
import os
import subprocess
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_text_numbers"
T = f"{KEYSPACE}.t"
PROGRAM = os.environ.get("QUARN_TEXT_MARKERS_PROGRAM")

# The program's bindings of text, and pyodbc's str.
BINDINGS = ("char:varchar:38:0", "char:varchar:4:0", "wchar:wvarchar:0:0", "double:varchar:38:0")
PYODBC = "pyodbc str"

# Reads: (statement, values); each runs against its literal form.
READS = [
    ("SELECT 2.5 + ?", ["3.7"]),
    ("SELECT ? + 2.5, ? - 2.5, ? * 2.5, ? / 2.5", ["3.7"] * 4),
    ("SELECT ? + 1.5E0", ["0.25"]),
    (f"SELECT d + ?, ? - d, d * ?, x + ?, ? - x FROM {T} WHERE k = 4", ["0.25"] * 5),
    (f"SELECT COUNT(*) FROM {T} WHERE d + ? > 6.1", ["0.6"]),
    ("SELECT COALESCE(?, 0.5)", ["0.25"]),
    (f"SELECT CASE WHEN k = 5 THEN ? ELSE 2.5 END FROM {T} WHERE k IN (5, 6)", ["0.25"]),
    (f"SELECT CASE k WHEN 5 THEN ? ELSE d END FROM {T} WHERE k IN (5, 6)", ["0.25"]),
    ("SELECT 1.5 UNION ALL SELECT ?", ["0.25"]),
    ("SELECT ? UNION SELECT 1.5", ["0.25"]),
    (f"SELECT d FROM {T} WHERE k = 1 UNION ALL SELECT ?", ["0.25"]),
    (f"SELECT SUM(d * ?) FROM {T}", ["0.5"]),
    (f"SELECT k FROM {T} WHERE i = ?", ["4"]),
    (f"SELECT k FROM {T} WHERE d BETWEEN ? AND ?", ["2", "4.5"]),
]

# Writes: (statement, value, key, column) against the same write with the
# number written in on key + 100, a row that holds what the key's does.
WRITES = [
    (f"UPDATE {T} SET d = d + ? WHERE k = {{k}}", "0.25", 1, "d"),
    (f"UPDATE {T} SET d = d + ? WHERE k = {{k}}", "3", 2, "d"),
    (f"UPDATE {T} SET d = 2.5 + ? WHERE k = {{k}}", "3.7", 3, "d"),
    (f"UPDATE {T} SET x = x + ? WHERE k = {{k}}", "0.5", 4, "x"),
    (f"UPDATE {T} SET i = i * ? WHERE k = {{k}}", "3", 5, "i"),
    (f"INSERT INTO {T} (k, d) VALUES ({{k}}, 2.5 + ?)", "3.7", 8, "d"),
]

# Refusals: (statement, value, state); the row keeps what it held.
REFUSALS = [
    (f"UPDATE {T} SET d = d + ? WHERE k = 6", "abc", "22018"),
    (f"UPDATE {T} SET i = i + ? WHERE k = 6", "0.25", "22001"),
    (f"UPDATE {T} SET x = x + ? WHERE k = 6", "1e400", "22003"),
    ("SELECT ? + 1", "0.25", "22001"),
    ("SELECT COALESCE(?, 0.5)", "0.5.1", "22018"),
]

# More fraction digits than the bound scale, SQL_DECIMAL(38,10).
FRACTION = "0.000000000123"
SCALED = [
    "SELECT 2.5 + ?", "SELECT CASE WHEN 1 = 1 THEN ? ELSE 2.5 END", "SELECT COALESCE(?, 2.5)",
    "SELECT NULLIF(?, 2.5)", "SELECT 1.5 UNION ALL SELECT ?", "SELECT {fn MOD(?, 2.5)}",
]

# (statement, the SQL types SQLDescribeParam may give its first marker).
DESCRIBED = [
    ("SELECT {fn CONCAT(?, 1)}", {1, 12, -1, -8, -9, -10}),
    ("SELECT {fn INSERT(?, 2, 1, 'X')}", {1, 12, -1, -8, -9, -10}),
    ("SELECT ? + CAST(1 AS INTEGER)", {4}),
    ("SELECT ? + 1", {-5}),
]


def trimmed(text):
    """A number's text without the zeros that end its fraction."""
    if "." in text and text.replace(".", "").replace("-", "").isdigit():
        text = text.rstrip("0").rstrip(".")
        if text.startswith("-."):
            text = "-0" + text[1:]
        elif text.startswith("."):
            text = "0" + text
    return text or "0"


def literal_form(sql, values):
    parts = sql.split("?")
    return "".join(part + (values[i] if i < len(values) else "") for i, part in enumerate(parts))


def parse(line):
    """("OK", sorted rows of trimmed cells, descriptions) or ("ERR", state)."""
    if not line.startswith("OK"):
        return ("ERR", line.split(" ")[1] if " " in line else line)
    words = line[2:].split(" [")
    head = words[0].split()
    descriptions = [tuple(int(n) for n in head[i + 1].split(",")) for i in range(len(head)) if head[i] == "C"]
    rows = sorted(",".join(trimmed(cell) for cell in row.split("]")[0].split(",")) for row in words[1:])
    return ("OK", rows, descriptions)


def run_program(mode, cases, failures):
    """The parsed answer of each (binding, values, statement)."""
    text = "".join(f"{binding}\t{'|'.join(values) if values else '-'}\t{sql}\n" for binding, values, sql in cases)
    done = subprocess.run([PROGRAM, connection_string(mode)], input=text, capture_output=True, text=True,
                          timeout=600)
    lines = done.stdout.splitlines()
    if done.returncode != 0 or len(lines) != len(cases):
        failures.append(f"mode {mode}: {PROGRAM} exits {done.returncode} after {len(lines)} of {len(cases)} "
                        f"cases:\n{done.stdout}{done.stderr}")
        return [("ERR", "program")] * len(cases)
    return [(line, parse(line)) for line in lines]


def run_pyodbc(cursor, sql, values):
    try:
        cursor.execute(sql, *values)
        if cursor.description is None:
            return ("OK", [], [])
        rows = sorted(",".join(trimmed(str(cell)) if cell is not None else "NULL" for cell in row)
                      for row in cursor.fetchall())
        return ("OK", rows, [])
    except pyodbc.Error as error:
        return ("ERR", error.args[0])


def reset(session):
    session.execute(f"TRUNCATE {T}")
    for k in range(1, 8):
        for key in (k, k + 100):
            session.execute(f"INSERT INTO {T} (k, d, x, i, ts) VALUES ({key}, {k}.5, {k}.25, {k}, "
                            f"'2024-01-0{k} 12:30:00+0000')")


def held(session, key, column):
    rows = list(session.execute(f"SELECT {column} FROM {T} WHERE k = {key}"))
    value = getattr(rows[0], column) if rows else None
    return None if value is None else trimmed(str(value))


def check_reads(mode, cursor, failures):
    cases = [("-", None, literal_form(sql, values)) for sql, values in READS]
    for binding in BINDINGS:
        cases += [(binding, values, sql) for sql, values in READS]
    answers = run_program(mode, cases, failures)
    literals = [answer for _, answer in answers[:len(READS)]]
    for i, (binding, values, sql) in enumerate(cases[len(READS):]):
        line, got = answers[len(READS) + i]
        want = literals[i % len(READS)]
        if want[0] != "OK" or got[:2] != want[:2]:
            failures.append(f"mode {mode}: {sql} with {values} bound {binding}: {line}, the literal {want}")
    for sql, values in READS:
        got = run_pyodbc(cursor, sql, values)
        want = literals[READS.index((sql, values))]
        if got[:2] != want[:2]:
            failures.append(f"mode {mode}: {sql} with {values} as {PYODBC}: {got}, the literal {want}")


def check_writes(mode, session, cursor, failures):
    for binding in BINDINGS + (PYODBC,):
        reset(session)
        statements = [sql.format(k=key) for sql, _, key, _ in WRITES]
        values = [value for _, value, _, _ in WRITES]
        literal = [("-", None, literal_form(sql.format(k=key + 100), [value])) for sql, value, key, _ in WRITES]
        wants = [answer for _, answer in run_program(mode, literal, failures)]
        refusals = [(sql, value, state) for sql, value, state in REFUSALS if binding != "double:varchar:38:0"]
        before = held(session, 6, "d"), held(session, 6, "i"), held(session, 6, "x")
        if binding == PYODBC:
            gots = [run_pyodbc(cursor, sql, [value]) for sql, value in zip(statements, values)]
            refused = [run_pyodbc(cursor, sql, [value]) for sql, value, _ in refusals]
        else:
            cases = [(binding, [value], sql) for sql, value in zip(statements, values)]
            cases += [(binding, [value], sql) for sql, value, _ in refusals]
            answers = [answer for _, answer in run_program(mode, cases, failures)]
            gots, refused = answers[:len(WRITES)], answers[len(WRITES):]
        for (sql, value, key, column), got, want in zip(WRITES, gots, wants):
            what = f"mode {mode}: {sql.format(k=key)} with {value!r} bound {binding}"
            if got[0] != "OK" or want[0] != "OK":
                failures.append(f"{what}: {got}, the literal {want}")
            elif held(session, key, column) != held(session, key + 100, column):
                failures.append(f"{what} holds {held(session, key, column)}, the literal's write "
                                f"{held(session, key + 100, column)}")
        # A C double holds none of the refused texts.
        for (sql, value, state), got in zip(refusals, refused):
            if got[:2] != ("ERR", state):
                failures.append(f"mode {mode}: {sql} with {value!r} bound {binding}: {got}, not {state}")
        after = held(session, 6, "d"), held(session, 6, "i"), held(session, 6, "x")
        if after != before:
            failures.append(f"mode {mode}: bound {binding}, the refusals wrote {after} over {before}")


def check_scale_and_descriptions(mode, failures):
    cases = [("-", None, literal_form(sql, [FRACTION])) for sql in SCALED]
    cases += [("char:decimal:38:10", [FRACTION], sql) for sql in SCALED]
    cases += [("describe", None, sql) for sql, _ in DESCRIBED]
    cases.append(("char:varchar:19:0", ["2024-01-02 12:30:00", "2024-01-05 12:30:00"],
                  f"SELECT k FROM {T} WHERE ts IN (?, ?)"))
    answers = run_program(mode, cases, failures)
    for i, sql in enumerate(SCALED):
        want = answers[i][1]
        line, got = answers[len(SCALED) + i]
        if got[:2] != want[:2]:
            failures.append(f"mode {mode}: {sql} with {FRACTION} bound DECIMAL(38,10): {line}, the literal {want}")
        elif got[0] == "OK" and any(digits < 12 for _, _, digits in got[2]):
            failures.append(f"mode {mode}: {sql} with {FRACTION} bound DECIMAL(38,10) is described {got[2]}, "
                            "a scale that does not hold it")
    for (sql, types), (line, _) in zip(DESCRIBED, answers[2 * len(SCALED):]):
        described = int(line.split(" D ")[1].split(",")[0]) if " D " in line else None
        if described not in types:
            failures.append(f"mode {mode}: {sql}: the marker is described {line}, not one of {sorted(types)}")
    line, got = answers[-1]
    if got[:2] != ("OK", ["102", "105", "2", "5"]):
        failures.append(f"mode {mode}: ts IN (?, ?) of text: {line}")


def main():
    if not PROGRAM:
        print("FAIL: QUARN_TEXT_MARKERS_PROGRAM is not set")
        return 1

    def body(session, failures):
        for mode in (0, 2):
            cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
            reset(session)
            check_reads(mode, cursor, failures)
            check_scale_and_descriptions(mode, failures)
            check_writes(mode, session, cursor, failures)

    return run_with_cql_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, d decimal, x double, i int, ts timestamp"}, body)


if __name__ == "__main__":
    sys.exit(main())
