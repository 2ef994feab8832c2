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
(23000, 42000), tagged [Driver], and say that nothing was sent, or after an
array's earlier sets which sets were; a unary minus over a type without a
negative is 42000 (also for a parameter bound as text); the node's refusals
of a schema statement are 42000 or, for a missing table, 42S02 (a table
named {mixed} among them); a name shows no empty part;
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
    # statement's fault, said to be the driver's check and tagged as the
    # driver's, not the node's ([Cassandra]).
    (f"INSERT INTO {KEYSPACE}.t (id, n) VALUES (NULL, 1)", "23000",
     "[Driver] (101033) A key column cannot be set to NULL (the driver's own check: nothing was sent).", False),
    (f"INSERT INTO {KEYSPACE}.t (id, n) VALUES (DEFAULT, 1)", "42000",
     "[Driver] (101032) A key column cannot take a default value", False),
    (f"UPDATE {KEYSPACE}.t SET id = 2 WHERE id = 1", "42000",
     "[Driver] (101034) A key column cannot be updated: the key identifies the row", False),
    (f"CREATE TABLE {KEYSPACE}.u (a int, b int, PRIMARY KEY (a), UNIQUE (b))", "42000",
     "[Driver] (101063) Cassandra tables have no UNIQUE constraints.", False),
    # One primary key: a second is the engine's refusal, which Cassandra
    # shares; NOT NULL outside the key is the driver's, as UNIQUE is.
    (f"CREATE TABLE {KEYSPACE}.pk2 (k int PRIMARY KEY, j int PRIMARY KEY)", "42000",
     "[SQLEngine] (4374) The CREATE TABLE statement declares a second primary key, PRIMARY KEY (j), after "
     "PRIMARY KEY (k)", True),
    (f"CREATE TABLE {KEYSPACE}.nn (k int PRIMARY KEY, v int NOT NULL)", "42000",
     "[Driver] (101060) The column v is declared NOT NULL outside the primary key", False),
    # Text of more digits than the engine holds is refused as its literal.
    ("SELECT {fn ABS('" + "7" * 135 + "')}", "22003", "(4040) The numeric value " + "7" * 135, True),
    # The counter forms the driver refuses (their words are the counter
    # writes' own; here their state and tag).
    (f"INSERT INTO {KEYSPACE}.ctr (k, c) VALUES (1, 5)", "42000", "[Driver] (101057) The column c is a counter", False),
    (f"UPDATE {KEYSPACE}.ctr SET c = 5 WHERE k = 1", "42000", "[Driver] (101056) The column c is a counter", False),
    (f"UPDATE {KEYSPACE}.ctr SET c = c + NULL WHERE k = 1", "23000",
     "[Driver] (101058) The change to the counter column c is NULL", False),
    # A unary minus over a type without a negative, written into the CQL of
    # a key comparison: the statement's fault (42000), as the engine's
    # refusal of the same operand elsewhere is.
    (f"SELECT id FROM {KEYSPACE}.t WHERE id = -'abc'", "42000",
     "[Driver] (101068) A value of type SQL_WCHAR cannot be negated: a unary minus takes a number, a date or a "
     "timestamp.", False),
    (f"SELECT id FROM {KEYSPACE}.t WHERE id IN (-'7', 2)", "42000", "(101068) A value of type SQL_WCHAR", False),
    ("SELECT -name FROM quarn_demo.customers", "42000",
     "[SQLEngine] (4244) Type SQL_VARCHAR cannot be an operand of arithmetic.", False),
    # A name Cassandra refuses in a definition (its "configuration error"
    # is its refusal of the definition, no setting of the driver's): the
    # statement's fault; the same name read is a table that does not exist.
    (f'CREATE TABLE {KEYSPACE}."{{mixed}}" (k int, PRIMARY KEY (k))', "42000",
     "[Cassandra] (101003) The query failed to execute (Configuration error): "
     f"{KEYSPACE}.{{mixed}}: Table name must not be empty", False),
    (f'SELECT * FROM {KEYSPACE}."{{mixed}}"', "42S02", f"(4276) The table or view {KEYSPACE}.{{mixed}} does not exist.",
     True),
    (f'DROP TABLE {KEYSPACE}."{{mixed}}"', "42S02", "(4276) The table or view {mixed} does not exist.", False),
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
    cql.execute(f"CREATE TABLE {KEYSPACE}.ctr (k int PRIMARY KEY, c counter)")
    cql.execute(f"UPDATE {KEYSPACE}.ctr SET c = c + 1 WHERE k = 1")
    cql.execute(f"CREATE TABLE {KEYSPACE}.arr (k int PRIMARY KEY, v int)")
    cql.execute(f"CREATE TABLE {KEYSPACE}.mins (k int PRIMARY KEY, ti tinyint, i int)")
    cql.execute(f"INSERT INTO {KEYSPACE}.mins (k, ti, i) VALUES (1, -128, -2147483648)")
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

        # A marker negated in a key comparison takes the type it is bound
        # with: a string is refused as the literal is, a number runs.
        for mode, connection in connections.items():
            cursor = connection.cursor()
            got = None
            try:
                cursor.execute(f"SELECT id FROM {KEYSPACE}.t WHERE id = -?", "5").fetchall()
            except pyodbc.Error as error:
                got = (error.args[0], error.args[1])
            check(got is not None and got[0] == "42000" and "[Driver] (101068) A value of type SQL_WVARCHAR" in got[1],
                  f"mode {mode}: -? bound as a string: {got}")
            rows = cursor.execute(f"SELECT id FROM {KEYSPACE}.t WHERE id = -?", -1).fetchall()
            check([tuple(r) for r in rows] == [(1,)], f"mode {mode}: -? bound as -1: {rows}")
            # A unary minus keeps a signed column's type: the smallest value
            # has no negative there, while 0 - x is a BIGINT.
            got = failure_of(cursor, f"SELECT -ti FROM {KEYSPACE}.mins WHERE k = 1", fetch=True)
            check(got is not None and got[0] == "22003" and "(4210)" in got[1], f"mode {mode}: -ti of -128: {got}")
            got = failure_of(cursor, f"SELECT -i FROM {KEYSPACE}.mins WHERE k = 1", fetch=True)
            check(got is not None and got[0] == "22003" and "(4210)" in got[1], f"mode {mode}: -i of -2^31: {got}")
            rows = cursor.execute(f"SELECT 0 - ti, 0 - i FROM {KEYSPACE}.mins WHERE k = 1").fetchall()
            check([tuple(r) for r in rows] == [(128, 2147483648)], f"mode {mode}: 0 - ti, 0 - i: {rows}")

        # The node's refusals of schema statements in CQL: a table or
        # keyspace that is not there (the words of the node since 4.0) is
        # 42S02, a definition it refuses 42000.
        for sql, state, text in [(f"DROP TABLE {KEYSPACE}.nosuch", "42S02", f"Table '{KEYSPACE}.nosuch' doesn't exist"),
                                 (f"ALTER TABLE {KEYSPACE}.nosuch ADD x int", "42S02", "doesn't exist"),
                                 ("DROP KEYSPACE quarn_mode2_errors_nosuch", "42S02", "doesn't exist"),
                                 (f'CREATE TABLE {KEYSPACE}."{{mixed}}" (k int PRIMARY KEY)', "42000",
                                  "(Configuration error)"),
                                 ("CREATE KEYSPACE quarn_mode2_errors_bad WITH replication = {'class': 'NoSuchClass'}",
                                  "42000", "Unable to find replication strategy class")]:
            got = failure_of(cql, sql)
            check(got is not None and got[0] == state and "[Cassandra] (101003)" in got[1] and text in got[1],
                  f"mode 1: {sql}: {got}, wanted {state} {text!r}")

        # A NULL key after an array's earlier sets: the text says which sets
        # were sent, and they are on the node; as the first set, nothing.
        for mode, connection in connections.items():
            cql.execute(f"TRUNCATE {KEYSPACE}.arr")
            cursor = connection.cursor()
            cursor.fast_executemany = True
            rows = [(i, i) for i in range(1, 5001)] + [(None, 5001), (5002, 5002)]
            got = None
            try:
                cursor.executemany(f"INSERT INTO {KEYSPACE}.arr (k, v) VALUES (?, ?)", rows)
            except pyodbc.Error as error:
                got = (error.args[0], error.args[1])
            wanted = ("[Driver] (101033) A key column cannot be set to NULL (the driver's own check): the 5000 rows "
                      "before this one were sent, this row and the rows after it were not; of an array of one-row "
                      "parameter sets, sets 1 to 5000 were sent, set 5001 and the sets after it were not.")
            check(got is not None and got[0] == "23000" and wanted in got[1], f"mode {mode}: NULL key in set 5001: {got}")
            stored = sorted(r[0] for r in cql.execute(f"SELECT k FROM {KEYSPACE}.arr").fetchall())
            check(stored == list(range(1, 5001)), f"mode {mode}: NULL key in set 5001: {len(stored)} rows stored, "
                                                  f"{stored[-3:]} last")
            cql.execute(f"TRUNCATE {KEYSPACE}.arr")
            got = None
            try:
                cursor.executemany(f"INSERT INTO {KEYSPACE}.arr (k, v) VALUES (?, ?)", [(None, 1), (2, 2)])
            except pyodbc.Error as error:
                got = (error.args[0], error.args[1])
            check(got is not None and got[0] == "23000" and "(the driver's own check: nothing was sent)." in got[1],
                  f"mode {mode}: NULL key in set 1: {got}")
            stored = cql.execute(f"SELECT k FROM {KEYSPACE}.arr").fetchall()
            check(not stored, f"mode {mode}: NULL key in set 1: {stored} stored")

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
        # fault, as a CAST of it would be, named with its place.
        for mode, connection in connections.items():
            got = failure_of(connection.cursor(), f"INSERT INTO {KEYSPACE}.t (id, l) VALUES (8, '[1, abc]')")
            check(got is not None and got[0] == "22018" and "(101160)" in got[1] and "at character 5" in got[1],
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
