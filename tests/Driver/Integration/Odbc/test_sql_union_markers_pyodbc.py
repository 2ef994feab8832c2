"""Markers under MAX, MIN and scalar sub-queries, in the arms of a UNION and
in comparisons, through pyodbc in the SQL query mode (QueryMode=0) and the
default mode (2).  Each statement runs with its markers bound as pyodbc
binds an int, a float, a Decimal, a str (as narrow text, the connection's
encoding set to C CHAR, and as wide text, its default), a date, a datetime
and None (which pyodbc binds as the type SQLDescribeParam reports), and
answers what the statement answers with the values written as literals:
the same rows, or a refusal of the same SQLSTATE.  After each execution a
text column is described at least as long as the values it returned."""

import datetime
import decimal
import sys

import pyodbc

from sql_modes import connection_string, run_in_modes

ROW = "FROM quarn_fixture.all_types WHERE id = 1"
TEXT = "abcdefghijklmn"

# A value as pyodbc binds it and the literal that writes it; the date and
# the timestamp are those of the fixture's row 1.
BINDINGS = [
    ("int", 7, "7"),
    ("float", 1.5, "CAST(1.5 AS DOUBLE)"),
    ("Decimal", decimal.Decimal("2.25"), "2.25"),
    ("text", TEXT, f"'{TEXT}'"),
    ("wide text", TEXT, f"'{TEXT}'"),
    ("date", datetime.date(2024, 2, 29), "{d '2024-02-29'}"),
    ("datetime", datetime.datetime(2024, 2, 29, 13, 45, 30, 123000), "{ts '2024-02-29 13:45:30.123'}"),
    ("None", None, "NULL"),
]

# Each marker of a statement is bound alike.
STATEMENTS = [
    f"SELECT MAX(?) {ROW} UNION ALL SELECT c_text {ROW}",
    f"SELECT c_text {ROW} UNION ALL SELECT MIN(?) {ROW}",
    f"SELECT COALESCE(MAX(?), 'x') {ROW} UNION ALL SELECT c_text {ROW}",
    f"SELECT (SELECT ?) UNION ALL SELECT c_text {ROW}",
    f"SELECT MAX(?) {ROW} UNION ALL SELECT c_date {ROW}",
    f"SELECT (SELECT ?) UNION ALL SELECT c_timestamp {ROW}",
    f"SELECT id FROM quarn_fixture.all_types WHERE c_timestamp = (SELECT MAX(?) {ROW})",
    f"SELECT ? {ROW} UNION SELECT c_int {ROW} ORDER BY 1",
    "SELECT 2 UNION ALL SELECT ?",
    f"SELECT c_int {ROW} UNION ALL SELECT ?",
    "SELECT ? UNION SELECT ?",
    "SELECT 'foo' UNION ALL SELECT ?",
    f"SELECT id, ? {ROW} UNION ALL SELECT id, c_text {ROW}",
    "SELECT COALESCE(?, 7)",
    # A NULL arm gives the marker no type, wherever it stands in the chain.
    "SELECT ? UNION ALL SELECT NULL UNION ALL SELECT 1.5",
    "SELECT NULL UNION ALL SELECT ? UNION ALL SELECT 1.5",
    "SELECT 1.5 UNION ALL SELECT ? UNION ALL SELECT NULL",
    f"SELECT ? UNION ALL SELECT NULL UNION ALL SELECT c_int {ROW}",
    f"SELECT NULL UNION ALL SELECT ? UNION ALL SELECT c_decimal {ROW}",
    f"SELECT ? UNION ALL SELECT NULL UNION ALL SELECT c_double {ROW}",
]

# Statements whose markers are bound with values of their own.
MIXED = [
    ("SELECT COALESCE(?, ?)", [None, "x"], ["NULL", "'x'"]),
    ("SELECT COALESCE(?, ?)", ["x", None], ["'x'", "NULL"]),
    ("SELECT ? UNION SELECT ?", [decimal.Decimal("2.5"), decimal.Decimal("3.25")], ["2.5", "3.25"]),
    (f"SELECT id, ? {ROW} UNION ALL SELECT id, ? {ROW}", [None, TEXT], ["NULL", f"'{TEXT}'"]),
]


def literal_form(sql, literals):
    parts = sql.split("?")
    return "".join(part + (literals[i] if i < len(literals) else "") for i, part in enumerate(parts))


def answer(cursor, sql, parameters, what, failures):
    """The sorted rows as text, or "ERR:" and the SQLSTATE."""
    try:
        cursor.execute(sql, *parameters)
        rows = cursor.fetchall()
    except pyodbc.Error as error:
        return f"ERR:{error.args[0]}"
    for column, description in enumerate(cursor.description):
        if description[1] is str:
            longest = max((len(row[column]) for row in rows if row[column] is not None), default=0)
            if description[3] < longest:
                failures.append(f"{what}: column {column + 1} described with size {description[3]} "
                                f"returned {longest} characters")
    return sorted(",".join("NULL" if cell is None else str(cell) for cell in row) for row in rows)


def check_statement(connection, mode, sql, parameters, literals, name, failures):
    cursor = connection.cursor()
    expected = answer(cursor, literal_form(sql, literals), [], f"mode {mode}: {literal_form(sql, literals)}", failures)
    what = f"mode {mode}: {sql} bound as {name}"
    got = answer(cursor, sql, parameters, what, failures)
    # Text where the statement computes with a number is read as the number
    # it writes, and this text writes none: 22018 where the character
    # literal's types do not combine.
    not_a_number = name in ("text", "wide text") and expected == "ERR:42000" and got == "ERR:22018"
    if got != expected and not not_a_number:
        failures.append(f"{what}: {got!r}, the literal {expected!r}")


def check(mode, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    for sql in STATEMENTS:
        markers = sql.count("?")
        for name, value, literal in BINDINGS:
            if "text" == name:
                connection.setencoding(encoding="utf-8", ctype=pyodbc.SQL_CHAR)
            else:
                connection.setencoding(encoding="utf-16le", ctype=pyodbc.SQL_WCHAR)
            check_statement(connection, mode, sql, [value] * markers, [literal] * markers, name, failures)
    connection.setencoding(encoding="utf-16le", ctype=pyodbc.SQL_WCHAR)
    for sql, values, literals in MIXED:
        check_statement(connection, mode, sql, values, literals, repr(values), failures)
    connection.close()


if __name__ == "__main__":
    sys.exit(run_in_modes(check))
