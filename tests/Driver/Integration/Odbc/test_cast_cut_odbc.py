"""A CAST that cuts text, through unixODBC in query modes 0 and 2: the C
program (cast_cut_program) holds each call's answer and 01004 records for
single rows, bound rows, rowsets and sorted rows; pyodbc, which reads every
value with SQLGetData, receives each cut value whole, whichever plane its
characters come from, while its fetches carry the warning."""
import os
import subprocess
import sys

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
    sys.exit(run_in_modes(check_mode))
