"""Every column type of the fixture keyspace quarn_fixture read through
unixODBC in SQL mode (QueryMode=0, the SQL engine reads the tables) and in
CQL mode (QueryMode=1, the node's own result), compared column by column:
what SQLDescribeCol and SQLColAttribute report, every value as SQL_C_WCHAR
text, and every value as pyodbc reads it in its own C type.

The two modes describe a column from different sources: CQL mode from the
columns of the node's result, SQL mode from the table's columns.  They
differ only where that is meant to be: a text or varchar column is
SQL_WVARCHAR in a result and SQL_VARCHAR in a table, a blob SQL_LONGVARBINARY
and SQL_VARBINARY; a key column is nullable in a result and not in a table;
and the node reports both text and varchar result columns as varchar, while
the table's schema names both text (a frozen collection is a varchar column
of the table).  A duration column is refused by CQL mode and not presented by
SQL mode.  With UseSqlWVarchar text columns are wide in both.  Everything
else must agree, for ODBC 3 and ODBC 2 applications.

In SQL mode the values also travel through the engine's other layers, which
must hand them on unchanged: ORDER BY and DISTINCT (copied into the sort's
row store), UNION, a derived table, GROUP BY with MIN and MAX (held in
aggregate states), and joins of a table with the virtual tables of its
collection columns, whose rows must be the collections that CQL mode shows as
literals, and TOP over a virtual table counts its elements; an outer join's
padded columns are nullable; MIN and MAX agree with ORDER BY, NaN included,
and take uuid columns.  A UNION describes its
columns from their types alone (generic type names, and character columns
longer than 255 as long ones), but keeps sizes, precisions and every value.
SQLColumns says of every column of every table and virtual table what SQL
mode's result describes.
Every value is also read in each C type an application may ask for, which
must give the same bytes or the same error through all these paths.
Long text and blob values are read with SQLGetData in small pieces through
each of these paths."""
import math
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from odbc_columns import SQL_C_BINARY, SQL_C_CHAR, SQL_C_WCHAR, SQL_NULL_DATA, Statement, OdbcError  # noqa: E402

KEYSPACE = "quarn_e2e_types"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def connection_string(mode, wide=False):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    text = f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={mode}"
    return text + (";UseSqlWVarchar=1" if wide else "")


ALL_TYPES = ["id", "c_ascii", "c_bigint", "c_blob", "c_boolean", "c_decimal", "c_double", "c_float", "c_inet",
             "c_int", "c_smallint", "c_text", "c_time", "c_timestamp", "c_timeuuid", "c_tinyint", "c_uuid",
             "c_varchar", "c_varint"]

# (what, SELECT list, table, WHERE or "", key columns, text columns, blob
# columns).  Rows whose values no ODBC type holds are left out: the day
# numbers 0 and 2^32-1 (all_types rows 2 and 3, dates rows 5 and 6) and the
# timestamps beyond year 9999 or before year 1 (all_types row 3, dates rows
# 3, 5, 6) fail in both modes alike, which check_unreadable asserts.
TABLES = (
    ("all_types", ", ".join(ALL_TYPES), "all_types", "WHERE id IN (1, 2, 4, 5)", {"id"},
     {"c_text", "c_varchar"}, {"c_blob"}),
    ("all_types' dates", "id, c_date", "all_types", "WHERE id IN (1, 4, 5)", {"id"}, set(), set()),
    ("all_types' year 10000 row", ", ".join(c for c in ALL_TYPES if c != "c_timestamp"), "all_types",
     "WHERE id = 3", {"id"}, {"c_text", "c_varchar"}, {"c_blob"}),
    ("floats", "id, d, f", "floats", "", {"id"}, set(), set()),
    ("dates", "id, d, ts", "dates", "WHERE id IN (1, 2, 4)", {"id"}, set(), set()),
    ("static_rows", "pk, ck, shared, v", "static_rows", "", {"pk", "ck"}, {"shared", "v"}, set()),
    ("counters", "name, hits, misses", "counters", "", {"name"}, {"name"}, set()),
    ("events", "tenant, day, ts, seq, payload", "events", "", {"tenant", "day", "ts", "seq"},
     {"tenant", "payload"}, set()),
    ("MixedCase", '"Id", "camelValue", "UPPER", "with space", lower', '"MixedCase"', "", {"Id"},
     {"camelValue", "with space", "lower"}, set()),
    ("collections' frozen columns", "id, deep, frozen_set, nested_tuple, t", "collections", "", {"id"},
     {"deep", "frozen_set", "nested_tuple", "t"}, set()),
)


# The type names of a table's character columns that are not text: a
# frozen collection is presented as varchar, a tuple keeps its name (CQL mode
# names the collection: map, set).
TABLE_TYPE_NAMES = {"deep": "varchar", "frozen_set": "varchar", "t": "tuple", "nested_tuple": "tuple"}


# Key columns that may deliver NULL all the same: the clustering column of a
# table with static columns is NULL in a partition that holds only its static
# row.
NULLABLE_KEYS = {"ck"}


def table_column_facts(facts, name, keys, texts, blobs, wide):
    """What SQL mode must report for a column of which CQL mode reported
    `facts`: the meant differences applied, nothing else.  With
    UseSqlWVarchar a table's text columns are wide like a result's."""
    expected = dict(facts)
    if name in texts:
        for field in ("described type", "concise type", "verbose type"):
            check(facts[field] == -9, f"CQL mode: {name} is type {facts[field]}, not SQL_WVARCHAR")
            if not wide:
                expected[field] = 12
        if not wide:
            expected["octet length"] = facts["length"]
        expected["type name"] = expected["local type name"] = TABLE_TYPE_NAMES.get(name, "text")
    if name in blobs:
        for field in ("described type", "concise type", "verbose type"):
            check(facts[field] == -4, f"CQL mode: {name} is type {facts[field]}, not SQL_LONGVARBINARY")
            expected[field] = -3
    if name in keys and name not in NULLABLE_KEYS:
        expected["nullable"] = expected["described nullable"] = 0
    return expected


def read(mode, text, odbc_version=3, wide=False):
    statement = Statement(connection_string(mode, wide), odbc_version)
    try:
        statement.execute(text)
        return statement.describe(), statement.rows()
    finally:
        statement.close()


def same_values(left, right):
    """Row lists equal, NaN equal to NaN."""
    def normal(value):
        return "NaN" if isinstance(value, float) and math.isnan(value) else value
    return [tuple(map(normal, r)) for r in left] == [tuple(map(normal, r)) for r in right]


def sort_key(row):
    return tuple((v is None, str(v)) for v in row)


def check_tables(py0, py1):
    """Each table's columns and rows, SQL mode against CQL mode, for ODBC 3
    and ODBC 2 applications, and with wide text columns."""
    plain = {}
    for odbc_version, wide in ((3, False), (2, False), (3, True)):
        for what, columns, table, where, keys, texts, blobs in TABLES:
            text = f"SELECT {columns} FROM quarn_fixture.{table} {where}"
            where_what = f"ODBC {odbc_version}{', UseSqlWVarchar' if wide else ''}, {what}"
            try:
                described1, rows1 = read(1, text, odbc_version, wide)
                described0, rows0 = read(0, text, odbc_version, wide)
            except OdbcError as error:
                failures.append(f"{where_what}: {text!r} failed: {error}")
                continue
            check([n for n, _ in described0] == [n for n, _ in described1],
                  f"{where_what}: columns {[n for n, _ in described0]}, CQL mode's {[n for n, _ in described1]}")
            for (name, facts1), (_, facts0) in zip(described1, described0):
                expected = table_column_facts(facts1, name, keys, texts, blobs, wide)
                wrong = {k: (facts0[k], expected[k]) for k in expected if facts0[k] != expected[k]}
                check(not wrong, f"{where_what}: {name} described {wrong} (SQL mode, expected)")
            check(sorted(rows0, key=sort_key) == sorted(rows1, key=sort_key),
                  f"{where_what}: SQL mode's rows {sorted(rows0, key=sort_key)}, CQL mode's "
                  f"{sorted(rows1, key=sort_key)}")
            check(rows1, f"{where_what}: no rows")
            if odbc_version == 3 and not wide:
                plain[what] = (text, described0, sorted(rows0, key=sort_key))
                values0 = sorted(map(tuple, py0.execute(text).fetchall()), key=sort_key)
                description0 = py0.description
                values1 = sorted(map(tuple, py1.execute(text).fetchall()), key=sort_key)
                description1 = py1.description
                check(same_values(values0, values1), f"{what}: pyodbc reads {values0} in SQL mode, {values1} in CQL mode")
                # (name, Python type, display size, internal size, precision,
                # scale, nullable): the same but for the keys' nullable flag
                expected = [d[:6] + ((False if d[0] in keys - NULLABLE_KEYS else d[6]),) for d in description1]
                check([tuple(d) for d in description0] == expected,
                      f"{what}: pyodbc describes {description0} in SQL mode, {description1} in CQL mode")
    return plain


# The C types an application may ask SQLGetData for; each value must come in
# each of them, or fail with the same SQLSTATE, the same in both modes and
# through the engine's sort and aggregates.
C_TYPES = {"SQL_C_CHAR": 1, "SQL_C_WCHAR": -8, "SQL_C_BINARY": -2, "SQL_C_BIT": -7, "SQL_C_STINYINT": -26,
           "SQL_C_UTINYINT": -28, "SQL_C_SSHORT": -15, "SQL_C_SLONG": -16, "SQL_C_ULONG": -18,
           "SQL_C_SBIGINT": -25, "SQL_C_UBIGINT": -27, "SQL_C_FLOAT": 7, "SQL_C_DOUBLE": 8, "SQL_C_NUMERIC": 2,
           "SQL_C_TYPE_DATE": 91, "SQL_C_TYPE_TIME": 92, "SQL_C_TYPE_TIMESTAMP": 93, "SQL_C_GUID": -11}


def check_c_types():
    """Every value of every selection in each C type: the same bytes,
    length and warning or the same error in CQL mode, in SQL mode, and in
    SQL mode through ORDER BY and through GROUP BY with MAX."""
    statements = {mode: Statement(connection_string(mode)) for mode in (1, 0)}
    try:
        for what, columns, table, where, keys, _texts, _blobs in TABLES:
            names = [c.strip() for c in columns.split(",")]
            plain = f"SELECT {columns} FROM quarn_fixture.{table} {where}"
            grouped = (f"SELECT {', '.join(n if n.strip(chr(34)) in keys else f'MAX({n})' for n in names)} "
                       f"FROM quarn_fixture.{table} {where} "
                       f"GROUP BY {', '.join(n for n in names if n.strip(chr(34)) in keys)}")
            selections = ((1, plain), (0, plain), (0, f"{plain} ORDER BY {', '.join(names)}"), (0, grouped))
            for c_name, c_type in C_TYPES.items():
                got = []
                for mode, text in selections:
                    statement = statements[mode]
                    try:
                        statement.execute(text)
                        rows = []
                        while statement.fetch():
                            rows.append(tuple(statement.value(c, c_type) for c in range(1, len(names) + 1)))
                        got.append(sorted(rows, key=repr))
                    except OdbcError as error:
                        got.append(error.state)
                for (mode, text), rows in zip(selections[1:], got[1:]):
                    check(rows == got[0], f"{what} in {c_name}: {text!r} reads {rows}, CQL mode {got[0]}")
    finally:
        for statement in statements.values():
            statement.close()


def check_unreadable():
    """Values no ODBC date or timestamp holds fail alike in both modes; a
    timestamp of year 10000 reads alike in both."""
    text = "SELECT id, c_timestamp FROM quarn_fixture.all_types WHERE id = 3"
    texts = [read(mode, text)[1] for mode in (1, 0)]
    check(texts[0] == texts[1] == [("3", "10000-01-01 00:00:00")], f"{text!r}: {texts} in modes 1 and 0")
    for text in ("SELECT id, c_date FROM quarn_fixture.all_types WHERE id = 2",
                 "SELECT id, ts FROM quarn_fixture.dates WHERE id = 5"):
        states = []
        for mode in (1, 0):
            try:
                read(mode, text)
                states.append(None)
            except OdbcError as error:
                states.append(error.state)
        check(states[0] is not None and states[0] == states[1], f"{text!r}: SQLSTATE {states} in modes 1 and 0")

    # A duration has no SQL type: CQL mode refuses the result column, and
    # SQL mode does not present the table column, and refuses it named.
    states = []
    for mode in (1, 0):
        try:
            read(mode, "SELECT c_duration FROM quarn_fixture.all_types")
            states.append(None)
        except OdbcError as error:
            states.append(error.state)
    check(states == ["HY000", "HYC00"], f"a duration column: SQLSTATEs {states} in modes 1 and 0")
    described, _rows = read(0, "SELECT * FROM quarn_fixture.all_types WHERE id = 5")
    check([n for n, _ in described] == ["id"] + sorted(ALL_TYPES[1:] + ["c_date"]),
          f"SQL mode's all_types columns {[n for n, _ in described]}")


CATALOG_TABLES = ("all_types", "floats", "dates", "static_rows", "counters", "events", "MixedCase", "collections",
                  "collections_vt_addresses", "collections_vt_l", "collections_vt_lb", "collections_vt_m",
                  "collections_vt_mu", "collections_vt_nested_list", "collections_vt_s", "collections_vt_sd")


def check_catalog(py0):
    """SQLColumns (the description of the table columns) says of every column of
    every table and virtual table what SQL mode's result describes."""
    for table in CATALOG_TABLES:
        columns = py0.columns(schema="quarn_fixture", table=table).fetchall()
        check(columns, f"SQLColumns gives no columns of {table}")
        names = ", ".join(f'"{c.column_name}"' for c in columns)
        try:
            described, _rows = read(0, f'SELECT {names} FROM quarn_fixture."{table}" WHERE 1 = 0')
        except OdbcError as error:
            failures.append(f"the columns of {table}: {error}")
            continue
        for column, (name, facts) in zip(columns, described):
            expected = {"described type": column.data_type, "column size": column.column_size,
                        "decimal digits": column.decimal_digits or 0, "nullable": column.nullable,
                        "type name": column.type_name, "radix": column.num_prec_radix or 0,
                        "octet length": facts["octet length"] if column.char_octet_length is None
                        else column.char_octet_length}
            wrong = {k: (facts[k], v) for k, v in expected.items() if facts[k] != v}
            check(name == column.column_name and not wrong,
                  f"{table}.{column.column_name}: SQL mode describes {name} {wrong} (the result, SQLColumns)")


# (query over quarn_fixture."MixedCase", then per result column its base
# table, base column and label).  The base column is the table's column
# however the result renames it, through a derived table too, and empty, with
# an empty base table, where the value is computed: an expression, named or
# not, and an aggregate (a COUNT(*) Cassandra counts as well).
T = 'quarn_fixture."MixedCase"'
BASE_NAMES = (
    (f'SELECT "Id" AS kk FROM {T}', [("MixedCase", "Id", "kk")]),
    (f'SELECT x.bk FROM (SELECT b."Id" AS bk FROM {T} b) x', [("MixedCase", "Id", "bk")]),
    (f'SELECT * FROM (SELECT lower AS l, "Id" + 1 AS n FROM {T}) x', [("MixedCase", "lower", "l"), ("", "", "n")]),
    (f'SELECT "Id" + 1 FROM {T}', [("", "", "EXPR_1")]),
    (f'SELECT "Id" + 1 AS kk FROM {T}', [("", "", "kk")]),
    (f'SELECT COUNT(*) AS n FROM {T}', [("", "", "n")]),
    (f'SELECT "Id", MAX(lower) AS m FROM {T} GROUP BY "Id"', [("MixedCase", "Id", "Id"), ("", "", "m")]),
    (f'SELECT lower AS l FROM {T} UNION SELECT lower FROM {T} ORDER BY l', [("MixedCase", "lower", "l")]),
    (f"SELECT CASE WHEN u.l > 'a' THEN u.l END AS c, u.l FROM (SELECT lower AS l FROM {T} UNION ALL "
     f"SELECT lower FROM {T}) u", [("", "", "c"), ("MixedCase", "lower", "l")]),
)


def check_names():
    """A CQL result's columns have no schema or table (the result set passes
    none); a table's columns name their keyspace and table, and an
    aggregate's none; the base names as SQLColAttribute gives them, prepared
    and executed."""
    got = {}
    for mode, text in ((1, 'SELECT "Id", lower FROM quarn_fixture."MixedCase"'),
                       (0, 'SELECT "Id", lower FROM quarn_fixture."MixedCase"'),
                       (0, 'SELECT "Id", MAX(lower) AS m FROM quarn_fixture."MixedCase" GROUP BY "Id"')):
        statement = Statement(connection_string(mode))
        try:
            statement.execute(text)
            got[(mode, text)] = statement.names()
        except OdbcError as error:
            got[(mode, text)] = error.state
        finally:
            statement.close()
    expected = ([("Cassandra", "", "", "", "Id", "Id"), ("Cassandra", "", "", "", "lower", "lower")],
                [("Cassandra", "quarn_fixture", "MixedCase", "MixedCase", "Id", "Id"),
                 ("Cassandra", "quarn_fixture", "MixedCase", "MixedCase", "lower", "lower")],
                [("Cassandra", "quarn_fixture", "MixedCase", "MixedCase", "Id", "Id"), ("", "", "", "", "", "m")])
    check(list(got.values()) == list(expected), f"the columns' names: {list(got.values())}, expected {expected}")

    for mode in (0, 2):
        statement = Statement(connection_string(mode))
        try:
            for text, columns in BASE_NAMES:
                try:
                    statement.close_cursor()
                    statement.prepare(text)
                    prepared = [n[3:] for n in statement.names()]
                    statement.execute(text)
                    executed = [n[3:] for n in statement.names()]
                except OdbcError as error:
                    failures.append(f"mode {mode}, {text}: {error}")
                    continue
                check(prepared == columns and executed == columns,
                      f"mode {mode}, {text}: base table, base column and label {prepared} prepared, "
                      f"{executed} executed, expected {columns}")
        finally:
            statement.close()


def check_engine_paths(plain):
    """ORDER BY, DISTINCT, UNION, a derived table and GROUP BY with MIN and
    MAX hand every value on as the table read gave it, with the same
    description."""
    comparable = ("described type", "column size", "decimal digits", "concise type", "verbose type", "length",
                  "octet length", "precision", "scale", "unsigned", "display size", "radix", "type name")
    for what, columns, table, where, keys, _texts, _blobs in TABLES:
        text, described, rows = plain[what]
        key_list = [n for n, _ in described if n in keys]
        quoted = ", ".join(f'"{k}"' for k in key_list)
        for path, query in (("ORDER BY", f"{text} ORDER BY {quoted}"),
                            ("DISTINCT", text.replace("SELECT", "SELECT DISTINCT", 1)),
                            ("UNION", f"{text} UNION {text}"),
                            ("a derived table", f"SELECT * FROM ({text}) AS d")):
            try:
                described_path, rows_path = read(0, query)
            except OdbcError as error:
                failures.append(f"{what}, {path}: {query!r} failed: {error}")
                continue
            if path == "UNION":
                # a set operation describes its columns anew, by the types
                # alone: character columns longer than 255 become long ones
                described_path = [(n, set_operation_facts(f)) for n, f in described_path]
                check(described_path == [(n, set_operation_facts(f, True)) for n, f in described],
                      f"{what}, UNION: described {described_path}, the table read {described}")
            else:
                check(described_path == described, f"{what}, {path}: described {described_path}, the table read {described}")
            if path == "ORDER BY":
                keys_read = [tuple(map(order_value, r[:len(key_list)])) for r in rows_path]
                check(keys_read == sorted(keys_read), f"{what}: ORDER BY {quoted} gave {rows_path}")
            check(sorted(rows_path, key=sort_key) == rows, f"{what}, {path}: {rows_path}, the table read {rows}")

        # one group per key: MIN and MAX of each other column are its value
        others = [(n, f) for n, f in described if n not in keys]
        select = ", ".join([quoted] + [f'MIN("{n}"), MAX("{n}")' for n, _ in others])
        query = f"SELECT {select} FROM quarn_fixture.{table} {where} GROUP BY {quoted}"
        try:
            described_group, rows_group = read(0, query)
        except OdbcError as error:
            failures.append(f"{what}, GROUP BY: {query!r} failed: {error}")
            continue
        width = len(key_list)
        expected_rows = sorted((tuple(r[i] for i, (n, _) in enumerate(described) if n in keys) + tuple(
            v for i, (n, _) in enumerate(described) if n not in keys for v in (r[i], r[i])) for r in rows), key=sort_key)
        check(sorted(rows_group, key=sort_key) == expected_rows,
              f"{what}, GROUP BY: {sorted(rows_group, key=sort_key)}, expected {expected_rows}")
        for index, (name, facts) in enumerate(others):
            for offset, function in ((0, "MIN"), (1, "MAX")):
                got = described_group[width + 2 * index + offset][1]
                wrong = {k: (got[k], facts[k]) for k in comparable if got[k] != facts[k]}
                check(not wrong, f"{what}: {function}({name}) described {wrong} (the aggregate, the column)")
                check(got["nullable"] == 1, f"{what}: {function}({name}) is not nullable")


def set_operation_facts(facts, of_the_table=False):
    """What a set operation keeps of a column's description; of a table's
    column, what the set operation must make of it."""
    kept = {k: facts[k] for k in ("column size", "decimal digits", "precision", "scale", "nullable",
                                  "described nullable", "described type", "concise type")}
    if of_the_table and facts["column size"] > 255:
        longer = {1: -1, 12: -1, -8: -10, -9: -10}
        for field in ("described type", "concise type"):
            kept[field] = longer.get(kept[field], kept[field])
    return kept


def check_extremes_follow_the_sort():
    """MIN and MAX over a whole column are the first and last non-NULL
    values of ORDER BY, also for NaN, which sorts after every number."""
    for table, columns in (("floats", ("d", "f")), ("all_types", ("c_double", "c_float", "c_uuid", "c_varint", "c_time"))):
        for column in columns:
            try:
                _d, ordered = read(0, f"SELECT {column} FROM quarn_fixture.{table} WHERE {column} IS NOT NULL "
                                      f"ORDER BY {column}")
                _d, extremes = read(0, f"SELECT MIN({column}), MAX({column}) FROM quarn_fixture.{table}")
            except OdbcError as error:
                failures.append(f"MIN and MAX of {table}.{column}: {error}")
                continue
            check(extremes == [(ordered[0][0], ordered[-1][0])],
                  f"MIN and MAX of {table}.{column} are {extremes}; ORDER BY gives {ordered}")


def check_float_against_double(py1):
    """A float column compared with a double one is compared as double: the
    doubles beyond the float range (all_types row 2) neither fail nor meet.
    (Row 4 holds NaN, which compares by its own rules.)"""
    values = {r[0]: (r[1], r[2]) for r in py1.execute(
        "SELECT id, c_float, c_double FROM quarn_fixture.all_types WHERE id IN (1, 2, 3, 5)")}
    for operator, compare in (("<", lambda f, d: f < d), ("=", lambda f, d: f == d), (">", lambda f, d: f > d)):
        expected = sorted(str(k) for k, (f, d) in values.items() if f is not None and d is not None and compare(f, d))
        try:
            _d, rows = read(0, f"SELECT id FROM quarn_fixture.all_types WHERE id IN (1, 2, 3, 5) AND "
                               f"c_float {operator} c_double")
            check(sorted(r[0] for r in rows) == expected, f"c_float {operator} c_double: {rows}, expected {expected}")
        except OdbcError as error:
            failures.append(f"c_float {operator} c_double: {error}")


def order_value(text):
    try:
        return (0, float(text))
    except (TypeError, ValueError):
        return (1, str(text))


# The elements of each collection column of collections row 1, read from its
# virtual table: (virtual table, its element columns, how CQL mode writes the
# whole collection from the element rows).
def quoted_text(v):
    return "'" + v.replace("'", "''") + "'"


def udt(fields, values):
    return "{" + ", ".join(f"{f}: {'null' if v is None else v}" for f, v in zip(fields, values)) + "}"


VIRTUAL = (
    ("l", ["l_index", "l_value"], lambda rows: "[" + ", ".join(r[1] for r in rows) + "]"),
    ("s", ["s_value"], lambda rows: "{" + ", ".join(quoted_text(r[0]) for r in rows) + "}"),
    ("m", ["m_key", "m_value"], lambda rows: "{" + ", ".join(f"{quoted_text(k)}: {v}" for k, v in rows) + "}"),
    # A blob element is a CQL blob literal; the virtual table gives its bytes,
    # here as the hexadecimal text of SQL_C_WCHAR.
    ("lb", ["lb_index", "lb_value"], lambda rows: "[" + ", ".join("0x" + r[1] for r in rows) + "]"),
    ("sd", ["sd_value"], lambda rows: "{" + ", ".join(quoted_text(r[0]) for r in rows) + "}"),
    ("mu", ["mu_key", "mu_value"], lambda rows: "{" + ", ".join(f"{k}: {v}" for k, v in rows) + "}"),
    ("nested_list", ["nested_list_index", "nested_list_value"], lambda rows: "[" + ", ".join(r[1] for r in rows) + "]"),
    ("addresses", ["addresses_key", "addresses_street", "addresses_zip"],
     lambda rows: "{" + ", ".join(f"{quoted_text(k)}: " + udt(("street", "zip"), (quoted_text(s), z))
                                   for k, s, z in rows) + "}"),
)

# What a virtual table's element column must be described like: the table
# column of all_types of the same Cassandra type (the index as an int), not
# nullable, except the fields of a user-defined type, which may hold NULL.
# The index is an int by its type name too, and a frozen element is
# presented as varchar.
ELEMENT_LIKE = {
    "l_index": "c_int", "l_value": "c_int", "s_value": "c_text", "m_key": "c_text", "m_value": "c_int",
    "lb_index": "c_int", "lb_value": "c_blob", "sd_value": "c_date", "mu_key": "c_uuid", "mu_value": "c_double",
    "nested_list_index": "c_int", "nested_list_value": "c_varchar", "addresses_key": "c_text",
    "addresses_street": "c_text", "addresses_zip": "c_int",
}
ELEMENT_TYPE_NAMES = {"nested_list_value": "varchar"}
NULLABLE_ELEMENTS = {"addresses_street", "addresses_zip"}


def check_virtual_tables(plain):
    described_cql, rows_cql = read(1, "SELECT id, l, s, m, lb, sd, mu, nested_list, addresses, home, owner "
                                      "FROM quarn_fixture.collections")
    names = [n for n, _ in described_cql]
    by_id = {r[0]: dict(zip(names, r)) for r in rows_cql}
    _text, all_described, _rows = plain["all_types"]
    _text, date_described, _rows = plain["all_types' dates"]
    like = dict(all_described + date_described)
    base_columns = "c.id, c.t, c.home_street, c.home_zip"
    _d, base_rows = read(0, f"SELECT {base_columns} FROM quarn_fixture.collections c")
    base = {r[0]: r for r in base_rows}
    for column, elements, literal in VIRTUAL:
        table = f"quarn_fixture.collections_vt_{column}"
        try:
            described, rows = read(0, f"SELECT id, {', '.join(elements)} FROM {table}")
        except OdbcError as error:
            failures.append(f"virtual table of {column}: {error}")
            continue
        for name, facts in described[1:]:
            expected = dict(like[ELEMENT_LIKE[name]])
            expected["nullable"] = expected["described nullable"] = 1 if name in NULLABLE_ELEMENTS else 0
            if name in ELEMENT_TYPE_NAMES:
                expected["type name"] = expected["local type name"] = ELEMENT_TYPE_NAMES[name]
            wrong = {k: (facts[k], expected[k]) for k in expected if facts[k] != expected[k]}
            check(not wrong, f"{table}.{name} described {wrong} (the element, {ELEMENT_LIKE[name]})")
        for key, cql_row in by_id.items():
            mine = [r[1:] for r in rows if r[0] == key]
            written = literal(mine) if mine else None
            check(written == cql_row[column],
                  f"{table}: the rows of id {key} {mine} make {written!r}; CQL mode reads {cql_row[column]!r}")

        # TOP counts elements, not the Cassandra rows that hold them
        try:
            _d, top = read(0, f"SELECT TOP 2 id, {', '.join(elements)} FROM {table}")
            check(len(top) == min(2, len(rows)) and all(r in rows for r in top), f"TOP 2 of {table}: {top}")
        except OdbcError as error:
            failures.append(f"TOP 2 of {table}: {error}")

        # joined with its base table, the rows pair up by the key and keep
        # every value, through the join and a sort over it
        join = (f"SELECT {base_columns}, {', '.join('v.' + e for e in elements)} FROM quarn_fixture.collections c "
                f"JOIN {table} v ON c.id = v.id")
        expected_rows = sorted((base[r[0]] + r[1:] for r in rows), key=sort_key)
        for query in (join, join + " ORDER BY c.id DESC"):
            try:
                described_join, rows_join = read(0, query)
            except OdbcError as error:
                failures.append(f"{query!r} failed: {error}")
                continue
            check(sorted(rows_join, key=sort_key) == expected_rows,
                  f"{query!r}: {rows_join}, expected {expected_rows}")
            check([f for _, f in described_join[4:]] == [f for _, f in described[1:]],
                  f"{query!r}: the element columns are described otherwise than in their table")

        # an outer join gives NULL for a base row without elements, and says so
        outer = (f"SELECT c.id, {', '.join('v.' + e for e in elements)} FROM quarn_fixture.collections c "
                 f"LEFT OUTER JOIN {table} v ON c.id = v.id")
        try:
            described_outer, rows_outer = read(0, outer)
        except OdbcError as error:
            failures.append(f"{outer!r} failed: {error}")
            continue
        lonely = [r for r in rows_outer if r[0] not in {e[0] for e in rows}]
        check(lonely and all(v is None for r in lonely for v in r[1:]), f"{outer!r}: rows without elements {lonely}")
        for name, facts in described_outer[1:]:
            check(facts["nullable"] == 1 and facts["described nullable"] == 1,
                  f"{outer!r}: {name} reported not nullable")

    # the flattened user-defined-type columns of the base table against the
    # literal CQL mode reads
    _d, udt_rows = read(0, "SELECT id, home_street, home_zip, owner_name, owner_home, owner_phones "
                           "FROM quarn_fixture.collections")
    for key, street, zip_code, name, home, phones in udt_rows:
        cql_row = by_id[key]
        home_literal = None if street is None and zip_code is None else udt(
            ("street", "zip"), (None if street is None else quoted_text(street), zip_code))
        check(home_literal == cql_row["home"], f"collections {key}: home {home_literal!r}, CQL mode {cql_row['home']!r}")
        owner_literal = None if (name, home, phones) == (None, None, None) else udt(
            ("name", "home", "phones"), (None if name is None else quoted_text(name), home, phones))
        check(owner_literal == cql_row["owner"], f"collections {key}: owner {owner_literal!r}, CQL {cql_row['owner']!r}")


LONG_TEXT = ("Grüße 世界 😀 " * 3000)[:30000]
LONG_BLOB = bytes(range(256)) * 300
LONG_ASCII = "abcdefghij" * 4000


def check_long_values(py1):
    """Long values read with SQLGetData in pieces smaller than one value,
    as CQL mode gives them and through each of the engine's layers."""
    py1.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    py1.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    py1.execute(f"CREATE TABLE {KEYSPACE}.long_values (id int PRIMARY KEY, t text, b blob, a ascii, l list<text>)")
    py1.execute(f"INSERT INTO {KEYSPACE}.long_values (id, t, b, a, l) VALUES "
                f"(1, '{LONG_TEXT}', 0x{LONG_BLOB.hex()}, '{LONG_ASCII}', ['{LONG_TEXT}', 'x'])")
    py1.execute(f"INSERT INTO {KEYSPACE}.long_values (id, t, b, a, l) VALUES (2, 'short', 0x01, 'y', ['z'])")
    py1.execute(f"INSERT INTO {KEYSPACE}.long_values (id) VALUES (3)")
    expected = {1: (LONG_TEXT, LONG_BLOB, LONG_ASCII), 2: ("short", b"\x01", "y"), 3: (None, None, None)}
    table = f"{KEYSPACE}.long_values"
    # (mode, what, SELECT giving id, t, b, a)
    paths = (
        (1, "CQL", f"SELECT id, t, b, a FROM {table}"),
        (0, "table read", f"SELECT id, t, b, a FROM {table}"),
        (0, "ORDER BY", f"SELECT id, t, b, a FROM {table} ORDER BY id DESC"),
        (0, "ORDER BY the text", f"SELECT id, t, b, a FROM {table} ORDER BY t, id"),
        (0, "DISTINCT", f"SELECT DISTINCT id, t, b, a FROM {table}"),
        (0, "GROUP BY", f"SELECT id, MIN(t), MAX(b), MAX(a) FROM {table} GROUP BY id"),
        (0, "self-join", f"SELECT x.id, y.t, y.b, x.a FROM {table} x JOIN {table} y ON x.id = y.id"),
        (0, "UNION", f"SELECT id, t, b, a FROM {table} UNION SELECT id, t, b, a FROM {table}"),
        (0, "grouped by the long values", f"SELECT MAX(id), t, b, a FROM {table} GROUP BY t, b, a"),
    )
    # (column, C type, piece size in bytes, what the pieces make of the
    # value); a value is read once per execution, so two rounds
    rounds = (((2, SQL_C_WCHAR, 1001, lambda v: v), (3, SQL_C_BINARY, 999, lambda v: v),
               (4, SQL_C_CHAR, 333, lambda v: v.encode())),
              ((2, SQL_C_CHAR, 777, lambda v: v.encode()), (3, SQL_C_CHAR, 501, lambda v: v.hex().upper().encode()),
               (4, SQL_C_WCHAR, 64, lambda v: v)))
    for (mode, what, query), readings in ((p, r) for p in paths for r in rounds):
        statement = Statement(connection_string(mode))
        try:
            statement.execute(query)
            seen = set()
            while statement.fetch():
                key = int(statement.text(1))
                seen.add(key)
                for column, c_type, piece, form in readings:
                    value, indicators = statement.pieces(column, c_type, piece)
                    original = expected[key][column - 2]
                    where = f"{what} (mode {mode}), id {key}, column {column} as C type {c_type} in pieces of {piece}"
                    if original is None:
                        check(value is None and indicators == [SQL_NULL_DATA], f"{where}: NULL read as {indicators}")
                        continue
                    check(value == form(original), f"{where}: {len(value or '')} units, not the "
                                                   f"{len(form(original))} of the value")
                    check(len(indicators) > 1 or len(form(original)) * (2 if c_type == SQL_C_WCHAR else 1) < piece,
                          f"{where}: one piece")
            check(seen == set(expected), f"{what} (mode {mode}): rows {sorted(seen)}")
        except OdbcError as error:
            failures.append(f"{what} (mode {mode}): {query!r} failed: {error}")
        finally:
            statement.close()

    # a long element of a list column, through its virtual table
    statement = Statement(connection_string(0))
    try:
        statement.execute(f"SELECT id, l_index, l_value FROM {KEYSPACE}.long_values_vt_l ORDER BY id, l_index")
        got = []
        while statement.fetch():
            got.append((statement.text(1), statement.text(2), statement.pieces(3, SQL_C_WCHAR, 777)[0]))
        check(got == [("1", "0", LONG_TEXT), ("1", "1", "x"), ("2", "0", "z")],
              f"the list's virtual table: {[(a, b, len(c)) for a, b, c in got]}")
    except OdbcError as error:
        failures.append(f"the list's virtual table: {error}")
    finally:
        statement.close()


def main():
    try:
        py1 = pyodbc.connect(connection_string(1), autocommit=True).cursor()
        py0 = pyodbc.connect(connection_string(0), autocommit=True).cursor()
        py1.execute("SELECT id FROM quarn_fixture.all_types WHERE id = 1")
    except pyodbc.Error as error:
        print(f"no node or no fixture keyspace: {error}")
        return 77
    try:
        plain = check_tables(py0, py1)
        check_unreadable()
        check_c_types()
        check_names()
        check_catalog(py0)
        if len(plain) == len(TABLES):
            check_engine_paths(plain)
            check_extremes_follow_the_sort()
            check_float_against_double(py1)
            check_virtual_tables(plain)
        check_long_values(py1)
    finally:
        py1.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"column types end to end: {len(TABLES)} selections agree between SQL and CQL mode")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
