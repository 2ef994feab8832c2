"""Numeric result types and result widths as an application sees them
through unixODBC, in SQL mode (QueryMode=0) and, for the widths, CQL mode
(QueryMode=1).

Columnar readers size their buffers from SQLDescribeCol and refuse a DECIMAL
wider than the 38 digits SQLGetTypeInfo reports: the sum, product and
quotient of DECIMAL(38,10) columns and a column plus a literal are described
within 38 digits, and their values read whole as text and as SQL_C_NUMERIC
bound through the row descriptor with the described precision and scale
(the way arrow-odbc reads decimals). A value that does not fit its type
fails with 22003. The quotient of a count by a negative integer is DOUBLE.

Through pyodbc in modes 0 and 2, on a table of the test's own with BIGINT
values past 2^53: +, - and * of integers are exact BIGINTs (pyodbc ints),
and so are SUM, the comparisons, joins and ORDER BY built on them and the
values UPDATE and INSERT ... SELECT write; a result past 64 bits fails with
22003. A COUNT beside a signed integer (COALESCE, CASE, UNION, negation) is
a signed BIGINT, so its quotient is a DOUBLE.

A column count is an SQLSMALLINT: a result of more than 32,767 columns is
refused with 42000 when it is prepared (the engine's select list) or when
the node describes it (CQL mode), never counted negative, and a statement of
more than 32,767 parameter markers is refused when it is prepared.
Reads quarn_fixture.all_types (id 1: c_decimal 12345.6789; id 2: a decimal
of 40 digits)."""
import ctypes
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from odbc_columns import SQL_NTS, OdbcError, Statement  # noqa: E402
from sql_modes import SKIP, connection_string, report  # noqa: E402

KEYSPACE = "quarn_exact_integers"
MAX64 = 2**63 - 1

SQL_C_NUMERIC, SQL_DECIMAL, SQL_DOUBLE = 2, 3, 8
SQL_ATTR_APP_ROW_DESC = 10010
SQL_DESC_TYPE, SQL_DESC_PRECISION, SQL_DESC_SCALE, SQL_DESC_DATA_PTR = 1002, 1005, 1006, 1010
SQL_DESC_INDICATOR_PTR, SQL_DESC_OCTET_LENGTH_PTR = 1009, 1004
SQL_IS_SMALLINT, SQL_IS_POINTER = -8, -4
ROW = "FROM quarn_fixture.all_types WHERE id = 1"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


class SqlNumeric(ctypes.Structure):
    _fields_ = [("precision", ctypes.c_ubyte), ("scale", ctypes.c_byte), ("sign", ctypes.c_ubyte),
                ("val", ctypes.c_ubyte * 16)]

    def value(self):
        magnitude = int.from_bytes(bytes(self.val), "little")
        text = str(magnitude).rjust(self.scale + 1, "0")
        digits = f"{text[:-self.scale]}.{text[-self.scale:]}" if self.scale > 0 else text
        return digits if self.sign == 1 else "-" + digits


def failure_state(call):
    try:
        call()
    except OdbcError as error:
        return error.state, str(error)
    return None, ""


def check_decimal_types():
    s = Statement(connection_string(0))
    # (select item, precision, scale, value at id 1)
    items = [("c_decimal + c_decimal", 38, 10, "24691.3578000000"),
             ("c_decimal * c_decimal", 38, 6, "152415787.501905"),
             ("c_decimal + 1", 38, 10, "12346.6789000000"),
             ("c_decimal - 1.5", 38, 10, "12344.1789000000"),
             ("c_decimal / c_decimal", 38, 6, "1.000000"),
             ("c_decimal / 3", 38, 10, "4115.2263000000"),
             ("c_decimal / 7", 38, 10, "1763.6684142857")]  # 1763.66841428571...: rounded, not cut
    s.execute(f"SELECT {', '.join(item for item, _, _, _ in items)} {ROW}")
    described = s.describe()
    for (item, precision, scale, _), (_, facts) in zip(items, described):
        check(facts["described type"] == SQL_DECIMAL, f"{item}: type {facts['described type']}")
        check((facts["column size"], facts["decimal digits"]) == (precision, scale),
              f"{item}: described ({facts['column size']},{facts['decimal digits']}), want ({precision},{scale})")
        check(facts["column size"] <= 38 and facts["precision"] <= 38, f"{item}: wider than 38 digits: {facts}")
    check(s.fetch(), "decimal types: no row")
    for number, (item, _, _, value) in enumerate(items, 1):
        text = s.text(number)
        check(text == value, f"{item} as text: {text!r}, want {value!r}")

    # Bound as SQL_C_NUMERIC with the described precision and scale.
    s.execute(f"SELECT {', '.join(item for item, _, _, _ in items)} {ROW}")
    ard = ctypes.c_void_p()
    s._stmt("SQLGetStmtAttr", s.odbc.SQLGetStmtAttr(s.stmt, SQL_ATTR_APP_ROW_DESC, ctypes.byref(ard), 0, None))
    values = [SqlNumeric() for _ in items]
    indicators = [ctypes.c_long() for _ in items]
    for number, ((_, precision, scale, _), buffer, indicator) in enumerate(zip(items, values, indicators), 1):
        for field, value in ((SQL_DESC_TYPE, SQL_C_NUMERIC), (SQL_DESC_PRECISION, precision),
                             (SQL_DESC_SCALE, scale)):
            s._check("SQLSetDescField", 3, ard, s.odbc.SQLSetDescField(ard, number, field, ctypes.c_void_p(value),
                                                                      SQL_IS_SMALLINT))
        for field, pointer in ((SQL_DESC_DATA_PTR, ctypes.addressof(buffer)),
                               (SQL_DESC_INDICATOR_PTR, ctypes.addressof(indicator)),
                               (SQL_DESC_OCTET_LENGTH_PTR, ctypes.addressof(indicator))):
            s._check("SQLSetDescField", 3, ard, s.odbc.SQLSetDescField(ard, number, field, ctypes.c_void_p(pointer),
                                                                      SQL_IS_POINTER))
    check(s.fetch(), "decimal types as SQL_C_NUMERIC: no row")
    for (item, precision, scale, value), buffer in zip(items, values):
        check((buffer.precision, buffer.scale) == (precision, scale),
              f"{item} as SQL_C_NUMERIC: ({buffer.precision},{buffer.scale})")
        check(buffer.value() == value, f"{item} as SQL_C_NUMERIC: {buffer.value()}, want {value}")
    s.close()

    # 40 digits do not fit DECIMAL(38,10): an overflow, not a wider value.
    s = Statement(connection_string(0))
    s.execute("SELECT c_decimal + 0 FROM quarn_fixture.all_types WHERE id = 2")
    state, message = failure_state(lambda: (s.fetch(), s.text(1)))
    check(state == "22003", f"a sum of 40 digits: {state} {message}")
    s.close()


def check_count_quotient():
    s = Statement(connection_string(0))
    s.execute("SELECT COUNT(DISTINCT 5) / -3, COUNT(*) / -3 FROM quarn_fixture.all_types")
    for (name, facts) in s.describe():
        check(facts["described type"] == SQL_DOUBLE, f"count quotient {name}: type {facts['described type']}")
    check(s.fetch(), "count quotient: no row")
    quotient = s.text(1)
    # The text of a DOUBLE has 15 digits: -0.333333333333333, not -0.333333.
    check(abs(float(quotient) + 1 / 3) < 1e-14, f"COUNT(DISTINCT 5) / -3: {quotient!r}")
    s.close()


def pyodbc_answer(cursor, text):
    """The rows of text, or the SQLSTATE it failed with."""
    try:
        cursor.execute(text)
        return [tuple(row) for row in cursor.fetchall()] if cursor.description else cursor.rowcount
    except pyodbc.Error as error:
        return error.args[0]


def check_exact_integers(mode, cql):
    b, ids = f"{KEYSPACE}.b{mode}", f"{KEYSPACE}.ids{mode}"
    cql.execute(f"CREATE TABLE {b} (k int PRIMARY KEY, big bigint, i int)")
    cql.execute(f"CREATE TABLE {ids} (id bigint PRIMARY KEY, v int)")
    for k, big in ((1, 2**53 + 1), (2, 1700000000000000123), (3, MAX64)):
        cql.execute(f"INSERT INTO {b} (k, big, i) VALUES ({k}, {big}, 2147483647)")
    for key in (1700000000000000123, 1700000000000000124):
        cql.execute(f"INSERT INTO {ids} (id, v) VALUES ({key}, 1)")
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()

    def stored(k):
        cql.execute(f"SELECT big FROM {b} WHERE k = {k}")
        return cql.fetchone()[0]

    # (statement, answer: rows, a row count or an SQLSTATE); in this order,
    # the writes changing what the later reads see.
    cases = [
        (f"SELECT big + 1, big - 1, i * i, big + i FROM {b} WHERE k = 2",
         [(1700000000000000124, 1700000000000000122, 2147483647**2, 1700000000000000123 + 2147483647)]),
        (f"SELECT big - 1, big + 1, big * 1 FROM {b} WHERE k = 1", [(2**53, 2**53 + 2, 2**53 + 1)]),
        (f"SELECT big - 1 FROM {b} WHERE k = 3", [(MAX64 - 1,)]),
        (f"SELECT big + 1 FROM {b} WHERE k = 3", "22003"),
        (f"SELECT i * i * i FROM {b} WHERE k = 1", "22003"),
        (f"SELECT k FROM {b} WHERE big - 1 > 1700000000000000121 ORDER BY k", [(2,), (3,)]),
        (f"SELECT id FROM {ids} WHERE id = 1700000000000000122 + 1", [(1700000000000000123,)]),
        (f"SELECT id FROM {ids} WHERE id + 1 > 1700000000000000124", [(1700000000000000124,)]),
        (f"SELECT a.id, c.id FROM {ids} a JOIN {ids} c ON a.id + 1 = c.id",
         [(1700000000000000123, 1700000000000000124)]),
        (f"SELECT id + 1 FROM {ids} ORDER BY id + 1 DESC", [(1700000000000000125,), (1700000000000000124,)]),
        (f"SELECT id - 1700000000000000000, COUNT(*) FROM {ids} GROUP BY id - 1700000000000000000 ORDER BY 1",
         [(123, 1), (124, 1)]),
        (f"SELECT SUM(big) FROM {b} WHERE k IN (1, 2)", [(1700000000000000123 + 2**53 + 1,)]),
        (f"SELECT SUM(big) FROM {b}", "22003"),
        (f"SELECT MAX(id) - MIN(id), SUM(id) - 3400000000000000000 FROM {ids}", [(1, 247)]),
        (f"UPDATE {b} SET big = big + 1 WHERE k = 3", "22003"),
        (f"UPDATE {b} SET big = big + 1 WHERE k = 2", 1),
        (f"UPDATE {b} SET big = big - 1 WHERE k = 3", 1),
        (f"INSERT INTO {ids} (id, v) SELECT id + 2, v FROM {ids} WHERE id = 1700000000000000124", 1),
        (f"SELECT id FROM {ids} WHERE id > 1700000000000000124", [(1700000000000000126,)]),
    ]
    for text, expected in cases:
        found = pyodbc_answer(cursor, text)
        check(found == expected and not any(type(v) is not int for row in (found if isinstance(found, list) else [])
                                            for v in row),
              f"mode {mode}: {text}: {found!r}, want {expected!r} (ints)")
    check(stored(2) == 1700000000000000124, f"mode {mode}: big + 1 stored {stored(2)}")
    check(stored(3) == MAX64 - 1, f"mode {mode}: big - 1 of 2^63 - 1 stored {stored(3)}")


def check_signed_counts(mode, cql):
    """A COUNT beside or negated like a signed integer is a signed BIGINT:
    its quotient a DOUBLE, its sums exact."""
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    b = f"{KEYSPACE}.b{mode}"
    cases = [
        ("SELECT COALESCE(COUNT(56), COUNT(*)) / 7", 1 / 7),
        ("SELECT COALESCE(-1, COUNT(56)) / 73", -1 / 73),
        ("SELECT COALESCE(CAST(-1 AS BIGINT), COUNT(56)) / 73", -1 / 73),
        ("SELECT CASE WHEN 1 = 1 THEN -1 ELSE COUNT(56) END / 73", -1 / 73),
        ("SELECT COALESCE(-COUNT(*), COUNT(31)) / 76", -1 / 76),
        ("SELECT -COUNT(2)", -1),
        (f"SELECT -COUNT(*) + 9007199254740993 FROM {b}", 2**53 - 2),
        (f"SELECT COALESCE(COUNT(*), -1) * 3074457345618258602 FROM {b}", 9223372036854775806),
    ]
    for text, expected in cases:
        found = pyodbc_answer(cursor, text)
        value = found[0][0] if isinstance(found, list) and found else found
        check(type(value) is type(expected) and value == expected,
              f"mode {mode}: {text}: {value!r}, want {expected!r}")
    found = pyodbc_answer(cursor, f"SELECT COUNT(*) FROM {b} UNION ALL SELECT -5 FROM {b} WHERE k = 1")
    check(isinstance(found, list) and sorted(found) == [(-5,), (3,)] and all(type(v) is int for v, in found),
          f"mode {mode}: a count in a UNION with -5: {found!r}")


def check_exact_arithmetic():
    cql_connection = pyodbc.connect(connection_string(1), autocommit=True)
    cql = cql_connection.cursor()
    cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    cql.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}")
    try:
        for mode in (0, 2):
            check_exact_integers(mode, cql)
            check_signed_counts(mode, cql)
    finally:
        cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cql_connection.close()


def column_count(s):
    count = ctypes.c_short()
    s._stmt("SQLNumResultCols", s.odbc.SQLNumResultCols(s.stmt, ctypes.byref(count)))
    return count.value


def prepare(s, text):
    data = text.encode("utf-16-le") + b"\0\0"
    s._stmt("SQLPrepareW", s.odbc.SQLPrepareW(s.stmt, ctypes.c_char_p(data), SQL_NTS))


def check_widths():
    def select(columns):
        return f"SELECT {', '.join(['id'] * columns)} {ROW}"

    s = Statement(connection_string(0))
    prepare(s, select(32767))
    check(column_count(s) == 32767, f"32,767 columns prepared: {column_count(s)}")
    # Past the 65,534 columns a relation of the engine names as well: the
    # message gives the limit the application meets, never another figure.
    for columns in (32768, 40001, 65534, 65535, 65536):
        s.close()
        s = Statement(connection_string(0))
        state, message = failure_state(lambda: prepare(s, select(columns)))
        check(state == "42000" and "(32767)" in message and "6553" not in message,
              f"{columns} columns prepared: {state} {message}")
    state, message = failure_state(lambda: s.execute(select(32768)))
    check(state == "42000" and "32767" in message, f"32,768 columns run directly: {state} {message}")

    markers = f"SELECT id FROM quarn_fixture.all_types WHERE id IN ({', '.join(['?'] * 32768)})"
    state, message = failure_state(lambda: prepare(s, markers))
    check(state == "42000" and "32767" in message, f"32,768 parameter markers: {state} {message}")
    s.close()

    # CQL mode: the node's result, whatever its width, is refused cleanly
    # (70,000 columns once ended the process).
    s = Statement(connection_string(1))
    s.execute(select(32767))
    check(column_count(s) == 32767, f"CQL mode, 32,767 columns: {column_count(s)}")
    for columns in (32768, 70000):
        state, message = failure_state(lambda: s.execute(select(columns)))
        check(state == "42000" and "32767" in message, f"CQL mode, {columns} columns: {state} {message}")
    s.close()


def main():
    try:
        Statement(connection_string(0)).close()
    except OdbcError as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    check_decimal_types()
    check_count_quotient()
    check_exact_arithmetic()
    check_widths()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
