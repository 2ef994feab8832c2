"""A read that fails before its first row fails at its execution, in the
query modes 0 and 2, through pyodbc, a C program (read_at_execute_program.c)
and PHP's odbc_* functions (read_at_execute.php): a SELECT prepared and
executed once, its table then dropped by another connection, fails in
SQLExecute with the node's 42S02, and the same text through SQLExecDirect
fails there too; the failure once waited for the first SQLFetch, and a
client that reads until the end took it for an empty result.  A failure of a
later page stays with the fetch that meets it, after the rows before it, and
an execution whose rows were not fetched leaves the next one reading from
the start.

Arguments: the C program.  The keyspace is the test's own, made and dropped
here."""
import os
import re
import subprocess
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import SKIP, connection_string, report  # noqa: E402

KEYSPACE = "quarn_read_at_execute"
HERE = os.path.dirname(os.path.abspath(__file__))
SQLSTATE = re.compile(r"^[0-9A-Z]{5}$")
PAGE = 5
ROWS = 40


def state_of(error):
    return next((a for a in error.args if isinstance(a, str) and SQLSTATE.match(a)), None)


def make_table(cql, table, rows):
    cql.execute(f"CREATE TABLE {KEYSPACE}.{table} (k int PRIMARY KEY, v text)")
    for k in range(rows):
        cql.execute(f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES ({k}, 'v{k}')")


def expect_failure_at(what, call, failures):
    """Runs call(); a failure with 42S02 is what the read must answer."""
    try:
        call()
    except pyodbc.Error as error:
        if state_of(error) != "42S02":
            failures.append(f"{what}: {state_of(error)}, not 42S02: {error}")
        return
    failures.append(f"{what}: no error")


def check_pyodbc(mode, cql, failures):
    connection = pyodbc.connect(connection_string(mode) + f";RowsPerPage={PAGE}", autocommit=True)
    try:
        # A prepared read (pyodbc prepares a text with parameters once and
        # executes it again), then the same text executed directly.
        table = f"py_prepared{mode}"
        make_table(cql, table, 1)
        cursor = connection.cursor()
        select = f"SELECT k, v FROM {KEYSPACE}.{table} WHERE k = ?"
        cursor.execute(select, 0)
        if [tuple(r) for r in cursor.fetchall()] != [(0, "v0")]:
            failures.append(f"mode {mode}: the row before the drop")
        cql.execute(f"DROP TABLE {KEYSPACE}.{table}")
        expect_failure_at(f"mode {mode}: SQLExecute of a prepared read of a dropped table",
                          lambda: cursor.execute(select, 0), failures)
        expect_failure_at(f"mode {mode}: SQLExecDirect of a read of a dropped table",
                          lambda: connection.cursor().execute(f"SELECT k, v FROM {KEYSPACE}.{table} WHERE k = 0"),
                          failures)

        # Pages after the first: the execution and the rows before go
        # through, the fetch that needs a page the node refuses fails.
        table = f"py_paged{mode}"
        make_table(cql, table, ROWS)
        paged = connection.cursor()
        paged.execute(f"SELECT k, v FROM {KEYSPACE}.{table}")
        first = paged.fetchone()
        cql.execute(f"DROP TABLE {KEYSPACE}.{table}")
        rows = [first]
        try:
            while True:
                row = paged.fetchone()
                if row is None:
                    failures.append(f"mode {mode}: a paged read of a table dropped after its first row ended "
                                    f"after {len(rows)} rows without an error")
                    break
                rows.append(row)
        except pyodbc.Error as error:
            if state_of(error) != "42S02" or not PAGE <= len(rows) < ROWS:
                failures.append(f"mode {mode}: the paged read failed with {state_of(error)} after {len(rows)} rows: "
                                f"{error}")
        # The first row is read at the execution: an execution whose rows
        # no fetch took, or took one of, leaves the next execution reading
        # the table from its start, prepared or not.
        table = f"py_again{mode}"
        make_table(cql, table, ROWS)
        again = connection.cursor()
        for what, text, params in (("direct", f"SELECT k FROM {KEYSPACE}.{table}", ()),
                                   ("prepared", f"SELECT k FROM {KEYSPACE}.{table} WHERE k < ?", (ROWS,))):
            for taken in (0, 1):
                again.execute(text, *params)
                for _ in range(taken):
                    again.fetchone()
                again.execute(text, *params)
                keys = sorted(r[0] for r in again.fetchall())
                if keys != list(range(ROWS)):
                    failures.append(f"mode {mode}: a {what} read executed again after {taken} rows fetched "
                                    f"gave {len(keys)} rows")
    finally:
        connection.close()


def run_program(what, command, failures):
    result = subprocess.run(command, capture_output=True, text=True, timeout=300, check=False)
    if result.returncode == SKIP:
        print(f"{what}: skipped: {result.stderr.strip()}")
    elif result.returncode != 0:
        failures.append(f"{what} ended with {result.returncode}: {result.stdout.strip()} {result.stderr.strip()}")


def main():
    try:
        connection = pyodbc.connect(connection_string(1), autocommit=True)
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    cql = connection.cursor()
    cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    cql.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}")
    failures = []
    try:
        for mode in (0, 2):
            check_pyodbc(mode, cql, failures)
        plain = connection_string(0).rsplit(";QueryMode=", 1)[0]
        if len(sys.argv) > 1:
            run_program("the C program", [sys.argv[1], plain, KEYSPACE], failures)
        else:
            failures.append("no C program given")
        if subprocess.run(["sh", "-c", "command -v php"], capture_output=True, check=False).returncode == 0:
            run_program("the PHP odbc test", ["php", os.path.join(HERE, "read_at_execute.php"), plain, KEYSPACE],
                        failures)
        else:
            print("no php: the PHP odbc test is skipped")
    finally:
        cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        connection.close()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
