"""Automatic parameter description through unixODBC against the node, with
the ODBC calls pyodbc does not make (statement attributes, SQLNumParams, the
implementation parameter descriptor): the driver offers it, and a statement
without parameter markers, prepared in CQL mode (1) and in SQL mode (0),
leaves the implementation parameter descriptor empty, also where the
application had described a parameter before, and then runs."""
import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cql_odbc_direct import Direct, OdbcError  # noqa: E402

SQL_ATTR_AUTO_IPD, SQL_ATTR_ENABLE_AUTO_IPD, SQL_ATTR_IMP_PARAM_DESC = 10001, 15, 10013
SQL_DESC_COUNT, SQL_DESC_CONCISE_TYPE, SQL_INTEGER = 1001, 2, 4
SQL_SUCCESS = 0

SQL_HANDLE_DESC = 4
TEXT = "SELECT customer_id FROM quarn_demo.customers"


def connection_string(mode):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={mode}"


def ipd_count(direct, ipd):
    count = ctypes.c_short(-1)
    rc = direct.odbc.SQLGetDescField(ipd, 0, SQL_DESC_COUNT, ctypes.byref(count), 0, None)
    return count.value if rc == SQL_SUCCESS else f"rc {rc}"


def check_mode(mode, failures):
    try:
        direct = Direct(connection_string(mode))
    except OdbcError as error:
        print(f"SKIP: no node ({error})")
        sys.exit(77)
    odbc, stmt = direct.odbc, direct.stmt
    odbc.SQLSetStmtAttr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    odbc.SQLSetDescField.argtypes = [ctypes.c_void_p, ctypes.c_short, ctypes.c_short, ctypes.c_void_p, ctypes.c_int]
    try:
        offered = ctypes.c_uint(7)
        odbc.SQLGetConnectAttr(direct.dbc, SQL_ATTR_AUTO_IPD, ctypes.byref(offered), 0, None)
        if offered.value != 1:
            failures.append(f"mode {mode}: SQL_ATTR_AUTO_IPD is {offered.value}")
        direct._stmt("SQLSetStmtAttr", odbc.SQLSetStmtAttr(stmt, SQL_ATTR_ENABLE_AUTO_IPD, 1, 0))

        ipd = ctypes.c_void_p()
        direct._stmt("SQLGetStmtAttr", odbc.SQLGetStmtAttr(stmt, SQL_ATTR_IMP_PARAM_DESC, ctypes.byref(ipd), 0, None))
        direct._check("SQLSetDescField", SQL_HANDLE_DESC, ipd,
                      odbc.SQLSetDescField(ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER, 0))
        if ipd_count(direct, ipd) != 1:
            failures.append(f"mode {mode}: the application's record is not there before the prepare")

        direct.prepare(TEXT)
        parameters = ctypes.c_short(-1)
        direct._stmt("SQLNumParams", odbc.SQLNumParams(stmt, ctypes.byref(parameters)))
        if parameters.value != 0:
            failures.append(f"mode {mode}: SQLNumParams answers {parameters.value}")
        count = ipd_count(direct, ipd)
        if count != 0:
            failures.append(f"mode {mode}: the implementation parameter descriptor holds {count} records")
        direct.execute()
        rows = direct.fetch_all()
        if not rows:
            failures.append(f"mode {mode}: the prepared statement returned no rows")
    except OdbcError as error:
        failures.append(f"mode {mode}: {error}")
    finally:
        direct.close()


def main():
    failures = []
    for mode in (1, 0):
        check_mode(mode, failures)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("automatic parameter description: parameterless statements prepare and run in both modes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
