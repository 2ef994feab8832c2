"""Dates and timestamps far from today through unixODBC, in query modes 0
and 2:

- written through CQL (python3-cassandra, as day and millisecond counts)
  with years past 9999 and before 1, each reads as text, SQL_C_CHAR of the
  column, CAST to VARCHAR and {fn CONVERT}, and {fn YEAR} gives its year;
- a SQL_C_TYPE_DATE parameter of year 10000, 32767 or -100 is written into
  a date column, and CQL reads back the day it names;
- the display size of such a column, of SQL expressions of those types and
  of a CQL-mode result, asked before and after execution, holds the longest
  text (years -32768 and 32767): read into a buffer of display size + 1 it
  comes whole with SQL_SUCCESS, while the column size stays the one ODBC
  defines; days and milliseconds beyond those years give no text but 22008.

The table lives in a keyspace of the test's own, made and dropped here."""
import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cql_odbc_direct import Direct, OdbcError  # noqa: E402
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_far_dates"
T = f"{KEYSPACE}.far"
SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE = 1, 91, 91
SQL_C_CHAR, SQL_DESC_DISPLAY_SIZE, SQL_DESC_OCTET_LENGTH = 1, 6, 1013


def days_from_civil(year, month, day):
    """Days from 1970-01-01 of a date of the proleptic Gregorian calendar,
    the year counted as Cassandra's texts count it (0 before 1)."""
    year -= month <= 2
    era = year // 400
    year_of_era = year - era * 400
    day_of_year = (153 * (month + (-3 if month > 2 else 9)) + 2) // 5 + day - 1
    return era * 146097 + year_of_era * 365 + year_of_era // 4 - year_of_era // 100 + day_of_year - 719468


def cql_date(year, month, day):
    return days_from_civil(year, month, day) + (1 << 31)


def cql_timestamp(year, month, day, hour=0, minute=0, second=0, millisecond=0):
    return ((days_from_civil(year, month, day) * 24 + hour) * 3600 + minute * 60 + second) * 1000 + millisecond


# (key, date, timestamp written through CQL, the texts read: the date, its
# year, the timestamp, its year).
ROWS = (
    (1, cql_date(12737, 3, 4), cql_timestamp(12345, 6, 7, 1, 2, 3, 456),
     ("12737-03-04", "12737", "12345-06-07 01:02:03.456", "12345")),
    (2, cql_date(-221, 9, 4), cql_timestamp(-221, 9, 4), ("-0221-09-04", "-221", "-0221-09-04 00:00:00", "-221")),
    (3, cql_date(32767, 12, 31), cql_timestamp(-32768, 1, 1, 23, 59, 59, 999),
     ("32767-12-31", "32767", "-32768-01-01 23:59:59.999", "-32768")),
    (4, cql_date(-32768, 1, 1), cql_timestamp(32767, 12, 31, 23, 59, 59, 999),
     ("-32768-01-01", "-32768", "32767-12-31 23:59:59.999", "32767")),
)

# Cassandra's first and last day and millisecond, beyond the driver's years.
BEYOND = ((5, 0, -(1 << 63)), (6, (1 << 32) - 1, (1 << 63) - 1))

# (mode, expression, its display size and column size, the text it reads
# from a row's texts (date, timestamp)).  The column sizes count four year
# digits, as ODBC defines them; a character result is as long as its text.
DESCRIBED = tuple((mode, *case) for mode in (0, 2) for case in (
    ("d", 12, 10, lambda d, ts: d),
    ("ts", 25, 23, lambda d, ts: ts),
    ("{fn TIMESTAMPADD(SQL_TSI_SECOND, 0, ts)}", 25, 23, lambda d, ts: ts),
    ("CAST(ts AS DATE)", 12, 10, lambda d, ts: ts.split(" ")[0]),
    ("CAST(d AS TIMESTAMP)", 31, 29, lambda d, ts: d + " 00:00:00"),
    ("CONCAT(d, '')", 12, 12, lambda d, ts: d),
    ("CONCAT(ts, '')", 25, 25, lambda d, ts: ts),
)) + (
    (1, "d", 12, 10, lambda d, ts: d),
    (1, "ts", 25, 23, lambda d, ts: ts),
    (1, "toTimestamp(d)", 25, 23, lambda d, ts: d + " 00:00:00"),
)

# Years of SQL_C_TYPE_DATE parameters, each a day a date column holds.
WRITTEN = ((10000, 1, 1), (32767, 12, 31), (-100, 2, 28))


class DateStruct(ctypes.Structure):
    _fields_ = [("year", ctypes.c_short), ("month", ctypes.c_ushort), ("day", ctypes.c_ushort)]


def check_reads(mode, failures):
    direct = Direct(connection_string(mode))
    try:
        for key, _, _, (date, date_year, stamp, stamp_year) in ROWS:
            expected = (date, date, date, date_year, stamp, stamp, stamp_year)
            direct.exec_direct(
                "SELECT d, CAST(d AS VARCHAR(20)), {fn CONVERT(d, SQL_VARCHAR)}, {fn YEAR(d)}, "
                f"ts, CAST(ts AS VARCHAR(40)), {{fn YEAR(ts)}} FROM {T} WHERE k = {key}")
            try:
                rows = direct.fetch_all(7)
            except OdbcError as error:
                failures.append(f"mode {mode}: row {key} does not read as text: {error}")
                continue
            finally:
                direct.close_cursor()
            if [expected] != rows:
                failures.append(f"mode {mode}: row {key} reads {rows}, not {expected}")
    finally:
        direct.close()


def check_writes(session, mode, failures):
    direct = Direct(connection_string(mode))
    try:
        for number, (year, month, day) in enumerate(WRITTEN):
            key = 100 + 10 * mode + number
            value = DateStruct(year, month, day)
            indicator = ctypes.c_long(ctypes.sizeof(value))
            direct.prepare(f"INSERT INTO {T} (k, d) VALUES ({key}, ?)")
            direct.odbc.SQLBindParameter(direct.stmt, 1, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0,
                                         ctypes.byref(value), ctypes.sizeof(value), ctypes.byref(indicator))
            try:
                direct.execute()
            except OdbcError as error:
                failures.append(f"mode {mode}: the date {year}-{month}-{day} is not written: {error}")
                continue
            finally:
                direct.odbc.SQLFreeStmt(direct.stmt, 3)  # SQL_RESET_PARAMS
            row = session.execute(f"SELECT blobAsInt(dateAsBlob(d)) AS raw FROM {T} WHERE k = {key}").one()
            stored = None if row is None else row.raw % (1 << 32)
            if cql_date(year, month, day) != stored:
                failures.append(f"mode {mode}: the date {year}-{month}-{day} is stored as day {stored}, not "
                                f"{cql_date(year, month, day)}")
    finally:
        direct.close()


def column_attribute(direct, column, field):
    value = ctypes.c_long()
    direct._stmt("SQLColAttribute", direct.odbc.SQLColAttribute(direct.stmt, column, field, None, 0, None,
                                                                ctypes.byref(value)))
    return value.value


def column_size(direct, column):
    size = ctypes.c_ulong()
    direct._stmt("SQLDescribeCol", direct.odbc.SQLDescribeCol(direct.stmt, column, None, 0, None, None,
                                                              ctypes.byref(size), None, None))
    return size.value


def read_sized(direct, rows, what, failures):
    """Each row's key and its second column read as SQL_C_CHAR into a buffer
    of the display size + 1, which must answer SQL_SUCCESS."""
    size = column_attribute(direct, 2, SQL_DESC_DISPLAY_SIZE) + 1
    key, indicator = ctypes.c_int(), ctypes.c_long()
    while direct._stmt("SQLFetch", direct.odbc.SQLFetch(direct.stmt)) != 100:  # SQL_NO_DATA
        direct._stmt("SQLGetData", direct.odbc.SQLGetData(direct.stmt, 1, 4, ctypes.byref(key), 4, None))
        buffer = ctypes.create_string_buffer(size)
        rc = direct._stmt("SQLGetData", direct.odbc.SQLGetData(direct.stmt, 2, SQL_C_CHAR, buffer, size,
                                                               ctypes.byref(indicator)))
        if 0 != rc:
            failures.append(f"{what}: row {key.value} into {size} bytes answers {rc} {direct.records()}")
        rows[key.value] = (buffer.value.decode(), indicator.value)


def check_sizes(failures):
    """Every text of a date or timestamp result fits its display size."""
    keys = ", ".join(str(key) for key, _, _, _ in ROWS)
    for mode, expression, display, size, text in DESCRIBED:
        what = f"mode {mode}: {expression}"
        direct = Direct(connection_string(mode))
        try:
            direct.prepare(f"SELECT k, {expression} FROM {T} WHERE k IN ({keys})")
            described = [(column_attribute(direct, 2, SQL_DESC_DISPLAY_SIZE), column_size(direct, 2))]
            direct.execute()
            described.append((column_attribute(direct, 2, SQL_DESC_DISPLAY_SIZE), column_size(direct, 2)))
            if [(display, size)] * 2 != described:
                failures.append(f"{what}: display and column sizes {described} before and after execution, "
                                f"not {(display, size)}")
            rows = {}
            read_sized(direct, rows, what, failures)
            expected = {key: (text(texts[0], texts[2]), len(text(texts[0], texts[2])))
                        for key, _, _, texts in ROWS}
            if expected != rows:
                failures.append(f"{what}: reads {rows}, not {expected}")
        except OdbcError as error:
            failures.append(f"{what}: {error}")
        finally:
            direct.close()
    for mode in (0, 1, 2):
        direct = Direct(connection_string(mode))
        try:
            for key, _, _ in BEYOND:
                for column in ("d", "ts"):
                    try:
                        direct.exec_direct(f"SELECT {column} FROM {T} WHERE k = {key}")
                        failures.append(f"mode {mode}: {column} of row {key} reads {direct.fetch_all(1)}")
                    except OdbcError as error:
                        if "22008" != error.state:
                            failures.append(f"mode {mode}: {column} of row {key}: {error}, not 22008")
                    finally:
                        direct.close_cursor()
        finally:
            direct.close()


def body(session, failures):
    for key, date, stamp, _ in ROWS + tuple((key, date, stamp, None) for key, date, stamp in BEYOND):
        session.execute(f"INSERT INTO {T} (k, d, ts) VALUES ({key}, {date}, {stamp})")
    for mode in (0, 2):
        check_reads(mode, failures)
        check_writes(session, mode, failures)
    check_sizes(failures)


if __name__ == "__main__":
    sys.exit(run_with_cql_keyspace(KEYSPACE, {"far": "k int PRIMARY KEY, d date, ts timestamp"}, body))
