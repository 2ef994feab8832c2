"""Numeric literals wider than the 38 digits a result is described with are
exact decimals of their own digits up to the engine's 134, through unixODBC
in query modes 0 and 2, each read back through CQL (python3-cassandra) digit
for digit.

- INSERT ... VALUES of literals of 39, 40, 60, 100 and 134 digits, with
  fractions and negative, writes each whole and without a diagnostic;
  isql writes one too;
- WHERE d = <the literal> finds its row and no other (none whose value
  has more fraction digits than the column's described 10), and the
  literal with its last digit changed finds none;
- arithmetic past the engine's exact types fails with 22003 naming the type
  it overflows, DECIMAL(38,0) for a literal and DECIMAL(38,10) for the
  column, and writes nothing;
- past 134 digits a literal is refused with 22003 naming the limit in mode
  0 and nothing is written (mode 2 sends the text to Cassandra, which holds
  it whole, and the engine refuses to read that value);
- a text parameter is held to the same limit: 101 and 134 digits are
  written, 135 refused with 22003 naming the limit.

pyodbc 4 overflows its own buffer reading a decimal of more than about 100
characters, so values are read through CQL and rows are found by their ids."""
import os
import subprocess
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_literals_wide"
T = f"{KEYSPACE}.lits"

# (what, literal): each the text that must be held.
LITERALS = (
    ("40 digits", "1234567890123456789012345678901234567890"),
    ("39 digits", "1" * 39),
    # Past the column's described scale: no comparison rounds it onto the
    # row above.
    ("39 digits and 11 fraction digits", "1" * 39 + ".00000000001"),
    ("0. and 39 ones", "0." + "1" * 39),
    ("60 digits, 30 of them fraction", "9" * 30 + "." + "1" * 29 + "7"),
    ("100 sevens", "7" * 100),
    ("134 digits", "8" * 134),
    ("134 digits, 34 of them fraction", "1" * 100 + "." + "2" * 33 + "3"),
    ("minus 39 nines", "-" + "9" * 39),
    ("negative, 60 digits", "-" + "3" * 40 + "." + "4" * 20),
    ("minus 134 nines", "-" + "9" * 134),
)
# Rows the arithmetic checks read: the 40-digit literal's.
FORTY_DIGIT_ROW = 1


def last_digit_changed(literal):
    last = literal[-1]
    return literal[:-1] + ("1" if last != "1" else "2")


def row_id(mode, index):
    return 1000 * mode + index


def held(session, row):
    rows = list(session.execute(f"SELECT d FROM {T} WHERE id = {row}"))
    return str(rows[0].d) if rows and rows[0].d is not None else None


def expect_failure(cursor, failures, what, text, state, *words, params=()):
    """The statement fails with the state and a message holding each word."""
    try:
        cursor.execute(text, *params)
        # A value that does not fit fails when it is read.
        if cursor.description is not None:
            cursor.fetchall()
    except pyodbc.Error as error:
        message = error.args[1] if len(error.args) > 1 else str(error)
        if error.args[0] != state or any(word not in message for word in words):
            failures.append(f"{what}: fails with {error}, not {state} saying {words}")
        return
    failures.append(f"{what}: runs, where {state} was expected")


def check_literals(mode, session, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for index, (what, literal) in enumerate(LITERALS, 1):
        row = row_id(mode, index)
        where = f"mode {mode}: {what}"
        try:
            cursor.execute(f"INSERT INTO {T} (id, d) VALUES ({row}, {literal})")
        except pyodbc.Error as error:
            failures.append(f"{where}: INSERT fails: {error}")
            continue
        if cursor.messages:
            failures.append(f"{where}: INSERT answers {cursor.messages}")
        got = held(session, row)
        if got != literal:
            failures.append(f"{where}: held as {got}")
        # Compared by value, every digit counts. The table holds only the
        # rows of this mode's literals at this point, so a match of any
        # other row is wrong too.
        for text, want in ((literal, [row]), (last_digit_changed(literal), [])):
            try:
                found = sorted(r[0] for r in cursor.execute(f"SELECT id FROM {T} WHERE d = {text}").fetchall())
            except pyodbc.Error as error:
                failures.append(f"{where}: WHERE d = {text} fails: {error}")
                continue
            if found != want:
                failures.append(f"{where}: WHERE d = {text} finds {found}, not {want}")
    cursor.connection.close()


def check_limits(mode, session, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    forty = LITERALS[FORTY_DIGIT_ROW - 1][1]
    row = row_id(mode, FORTY_DIGIT_ROW)
    expect_failure(cursor, failures, f"mode {mode}: a 40-digit literal + 0",
                   f"SELECT {forty} + 0 FROM {T} WHERE id = {row}", "22003", "DECIMAL(38,0)", "at most 38 digits")
    expect_failure(cursor, failures, f"mode {mode}: SET d = d + 0 of 40 digits",
                   f"UPDATE {T} SET d = d + 0 WHERE id = {row}", "22003", "decimal column d", "DECIMAL(38,10)",
                   "28 of them before the point")
    if held(session, row) != forty:
        failures.append(f"mode {mode}: the refused UPDATE changed the 40-digit value to {held(session, row)}")

    wider = "1" * 135
    beyond = 990 + mode
    if mode == 0:
        expect_failure(cursor, failures, "mode 0: a 135-digit literal",
                       f"INSERT INTO {T} (id, d) VALUES ({beyond}, {wider})", "22003", "at most 134 digits")
        if held(session, beyond) is not None:
            failures.append("mode 0: the refused 135-digit literal was written")
    else:
        # The engine refuses it; Cassandra takes the CQL text.
        cursor.execute(f"INSERT INTO {T} (id, d) VALUES ({beyond}, {wider})")
        if held(session, beyond) != wider:
            failures.append(f"mode 2: the 135-digit literal sent as CQL is held as {held(session, beyond)}")
        # Read back by the engine, a value past its digits is refused, not
        # cut.
        expect_failure(cursor, failures, "mode 2: a 135-digit decimal read by the engine",
                       f"SELECT id FROM {T} WHERE d = 1", "22003", "(101121)", "column d", "at most 134 digits")
    session.execute(f"DELETE FROM {T} WHERE id = {beyond}")

    # A text parameter meets the same limit, with the same state.
    for digits in (101, 134):
        text = "-" + "5" * digits
        param_row = 900 + 10 * mode + digits % 10
        try:
            cursor.execute(f"INSERT INTO {T} (id, d) VALUES (?, ?)", param_row, text)
            if held(session, param_row) != text:
                failures.append(f"mode {mode}: a text parameter of {digits} digits is held as "
                                f"{held(session, param_row)}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: a text parameter of {digits} digits fails: {error}")
        session.execute(f"DELETE FROM {T} WHERE id = {param_row}")
    expect_failure(cursor, failures, f"mode {mode}: a text parameter of 135 digits",
                   f"INSERT INTO {T} (id, d) VALUES (?, ?)", "22003", "at most 134 digits",
                   params=(beyond, "5" * 135))
    if held(session, beyond) is not None:
        failures.append(f"mode {mode}: the refused 135-digit parameter was written")
    cursor.connection.close()


def check_isql(mode, session, failures):
    """isql (the narrow entry points) writes a wide literal whole as well;
    isql -b exits 0 after an error too, so its output is checked."""
    literal = "-" + "6" * 70 + "." + "7" * 29 + str(mode)
    row = 3000 + mode
    run = subprocess.run(["isql", "-b", "-v", "-k", connection_string(mode)],
                         input=f"INSERT INTO {T} (id, d) VALUES ({row}, {literal})\n",
                         capture_output=True, text=True, timeout=120)
    said = run.stdout + run.stderr
    if run.returncode != 0 or "ERROR" in said or "[Quarn]" in said:
        failures.append(f"mode {mode}: isql: the INSERT fails: {said}")
    elif held(session, row) != literal:
        failures.append(f"mode {mode}: isql: a literal of 100 digits is held as {held(session, row)}")


def run_modes(session, failures):
    for mode in (0, 2):
        session.execute(f"TRUNCATE {T}")
        check_literals(mode, session, failures)
        check_limits(mode, session, failures)
        check_isql(mode, session, failures)


def main():
    return run_with_cql_keyspace(KEYSPACE, {"lits": "id int PRIMARY KEY, d decimal"}, run_modes)


if __name__ == "__main__":
    sys.exit(main())
