"""x IN (SELECT ...) and x NOT IN (SELECT ...) over an uncorrelated sub-query
of the spill fixture's 250,000 rows, against 250,000 outer rows, in the SQL
mode (0) and the default mode (2): each statement must finish, and its count
must be the one worked out from the plain columns that CQL mode (1) reads.
The engine answers each outer row from the sub-query's values read once; a
pass over all of them for every outer row would not finish in minutes."""
import os
import re
import sys
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from spill_common import KS, N, SKIP  # noqa: E402
from sql_modes import REQUEST_TIMEOUT, connection_string, run_in_modes  # noqa: E402

# Each statement, run alone, gets this long (the machine may be loaded).
STATEMENT_SECONDS = 60


def column(connection, table, name):
    """The column's values in CQL mode, NULL as None."""
    cursor = connection.cursor()
    cursor.execute(f"SELECT {name} FROM {KS}.{table}")
    values = [row[0] for row in cursor.fetchall()]
    cursor.close()
    return values


def expectations(cql):
    a_j = column(cql, "a", "j")
    b_j = column(cql, "b", "j")
    b_values = {v for v in b_j if v is not None}
    in_b = sum(1 for v in a_j if v is not None and v in b_values)
    # b.j holds NULLs: NOT IN over it is never TRUE.
    not_in_b = 0
    not_in_b_values = sum(1 for v in a_j if v is not None and v not in b_values)
    assert len(a_j) == N and len(b_j) == N, (len(a_j), len(b_j))
    return [
        (f"SELECT COUNT(*) FROM {KS}.a WHERE j IN (SELECT j FROM {KS}.b)", in_b, (0, 2)),
        (f"SELECT COUNT(*) FROM {KS}.a WHERE j NOT IN (SELECT j FROM {KS}.b)", not_in_b, (0, 2)),
        (f"SELECT COUNT(*) FROM {KS}.a WHERE j NOT IN (SELECT j FROM {KS}.b WHERE j IS NOT NULL)", not_in_b_values, (0, 2)),
        # An int against a bigint sub-query: the values meet in the coerced
        # type, in the engine of either mode alike (run in mode 0 only).
        (f"SELECT COUNT(*) FROM {KS}.a WHERE j IN (SELECT CAST(j AS BIGINT) FROM {KS}.b)", in_b, (0,)),
    ]


def main():
    try:
        cql = pyodbc.connect(connection_string(1), autocommit=True)
        cql.timeout = REQUEST_TIMEOUT
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    try:
        checks = expectations(cql)
    except pyodbc.Error as error:
        # Only a fixture that is not there skips; any other failure to read it fails.
        if re.search(r"does not exist|unconfigured table", str(error), re.IGNORECASE):
            print(f"SKIP: the spill fixture {KS} is not loaded: {error}")
            return SKIP
        print(f"FAIL: reading {KS} in CQL mode: {error}")
        return 1
    finally:
        cql.close()

    def counts(mode, failures):
        connection = pyodbc.connect(connection_string(mode), autocommit=True)
        connection.timeout = STATEMENT_SECONDS
        for sql, expected, modes in checks:
            if mode not in modes:
                continue
            started = time.monotonic()
            try:
                got = connection.cursor().execute(sql).fetchone()[0]
            except pyodbc.Error as error:
                failures.append(f"mode {mode}: {sql}: {error}")
                continue
            print(f"mode {mode}: {time.monotonic() - started:6.1f} s  {got:7d}  {sql}")
            if got != expected:
                failures.append(f"mode {mode}: {sql}: {got} rows, expected {expected}")
        connection.close()

    return run_in_modes(counts)


if __name__ == "__main__":
    sys.exit(main())
