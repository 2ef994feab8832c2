"""A CAST that cuts text, through unixODBC in query modes 0 and 2: the C
program (cast_cut_program) holds each call's answer and 01004 records for
single rows, bound rows, rowsets, the shapes of streamed statements and
sorted rows; pyodbc, which reads every value with SQLGetData, receives each
cut value whole, whichever plane its characters come from; isql and iusql,
which stop at the first fetch that answers anything but SQL_SUCCESS, print
every row in every output mode."""
import os
import subprocess
import sys
import tempfile

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_modes  # noqa: E402

PROGRAM = sys.argv[1]
# The program adds the query mode.
BASE = connection_string(0).rsplit(";QueryMode=", 1)[0]

# (select list, values pyodbc must receive)
CASES = (
    ("CAST('abcdefgh' AS VARCHAR(5)), CAST('abcdefgh' AS CHAR(5))", ("abcde", "abcde")),
    ("CAST('ab\u00e9\u4e2ddefg' AS VARCHAR(4)), CAST('a\U0001F600bc' AS VARCHAR(2))", ("ab\u00e9\u4e2d", "a\U0001F600")),
    ("CAST('\u4e2d\u6587\u5b57' AS CHAR(1)), CAST('x\u0301yz' AS VARCHAR(2))", ("\u4e2d", "x\u0301")),
)


# (statement, rows) on the demo fixture: every name is cut.
CLIENT_CASES = (
    ("SELECT customer_id, CAST(name AS VARCHAR(4)) FROM quarn_demo.customers", 5),
    ("SELECT TOP 1 CAST(name AS VARCHAR(2)) FROM quarn_demo.customers", 1),
    ("SELECT c FROM (SELECT CAST(name AS VARCHAR(2)) AS c FROM quarn_demo.customers) q", 5),
    ("SELECT customer_id FROM quarn_demo.customers WHERE CAST(name AS VARCHAR(3)) = 'Ada'", 1),
    ("SELECT CAST(name AS VARCHAR(4)) FROM quarn_demo.customers ORDER BY customer_id", 5),
)
# (client, its options, header lines before the rows)
CLIENTS = (
    ("isql", ["-b", "-d,"], 0),
    ("isql", ["-b", "-c", "-d,"], 1),
    ("iusql", ["-b", "-d,"], 0),
    ("iusql", ["-b", "-c", "-d,"], 1),
)


def printed_rows(output, header):
    """The row lines of a client's delimited output."""
    lines = [line for line in output.splitlines()
             if line and not line.startswith(("[ISQL]", "SQLRowCount")) and "rows fetched" not in line]
    return len(lines) - header


def check_clients(mode, failures):
    """isql with a connection string, iusql (which takes only a DSN) through
    a DSN of the mode in a file of the test's own."""
    with tempfile.TemporaryDirectory() as folder:
        ini = os.path.join(folder, "odbc.ini")
        settings = BASE.split(";", 1)[1].replace(";", "\n")
        with open(ini, "w", encoding="ascii") as f:
            f.write(f"[CastCut]\nDriver=Quarn Cassandra ODBC Driver\n{settings}\nQueryMode={mode}\n")
        env = dict(os.environ, ODBCINI=ini)
        for sql, rows in CLIENT_CASES:
            for client, options, header in CLIENTS:
                target = ["-k", f"{BASE};QueryMode={mode}"] if client == "isql" else ["CastCut"]
                run = subprocess.run([client, *options, *target], input=sql + "\n", capture_output=True,
                                     text=True, errors="replace", env=env, timeout=120)
                got = printed_rows(run.stdout, header)
                if run.returncode != 0 or got != rows or "SQLFetch" in run.stdout + run.stderr:
                    failures.append(f"mode {mode}: {client} {' '.join(options)} printed {got} rows of {rows} "
                                    f"(exit {run.returncode}) for {sql}:\n{run.stdout}{run.stderr}")


def check_mode(mode, failures):
    run = subprocess.run([PROGRAM, BASE, str(mode)], capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        failures.append(f"cast_cut_program in mode {mode} answered {run.returncode}:\n{run.stderr}")
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for select, expected in CASES:
        got = tuple(cursor.execute(f"SELECT {select}").fetchone())
        if got != expected:
            failures.append(f"mode {mode}: SELECT {select} gave {got!r}, not {expected!r}")


if __name__ == "__main__":
    sys.exit(run_in_modes(check_mode, check_clients))
