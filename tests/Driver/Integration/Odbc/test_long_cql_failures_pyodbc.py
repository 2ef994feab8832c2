"""Long CQL UPDATEs whose request fails, through pyodbc in query modes 1 and 2
under a query time-out: a syntax error, a key the node refuses, and a
counter update the node refuses, with texts of 2,000 to 100,000 characters.
Each fails with the node's refusal, not a time-out, and the process lives
(the driver reads a failed text to tell whether it was a counter update,
and that reading once recursed over the text and ended the process).

The keyspace is the test's own, made and dropped here."""
import os
import re
import sys
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402

KEYSPACE = "quarn_long_cql_failures"
QUERY_TIMEOUT = 5
LENGTHS = (2000, 16000, 40000, 100000)
SQLSTATE = re.compile(r"^[0-9A-Z]{5}$")


def state_of(error):
    return next((a for a in error.args if isinstance(a, str) and SQLSTATE.match(a)), None)


def texts(length):
    """(what, text, the states it may fail with) of about this length."""
    filler = "x" * length
    return [
        ("syntax error", f"UPDATE {KEYSPACE}.t SET t = '{filler}' WHERE k = 1 AND AND", {"42000"}),
        ("refused key", f"UPDATE {KEYSPACE}.t USING TTL 100 SET t = '{filler}' WHERE k = 'notanint'",
         {"42000", "HY000"}),
        ("refused counter update", f"UPDATE {KEYSPACE}.c USING TTL 100 SET n = n + 1 WHERE k = 1 /* {filler} */",
         {"42000", "HY000"}),
    ]


def check(mode, cql, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    connection.timeout = QUERY_TIMEOUT
    try:
        cursor = connection.cursor()
        for length in LENGTHS:
            for what, text, states in texts(length):
                start = time.monotonic()
                try:
                    cursor.execute(text)
                    failures.append(f"mode {mode}, {what}, {length} characters: no error")
                    continue
                except pyodbc.Error as error:
                    state = state_of(error)
                    took = time.monotonic() - start
                    print(f"mode {mode}, {what}, {length} characters: {state} after {took:.2f} s")
                    if state not in states:
                        failures.append(f"mode {mode}, {what}, {length} characters: {state}, not one of "
                                        f"{sorted(states)}: {str(error)[:300]}")
        # The connection still serves statements.
        cursor.execute(f"SELECT k FROM {KEYSPACE}.t")
        cursor.fetchall()
    finally:
        connection.close()


def prepare(cql):
    pass


if __name__ == "__main__":
    sys.exit(run_in_own_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, t text", "c": "k int PRIMARY KEY, n counter"},
                                 prepare, [check], modes=(1, 2)))
