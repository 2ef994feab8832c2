"""Every catalog call over keyspaces made as applications make them, checked
against SQLColumns and the rows the tables deliver: collections of UDTs and
of frozen collections, static collections, blob keys, a key named like a
collection table's element column, a table named like a collection's table,
a materialized view, Cassandra's own keyspaces, quoted and custom type names,
vectors, a UDT field named like a column and a type altered under an open
connection.  Every listed column is read, and every collection's table is
written and read back through CQL.

A shape given a reason in place of None is made and skipped with that
reason, unless CATALOG_ZOO_PENDING=1."""
import os
import sys

import pyodbc

SKIP = 77
RUN_PENDING = os.environ.get("CATALOG_ZOO_PENDING") == "1"

# (name, CQL, pending reason or None).  The DDL names the keyspace {ks}.
SHAPES = [
    ("addr", "CREATE TYPE {ks}.addr (street text, zip int)", None),
    ("inner_t", "CREATE TYPE {ks}.inner_t (v int)", None),
    ("outer_t", "CREATE TYPE {ks}.outer_t (i frozen<inner_t>, n text)", None),
    ("lists", "CREATE TABLE {ks}.lists (id int PRIMARY KEY, tags list<text>, ads list<frozen<addr>>, "
              "fl list<frozen<list<int>>>, tu set<frozen<tuple<int, text>>>, attrs map<text, int>, "
              "sa set<frozen<addr>>, nested frozen<outer_t>)", None),
    ("stat", "CREATE TABLE {ks}.stat (id int, c int, st set<text> static, v int, PRIMARY KEY (id, c))", None),
    ("bkey", "CREATE TABLE {ks}.bkey (id blob PRIMARY KEY, tags set<text>)", None),
    ("clash", "CREATE TABLE {ks}.clash (tags_value int PRIMARY KEY, tags set<int>)", None),
    ("lists_vt_tags", "CREATE TABLE {ks}.lists_vt_tags (x int PRIMARY KEY, y text)", None),
    ("idx", "CREATE INDEX lists_tags ON {ks}.lists (values(tags))", None),
    ("idx2", "CREATE INDEX lists_attrs ON {ks}.lists (keys(attrs))", None),
    ("view", "CREATE MATERIALIZED VIEW {ks}.stat_by_v AS SELECT id, c, v FROM {ks}.stat "
             "WHERE id IS NOT NULL AND c IS NOT NULL AND v IS NOT NULL PRIMARY KEY (v, id, c)", None),
    ("quoted", 'CREATE TYPE {ks}."Point" (x int, y int)', None),
    ("quoted_t", 'CREATE TABLE {ks}.places (id int PRIMARY KEY, p frozen<"Point">)',
     None),
    ("custom", "CREATE TABLE {ks}.custom (id int PRIMARY KEY, c 'org.apache.cassandra.db.marshal.LexicalUUIDType')",
     None),
    ("vector", "CREATE TABLE {ks}.vec (id int PRIMARY KEY, v vector<float, 3>)", None),
    ("field_clash", "CREATE TABLE {ks}.fclash (id int PRIMARY KEY, home frozen<addr>, home_street text)",
     None),
]

ROWS = [
    "INSERT INTO {ks}.lists (id, tags, ads, fl, tu, attrs, sa, nested) VALUES (1, ['a', 'b'], "
    "[{{street: 'x', zip: 1}}], [[1, 2]], {{(1, 'a')}}, {{'k': 1}}, {{{{street: 's', zip: 2}}}}, "
    "{{i: {{v: 3}}, n: 'n'}})",
    "INSERT INTO {ks}.stat (id, c, st, v) VALUES (1, 1, {{'p', 'q'}}, 1)",
    "INSERT INTO {ks}.stat (id, c, v) VALUES (1, 2, 2)",
    "INSERT INTO {ks}.bkey (id, tags) VALUES (0x01, {{'a'}})",
    "INSERT INTO {ks}.clash (tags_value, tags) VALUES (1, {{5}})",
    "INSERT INTO {ks}.lists_vt_tags (x, y) VALUES (1, 'r')",
]

# Writes of the collections' tables: (table, SQL, marker values, CQL read back,
# the CQL text of the value after the write, pending reason or None).
WRITES = [
    ("lists_vt_tags_2", "INSERT INTO {ks}.lists_vt_tags_2 (id, tags_index, tags_value) VALUES (1, 2, 'c')", (),
     "SELECT tags FROM {ks}.lists WHERE id = 1", "['a', 'b', 'c']", None),
    ("lists_vt_attrs", "INSERT INTO {ks}.lists_vt_attrs (id, attrs_key, attrs_value) VALUES (1, 'm', 2)", (),
     "SELECT attrs FROM {ks}.lists WHERE id = 1", "{'k': 1, 'm': 2}", None),
    ("lists_vt_ads", "INSERT INTO {ks}.lists_vt_ads (id, ads_index, ads_street, ads_zip) VALUES (1, 1, 'y', NULL)",
     (), "SELECT ads FROM {ks}.lists WHERE id = 1", "[{street: 'x', zip: 1}, {street: 'y', zip: null}]", None),
    ("clash_vt_tags", "INSERT INTO {ks}.clash_vt_tags (tags_value, tags_value_2) VALUES (1, 7)", (),
     "SELECT tags FROM {ks}.clash WHERE tags_value = 1", "{5, 7}", None),
    ("lists_vt_tags", "INSERT INTO {ks}.lists_vt_tags (x, y) VALUES (2, 's')", (),
     "SELECT y FROM {ks}.lists_vt_tags WHERE x = 2", "s", None),
    ("bkey_vt_tags", "INSERT INTO {ks}.bkey_vt_tags (id, tags_value) VALUES (?, 'b')", (b"\x01",),
     "SELECT tags FROM {ks}.bkey WHERE id = 0x01", "{'a', 'b'}", None),
    ("lists_vt_fl", "INSERT INTO {ks}.lists_vt_fl (id, fl_index, fl_value) VALUES (1, 1, '[3, 4]')", (),
     "SELECT fl FROM {ks}.lists WHERE id = 1", "[[1, 2], [3, 4]]", None),
    ("lists_vt_tu", "INSERT INTO {ks}.lists_vt_tu (id, tu_value) VALUES (1, '(2, ''b'')')", (),
     "SELECT tu FROM {ks}.lists WHERE id = 1", "{(1, 'a'), (2, 'b')}", None),
    ("lists_vt_tu", "DELETE FROM {ks}.lists_vt_tu WHERE id = 1 AND tu_value = '(1, ''a'')'", (),
     "SELECT tu FROM {ks}.lists WHERE id = 1", "{(2, 'b')}", None),
    ("lists_vt_sa", "INSERT INTO {ks}.lists_vt_sa (id, sa_street, sa_zip) VALUES (1, 't', NULL)", (),
     "SELECT sa FROM {ks}.lists WHERE id = 1", "{{street: 's', zip: 2}, {street: 't', zip: null}}", None),
    ("lists_vt_sa", "DELETE FROM {ks}.lists_vt_sa WHERE id = 1 AND sa_street = 's'", (),
     "SELECT sa FROM {ks}.lists WHERE id = 1", "{{street: 't', zip: null}}", None),
    ("stat_vt_st", "INSERT INTO {ks}.stat_vt_st (id, st_value) VALUES (1, 'r')", (),
     "SELECT st FROM {ks}.stat WHERE id = 1 LIMIT 1", "{'p', 'q', 'r'}", None),
    ("stat_vt_st", "DELETE FROM {ks}.stat_vt_st WHERE id = 1 AND st_value = 'p'", (),
     "SELECT st FROM {ks}.stat WHERE id = 1 LIMIT 1", "{'q', 'r'}", None),
]


def connect(mode):
    return pyodbc.connect(f"DSN=QuarnCassDSN;QueryMode={mode}", autocommit=True)


class Checks:
    def __init__(self):
        self.failures = []
        self.passed = 0
        self.skipped = []

    def expect(self, what, actual, expected):
        if actual == expected:
            self.passed += 1
        else:
            self.failures.append(f"{what}: {actual!r} instead of {expected!r}")

    def skip(self, what, reason):
        self.skipped.append(f"{what}: pending, {reason}")


def check_table(cursor, checks, schema, table):
    """SQLColumns against the rows, keys, statistics and row identifiers of
    one table; returns its column names."""
    columns = cursor.columns(schema=schema, table=table).fetchall()
    names = [c.column_name for c in columns]
    checks.expect(f"{schema}.{table} has columns", bool(names), True)
    checks.expect(f"{schema}.{table} ordinals", [c.ordinal_position for c in columns],
                  list(range(1, len(columns) + 1)))
    checks.expect(f"{schema}.{table} distinct names", len(set(names)), len(names))
    by_name = {c.column_name: c for c in columns}

    keys = [k.column_name for k in cursor.primaryKeys(table, schema=schema)]
    checks.expect(f"{schema}.{table} keys are columns", [k for k in keys if k not in by_name], [])

    stats = cursor.statistics(table, schema=schema).fetchall()
    checks.expect(f"{schema}.{table} statistics name columns",
                  [s.column_name for s in stats if s.column_name not in by_name], [])
    unique = [s for s in stats if s.non_unique == 0]
    checks.expect(f"{schema}.{table} unique index is the key", [s.column_name for s in unique], keys)
    per_index = {}
    for s in stats:
        per_index.setdefault((s.non_unique, s.index_name), []).append(s.ordinal_position)
    checks.expect(f"{schema}.{table} ordinals in each index",
                  {k: v for k, v in per_index.items() if v != list(range(1, len(v) + 1))}, {})
    checks.expect(f"{schema}.{table} SQL_INDEX_UNIQUE", [s.column_name for s in cursor.statistics(
        table, schema=schema, unique=True)], keys)

    special = cursor.rowIdColumns(table, schema=schema).fetchall()
    checks.expect(f"{schema}.{table} best row id", [s.column_name for s in special], keys)
    checks.expect(f"{schema}.{table} best row id types", [(s.data_type, s.type_name) for s in special],
                  [(by_name[k].data_type, by_name[k].type_name) for k in keys if k in by_name])
    checks.expect(f"{schema}.{table} no row version", cursor.rowVerColumns(table, schema=schema).fetchall(), [])

    # Every listed column reads, alone and with the others; the values have
    # the types SQLColumns gives.
    quoted = ", ".join('"' + n.replace('"', '""') + '"' for n in names)
    try:
        rows = cursor.execute(f'SELECT {quoted} FROM "{schema}"."{table}" LIMIT 20').fetchall()
        checks.expect(f"{schema}.{table} read", len(rows[0]) if rows else len(names), len(names))
        described = [d[0] for d in cursor.description]
        checks.expect(f"{schema}.{table} result names", described, names)
    except pyodbc.Error as e:
        checks.failures.append(f"{schema}.{table} read: {e}")
    return names


def main():
    keyspace = f"catzoo_{os.getpid()}"
    try:
        setup = connect(1).cursor()
    except pyodbc.Error as e:
        print("no node:", e)
        return SKIP
    setup.execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                  "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    checks = Checks()
    try:
        made = set()
        for name, ddl, pending in SHAPES:
            if pending and not RUN_PENDING:
                checks.skip(f"shape {name}", pending)
                continue
            setup.execute(ddl.format(ks=keyspace))
            made.add(name)
        for row in ROWS:
            setup.execute(row.format(ks=keyspace))
        run(keyspace, made, setup, checks)
        altered_type(keyspace, setup, checks)
    finally:
        setup.execute(f"DROP KEYSPACE {keyspace}")
    for skipped in checks.skipped:
        print("SKIP:", skipped)
    for failure in checks.failures:
        print("FAIL:", failure)
    print(f"{checks.passed} checks passed, {len(checks.failures)} failed, {len(checks.skipped)} pending")
    return 1 if checks.failures else 0


def run(keyspace, made, setup, checks):
    cursor = connect(0).cursor()
    tables = cursor.tables(schema=keyspace).fetchall()
    names = [t.table_name for t in tables]
    expected = ["bkey", "bkey_vt_tags", "clash", "clash_vt_tags", "lists", "lists_vt_ads", "lists_vt_attrs",
                "lists_vt_fl", "lists_vt_sa", "lists_vt_tags", "lists_vt_tags_2", "lists_vt_tu", "stat",
                "stat_vt_st"]
    checks.expect("tables of the keyspace", [n for n in names if n in expected], expected)
    checks.expect("table types", {t.table_type for t in tables}, {"TABLE"})
    # Views are not presented (the guide says so), so no call lists them.
    checks.expect("a view is not listed", "stat_by_v" in names, False)

    columns = {}
    for table in names:
        columns[table] = check_table(cursor, checks, keyspace, table)
    checks.expect("a table named like a collection's table keeps its columns", columns.get("lists_vt_tags"),
                  ["x", "y"])
    checks.expect("the collection's table takes the next name", columns.get("lists_vt_tags_2"),
                  ["id", "tags_index", "tags_value"])
    checks.expect("a key named like the element column", columns.get("clash_vt_tags"),
                  ["tags_value", "tags_value_2"])
    checks.expect("a list's index is an int", [(c.column_name, c.type_name, c.data_type) for c in cursor.columns(
        schema=keyspace, table="lists_vt_tags_2", column="tags_index")], [("tags_index", "int", 4)])
    checks.expect("statistics of a table with indexes on collections", [
        (s.non_unique, s.index_name, s.column_name, s.ordinal_position)
        for s in cursor.statistics("lists", schema=keyspace)], [(0, None, "id", 1)])
    checks.expect("a collection's table has its own unique index", [
        (s.non_unique, s.column_name, s.ordinal_position) for s in cursor.statistics("lists_vt_tags_2",
                                                                                     schema=keyspace)],
        [(0, "id", 1), (0, "tags_index", 2)])
    checks.expect("rows of a collection's table", [tuple(r) for r in cursor.execute(
        f"SELECT * FROM {keyspace}.lists_vt_tags_2")], [(1, 0, "a"), (1, 1, "b")])
    # A static collection is the partition's: its table is keyed by the
    # partition key and gives each element once, however many rows hold it.
    checks.expect("a static collection's table", (columns.get("stat_vt_st"), [tuple(r) for r in cursor.execute(
        f"SELECT * FROM {keyspace}.stat_vt_st")], [tuple(r) for r in cursor.execute(
        f"SELECT st_value FROM {keyspace}.stat_vt_st WHERE id = 1 ORDER BY st_value DESC LIMIT 1")]),
                  (["id", "st_value"], [(1, "p"), (1, "q")], [("q",)]))
    checks.expect("a set of UDTs is keyed by the whole element", [
        k.column_name for k in cursor.primaryKeys("lists_vt_sa", schema=keyspace)], ["id", "sa_street", "sa_zip"])

    # Identifier arguments (in any letter case, unquoted) find the
    # collections' tables as they find tables.
    ident = connect(0)
    ident.set_attr(10014, 1)  # SQL_ATTR_METADATA_ID
    ic = ident.cursor()
    for table in ("lists", "lists_vt_tags_2"):
        found = [t.table_name for t in ic.tables(catalog="Cassandra", schema=keyspace, table=table.upper())]
        checks.expect(f"SQL_ATTR_METADATA_ID tables {table}", found, [table])
        checks.expect(f"SQL_ATTR_METADATA_ID columns {table}",
                      [c.column_name for c in ic.columns(catalog="Cassandra", schema=keyspace, table=table.upper(),
                                                         column="ID")], ["id"])

    # Type information agrees with the columns: every (type name, SQL type)
    # that SQLColumns gives is a row of SQLGetTypeInfo.
    info = {(t.type_name, t.data_type) for t in cursor.getTypeInfo()}
    used = {(c.type_name, c.data_type) for c in cursor.columns(schema=keyspace, table="%")}
    checks.expect("column types in the type information", sorted(used - info), [])

    # Cassandra's own keyspaces are system tables, and only those.
    system = cursor.tables(schema="system_schema").fetchall()
    checks.expect("system_schema is listed", "tables" in [t.table_name for t in system], True)
    checks.expect("system tables' type", {t.table_type for t in system}, {"SYSTEM TABLE"})
    by_type = {t.table_schem for t in cursor.tables(tableType="SYSTEM TABLE")}
    checks.expect("SYSTEM TABLE answers only Cassandra's keyspaces", (keyspace in by_type, "system" in by_type),
                  (False, True))
    check_table(cursor, checks, "system_schema", "keyspaces")

    for table, sql, params, back, expected, pending in WRITES:
        if pending and not RUN_PENDING:
            checks.skip(f"write {table}", pending)
            continue
        try:
            cursor.execute(sql.format(ks=keyspace), *params)
        except pyodbc.Error as e:
            checks.failures.append(f"write {table}: {e}")
            continue
        value = setup.execute(back.format(ks=keyspace)).fetchone()[0]
        checks.expect(f"write {table} read back through CQL", value, expected)

    # Blob keys compare by their bytes wherever the engine compares keys: a
    # read by key, a join with the parent, a removal of an element.
    blob_reads = [
        ("read by a marker", f"SELECT tags_value FROM {keyspace}.bkey_vt_tags WHERE id = ? ORDER BY tags_value",
         (b"\x01",), [("a",), ("b",)]),
        ("read by a literal", f"SELECT tags_value FROM {keyspace}.bkey_vt_tags WHERE id = 0x01 AND tags_value <> 'a'",
         (), [("b",)]),
        ("another key", f"SELECT tags_value FROM {keyspace}.bkey_vt_tags WHERE id = ?", (b"\x01\x00",), []),
        ("a join on the key", f"SELECT COUNT(*) FROM {keyspace}.bkey b JOIN {keyspace}.bkey_vt_tags v ON b.id = v.id",
         (), [(2,)]),
        ("keys ordered", f"SELECT id FROM {keyspace}.bkey WHERE id >= ? AND id < ?", (b"\x00", b"\x02"),
         [(b"\x01",)]),
    ]
    for what, sql, params, expected in blob_reads:
        try:
            checks.expect(f"blob key {what}", [tuple(r) for r in cursor.execute(sql, *params)], expected)
        except pyodbc.Error as e:
            checks.failures.append(f"blob key {what}: {e}")
    try:
        cursor.execute(f"DELETE FROM {keyspace}.bkey_vt_tags WHERE id = ? AND tags_value = 'a'", b"\x01")
        checks.expect("blob key removal read back through CQL",
                      setup.execute(f"SELECT tags FROM {keyspace}.bkey WHERE id = 0x01").fetchone()[0], "{'b'}")
    except pyodbc.Error as e:
        checks.failures.append(f"blob key removal: {e}")
    try:
        cursor.execute(f"SELECT * FROM {keyspace}.bkey WHERE id = 'a'")
        checks.failures.append("a blob compared with text was not refused")
    except pyodbc.Error as e:
        checks.expect("a blob compared with text", e.args[0], "22018")

    # An element of user-defined type with a NULL field is deleted as it was
    # added.
    try:
        cursor.execute(f"DELETE FROM {keyspace}.lists_vt_ads WHERE id = 1 AND ads_index = 1")
        value = setup.execute(f"SELECT ads FROM {keyspace}.lists WHERE id = 1").fetchone()[0]
        checks.expect("delete of an element with a NULL field", value, "[{street: 'x', zip: 1}]")
    except pyodbc.Error as e:
        checks.failures.append(f"delete of an element with a NULL field: {e}")


def altered_type(keyspace, setup, checks):
    """A field another client adds to a type under an open connection is
    found at once, and a write of one field through that connection keeps
    the field it added (or is refused, the value left as it was)."""
    setup.execute(f"CREATE TYPE {keyspace}.pt (x int)")
    setup.execute(f"CREATE TABLE {keyspace}.u (id int PRIMARY KEY, p frozen<pt>)")
    cursor = connect(0).cursor()
    checks.expect("columns before the change", [c.column_name for c in cursor.columns(schema=keyspace, table="u")],
                  ["id", "p_x"])
    setup.execute(f"ALTER TYPE {keyspace}.pt ADD y int")
    setup.execute(f"UPDATE {keyspace}.u SET p = {{x: 1, y: 2}} WHERE id = 1")
    checks.expect("columns after the change", [c.column_name for c in cursor.columns(schema=keyspace, table="u")],
                  ["id", "p_x", "p_y"])
    try:
        checks.expect("the added field reads", [tuple(r) for r in cursor.execute(
            f"SELECT p_y FROM {keyspace}.u WHERE id = 1")], [(2,)])
    except pyodbc.Error as e:
        checks.failures.append(f"the added field reads: {e}")
    try:
        cursor.execute(f"UPDATE {keyspace}.u SET p_x = 5 WHERE id = 1")
        expected = "{x: 5, y: 2}"
    except pyodbc.Error:
        expected = "{x: 1, y: 2}"
    checks.expect("a write of one field keeps the other client's",
                  setup.execute(f"SELECT p FROM {keyspace}.u WHERE id = 1").fetchone()[0], expected)


if __name__ == "__main__":
    sys.exit(main())