"""Decimals written whole into a Cassandra decimal column, through unixODBC
in query modes 0 and 2, read back through CQL (python3-cassandra) digit for
digit.

With DecimalColumnScale left at 10 (the column is described DECIMAL(38,10)),
a decimal of 18 and one of 30 fraction digits, 12.5 and 12.50 keep every
digit and their own scale (12.5 is not held as 12.5000000000) whichever way
they are written: a Decimal parameter, a text parameter, a literal, text
bound as SQL_DECIMAL(38,10) and SQL_NUMERIC(38,10) from C in the three
orders of calls (decimal_write_program.c), INSERT ... SELECT, UPDATE SET
d = ? and UPDATE SET d = e.  Every write answers without a diagnostic (no
01S07, no 22003).  The described scale and the padding setting change
nothing of what is written; a number of more digits than the engine carries
fails with 22003 naming the parameter and writes nothing.

The table lives in a keyspace of the test's own, made and dropped here."""
import decimal
import os
import subprocess
import sys
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_decimal_write"
T = f"{KEYSPACE}.decs"
PROGRAM = os.environ.get("QUARN_DECIMAL_WRITE_PROGRAM")

VALUES = (
    "0.123456789012345678",                # 18 fraction digits
    "-7.123456789012345678901234567890",   # 30, the last a zero
    "12.5",
    "12.50",
)
# Written as literals only: 38 digits, 9 of them fraction digits.
WIDE_LITERAL = "12345678901234567890123456789.123456789"
# A source row for INSERT ... SELECT and UPDATE SET d = e: d and e hold the
# value, written through CQL.
SOURCE_ID = 1


def seed(session, text):
    """Writes through CQL a row that the driver then updates, a second in
    the past: the node stamps the driver's UPDATE with its own clock, in
    whole milliseconds, and python3-cassandra its writes with the client's
    in microseconds, so a row written a moment before in the same
    millisecond would be newer than the update and outlive it."""
    session.execute(f"{text} USING TIMESTAMP {int(time.time() * 1_000_000) - 1_000_000}")


def execute(cursor, failures, what, text, *params):
    """Runs the statement; a failure or any diagnostic (a warning too) is a
    failure of the test."""
    try:
        cursor.execute(text, *params)
    except pyodbc.Error as error:
        failures.append(f"{what}: {text} fails: {error}")
        return False
    if cursor.messages:
        failures.append(f"{what}: {text} answers {cursor.messages}")
    return True


class Expected:
    """The ids written and the text each must hold."""

    def __init__(self, first):
        self.next_id = first
        self.rows = {}

    def take(self, value, what):
        row = self.next_id
        self.next_id += 1
        self.rows[row] = (value, what)
        return row


def write_through_pyodbc(mode, session, expected, failures, settings=""):
    cursor = pyodbc.connect(connection_string(mode) + settings, autocommit=True).cursor()
    where = f"mode {mode}{settings}"
    for value in VALUES:
        row = expected.take(value, f"{where}: Decimal parameter")
        execute(cursor, failures, expected.rows[row][1], f"INSERT INTO {T} (id, d) VALUES (?, ?)", row,
                decimal.Decimal(value))
        row = expected.take(value, f"{where}: text parameter")
        execute(cursor, failures, expected.rows[row][1], f"INSERT INTO {T} (id, d) VALUES (?, ?)", row, value)
        row = expected.take(value, f"{where}: literal")
        execute(cursor, failures, expected.rows[row][1], f"INSERT INTO {T} (id, d) VALUES ({row}, {value})")

        session.execute(f"INSERT INTO {T} (id, d, e) VALUES ({SOURCE_ID}, {value}, {value})")
        row = expected.take(value, f"{where}: INSERT ... SELECT")
        execute(cursor, failures, expected.rows[row][1],
                f"INSERT INTO {T} (id, d) SELECT {row}, d FROM {T} WHERE id = {SOURCE_ID}")
        row = expected.take(value, f"{where}: UPDATE SET d = e")
        seed(session, f"INSERT INTO {T} (id, d, e) VALUES ({row}, 0, {value})")
        execute(cursor, failures, expected.rows[row][1], f"UPDATE {T} SET d = e WHERE id = {row}")
        for kind, param in (("Decimal", decimal.Decimal(value)), ("text", value)):
            row = expected.take(value, f"{where}: UPDATE SET d = ? ({kind})")
            seed(session, f"INSERT INTO {T} (id, d) VALUES ({row}, 0)")
            execute(cursor, failures, expected.rows[row][1], f"UPDATE {T} SET d = ? WHERE id = {row}", param)
    row = expected.take(WIDE_LITERAL, f"{where}: 38-digit literal")
    execute(cursor, failures, expected.rows[row][1], f"INSERT INTO {T} (id, d) VALUES ({row}, {WIDE_LITERAL})")
    row = expected.take("1.99999999999", f"{where}: UPDATE SET d = ? (text)")
    seed(session, f"INSERT INTO {T} (id, d) VALUES ({row}, 0)")
    execute(cursor, failures, expected.rows[row][1], f"UPDATE {T} SET d = ? WHERE id = {row}", "1.99999999999")
    cursor.connection.close()


def write_through_c(mode, expected, failures):
    """The C program's SQL_DECIMAL(38,10) and SQL_NUMERIC(38,10) bindings."""
    if not PROGRAM:
        failures.append("QUARN_DECIMAL_WRITE_PROGRAM is not set")
        return
    first = expected.next_id
    run = subprocess.run([PROGRAM, connection_string(mode), T, str(first), *VALUES],
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        failures.append(f"mode {mode}: {PROGRAM} exits {run.returncode}:\n{run.stderr}")
    for line in run.stdout.splitlines():
        row, value = line.split(" ", 1)
        expected.rows[int(row)] = (value, f"mode {mode}: C, SQL_DECIMAL/SQL_NUMERIC(38,10)")
    # Six writes a value (two types, three orders), printed or not.
    expected.next_id = first + 6 * len(VALUES)


def check_too_many_digits(mode, session, failures):
    """A text of 140 significant digits holds in no number of the engine:
    INSERT and UPDATE fail with 22003 naming the parameter and the limit,
    and nothing is written."""
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    text = "0." + "1" * 140
    row = 9000 + mode
    session.execute(f"INSERT INTO {T} (id, e) VALUES ({row}, 1)")
    for statement in (f"INSERT INTO {T} (id, d) VALUES ({row}, ?)", f"UPDATE {T} SET d = ? WHERE id = {row}"):
        try:
            cursor.execute(statement, text)
            failures.append(f"mode {mode}: {statement} writes a decimal of 140 digits")
        except pyodbc.Error as error:
            if (error.args[0] != "22003" or "parameter 1 " not in error.args[1]
                    or "at most 134 digits" not in error.args[1]):
                failures.append(f"mode {mode}: {statement} of 140 digits fails with {error}, "
                                "not 22003 naming the parameter and the limit")
    held = [r.d for r in session.execute(f"SELECT d FROM {T} WHERE id = {row}")]
    if held != [None]:
        failures.append(f"mode {mode}: the refused decimal of 140 digits was written: {held}")
    cursor.connection.close()


def write_and_read(session, failures):
    expected = Expected(100)
    for mode in (0, 2):
        write_through_pyodbc(mode, session, expected, failures)
        write_through_c(mode, expected, failures)
        check_too_many_digits(mode, session, failures)
    # Neither the described scale nor the padding setting changes what is written.
    write_through_pyodbc(0, session, expected, failures, ";DecimalColumnScale=4")
    write_through_pyodbc(2, session, expected, failures, ";DisableDecimalPadding=1")

    held = {row.id: row.d for row in session.execute(f"SELECT id, d FROM {T}")}
    for row, (value, what) in sorted(expected.rows.items()):
        got = held.get(row)
        if got is None:
            failures.append(f"{what}: row {row} of {value} was not written")
        elif str(got) != value:
            failures.append(f"{what}: {value} is held as {got}")


def main():
    return run_with_cql_keyspace(KEYSPACE, {"decs": "id int PRIMARY KEY, d decimal, e decimal"}, write_and_read)


if __name__ == "__main__":
    sys.exit(main())
