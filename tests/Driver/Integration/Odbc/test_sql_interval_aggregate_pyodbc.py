"""SUM and AVG of intervals through pyodbc and unixODBC in query modes 0 (SQL)
and 2 (SQL with CQL fallback), grouped, ungrouped and with DISTINCT.

The intervals are made from the integers of quarn_paging.items (bucket =
id % 100) on a set of ids whose buckets repeat within each group of
MOD(id, 3), so that DISTINCT drops values.  Every result is cast to VARCHAR
(pyodbc fetches no interval type without an output converter) and compared
with the value computed here from the same rows, read in the same mode.  A
CAST to an interval type has the precisions it names (SECOND(9,3): 3
fractional digits), and so has the mean of its values; the engine's division
of an interval cuts toward zero.

A SUM whose leading field has more digits than its type allows fails with
"LeadingPrecisionExceeded" (22015, native error 4214) when it is read, in
both modes."""
import decimal
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_modes  # noqa: E402

IDS = list(range(0, 12)) + list(range(300, 312)) + list(range(600, 607))
ID_LIST = ", ".join(str(i) for i in IDS)
FRACTION_DIGITS = 3


def seconds_text(values):
    """The mean of whole seconds as the engine writes it: cut to the 3
    fraction digits of the CAST's type."""
    mean = (decimal.Decimal(sum(values)) / len(values)).quantize(
        decimal.Decimal(1).scaleb(-FRACTION_DIGITS), rounding=decimal.ROUND_DOWN)
    return f"{mean:.{FRACTION_DIGITS}f}"


def expected(rows, distinct):
    """{group: (SUM days text, AVG seconds text)} and the ungrouped pair."""
    groups = {}
    for key, value in rows:
        groups.setdefault(key % 3, []).append(value)
    every = [value for _, value in rows]

    def pair(values):
        values = sorted(set(values)) if distinct else values
        return (str(sum(values)), seconds_text(values))
    return {key: pair(values) for key, values in groups.items()}, pair(every)


def aggregates(distinct):
    quantifier = "DISTINCT " if distinct else ""
    return (f"CAST(SUM({quantifier}CAST(bucket AS INTERVAL DAY(5))) AS VARCHAR(40)), "
            f"CAST(AVG({quantifier}CAST(bucket AS INTERVAL SECOND(9,3))) AS VARCHAR(40))")


def check_mode(mode, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    rows = [tuple(r) for r in cursor.execute(f"SELECT id, bucket FROM quarn_paging.items WHERE id IN ({ID_LIST})")]
    if len(rows) != len(IDS):
        failures.append(f"mode {mode}: {len(rows)} rows of {len(IDS)}")
        connection.close()
        return
    for distinct in (False, True):
        name = f"mode {mode}{' DISTINCT' if distinct else ''}"
        grouped, whole = expected(rows, distinct)
        got = {r[0]: (r[1], r[2]) for r in cursor.execute(
            f"SELECT MOD(id, 3), {aggregates(distinct)} FROM quarn_paging.items WHERE id IN ({ID_LIST}) "
            f"GROUP BY MOD(id, 3)")}
        if got != grouped:
            failures.append(f"{name}, grouped: {got}, not {grouped}")
        got = [tuple(r) for r in cursor.execute(
            f"SELECT {aggregates(distinct)} FROM quarn_paging.items WHERE id IN ({ID_LIST})")]
        if got != [whole]:
            failures.append(f"{name}, ungrouped: {got}, not {[whole]}")
    # No row: NULL for both.
    got = [tuple(r) for r in cursor.execute(
        f"SELECT {aggregates(False)} FROM quarn_paging.items WHERE id IN (-1, -2)")]
    if got != [(None, None)]:
        failures.append(f"mode {mode}, no rows: {got}")
    # 300,000,000 days and more: each value fits the leading precision 9
    # the CAST names, their sum does not.  An interval literal keeps its own
    # leading precision (2): 60 days twice do not fit it.
    for select in ("CAST(SUM(CAST(bucket * 100000000 AS INTERVAL DAY(9))) AS VARCHAR(40))",
                   "CAST(SUM(INTERVAL '60' DAY(2)) AS VARCHAR(40))"):
        try:
            got = cursor.execute(f"SELECT {select} FROM quarn_paging.items WHERE id IN (3, 4, 5, 6)").fetchall()
            failures.append(f"mode {mode}, {select}: {got}, not an error")
        except pyodbc.Error as error:
            text = str(error)
            if "22015" not in text or "4214" not in text or "leading field" not in text:
                failures.append(f"mode {mode}, {select}: {text}")
    # A value past the leading precision the CAST names fails in the CAST.
    try:
        got = cursor.execute("SELECT CAST(CAST(bucket * 1000 AS INTERVAL DAY(2)) AS VARCHAR(40)) "
                             "FROM quarn_paging.items WHERE id = 3").fetchall()
        failures.append(f"mode {mode}, a CAST past DAY(2): {got}, not an error")
    except pyodbc.Error as error:
        if "22015" not in str(error):
            failures.append(f"mode {mode}, a CAST past DAY(2): {error}")
    # The connection goes on after the error.
    if [(str(sum(b for i, b in rows if i < 3)),)] != [tuple(r) for r in cursor.execute(
            "SELECT CAST(SUM(CAST(bucket AS INTERVAL DAY(5))) AS VARCHAR(40)) FROM quarn_paging.items "
            "WHERE id IN (0, 1, 2)")]:
        failures.append(f"mode {mode}: the statement after the error answered otherwise")
    connection.close()


if __name__ == "__main__":
    sys.exit(run_in_modes(check_mode))
