"""Statements that would run or grow without end, through pyodbc and unixODBC
in SQL mode (QueryMode=0):

- a query timeout stops a slow statement in its first fetch with HYT00, and
  SQLCancel from another thread stops it with HY008; either way the call
  returns soon after, and the cursor runs the next statement;
- a syntax error in a statement of 100,000 characters arrives as a pyodbc
  error with its SQLSTATE (42000), its message quoting only the part of the
  statement around the error.

The slow statement pairs every row of quarn_paging.items with every other
(400,000,000 pairs) and keeps none: it reads nothing back, holds no memory,
and would run for many minutes."""
import os
import sys
import threading
import time

import pyodbc

SLOW = ("SELECT a.id FROM quarn_paging.items a CROSS JOIN quarn_paging.items b "
        "WHERE a.bucket + b.bucket = -1")
# What a stopped call may take beyond its deadline (the node and the CI host
# may be slow; an unbounded fetch ran for minutes).
GRACE_SECONDS = 20


def plain_string():
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode=0"


def state_of(call):
    """The SQLSTATE of the pyodbc error the call raises (None when it returns)."""
    try:
        call()
    except pyodbc.Error as error:
        return error.args[0]
    return None


def usable(cursor, failures, after):
    try:
        rows = cursor.execute("SELECT COUNT(*) FROM quarn_demo.customers").fetchall()
        if [5] != [row[0] for row in rows]:
            failures.append(f"after {after}: the next statement answered {rows}")
    except pyodbc.Error as error:
        failures.append(f"after {after}: the next statement failed: {error.args}")


def check_timeout(connection, failures):
    # pyodbc sets SQL_ATTR_QUERY_TIMEOUT on the cursors made after this.
    connection.timeout = 2
    cursor = connection.cursor()
    connection.timeout = 0
    timeout = 2
    start = time.monotonic()
    state = state_of(lambda: (cursor.execute(SLOW), cursor.fetchone()))
    took = time.monotonic() - start
    if "HYT00" != state:
        failures.append(f"timeout: the slow statement ended with {state}, not HYT00")
    if took > timeout + GRACE_SECONDS:
        failures.append(f"timeout: the slow statement took {took:.1f} s under a {timeout} s timeout")
    usable(cursor, failures, "the timeout")
    # Every call is bounded, not only the first: the same again.
    start = time.monotonic()
    state = state_of(lambda: (cursor.execute(SLOW), cursor.fetchone()))
    if "HYT00" != state or time.monotonic() - start > timeout + GRACE_SECONDS:
        failures.append(f"timeout: the second slow statement ended with {state}")
    cursor.close()


def check_cancel(connection, failures):
    cursor = connection.cursor()
    outcome = {}

    def run():
        start = time.monotonic()
        outcome["state"] = state_of(lambda: (cursor.execute(SLOW), cursor.fetchone()))
        outcome["took"] = time.monotonic() - start

    worker = threading.Thread(target=run)
    worker.start()
    time.sleep(1.5)
    cursor.cancel()
    worker.join(GRACE_SECONDS + 5)
    if worker.is_alive():
        failures.append("cancel: the slow statement still runs after SQLCancel")
        return
    if "HY008" != outcome.get("state"):
        failures.append(f"cancel: the slow statement ended with {outcome.get('state')}, not HY008")
    usable(cursor, failures, "the cancel")
    cursor.close()


def check_long_syntax_error(connection, failures):
    cursor = connection.cursor()
    text = "SELECT " + ", ".join(f"c{i}" for i in range(15000)) + " FROM FROM quarn_demo.customers"
    if len(text) < 100000:
        text += " " * (100000 - len(text))
    try:
        cursor.execute(text)
        failures.append("long syntax error: the statement ran")
    except pyodbc.Error as error:
        message = str(error.args[1]) if len(error.args) > 1 else ""
        if "42000" != error.args[0]:
            failures.append(f"long syntax error: SQLSTATE {error.args[0]}, not 42000")
        if "<<< ??? >>>" not in message or "..." not in message or len(message) > 5000:
            failures.append(f"long syntax error: the message is {len(message)} characters: {message[:300]!r}")
    except SystemError as error:
        failures.append(f"long syntax error: pyodbc could not read the diagnostic: {error}")
    usable(cursor, failures, "the long syntax error")


def main():
    try:
        connection = pyodbc.connect(plain_string(), autocommit=True)
    except pyodbc.Error as error:
        print("SKIP: no node:", error.args)
        return 77
    failures = []
    check_long_syntax_error(connection, failures)
    check_timeout(connection, failures)
    check_cancel(connection, failures)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
