"""What a refused statement reports in the default query mode (2), through
pyodbc (the wide entry points) and isql -3 (the narrow ones and
SQLGetDiagRec), against the node.  The engine refuses each text of the table
below; in mode 2 the text then goes to Cassandra as CQL, which refuses it
too, and the statement reports both: the engine's record first, with the
state mode 0 gives (what pyodbc raises and what tools branch on), and
Cassandra's second.  Valid CQL still runs.  Also the messages whose class or
wording the same fault gave differently: a parser error has one prefix and
one number, an interval precision out of range is the statement's fault
(42000), an integer compared with or written to a date is 07006 as CAST gives
it, and a date or timestamp beyond the years the driver holds is 22008 naming
its column.  The driver's own checks of a write are the statement's fault
(23000, 42000) and say that nothing was sent; a name shows no empty part;
CQL with parameter markers is refused naming QueryMode; a text or blob
parameter longer than the column size it is bound with is written whole, or
for a fixed-length binding refused naming the parameter; and SQLGetInfo's
widest select list is the limit the engine enforces."""
import ctypes
import re
import subprocess
import sys

import pyodbc

from sql_modes import SKIP, connection_string, report

KEYSPACE = "quarn_mode2_errors"


# (statement, SQLSTATE, a piece of the engine's message, whether the text
# reaches Cassandra in mode 2: the refusals at prepare fall back, a failure
# while the statement runs does not)
REFUSALS = [
    ("SELECT TOP 1 nosuchcol FROM quarn_demo.customers", "42S22", "(4043) Column not found: nosuchcol", True),
    ("SELECT {fn UCASE(nosuch)} FROM quarn_demo.customers", "42S22", "(4043) Column not found: nosuch", True),
    ("SELECT * FROM quarn_demo.nosuchtable", "42S02", "(4276) The table or view", True),
    ("SELEC * FROM quarn_demo.customers", "42000", "(4009) Syntax error in the statement", True),
    ("SELECT TOP 1 name FROM quarn_demo.customers LIMIT 1", "42000",
     "(4009) A query cannot have both TOP and LIMIT in the statement", True),
    ("SELECT customer_id + 'x' FROM quarn_demo.customers", "42000", "(4111) The types", True),
    ("SELECT CAST(customer_id AS INTERVAL DAY(12)) FROM quarn_demo.customers", "42000",
     "(4010) The leading precision of an interval", True),
    ("SELECT CAST(customer_id AS DATE) FROM quarn_demo.customers", "07006", "(4203) CAST cannot convert", True),
    # A precision out of range in the text is the statement's fault too.
    ("SELECT CURRENT_TIME(20) FROM quarn_demo.customers", "42000", "(3088) The precision 20 is beyond", True),
    ("SELECT CURRENT_TIMESTAMP(-1) FROM quarn_demo.customers", "42000", "(3097) The precision is below zero", True),
    ("{call nosuch(1)}", "42000", "(4282) The procedure nosuch does not exist", True),
    ("SELECT TOP 50 PERCENT customer_id FROM quarn_demo.customers", "HYC00", "(4192) TOP PERCENT needs", False),
    ("SELECT * FROM quarn_demo.customers WHERE customer_id = {d 'abc'}", "22007", "(3056) Invalid date format",
     True),
    (f"INSERT INTO {KEYSPACE}.t (id, n) VALUES ('abc', 1)", "22018",
     "(3054) The character value cannot be cast", False),
    # Run, not prepared: the value meets the date column only then.
    (f"INSERT INTO {KEYSPACE}.t (id, d) VALUES (9, 5)", "07006",
     "(3023) Conversion from SQL_SMALLINT to SQL_TYPE_DATE", False),
    # The driver's own checks of a write, before anything is sent: the
    # statement's fault, and said to be the driver's check.
    (f"INSERT INTO {KEYSPACE}.t (id, n) VALUES (NULL, 1)", "23000",
     "(101033) A key column cannot be set to NULL (the driver's own check: nothing was sent).", False),
    (f"INSERT INTO {KEYSPACE}.t (id, n) VALUES (DEFAULT, 1)", "42000",
     "(101032) A key column cannot take a default value", False),
    (f"UPDATE {KEYSPACE}.t SET id = 2 WHERE id = 1", "42000",
     "(101034) A key column cannot be updated: the key identifies the row", False),
    (f"CREATE TABLE {KEYSPACE}.u (a int, b int, PRIMARY KEY (a), UNIQUE (b))", "42000",
     "(101063) Cassandra tables have no UNIQUE constraints.", False),
    # A name without its empty catalog part.
    ("SELECT * FROM nosuchks.t", "42S02", "(4276) The table or view nosuchks.t does not exist.", True),
]


def failure_of(cursor, sql, fetch=False):
    """(SQLSTATE, message) of the statement's failure, or None."""
    try:
        cursor.execute(sql)
        if fetch:
            cursor.fetchall()
    except pyodbc.Error as error:
        return error.args[0], error.args[1]
    return None


def isql_records(mode, sql):
    """The diagnostic records isql -3 prints for the statement, in order."""
    result = subprocess.run(["isql", "-3", "-v", "-b", "-k", connection_string(mode)], input=sql + "\n",
                            capture_output=True, text=True, timeout=120)
    return [line for line in (result.stdout + result.stderr).splitlines() if re.match(r"^\[[0-9A-Z]{5}\]", line)]


def block_fetch_records(mode):
    """SQLFetch of a rowset of ten (id, c_date) rows of the fixture, the
    dates bound as SQL_C_TYPE_DATE, through libodbc: the row statuses and
    the (SQLSTATE, text) of each record."""
    odbc = ctypes.CDLL("libodbc.so.2")
    env, dbc, stmt = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
    odbc.SQLAllocHandle(1, None, ctypes.byref(env))
    odbc.SQLSetEnvAttr(env, 200, ctypes.c_void_p(3), 0)
    odbc.SQLAllocHandle(2, env, ctypes.byref(dbc))
    text = connection_string(mode).encode()
    odbc.SQLDriverConnect(dbc, None, text, len(text), None, 0, None, 0)
    odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt))
    statuses, fetched = (ctypes.c_ushort * 10)(), ctypes.c_ulong()
    odbc.SQLSetStmtAttr(stmt, 27, ctypes.c_void_p(10), 0)  # SQL_ATTR_ROW_ARRAY_SIZE
    odbc.SQLSetStmtAttr(stmt, 25, statuses, 0)  # SQL_ATTR_ROW_STATUS_PTR
    odbc.SQLSetStmtAttr(stmt, 26, ctypes.byref(fetched), 0)  # SQL_ATTR_ROWS_FETCHED_PTR
    query = b"SELECT id, c_date FROM quarn_fixture.all_types"
    odbc.SQLExecDirect(stmt, query, len(query))
    ids, id_lengths = (ctypes.c_int * 10)(), (ctypes.c_long * 10)()
    dates, date_lengths = (ctypes.c_byte * 60)(), (ctypes.c_long * 10)()
    odbc.SQLBindCol(stmt, 1, 4, ids, 4, id_lengths)  # SQL_C_LONG
    odbc.SQLBindCol(stmt, 2, 91, dates, 6, date_lengths)  # SQL_C_TYPE_DATE
    odbc.SQLFetch(stmt)
    records = []
    state, native = ctypes.create_string_buffer(6), ctypes.c_int()
    message, length = ctypes.create_string_buffer(1024), ctypes.c_short()
    while odbc.SQLGetDiagRec(3, stmt, len(records) + 1, state, ctypes.byref(native), message, 1024,
                             ctypes.byref(length)) in (0, 1):
        records.append((state.value.decode(), message.value.decode()))
    by_id = {ids[i]: statuses[i] for i in range(fetched.value)}
    odbc.SQLFreeHandle(3, stmt)
    odbc.SQLDisconnect(dbc)
    odbc.SQLFreeHandle(2, dbc)
    odbc.SQLFreeHandle(1, env)
    return by_id, records


def main():
    try:
        setup = pyodbc.connect(connection_string(1), autocommit=True)
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    cql = setup.cursor()
    cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    cql.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}")
    cql.execute(f"CREATE TABLE {KEYSPACE}.t (id int PRIMARY KEY, d date, n int, s text, b blob, l frozen<list<int>>)")
    cql.execute(f"INSERT INTO {KEYSPACE}.t (id, d, n) VALUES (1, '2024-02-29', 7)")
    try:
        connections = {mode: pyodbc.connect(connection_string(mode), autocommit=True) for mode in (0, 2)}
        for sql, state, text, falls_back in REFUSALS:
            for mode, connection in connections.items():
                got = failure_of(connection.cursor(), sql, fetch=True)
                check(got is not None and got[0] == state and text in got[1],
                      f"mode {mode}: {sql}: {got}, wanted {state} {text!r}")
                if got is not None:
                    # One prefix and one number: no message inside another.
                    check(got[1].count("[Quarn]") == 1, f"mode {mode}: {sql}: two prefixes in {got[1]!r}")
            records = isql_records(2, sql)
            check(bool(records) and records[0].startswith(f"[{state}]") and text in records[0],
                  f"isql mode 2: {sql}: the engine's record first: {records}")
            if falls_back:
                check(len(records) == 2 and "[Quarn][Cassandra]" in records[1],
                      f"isql mode 2: {sql}: Cassandra's record second: {records}")
            else:
                check(len(records) == 1, f"isql mode 2: {sql}: one record: {records}")

        mode2 = connections[2].cursor()
        # CQL the engine cannot parse still runs as CQL.
        rows = mode2.execute("SELECT name FROM quarn_demo.customers WHERE token(customer_id) > 0 LIMIT 1").fetchall()
        check(len(rows) == 1, f"valid CQL in mode 2: {rows}")
        # Text that is neither SQL nor CQL: the engine's syntax error first.
        got = failure_of(mode2, "SELECT * FROM quarn_demo.customers WHERE")
        check(got is not None and got[0] == "42000" and "(4009) Syntax error" in got[1],
              f"neither SQL nor CQL: {got}")

        # An integer compared with a date: the class of CAST's refusal of
        # the same pair, when the rows meet the comparison.
        for mode, connection in connections.items():
            got = failure_of(connection.cursor(), f"SELECT id FROM {KEYSPACE}.t WHERE d = 1", fetch=True)
            check(got is not None and got[0] == "07006" and "(3023)" in got[1],
                  f"mode {mode}: a date compared with an integer: {got}")
        # A collection's text with an element that is no number: the value's
        # fault, as a CAST of it would be.
        for mode, connection in connections.items():
            got = failure_of(connection.cursor(), f"INSERT INTO {KEYSPACE}.t (id, l) VALUES (8, '[1, abc]')")
            check(got is not None and got[0] == "22018" and "(3110) Text could not be converted to a number." in got[1],
                  f"mode {mode}: a list element that is no number: {got}")
        # The write that failed left nothing behind.
        left = cql.execute(f"SELECT id FROM {KEYSPACE}.t").fetchall()
        check([tuple(r) for r in left] == [(1,)], f"rows after the refused writes: {left}")

        # CQL takes no parameters: markers outside literals are refused when
        # prepared, naming the setting, in the CQL mode and for the CQL that
        # mode 2 falls back to (after the engine's record); a '?' inside a
        # literal or a comment is text.
        no_parameters = "(101080) The CQL text has 1 parameter markers (?), but CQL runs without parameters"
        for sql, values in [(f"SELECT id FROM {KEYSPACE}.t WHERE id = ?", (1,)),
                            (f"INSERT INTO {KEYSPACE}.t (id, n) VALUES (2, ?)", (5,)),
                            (f"SELECT id FROM {KEYSPACE}.t WHERE id = ?", ())]:
            got = None
            try:
                cql.execute(sql, *values)
            except pyodbc.Error as error:
                got = (error.args[0], error.args[1])
            check(got is not None and got[0] == "42000" and no_parameters in got[1] and "QueryMode=1" in got[1],
                  f"mode 1: {sql} {values}: {got}")
        # In mode 2 the engine's refusal first, then the CQL refusal.
        records = isql_records(2, f"SELECT id FROM {KEYSPACE}.t WHERE token(id) > ?")
        check(len(records) == 2 and "(4243)" in records[0] and records[1].startswith("[42000]")
              and no_parameters in records[1], f"mode 2: CQL with a marker: {records}")
        cql.execute(f"INSERT INTO {KEYSPACE}.t (id, n, s) VALUES (3, 4, 'why? and ''how?''') /* a marker? */")
        rows = cql.execute(f"SELECT id, n, s FROM {KEYSPACE}.t WHERE id = 3 /* ? */").fetchall()
        check([tuple(r) for r in rows] == [(3, 4, "why? and 'how?'")], f"CQL with '?' in literals: {rows}")
        cql.execute(f"DELETE FROM {KEYSPACE}.t WHERE id = 3")
        left = cql.execute(f"SELECT id FROM {KEYSPACE}.t").fetchall()
        check([tuple(r) for r in left] == [(1,)], f"rows after the CQL refusals: {left}")

        # A text or blob parameter bound with a column size shorter than its
        # value: written whole for the variable-length types (the columns
        # bound no length), refused naming the parameter and the size for a
        # fixed-length binding, which pads to its size.
        long_text, long_bytes = "x" * 25, bytes(range(25))
        for mode, connection in connections.items():
            cursor = connection.cursor()
            for sql_type, column, value in [(pyodbc.SQL_VARCHAR, "s", long_text), (pyodbc.SQL_WVARCHAR, "s", long_text),
                                            (pyodbc.SQL_WLONGVARCHAR, "s", long_text),
                                            (pyodbc.SQL_VARBINARY, "b", long_bytes),
                                            (pyodbc.SQL_CHAR, "s", long_text), (pyodbc.SQL_WCHAR, "s", long_text),
                                            (pyodbc.SQL_BINARY, "b", long_bytes)]:
                fixed = sql_type in (pyodbc.SQL_CHAR, pyodbc.SQL_WCHAR, pyodbc.SQL_BINARY)
                cursor.setinputsizes([(pyodbc.SQL_INTEGER, 0, 0), (sql_type, 10, 0)])
                what = f"mode {mode}: a 25-long value bound as SQL type {sql_type} of size 10"
                try:
                    cursor.execute(f"INSERT INTO {KEYSPACE}.t (id, {column}) VALUES (?, ?)", 7, value)
                    got = cql.execute(f"SELECT {column} FROM {KEYSPACE}.t WHERE id = 7").fetchone()
                    check(not fixed and got is not None and got[0] == value, f"{what}: {got}")
                except pyodbc.Error as error:
                    check(fixed and error.args[0] == "22001" and "(1732)" in error.args[1]
                          and "parameter 2 is longer than the column size it is bound with, 10" in error.args[1],
                          f"{what}: {error.args}")
                cql.execute(f"DELETE FROM {KEYSPACE}.t WHERE id = 7")

        # The widest select list, as SQLGetInfo gives it, is the one refused
        # beyond (32,767 items; test_sql_numeric_limits_odbc refuses more).
        for mode in (0, 1, 2):
            connection = pyodbc.connect(connection_string(mode), autocommit=True)
            got = connection.getinfo(pyodbc.SQL_MAX_COLUMNS_IN_SELECT)
            check(got == 32767, f"mode {mode}: SQL_MAX_COLUMNS_IN_SELECT is {got}")
            connection.close()

        # Dates and timestamps beyond the years the driver holds, in every
        # mode: 22008, naming the column; the rest of the row reads.
        beyond = [("all_types", 2, "c_date", "date"), ("all_types", 3, "c_date", "date"),
                  ("dates", 5, "ts", "timestamp")]
        for mode in (0, 1, 2):
            connection = pyodbc.connect(connection_string(mode), autocommit=True)
            for table, row, column, kind in beyond:
                cursor = connection.cursor()
                cursor.execute(f"SELECT id, {column} FROM quarn_fixture.{table} WHERE id = {row}")
                got = None
                try:
                    cursor.fetchall()
                except pyodbc.Error as error:
                    got = (error.args[0], error.args[1])
                wanted = f"The {kind} in column {column} is beyond the years the driver holds"
                check(got is not None and got[0] == "22008" and wanted in got[1],
                      f"mode {mode}: row {row} {column}: {got}")
            connection.close()
            # A rowset read in blocks: the two rows fail (SQL_ROW_ERROR),
            # each with its record, and the others read.
            statuses, records = block_fetch_records(mode)
            check(statuses == {1: 0, 2: 5, 3: 5, 4: 0, 5: 0}, f"mode {mode}: block row statuses {statuses}")
            wanted = ("22008", "The date in column c_date is beyond the years the driver holds")
            check(len(records) == 2 and all(r[0] == wanted[0] and wanted[1] in r[1] for r in records),
                  f"mode {mode}: block records {records}")
        for connection in connections.values():
            connection.close()
    finally:
        cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        setup.close()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
