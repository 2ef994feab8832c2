"""CQL through pyodbc (QueryMode=1): connect by DSN, run CQL, fetch every
table of the fixture keyspace with all its column types, bind parameters,
and see errors arrive as Python exceptions that carry an SQLSTATE."""
import ctypes
import os
import re
import sys

import pyodbc

KEYSPACE = "cdpy_cql"
SKIP = 77


def not_supported(error):
    state = error.args[0] if error.args else ""
    return state in ("IM001", "HYC00")


def main(library):
    exports = ctypes.CDLL(library)
    for entry in ("SQLPrepareW", "SQLExecDirectW", "SQLFetch", "SQLGetData"):
        if not hasattr(exports, entry):
            print(f"SKIP: the driver library does not export {entry} yet "
                  "(statement execution is not in this build)")
            return SKIP
    connection = pyodbc.connect("DSN=QuarnCassDSN;QueryMode=1", autocommit=True)
    cursor = connection.cursor()
    try:
        cursor.execute("SELECT release_version FROM system.local")
    except pyodbc.Error as error:
        if not_supported(error):
            print(f"SKIP: statements do not run through the driver yet: {error.args}")
            return SKIP
        raise
    failures = []
    row = cursor.fetchone()
    if row is None or not re.match(r"^\d+\.\d+", row[0] or ""):
        failures.append(f"release_version {row!r}")

    cursor.execute("SELECT table_name FROM system_schema.tables WHERE keyspace_name = 'quarn_fixture'")
    tables = [r[0] for r in cursor.fetchall()]
    if not tables:
        failures.append("no fixture tables listed")
    # Values no ODBC type holds fail as errors of their own: a duration column
    # has no SQL type, and the day numbers 0 and 2^32-1 (in all_types and in
    # dates) have years no SQL DATE reaches, so dates are read from the dates
    # table only (and row 3's timestamp, in the
    # year 10000, is beyond what Python's datetime holds).
    unreadable = {
        "all_types": ("SELECT c_duration FROM quarn_fixture.all_types",
                      "SELECT " + ", ".join(c for c in (
                          "id", "c_ascii", "c_bigint", "c_blob", "c_boolean", "c_decimal",
                          "c_double", "c_float", "c_inet", "c_int", "c_smallint", "c_text", "c_time",
                          "c_timestamp", "c_timeuuid", "c_tinyint", "c_uuid", "c_varchar", "c_varint"))
                      + " FROM quarn_fixture.all_types"),
        "dates": ("SELECT d FROM quarn_fixture.dates WHERE id IN (5, 6)",
                  "SELECT * FROM quarn_fixture.dates WHERE id IN (1, 2, 4)"),
    }
    for table, (refused, _) in unreadable.items():
        try:
            cursor.execute(refused)
            cursor.fetchall()
            failures.append(f"{refused!r} read values no SQL type holds")
        except pyodbc.Error as error:
            if not (error.args and re.match(r"^[0-9A-Z]{5}$", error.args[0])):
                failures.append(f"{refused!r}: no SQLSTATE in {error.args}")
    for table in tables:
        try:
            # quoted: the fixture has a table whose name keeps its letter case
            query = unreadable[table][1] if table in unreadable else f'SELECT * FROM quarn_fixture."{table}"'
            cursor.execute(query)
            columns = [d[0] for d in cursor.description]
            rows = cursor.fetchall()
            if not columns:
                failures.append(f"{table}: no columns described")
            for fetched in rows:
                if len(fetched) != len(columns):
                    failures.append(f"{table}: a row of {len(fetched)} values for {len(columns)} columns")
                    break
        except pyodbc.Error as error:
            failures.append(f"{table}: {error.args}")

    cursor.execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                   "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    try:
        cursor.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, v text, d double)")
        binds = hasattr(exports, "SQLBindParameter")
        if not binds:
            print("note: the driver library does not export SQLBindParameter yet: rows are written as literals")
        for k in range(5):
            if binds:
                cursor.execute(f"INSERT INTO {KEYSPACE}.t (k, v, d) VALUES (?, ?, ?)", k, f"value {k}", k / 2)
            else:
                cursor.execute(f"INSERT INTO {KEYSPACE}.t (k, v, d) VALUES ({k}, 'value {k}', {k / 2})")
        cursor.execute(f"SELECT k, v, d FROM {KEYSPACE}.t")
        got = sorted(tuple(r) for r in cursor.fetchall())
        want = [(k, f"value {k}", k / 2) for k in range(5)]
        if got != want:
            failures.append(f"parameters: read back {got}")
        cursor.execute(f"TRUNCATE {KEYSPACE}.t")
        cursor.execute(f"SELECT k FROM {KEYSPACE}.t")
        if cursor.fetchall():
            failures.append("rows left after TRUNCATE")

        for bad in ("SELECT nothing FROM nowhere.at_all", "THIS IS NOT CQL"):
            try:
                cursor.execute(bad)
                failures.append(f"{bad!r} ran")
            except pyodbc.Error as error:
                if not (error.args and re.match(r"^[0-9A-Z]{5}$", error.args[0])):
                    failures.append(f"{bad!r}: no SQLSTATE in {error.args}")
    finally:
        cursor.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        connection.close()

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
