"""The catalog functions through pyodbc as a reporting tool calls them: NULL
and "%" arguments, quoted mixed-case names, tables with the virtual tables
of their collections, columns, key columns with KEY_SEQ, the foreign keys of
the virtual tables, statistics with a secondary index, type information,
SQLProcedures and SQLProcedureColumns refused as an optional feature, and
no virtual table in the CQL mode (QueryMode=1), whose tables keep their
collections as columns."""
import os
import sys

import pyodbc

SKIP = 77


def main():
    keyspace = f"cd37cat_{os.getpid()}"
    setup = pyodbc.connect("DSN=QuarnCassDSN;QueryMode=1", autocommit=True)
    ddl = setup.cursor()
    ddl.execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    failures = []
    try:
        ddl.execute(f"CREATE TABLE {keyspace}.orders (a int, b text, c int, v text, ts timestamp, "
                    "tags list<text>, attrs map<text, int>, PRIMARY KEY ((a, b), c))")
        ddl.execute(f"CREATE INDEX orders_v ON {keyspace}.orders (v)")
        ddl.execute(f'CREATE TABLE {keyspace}."MixedCase" ("Id" int PRIMARY KEY, "Name" text)')
        check(keyspace, failures)
    finally:
        ddl.execute(f"DROP KEYSPACE {keyspace}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


def expect(failures, what, actual, expected):
    if actual != expected:
        failures.append(f"{what}: {actual!r} instead of {expected!r}")


def check(keyspace, failures):
    cursor = pyodbc.connect("DSN=QuarnCassDSN", autocommit=True).cursor()
    everything = ["MixedCase", "orders", "orders_vt_attrs", "orders_vt_tags"]

    # Tables: NULL and "%" ask for every table; rows sorted by type, catalog,
    # schema and name; the collections' virtual tables are tables too.
    for table in (None, "%"):
        rows = cursor.tables(table=table, catalog=None, schema=keyspace).fetchall()
        expect(failures, f"tables {table!r}", [r.table_name for r in rows], everything)
        expect(failures, f"catalogs of tables {table!r}", {r.table_cat for r in rows}, {"Cassandra"})
        expect(failures, f"types of tables {table!r}", {r.table_type for r in rows}, {"TABLE"})
        expect(failures, f"remarks of tables {table!r}", {r.remarks for r in rows}, {None})
    expect(failures, "a pattern", [r.table_name for r in cursor.tables(table="orders\\_vt%", schema=keyspace)],
           ["orders_vt_attrs", "orders_vt_tags"])
    expect(failures, "catalog Cassandra", len(cursor.tables(catalog="Cassandra", schema=keyspace).fetchall()), 4)
    expect(failures, "another catalog", cursor.tables(catalog="Other", schema=keyspace).fetchall(), [])
    expect(failures, "catalog list", [r.table_cat for r in cursor.tables(catalog="%", schema="", table="")],
           ["Cassandra"])
    schemas = [r.table_schem for r in cursor.tables(catalog="", schema="%", table="")]
    if keyspace not in schemas or schemas != sorted(schemas):
        failures.append(f"schema list {schemas!r}")

    # Columns in ordinal order (keys first, then the others as Cassandra
    # orders them); collections are not columns of their table.
    columns = cursor.columns(table="orders", schema=keyspace).fetchall()
    expect(failures, "columns", [(c.column_name, c.ordinal_position) for c in columns],
           [("a", 1), ("b", 2), ("c", 3), ("ts", 4), ("v", 5)])
    by_name = {c.column_name: c for c in columns}
    expect(failures, "int column", (by_name["a"].data_type, by_name["a"].type_name, by_name["a"].num_prec_radix,
                                    by_name["a"].decimal_digits), (4, "int", 10, 0))
    expect(failures, "timestamp column", by_name["ts"].data_type, 93)
    expect(failures, "text radix and digits", (by_name["v"].num_prec_radix, by_name["v"].decimal_digits),
           (None, None))
    expect(failures, "nullability of a key column and another",
           ((by_name["a"].nullable, by_name["a"].is_nullable), (by_name["v"].nullable, by_name["v"].is_nullable)),
           ((0, "NO"), (1, "YES")))
    mixed = cursor.columns(table="MixedCase", schema=keyspace).fetchall()
    expect(failures, "mixed-case columns", [c.column_name for c in mixed], ["Id", "Name"])
    expect(failures, "one column by name", [c.column_name for c in cursor.columns(
        table="MixedCase", schema=keyspace, column="Name")], ["Name"])
    expect(failures, "columns of every table", len(cursor.columns(schema=keyspace, table="%").fetchall()),
           len(columns) + len(mixed) + len(cursor.columns(table="orders\\_vt%", schema=keyspace).fetchall()))

    # Key columns: partition key, then clustering columns; a virtual table's
    # key ends with its element's index.
    keys = cursor.primaryKeys("orders", schema=keyspace).fetchall()
    expect(failures, "primary keys", [(k.column_name, k.key_seq, k.pk_name) for k in keys],
           [("a", 1, None), ("b", 2, None), ("c", 3, None)])
    list_keys = [(k.column_name, k.key_seq) for k in cursor.primaryKeys("orders_vt_tags", schema=keyspace)]
    expect(failures, "virtual table keys", [k[1] for k in list_keys], [1, 2, 3, 4])
    expect(failures, "virtual table key names", [k[0] for k in list_keys][:3], ["a", "b", "c"])
    expect(failures, "mixed-case key", [k.column_name for k in cursor.primaryKeys("MixedCase", schema=keyspace)],
           ["Id"])
    expect(failures, "keys of no table", cursor.primaryKeys("no_such_table", schema=keyspace).fetchall(), [])

    # Each virtual table refers to its parent by the parent's key columns.
    foreign = cursor.foreignKeys(table="orders", schema=keyspace).fetchall()
    expect(failures, "foreign keys", [(f.fktable_name, f.fkcolumn_name, f.key_seq) for f in foreign],
           [("orders_vt_attrs", "a", 1), ("orders_vt_attrs", "b", 2), ("orders_vt_attrs", "c", 3),
            ("orders_vt_tags", "a", 1), ("orders_vt_tags", "b", 2), ("orders_vt_tags", "c", 3)])
    expect(failures, "foreign key rules", {(f.pktable_cat, f.pktable_name, f.update_rule, f.delete_rule,
                                            f.deferrability) for f in foreign},
           {("Cassandra", "orders", 0, 0, 6)})
    expect(failures, "foreign keys of one virtual table",
           len(cursor.foreignKeys(foreignTable="orders_vt_tags", foreignSchema=keyspace).fetchall()), 3)

    # Statistics: the key as one unique index, the secondary index apart.
    stats = cursor.statistics("orders", schema=keyspace).fetchall()
    expect(failures, "statistics", [(s.non_unique, s.index_name, s.column_name, s.type) for s in stats],
           [(0, None, "a", 3), (0, None, "b", 3), (0, None, "c", 3), (1, "orders_v", "v", 3)])

    # Type information: every type once, TIMESTAMP as ODBC 3 reports it.
    types = cursor.getTypeInfo().fetchall()
    if not types or 93 not in {t.data_type for t in types}:
        failures.append(f"type information {[(t.type_name, t.data_type) for t in types]!r}")
    expect(failures, "one type", {t.type_name for t in cursor.getTypeInfo(pyodbc.SQL_INTEGER)}, {"int"})

    try:
        cursor.procedures().fetchall()
        failures.append("SQLProcedures answered")
    except pyodbc.Error as error:
        expect(failures, "SQLProcedures", error.args[0], "HYC00")
    # Cassandra has no stored procedures: their columns are refused alike.
    try:
        cursor.procedureColumns(procedure="%").fetchall()
        failures.append("SQLProcedureColumns answered")
    except pyodbc.Error as error:
        expect(failures, "SQLProcedureColumns", error.args[0], "HYC00")

    # The CQL mode has no virtual tables: a collection is a column of its
    # table, and the catalog functions agree on it.
    cql = pyodbc.connect("DSN=QuarnCassDSN;QueryMode=1", autocommit=True).cursor()
    expect(failures, "tables in CQL mode", [r.table_name for r in cql.tables(schema=keyspace)], ["MixedCase", "orders"])
    expect(failures, "columns of a virtual table in CQL mode",
           cql.columns(table="orders_vt_tags", schema=keyspace).fetchall(), [])
    expect(failures, "collection columns in CQL mode",
           sorted(r.column_name for r in cql.columns(table="orders", schema=keyspace) if r.column_name in ("tags", "attrs")),
           ["attrs", "tags"])


if __name__ == "__main__":
    sys.exit(main())
