"""What the driver reports of a column's size against the values it then
sends, by pyodbc and libodbc in QueryMode 0 and 2:

- SQLGetTypeInfo gives each Cassandra type the size and scale that
  SQLColumns gives a column of it (inet 65, time 18, timestamp 26, text and
  blob the StringColumnLength and BinaryColumnLength in force);
- SUM and AVG of a decimal or varint are described within the 38 digits
  that SQLGetTypeInfo gives DECIMAL and held to them: rounded to their
  scale, 22003 past their precision;
- a value longer than its column's size comes whole, and a buffer of the
  column's size gets the part that fits with 01004 and the whole length;
- the text of a collection is whole however long, its blobs written as CQL
  blob literals and its map entries as k: v."""
import decimal
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from column_sizes_common import (  # noqa: E402
    BLOB_LIST, LONG_BLOB, LONG_TEXT, MAP_TEXT, ROWS, SKIP, WORDS_TEXT, connection_string, drop, keyspace_of, load)
from odbc_columns import SQL_C_BINARY, SQL_C_CHAR, SQL_NO_TOTAL, Statement  # noqa: E402

SETTINGS = ("", ";StringColumnLength=300;BinaryColumnLength=600")
KEYSPACE = keyspace_of("pyodbc")
TABLE = f"{KEYSPACE}.wide"


def type_info_sizes(cursor):
    """TYPE_NAME: (DATA_TYPE, COLUMN_SIZE, MINIMUM_SCALE, MAXIMUM_SCALE)."""
    return {row[0]: (row[1], row[2], row[13], row[14]) for row in cursor.getTypeInfo(0).fetchall()}


def check_type_info(mode, settings, failures):
    cursor = pyodbc.connect(connection_string(mode, settings), autocommit=True).cursor()
    info = type_info_sizes(cursor)
    for schema, table in (("quarn_fixture", "all_types"), (KEYSPACE, "wide")):
        for column in cursor.columns(table=table, schema=schema).fetchall():
            name, type_name, size, digits = column[3], column[5], column[6], column[8]
            # a frozen collection is a text column of its table
            listed = info.get(type_name)
            if listed is None:
                failures.append(f"mode {mode}{settings}: no type-info row for {type_name} ({table}.{name})")
                continue
            if listed[1] != size:
                failures.append(f"mode {mode}{settings}: {table}.{name} ({type_name}) has size {size}, "
                                f"SQLGetTypeInfo says {listed[1]}")
            if digits is not None and listed[3] is not None and digits > listed[3]:
                failures.append(f"mode {mode}{settings}: {table}.{name} ({type_name}) has scale {digits}, "
                                f"beyond the type's maximum {listed[3]}")
    widest = max(size for data_type, size, _low, _high in info.values() if data_type in (2, 3))
    if widest != 38:
        failures.append(f"mode {mode}: SQLGetTypeInfo gives DECIMAL and NUMERIC {widest} digits, not 38")
    # Described before a row is read: the varint's sums would fail.
    cursor.execute(f"SELECT SUM(v), AVG(v) FROM {TABLE}")
    varint_described = [(entry[0], entry[4], entry[5]) for entry in cursor.description]
    cursor.execute(f"SELECT SUM(d), AVG(d), MIN(d) FROM {TABLE} WHERE id IN (1, 3)")
    described = [(entry[0], entry[4], entry[5]) for entry in cursor.description]
    row = cursor.fetchone()
    for name, precision, scale in described + varint_described:
        if precision is None or precision > widest or (scale or 0) > precision:
            failures.append(f"mode {mode}: {name} is described as DECIMAL({precision},{scale}), beyond {widest}")
    # Rows 1 and 3: a fraction of more digits than the sum's scale.
    numbers = [ROWS[k][2] for k in (1, 3)]
    with decimal.localcontext() as context:
        context.prec = 200
        # The sum is held to its described type: rounded to its scale.
        exact = sum(numbers).quantize(decimal.Decimal(1).scaleb(-described[0][2]), rounding=decimal.ROUND_HALF_UP)
        if decimal.Decimal(row[0]) != exact:
            failures.append(f"mode {mode}: SUM(d) gave {row[0]}, not {exact}")
        # The averages keep their fraction digits within the 38 described.
        exact = sum(decimal.Decimal(v) for v in numbers) / len(numbers)
        if abs(decimal.Decimal(row[1]) - exact) >= decimal.Decimal("1e-10"):
            failures.append(f"mode {mode}: AVG(d) gave {row[1]}, not {exact}")
    # Past the 38 digits described the sums and averages fail, never more
    # digits than their description.
    for text in (f"SELECT SUM(d) FROM {TABLE}", f"SELECT AVG(d) FROM {TABLE}", f"SELECT SUM(v) FROM {TABLE}",
                 f"SELECT AVG(v) FROM {TABLE}"):
        try:
            got = cursor.execute(text).fetchone()[0]
            failures.append(f"mode {mode}: {text} gives {got}, past its described digits")
        except pyodbc.Error as error:
            if error.args[0] != "22003":
                failures.append(f"mode {mode}: {text} fails with {error}, not 22003")


def check_values(mode, settings, failures):
    where = f"mode {mode}{settings}"
    cursor = pyodbc.connect(connection_string(mode, settings), autocommit=True).cursor()
    got = {row.id: (row.t, bytes(row.b) if row.b is not None else None)
           for row in cursor.execute(f"SELECT id, t, b FROM {TABLE}").fetchall()}
    for key, (text, blob, _d, _v) in ROWS.items():
        if got.get(key) != (text, blob):
            failures.append(f"{where}: row {key}'s text or blob did not come whole")
    # Through the engine's sort as well.
    ordered = [(row.t, bytes(row.b)) for row in cursor.execute(
        f"SELECT t, b FROM {TABLE} ORDER BY t").fetchall()]
    if ordered[1] != (LONG_TEXT, LONG_BLOB):
        failures.append(f"{where}: ORDER BY cut the long text or blob")
    row = cursor.execute(f"SELECT lb, m, lt FROM {TABLE} WHERE id = 1").fetchone()
    for what, value, want in (("list<blob>", row.lb, BLOB_LIST), ("map", row.m, MAP_TEXT),
                              ("list<text>", row.lt, WORDS_TEXT)):
        if value != want:
            failures.append(f"{where}: the {what} reads {value!r}, not {want!r}")


def check_bound_buffer(mode, failures):
    """A buffer of the reported size gets the part that fits, with 01004,
    and the rest on the next calls."""
    statement = Statement(connection_string(mode))
    try:
        statement.execute(f"SELECT t, b FROM {TABLE} WHERE id = 1")
        columns = statement.describe()
        text_size, blob_size = columns[0][1]["column size"], columns[1][1]["column size"]
        statement.fetch()
        first = statement.value(1, SQL_C_CHAR, text_size + 1)
        if first[0] != "01004" or first[1] not in (len(LONG_TEXT), SQL_NO_TOTAL):
            failures.append(f"mode {mode}: text in a buffer of {text_size + 1} bytes gave {first[:2]}")
        statement.execute(f"SELECT t, b FROM {TABLE} WHERE id = 1")
        statement.fetch()
        for column, c_type, piece, want in ((1, SQL_C_CHAR, text_size + 1, LONG_TEXT.encode()),
                                            (2, SQL_C_BINARY, blob_size, LONG_BLOB)):
            value, indicators = statement.pieces(column, c_type, piece)
            if value != want or len(indicators) < 2:
                failures.append(f"mode {mode}: column {column} in pieces of {piece} bytes gave "
                                f"{len(value or b'')} bytes, indicators {indicators}")
    finally:
        statement.close()


def main():
    cql = load(KEYSPACE)
    if cql is None:
        return SKIP
    failures = []
    try:
        for mode in (0, 2):
            for settings in SETTINGS:
                check_type_info(mode, settings, failures)
                check_values(mode, settings, failures)
            check_bound_buffer(mode, failures)
    finally:
        drop(cql, KEYSPACE)
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
