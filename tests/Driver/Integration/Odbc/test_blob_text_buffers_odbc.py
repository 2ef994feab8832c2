"""A blob read as text into buffers of 0 to 6 bytes through libodbc, bound
with SQLBindCol and read with SQLGetData, as SQL_C_CHAR and SQL_C_WCHAR, in
query modes 0, 1 and 2: wherever one code unit fits, the buffer holds a
terminated prefix of the value's hexadecimal digits (nothing past the
terminator is written), as a text column's buffer holds a terminated prefix
of its text; a buffer smaller than one unit is left as it was.  A cut value
answers 01004 and the length of the whole.

The table lives in a keyspace of the test's own, made and dropped here."""
import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from odbc_columns import SQL_C_CHAR, SQL_C_WCHAR, SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, Statement  # noqa: E402
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402

KEYSPACE = "quarn_blob_text_buffers"
BLOB = bytes([0xAB, 0xCD, 0x01])
TEXT = "xyz"
FILL = 0xEE
SIZES = range(0, 7)
UNITS = {SQL_C_CHAR: 1, SQL_C_WCHAR: 2}
NAMES = {SQL_C_CHAR: "SQL_C_CHAR", SQL_C_WCHAR: "SQL_C_WCHAR"}


def encoded(text, c_type):
    return text.encode("utf-16-le" if c_type == SQL_C_WCHAR else "ascii")


def read(statement, query, column, c_type, size, bound):
    """(return code, first SQLSTATE, indicator, the buffer's bytes) of one
    value read into a buffer of `size` bytes (kept in a larger one filled
    with FILL, to see every byte written)."""
    statement.execute(query)
    buffer = ctypes.create_string_buffer(bytes([FILL]) * 16, 16)
    indicator = ctypes.c_long(FILL)
    if bound:
        statement.odbc.SQLBindCol(statement.stmt, column, c_type, buffer, size, ctypes.byref(indicator))
        rc = statement.odbc.SQLFetch(statement.stmt)
        state = statement.first_state()
        statement.odbc.SQLFreeStmt(statement.stmt, 2)  # SQL_UNBIND
    else:
        statement.fetch()
        rc = statement.odbc.SQLGetData(statement.stmt, column, c_type, buffer, size, ctypes.byref(indicator))
        state = statement.first_state()
    return rc, state, indicator.value, bytes(buffer)


def judge(what, whole, c_type, size, outcome, failures):
    rc, state, indicator, raw = outcome
    unit = UNITS[c_type]
    if rc not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        failures.append(f"{what}: return code {rc} ({state})")
        return
    if raw[size:] != bytes([FILL]) * (16 - size):
        failures.append(f"{what}: wrote past its {size} bytes: {raw.hex()}")
    if indicator != len(whole):
        failures.append(f"{what}: indicator {indicator}, not {len(whole)}")
    cut = size < len(whole) + unit
    if (state == "01004") != cut or (rc == SQL_SUCCESS_WITH_INFO) != cut:
        failures.append(f"{what}: {rc} {state}, cut {cut}")
    if size < unit:
        if raw[:size] != bytes([FILL]) * size:
            failures.append(f"{what}: wrote into a buffer no terminator fits: {raw[:size].hex()}")
        return
    ends = [i for i in range(0, size - unit + 1, unit) if raw[i:i + unit] == b"\0" * unit]
    if not ends:
        failures.append(f"{what}: no terminator in {raw[:size].hex()}")
        return
    if not whole.startswith(raw[:ends[0]]):
        failures.append(f"{what}: {raw[:ends[0]]!r} is not a prefix of {whole!r}")


def check(mode, cql, failures):
    statement = Statement(connection_string(mode))
    query = f"SELECT b, s FROM {KEYSPACE}.t WHERE k = 1"
    for c_type, name in NAMES.items():
        for size in SIZES:
            for bound in (True, False):
                call = "SQLBindCol" if bound else "SQLGetData"
                for column, whole in ((1, encoded(BLOB.hex().upper(), c_type)), (2, encoded(TEXT, c_type))):
                    kind = "blob" if column == 1 else "text"
                    what = f"mode {mode} {kind} {call} {name} into {size} bytes"
                    judge(what, whole, c_type, size, read(statement, query, column, c_type, size, bound), failures)


def prepare(cql):
    cql.execute(f"INSERT INTO {KEYSPACE}.t (k, b, s) VALUES (1, 0x{BLOB.hex()}, '{TEXT}')")


if __name__ == "__main__":
    sys.exit(run_in_own_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, b blob, s text"}, prepare, [check],
                                 modes=(0, 1, 2)))
