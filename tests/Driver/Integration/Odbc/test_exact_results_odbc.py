"""Every value keeps to the type that describes it, through unixODBC in query
modes 0 and 2, read by a C program (exact_results_program, as SQL_C_CHAR and
SQL_C_WCHAR) and by pyodbc:

- CAST and CONVERT to an exact type fail with 22003 (4371) naming the type
  past its precision, and cut a fraction to its scale;
- ROUND, SUM and AVG of exact values are held to their described types, no
  wider than 38 digits;
- arithmetic past the engine's 134 digits fails with 22003 naming the type
  (the column for an UPDATE), never an internal error, and a product whose
  exact digits are more than the engine holds is rounded to its type;
- CAST to a character type of a length cuts to it (CHAR padded), a number's
  text that does not fit fails with 22001, and a value read in full is
  never cut further by the warning of the cut;
- a decimal of more digits than the engine holds, written through CQL,
  fails its own cell with 22003 naming the column and the limit, and the
  other cells and rows of SELECT * are read;
- in query mode 1, where nothing computes with the node's values, such a
  decimal or varint is read whole as text (SQLGetData, bound rowsets of
  one and of many rows, SQL_C_CHAR and SQL_C_WCHAR, pyodbc), held to the
  rule of numbers as text (the integer digits whole or 22003, fraction
  digits cut with 01004), and written whole inside a collection's text
  (read by pyodbc too).

The table lives in a keyspace of the test's own, made and dropped through
python3-cassandra."""
import os
import subprocess
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_exact_results"
T = f"{KEYSPACE}.t"
PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
# The program adds the query mode.
BASE = connection_string(0).rsplit(";QueryMode=", 1)[0]

ONES_134 = "1" * 134
ROWS = {
    1: ONES_134,
    # Only another client writes more digits than the engine holds.
    2: "1" * 140,
    3: "1" * 40,
    4: "0." + "1" * 100,
    # With row 1, an exact sum of 194 digits.
    5: "0." + "1" * 60,
}


def overflow(type_name, digits=None):
    words = ["(4371)", type_name]
    if digits is not None:
        words.append(f"it has {digits} digits")
    return ("22003", words)


# (statement, what it answers: ("ok", text) or (state, words of the
# message)). A cut text leaves the SQL_SUCCESS of its fetch and of
# SQLGetData as it is (pyodbc takes SQL_SUCCESS_WITH_INFO there for a full
# buffer and drops the last character): the value is checked here, the
# answers by test_cast_cut_odbc.py.
CASES = (
    ("SELECT CAST(12345678901234567890 AS DECIMAL(10,0))", overflow("DECIMAL(10,0)", 20)),
    ("SELECT CAST(123456.5 AS DECIMAL(5,1))", overflow("DECIMAL(5,1)", 7)),
    ("SELECT CAST(1234.56 AS DECIMAL(5,1))", ("ok", "1234.5")),
    ("SELECT CAST(-1234.56 AS DECIMAL(5,1))", ("ok", "-1234.5")),
    ("SELECT CAST(123456 AS DECIMAL(5,0))", overflow("DECIMAL(5,0)", 6)),
    ("SELECT CAST('123456.5' AS DECIMAL(5,1))", overflow("DECIMAL(5,1)", 7)),
    ("SELECT CAST(1234567890123456789012345678901234567890 AS DECIMAL(38,0))", overflow("DECIMAL(38,0)", 40)),
    (f"SELECT CAST(d AS DECIMAL(38,0)) FROM {T} WHERE k = 1", overflow("DECIMAL(38,0)", 134)),
    (f"SELECT {{fn CONVERT(d, SQL_DECIMAL)}} FROM {T} WHERE k = 3", overflow("DECIMAL(38,10)", 50)),
    (f"SELECT {{fn CONVERT(d, SQL_DECIMAL)}} FROM {T} WHERE k = 4", ("ok", ".1111111111")),
    (f"SELECT ROUND(d, 0) FROM {T} WHERE k = 3", overflow("DECIMAL(38,10)", 50)),
    (f"SELECT ROUND(d, 0) FROM {T} WHERE k = 1", overflow("DECIMAL(38,10)")),
    ("SELECT ROUND(1234567890123456789012345678901234567890.5, 0)", overflow("DECIMAL(38,0)", 40)),
    ("SELECT ROUND(2.5, 0)", ("ok", "3.0")),
    # What computes over a value of more digits than its column describes
    # is held to its type as arithmetic is; MOD's remainder is worked out.
    (f"SELECT -d FROM {T} WHERE k = 3", overflow("DECIMAL(38,10)", 50)),
    (f"SELECT {{fn ABS(d)}} FROM {T} WHERE k = 1", overflow("DECIMAL(38,10)")),
    # CEILING and FLOOR answer whole numbers: the carry's digit takes a
    # fraction digit's place.
    (f"SELECT {{fn FLOOR(d)}} FROM {T} WHERE k = 3", overflow("DECIMAL(38,9)", 49)),
    (f"SELECT {{fn CEILING(d)}} FROM {T} WHERE k = 3", overflow("DECIMAL(38,9)", 49)),
    (f"SELECT {{fn MOD(d, 7)}} FROM {T} WHERE k = 1", ("ok", "4")),
    (f"SELECT {{fn MOD(d, 7)}} FROM {T} WHERE k = 4", ("ok", ".1111111111")),
    (f"SELECT {{fn SIGN(d)}} FROM {T} WHERE k = 1", ("ok", "1")),
    # Halves carry into a new digit; text is read as the exact number it writes.
    ("SELECT ROUND(9.5, 0)", ("ok", "10.0")),
    ("SELECT {fn ROUND(CAST(99.5 AS DECIMAL(3,1)), 0)}", ("ok", "100.0")),
    ("SELECT {fn CEILING(0.5)}", ("ok", "1")),
    ("SELECT {fn TRUNCATE('0.29', 2)}", ("ok", ".29")),
    # A set operation carries a 40-digit number whole, described as wide,
    # and a fraction beside it.
    ("SELECT COALESCE(1234567890123456789012345678901234567890, 0.5)",
     ("ok", "1234567890123456789012345678901234567890.0")),
    ("SELECT 0.5 UNION ALL SELECT 1234567890123456789012345678901234567890 ORDER BY 1",
     ("ok", ".5")),
    (f"SELECT AVG(d) FROM {T} WHERE k = 3", overflow("DECIMAL(38,21)", 61)),
    (f"SELECT SUM(d) FROM {T} WHERE k = 3", overflow("DECIMAL(38,10)", 50)),
    (f"SELECT SUM(d) FROM {T} WHERE k IN (1, 5)", overflow("DECIMAL(38,10)")),
    (f"SELECT CAST(SUM(d) AS VARCHAR(200)) FROM {T} WHERE k IN (1, 5)", overflow("DECIMAL(38,10)")),
    (f"SELECT d + 1 FROM {T} WHERE k = 1", overflow("DECIMAL(38,10)")),
    (f"SELECT d + 0.5 FROM {T} WHERE k = 1", overflow("DECIMAL(38,10)")),
    (f"SELECT d * d FROM {T} WHERE k = 4", ("ok", ".012346")),
    # DECIMAL(38,10) times DECIMAL(101,100) is a DECIMAL(38,9).
    (f"SELECT d * 0.{'1' * 100} FROM {T} WHERE k = 4", ("ok", ".012345679")),
    (f"SELECT d * d FROM {T} WHERE k = 3", overflow("DECIMAL(38,6)")),
    (f"UPDATE {T} SET d = d + 0 WHERE k = 1", ("22003", ["(4372)", "column d", "DECIMAL(38,10)"])),
    ("SELECT CAST('abcdefgh' AS VARCHAR(5))", ("ok", "abcde")),
    ("SELECT CAST('abcdefgh' AS CHAR(5))", ("ok", "abcde")),
    ("SELECT CAST('ab' AS CHAR(5))", ("ok", "ab   ")),
    # Only blanks are lost: no warning.
    ("SELECT CAST('abc     ' AS VARCHAR(5))", ("ok", "abc  ")),
    (f"SELECT CAST(CAST(d AS VARCHAR(60)) AS CHAR(4)) FROM {T} WHERE k = 3", ("ok", "1111")),
    ("SELECT CAST(123456 AS VARCHAR(3))", ("22001", ["(4206)"])),
    # Text of blanks alone is no date or timestamp.
    ("SELECT CAST('' AS DATE)", ("22018", ["(3054)"])),
    ("SELECT CAST('   ' AS TIMESTAMP)", ("22018", ["(3054)"])),
    (f"SELECT d FROM {T} WHERE k = 2", ("22003", ["(101121)", "column d", "at most 134 digits"])),
)


def parse(output):
    """{statement: {"exec": [rc, state...], "cells": [(kind, fields)...]}}."""
    answers = {}
    current = None
    for line in output.splitlines():
        fields = line.split("\t")
        if fields[0] == "S":
            current = answers.setdefault(fields[1], {"exec": None, "cells": []})
        elif fields[0] == "X":
            current["exec"] = fields[1:]
        elif fields[0] == "C":
            current["cells"].append(fields[2:])
    return answers


def outcome_of(answer):
    """("ok", text) of the first cell, or (state, message) of the failure."""
    execution = answer["exec"]
    if int(execution[0]) < 0:
        return (execution[1], execution[3])
    if not answer["cells"]:
        return ("ok", None)
    cell = answer["cells"][0]
    if cell[0] == "ERR":
        return (cell[1], cell[3])
    if cell[0] == "INFO":
        return (cell[1], cell[-1])
    return ("ok", cell[-1])


def judge(where, text, got, want, failures):
    if want[0] == "ok":
        if got != want:
            failures.append(f"{where}: {text} gives {got}, not {want[1]!r}")
    elif got[0] != want[0] or any(word not in (got[1] or "") for word in want[1]):
        failures.append(f"{where}: {text} gives {got}, not {want[0]} saying {want[1]}")


def check_program(mode, failures):
    for width in ("char", "wide"):
        run = subprocess.run([PROGRAM, BASE, str(mode), width],
                             input="\n".join(text for text, _ in CASES) + "\n",
                             capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            failures.append(f"mode {mode} {width}: the program ends with {run.returncode}: {run.stderr}")
            return
        answers = parse(run.stdout)
        for text, want in CASES:
            judge(f"mode {mode} C {width}", text, outcome_of(answers[text]), want, failures)
        # SELECT * reads past the cell that fails: every row, every other cell.
        run = subprocess.run([PROGRAM, BASE, str(mode), width], input=f"SELECT k, d FROM {T}\n",
                             capture_output=True, text=True, timeout=300)
        cells = parse(run.stdout)[f"SELECT k, d FROM {T}"]["cells"]
        keys = sorted(int(cells[i][1]) for i in range(0, len(cells), 2) if cells[i][0] == "OK")
        failed = [cells[i + 1] for i in range(0, len(cells), 2) if cells[i + 1][0] == "ERR"]
        if keys != sorted(ROWS) or len(failed) != 1 or failed[0][1] != "22003":
            failures.append(f"mode {mode} C {width}: SELECT k, d reads keys {keys} and fails {failed}")


def check_pyodbc(mode, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for text, want in CASES:
        try:
            cursor.execute(text)
            got = ("ok", None)
            if cursor.description is not None:
                value = cursor.fetchone()[0]
                got = ("ok", value if isinstance(value, str) else format_decimal(value))
        except pyodbc.Error as error:
            got = (error.args[0], error.args[1] if len(error.args) > 1 else str(error))
        judge(f"mode {mode} pyodbc", text, got, want, failures)
    cursor.connection.close()


def format_decimal(value):
    """A decimal as the driver writes it as text: no zero before the point;
    an integer as its digits."""
    if isinstance(value, int):
        return str(value)
    text = format(value, "f")
    return text[1:] if text.startswith("0.") else text.replace("-0.", "-.")


U = f"{KEYSPACE}.u"
# Key: (d, v, l) as CQL writes them, and the texts mode 1 reads of d, v, l.
BIG_FRACTION = "0." + "0" * 10 + "1" * 140
U_ROWS = {
    1: ("-" + "12345678901" * 14 + ".5", "NULL", "NULL"),
    2: (BIG_FRACTION, "42", "NULL"),
    3: ("1E200", "-" + "7" * 200, "NULL"),
    4: ("12.5", "NULL", "[1.5, " + "1" * 140 + "]"),
}
U_TEXTS = {
    1: (U_ROWS[1][0], None, None),
    2: (BIG_FRACTION[1:], "42", None),
    3: ("1" + "0" * 200, U_ROWS[3][1], None),
    4: ("12.5", None, U_ROWS[4][2]),
}
U_SELECT = f"SELECT k, d, v, l FROM {U}"
# Pieces of 100 bytes: 99 characters and the terminator.
SHORT = 100


def cells_by_key(answer, per_row):
    """{key: [cell fields...]} of a SELECT k, ... read by the program."""
    cells = answer["cells"]
    rows = {}
    for i in range(0, len(cells), per_row):
        row = cells[i:i + per_row]
        if row and row[0][0] == "OK":
            rows[int(row[0][1])] = row[1:]
    return rows


def want_cell(text, piece, number=True, bound=False):
    """What a cell of the text reads as in pieces of the given bytes (one
    unit a character): a number whole, cut in its fraction, or refused; any
    other text whole from SQLGetData's pieces, cut to a bound buffer."""
    if text is None:
        return ["NULL"]
    room = piece - 1
    if len(text) <= room or not (number or bound):
        return ["OK", text]
    if not number:
        return ["OK", text[:room]]
    integer = text.split(".")[0]
    if len(integer) > room:
        return ["22003"]
    return ["OK", text[:room]]


def check_cql_mode(failures):
    for reading in ("char", "wide", "bound8", "bound1", "bound8-wide"):
        for piece in (1024, SHORT):
            width = 2 if "wide" in reading else 1
            run = subprocess.run([PROGRAM, BASE, "1", reading, str(piece * width)], input=U_SELECT + "\n",
                                 capture_output=True, text=True, timeout=300)
            where = f"mode 1 C {reading} pieces of {piece}"
            if run.returncode != 0:
                failures.append(f"{where}: the program ends with {run.returncode}: {run.stderr}")
                continue
            answer = parse(run.stdout)[U_SELECT]
            rows = cells_by_key(answer, 4)
            statuses = [line.split("\t")[1] for line in run.stdout.splitlines() if line.startswith("B\t")]
            for key, texts in U_TEXTS.items():
                wants = [want_cell(text, piece, column < 2, "bound" in reading)
                         for column, text in enumerate(texts)]
                got = rows.get(key)
                if got is None and "bound" in reading and any(w == ["22003"] for w in wants):
                    continue  # an error row shows no key; its status is checked below
                if got is None:
                    failures.append(f"{where}: row {key} is not read: {answer['cells']}")
                    continue
                for column, (want, cell) in enumerate(zip(wants, got), start=2):
                    shown = [cell[0], cell[1]] if cell[0] in ("OK", "ERR") else [cell[0]]
                    if want == ["22003"]:
                        ok = cell[0] == "ERR" and cell[1] == "22003"
                    else:
                        ok = shown == want
                    if not ok:
                        failures.append(f"{where}: row {key} column {column} reads {cell[:2]}, "
                                        f"not {[w[:40] for w in want]}")
            if "bound" in reading:
                errors = sum(1 for texts in U_TEXTS.values()
                             if any(want_cell(text, piece) == ["22003"] for text in texts))
                if statuses.count("5") != errors or len(statuses) != len(U_TEXTS):
                    failures.append(f"{where}: row statuses {statuses}, {errors} of them errors wanted")
    # pyodbc 4 (Debian's) copies a decimal's text into a buffer of 40
    # characters of its own, past which it overwrites its stack whatever the
    # driver answers: it reads the collection's text here, the long numbers
    # only from C.
    cursor = pyodbc.connect(connection_string(1), autocommit=True).cursor()
    try:
        got = dict(cursor.execute(f"SELECT k, l FROM {U}").fetchall())
    except pyodbc.Error as error:
        got = {"error": error}
    finally:
        cursor.connection.close()
    if got != {key: texts[2] for key, texts in U_TEXTS.items()}:
        failures.append(f"mode 1 pyodbc: SELECT k, l reads {str(got)[:200]}")


def body(session, failures):
    for key, (d, v, l) in U_ROWS.items():
        session.execute(f"INSERT INTO {U} (k, d, v, l) VALUES ({key}, {d}, {v}, {l})")
    check_cql_mode(failures)
    for key, value in ROWS.items():
        session.execute(f"INSERT INTO {T} (k, d) VALUES ({key}, {value})")
    for mode in (0, 2):
        check_program(mode, failures)
        check_pyodbc(mode, failures)
        # The refused UPDATE wrote nothing.
        held = str(list(session.execute(f"SELECT d FROM {T} WHERE k = 1"))[0].d)
        if held != ONES_134:
            failures.append(f"mode {mode}: the refused UPDATE left {held}")


def main():
    return run_with_cql_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, d decimal",
                                            "u": "k int PRIMARY KEY, d decimal, v varint, l list<decimal>"}, body)


if __name__ == "__main__":
    sys.exit(main())
