"""Times and timestamps written through unixODBC in query modes 0 and 2 as
the column holds them, read back through CQL (python3-cassandra):

- a time of 23:59:60 (a leap second, or 24:00:00 as a count) is refused
  22008 on every path, the escape literal, a text parameter bound as TIME,
  CAST to TIME, and a timestamp literal of that time: nothing is stored, and
  the table stays readable through CQL;
- a timestamp holds whole milliseconds: 4 to 7 fraction digits are cut to
  3 with 01S07, as a literal and as a text parameter, 3 digits or fewer
  answer without a record, and SQLDescribeParam describes a timestamp
  column's marker with 3 digits;
- INSERT ... SELECT cuts a fraction past milliseconds with 01S07 too, from
  a text column, a CAST of one, a timestamp literal and TIMESTAMPADD;
- a timestamp with a time of day other than midnight is refused 22008 in a
  date column on every path (the escape literal, its text, a datetime and a
  text parameter, an array, UPDATE ... SET a literal and a parameter, and
  INSERT ... SELECT from a timestamp column), and nothing is stored;
  midnight is the date, without a record;
- datetime_writes_program.c: what pyodbc cannot show, a C timestamp of
  microseconds and nanoseconds cut to milliseconds with 01S07 as a single
  parameter and in arrays with asynchronous writes off and on (also in the
  texts of lists of timestamps), each set's status, and an array's set of a
  time of day into a date refused alone.

The table lives in a keyspace of the test's own, made and dropped here."""
import ctypes
import datetime
import os
import subprocess
import sys
import time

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
DAY = 18263  # 2020-01-02, in days since 1970-01-01

# INSERT ... SELECT from the source row (tx '2020-01-02 03:04:05.123456',
# ts '2020-01-02 03:04:05.123'): (what, the value selected, whether 01S07
# is due); each stores BASE_MS + 123.
COPIED_FRACTIONS = (
    ("a text column", "tx", True),
    ("a CAST of a text column", "CAST(tx AS TIMESTAMP)", True),
    ("a timestamp literal", "{ts '2020-01-02 03:04:05.1234567'}", True),
    ("TIMESTAMPADD of microseconds", "TIMESTAMPADD(SQL_TSI_FRAC_SECOND, 456000, ts)", True),
    ("a timestamp column", "ts", False),
)
SOURCE = 1000000

# A timestamp into the date column d: (what, statement with K for the key
# and SRC for the source row, parameters).  Those of a time of day fail 22008
# and leave the row as it was; those of midnight store 2020-01-02 without a
# record.  An UPDATE's row is there before with d = 1970-01-01.
STAMP = datetime.datetime(2020, 1, 2, 3, 4, 5)
INTO_DATE = (
    ("the escape literal", "INSERT INTO %s (k, d) VALUES (K, {ts '2020-01-02 03:04:05'})", ()),
    ("a timestamp's text", "INSERT INTO %s (k, d) VALUES (K, '2020-01-02 03:04:05')", ()),
    ("a datetime parameter", "INSERT INTO %s (k, d) VALUES (K, ?)", (STAMP,)),
    ("a text parameter", "INSERT INTO %s (k, d) VALUES (K, ?)", ("2020-01-02 03:04:05",)),
    ("UPDATE ... SET a literal", "UPDATE %s SET d = {ts '2020-01-02 03:04:05'} WHERE k = K", ()),
    ("UPDATE ... SET a parameter", "UPDATE %s SET d = ? WHERE k = K", (STAMP,)),
    ("INSERT ... SELECT of a timestamp", "INSERT INTO %s (k, d) SELECT K, ts FROM %s WHERE k = SRC", ()),
)


def fraction_truncated(cursor):
    return any("01S07" in str(message[0]) for message in cursor.messages)


def check_cut(session, connection, key, statement, params, cut, milliseconds, what, failures):
    """A write of ts into row key: 01S07 when cut is due, no record
    otherwise, and BASE_MS + milliseconds stored."""
    cursor = connection.cursor()
    try:
        cursor.execute(statement, *params)
    except pyodbc.Error as error:
        failures.append(f"{what}: {error}")
        return
    if cut != fraction_truncated(cursor):
        failures.append(f"{what}: messages {cursor.messages}, {'01S07' if cut else 'none'} due")
    stored = session.execute(f"SELECT blobAsBigint(timestampAsBlob(ts)) AS ms FROM {T} WHERE k = {key}").one()
    if (stored is None) or (BASE_MS + milliseconds != stored.ms):
        failures.append(f"{what} stored {stored}, not {BASE_MS + milliseconds}")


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
            statement = (text % ((T, stamp) if not params else (T,))).replace("K", str(key))
            check_cut(session, connection, key, statement, params, cut, milliseconds,
                      f"mode {mode}: {stamp} as a {how}", failures)

    for what, expression, cut in COPIED_FRACTIONS:
        key += 1
        check_cut(session, connection, key,
                  f"INSERT INTO {T} (k, ts) SELECT {key}, {expression} FROM {T} WHERE k = {SOURCE}", (), cut, 123,
                  f"mode {mode}: INSERT ... SELECT of {what}", failures)

    for midnight in (False, True):
        for what, text, params in INTO_DATE:
            key += 1
            if midnight:
                text = text.replace("03:04:05", "00:00:00")
                params = tuple(p.replace(hour=0, minute=0, second=0) if isinstance(p, datetime.datetime)
                               else p.replace("03:04:05", "00:00:00") for p in params)
            source = SOURCE + (1 if midnight else 0)
            if text.startswith("UPDATE"):
                # A second in the past: the node stamps the driver's write in
                # milliseconds, python's client in microseconds of its clock.
                past = int(time.time() * 1_000_000) - 1_000_000
                session.execute(f"INSERT INTO {T} (k, d) VALUES ({key}, '1970-01-01') USING TIMESTAMP {past}")
            cursor = connection.cursor()
            statement = text.replace("%s", T).replace("K", str(key)).replace("SRC", str(source))
            how = f"mode {mode}: {'midnight' if midnight else 'a time of day'} as {what} into a date"
            try:
                cursor.execute(statement, *params)
                state = None
            except pyodbc.Error as error:
                state = error.args[0]
            stored = session.execute(f"SELECT d FROM {T} WHERE k = {key}").one()
            stored = None if stored is None or stored.d is None else stored.d.days_from_epoch
            if midnight:
                if state is not None or cursor.messages:
                    failures.append(f"{how}: {state or cursor.messages}, not taken without a record")
                if DAY != stored:
                    failures.append(f"{how} stored {stored}, not {DAY}")
            else:
                if "22008" != state:
                    failures.append(f"{how}: {state or cursor.messages}, not 22008")
                if stored not in (None, 0):
                    failures.append(f"{how} stored {stored}")

    # An array: the set of a time of day is refused, the one before it is
    # written, none after it is.
    cursor = connection.cursor()
    cursor.fast_executemany = True
    first = key + 1
    key += 3
    try:
        cursor.executemany(f"INSERT INTO {T} (k, d) VALUES (?, ?)",
                           [(first, datetime.datetime(2020, 1, 2)), (first + 1, STAMP),
                            (first + 2, datetime.datetime(2020, 1, 2))])
        failures.append(f"mode {mode}: an array with a time of day into a date is taken")
    except pyodbc.Error as error:
        if "22008" != error.args[0]:
            failures.append(f"mode {mode}: an array with a time of day into a date: {error}, not 22008")
    stored = [session.execute(f"SELECT k FROM {T} WHERE k = {k}").one() is not None for k in range(first, key + 1)]
    if [True, False, False] != stored:
        failures.append(f"mode {mode}: an array with a time of day into a date stored the sets {stored}")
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


PROGRAM = os.environ.get("QUARN_DATETIME_WRITES_PROGRAM")
# The rows datetime_writes_program.c writes in each mode (100 apart) and
# what they hold: milliseconds past BASE_MS for ts, or the day for d.
PROGRAM_ROWS = {1: ("ts", 123), 2: ("ts", 123), 3: ("ts", 123), 4: ("ts", 123),
                11: ("ts", 0), 12: ("ts", 123), 13: ("ts", 123), 21: ("ts", 0), 22: ("ts", 123), 23: ("ts", 123),
                31: ("d", DAY), 41: ("d", DAY),
                51: ("l", 0), 52: ("l", 123), 53: ("l", 123), 61: ("l", 0), 62: ("l", 123), 63: ("l", 123)}
PROGRAM_ABSENT = (5, 6, 32, 33, 42, 43)


def check_c_program(session, failures):
    """datetime_writes_program.c, then each row it wrote as CQL holds it."""
    if not PROGRAM:
        failures.append("QUARN_DATETIME_WRITES_PROGRAM is not set")
        return
    connection = connection_string(0).rsplit(";QueryMode=", 1)[0]
    done = subprocess.run([PROGRAM, connection, T], capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        failures.append(f"datetime_writes_program: {done.returncode}: {done.stdout}{done.stderr}")
    for mode in (0, 2):
        base = 100000 + 100 * mode
        for row, (column, value) in PROGRAM_ROWS.items():
            expression = {"ts": "blobAsBigint(timestampAsBlob(ts))", "d": "d", "l": "l"}[column]
            got = session.execute(f"SELECT {expression} AS v FROM {T} WHERE k = {base + row}").one()
            if got is None or got.v is None:
                got = None
            elif column == "ts":
                got = got.v - BASE_MS
            elif column == "d":
                got = got.v.days_from_epoch
            else:
                got = [(stamp - datetime.datetime(2020, 1, 2, 3, 4, 5)) // datetime.timedelta(milliseconds=1)
                       for stamp in got.v]
                got = got[0] if len(got) == 1 else got
            if got != value:
                failures.append(f"mode {mode}: the C program's row {row} holds {got}, not {value}")
        for row in PROGRAM_ABSENT:
            if session.execute(f"SELECT k FROM {T} WHERE k = {base + row}").one() is not None:
                failures.append(f"mode {mode}: the C program's refused row {row} is stored")


def body(session, failures):
    session.execute(f"INSERT INTO {T} (k, tx, ts) VALUES ({SOURCE}, '2020-01-02 03:04:05.123456', "
                    f"'2020-01-02 03:04:05.123')")
    session.execute(f"INSERT INTO {T} (k, ts) VALUES ({SOURCE + 1}, '2020-01-02 00:00:00')")
    key = 0
    for mode in (0, 2):
        key = check_mode(session, mode, key, failures)
    check_c_program(session, failures)


if __name__ == "__main__":
    sys.exit(run_with_cql_keyspace(KEYSPACE, {"moments": "k int PRIMARY KEY, t time, ts timestamp, d date, tx text, "
                                                           "l frozen<list<timestamp>>"},
                                   body))
