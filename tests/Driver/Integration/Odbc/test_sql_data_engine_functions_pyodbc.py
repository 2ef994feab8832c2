"""What a data source without functions or procedures of its own shows
through pyodbc and unixODBC in query modes 0 (SQL) and 2 (SQL with CQL
fallback): the driver's data engine opens no scalar function of its own, so
a call of an unknown function is the builder's error in mode 0 (42000,
native error 4243) and goes to Cassandra as CQL in mode 2, which refuses it;
and the driver reports no stored procedures, so SQLProcedures and
SQLProcedureColumns answer HYC00 in both modes."""
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_modes  # noqa: E402

UNKNOWN = "SELECT NO_SUCH_FUNCTION(id) FROM quarn_paging.items WHERE id = 1"


def check_mode(mode, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    try:
        got = cursor.execute(UNKNOWN).fetchall()
        failures.append(f"mode {mode}: an unknown function answered {got}")
    except pyodbc.Error as error:
        text = str(error)
        if 0 == mode and ("42000" not in text or "4243" not in text or "NO_SUCH_FUNCTION" not in text):
            failures.append(f"mode 0: the unknown function gave {text}")
        if "data-engine function" in text:
            failures.append(f"mode {mode}: the engine refused to evaluate: {text}")
    for name, call in (("SQLProcedures", lambda: cursor.procedures().fetchall()),
                       ("SQLProcedureColumns", lambda: cursor.procedureColumns(procedure="%").fetchall())):
        try:
            call()
            failures.append(f"mode {mode}: {name} answered")
        except pyodbc.Error as error:
            if "HYC00" != error.args[0]:
                failures.append(f"mode {mode}: {name} gave {error.args}")
    # The connection goes on.
    if [(1,)] != [tuple(r) for r in cursor.execute("SELECT id FROM quarn_paging.items WHERE id = 1")]:
        failures.append(f"mode {mode}: the next statement answered otherwise")
    connection.close()


if __name__ == "__main__":
    sys.exit(run_in_modes(check_mode))
