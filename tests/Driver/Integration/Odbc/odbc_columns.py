"""A statement handle through unixODBC's libodbc for the type tests: what
SQLDescribeCol and SQLColAttribute say of each result column, every value as
the text SQL_C_WCHAR gives, and one value read with SQLGetData in pieces of a
chosen size (pyodbc reads whole values and hides the column attributes)."""
import ctypes

from cql_odbc_direct import (  # noqa: F401 (OdbcError is part of what the tests import from here)
    SQL_C_CHAR, SQL_HANDLE_STMT, SQL_NO_DATA, SQL_NTS, SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, Direct, OdbcError)

SQL_C_WCHAR, SQL_C_BINARY = -8, -2
SQL_NULL_DATA, SQL_NO_TOTAL = -1, -4

# SQLColAttribute fields, numeric ones and the texts
NUMERIC_FIELDS = {
    "concise type": 2, "verbose type": 1002, "length": 1003, "octet length": 1013, "precision": 1005,
    "scale": 1006, "nullable": 1008, "unsigned": 8, "display size": 6, "radix": 32, "fixed prec scale": 9,
    "searchable": 13, "case sensitive": 12,
}
TEXT_FIELDS = {"type name": 14, "local type name": 29}


class Statement(Direct):
    """One connection with one statement handle; a failing call raises
    OdbcError with the first diagnostic record."""

    def execute(self, text):
        self.odbc.SQLFreeStmt(self.stmt, 0)  # SQL_CLOSE
        # SQLWCHAR is UTF-16 under unixODBC, unlike ctypes' wchar_t
        data = text.encode("utf-16-le") + b"\0\0"
        self._stmt("SQLExecDirectW", self.odbc.SQLExecDirectW(self.stmt, ctypes.c_char_p(data), SQL_NTS))

    def describe(self):
        """Per result column: its name and a dictionary of what SQLDescribeCol
        and SQLColAttribute report."""
        count = ctypes.c_short()
        self._stmt("SQLNumResultCols", self.odbc.SQLNumResultCols(self.stmt, ctypes.byref(count)))
        columns = []
        for number in range(1, count.value + 1):
            name = ctypes.create_string_buffer(512)
            name_length, sql_type, digits, nullable = ctypes.c_short(), ctypes.c_short(), ctypes.c_short(), ctypes.c_short()
            size = ctypes.c_ulong()
            self._stmt("SQLDescribeCol", self.odbc.SQLDescribeCol(
                self.stmt, number, name, 512, ctypes.byref(name_length), ctypes.byref(sql_type), ctypes.byref(size),
                ctypes.byref(digits), ctypes.byref(nullable)))
            facts = {"described type": sql_type.value, "column size": size.value, "decimal digits": digits.value,
                     "described nullable": nullable.value}
            for field, code in NUMERIC_FIELDS.items():
                number_out = ctypes.c_long()
                self._stmt("SQLColAttribute", self.odbc.SQLColAttribute(
                    self.stmt, number, code, None, 0, None, ctypes.byref(number_out)))
                facts[field] = number_out.value
            for field, code in TEXT_FIELDS.items():
                text = ctypes.create_string_buffer(256)
                text_length = ctypes.c_short()
                self._stmt("SQLColAttribute", self.odbc.SQLColAttribute(
                    self.stmt, number, code, text, 256, ctypes.byref(text_length), None))
                facts[field] = text.value.decode()
            columns.append((name.value.decode(errors="replace"), facts))
        return columns

    def names(self):
        """Per result column: its catalog, schema, table, base table, base
        column name and label as SQLColAttribute reports them."""
        count = ctypes.c_short()
        self._stmt("SQLNumResultCols", self.odbc.SQLNumResultCols(self.stmt, ctypes.byref(count)))
        columns = []
        for number in range(1, count.value + 1):
            names = []
            for code in (17, 16, 15, 23, 22, 18):  # SQL_DESC_CATALOG_NAME ... SQL_DESC_LABEL
                text = ctypes.create_string_buffer(256)
                text_length = ctypes.c_short()
                self._stmt("SQLColAttribute", self.odbc.SQLColAttribute(
                    self.stmt, number, code, text, 256, ctypes.byref(text_length), None))
                names.append(text.value.decode())
            columns.append(tuple(names))
        return columns

    def fetch(self):
        return self._stmt("SQLFetch", self.odbc.SQLFetch(self.stmt)) != SQL_NO_DATA

    def text(self, column):
        """The value of a column of the current row as SQL_C_WCHAR text,
        None for NULL, read whole in pieces of a large buffer."""
        return self.pieces(column, SQL_C_WCHAR, 1 << 16)[0]

    def pieces(self, column, c_type, piece):
        """Reads one value with SQLGetData into a buffer of `piece` bytes
        until SQL_NO_DATA; answers (value, the length indicators seen).
        Character pieces lose their terminator (the values read this way hold
        no NUL); the value is str for SQL_C_WCHAR, bytes otherwise."""
        buffer = ctypes.create_string_buffer(piece)
        indicator = ctypes.c_long()
        unit = {SQL_C_WCHAR: 2, SQL_C_CHAR: 1}.get(c_type, 0)
        parts, indicators = [], []
        while True:
            rc = self._stmt("SQLGetData", self.odbc.SQLGetData(self.stmt, column, c_type, buffer, piece,
                                                               ctypes.byref(indicator)))
            if rc == SQL_NO_DATA:
                break
            indicators.append(indicator.value)
            if indicator.value == SQL_NULL_DATA:
                return None, indicators
            raw = bytes(buffer)
            if unit:
                # a character piece ends at its terminator (a narrow piece
                # may leave room unused rather than split a character)
                end = next(i for i in range(0, piece - unit + 1, unit) if raw[i:i + unit] == b"\0" * unit)
                parts.append(raw[:end])
            else:
                got = piece if indicator.value == SQL_NO_TOTAL or indicator.value > piece else indicator.value
                parts.append(raw[:got])
            if rc == SQL_SUCCESS:
                break
        data = b"".join(parts)
        if c_type == SQL_C_WCHAR:
            return data.decode("utf-16-le", errors="surrogatepass"), indicators
        return data, indicators

    def value(self, column, c_type, size=128):
        """One SQLGetData call for a column of the current row in a C type:
        (None or the SQLSTATE of a warning, the length indicator, the bytes
        written), or ("error", its SQLSTATE) when the call fails."""
        buffer = ctypes.create_string_buffer(size)
        indicator = ctypes.c_long()
        rc = self.odbc.SQLGetData(self.stmt, column, c_type, buffer, size, ctypes.byref(indicator))
        if rc not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            try:
                self._stmt("SQLGetData", rc)
            except OdbcError as error:
                return ("error", error.state)
        warning = None
        if rc == SQL_SUCCESS_WITH_INFO:
            state = ctypes.create_string_buffer(6)
            native = ctypes.c_int()
            length = ctypes.c_short()
            self.odbc.SQLGetDiagRec(SQL_HANDLE_STMT, self.stmt, 1, state, ctypes.byref(native), None, 0,
                                    ctypes.byref(length))
            warning = state.value.decode()
        got = indicator.value
        return (warning, got, bytes(buffer)[:min(got, size)] if got >= 0 else None)

    def rows(self):
        """Every remaining row as a tuple of texts."""
        count = ctypes.c_short()
        self.odbc.SQLNumResultCols(self.stmt, ctypes.byref(count))
        out = []
        while self.fetch():
            out.append(tuple(self.text(c) for c in range(1, count.value + 1)))
        return out
