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

A column count is an SQLSMALLINT: a result of more than 32,767 columns is
refused with 42000 when it is prepared (the engine's select list) or when
the node describes it (CQL mode), never counted negative, and a statement of
more than 32,767 parameter markers is refused when it is prepared.
Reads quarn_fixture.all_types (id 1: c_decimal 12345.6789; id 2: a decimal
of 40 digits)."""
import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from odbc_columns import SQL_NTS, OdbcError, Statement  # noqa: E402
from sql_modes import SKIP, connection_string, report  # noqa: E402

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
    check_widths()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
