"""SELECTs through pyodbc and unixODBC in the SQL query modes: a statement
the SQL engine's builder refuses fails in SQL mode (QueryMode=0) with the
builder's SQLSTATE and message, and in the default mode (QueryMode=2) runs as
CQL instead. A read of a common table expression (WITH) is such a refusal,
made when the statement is prepared, in every place a query may stand."""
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


# The statement of the report and the other places a WITH is read, with the
# element the refusal names.
REPORTED_WITH = "WITH c AS (SELECT customer_id FROM quarn_demo.customers) SELECT COUNT(*) FROM c"
WITH_READS = (
    (REPORTED_WITH, "c"),
    ("WITH c (k) AS (SELECT customer_id FROM quarn_demo.customers), d AS (SELECT k FROM c) SELECT k FROM d", "c"),
    ("WITH c AS (SELECT customer_id FROM quarn_demo.customers) SELECT x.customer_id FROM c x, c y "
     "WHERE x.customer_id = y.customer_id", "c"),
    ("SELECT COUNT(*) FROM (WITH c AS (SELECT customer_id FROM quarn_demo.customers) SELECT * FROM c) s", "c"),
    ("SELECT name FROM quarn_demo.customers WHERE customer_id IN "
     "(WITH c AS (SELECT customer_id FROM quarn_demo.orders) SELECT customer_id FROM c)", "c"),
    ("INSERT INTO quarn_fixture.floats (id, d) WITH w AS (SELECT 99 x, 1.5 y) SELECT x, y FROM w", "w"),
)


def main():
    failures = []
    sql = pyodbc.connect(plain_string(0), autocommit=True).cursor()
    cases = (
        ("SELECT nosuch FROM quarn_fixture.floats", "42S22", "nosuch"),
        ("SELECT id, COUNT(*) FROM quarn_fixture.floats", "42000", "neither grouped nor inside an aggregate"),
        ("SELECT id, d FROM quarn_fixture.floats UNION SELECT id FROM quarn_fixture.floats", "42000", "UNION"),
        ("SELECT id FROM quarn_fixture.floats WHERE COUNT(*) > 1", "42000", ""),
        ("WITH w AS (SELECT 1 x), w AS (SELECT 2 x) SELECT * FROM w", "42000", "w"),
    ) + tuple((text, "42000", f"common table expressions of a WITH clause: {name}") for text, name in WITH_READS)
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

    # An internal error used to come at execution, where the default mode
    # cannot fall back; refused when prepared, the text goes to the node,
    # which refuses WITH as well, and no message names a source file.
    for text, _ in WITH_READS[:1] + WITH_READS[3:4]:
        found = refusal(mixed, text)
        if found is None:
            failures.append(f"mode 2: {text!r} ran")
        elif ".cpp" in found[1] or "(3074)" in found[1]:
            failures.append(f"mode 2: {text!r} failed with {found}")
    # A WITH that nothing reads runs its query in both modes.
    for cursor, mode in ((sql, 0), (mixed, 2)):
        try:
            rows = cursor.execute("WITH c AS (SELECT customer_id FROM quarn_demo.customers) "
                                  "SELECT COUNT(*) FROM quarn_fixture.floats").fetchall()
            if [(5,)] != [tuple(row) for row in rows]:
                failures.append(f"mode {mode}: the WITH nothing reads answered {rows}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: the WITH nothing reads failed: {error.args}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
