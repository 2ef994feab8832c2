"""Every value the driver writes is the value CQL holds, bit for bit.

A table of cases, one CQL type and one value each, is written through every
path the driver offers for it: a literal and a text parameter in modes 0 and
2, the native parameter of the value's Python type in both modes, a
parameter array with asynchronous writes off and on, UPDATE ... SET v = ?
and INSERT ... SELECT.  Python's client reads each row back as
`<type>AsBlob(v)` (the value of a collection, tuple or user-defined type by
its decoded form) and compares it with the same value written by CQL
through its own literal.  A case that CQL's type cannot hold is refused on
every path with its SQLSTATE, and nothing is stored.

Keys: a key of the case's type written through the driver is found by CQL's
literal, and a key CQL wrote is found, updated and deleted by the driver's,
in one partition (no second row appears).

The other way: each value CQL wrote is read through pyodbc in its default C
type and as SQL_C_BINARY, written back through a parameter of what was read,
and must equal CQL's value.

A case the driver does not hold yet carries `pending`; it is skipped and named in
the output.  Every table lives in a keyspace of the test's own."""
import datetime
import decimal
import os
import subprocess
import sys
import time
import uuid

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import SKIP, connection_string, cql_session, report  # noqa: E402

KEYSPACE = "quarn_value_roundtrip"
D = decimal.Decimal

# CQL types with an <type>AsBlob function of their own.
NATIVE = {"ascii", "bigint", "blob", "boolean", "date", "decimal", "double", "float", "inet", "int", "smallint",
          "text", "time", "timestamp", "timeuuid", "tinyint", "uuid", "varint"}
# Types that may be a partition key in the key checks.
KEY_TYPES = {"bigint", "decimal", "double", "float", "int", "smallint", "tinyint", "varint", "text", "ascii",
             "uuid", "inet", "blob", "date", "time", "timestamp", "frozen<list<int>>", "frozen<set<int>>",
             "tuple<int, text>"}
UDT = "pt"
UDT_TEXT = f"CREATE TYPE {KEYSPACE}.{UDT} (lat double, tag text)"

WRITE_PATHS = ("literal 0", "literal 2", "text 0", "text 2", "native 0", "native 2", "array", "array async",
               "update", "insert select")


def case(type_, cql, sql=None, text=None, native=None, state=None, paths=None, pending=None, key=True,
         reverse=True, source=None):
    """One value of a type.  cql: CQL's literal of it (the reference row);
    sql: the driver's literal (CQL's unless given); text: the text parameter
    (the literal without its quotes unless given); native: a parameter of
    the value's own Python type (that path is left out when None); state: the
    SQLSTATE every path answers when the value is refused; paths: the paths
    the case is written through, when not all; pending: what the case waits
    for; key: False to leave the case out of the key checks, or what the
    key check waits for; reverse: False to leave out the reading back;
    source: (CQL type, CQL literal) of the value INSERT ... SELECT copies,
    when it is not the case's own value of its own type."""
    sql = cql if sql is None else sql
    if text is None and sql is not None:
        text = sql[1:-1].replace("''", "'") if sql.startswith("'") else sql
    return {"type": type_, "cql": cql, "sql": sql, "text": text, "native": native, "state": state,
            "paths": paths, "pending": pending, "key": key, "reverse": reverse, "source": source}


NO_ARRAY = ("literal 0", "literal 2", "text 0", "text 2", "native 0", "native 2", "update")
NATIVE_ONLY = ("native 0", "native 2", "array", "array async")
TEXT_ONLY = ("text 0", "text 2", "update")

CASES = [
    # Varints: the fewest two's-complement bytes, past 64 bits too.
    case("varint", "0", native=D(0)),
    case("varint", "1", native=D(1)),
    case("varint", "-1", native=D(-1)),
    case("varint", "127", native=D(127)),
    case("varint", "128", native=D(128)),
    case("varint", "-128", native=D(-128)),
    case("varint", "-129", native=D(-129)),
    case("varint", "18446744073709551616", native=D(18446744073709551616)),
    case("varint", "-18446744073709551617", native=D(-18446744073709551617)),
    # pyodbc's arrays carry 28 digits of a Decimal: the widest value goes
    # as a literal and as text.
    case("varint", "12345678901234567890123456789012345678", native=D(12345678901234567890123456789012345678),
         paths=("literal 0", "literal 2", "text 0", "text 2", "native 0", "native 2", "update", "insert select")),
    case("varint", "-1234567890123456789012345678", native=D(-1234567890123456789012345678)),
    case("varint", None, sql="1.5", native=D("1.5"), state="22001", key=False, paths=NO_ARRAY),
    # Decimals: minimal unscaled bytes, the scale as given.
    case("decimal", "1.5", native=D("1.5")),
    case("decimal", "-1.5", native=D("-1.5")),
    case("decimal", "0", native=D("0")),
    case("decimal", "0.0", native=D("0.0")),
    case("decimal", "-0.001", native=D("-0.001")),
    case("decimal", "128", native=D("128")),
    case("decimal", "12345678901234567890.123456789", native=D("12345678901234567890.123456789")),
    # A negative scale, as CQL keeps it: 1E+20 is 1 at scale -20.  pyodbc's
    # arrays carry 38 digits of a Decimal, so the widest goes as a literal
    # and as text.
    case("decimal", "1E+20", native=D("1E+20")),
    case("decimal", "-1.5E+3", native=D("-1.5E+3")),
    case("decimal", "1.50E+3", native=D("1.50E+3")),
    case("decimal", "1E+38", native=D("1E+38"), paths=NO_ARRAY + ("insert select",)),
    # Doubles: correctly rounded, subnormals and the sign of zero kept.
    case("double", "0.1", native=0.1),
    case("double", "4.9e-324", native=5e-324),
    case("double", "2.2250738585072014e-308", native=2.2250738585072014e-308),
    case("double", "1.7976931348623157e308", native=1.7976931348623157e308),
    case("double", "-0.0", native=-0.0),
    case("double", "NaN", sql="'NaN'", paths=TEXT_ONLY, key=False),
    case("double", "Infinity", sql="'Infinity'", native=float("inf"), paths=TEXT_ONLY + NATIVE_ONLY, key=False),
    case("double", "-Infinity", sql="'-Infinity'", native=float("-inf"), paths=TEXT_ONLY + NATIVE_ONLY,
         key=False),
    case("double", None, sql="1e309", state="22003", key=False),
    # Reals: read from text as a real, not through a double.
    case("float", "1.5e-45", paths=("literal 0", "literal 2") + TEXT_ONLY + ("insert select",)),
    case("float", "1.17549435e-38"),
    case("float", "3.4028235e38"),
    case("float", "-0.0", native=-0.0),
    case("float", "0.1", native=0.1),
    case("float", "Infinity", native=float("inf"), paths=NATIVE_ONLY, key=False),
    case("float", None, sql="3.4028236e38", state="22003", key=False, paths=("literal 0", "literal 2") + TEXT_ONLY),
    # Integers: their ends, and a fraction refused rather than cut.
    case("int", "-2147483648", native=-2147483648),
    case("int", "2147483647", native=2147483647),
    case("bigint", "-9223372036854775808", native=-9223372036854775808),
    case("smallint", "-32768"),
    case("tinyint", "127"),
    case("int", None, sql="1.5", native=D("1.5"), state="22001", key=False, paths=NO_ARRAY),
    case("bigint", None, sql="1.5", native=D("1.5"), state="22001", key=False, paths=NO_ARRAY),
    case("smallint", None, sql="-1.5", state="22001", key=False),
    case("tinyint", None, sql="1.5", state="22001", key=False),
    case("int", None, sql="2147483648", state="22003", key=False),
    # Texts and blobs.
    case("text", "'O''Hara é 😀'", native="O'Hara é 😀"),
    case("text", "''", native="", key=False),
    case("ascii", "'plain'", native="plain"),
    case("ascii", None, sql="'é'", state="22018", key=False),
    # The engine compares no binary values, so a blob is no key here.
    case("blob", "0x00ff10", text="00ff10", native=b"\x00\xff\x10", key=False),
    case("boolean", "true", sql="1", native=True),
    case("boolean", "false", sql="0", native=False),
    # Uuids: the text, the GUID and 16 bytes in the value's own order.
    case("uuid", "00112233-4455-6677-8899-aabbccddeeff", sql="'00112233-4455-6677-8899-aabbccddeeff'",
         native=uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")),
    # Bytes reach a uuid as SQL_C_BINARY through an array, whose marker is
    # described SQL_GUID; a single bytes parameter is bound SQL_VARBINARY,
    # which the engine converts to no GUID.
    case("uuid", "00112233-4455-6677-8899-aabbccddeeff", paths=("array", "array async"), key=False,
         native=bytes.fromhex("00112233445566778899aabbccddeeff")),
    case("uuid", None, sql="'1234'", state="22018", key=False),
    case("uuid", None, sql="'00112233-4455-6677-8899-aabbccddeefg'", state="22018", key=False),
    case("timeuuid", "50554d6e-29bb-11e5-b345-feff819cdc9f", sql="'50554d6e-29bb-11e5-b345-feff819cdc9f'"),
    # Addresses.
    case("inet", "'127.0.0.1'", native="127.0.0.1"),
    case("inet", "'::1'", native="::1"),
    case("inet", None, sql="'not an address'", state="22018", key=False),
    # Dates and times at the type's ends.
    case("date", "'1970-01-01'"),
    case("date", "'9999-12-31'"),
    case("time", "'00:00:00'"),
    # Python's times hold microseconds: the last three digits are no
    # reading of pyodbc's to write back.
    case("time", "'23:59:59.999999999'", reverse=False),
    case("time", None, sql="'23:59:60'", state="22008", key=False),
    case("timestamp", "'2024-01-01 00:00:00.123'"),
    # A fraction past milliseconds is cut to them with 01S07, also copied
    # from a text column (python's datetime goes cut by pyodbc itself).
    case("timestamp", "'2024-01-01 00:00:00.1234'", state="01S07", key=False,
         source=("text", "'2024-01-01 00:00:00.123456'")),
    # A time of day into a date is refused; midnight is the date.
    case("date", None, sql="{ts '2024-01-02 03:04:05'}", text="2024-01-02 03:04:05",
         native=datetime.datetime(2024, 1, 2, 3, 4, 5), state="22008", key=False,
         source=("timestamp", "'2024-01-02 03:04:05'")),
    # pyodbc's arrays cut a datetime to the marker's digits, a date's none,
    # before the driver sees it.
    case("date", None, sql="'2024-01-02 00:00:00.001'", native=datetime.datetime(2024, 1, 2, 0, 0, 0, 1000),
         state="22008", key=False, source=("text", "'2024-01-02 00:00:00.001'"),
         paths=tuple(p for p in WRITE_PATHS if not p.startswith("array"))),
    case("date", "'2024-01-02'", sql="{ts '2024-01-02 00:00:00'}", text="2024-01-02 00:00:00",
         native=datetime.datetime(2024, 1, 2), key=False, reverse=False,
         source=("timestamp", "'2024-01-02 00:00:00'")),
    # Composite values.
    case("frozen<list<int>>", "[1, 2, 3]", sql="'[1, 2, 3]'", key=True),
    case("frozen<list<int>>", None, sql="'[2147483648]'", state="22003", key=False),
    case("frozen<list<blob>>", None, sql="'[0xzz]'", state="22018", key=False),
    case("frozen<list<int>>", None, sql="'[1, null, 3]'", state="22018", key=False),
    case("frozen<set<int>>", "{3, 1, 2}", sql="'{3, 1, 2}'", key=True),
    case("frozen<map<text, int>>", "{'a': 1}", sql="'{''a'': 1}'", key=False),
    case("tuple<int, text>", "(1, 'x')", sql="'(1, ''x'')'", key=True),
    case("tuple<int, text>", None, sql="'(1, ''a'', 99)'", state="22018", key=False),
    case(f"frozen<{UDT}>", "{lat: 1.5, tag: 'a'}", sql="'{lat: 1.5, tag: ''a''}'", key=False),
    case("frozen<list<time>>", "['23:59:59.999999999']", sql="'[''23:59:59.999999999'']'", key=False),
    # A timestamp in a composite text is cut to milliseconds with 01S07.
    case("frozen<list<timestamp>>", "['2024-01-01 00:00:00.1234']", sql="'[''2024-01-01 00:00:00.1234'']'",
         state="01S07", key=False, source=("text", "'[''2024-01-01 00:00:00.1234'']'")),
    case("tuple<int, timestamp>", "(1, '2024-01-01 00:00:00.123456')", sql="'(1, ''2024-01-01 00:00:00.123456'')'",
         state="01S07", key=False, source=("text", "'(1, ''2024-01-01 00:00:00.123456'')'")),
    case("frozen<list<inet>>", "['127.0.0.1', '::1']", sql="'[''127.0.0.1'', ''::1'']'", key=False),
]

# Keys found by another spelling of the same value: the driver's literal
# and CQL's differ.
KEY_SPELLINGS = [
    ("varint", "1", "01"),
    ("decimal", "1.50", "1.50"),
    ("frozen<list<int>>", "'[9, 9]'", "[9,9]"),
    ("frozen<set<int>>", "'{2, 1}'", "{1, 2}"),
    ("tuple<int, text>", "'(1,''x'')'", "(1, 'x')"),
]


def table_name(type_):
    return "t_" + "".join(c if c.isalnum() else "_" for c in type_).strip("_")


def read_expr(type_):
    return f"{type_}AsBlob(v)" if type_ in NATIVE - {"blob"} else "v"


def sqlstate(error):
    return error.args[0] if error.args else "?"


class Run:
    """The state of one run: the CQL session, the tables made, the cursors
    of each mode and the failures."""

    def __init__(self, session):
        self.session = session
        self.failures = []
        self.next_id = 1
        self.tables = set()
        self.cursors = {}
        self.skipped = {}
        self.counted = {"cases": 0, "writes": 0, "paths": set(), "types": set()}

    def cursor(self, mode, settings=""):
        key = (mode, settings)
        if key not in self.cursors:
            self.cursors[key] = pyodbc.connect(connection_string(mode) + ";ReturnUdtAsString=1" + settings,
                                               autocommit=True).cursor()
        return self.cursors[key]

    def table(self, type_):
        name = table_name(type_)
        if name not in self.tables:
            self.session.execute(f"CREATE TABLE {KEYSPACE}.{name} (id int PRIMARY KEY, v {type_})")
            self.tables.add(name)
        return f"{KEYSPACE}.{name}"

    def take_id(self):
        self.next_id += 1
        return self.next_id

    def stored(self, type_, row):
        found = self.session.execute(f"SELECT {read_expr(type_)} FROM {self.table(type_)} WHERE id = {row}").one()
        return None if found is None else found[0]

    def reference(self, type_, cql):
        """The value as CQL itself writes it."""
        row = self.take_id()
        self.session.execute(f"INSERT INTO {self.table(type_)} (id, v) VALUES ({row}, {cql})")
        return row, self.stored(type_, row)


def same(a, b):
    """Equal, NaN equal to NaN and the sign of a zero counted."""
    if isinstance(a, float) and isinstance(b, float):
        return (a != a and b != b) or (a == b and str(a) == str(b))
    return a == b


def decimal_of_blob(raw):
    scale = int.from_bytes(raw[:4], "big", signed=True)
    return D(int.from_bytes(raw[4:], "big", signed=True)).scaleb(-scale)


def same_decimal_of_pyodbc(type_, path, got, expected):
    """pyodbc gives some decimals at a scale of its own, so there the decimal
    is the value, equal by value and still in the fewest bytes: an array binds
    a Decimal at the scale the marker is described with (DecimalColumnScale),
    and a single Decimal of positive exponent goes as its plain digits at
    scale 0 (Decimal("1E+20") as the text 100000000000000000000 bound
    NUMERIC(21,0)), which is also how it writes back the driver's reading of
    a decimal of negative scale (its plain digits)."""
    if type_ != "decimal" or got is None:
        return False
    plain = path in ("native 0", "native 2", "read back") and int.from_bytes(expected[:4], "big", signed=True) < 0
    if not (path.startswith("array") or plain):
        return False
    unscaled = got[4:]
    minimal = len(unscaled) == 1 or not ((unscaled[0] == 0 and unscaled[1] < 0x80) or
                                         (unscaled[0] == 0xFF and unscaled[1] >= 0x80))
    return minimal and decimal_of_blob(got) == decimal_of_blob(expected)


def attempt(run, what, statement):
    """Runs the write; answers None or the SQLSTATE it failed with, and
    the warnings it gave."""
    try:
        warnings = statement()
    except pyodbc.Error as error:
        return sqlstate(error), str(error), []
    return None, "", warnings or []


def write(run, c, path, table, row):
    """Writes c's value into row of table through path; answers the
    warnings given."""
    if path.startswith("literal"):
        cursor = run.cursor(int(path[-1]))
        cursor.execute(f"INSERT INTO {table} (id, v) VALUES ({row}, {c['sql']})")
    elif path.startswith("text"):
        cursor = run.cursor(int(path[-1]))
        cursor.execute(f"INSERT INTO {table} (id, v) VALUES (?, ?)", row, c["text"])
    elif path.startswith("native"):
        cursor = run.cursor(int(path[-1]))
        cursor.execute(f"INSERT INTO {table} (id, v) VALUES (?, ?)", row, c["native"])
    elif path.startswith("array"):
        cursor = run.cursor(0, ";EnableAsynchronousWrites=1" if path.endswith("async") else "")
        cursor.fast_executemany = True
        cursor.executemany(f"INSERT INTO {table} (id, v) VALUES (?, ?)", [(row, c["native"])])
    elif path == "update":
        # The row is there before, a second in the past: the node stamps
        # the driver's write in milliseconds, python's client in
        # microseconds of the client's clock.
        past = int(time.time() * 1_000_000) - 1_000_000
        run.session.execute(f"INSERT INTO {table} (id) VALUES ({row}) USING TIMESTAMP {past}")
        cursor = run.cursor(0)
        cursor.execute(f"UPDATE {table} SET v = ? WHERE id = ?", c["text"], row)
    elif path == "insert select":
        source = run.take_id()
        source_type, source_cql = c["source"] or (c["type"], c["cql"])
        source_table = run.table(source_type)
        run.session.execute(f"INSERT INTO {source_table} (id, v) VALUES ({source}, {source_cql})")
        cursor = run.cursor(0)
        cursor.execute(f"INSERT INTO {table} (id, v) SELECT {row}, v FROM {source_table} WHERE id = {source}")
    return cursor.messages


def applicable(c, path):
    if c["paths"] is not None and path not in c["paths"]:
        return False
    if path in ("native 0", "native 2", "array", "array async") and c["native"] is None:
        return False
    if path == "insert select" and c["cql"] is None and c["source"] is None:
        return False
    return True


def check_writes(run, c):
    type_ = c["type"]
    table = run.table(type_)
    expected = None
    if c["state"] is None or c["state"].startswith("01"):
        _, expected = run.reference(type_, c["cql"])
    for path in WRITE_PATHS:
        if not applicable(c, path):
            continue
        row = run.take_id()
        shown = c["sql"] if path.startswith("literal") else repr(c["native"] if path in NATIVE_ONLY else c["text"])
        what = f"{type_} {shown} by {path}"
        state, message, warnings = attempt(run, what, lambda: write(run, c, path, table, row))
        run.counted["writes"] += 1
        run.counted["paths"].add(path)
        got = run.stored(type_, row)
        if c["state"] is None:
            if state is not None:
                run.failures.append(f"{what}: refused {message}")
            elif warnings:
                run.failures.append(f"{what}: warns {warnings}")
            elif not same(got, expected) and not same_decimal_of_pyodbc(type_, path, got, expected):
                run.failures.append(f"{what}: stored {got!r}, CQL writes {expected!r}")
        elif c["state"].startswith("01"):
            if state is not None or not any(c["state"] in w[0] for w in warnings):
                run.failures.append(f"{what}: answers {state or warnings}, not {c['state']}")
            elif not same(got, expected):
                run.failures.append(f"{what}: stored {got!r}, CQL writes {expected!r}")
        else:
            if state != c["state"]:
                run.failures.append(f"{what}: answers {state or 'success'} {message}, not {c['state']}")
            if got is not None:
                run.failures.append(f"{what}: refused value stored as {got!r}")


def check_key(run, type_, driver_literal, cql_literal):
    """A key the driver writes is CQL's partition: CQL finds it, the driver
    finds CQL's row of the same key, updates and deletes it, and no second
    row of that key appears."""
    name = "k_" + table_name(type_)[2:]
    table = f"{KEYSPACE}.{name}"
    if name not in run.tables:
        run.session.execute(f"CREATE TABLE {table} (k {type_} PRIMARY KEY, v text)")
        run.tables.add(name)
    run.session.execute(f"TRUNCATE {table}")
    what = f"key {type_} {driver_literal} / {cql_literal}"
    cursor = run.cursor(0)
    try:
        cursor.execute(f"INSERT INTO {table} (k, v) VALUES ({driver_literal}, 'driver')")
    except pyodbc.Error as error:
        run.failures.append(f"{what}: insert refused {error}")
        return
    rows = list(run.session.execute(f"SELECT v FROM {table} WHERE k = {cql_literal}"))
    if [r.v for r in rows] != ["driver"]:
        run.failures.append(f"{what}: CQL finds {[r.v for r in rows]} by its literal")
    run.session.execute(f"INSERT INTO {table} (k, v) VALUES ({cql_literal}, 'cql')")
    count = run.session.execute(f"SELECT count(*) FROM {table}").one()[0]
    if count != 1:
        run.failures.append(f"{what}: {count} rows after CQL wrote the same key")
    for mode in (0, 2):
        try:
            found = [r[0] for r in run.cursor(mode).execute(f"SELECT v FROM {table} WHERE k = {driver_literal}")]
        except pyodbc.Error as error:
            found = str(error)
        if found != ["cql"]:
            run.failures.append(f"{what}: mode {mode} WHERE finds {found}")
    try:
        cursor.execute(f"UPDATE {table} SET v = 'updated' WHERE k = {driver_literal}")
        cursor.execute(f"SELECT 1 FROM {table}")  # nothing kept of the update's cursor
    except pyodbc.Error as error:
        run.failures.append(f"{what}: update refused {error}")
    values = [r.v for r in run.session.execute(f"SELECT v FROM {table}")]
    if values != ["updated"]:
        run.failures.append(f"{what}: after the driver's UPDATE CQL holds {values}")
    try:
        cursor.execute(f"DELETE FROM {table} WHERE k = {driver_literal}")
    except pyodbc.Error as error:
        run.failures.append(f"{what}: delete refused {error}")
    count = run.session.execute(f"SELECT count(*) FROM {table}").one()[0]
    if count != 0:
        run.failures.append(f"{what}: {count} rows after the driver's DELETE")


def read_binary(run, mode, sql):
    """The first column of the first row, fetched as SQL_C_BINARY."""
    connection = run.cursor(mode).connection
    for sql_type in (pyodbc.SQL_GUID, pyodbc.SQL_DOUBLE, pyodbc.SQL_REAL, pyodbc.SQL_VARBINARY):
        connection.add_output_converter(sql_type, lambda raw: raw)
    try:
        return connection.cursor().execute(sql).fetchone()[0]
    finally:
        connection.clear_output_converters()


BINARY_READS = {"uuid", "timeuuid", "double", "float", "blob"}


def check_reverse(run, c):
    """CQL's value read through the driver and written back through a
    parameter of what was read, in the default C type and as binary."""
    type_ = c["type"]
    table = run.table(type_)
    source, expected = run.reference(type_, c["cql"])
    for mode in (0, 2):
        try:
            reads = [("default", run.cursor(mode).execute(f"SELECT v FROM {table} WHERE id = {source}").fetchone()[0])]
        except pyodbc.Error as error:
            run.failures.append(f"{type_} {c['cql']} read in mode {mode}: {error}")
            continue
        if type_ in BINARY_READS:
            raw = read_binary(run, mode, f"SELECT v FROM {table} WHERE id = {source}")
            if type_ in ("uuid", "timeuuid") and (len(raw) != 16 or raw != uuid.UUID(c["cql"]).bytes):
                run.failures.append(f"{type_} {c['cql']} read as binary in mode {mode}: {raw.hex()}")
            if type_ in ("double", "float"):
                raw = None  # the bytes of a C double or float: read back natively
            reads.append(("binary", raw))
        for how, value in reads:
            if value is None:
                continue
            row = run.take_id()
            what = f"{type_} {c['cql']} read in mode {mode} ({how}: {value!r}) and written back"
            try:
                cursor = run.cursor(mode)
                if how == "binary":
                    # As SQL_C_BINARY into the marker described as the column.
                    cursor.fast_executemany = True
                    cursor.executemany(f"INSERT INTO {table} (id, v) VALUES (?, ?)", [(row, value)])
                    cursor.fast_executemany = False
                else:
                    cursor.execute(f"INSERT INTO {table} (id, v) VALUES (?, ?)", row, value)
            except pyodbc.Error as error:
                run.failures.append(f"{what}: refused {error}")
                continue
            got = run.stored(type_, row)
            if not same(got, expected) and not same_decimal_of_pyodbc(type_, "read back", got, expected):
                run.failures.append(f"{what}: stored {got!r}, CQL wrote {expected!r}")


PROGRAM = os.environ.get("QUARN_VALUE_REFUSALS_PROGRAM")
PROGRAM_UUID = "00112233-4455-6677-8899-aabbccddeeff"


def check_c_program(run):
    """value_refusals_program.c: what C binds and pyodbc cannot (bytes that
    are no UTF-8 as SQL_VARCHAR, SQL_DEFAULT_PARAM, a uuid as SQL_C_BINARY
    both ways, SQL_C_NUMERIC of a negative scale); its binary writes (rows
    10 and 12) must be CQL's uuid, its numeric writes (rows 20 and 22) CQL's
    -1.5E+3, and its refused writes (rows 100 and 102) must store nothing."""
    if not PROGRAM:
        run.failures.append("QUARN_VALUE_REFUSALS_PROGRAM is not set")
        return
    table = f"{KEYSPACE}.c_program"
    run.session.execute(f"CREATE TABLE {table} (id int PRIMARY KEY, t text, u uuid, n decimal)")
    run.session.execute(f"INSERT INTO {table} (id, u) VALUES (1, {PROGRAM_UUID})")
    connection = connection_string(0).rsplit(";QueryMode=", 1)[0]
    done = subprocess.run([PROGRAM, connection, table, PROGRAM_UUID.replace("-", "")],
                          capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        run.failures.append(f"value_refusals_program: {done.returncode}: {done.stdout}{done.stderr}")
    for row in (10, 12):
        got = run.session.execute(f"SELECT uuidAsBlob(u) FROM {table} WHERE id = {row}").one()
        if got is None or got[0] != uuid.UUID(PROGRAM_UUID).bytes:
            run.failures.append(f"16 bytes as SQL_C_BINARY into a uuid (row {row}) stored {got}")
    cql_numeric = run.session.execute(f"SELECT decimalAsBlob(-1.5E+3) FROM {table} WHERE id = 1").one()[0]
    for row in (20, 22):
        got = run.session.execute(f"SELECT decimalAsBlob(n) FROM {table} WHERE id = {row}").one()
        if got is None or got[0] != cql_numeric:
            run.failures.append(f"SQL_C_NUMERIC -15 at scale -2 (row {row}) stored {got}, CQL writes {cql_numeric!r}")
    for row in (100, 102):
        if run.session.execute(f"SELECT id FROM {table} WHERE id = {row}").one() is not None:
            run.failures.append(f"a refused C write stored row {row}")
    run.counted["writes"] += 8


def body(run):
    run.session.execute(UDT_TEXT)
    for c in CASES:
        if c["pending"]:
            run.skipped.setdefault(c["pending"], []).append(f"{c['type']} {c['sql']}")
            continue
        run.counted["cases"] += 1
        run.counted["types"].add(c["type"])
        check_writes(run, c)
        if c["state"] is None and c["reverse"]:
            check_reverse(run, c)
        if c["state"] is None:
            if isinstance(c["key"], str):
                run.skipped.setdefault(c["key"], []).append(f"key {c['type']} {c['sql']}")
            elif c["key"] and c["type"] in KEY_TYPES and c["cql"] is not None:
                check_key(run, c["type"], c["sql"], c["cql"])
    for spelling in KEY_SPELLINGS:
        type_, driver_literal, cql_literal = spelling[:3]
        if len(spelling) > 3:
            run.skipped.setdefault(spelling[3], []).append(f"key {type_} {driver_literal}")
            continue
        check_key(run, type_, driver_literal, cql_literal)
    check_c_program(run)


def main():
    try:
        pyodbc.connect(connection_string(0), autocommit=True).close()
        cluster, session = cql_session()
    except Exception as error:  # noqa: BLE001 - any missing piece skips
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    session.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    session.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    run = Run(session)
    try:
        body(run)
    finally:
        for cursor in run.cursors.values():
            cursor.connection.close()
        session.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cluster.shutdown()
    for reason, cases in run.skipped.items():
        print(f"SKIP (pending: {reason}): {len(cases)} cases: {'; '.join(cases)}")
    print(f"{run.counted['cases']} cases over {len(run.counted['types'])} types, "
          f"{run.counted['writes']} writes through {len(run.counted['paths'])} paths")
    return report(run.failures)


if __name__ == "__main__":
    sys.exit(main())
