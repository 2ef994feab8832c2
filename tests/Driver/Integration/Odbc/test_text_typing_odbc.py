"""How the engine types text and markers, through libodbc
(text_markers_program.c: text bound SQL_VARCHAR from SQL_C_CHAR, SQL_WVARCHAR
from SQL_C_WCHAR, and SQL_VARCHAR from SQL_C_DOUBLE) and pyodbc (a str), in
query modes 0 and 2; each statement answers as its literal form does:

- a marker beside a bare NULL in COALESCE or CASE takes the type of the
  results that are not NULL (described as a DECIMAL beside 1.5), and text
  bound there is the number it writes; beside a BIT, text is read as a bit;
- text in a numeric function is read by one rule, the same one a marker's
  text, a CAST and a comparison take: blanks around the number are dropped,
  integer text is described as the integer literal of its digits, a tab is
  no blank and fails with 22018 when the statement runs (not at the fetch),
  and '1e400' fails with 22003 and one native code, written in or bound;
  digits past the engine's 134 that no exponent writes (135 of them, '0.'
  and 135, 300) fail with 22003 (4040) as their literal does, in each of
  the seven numeric functions, written in or bound, never read as a DOUBLE;
- CEILING and FLOOR answer every value whose result fits: 1 and -1 of a
  fraction of 134 digits, of one past 38 digits and of a DECIMAL(38,38);
- ROUND of a BIGINT is DECIMAL(20,0), and the smallest 32-bit integer
  written in as a function's integer argument runs as a marker bound with
  it does."""
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string  # noqa: E402
from test_text_numbers_odbc import PROGRAM, literal_form, run_program, run_pyodbc  # noqa: E402

TEXT_BINDINGS = ("char:varchar:38:0", "wchar:wvarchar:0:0")
# Digits past the engine's 134 without an exponent: 135 of them, a fraction
# of 135, 300.
SEVENS = "7" * 135
TOO_MANY_DIGITS = [SEVENS, "0." + SEVENS, "7" * 300, "-" + SEVENS]
NUMBER_BINDINGS = TEXT_BINDINGS + ("double:varchar:38:0",)

# (statement, values, what is written in their place, bindings, whether the
# result is described as the literal form's): each binding answers as the
# literal form; beside a literal a marker is described wider (a DECIMAL of
# 38 digits), text typed by its value as the literal of its characters.
MARKED = [
    ("SELECT COALESCE(NULL, ?, 1.5)", ["2.25"], ["2.25"], NUMBER_BINDINGS, False),
    ("SELECT COALESCE(?, NULL, 1.5)", ["2.25"], ["2.25"], NUMBER_BINDINGS, False),
    ("SELECT COALESCE(NULL, NULL, ?, 1.5)", ["-0.5"], ["-0.5"], NUMBER_BINDINGS, False),
    ("SELECT CASE WHEN 1 = 0 THEN NULL WHEN 1 = 1 THEN ? ELSE 1.5 END", ["2.25"], ["2.25"], NUMBER_BINDINGS, False),
    ("SELECT CASE 2 WHEN 1 THEN NULL WHEN 2 THEN ? ELSE 1.5 END", ["2.25"], ["2.25"], NUMBER_BINDINGS, False),
    ("SELECT CASE 3 WHEN 1 THEN NULL WHEN 2 THEN 1.5 ELSE ? END", ["2.25"], ["2.25"], NUMBER_BINDINGS, False),
    ("SELECT CAST(COALESCE(?, CAST(1 AS BIT)) AS INTEGER)", ["0"], ["CAST(0 AS BIT)"], TEXT_BINDINGS, True),
    ("SELECT {fn ABS(?)}", ["2.5 "], ["'2.5 '"], TEXT_BINDINGS, True),
    ("SELECT {fn ABS(?)}, {fn CEILING(?)}, {fn FLOOR(?)}, {fn TRUNCATE(?, 0)}, {fn MOD(?, 7)}",
     ["1234567890123456"] * 5, ["'1234567890123456'"] * 5, TEXT_BINDINGS, True),
    ("SELECT {fn ABS(?)}", ["1e400"], ["'1e400'"], TEXT_BINDINGS, True),
    *[(f"SELECT {{fn {call}}}", [digits], [f"'{digits}'"], TEXT_BINDINGS, True)
      for digits in TOO_MANY_DIGITS
      for call in ("ABS(?)", "CEILING(?)", "FLOOR(?)", "SIGN(?)", "ROUND(?, 1)", "TRUNCATE(?, 1)", "MOD(?, 7)")],
    ("SELECT {fn ROUND(5, ?)}, {fn TRUNCATE(5, ?)}, {fn POWER(2, ?)}", ["-2147483648"] * 3,
     ["-2147483648"] * 3, ("char:integer:0:0",), False),
    ("SELECT {fn REPEAT('a', ?)}", ["-2147483648"], ["-2147483648"], ("char:integer:0:0",), False),
]

# (statement, the SQL type SQLDescribeParam gives the first marker).
DESCRIBED = [
    ("SELECT COALESCE(NULL, ?, 1.5)", 3),
    ("SELECT COALESCE(?, NULL, 1.5)", 3),
    ("SELECT CASE WHEN 1 = 0 THEN NULL WHEN 1 = 1 THEN ? ELSE 1.5 END", 3),
    ("SELECT CASE 2 WHEN 1 THEN NULL WHEN 2 THEN ? ELSE 1.5 END", 3),
    ("SELECT COALESCE(?, CAST(1 AS BIT))", -7),
]

# (text, what it must answer: "OK" with the rows and descriptions given, or
# "ERR" with a state), each against the statement of the same value.
WRITTEN = [
    # Text as the literal of its characters, blanks around it dropped.
    ("SELECT {fn ABS('2.5 ')}, {fn SQRT(' 2.25')}", "SELECT {fn ABS(2.5)}, {fn SQRT(2.25)}"),
    ("SELECT {fn ABS('1234567890123456')}, {fn CEILING('12')}, {fn FLOOR('-40000')}, {fn MOD('12', 5)}",
     "SELECT {fn ABS(1234567890123456)}, {fn CEILING(12)}, {fn FLOOR(-40000)}, {fn MOD(12, 5)}"),
    ("SELECT {fn TRUNCATE('1234567890123456', -2)}", "SELECT {fn TRUNCATE(1234567890123456, -2)}"),
    # CEILING and FLOOR of the engine's whole 134 digits, as the literal.
    ("SELECT {fn CEILING('1e-134')}, {fn FLOOR('-1e-134')}", "SELECT {fn CEILING(1e-134)}, {fn FLOOR(-1e-134)}"),
    # ROUND of a BIGINT has 20 digits, written in or cast (the last pair).
    ("SELECT {fn ROUND(CAST(9223372036854775807 AS BIGINT), -1)}", "SELECT {fn ROUND(9223372036854775807, -1)}"),
]


def check_marked(mode, failures):
    cases = [("-", None, literal_form(sql, literals)) for sql, _, literals, _, _ in MARKED]
    bound = [(i, binding) for i, (_, _, _, bindings, _) in enumerate(MARKED) for binding in bindings]
    described = [("describe", None, sql) for sql, _ in DESCRIBED]
    answers = run_program(mode, cases + [(binding, MARKED[i][1], MARKED[i][0]) for i, binding in bound] + described,
                          failures)
    for (sql, values, literals, _, _), (want_line, want) in zip(MARKED, answers):
        expected = ("ERR", "22003") if ("1e400" in values or values[0] in TOO_MANY_DIGITS) else ("OK",)
        if tuple(want[:len(expected)]) != expected:
            failures.append(f"mode {mode}: {literal_form(sql, literals)}: {want_line}, not {expected}")
    for (i, binding), (line, got) in zip(bound, answers[len(cases):]):
        sql, values, _, _, same_description = MARKED[i]
        want_line, want = answers[i]
        # An error is the same error, its native code included.
        same = got[:2] == want[:2] and (got[0] != "ERR" or line.split()[:3] == want_line.split()[:3])
        if not same:
            failures.append(f"mode {mode}: {sql} with {values} bound {binding}: {line}, the literal {want_line}")
        elif same_description and got[0] == "OK" and got[2] != want[2]:
            failures.append(f"mode {mode}: {sql} with {values} bound {binding} is described {got[2]}, "
                            f"the literal {want[2]}")
    for (sql, wanted), (line, _) in zip(DESCRIBED, answers[len(cases) + len(bound):]):
        described = int(line.split(" D ")[1].split(",")[0]) if " D " in line else None
        if described != wanted:
            failures.append(f"mode {mode}: {sql}: the marker is described {line}, not type {wanted}")


def check_written(mode, failures):
    cases = [("-", None, sql) for pair in WRITTEN for sql in pair]
    answers = run_program(mode, cases, failures)
    for i, (text, literal) in enumerate(WRITTEN):
        (text_line, got), (_, want) = answers[2 * i], answers[2 * i + 1]
        if got[0] != "OK" or got != want:
            failures.append(f"mode {mode}: {text}: {text_line}, as {literal} {want}")
    if answers[-1][1][0] == "OK" and answers[-1][1][2] != [(3, 20, 0)]:
        failures.append(f"mode {mode}: ROUND of a BIGINT is described {answers[-1][1][2]}, not DECIMAL(20,0)")


def check_pyodbc(mode, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    # A tab is no blank: the text fails when the statement runs, as d + ?
    # fails, and the literal fails as the statement is prepared.
    for sql, values in (("SELECT {fn ABS(?)}", ["12\t"]), ("SELECT 2.5 + ?", ["12\t"]),
                        ("SELECT {fn ABS('12\t')}", [])):
        try:
            cursor.execute(sql, *values)
        except pyodbc.Error as error:
            if error.args[0] != "22018" or "(3054)" not in error.args[1]:
                failures.append(f"mode {mode}: {sql!r} with {values!r}: {error.args}, not 22018 (3054)")
            continue
        try:
            failures.append(f"mode {mode}: {sql!r} with {values!r} ran: {cursor.fetchall()}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: {sql!r} with {values!r} ran, then failed at the fetch: {error.args}")
    # Past 134 digits without an exponent: the literal's refusal, named.
    for sql, values in (("SELECT {fn ABS('" + SEVENS + "')}", []), ("SELECT {fn FLOOR(?)}", ["0." + SEVENS])):
        try:
            cursor.execute(sql, *values)
            got = ("OK", cursor.fetchall())
        except pyodbc.Error as error:
            got = error.args
        if got[0] != "22003" or "(4040) The numeric value" not in got[1]:
            failures.append(f"mode {mode}: {sql[:40]} with {[v[:10] for v in values]}: {str(got)[:200]}, "
                            f"not 22003 (4040)")
    for sql, values, want in (
            ("SELECT {fn CEILING('1e-134')}, {fn FLOOR('-1e-134')}, {fn CEILING('1e-39')}, {fn FLOOR('-1e-100')}",
             [], ["1,-1,1,-1"]),
            ("SELECT {fn CEILING(CAST(0.5 AS DECIMAL(38,38)))}, {fn FLOOR(CAST(-0.5 AS DECIMAL(38,38)))}", [],
             ["1,-1"]),
            ("SELECT {fn CEILING(?)}, {fn FLOOR(?)}", ["1e-134", "-1e-39"], ["1,-1"]),
            ("SELECT COALESCE(NULL, ?, 1.5)", ["2.25"], ["2.25"]),
                              ("SELECT {fn ABS(?)}", ["2.5 "], ["2.5"]),
                              ("SELECT {fn ROUND(5, ?)}", [-2147483648], ["0"])):
        got = run_pyodbc(cursor, sql, values)
        if got[:2] != ("OK", want):
            failures.append(f"mode {mode}: {sql} with {values!r} as pyodbc: {got}, not {want}")


def main():
    if not PROGRAM:
        print("FAIL: QUARN_TEXT_MARKERS_PROGRAM is not set")
        return 1
    failures = []
    try:
        for mode in (0, 2):
            check_marked(mode, failures)
            check_written(mode, failures)
            check_pyodbc(mode, failures)
    except pyodbc.Error as error:
        if "08001" in str(error) or "HYT00" in str(error):
            print(f"SKIP: no node answers: {error}")
            return 77
        raise
    for failure in failures:
        print("FAIL:", failure)
    print("PASS" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
