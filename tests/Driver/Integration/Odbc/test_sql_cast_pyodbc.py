"""An explicit CAST to DECIMAL that drops digits, read through pyodbc and
unixODBC in query modes 0 (SQL) and 2 (SQL with CQL fallback).

The engine truncates the value to the target's scale toward zero without a
warning (a CAST drops what it was asked to drop).  The value the application
then reads with SQLGetData is the cast's value, whole: the call must answer
SQL_SUCCESS.  pyodbc takes SQL_SUCCESS_WITH_INFO from SQLGetData as a cut
value and drops its last character ('1.000' became '1.00', '0' became ''
and failed to parse), so every value here must arrive exactly as the cast
made it: zero (which the driver writes at its scale, 0.000), whole numbers, negative values
and large ones, from a column and from a literal.  Straight through libodbc,
SQLGetData of such a value answers SQL_SUCCESS, while a buffer too small for
it still gives a truncation warning.

The values are binary fractions (id / 8.0) and thirds (id / 3.0) of
quarn_paging.items (id 0..19999), so the exact value of each DOUBLE is known
and its truncation computed here."""
import decimal
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from odbc_columns import SQL_C_CHAR, Statement  # noqa: E402
from sql_modes import connection_string, run_in_modes  # noqa: E402

IDS = (0, 1, 3, 8, 19999)


def cast(value, scale):
    """The DOUBLE's exact value truncated toward zero to the scale."""
    return decimal.Decimal(value).quantize(decimal.Decimal(1).scaleb(-scale), rounding=decimal.ROUND_DOWN)


# (name, select list over id, Python value over id, scale)
COLUMNS = [
    ("eighths to one place", "CAST(id / 8.0 AS DECIMAL(20,1))", lambda i: i / 8.0, 1),
    ("eighths to three places", "CAST(id / 8.0 AS DECIMAL(20,3))", lambda i: i / 8.0, 3),
    ("thirds to three places", "CAST(id / 3.0 AS DECIMAL(20,3))", lambda i: i / 3.0, 3),
    ("negative thirds", "CAST(0 - id / 3.0 AS DECIMAL(20,3))", lambda i: -(i / 3.0), 3),
    ("negative eighths to whole numbers", "CAST(0 - id / 8.0 AS DECIMAL(20,0))", lambda i: -(i / 8.0), 0),
    ("large with a half", "CAST(id * 1000000000.0 + 0.5 AS DECIMAL(30,0))", lambda i: i * 1000000000.0 + 0.5, 0),
    ("large thirds", "CAST(id * 1000000000.0 / 3.0 AS DECIMAL(30,2))", lambda i: i * 1000000000.0 / 3.0, 2),
]

# (literal cast, exact text of its value)
LITERALS = [
    ("CAST(1.0005 AS DECIMAL(10,3))", "1.000"),
    ("CAST(0.0004 AS DECIMAL(10,3))", "0.000"),
    ("CAST(0.4 AS DECIMAL(10,0))", "0"),
    ("CAST(-2.71828 AS DECIMAL(10,2))", "-2.71"),
    ("CAST(123456789012345.6789 AS DECIMAL(20,2))", "123456789012345.67"),
]


def check_mode(mode, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    ids = ", ".join(str(i) for i in IDS)
    for name, select, value, scale in COLUMNS:
        try:
            rows = cursor.execute(f"SELECT id, {select} FROM quarn_paging.items WHERE id IN ({ids})").fetchall()
        except (pyodbc.Error, decimal.InvalidOperation) as error:
            # A value cut short by pyodbc ('0' read as '') does not parse.
            failures.append(f"mode {mode}, {name}: {error!r}")
            continue
        got = {row[0]: row[1] for row in rows}
        want = {i: cast(value(i), scale) for i in IDS}
        if sorted(got) != sorted(want):
            failures.append(f"mode {mode}, {name}: rows for ids {sorted(got)}")
            continue
        for i in IDS:
            # Equal as numbers, and but for zero (written 0) in the digits
            # after the point.
            exponent_differs = (0 != want[i]) and got[i].as_tuple().exponent != want[i].as_tuple().exponent
            if got[i] != want[i] or exponent_differs:
                failures.append(f"mode {mode}, {name}, id {i}: {got[i]!r}, not {want[i]!r}")
    select = ", ".join(literal for literal, _ in LITERALS)
    try:
        row = cursor.execute(f"SELECT {select} FROM quarn_paging.items WHERE id < 3").fetchall()
    except (pyodbc.Error, decimal.InvalidOperation) as error:
        failures.append(f"mode {mode}, literals: {error!r}")
        row = []
    if 3 != len(row):
        failures.append(f"mode {mode}, literals: {len(row)} rows")
    for values in row:
        for (literal, text), got in zip(LITERALS, values):
            if got != decimal.Decimal(text) or str(got) != text:
                failures.append(f"mode {mode}, {literal}: {got!r}, not {text}")
    # The statement goes on as ever after the warnings.
    if [5] != [r[0] for r in cursor.execute("SELECT COUNT(*) FROM quarn_demo.customers").fetchall()]:
        failures.append(f"mode {mode}: the next statement answered otherwise")
    connection.close()


def check_return_codes(mode, failures):
    statement = Statement(connection_string(mode))
    statement.execute("SELECT CAST(id / 3.0 AS DECIMAL(20,3)) FROM quarn_paging.items WHERE id IN (1, 19999)")
    texts = []
    while statement.fetch():
        warning, _, data = statement.value(1, SQL_C_CHAR)
        texts.append(data.decode())
        if warning is not None:
            failures.append(f"mode {mode}: SQLGetData of {data!r} warned {warning}")
    if sorted(decimal.Decimal(text) for text in texts) != [decimal.Decimal("0.333"), decimal.Decimal("6666.333")]:
        failures.append(f"mode {mode}: SQLGetData read {texts}")
    # The delivery's own cut still warns (of the fraction it drops).
    statement.execute("SELECT CAST(id / 3.0 AS DECIMAL(20,3)) FROM quarn_paging.items WHERE id = 1")
    statement.fetch()
    cut = statement.value(1, SQL_C_CHAR, size=3)
    if cut[0] not in ("01004", "01S07"):
        failures.append(f"mode {mode}: 0.333 into a 3-byte buffer gave {cut}, not a truncation warning")
    statement.close()


if __name__ == "__main__":
    sys.exit(run_in_modes(check_mode, check_return_codes))
