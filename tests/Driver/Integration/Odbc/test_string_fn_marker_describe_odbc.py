"""A string function of a parameter marker is described after SQLPrepare no
shorter than what SQLExecute delivers for a value the marker's own
description admits, through unixODBC with the calls PHP's odbc functions
make (SQLDescribeParam, SQLColAttribute after the prepare, SQLBindCol with
the display size): UCASE, LCASE, LEFT, CONCAT and INSERT of a 301-character
text bound as the marker is described, in the SQL query mode (0) and the
default mode (2).  The value read through the bound buffer and through
SQLGetData is the function's value, whole, without NUL bytes.  After
SQLExecute, with the 301 characters bound as a shorter or a longer column
size than the value (SQL_C_CHAR, as C clients do) and as pyodbc binds them
(wide), SQLDescribeCol and SQLColAttribute describe the result no shorter
than what it delivers: a client that sizes its buffers from the
description after the execution reads it whole."""
import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cql_odbc_direct import Direct, OdbcError, SQL_C_CHAR, SQL_NO_DATA  # noqa: E402
from sql_modes import connection_string  # noqa: E402

SQL_DESC_DISPLAY_SIZE, SQL_DESC_LENGTH, SQL_DESC_OCTET_LENGTH = 6, 1003, 1013
SQL_PARAM_INPUT, SQL_VARCHAR = 1, 12
VALUE = "abcdefghij" * 30 + "k"

# (statement, what it answers for VALUE)
CASES = [
    ("SELECT {fn UCASE(?)}", VALUE.upper()),
    ("SELECT {fn LCASE(?)}", VALUE.lower()),
    ("SELECT {fn LEFT(?, 300)}", VALUE[:300]),
    ("SELECT {fn CONCAT(?, 1)}", VALUE + "1"),
    ("SELECT {fn INSERT(?, 1, 1, 'X')}", "X" + VALUE[1:]),
]


def attribute(direct, field):
    value = ctypes.c_long(-1)
    direct._stmt("SQLColAttribute", direct.odbc.SQLColAttribute(direct.stmt, 1, field, None, 0, None,
                                                                ctypes.byref(value)))
    return value.value


def check(direct, sql, expected, where, failures):
    odbc, stmt = direct.odbc, direct.stmt
    direct.prepare(sql)
    described = {name: attribute(direct, field) for name, field in
                 (("length", SQL_DESC_LENGTH), ("octet length", SQL_DESC_OCTET_LENGTH),
                  ("display size", SQL_DESC_DISPLAY_SIZE))}
    sql_type, size, digits, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
    direct._stmt("SQLDescribeParam", odbc.SQLDescribeParam(stmt, 1, ctypes.byref(sql_type), ctypes.byref(size),
                                                           ctypes.byref(digits), ctypes.byref(nullable)))
    if size.value < len(VALUE):
        failures.append(f"{where}: the marker is described {size.value} long")
    for name, value in described.items():
        if value < len(expected):
            failures.append(f"{where}: after SQLPrepare the {name} is {value}, the value has {len(expected)}")
    # As PHP binds: the value as text of the described type and size, the
    # result column into a buffer of the prepare-time display size.
    value = ctypes.create_string_buffer(VALUE.encode())
    value_length = ctypes.c_long(len(VALUE))
    odbc.SQLBindParameter.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_short,
                                      ctypes.c_short, ctypes.c_ulong, ctypes.c_short, ctypes.c_void_p,
                                      ctypes.c_long, ctypes.c_void_p]
    direct._stmt("SQLBindParameter", odbc.SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, sql_type.value,
                                                           size.value, digits.value, value, len(VALUE) + 1,
                                                           ctypes.byref(value_length)))
    bound_size = max(described["display size"], 0) + 1
    bound = ctypes.create_string_buffer(bound_size)
    bound_length = ctypes.c_long()
    direct._stmt("SQLBindCol", odbc.SQLBindCol(stmt, 1, SQL_C_CHAR, bound, bound_size, ctypes.byref(bound_length)))
    direct.execute()
    if direct._stmt("SQLFetch", odbc.SQLFetch(stmt)) == SQL_NO_DATA:
        failures.append(f"{where}: no row")
        return
    read = bound.raw[:max(0, min(bound_length.value, bound_size - 1))].decode(errors="replace")
    if bound_length.value != len(expected) or read != expected:
        failures.append(f"{where}: the bound buffer holds {bound_length.value} bytes {read[250:310]!r}")
    whole = ctypes.create_string_buffer(8192)
    whole_length = ctypes.c_long()
    direct._stmt("SQLGetData", odbc.SQLGetData(stmt, 1, SQL_C_CHAR, whole, 8192, ctypes.byref(whole_length)))
    if whole.value.decode() != expected:
        failures.append(f"{where}: SQLGetData gives {whole_length.value} bytes")
    direct._stmt("SQLFreeStmt", odbc.SQLFreeStmt(stmt, 2))  # SQL_UNBIND
    direct._stmt("SQLFreeStmt", odbc.SQLFreeStmt(stmt, 3))  # SQL_RESET_PARAMS
    direct.close_cursor()


def described_now(direct):
    """The column size SQLDescribeCol gives the first column now, and the
    lengths SQLColAttribute gives."""
    odbc, stmt = direct.odbc, direct.stmt
    name, name_length = ctypes.create_string_buffer(128), ctypes.c_short()
    sql_type, size, digits, nullable = ctypes.c_short(), ctypes.c_ulong(), ctypes.c_short(), ctypes.c_short()
    direct._stmt("SQLDescribeCol", odbc.SQLDescribeCol(stmt, 1, name, 128, ctypes.byref(name_length),
                                                       ctypes.byref(sql_type), ctypes.byref(size),
                                                       ctypes.byref(digits), ctypes.byref(nullable)))
    described = {"column size": size.value}
    for field_name, field in (("length", SQL_DESC_LENGTH), ("display size", SQL_DESC_DISPLAY_SIZE)):
        described[field_name] = attribute(direct, field)
    return described


def check_after_execution(direct, sql, expected, column_size, where, failures):
    """The value bound as SQL_C_CHAR text of the given column size, run, and
    the result described after the execution."""
    odbc, stmt = direct.odbc, direct.stmt
    direct.prepare(sql)
    value = ctypes.create_string_buffer(VALUE.encode())
    value_length = ctypes.c_long(len(VALUE))
    odbc.SQLBindParameter.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_short,
                                      ctypes.c_short, ctypes.c_ulong, ctypes.c_short, ctypes.c_void_p,
                                      ctypes.c_long, ctypes.c_void_p]
    direct._stmt("SQLBindParameter", odbc.SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                                           column_size, 0, value, len(VALUE) + 1,
                                                           ctypes.byref(value_length)))
    direct.execute()
    for name, size in described_now(direct).items():
        if size < len(expected):
            failures.append(f"{where}: after SQLExecute the {name} is {size}, the value has {len(expected)}")
    if direct._stmt("SQLFetch", odbc.SQLFetch(stmt)) == SQL_NO_DATA:
        failures.append(f"{where}: no row")
    else:
        whole = ctypes.create_string_buffer(8192)
        whole_length = ctypes.c_long()
        direct._stmt("SQLGetData", odbc.SQLGetData(stmt, 1, SQL_C_CHAR, whole, 8192, ctypes.byref(whole_length)))
        if whole.value.decode() != expected:
            failures.append(f"{where}: SQLGetData gives {whole_length.value} bytes")
    direct._stmt("SQLFreeStmt", odbc.SQLFreeStmt(stmt, 3))  # SQL_RESET_PARAMS
    direct.close_cursor()


def check_pyodbc(mode, failures):
    """As pyodbc binds a str (wide) and reads cursor.description after the
    execution."""
    import pyodbc

    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    try:
        cursor = connection.cursor()
        for sql, expected in CASES:
            cursor.execute(sql, VALUE)
            size = cursor.description[0][3]
            row = cursor.fetchone()
            if size < len(expected) or row[0] != expected:
                failures.append(f"mode {mode}: pyodbc {sql}: described {size} after the execution, "
                                f"delivered {len(row[0])}")
    finally:
        connection.close()


def main():
    failures = []
    for mode in (0, 2):
        try:
            direct = Direct(connection_string(mode))
        except OdbcError as error:
            print(f"SKIP: no node ({error})")
            return 77
        try:
            for sql, expected in CASES:
                try:
                    check(direct, sql, expected, f"mode {mode}: {sql}", failures)
                except OdbcError as error:
                    failures.append(f"mode {mode}: {sql}: {error}")
                    direct.close_cursor()
                for column_size in (10, 255, len(VALUE)):
                    where = f"mode {mode}: {sql} bound {column_size} long"
                    try:
                        check_after_execution(direct, sql, expected, column_size, where, failures)
                    except OdbcError as error:
                        failures.append(f"{where}: {error}")
                        direct.close_cursor()
        finally:
            direct.close()
        check_pyodbc(mode, failures)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"{len(CASES) * 2} statements described and read whole")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
