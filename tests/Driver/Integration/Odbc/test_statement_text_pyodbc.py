"""The statement text as the application wrote it, through unixODBC in
QueryMode=0, 1 and 2, by the wide entry (pyodbc) and the ANSI entry (UTF-8 by
ctypes): literals with characters outside the basic plane, a combining
accent, doubled quotes and a text past 64 KiB are written by INSERT and read
back whole; in SQL mode they come back from a SELECT's literal, an escape
clause and beside a parameter marker; a syntax error quotes the text with its
characters; CQL that the SQL engine refuses in mode 2 reaches the node as
written; ANSI text that is not UTF-8 is refused (22018), and a NUL in a literal is
refused by the SQL engine and reaches the node in CQL."""
import ctypes
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cql_odbc_direct import SQL_HANDLE_STMT, Direct, OdbcError  # noqa: E402
from sql_modes import SKIP, connection_string  # noqa: E402

KEYSPACE = "quarn_stmt_text_it"
LONG = "".join(("a\u00e9\u65e5\U0001F600'")[i % 5] for i in range(30000)) + "e\u0301"
VALUES = [
    "\U0001F600 \U00010348 \U0010FFFD",
    "e\u0301 \u1100\u1161 a\u0308\u0301",
    "it's \"quoted\" ''twice''",
    LONG,
]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def literal(text):
    return "'" + text.replace("'", "''") + "'"


def shown(value):
    return f"<{len(value)} chars>" if isinstance(value, str) and len(value) > 40 else repr(value)


def stored(reader):
    return dict(reader.execute(f"SELECT id, v FROM {KEYSPACE}.t").fetchall())


def write_and_read(reader):
    """Each mode and entry writes every value under its own key."""
    expected = {}
    key = 0
    for mode in (0, 1, 2):
        wide = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
        ansi = Direct(connection_string(mode))
        for entry in ("wide", "ansi"):
            for value in VALUES:
                key += 1
                text = f"INSERT INTO {KEYSPACE}.t (id, v) VALUES ({key}, {literal(value)})"
                try:
                    if entry == "wide":
                        wide.execute(text)
                    else:
                        ansi.exec_direct(text)
                    expected[key] = value
                except (pyodbc.Error, OdbcError) as error:
                    failures.append(f"mode {mode} {entry} insert of {shown(value)}: {error}")
        # Mode 2 sends what the SQL engine refuses to the node, unchanged.
        key += 1
        try:
            wide.execute(f"INSERT INTO {KEYSPACE}.t (id, v) VALUES ({key}, {literal(VALUES[0])}) USING TTL 86400")
            check(mode != 0, "mode 0 accepted USING TTL")
            expected[key] = VALUES[0]
        except pyodbc.Error:
            check(mode == 0, f"mode {mode} refused USING TTL")
        ansi.close()
        wide.connection.close()
    rows = stored(reader)
    for k, value in expected.items():
        check(rows.get(k) == value, f"row {k}: {shown(rows.get(k))}, not {shown(value)}")


def sql_mode_reads(mode):
    wide = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    ansi = Direct(connection_string(mode))
    for value in VALUES:
        text = f"SELECT {literal(value)} FROM {KEYSPACE}.t WHERE id = 1"
        row = wide.execute(text).fetchone()
        check(row is not None and row[0] == value, f"mode {mode} wide SELECT literal {shown(value)}: {row}")
        if len(value.encode()) < 4000:
            # The ANSI reader's buffer is 4096 bytes.
            ansi.exec_direct(text)
            rows = ansi.fetch_all()
            check(rows == [(value,)], f"mode {mode} ansi SELECT literal {shown(value)}: {rows}")
            ansi.close_cursor()
    row = wide.execute(f"SELECT {{fn UCASE('\u00e9\U0001F600e\u0301')}}, ? FROM {KEYSPACE}.t WHERE id = 1",
                       "\U00010348").fetchone()
    check(tuple(row) == ("\u00c9\U0001F600E\u0301", "\U00010348"), f"mode {mode} escape and marker: {row}")
    try:
        wide.execute("SELECT '\U0001F600' FROM FROM t")
        failures.append(f"mode {mode}: a syntax error ran")
    except pyodbc.Error as error:
        if mode == 0:
            check("SELECT '\U0001F600' FROM FROM<<< ??? >>> t" in str(error),
                  f"mode 0 syntax error quotes the text: {error}")
    ansi.close()
    wide.connection.close()


def exec_ansi_bytes(ansi, text):
    """SQLExecDirect of the bytes with their length; the SQLSTATE, or None."""
    rc = ansi.odbc.SQLExecDirect(ansi.stmt, text, len(text))
    try:
        ansi._check("SQLExecDirect", SQL_HANDLE_STMT, ansi.stmt, rc)
        return None
    except OdbcError as error:
        return error.state
    finally:
        ansi.close_cursor()


def ansi_bytes(reader):
    """Bytes that are not UTF-8 in every mode; a NUL inside a literal."""
    for mode in (0, 1, 2):
        ansi = Direct(connection_string(mode))
        for name, text in (
            ("not UTF-8", f"INSERT INTO {KEYSPACE}.t (id, v) VALUES (900, 'a\xff')".encode("latin-1")),
            ("a surrogate", f"INSERT INTO {KEYSPACE}.t (id, v) VALUES (901, 'a".encode() + b"\xed\xa0\x80')"),
        ):
            state = exec_ansi_bytes(ansi, text)
            check(state == "22018", f"mode {mode} {name}: {state}")
        state = exec_ansi_bytes(ansi, f"INSERT INTO {KEYSPACE}.t (id, v) VALUES ({910 + mode}, 'a\0b')".encode())
        check((state is not None) == (mode == 0), f"mode {mode} a NUL: {state}")
        ansi.close()
    rows = stored(reader)
    check(900 not in rows and 901 not in rows, "a refused text wrote")
    check(910 not in rows and rows.get(911) == "a\0b" and rows.get(912) == "a\0b",
          f"a NUL: {[shown(rows.get(k)) for k in (910, 911, 912)]}")


def main():
    try:
        reader = pyodbc.connect(connection_string(1), autocommit=True).cursor()
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    reader.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    reader.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', "
                   "'replication_factor': 1}")
    reader.execute(f"CREATE TABLE {KEYSPACE}.t (id int PRIMARY KEY, v text)")
    try:
        write_and_read(reader)
        for mode in (0, 2):
            sql_mode_reads(mode)
        ansi_bytes(reader)
    finally:
        reader.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
