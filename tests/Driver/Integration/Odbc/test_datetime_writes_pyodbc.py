"""Times and timestamps written through unixODBC in query modes 0 and 2 as
the column holds them, read back through CQL (python3-cassandra):

- a time of 23:59:60 (a leap second, or 24:00:00 as a count) is refused
  22008 on every path, the escape literal, a text parameter bound as TIME,
  CAST to TIME, and a timestamp literal of that time: nothing is stored, and
  the table stays readable through CQL;
- a timestamp holds whole milliseconds: 4 to 7 fraction digits are cut to
  3 with 01S07, as a literal and as a text parameter, 3 digits or fewer
  answer without a record, and SQLDescribeParam describes a timestamp
  column's marker with 3 digits.

The table lives in a keyspace of the test's own, made and dropped here."""
import ctypes
import datetime
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cql_odbc_direct import Direct  # noqa: E402
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_datetime_writes"
T = f"{KEYSPACE}.moments"

# (what, statement with K for the key, parameters, input sizes): each must
# fail 22008 and store nothing.
LEAP_SECONDS = (
    ("the time literal", "INSERT INTO %s (k, t) VALUES (K, {t '23:59:60'})", (), None),
    ("a text parameter bound as TIME", "INSERT INTO %s (k, t) VALUES (K, ?)", ("23:59:60",),
     [(pyodbc.SQL_TYPE_TIME, 8, 0)]),
    ("CAST to TIME", "INSERT INTO %s (k, t) VALUES (K, CAST('23:59:60' AS TIME))", (), None),
    ("a timestamp literal", "INSERT INTO %s (k, ts) VALUES (K, {ts '2020-01-02 23:59:60'})", (), None),
)

# (fraction digits written, milliseconds stored, whether 01S07 is due).
FRACTIONS = (
    ("1", 100, False),
    ("123", 123, False),
    ("1234", 123, True),
    ("123456", 123, True),
    ("1239999", 123, True),
)
BASE_MS = 1577934245000  # 2020-01-02 03:04:05 UTC


def fraction_truncated(cursor):
    return any("01S07" in str(message[0]) for message in cursor.messages)


def check_mode(session, mode, key, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    for what, text, params, sizes in LEAP_SECONDS:
        key += 1
        # Input sizes stay with a cursor: one cursor a statement.
        cursor = connection.cursor()
        if sizes:
            cursor.setinputsizes(sizes)
        try:
            cursor.execute((text % T).replace("K", str(key)), *params)
            failures.append(f"mode {mode}: 23:59:60 as {what} is taken")
        except pyodbc.Error as error:
            if "22008" != error.args[0]:
                failures.append(f"mode {mode}: 23:59:60 as {what}: {error}, not 22008")
        if session.execute(f"SELECT k FROM {T} WHERE k = {key}").one() is not None:
            failures.append(f"mode {mode}: 23:59:60 as {what} stored a row")
    # Every row of the table still decodes.
    try:
        list(session.execute(f"SELECT * FROM {T}"))
    except Exception as error:  # noqa: BLE001 - any decoding failure is the fault
        failures.append(f"mode {mode}: the table no longer reads through CQL: {error}")

    for digits, milliseconds, cut in FRACTIONS:
        stamp = f"2020-01-02 03:04:05.{digits}"
        for how, text, params in (
                ("literal", "INSERT INTO %s (k, ts) VALUES (K, {ts '%s'})", ()),
                ("text parameter", "INSERT INTO %s (k, ts) VALUES (K, ?)", (stamp,))):
            key += 1
            cursor = connection.cursor()
            statement = (text % ((T, stamp) if not params else (T,))).replace("K", str(key))
            try:
                cursor.execute(statement, *params)
            except pyodbc.Error as error:
                failures.append(f"mode {mode}: {stamp} as a {how}: {error}")
                continue
            if cut != fraction_truncated(cursor):
                failures.append(f"mode {mode}: {stamp} as a {how}: messages {cursor.messages}, "
                                f"{'01S07' if cut else 'none'} due")
            stored = session.execute(
                f"SELECT blobAsBigint(timestampAsBlob(ts)) AS ms FROM {T} WHERE k = {key}").one()
            if (stored is None) or (BASE_MS + milliseconds != stored.ms):
                failures.append(f"mode {mode}: {stamp} as a {how} stored {stored}, not {BASE_MS + milliseconds}")
    connection.close()

    direct = Direct(connection_string(mode))
    try:
        direct.prepare(f"INSERT INTO {T} (k, ts) VALUES (1, ?)")
        sql_type, size, digits, nullable = (ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short())
        direct.odbc.SQLDescribeParam(direct.stmt, 1, ctypes.byref(sql_type), ctypes.byref(size), ctypes.byref(digits),
                                     ctypes.byref(nullable))
        if (93, 23, 3) != (sql_type.value, size.value, digits.value):
            failures.append(f"mode {mode}: a timestamp marker is described "
                            f"{(sql_type.value, size.value, digits.value)}, not (93, 23, 3)")
    finally:
        direct.close()
    return key


def body(session, failures):
    key = 0
    for mode in (0, 2):
        key = check_mode(session, mode, key, failures)


if __name__ == "__main__":
    sys.exit(run_with_cql_keyspace(KEYSPACE, {"moments": "k int PRIMARY KEY, t time, ts timestamp, d date"}, body))
