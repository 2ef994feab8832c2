"""Interval texts that hold no value (empty, blanks, a tab) through pyodbc
and unixODBC in query modes 0 and 2: each answers as a text of letters of
the same kind does, never as a general error.

An interval literal gets 22007 and the message of its qualifier's kind
(single-field, SECOND, or the two fields), whatever its leading precision.
Text made into an interval at execution, by a CAST of a literal or of a
marker or as a marker of an interval type, is a conversion of text: 22018,
as for 'x'.

The same paths refuse, with 22018, a text whose field after the leading one
is past its range (hours to 23, minutes and seconds to 59), as a year-month
text with 12 months is refused: '1 24' is not carried into two days."""
import os
import re
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_modes  # noqa: E402

SQL_INTERVAL_YEAR = 101
SQL_INTERVAL_DAY = 103
SQL_INTERVAL_SECOND = 106
SQL_INTERVAL_YEAR_TO_MONTH = 107
SQL_INTERVAL_MINUTE_TO_SECOND = 113

BLANKS = ("", " ", "  ", "\t")

# (qualifier, SQL type, native code of a text of letters)
QUALIFIERS = [
    ("DAY", SQL_INTERVAL_DAY, 3077),
    ("DAY (9)", SQL_INTERVAL_DAY, 3077),
    ("HOUR", None, 3077),
    ("YEAR", SQL_INTERVAL_YEAR, 3077),
    ("SECOND", SQL_INTERVAL_SECOND, 3076),
    ("YEAR TO MONTH", SQL_INTERVAL_YEAR_TO_MONTH, 3082),
    ("DAY TO HOUR", None, 3060),
    ("MINUTE TO SECOND", SQL_INTERVAL_MINUTE_TO_SECOND, 3069),
]


def outcome(cursor, text, *params, sizes=None):
    """(SQLSTATE, native code) of the statement's failure, or its rows."""
    try:
        if sizes:
            cursor.setinputsizes(sizes)
        return [tuple(row) for row in cursor.execute(text, *params).fetchall()]
    except pyodbc.Error as error:
        native = re.search(r"\((\d+)\) \(SQL\w+\)$", error.args[1])
        return (error.args[0], native.group(1) if native else error.args[1])
    finally:
        if sizes:
            cursor.setinputsizes(None)


def check(mode, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for qualifier, sql_type, native in QUALIFIERS:
        letters = outcome(cursor, f"SELECT CAST(INTERVAL 'x' {qualifier} AS VARCHAR(40))")
        if letters != ("22007", str(native)):
            failures.append(f"mode {mode}: INTERVAL 'x' {qualifier} answers {letters}")
        target = qualifier.replace(" (9)", "")
        for blank in BLANKS:
            what = f"mode {mode}: {blank!r} {qualifier}"
            got = outcome(cursor, f"SELECT CAST(INTERVAL '{blank}' {qualifier} AS VARCHAR(40))")
            if got != letters:
                failures.append(f"{what} as a literal answers {got}, 'x' {letters}")
            cast = f"SELECT CAST(CAST(? AS INTERVAL {target}) AS VARCHAR(40))"
            for how, text, params, sizes in [
                ("a CAST of a literal", f"SELECT CAST(CAST('{blank}' AS INTERVAL {target}) AS VARCHAR(40))", (), None),
                ("a CAST of a marker", cast, (blank,), None),
                ("a marker of the type", "SELECT CAST(? AS VARCHAR(40))", (blank,),
                 [(sql_type, 20, 0)] if sql_type else None),
            ]:
                if how == "a marker of the type" and not sql_type:
                    continue
                got = outcome(cursor, text, *params, sizes=sizes)
                letters_too = outcome(cursor, text.replace(f"'{blank}'", "'x'"), *(("x",) if params else ()),
                                      sizes=sizes)
                if got != letters_too or got[0] != "22018":
                    failures.append(f"{what} as {how} answers {got}, 'x' {letters_too}")
    # blanks around a value are no part of it
    for text in ("SELECT CAST(INTERVAL ' 5 ' DAY AS VARCHAR(40))",
                 "SELECT CAST(CAST(' 5 ' AS INTERVAL DAY) AS VARCHAR(40))"):
        got = outcome(cursor, text)
        if got != [("5",)]:
            failures.append(f"mode {mode}: {text} answers {got}")
    cursor.connection.close()


# (text past a field's range, the same text within it, qualifier, SQL type)
PAST_RANGE = [
    ("1 24", "1 23", "DAY(2) TO HOUR", 108),
    ("1:60", "1:59", "HOUR(2) TO MINUTE", 111),
    ("1 25:61:61", "1 23:59:59", "DAY TO SECOND", 110),
    ("1 0:0:60", "1 0:0:59", "DAY TO SECOND", 110),
    ("1:2:60", "1:2:59", "HOUR TO SECOND", 112),
    ("0:60", "0:59", "MINUTE TO SECOND", 113),
    ("1-12", "1-11", "YEAR TO MONTH", 107),
]


def check_fields_past_their_range(mode, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for beyond, within, qualifier, sql_type in PAST_RANGE:
        expected = outcome(cursor, f"SELECT CAST(CAST('{within}' AS INTERVAL {qualifier}) AS VARCHAR(40))")
        for how, text, params, sizes in [
            ("a CAST of a literal", f"SELECT CAST(CAST('{{}}' AS INTERVAL {qualifier}) AS VARCHAR(40))", (), None),
            ("a CAST of a marker", f"SELECT CAST(CAST(? AS INTERVAL {qualifier}) AS VARCHAR(40))", True, None),
            # the seconds' places of the CAST's type
            ("a marker of the type", "SELECT CAST(? AS VARCHAR(40))", True,
             [(sql_type, 20, 9 if "SECOND" in qualifier else 0)]),
        ]:
            for value, want in ((beyond, ("22018", "3054")), (within, expected)):
                got = outcome(cursor, text.format(value), *((value,) if params else ()), sizes=sizes)
                if got != want:
                    failures.append(f"mode {mode}: {value!r} {qualifier} as {how} answers {got}, expected {want}")
        if not isinstance(expected, list):
            failures.append(f"mode {mode}: {within!r} {qualifier} answers {expected}")
    cursor.connection.close()


if __name__ == "__main__":
    sys.exit(run_in_modes(check, check_fields_past_their_range))
