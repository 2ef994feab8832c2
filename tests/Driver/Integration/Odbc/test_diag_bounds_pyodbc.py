"""How many diagnostic records a statement leaves, through unixODBC in query
modes 0 and 2.

A CAST of a fraction to INTEGER drops the fraction without a warning, so the
same statement warns alike whatever its plan: with ORDER BY (a sort reads
every row at execution) and without (the rows are read as they are
fetched), pyodbc hears nothing.  A statement that warns for every row (a
text parameter compared with a timestamp converts with its nanoseconds cut
to the timestamp's precision, 01S07, on each of 15,000 rows a sort reads)
keeps the first 64 records and one 01000 record that counts the rest.  A parameter batch of
2,000 sets that Cassandra refuses whole (one key too long for it) keeps the
same bound, its last record counting the rows left out.

The batch's table lives in a keyspace of the test's own, made and dropped
here."""
import os
import re
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_param_array_failure_pyodbc as arrays  # noqa: E402
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402

KEYSPACE = "quarn_diag_bounds"
KEPT = 64
CROSS = "FROM quarn_skew.l l, quarn_demo.customers c"
ROWS = 15000
OMITTED = re.compile(r"\((\d+)\) (\d+) more diagnostic records \(([0-9A-Z, ]+)\)( of (\d+) more rows)?")


def check_plans(mode, _cql, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for plan in ("", " ORDER BY 1"):
        cursor.execute(f"SELECT CAST(l.id / 7.0 AS INTEGER) {CROSS}{plan}")
        warned = len(cursor.messages)
        rows = cursor.fetchall()
        if warned or len(rows) != ROWS:
            failures.append(f"mode {mode}, CAST{plan or ' without ORDER BY'}: {warned} messages, {len(rows)} rows")


def check_per_row_warnings(mode, _cql, failures):
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    cursor.execute(f"SELECT CASE WHEN c.signed_up <> ? THEN 1 ELSE 0 END, l.id {CROSS} ORDER BY 2",
                   "2024-01-01 00:00:00.123456789")
    messages = list(cursor.messages)
    if len(messages) != KEPT + 1:
        failures.append(f"mode {mode}, a warning per row: {len(messages)} messages, not {KEPT + 1}")
        return
    if any("[01S07]" not in state for state, _ in messages[:KEPT]):
        failures.append(f"mode {mode}, a warning per row: the kept records are {messages[0]} ...")
    state, text = messages[-1]
    found = OMITTED.search(text)
    if "[01000]" not in state or found is None or int(found.group(2)) != ROWS - KEPT or found.group(3) != "01S07":
        failures.append(f"mode {mode}, a warning per row: the last record is {messages[-1]}")


def check_failed_batch(mode, _cql, failures):
    writer = arrays.ArrayInsert(connection_string(mode) + ";CachedRowsLimit=2000")
    rows = [(arrays.LONG_KEY if i == 1000 else f"key-{i}", i) for i in range(1, 2001)]
    records = []
    rc, statuses, _ = writer.run(rows, records)
    writer.close()
    if rc != arrays.SQL_ERROR or set(statuses) != {arrays.SQL_PARAM_ERROR}:
        failures.append(f"mode {mode}, a lost batch: rc {rc}, statuses {sorted(set(statuses))}")
    if not 1 < len(records) <= KEPT + 2:
        failures.append(f"mode {mode}, a lost batch: {len(records)} records")
        return
    found = OMITTED.search(records[-1][1])
    if records[-1][0] != "01000" or found is None or found.group(5) is None:
        failures.append(f"mode {mode}, a lost batch: the last record is {records[-1]}")
    elif len(records) - 1 + int(found.group(2)) < 2000:
        failures.append(f"mode {mode}, a lost batch: {len(records) - 1} records and {found.group(2)} left out")


def main():
    # The array writer of the other test writes into the table named by its module.
    arrays.KEYSPACE = KEYSPACE
    return run_in_own_keyspace(KEYSPACE, {"t": "k text PRIMARY KEY, v int"}, lambda cql: None,
                               (check_plans, check_per_row_warnings, check_failed_batch))


if __name__ == "__main__":
    sys.exit(main())
