"""CQL through pyodbc and unixODBC (QueryMode=1): connect by DSN, run CQL,
fetch every fixture table with its column types, see that CQL takes no ODBC
parameters, that prepared statements run once per execution, and that errors
arrive as Python exceptions that carry an SQLSTATE; on the password node,
LIST ROLES and a role's password kept out of the connection log."""
import glob
import os
import re
import sys
import tempfile
from datetime import date, datetime, time
from decimal import Decimal

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cql_odbc_direct import Direct, OdbcError  # noqa: E402

KEYSPACE = "cdpy_cql"
SQLSTATE = re.compile(r"^[0-9A-Z]{5}$")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def expect_error(cursor, text, *args):
    """Runs a statement that must fail; answers its SQLSTATE."""
    try:
        cursor.execute(text, *args)
        cursor.fetchall()
    except pyodbc.Error as error:
        # pyodbc's own refusals carry the state second
        state = next((a for a in error.args if isinstance(a, str) and SQLSTATE.match(a)), None)
        check(state, f"{text!r}: no SQLSTATE in {error.args}")
        return state
    failures.append(f"{text!r} ran")
    return None


def rows(cursor):
    return [tuple(r) for r in cursor.fetchall()]


def plain_string(extra=""):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode=1;{extra}"


# Row 1 of quarn_fixture.all_types as pyodbc reads it (tests/fixtures/README.md).
ROW_ONE = {
    "id": 1, "c_ascii": "hello", "c_bigint": 1234567890123, "c_blob": b"\xca\xfe\xba\xbe", "c_boolean": True,
    "c_date": date(2024, 2, 29), "c_decimal": Decimal("12345.6789"), "c_double": 3.141592653589793,
    "c_float": 2.5, "c_inet": "192.168.10.1", "c_int": 42, "c_smallint": 1234, "c_text": "Grüße, 世界",
    "c_time": time(13, 45, 30, 123456), "c_timestamp": datetime(2024, 2, 29, 13, 45, 30, 123000),
    "c_timeuuid": "50554D6E-29BB-11E5-B345-FEFF819CDC9F", "c_tinyint": 7,
    "c_uuid": "123E4567-E89B-12D3-A456-426614174000", "c_varchar": "varchar text",
    "c_varint": Decimal("123456789012345678901234567890"),
}


def fixture_tables(cursor):
    names = list(ROW_ONE)
    cursor.execute(f"SELECT {', '.join(names)} FROM quarn_fixture.all_types WHERE id = 1")
    check([d[0] for d in cursor.description] == names, f"all_types columns {cursor.description}")
    row = cursor.fetchone()
    for name, value in zip(names, row or ()):
        check(value == ROW_ONE[name] and type(value) is type(ROW_ONE[name]),
              f"all_types.{name}: {value!r}, expected {ROW_ONE[name]!r}")

    # Values no ODBC type holds fail with an SQLSTATE: a duration has no SQL
    # type, and the day numbers 0 and 2^32-1 have years no SQL DATE reaches.
    expect_error(cursor, "SELECT c_duration FROM quarn_fixture.all_types")
    expect_error(cursor, "SELECT d FROM quarn_fixture.dates WHERE id IN (5, 6)")
    readable = {
        "all_types": "SELECT " + ", ".join(n for n in names if n != "c_date") + " FROM quarn_fixture.all_types",
        # row 3's timestamp, in the year 10000, is beyond Python's datetime
        "dates": "SELECT * FROM quarn_fixture.dates WHERE id IN (1, 2, 4)",
    }
    cursor.execute("SELECT table_name FROM system_schema.tables WHERE keyspace_name = 'quarn_fixture'")
    tables = [r[0] for r in cursor.fetchall()]
    check(len(tables) >= 8, f"fixture tables listed: {tables}")
    for table in tables:
        try:
            # quoted: the fixture has a table whose name keeps its letter case
            cursor.execute(readable.get(table, f'SELECT * FROM quarn_fixture."{table}"'))
            width = len(cursor.description)
            rows = cursor.fetchall()
            check(rows and all(len(r) == width for r in rows), f"{table}: {len(rows)} rows of {width} columns")
        except pyodbc.Error as error:
            failures.append(f"{table}: {error.args}")


def writes_and_executions(cursor, direct):
    cursor.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, v text, d double)")
    for k in range(5):
        cursor.execute(f"INSERT INTO {KEYSPACE}.t (k, v, d) VALUES ({k}, 'value {k}', {k / 2})")
    cursor.execute(f"SELECT k, v, d FROM {KEYSPACE}.t")
    check(sorted(rows(cursor)) == [(k, f"value {k}", k / 2) for k in range(5)],
          "literal inserts read back")

    # CQL goes to the node as it stands: it has no ODBC parameters, so values
    # for markers are refused and nothing is written.
    expect_error(cursor, f"INSERT INTO {KEYSPACE}.t (k, v, d) VALUES (?, ?, ?)", 9, "nine", 4.5)
    expect_error(cursor, f"SELECT v FROM {KEYSPACE}.t WHERE k = ?", 1)
    cursor.execute(f"SELECT k FROM {KEYSPACE}.t WHERE k = 9")
    check(cursor.fetchall() == [], "a refused parameter insert wrote its row")

    # A prepared statement runs once per execution: the SELECT gives all its
    # rows every time, the counter update adds one per execution and none
    # at preparation, also after a direct execution on the same handle.
    cursor.execute(f"CREATE TABLE {KEYSPACE}.hits (k int PRIMARY KEY, n counter)")
    direct.exec_direct(f"UPDATE {KEYSPACE}.hits SET n = n + 1 WHERE k = 1")
    direct.prepare(f"UPDATE {KEYSPACE}.hits SET n = n + 1 WHERE k = 1")
    cursor.execute(f"SELECT n FROM {KEYSPACE}.hits WHERE k = 1")
    check(rows(cursor) == [(1,)], "SQLPrepare ran the update")
    for _ in range(2):
        direct.execute()
    cursor.execute(f"SELECT n FROM {KEYSPACE}.hits WHERE k = 1")
    check(rows(cursor) == [(3,)], "two executions of the prepared update")
    direct.prepare(f"SELECT k, v FROM {KEYSPACE}.t")
    for attempt in range(3):
        direct.execute()
        got = sorted(direct.fetch_all(2))
        check(got == [(str(k), f"value {k}") for k in range(5)], f"prepared SELECT, execution {attempt + 1}: {got}")
        direct.close_cursor()

    cursor.execute(f"TRUNCATE {KEYSPACE}.t")
    cursor.execute(f"SELECT k FROM {KEYSPACE}.t")
    check(cursor.fetchall() == [], "rows left after TRUNCATE")
    # SQL modes: TRUNCATE TABLE goes to the node as TRUNCATE, in any letter
    # case after leading blanks; a text the SQL engine refuses falls back to
    # CQL in the default mode and fails in SQL mode.
    sql_modes = {mode: pyodbc.connect(plain_string().replace("QueryMode=1", f"QueryMode={mode}"), autocommit=True)
                 for mode in (0, 2)}
    for mode, text in ((0, f"TRUNCATE TABLE {KEYSPACE}.t;"), (2, f"  truncate table {KEYSPACE}.t ;\n")):
        cursor.execute(f"INSERT INTO {KEYSPACE}.t (k, v, d) VALUES (7, 'seven', 7.0)")
        sql_modes[mode].cursor().execute(text)
        cursor.execute(f"SELECT k FROM {KEYSPACE}.t")
        check(cursor.fetchall() == [], f"mode {mode}: {text!r} left rows")
    fallback = f"SELECT k FROM {KEYSPACE}.t WHERE k = 1 ALLOW FILTERING"
    sql_modes[2].cursor().execute(fallback).fetchall()
    expect_error(sql_modes[0].cursor(), fallback)
    for connection in sql_modes.values():
        connection.close()
    check(list(cursor.foreignKeys(table="t", schema=KEYSPACE)) == [], "foreign keys in CQL mode")
    for bad in ("SELECT nothing FROM nowhere.at_all", "THIS IS NOT CQL", f"INSERT INTO {KEYSPACE}.t (k) VALUES ('x')"):
        expect_error(cursor, bad)
    try:
        direct.prepare("SELEC k FROM nowhere")
        failures.append("a broken prepared SELECT was accepted")
    except OdbcError as error:
        check(SQLSTATE.match(error.state), f"prepare error without SQLSTATE: {error}")


# The client library's raw error codes ((source << 24) | code): never part of
# a message a user reads.
RAW_CLIENT_CODE = re.compile(r"Error code|\b(1677|3355|3356)[0-9]{4}\b")


def refusals_take_their_states():
    """The node's own refusals in modes 1 and 2: the state of their class
    first and the cause in words.  Mode 2 tries the engine first, which
    refuses these texts with the same class."""
    cases = (
        ("SELEC * FROM quarn_demo.customers", "42000"),
        ("SELECT * FROM quarn_demo.customers WHERE", "42000"),
        ("SELECT * FROM nosuchks.t", "42S02"),
        ("SELECT * FROM quarn_demo.nosuchtable", "42S02"),
    )
    for mode in (1, 2):
        connection = pyodbc.connect(plain_string().replace("QueryMode=1", f"QueryMode={mode}"), autocommit=True)
        cursor = connection.cursor()
        for text, expected in cases:
            try:
                cursor.execute(text).fetchall()
                failures.append(f"mode {mode}: {text!r} ran")
            except pyodbc.Error as error:
                state = next((a for a in error.args if isinstance(a, str) and SQLSTATE.match(a)), None)
                check(state == expected, f"mode {mode}: {text!r} gave {state}, not {expected}: {error.args}")
                check(not RAW_CLIENT_CODE.search(str(error)), f"mode {mode}: {text!r}: a raw client code: {error}")
        connection.close()
    # The same classes for CQL only the node knows (mode 1), and on the
    # prepare, which is another request.
    connection = pyodbc.connect(plain_string(), autocommit=True)
    cursor = connection.cursor()
    for text, expected in (("SELECT nosuchcol FROM quarn_demo.customers", "42S22"),
                           ("CREATE TABLE quarn_demo.customers (a int PRIMARY KEY)", "42S01")):
        check(expect_error(cursor, text) == expected, f"{text!r}: not {expected}")
    connection.close()
    direct = Direct(plain_string())
    try:
        direct.prepare("UPDATE nosuchks.t SET v = 1 WHERE k = 1")
        failures.append("a prepared UPDATE of a missing keyspace was accepted")
    except OdbcError as error:
        check(error.state == "42S02", f"prepare of a missing keyspace: {error}")
        check(not RAW_CLIENT_CODE.search(str(error)), f"prepare: a raw client code: {error}")
    finally:
        direct.close()


def auth_node():
    host, port = os.environ.get("QUARN_TEST_AUTH_HOST"), os.environ.get("QUARN_TEST_AUTH_PORT")
    user, password = os.environ.get("QUARN_TEST_AUTH_USER"), os.environ.get("QUARN_TEST_AUTH_PASSWORD")
    if not (host and port and user and password):
        print("note: no password node in the environment: LIST ROLES not tried")
        return
    secret = "cd35-Secret-7f3a"
    with tempfile.TemporaryDirectory() as logs:
        connection = pyodbc.connect(
            f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=1;Host={host};Port={port};UID={user};PWD={password};"
            f"QueryMode=1;LogLevel=6;LogPath={logs}", autocommit=True)
        cursor = connection.cursor()
        cursor.execute("LIST ROLES")
        roles = [r[0] for r in cursor.fetchall()]
        check(user in roles, f"LIST ROLES: {roles}")
        cursor.execute("DROP ROLE IF EXISTS cd35_probe")
        cursor.execute(f"CREATE ROLE cd35_probe WITH PASSWORD = '{secret}' AND LOGIN = false")
        cursor.execute("DROP ROLE cd35_probe")
        connection.close()
        written = "".join(open(p, encoding="utf-8", errors="replace").read()
                          for p in glob.glob(os.path.join(logs, "*")))
        check("CREATE ROLE cd35_probe" in written, "the CREATE ROLE was not logged at all")
        check(secret not in written, "a role's password reached the connection log")


def main():
    connection = pyodbc.connect("DSN=QuarnCassDSN;QueryMode=1", autocommit=True)
    cursor = connection.cursor()
    cursor.execute("SELECT release_version FROM system.local")
    row = cursor.fetchone()
    check(row is not None and re.match(r"^\d+\.\d+", row[0] or ""), f"release_version {row!r}")

    fixture_tables(cursor)
    cursor.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    cursor.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                   "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    direct = Direct(plain_string())
    try:
        writes_and_executions(cursor, direct)
    finally:
        direct.close()
        cursor.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        connection.close()
    refusals_take_their_states()
    auth_node()

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
