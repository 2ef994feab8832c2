"""Collection, tuple and user-defined-type texts through pyodbc and unixODBC,
read back through python's CQL client.

Written: a text that is not a value of the column's type is refused 22018 on
every path of modes 0 and 2 (a literal, a parameter as narrow and as wide
text, an UPDATE, an array with asynchronous writes off and on, INSERT ...
SELECT), and nothing is stored; what CQL takes (fewer items of a tuple, a
bare first item, a field name in another case) is stored as CQL stores it.

Keys: a key that is a frozen collection, a tuple or a user-defined type is
found by any text of its value, as in CQL (the order of a set, spaces, the
spelling of numbers and of field names): SELECT, UPDATE and DELETE by
another spelling, as a literal, as a parameter and in IN, reach the row CQL
holds; a text that is no value of the key's type finds no row.

Read: the text of a composite value is CQL's notation, in which addresses,
dates, times and timestamps are quoted and times keep their nanoseconds; the
text read and written back, through either kind of text and through INSERT
... SELECT, is the same value, and CQL reads the text the same.

The tables live in a keyspace of the test's own, made and dropped here."""
import datetime
import ipaddress
import os
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import SKIP, connection_string, cql_session  # noqa: E402

KEYSPACE = "quarn_composite_values"

# Table, key type, the spelling written, other spellings of the same value.
KEYS = [
    ("kl", "frozen<list<int>>", "[9,9]", ["[9, 9]", " [ 9 ,9 ] ", "[+9, 09]"]),
    ("ks", "frozen<set<text>>", "{'b', 'a'}", ["{'a','b'}", "{'a', 'b', 'a'}"]),
    ("km", "frozen<map<int, text>>", "{2: 'y', 1: 'x'}", ["{1:'x',2:'y'}"]),
    ("kt", "frozen<tuple<int, text>>", "(1, 'x')", ["(1,'x')", "( 1 , 'x' )"]),
    ("ku", "frozen<pt>", "{lat: 1.0, lon: 2}", ["{lat: 1, lon: 2.0}", "{LON: 2, \"lat\": 1e0}"]),
    ("kn", "frozen<list<frozen<tuple<timestamp, inet>>>>", "[('2024-01-01 01:00:00+0100', '::1')]",
     ["[('2024-01-01T00:00:00Z', '0:0:0:0:0:0:0:1')]", "[('2024-01-01 00:00:00', '::1')]"]),
]

SCHEMA = [
    f"DROP KEYSPACE IF EXISTS {KEYSPACE}",
    f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}",
    f"CREATE TYPE {KEYSPACE}.pt (lat double, lon double)",
    f"CREATE TYPE {KEYSPACE}.cased (\"Lat\" double, \"odd \"\"name\"\"\" text, plain int)",
    f"CREATE TABLE {KEYSPACE}.w (id int PRIMARY KEY, li frozen<list<int>>, tp tuple<int, text, double>,"
    " m frozen<map<text, int>>, lb frozen<list<blob>>, u frozen<pt>)",
    f"CREATE TABLE {KEYSPACE}.src (id int PRIMARY KEY, txt text)",
    *[f"CREATE TABLE {KEYSPACE}.{table} (k {kind} PRIMARY KEY, v int)" for table, kind, _, _ in KEYS],
    f"CREATE TABLE {KEYSPACE}.kc (id int, c frozen<set<int>>, v int, PRIMARY KEY (id, c))",
    f"CREATE TABLE {KEYSPACE}.r (id int PRIMARY KEY, ips frozen<list<inet>>, tms frozen<list<time>>,"
    " ds frozen<set<date>>, tss frozen<list<timestamp>>, tu frozen<tuple<inet, date, time, timestamp>>,"
    " tsm frozen<map<timestamp, inet>>, uc frozen<cased>)",
    f"INSERT INTO {KEYSPACE}.r (id, ips, tms, ds, tss, tu, tsm, uc) VALUES (1, ['127.0.0.1', '::1', 'fe80::1'],"
    " ['23:59:59.999999999', '00:00:00.000000001', '12:00:00'], {'2024-02-29', '1970-01-01'},"
    " ['2024-01-01 00:00:00.123+0000', '1999-12-31 23:59:59+0000'],"
    " ('10.0.0.1', '2024-01-01', '12:00:00.5', '2024-01-01 00:00:00+0000'),"
    " {'2024-01-01 01:00:00+0100': '::ffff:1.2.3.4'}, {\"Lat\": 1.5, \"odd \"\"name\"\"\": 'x', plain: 2})",
]

# Column, text: none of them is a value of the column's type.
REFUSED = [
    ("li", "[1, null, 3]"),
    ("li", "[1, 2"),
    ("li", "{1, 2}"),
    ("li", "[1,, 2]"),
    ("li", "[1 2]"),
    ("tp", "(1, 'a', 2.0, 99)"),
    ("tp", "{'a': 1}"),
    ("m", "{'a'}"),
    ("m", "{'a': 1, 'b': null}"),
    ("lb", "[0xabc]"),
    ("u", "{lat: 1, alt: 2}"),
]

# Column, text, what CQL reads.
TAKEN = [
    ("tp", "7", (7, None, None)),
    ("tp", "(1, 'a')", (1, "a", None)),
    ("u", "{LAT: 1, \"lon\": -2.5}", (1.0, -2.5)),
    ("lb", "[0x, 0xAB01]", [b"", b"\xab\x01"]),
    ("li", "[ -1 , 2 ]", [-1, 2]),
]

READ_COLUMNS = ["ips", "tms", "ds", "tss", "tu", "tsm", "uc"]
# The driver's text of row 1, in CQL's notation.
ROW_1_TEXT = {
    "ips": "['127.0.0.1', '::1', 'fe80::1']",
    "tms": "['23:59:59.999999999', '00:00:00.000000001', '12:00:00']",
    "ds": "{'1970-01-01', '2024-02-29'}",
    "tss": "['2024-01-01 00:00:00.123+0000', '1999-12-31 23:59:59+0000']",
    "tu": "('10.0.0.1', '2024-01-01', '12:00:00.500000000', '2024-01-01 00:00:00+0000')",
    # CQL keeps an IPv4 address mapped into IPv6 as the IPv4 one.
    "tsm": "{'2024-01-01 00:00:00+0000': '1.2.3.4'}",
    # A field name CQL would fold or misread is quoted.
    "uc": "{\"Lat\": 1.5, \"odd \"\"name\"\"\": 'x', plain: 2}",
}


def connect(mode, settings="", narrow=False):
    # A user-defined type is one text column, not a column a field.
    connection = pyodbc.connect(connection_string(mode) + ";ReturnUdtAsString=1" + settings, autocommit=True)
    if narrow:
        # Parameters as SQL_C_CHAR instead of pyodbc's SQL_C_WCHAR.
        connection.setencoding(encoding="utf-8", ctype=pyodbc.SQL_CHAR)
    return connection


def state_of(error):
    return error.args[0] if error.args else ""


def stored(session, table, key, column):
    row = session.execute(f"SELECT {column} FROM {KEYSPACE}.{table} WHERE id = %s", (key,)).one()
    return None if row is None else getattr(row, column)


def normal(value):
    """A value of python's client as plain lists, tuples and dicts."""
    if value is None or isinstance(value, (int, float, str, bytes, datetime.datetime)):
        return value
    if hasattr(value, "_fields") and type(value).__name__ != "tuple":
        return tuple(normal(v) for v in value)
    if isinstance(value, dict) or hasattr(value, "items"):
        return {normal(k): normal(v) for k, v in value.items()}
    if isinstance(value, (list, tuple, set, frozenset)) or hasattr(value, "__iter__"):
        kind = tuple if isinstance(value, tuple) else list
        return kind(normal(v) for v in value)
    return str(value)


def refused_on_every_path(mode, session, failures):
    key = 1000 * (mode + 1)
    narrow = connect(mode, narrow=True).cursor()
    wide = connect(mode).cursor()
    arrays = connect(mode).cursor()
    arrays.fast_executemany = True
    async_arrays = connect(mode, ";EnableAsynchronousWrites=1").cursor()
    async_arrays.fast_executemany = True
    for case, (column, text) in enumerate(REFUSED):
        key += 10
        quoted = text.replace("'", "''")
        wide.execute(f"INSERT INTO {KEYSPACE}.src (id, txt) VALUES (?, ?)", key, text)
        wide.execute(f"INSERT INTO {KEYSPACE}.w (id) VALUES (?)", key + 9)
        paths = {
            "literal": lambda: wide.execute(f"INSERT INTO {KEYSPACE}.w (id, {column}) VALUES ({key + 1}, '{quoted}')"),
            "narrow parameter": lambda: narrow.execute(
                f"INSERT INTO {KEYSPACE}.w (id, {column}) VALUES (?, ?)", key + 2, text),
            "wide parameter": lambda: wide.execute(
                f"INSERT INTO {KEYSPACE}.w (id, {column}) VALUES (?, ?)", key + 3, text),
            "array": lambda: arrays.executemany(
                f"INSERT INTO {KEYSPACE}.w (id, {column}) VALUES (?, ?)", [(key + 4, text)]),
            "asynchronous array": lambda: async_arrays.executemany(
                f"INSERT INTO {KEYSPACE}.w (id, {column}) VALUES (?, ?)", [(key + 5, text)]),
            "INSERT ... SELECT": lambda: wide.execute(
                f"INSERT INTO {KEYSPACE}.w (id, {column}) SELECT id + 6, txt FROM {KEYSPACE}.src WHERE id = {key}"),
            "UPDATE": lambda: wide.execute(f"UPDATE {KEYSPACE}.w SET {column} = ? WHERE id = ?", text, key + 9),
        }
        for offset, (path, run) in enumerate(paths.items(), start=1):
            try:
                run()
                failures.append(f"mode {mode}, {path}, {column} = {text!r}: taken")
            except pyodbc.Error as error:
                if state_of(error) != "22018":
                    failures.append(f"mode {mode}, {path}, {column} = {text!r}: {error}")
                elif path == "literal" and "at character" not in str(error):
                    failures.append(f"mode {mode}, {path}, {column} = {text!r}: no place in {error}")
            target = key + 9 if path == "UPDATE" else key + offset
            value = stored(session, "w", target, column)
            if value is not None and value != []:
                failures.append(f"mode {mode}, {path}, {column} = {text!r}: stored {value!r}")
    for cursor in (narrow, wide, arrays, async_arrays):
        cursor.connection.close()


def taken_as_cql_takes(mode, session, failures):
    cursor = connect(mode).cursor()
    for case, (column, text, want) in enumerate(TAKEN):
        key = 3000 + 100 * mode + case
        cursor.execute(f"INSERT INTO {KEYSPACE}.w (id, {column}) VALUES (?, ?)", key, text)
        got = normal(stored(session, "w", key, column))
        if got != want:
            failures.append(f"mode {mode}, {column} = {text!r}: CQL reads {got!r}, not {want!r}")
    cursor.connection.close()


def keys_found_by_value(mode, session, failures):
    cursor = connect(mode).cursor()

    def rows(table):
        return [(normal(r.k), r.v) for r in session.execute(f"SELECT k, v FROM {KEYSPACE}.{table}")]

    for table, _, written, others in KEYS:
        session.execute(f"TRUNCATE {KEYSPACE}.{table}")
        cursor.execute(f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES (?, 0)", written)
        want = rows(table)
        # The driver's key is the partition CQL's literal names.
        got = [r.v for r in session.execute(f"SELECT v FROM {KEYSPACE}.{table} WHERE k = {written}")]
        if got != [0]:
            failures.append(f"mode {mode}, {table}: CQL's {written} finds {got}")
        for number, other in enumerate(others, start=1):
            quoted = other.replace("'", "''")
            found = {
                "literal": cursor.execute(f"SELECT v FROM {KEYSPACE}.{table} WHERE k = '{quoted}'").fetchall(),
                "parameter": cursor.execute(f"SELECT v FROM {KEYSPACE}.{table} WHERE k = ?", other).fetchall(),
                "IN": cursor.execute(f"SELECT v FROM {KEYSPACE}.{table} WHERE k IN ('{quoted}')").fetchall(),
            }
            for how, got in found.items():
                if [tuple(r) for r in got] != [(number - 1,)]:
                    failures.append(f"mode {mode}, {table}: {other!r} as a {how} finds {got}")
            cursor.execute(f"UPDATE {KEYSPACE}.{table} SET v = ? WHERE k = ?", number, other)
            if rows(table) != [(want[0][0], number)]:
                failures.append(f"mode {mode}, {table}: UPDATE by {other!r} leaves {rows(table)}")
        cursor.execute(f"DELETE FROM {KEYSPACE}.{table} WHERE k = '{others[0].replace(chr(39), chr(39) * 2)}'")
        if rows(table):
            failures.append(f"mode {mode}, {table}: DELETE by {others[0]!r} leaves {rows(table)}")
        # A row CQL wrote is found by the driver's other spellings (the
        # table emptied first, so that no tombstone of the driver's clock
        # stands beside CQL's write).
        session.execute(f"TRUNCATE {KEYSPACE}.{table}")
        session.execute(f"INSERT INTO {KEYSPACE}.{table} (k, v) VALUES ({written}, 7)")
        got = cursor.execute(f"SELECT v FROM {KEYSPACE}.{table} WHERE k = ?", others[-1]).fetchall()
        if [tuple(r) for r in got] != [(7,)]:
            failures.append(f"mode {mode}, {table}: CQL's row by {others[-1]!r}: {got}")
    # A clustering key, beside the partition key.
    session.execute(f"TRUNCATE {KEYSPACE}.kc")
    session.execute(f"INSERT INTO {KEYSPACE}.kc (id, c, v) VALUES (1, {{3, 1}}, 5)")
    session.execute(f"INSERT INTO {KEYSPACE}.kc (id, c, v) VALUES (1, {{4}}, 6)")
    for where in ("id = 1 AND c = '{1,3}'", "c = '{3, 1}'", "c = '{ 1,3,1 }' AND id = 1"):
        got = cursor.execute(f"SELECT v FROM {KEYSPACE}.kc WHERE {where}").fetchall()
        if [tuple(r) for r in got] != [(5,)]:
            failures.append(f"mode {mode}, the clustering key by WHERE {where} finds {got}")
    # A text that is no value of the key's type is no key's text: it finds
    # nothing, and is not sent to Cassandra as a constant it refuses.
    session.execute(f"INSERT INTO {KEYSPACE}.kl (k, v) VALUES ([9, 9], 1)")
    for broken in ("[9, 9", "9", "[9, null]"):
        try:
            got = cursor.execute(f"SELECT v FROM {KEYSPACE}.kl WHERE k = ?", broken).fetchall()
            if got:
                failures.append(f"mode {mode}, the key text {broken!r} finds {got}")
        except pyodbc.Error as error:
            failures.append(f"mode {mode}, the key text {broken!r}: {error}")
    cursor.connection.close()


def read_in_cql_notation(mode, session, failures):
    columns = ", ".join(READ_COLUMNS)
    want = normal(session.execute(f"SELECT {columns} FROM {KEYSPACE}.r WHERE id = 1").one())
    cursor = connect(mode).cursor()
    row = cursor.execute(f"SELECT {columns} FROM {KEYSPACE}.r WHERE id = 1").fetchone()
    texts = dict(zip(READ_COLUMNS, row))
    for column in READ_COLUMNS:
        if texts[column] != ROW_1_TEXT[column]:
            failures.append(f"mode {mode}, {column} reads {texts[column]!r}, not {ROW_1_TEXT[column]!r}")
    if mode == 1:
        cursor.connection.close()
        return
    # Written back as narrow and as wide text, and by the engine itself.
    markers = ", ".join("?" for _ in READ_COLUMNS)
    for offset, narrow in ((10, True), (20, False)):
        writer = connect(mode, narrow=narrow).cursor()
        key = 100 * mode + offset
        writer.execute(f"INSERT INTO {KEYSPACE}.r (id, {columns}) VALUES (?, {markers})", key,
                       *[texts[c] for c in READ_COLUMNS])
        got = normal(session.execute(f"SELECT {columns} FROM {KEYSPACE}.r WHERE id = %s", (key,)).one())
        if got != want:
            failures.append(f"mode {mode}, {'narrow' if narrow else 'wide'} text written back: {got!r}, not {want!r}")
        writer.connection.close()
    key = 100 * mode + 30
    cursor.execute(f"INSERT INTO {KEYSPACE}.r (id, {columns}) SELECT id + {key - 1}, {columns} FROM {KEYSPACE}.r"
                   " WHERE id = 1")
    got = normal(session.execute(f"SELECT {columns} FROM {KEYSPACE}.r WHERE id = %s", (key,)).one())
    if got != want:
        failures.append(f"mode {mode}, INSERT ... SELECT: {got!r}, not {want!r}")
    # CQL reads the driver's text as the same value.
    key = 100 * mode + 40
    session.execute(f"INSERT INTO {KEYSPACE}.r (id, {columns}) VALUES ({key}, "
                    + ", ".join(texts[c] for c in READ_COLUMNS) + ")")
    got = normal(session.execute(f"SELECT {columns} FROM {KEYSPACE}.r WHERE id = %s", (key,)).one())
    if got != want:
        failures.append(f"mode {mode}, CQL reading the driver's text: {got!r}, not {want!r}")
    cursor.connection.close()


def main():
    try:
        cql = connect(1)
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    cluster, session = cql_session()
    for statement in SCHEMA:
        session.execute(statement)
    failures = []
    try:
        read_in_cql_notation(1, session, failures)
        for mode in (0, 2):
            refused_on_every_path(mode, session, failures)
            taken_as_cql_takes(mode, session, failures)
            keys_found_by_value(mode, session, failures)
            read_in_cql_notation(mode, session, failures)
    finally:
        session.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cluster.shutdown()
        cql.close()
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
