"""CREATE TABLE, DROP TABLE, CREATE TABLE AS SELECT and CREATE INDEX through
pyodbc and unixODBC in the SQL query modes (QueryMode=0 and 2): the engine
creates and drops the table on the node (system_schema, read in CQL mode, and
SQLColumns both show it), the same statement again is 42S01 or 42S02 naming
the bare table, CREATE TABLE AS SELECT fails when it runs and makes nothing,
CREATE INDEX is HYC00 in SQL mode and runs as CQL in the default mode, a
mixed-case name folds unless EnableCaseSensitive is on, where "MixC" and mixc
are two tables that CREATE and DROP TABLE tell apart, a CREATE TABLE whose
columns Cassandra keeps in another order warns naming it, a read-only
connection changes nothing, and a table changed on a connection (ALTER TABLE,
DROP TABLE, CREATE TABLE) shows changed in that connection's next statement,
and a CREATE TABLE of more columns than a result counts (32767) is refused
with 42000 naming the limit, making nothing, the process and connection going
on, up to 65,536 definitions and past them."""
import sys
import time

import pyodbc

from sql_modes import connection_string, run_in_modes

KEYSPACE = "quarn_ddl_it"


def cql_cursor():
    return pyodbc.connect(connection_string(1), autocommit=True).cursor()


def tables(cql):
    rows = cql.execute(f"SELECT table_name FROM system_schema.tables WHERE keyspace_name = '{KEYSPACE}'").fetchall()
    return sorted(r[0] for r in rows)


def columns(cql, table):
    rows = cql.execute("SELECT column_name FROM system_schema.columns "
                       f"WHERE keyspace_name = '{KEYSPACE}' AND table_name = '{table}'").fetchall()
    return sorted(r[0] for r in rows)


def indexes(cql):
    rows = cql.execute(f"SELECT index_name FROM system_schema.indexes WHERE keyspace_name = '{KEYSPACE}'").fetchall()
    return sorted(r[0] for r in rows)


def failure_of(cursor, text):
    """The (SQLSTATE, message) of a statement that fails, or None."""
    try:
        cursor.execute(text)
    except pyodbc.Error as error:
        return (error.args[0], str(error.args[1]) if len(error.args) > 1 else "")
    return None


def expect_failure(failures, where, cursor, text, state, words):
    found = failure_of(cursor, text)
    if found is None:
        failures.append(f"{where}: {text!r} ran")
    elif (state is not None and found[0] != state) or words not in found[1]:
        failures.append(f"{where}: {text!r} failed with {found}, not {state} naming {words!r}")


def expect_runs(failures, where, cursor, text):
    found = failure_of(cursor, text)
    if found is not None:
        failures.append(f"{where}: {text!r} failed with {found}")


def set_up():
    cql = cql_cursor()
    cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    cql.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}")
    cql.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, v text)")
    cql.execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (1, 'one')")


def check_create_and_drop(mode, failures):
    where = f"mode {mode}"
    cql = cql_cursor()
    sql = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    t2 = f"t2_m{mode}"
    create = f"CREATE TABLE {KEYSPACE}.{t2} (k int, v text, PRIMARY KEY (k))"
    expect_runs(failures, where, sql, create)
    if columns(cql, t2) != ["k", "v"]:
        failures.append(f"{where}: system_schema.columns of {t2}: {columns(cql, t2)}")
    listed = sorted(r.column_name for r in sql.columns(table=t2, schema=KEYSPACE))
    if listed != ["k", "v"]:
        failures.append(f"{where}: SQLColumns of {t2}: {listed}")
    expect_failure(failures, where, sql, create, "42S01", t2)
    # The table's name alone, not qualified by its keyspace.
    found = failure_of(sql, create)
    if found is not None and f"{KEYSPACE}.{t2}" in found[1]:
        failures.append(f"{where}: the error names the qualified table: {found}")

    drop = f"DROP TABLE {KEYSPACE}.{t2}"
    expect_runs(failures, where, sql, drop)
    if t2 in tables(cql):
        failures.append(f"{where}: {t2} is still there after DROP TABLE")
    expect_failure(failures, where, sql, drop, "42S02", t2)
    # A statement prepared before the table went runs into the engine's own
    # check when it is executed.
    expect_runs(failures, where, sql, create)
    prepared = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    prepared.execute(drop)
    expect_failure(failures, where + " (re-executed)", prepared, drop, "42S02", t2)


def check_create_table_as_select(mode, failures):
    where = f"mode {mode}"
    cql = cql_cursor()
    sql = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    t3 = f"t3_m{mode}"
    found = failure_of(sql, f"CREATE TABLE {KEYSPACE}.{t3} AS SELECT k, v FROM {KEYSPACE}.t")
    if found is None:
        failures.append(f"{where}: CREATE TABLE AS SELECT ran")
    if t3 in tables(cql):
        failures.append(f"{where}: CREATE TABLE AS SELECT made {t3}")


def check_create_index(mode, failures):
    where = f"mode {mode}"
    cql = cql_cursor()
    sql = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    name = f"t_v_m{mode}"
    text = f"CREATE INDEX {name} ON {KEYSPACE}.t (v)"
    if mode == 0:
        expect_failure(failures, where, sql, text, "HYC00", "")
        if name in indexes(cql):
            failures.append(f"{where}: CREATE INDEX made {name}")
    else:
        expect_runs(failures, where, sql, text)
        # The node lists a new index once its schema change has settled.
        for _ in range(20):
            if name in indexes(cql):
                break
            time.sleep(0.5)
        if name not in indexes(cql):
            failures.append(f"{where}: no index {name} on the node: {indexes(cql)}")
        cql.execute(f"DROP INDEX {KEYSPACE}.{name}")


def check_letter_case(mode, failures):
    cql = cql_cursor()
    for sensitive, stored in ((0, f"mixt_m{mode}"), (1, f"MixT_m{mode}")):
        where = f"mode {mode}, EnableCaseSensitive={sensitive}"
        sql = pyodbc.connect(connection_string(mode) + f";EnableCaseSensitive={sensitive}", autocommit=True).cursor()
        create = f"CREATE TABLE {KEYSPACE}.MixT_m{mode} (K int, PRIMARY KEY (K))"
        expect_runs(failures, where, sql, create)
        if stored not in tables(cql):
            failures.append(f"{where}: {stored} is not on the node: {tables(cql)}")
        expect_failure(failures, where, sql, create, "42S01", f"MixT_m{mode}")
        expect_runs(failures, where, sql, f"DROP TABLE {KEYSPACE}.MixT_m{mode}")
        if stored in tables(cql):
            failures.append(f"{where}: {stored} is still there after DROP TABLE")


def check_names_differing_in_case(mode, failures):
    """With EnableCaseSensitive on, "MixC" and mixc are two tables: CREATE
    TABLE and DROP TABLE of one are not stopped by the other."""
    cql = cql_cursor()
    where = f"mode {mode}, EnableCaseSensitive=1"
    lower, mixed = f"mixc_m{mode}", f"MixC_m{mode}"
    cql.execute(f"CREATE TABLE IF NOT EXISTS {KEYSPACE}.{lower} (k int PRIMARY KEY)")
    sql = pyodbc.connect(connection_string(mode) + ";EnableCaseSensitive=1", autocommit=True).cursor()
    expect_failure(failures, where, sql, f'DROP TABLE {KEYSPACE}."{mixed}"', "42S02", mixed)
    expect_runs(failures, where, sql, f'CREATE TABLE {KEYSPACE}."{mixed}" (K int, PRIMARY KEY (K))')
    if not {lower, mixed} <= set(tables(cql)):
        failures.append(f"{where}: {lower} and {mixed} are not both on the node: {tables(cql)}")
    expect_failure(failures, where, sql, f'CREATE TABLE {KEYSPACE}."{mixed}" (K int, PRIMARY KEY (K))', "42S01", mixed)
    expect_runs(failures, where, sql, f'DROP TABLE {KEYSPACE}."{mixed}"')
    if tables(cql).count(lower) != 1 or mixed in tables(cql):
        failures.append(f"{where}: after DROP TABLE of {mixed}: {tables(cql)}")
    cql.execute(f"DROP TABLE {KEYSPACE}.{lower}")


# (what, the columns and key written, EnableCaseSensitive, the order the
# table keeps when it differs from the written one, else None)
ORDER_CASES = [
    ("the others not by name", "k int PRIMARY KEY, z int, a int", 0, "k, a, z"),
    ("the key written last", "v int, k int, PRIMARY KEY (k)", 0, "k, v"),
    ("the clustering columns as the key lists them", "a int, b int, c int, PRIMARY KEY (c, b)", 0, "c, b, a"),
    ("as Cassandra keeps them", "k int, c int, a int, z int, PRIMARY KEY (k, c)", 0, None),
    ("names as the table holds them", "k int PRIMARY KEY, Zed int, apple int", 0, "k, apple, zed"),
    ("case-sensitive names by their bytes", 'k int PRIMARY KEY, "Zed" int, "apple" int', 1, None),
]


def check_column_order(mode, failures):
    """A CREATE TABLE whose columns Cassandra keeps in another order than
    written says so in a warning naming the order, the order SQLColumns
    then lists and an INSERT without a column list fills."""
    for number, (what, written, sensitive, kept) in enumerate(ORDER_CASES):
        where = f"mode {mode}, {what}"
        sql = pyodbc.connect(connection_string(mode) + f";EnableCaseSensitive={sensitive}", autocommit=True).cursor()
        table = f"ord{number}_m{mode}"
        try:
            sql.execute(f"CREATE TABLE {KEYSPACE}.{table} ({written})")
        except pyodbc.Error as error:
            failures.append(f"{where}: CREATE TABLE failed: {error}")
            continue
        warnings = [m for m in sql.messages if "101136" in m[0]]
        listed = ", ".join(r.column_name for r in sql.columns(table=table, schema=KEYSPACE))
        if kept is None:
            if sql.messages:
                failures.append(f"{where}: warned {sql.messages}")
        elif len(warnings) != 1 or not warnings[0][0].startswith("[01000]") or \
                f"keeps its columns in the order {kept} (" not in warnings[0][1]:
            failures.append(f"{where}: warned {sql.messages}, not the order {kept}")
        elif listed != kept:
            failures.append(f"{where}: SQLColumns lists {listed}, the warning {kept}")
    sql = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    table = f"{KEYSPACE}.ord0_m{mode}"
    sql.execute(f"INSERT INTO {table} VALUES (1, 2, 3)")
    seen = [tuple(r) for r in sql.execute(f"SELECT k, a, z FROM {table}").fetchall()]
    if seen != [(1, 2, 3)]:
        failures.append(f"mode {mode}: an INSERT without a column list into (k, z, a) gave k, a, z {seen}")


def check_read_only(mode, failures):
    where = f"mode {mode}, read-only"
    cql = cql_cursor()
    before = tables(cql)
    sql = pyodbc.connect(connection_string(mode), autocommit=True, readonly=True).cursor()
    for text in (f"CREATE TABLE {KEYSPACE}.ro (k int, PRIMARY KEY (k))", f"DROP TABLE {KEYSPACE}.t"):
        if failure_of(sql, text) is None:
            failures.append(f"{where}: {text!r} ran")
    if tables(cql) != before:
        failures.append(f"{where}: the keyspace changed: {before} became {tables(cql)}")


def check_schema_change_seen(mode, failures):
    """The connection keeps what it learnt of a table while the schema stays
    the same: a change made on the same connection shows in its next
    statement."""
    where = f"mode {mode}, schema change"
    cql = cql_cursor()
    sc = f"sc_m{mode}"
    cql.execute(f"DROP TABLE IF EXISTS {KEYSPACE}.{sc}")
    cql.execute(f"CREATE TABLE {KEYSPACE}.{sc} (k int PRIMARY KEY, a int)")
    cql.execute(f"INSERT INTO {KEYSPACE}.{sc} (k, a) VALUES (1, 10)")
    sql = pyodbc.connect(connection_string(mode), autocommit=True).cursor()

    def names_and_row(step):
        try:
            row = sql.execute(f"SELECT * FROM {KEYSPACE}.{sc} WHERE k = 1").fetchone()
        except pyodbc.Error as error:
            failures.append(f"{where}, {step}: the SELECT failed: {error}")
            return None
        return ([d[0] for d in sql.description], None if row is None else list(row))

    first = names_and_row("before")
    if first != (["k", "a"], [1, 10]):
        failures.append(f"{where}, before: {first}")
    if mode == 2:
        # CQL on the same connection, through the fallback.
        expect_runs(failures, where, sql, f"ALTER TABLE {KEYSPACE}.{sc} ADD b text")
        cql.execute(f"UPDATE {KEYSPACE}.{sc} SET b = 'x' WHERE k = 1")
        seen = names_and_row("after ADD")
        if seen != (["k", "a", "b"], [1, 10, "x"]):
            failures.append(f"{where}, after ALTER TABLE ADD: {seen}")
        expect_runs(failures, where, sql, f"ALTER TABLE {KEYSPACE}.{sc} DROP a")
        seen = names_and_row("after DROP")
        if seen != (["k", "b"], [1, "x"]):
            failures.append(f"{where}, after ALTER TABLE DROP: {seen}")
    # Dropped and made again by the engine, with other columns and types.
    expect_runs(failures, where, sql, f"DROP TABLE {KEYSPACE}.{sc}")
    # The fallback sends the text on to the node, whose refusal names it too.
    expect_failure(failures, f"{where}, dropped", sql, f"SELECT * FROM {KEYSPACE}.{sc}",
                   "42S02" if mode == 0 else None, sc)
    expect_runs(failures, where, sql, f"CREATE TABLE {KEYSPACE}.{sc} (k int, c varchar(10), PRIMARY KEY (k))")
    cql.execute(f"INSERT INTO {KEYSPACE}.{sc} (k, c) VALUES (1, 'made again')")
    seen = names_and_row("made again")
    if seen != (["k", "c"], [1, "made again"]):
        failures.append(f"{where}, made again: {seen}")
    expect_runs(failures, where, sql, f"DROP TABLE {KEYSPACE}.{sc}")


def check_wide_table(mode, failures):
    where = f"mode {mode}"
    cql = cql_cursor()
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    limit = connection.getinfo(pyodbc.SQL_MAX_COLUMNS_IN_TABLE)
    if limit != 32767:
        failures.append(f"{where}: SQL_MAX_COLUMNS_IN_TABLE is {limit}, not 32767")
    sql = connection.cursor()
    for definitions in (32768, 65536, 65537):
        wide = f"wide{definitions}_m{mode}"
        text = (f"CREATE TABLE {KEYSPACE}.{wide} (k int PRIMARY KEY, "
                + ", ".join(f"c{i} int" for i in range(definitions - 1)) + ")")
        found = failure_of(sql, text)
        if found is None or found[0] != "42000" or "more columns than the data source allows (32767)" not in found[1]:
            failures.append(f"{where}, {definitions} definitions: {str(found)[:300]}")
        if wide in tables(cql):
            failures.append(f"{where}, {definitions} definitions: the table was made")
    # The connection goes on.
    rows = sql.execute(f"SELECT v FROM {KEYSPACE}.t WHERE k = 1").fetchall()
    if [tuple(r) for r in rows] != [("one",)]:
        failures.append(f"{where}: after the refusals the table reads {rows}")


def main():
    try:
        set_up()
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return 77
    try:
        return run_in_modes(check_create_and_drop, check_create_table_as_select, check_create_index,
                            check_letter_case, check_names_differing_in_case, check_column_order,
                            check_read_only, check_schema_change_seen, check_wide_table)
    finally:
        cql_cursor().execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")


if __name__ == "__main__":
    sys.exit(main())
