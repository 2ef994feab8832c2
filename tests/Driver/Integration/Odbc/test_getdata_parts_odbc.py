"""Long values read with SQLGetData in parts through libodbc, in query modes
0, 1 and 2: a 100,000-character text (ASCII, and one of two- and three-byte
UTF-8 characters) and a 100,000-byte blob, into SQL_C_CHAR, SQL_C_WCHAR and
SQL_C_BINARY buffers of 100 bytes.  Every part's length indicator is the
length of what remains of the value from that part on, in the buffer's
units (never SQL_NO_TOTAL: the driver holds the whole value), as is the
length a read into a buffer of no bytes gives, and the parts put together
are the value.  From a CQL table and, in the SQL modes, from
the engine's sort.

The table lives in a keyspace of the test's own, made and dropped here."""
import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from odbc_columns import SQL_C_BINARY, SQL_C_CHAR, SQL_C_WCHAR, SQL_NO_TOTAL, Statement  # noqa: E402
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402

KEYSPACE = "quarn_getdata_parts"
PIECE = 100
ASCII = "".join(chr(ord("a") + i % 26) for i in range(100000))
WIDE = "é€" * 50000
BLOB = bytes(i % 251 for i in range(100000))
UNITS = {SQL_C_CHAR: 1, SQL_C_WCHAR: 2, SQL_C_BINARY: 1}


def encoded(value, c_type):
    if c_type == SQL_C_BINARY:
        return value
    return value.encode("utf-16-le" if c_type == SQL_C_WCHAR else "utf-8")


def check(statement, query, column, value, c_type, what, failures):
    statement.execute(query)
    statement.fetch()
    whole = encoded(value, c_type)
    # A buffer of no bytes asks for the length alone, and reads nothing.
    probed, spare = ctypes.c_long(), ctypes.create_string_buffer(8)
    statement.odbc.SQLGetData(statement.stmt, column, c_type, spare, 0, ctypes.byref(probed))
    if probed.value != len(whole):
        failures.append(f"{what}: a zero-length read says {probed.value}, not {len(whole)}")
    got, indicators = statement.pieces(column, c_type, PIECE)
    # pieces() decodes wide text; narrow text and bytes come as they are.
    data = encoded(got, c_type) if isinstance(got, str) else got
    if data != whole:
        failures.append(f"{what}: the parts make {len(data)} bytes, not the {len(whole)} of the value")
        return
    if SQL_NO_TOTAL in indicators:
        failures.append(f"{what}: SQL_NO_TOTAL in part {indicators.index(SQL_NO_TOTAL) + 1} of {len(indicators)}")
        return
    # Each indicator is the rest from its part on: the first the whole
    # length, each next one less what the part before it delivered.
    if indicators[0] != len(whole):
        failures.append(f"{what}: the first part says {indicators[0]}, not {len(whole)}")
    delivered = [indicators[i] - indicators[i + 1] for i in range(len(indicators) - 1)]
    room = PIECE - (0 if c_type == SQL_C_BINARY else UNITS[c_type])
    if any(d <= 0 or d > room for d in delivered) or indicators[-1] > room:
        failures.append(f"{what}: the indicators do not shrink by what each part holds: {indicators[:5]} ...")


def load(cql):
    # CQL mode takes no parameters: the values are written in (they hold no quote).
    cql.execute(f"INSERT INTO {KEYSPACE}.t (k, a, w, b) VALUES (1, '{ASCII}', '{WIDE}', 0x{BLOB.hex()})")


def check_mode(mode, _cql, failures):
    statement = Statement(connection_string(mode) + ";StringColumnLength=200000;BinaryColumnLength=200000")
    queries = [("table", f"SELECT a, w, b FROM {KEYSPACE}.t WHERE k = 1")]
    if mode != 1:
        queries.append(("sort", f"SELECT a, w, b FROM {KEYSPACE}.t ORDER BY k"))
    for source, query in queries:
        for column, value, c_types in ((1, ASCII, (SQL_C_CHAR, SQL_C_WCHAR)), (2, WIDE, (SQL_C_CHAR, SQL_C_WCHAR)),
                                       (3, BLOB, (SQL_C_BINARY,))):
            for c_type in c_types:
                check(statement, query, column, value, c_type,
                      f"mode {mode}, {source}, column {column}, C type {c_type}", failures)
    statement.close()


def main():
    return run_in_own_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, a text, w text, b blob"}, load, (check_mode,),
                               modes=(0, 1, 2))


if __name__ == "__main__":
    sys.exit(main())
