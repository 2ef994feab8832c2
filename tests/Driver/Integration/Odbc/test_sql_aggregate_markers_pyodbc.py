"""Markers under aggregates, and under a COALESCE beside one, through pyodbc
in the SQL query mode (QueryMode=0) and the default mode (2).  Each marker
is bound as pyodbc binds a float (C DOUBLE), a Decimal (text), a str as
narrow text (the connection's encoding set to C CHAR) and as wide text (its
default), bytes and a date; each answer is the value computed in the type
the application bound, or the refusal (its SQLSTATE) that the same value
written as a literal gets.  Every statement runs in a child process of its
own, so that one that ends its process is reported and the rest still run."""

import datetime
import decimal
import json
import subprocess
import sys

import pyodbc

from sql_modes import SKIP, connection_string, report

ALL_TYPES = "quarn_fixture.all_types"
BINDINGS = ["float", "decimal", "text", "wide text", "bytes", "date"]
REFUSED = "ERR:42000"
# Text where the statement computes with a number is read as the number it
# writes: "abc" writes none.
NOT_A_NUMBER = "ERR:22018"
ONE = ["1"] * len(BINDINGS)
IDS = ["1", "2", "3", "4", "5"]

# A statement and its answers under the bindings above, in their order: the
# first column's values as text, sorted, or "ERR:" and the SQLSTATE.
CASES = [
    ("SELECT COALESCE(1, COUNT(?))", ONE),
    ("SELECT COALESCE(NULL, COUNT(?))", ONE),
    ("SELECT COALESCE(COUNT(?), 1)", ONE),
    # COALESCE gives the type of all its operands: no binary or date beside
    # a number, as with the literal.
    ("SELECT COALESCE(1, MAX(?))", ["1.0", "1.00", NOT_A_NUMBER, NOT_A_NUMBER, REFUSED, REFUSED]),
    ("SELECT COALESCE(1, SUM(?))", ["1.0", "1.00", NOT_A_NUMBER, NOT_A_NUMBER, REFUSED, REFUSED]),
    # A date moved by c_int days leaves the calendar when it is read.
    (f"SELECT COALESCE(1, COUNT(c_int + ?)) FROM {ALL_TYPES}", ["1", "1", NOT_A_NUMBER, NOT_A_NUMBER, REFUSED, "ERR:22007"]),
    (f"SELECT COALESCE(id, COUNT(?)) FROM {ALL_TYPES} GROUP BY id", [IDS] * len(BINDINGS)),
    ("SELECT MAX(?)", ["1.5", "2.25", "abc", "abc", "b'\\x01\\x02\\x03'", "2020-01-02"]),
    (f"SELECT MIN(?) FROM {ALL_TYPES}", ["1.5", "2.25", "abc", "abc", "b'\\x01\\x02\\x03'", "2020-01-02"]),
    (f"SELECT MAX(?) AS m FROM {ALL_TYPES} WHERE id < 3 GROUP BY id",
     [["1.5"] * 2, ["2.25"] * 2, ["abc"] * 2, ["abc"] * 2, ["b'\\x01\\x02\\x03'"] * 2, ["2020-01-02"] * 2]),
    (f"SELECT (SELECT MIN(?) FROM {ALL_TYPES})", ["1.5", "2.25", "abc", "abc", "b'\\x01\\x02\\x03'", "2020-01-02"]),
    # SUM and AVG take no binary or date, as of such a literal; they read
    # text as the number it writes.
    ("SELECT SUM(?)", ["1.5", "2.25", NOT_A_NUMBER, NOT_A_NUMBER, REFUSED, REFUSED]),
    (f"SELECT AVG(?) FROM {ALL_TYPES}", ["1.5", "2.2500000000000", NOT_A_NUMBER, NOT_A_NUMBER, REFUSED, REFUSED]),
    (f"SELECT SUM(c_int * ?) FROM {ALL_TYPES}", ["61.5", "92.25", NOT_A_NUMBER, NOT_A_NUMBER, REFUSED, REFUSED]),
]


def value(binding):
    return {
        "float": 1.5,
        "decimal": decimal.Decimal("2.25"),
        "text": "abc",
        "wide text": "abc",
        "bytes": b"\x01\x02\x03",
        "date": datetime.date(2020, 1, 2),
    }[binding]


def text_of(cell):
    return str(bytes(cell)) if isinstance(cell, (bytes, bytearray)) else str(cell)


def run_child(mode, index, first):
    """Prints one JSON answer a line, from binding `first` on."""
    sql = CASES[index][0]
    try:
        connection = pyodbc.connect(connection_string(mode), autocommit=True)
    except pyodbc.Error:
        return SKIP
    for binding in BINDINGS[first:]:
        if "text" == binding:
            connection.setencoding(encoding="utf-8", ctype=pyodbc.SQL_CHAR)
        else:
            connection.setencoding(encoding="utf-16le", ctype=pyodbc.SQL_WCHAR)
        try:
            rows = connection.cursor().execute(sql, value(binding)).fetchall()
            cells = sorted(text_of(row[0]) for row in rows)
            answer = cells[0] if 1 == len(cells) else cells
        except pyodbc.Error as error:
            answer = f"ERR:{error.args[0]}"
        print(json.dumps(answer), flush=True)
    return 0


def check_case(mode, index, failures):
    """Every binding of one statement, restarted after a binding that ended
    the child's process; False when no node answers."""
    sql, expected = CASES[index]
    first = 0
    while first < len(BINDINGS):
        child = subprocess.run([sys.executable, __file__, str(mode), str(index), str(first)],
                               capture_output=True, text=True, timeout=300)
        if SKIP == child.returncode:
            return False
        answers = [json.loads(line) for line in child.stdout.splitlines()]
        for offset, answer in enumerate(answers):
            binding = first + offset
            if answer != expected[binding]:
                failures.append(f"mode {mode}: {sql} bound as {BINDINGS[binding]}: {answer!r}, "
                                f"expected {expected[binding]!r}")
        first += len(answers)
        if 0 != child.returncode or first < len(BINDINGS):
            if first < len(BINDINGS):
                failures.append(f"mode {mode}: {sql} bound as {BINDINGS[first]} ended its process "
                                f"({child.returncode}): {child.stderr.strip().splitlines()[:1]}")
            first += 1
    return True


def main():
    if 4 == len(sys.argv):
        return run_child(int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]))
    failures = []
    for mode in (0, 2):
        for index in range(len(CASES)):
            if not check_case(mode, index, failures):
                print("SKIP: no driver or node")
                return SKIP
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
