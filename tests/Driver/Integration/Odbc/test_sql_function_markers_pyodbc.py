"""Scalar functions over a parameter marker through pyodbc, beside the same
call with the value written in, in SQL mode and the default mode: pyodbc
binds an int as an integer, a Decimal as a decimal, a float as a double and
a str as text, and each answers what its literal answers, or is refused
with the literal's SQLSTATE and native code."""
import re
import sys
from decimal import Decimal

import pyodbc

from sql_modes import connection_string, run_in_modes

TS = "{ts '2024-02-28 10:00:00'}"

# (statement with a marker, its value, the statement with the literal,
# the answer both give: a value, or the (SQLSTATE, native code) of the
# refusal).
CASES = [
    ("SELECT {fn SIGN(?)}", -7, "SELECT {fn SIGN(-7)}", -1),
    ("SELECT {fn SIGN(?)}", Decimal("-2.5"), "SELECT {fn SIGN(-2.5)}", -1),
    ("SELECT {fn ROUND(?, 0)}", Decimal("-2.5"), "SELECT {fn ROUND(-2.5, 0)}", Decimal("-3")),
    ("SELECT {fn ROUND(?, 1)}", Decimal("-2.55"), "SELECT {fn ROUND(-2.55, 1)}", Decimal("-2.6")),
    ("SELECT {fn ROUND(?, 0)}", -2.5, "SELECT {fn ROUND(CAST(-2.5 AS DOUBLE), 0)}", -3.0),
    ("SELECT {fn MOD(?, 2)}", Decimal("7.5"), "SELECT {fn MOD(7.5, 2)}", Decimal("1.5")),
    ("SELECT {fn POWER(2, ?)}", 0.5, "SELECT {fn POWER(2, 0.5)}", ("22018", 4218)),
    ("SELECT {fn REPEAT('ab', ?)}", 2.7, "SELECT {fn REPEAT('ab', 2.7)}", ("22018", 4218)),
    ("SELECT {fn REPEAT('ab', ?)}", "2.7", "SELECT {fn REPEAT('ab', '2.7')}", ("22018", 4218)),
    ("SELECT {fn REPEAT('ab', ?)}", 2, "SELECT {fn REPEAT('ab', 2)}", "abab"),
    ("SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, ?, " + TS + ")}", Decimal("1.5"),
     "SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, 1.5, " + TS + ")}", ("22018", 4218)),
]


def answer(cursor, sql, *params):
    """The single value of the statement, or its refusal."""
    try:
        cursor.execute(sql, *params)
        rows = cursor.fetchall()
    except pyodbc.Error as error:
        native = re.search(r"\((\d+)\)", str(error.args[1]))
        return (error.args[0], int(native.group(1)) if native else None)
    return rows[0][0]


def same(left, right):
    if isinstance(left, tuple) or isinstance(right, tuple):
        return left == right
    if isinstance(left, str) or isinstance(right, str):
        return left == right
    return Decimal(str(left)) == Decimal(str(right))


def check(mode, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    for marker, value, literal, expected in CASES:
        written = answer(cursor, literal)
        bound = answer(cursor, marker, value)
        if not same(written, expected):
            failures.append(f"mode {mode}: {literal} answers {written!r}, expected {expected!r}")
        if not same(bound, written):
            failures.append(f"mode {mode}: {marker} with {value!r} answers {bound!r}, {literal} {written!r}")
    connection.close()


if __name__ == "__main__":
    sys.exit(run_in_modes(check))
