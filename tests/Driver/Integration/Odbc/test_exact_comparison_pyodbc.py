"""Comparisons of exact values and of text with integers, through unixODBC
in query modes 0 and 2.

Exact values compare by value whatever their types: an integer against a
decimal of fewer integer digits (50 against a DECIMAL(22,21) or a
NUMERIC(22,21)) in =, >, IN, BETWEEN, NULLIF, CASE, a join, the WHERE of
a derived table, UNION and DISTINCT gives the answer, never 22003.  Text compared with an
integer compares as the number it writes, in every comparison form and
whether it is a literal or a parameter: '2.5' equals no integer and lies
between 2 and 3, also with 19 or 71 fraction digits or in exponent form, and a
DELETE bound '2.5' deletes nothing.  A decimal column's value of more
fraction digits than the other side has keeps them all: 0.1234567890123456
equals no literal of 12 fraction digits, in =, IN, >, BETWEEN and CASE.
CAST(2.5 AS INTEGER) is described with no digits after the point.

The tables live in a keyspace of the test's own, made and dropped here."""
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402

KEYSPACE = "quarn_exact_cmp"
T = f"{KEYSPACE}.t"
D = f"{KEYSPACE}.d"
M = f"{KEYSPACE}.m"
# A value of fewer integer digits than 50 has: NUMERIC(22,21) and DECIMAL(22,21).
SMALL = ("CAST(9 AS NUMERIC(22,21)) / 7", "CAST(1.5 AS DECIMAL(22,21))")


def prepare(cql):
    for k in (1, 2, 3):
        cql.execute(f"INSERT INTO {T} (k, big) VALUES ({k}, {k})")
    # Cassandra keeps each decimal's own scale, past the described 10.
    cql.execute(f"INSERT INTO {M} (k, d) VALUES (1, 0.1234567890123456)")
    cql.execute(f"INSERT INTO {M} (k, d) VALUES (2, 0.123456789012)")


def check_exact_values(mode, _cql, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for small in SMALL:
        cases = (
            (f"SELECT NULLIF(50, {small})", 50),
            (f"SELECT CASE WHEN 50 = {small} THEN 1 ELSE 0 END", 0),
            (f"SELECT CASE WHEN 50 > {small} THEN 1 ELSE 0 END", 1),
            (f"SELECT CASE 50 WHEN {small} THEN 1 ELSE 0 END", 0),
            (f"SELECT CASE WHEN {small} IN (50, 7) THEN 1 ELSE 0 END", 0),
            (f"SELECT CASE WHEN 50 IN ({small}, 50) THEN 1 ELSE 0 END", 1),
            (f"SELECT CASE WHEN 50 BETWEEN {small} AND 60 THEN 1 ELSE 0 END", 1),
            (f"SELECT COUNT(*) FROM (SELECT {small} AS x) d WHERE x < 50", 1),
            (f"SELECT COUNT(*) FROM {T} WHERE k < {small} + 1", 2),
            (f"SELECT COUNT(*) FROM {T} WHERE big > ALL (SELECT {small})", 2),
            (f"SELECT COUNT(*) FROM {T} a JOIN (SELECT {small} + 1 AS x) b ON a.k < b.x", 2),
            (f"SELECT COUNT(*) FROM (SELECT 50 AS v UNION SELECT {small} UNION SELECT 50) u", 2),
            (f"SELECT COUNT(*) FROM (SELECT DISTINCT v FROM (SELECT 50 AS v UNION ALL SELECT {small}) w) u", 2),
        )
        for text, expected in cases:
            try:
                cursor.execute(text)
                got = cursor.fetchone()[0]
            except pyodbc.Error as error:
                failures.append(f"mode {mode}: {text} fails: {error}")
                continue
            if int(got) != expected:
                failures.append(f"mode {mode}: {text} gives {got!r}, not {expected}")


def count(cursor, text, *params):
    cursor.execute(text, *params)
    return cursor.fetchone()[0]


def check_text_against_integers(mode, _cql, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    # (condition over k = 1, 2, 3; the rows it holds for), the text written
    # in and bound as a parameter alike.
    cases = (
        ("k = {}", "2.5", 0),
        ("k <> {}", "2.5", 3),
        ("k < {}", "2.5", 2),
        ("k <= {}", "2.5", 2),
        ("k > {}", "2.5", 1),
        ("k >= {}", "2.5", 1),
        ("k = {}", "2.0000000000000000001", 0),
        # Past 64 fraction digits too, a parameter as much as a literal.
        ("k = {}", "2." + "0" * 70 + "1", 0),
        ("k < {}", "2." + "0" * 70 + "1", 2),
        ("k > {}", "2.0000000000000000001", 1),
        ("k = {}", "2.5e0", 0),
        ("k = {}", "25e-1", 0),
        ("k = {}", "20e-1", 1),
        ("k = {}", " 2.000 ", 1),
        ("k < {}", "-0.5", 0),
        ("k IN ({}, '1.5')", "2.5", 0),
        ("k NOT IN ({}, '1.5')", "2.5", 3),
        ("k BETWEEN {} AND 3", "1.5", 2),
        ("big = {}", "2.5", 0),
        ("big < {}", "99999999999999999999.5", 3),
        ("k < {}", "99999999999", 3),
    )
    for condition, value, expected in cases:
        literal = "'" + value + "'"
        for text, params in ((f"SELECT COUNT(*) FROM {T} WHERE " + condition.format(literal), ()),
                             (f"SELECT COUNT(*) FROM {T} WHERE " + condition.format("?"), (value,))):
            try:
                got = count(cursor, text, *params)
            except pyodbc.Error as error:
                failures.append(f"mode {mode}: {text} {params} fails: {error}")
                continue
            if got != expected:
                failures.append(f"mode {mode}: {text} {params} counts {got}, not {expected}")
    for text, expected in (("SELECT CASE WHEN 2 IN ('2.5') THEN 1 ELSE 0 END", 0),
                           ("SELECT CASE WHEN 2 = ANY (SELECT '2.5') THEN 1 ELSE 0 END", 0),
                           ("SELECT CASE WHEN 2 IN (SELECT '2.5') THEN 1 ELSE 0 END", 0),
                           ("SELECT CASE WHEN 2 < ALL (SELECT '2.5') THEN 1 ELSE 0 END", 1),
                           ("SELECT CASE WHEN 2 = '2.5e0' THEN 1 ELSE 0 END", 0),
                           ("SELECT CASE WHEN 2 = '2.0' THEN 1 ELSE 0 END", 1)):
        got = count(cursor, text)
        if got != expected:
            failures.append(f"mode {mode}: {text} gives {got}, not {expected}")


def check_delete_bound_as_text(mode, cql, failures):
    cql.execute(f"TRUNCATE {D}")
    for k in (1, 2, 3):
        cql.execute(f"INSERT INTO {D} (k, v) VALUES ({k}, 'row {k}')")
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for value in ("2.5", "2.0000000000000000001", "25e-1"):
        cursor.execute(f"DELETE FROM {D} WHERE k = ?", value)
        if cursor.rowcount not in (0, -1):
            failures.append(f"mode {mode}: DELETE bound {value!r} reports {cursor.rowcount} rows")
    cql.execute(f"SELECT k FROM {D}")
    left = sorted(row[0] for row in cql.fetchall())
    if left != [1, 2, 3]:
        failures.append(f"mode {mode}: DELETE bound with a fraction left the rows {left}")
    cursor.execute(f"DELETE FROM {D} WHERE k = ?", "2")
    cql.execute(f"SELECT k FROM {D}")
    left = sorted(row[0] for row in cql.fetchall())
    if left != [1, 3]:
        failures.append(f"mode {mode}: DELETE bound '2' left the rows {left}")


def check_own_scale_against_literals(mode, _cql, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    near = "0.123456789012"
    for condition, expected in ((f"d = {near}", [2]), (f"d IN ({near}, 5)", [2]), (f"d > {near}", [1]),
                                (f"d BETWEEN 0.1 AND {near}", [2]), ("d = 0.1234567890123456", [1]),
                                (f"CASE WHEN d = {near} THEN 1 ELSE 0 END = 1", [2])):
        text = f"SELECT k FROM {M} WHERE {condition}"
        try:
            cursor.execute(text)
            got = sorted(row[0] for row in cursor.fetchall())
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: {text} fails: {error}")
            continue
        if got != expected:
            failures.append(f"mode {mode}: {text} finds {got}, not {expected}")


def check_cast_description(mode, _cql, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for text, scale in (("SELECT CAST(2.5 AS INTEGER)", 0), ("SELECT CAST('2.5' AS BIGINT)", 0),
                        ("SELECT CAST(-2.75 AS SMALLINT)", 0), ("SELECT CAST(2.5 AS DECIMAL(5,2))", 2)):
        cursor.execute(text)
        described = cursor.description[0][5]
        cursor.fetchall()
        if described != scale:
            failures.append(f"mode {mode}: {text} is described with {described} digits after the point, not {scale}")


def main():
    return run_in_own_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, big bigint", "d": "k int PRIMARY KEY, v text",
                                          "m": "k int PRIMARY KEY, d decimal"},
                               prepare, (check_exact_values, check_text_against_integers, check_delete_bound_as_text,
                                         check_own_scale_against_literals, check_cast_description))


if __name__ == "__main__":
    sys.exit(main())
