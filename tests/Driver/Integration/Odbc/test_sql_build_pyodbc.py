"""SELECTs through pyodbc and unixODBC in the SQL query modes: a statement
the SQL engine's builder refuses fails in SQL mode (QueryMode=0) with the
builder's SQLSTATE and message, and in the default mode (QueryMode=2) runs as
CQL instead."""
import os
import sys

import pyodbc


def plain_string(mode):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={mode}"


def refusal(cursor, text):
    """The (SQLSTATE, message) of a statement that must fail to prepare."""
    try:
        cursor.execute(text)
        cursor.fetchall()
    except pyodbc.Error as error:
        return (error.args[0], str(error.args[1]) if len(error.args) > 1 else "")
    return None


def main():
    failures = []
    sql = pyodbc.connect(plain_string(0), autocommit=True).cursor()
    cases = (
        ("SELECT nosuch FROM quarn_fixture.floats", "42S22", "nosuch"),
        ("SELECT id, COUNT(*) FROM quarn_fixture.floats", "42000", "neither grouped nor inside an aggregate"),
        ("SELECT id, d FROM quarn_fixture.floats UNION SELECT id FROM quarn_fixture.floats", "42000", "UNION"),
        ("SELECT id FROM quarn_fixture.floats WHERE COUNT(*) > 1", "42000", ""),
        ("WITH w AS (SELECT 1 x), w AS (SELECT 2 x) SELECT * FROM w", "42000", "w"),
    )
    for text, state, words in cases:
        found = refusal(sql, text)
        if found is None:
            failures.append(f"mode 0: {text!r} ran")
        elif found[0] != state or words not in found[1]:
            failures.append(f"mode 0: {text!r} failed with {found}, not {state} naming {words!r}")

    # The default mode sends what the builder refuses to the node as CQL.
    mixed = pyodbc.connect(plain_string(2), autocommit=True).cursor()
    try:
        rows = mixed.execute("SELECT id, COUNT(*) FROM quarn_fixture.floats").fetchall()
        if 1 != len(rows) or 5 != rows[0][1]:
            failures.append(f"mode 2: the CQL count answered {rows}")
    except pyodbc.Error as error:
        failures.append(f"mode 2: no fallback to CQL: {error.args}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
