"""SELECTs through pyodbc and unixODBC in the SQL query mode (QueryMode=0)
against the node, each checked against the rows CQL mode (QueryMode=1)
returns for the same question: a WHERE the driver hands to Cassandra (the
driver log shows the CQL it ran), TOP, COUNT(*), and filters Cassandra cannot
run that the engine evaluates over the rows it reads.  In the default mode
(2) the same SQL runs in the engine, and CQL-only text falls back to CQL.
"*, *" over a join sorts by a position of either copy in both modes."""
import ast
import glob
import os
import re
import shutil
import sys
import tempfile

import pyodbc

FALLBACK = re.compile(r"The query failed to be parsed as SQL: .*\. Falling back to trying CQL\.")
DEMO = '"quarn_demo"'


def connection_string(mode, log_dir=None):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    text = f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={mode}"
    if log_dir:
        text += f";LogLevel=4;LogPath={log_dir}"
    return text


class LoggedConnection:
    """A connection whose driver log goes to a folder of its own; log() is
    what was written since the last call."""

    def __init__(self, mode):
        self.folder = tempfile.mkdtemp(prefix="quarn_e2e_log_")
        self.connection = pyodbc.connect(connection_string(mode, self.folder), autocommit=True)
        self.seen = 0

    def log(self):
        text = ""
        for name in sorted(glob.glob(os.path.join(self.folder, "*.log"))):
            with open(name, encoding="utf-8", errors="replace") as f:
                text += f.read()
        new, self.seen = text[self.seen:], len(text)
        return new

    def close(self):
        self.connection.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def rows_of(cursor, text):
    cursor.execute(text)
    names = [d[0] for d in cursor.description]
    return names, [tuple(row) for row in cursor.fetchall()]


# (what, SQL for the engine, CQL asking the same, a pattern of the CQL the
# driver must log in SQL mode, whether the row order is the node's own, what
# becomes of each CQL row (the row to expect, or None to drop it), whether the
# column names must agree)
CASES = (
    ("a select list of columns is what the node reads",
     "SELECT email, customer_id FROM quarn_demo.customers",
     "SELECT email, customer_id FROM quarn_demo.customers",
     rf'SELECT "customer_id", "email" FROM {DEMO}\."customers"$',
     True, None, True),
    ("a column twice is read once",
     "SELECT name, customer_id, name FROM quarn_demo.customers",
     "SELECT name, customer_id, name FROM quarn_demo.customers",
     rf'SELECT "customer_id", "name" FROM {DEMO}\."customers"$',
     True, None, True),
    ("a key filter goes down",
     "SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id = 3",
     "SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id = 3",
     rf'SELECT "customer_id", "name" FROM {DEMO}\."customers" WHERE "customer_id"\s+=\s+3\s+ALLOW FILTERING',
     True, None, True),
    ("a filter on a regular column is left to the engine",
     "SELECT customer_id, email FROM quarn_demo.customers WHERE name = 'Grace Hopper'",
     "SELECT customer_id, email FROM quarn_demo.customers WHERE name = 'Grace Hopper' ALLOW FILTERING",
     rf'SELECT "customer_id", "email", "name" FROM {DEMO}\."customers"$',
     True, None, True),
    ("TOP becomes the LIMIT",
     "SELECT TOP 2 name FROM quarn_demo.customers",
     "SELECT name FROM quarn_demo.customers LIMIT 2",
     rf'SELECT "name" FROM {DEMO}\."customers" LIMIT 2',
     True, None, True),
    ("TOP over a filter",
     "SELECT TOP 1 order_id, status FROM quarn_demo.orders WHERE customer_id = 1",
     "SELECT order_id, status FROM quarn_demo.orders WHERE customer_id = 1 LIMIT 1",
     rf'SELECT "order_id", "status" FROM {DEMO}\."orders" WHERE "customer_id"\s+=\s+1\s+LIMIT 1',
     True, None, True),
    ("COUNT(*) is counted by the node",
     "SELECT COUNT(*) FROM quarn_demo.customers",
     "SELECT COUNT(*) FROM quarn_demo.customers",
     rf'SELECT COUNT\(\*\) FROM {DEMO}\."customers"',
     True, None, False),
    ("COUNT(*) over a key filter is one CQL count",
     "SELECT COUNT(*) FROM quarn_demo.orders WHERE customer_id = 1",
     "SELECT COUNT(*) FROM quarn_demo.orders WHERE customer_id = 1",
     rf'SELECT COUNT\(\*\) FROM {DEMO}\."orders" WHERE "customer_id"\s+=\s+1',
     True, None, False),
    ("an alias names the column the node reads",
     "SELECT name AS who, customer_id FROM quarn_demo.customers WHERE customer_id = 1",
     "SELECT name AS who, customer_id FROM quarn_demo.customers WHERE customer_id = 1",
     rf'SELECT "customer_id", "name" FROM {DEMO}\."customers" WHERE "customer_id"\s+=\s+1',
     True, None, True),
    ("a derived table narrowed twice reads one column",
     "SELECT s.x FROM (SELECT name AS x, email, customer_id FROM quarn_demo.customers) s",
     "SELECT name FROM quarn_demo.customers",
     rf'SELECT "name" FROM {DEMO}\."customers"$',
     True, None, False),
    ("TOP over a filtered derived table",
     "SELECT TOP 3 y, x FROM (SELECT email AS x, name AS y FROM quarn_demo.customers WHERE customer_id = 4) s",
     "SELECT name, email FROM quarn_demo.customers WHERE customer_id = 4 LIMIT 3",
     rf'SELECT "email", "name" FROM {DEMO}\."customers" WHERE "customer_id"\s+=\s+4\s+LIMIT 3',
     True, None, False),
    ("an OR is evaluated by the engine",
     "SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id = 1 OR customer_id = 4",
     "SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id IN (1, 4)",
     rf'SELECT "customer_id", "name" FROM {DEMO}\."customers"$',
     False, None, True),
    ("<> is evaluated by the engine",
     "SELECT customer_id, email FROM quarn_demo.customers WHERE customer_id <> 2",
     "SELECT customer_id, email FROM quarn_demo.customers",
     rf'SELECT "customer_id", "email" FROM {DEMO}\."customers"$',
     False, lambda row: row if row[0] != 2 else None, True),
    ("arithmetic over the columns the node reads",
     "SELECT customer_id + 1, name, customer_id * 2 AS twice FROM quarn_demo.customers",
     "SELECT customer_id, name FROM quarn_demo.customers",
     rf'SELECT "customer_id", "name" FROM {DEMO}\."customers"$',
     True, lambda row: (row[0] + 1, row[1], row[0] * 2), False),
)


def check_sql_mode(sql_conn, cql, failures):
    for what, sql_text, cql_text, pattern, ordered, keep, same_names in CASES:
        try:
            sql_names, sql_rows = rows_of(sql_conn.connection.cursor(), sql_text)
        except pyodbc.Error as error:
            failures.append(f"mode 0, {what}: {sql_text!r} failed: {error.args}")
            sql_conn.log()
            continue
        log = sql_conn.log()
        cql_names, cql_rows = rows_of(cql, cql_text)
        if keep is not None:
            cql_rows = [adjusted for adjusted in (keep(row) for row in cql_rows) if adjusted is not None]
        if not cql_rows:
            failures.append(f"{what}: the CQL question {cql_text!r} found no rows to compare with")
        if not ordered:
            sql_rows, cql_rows = sorted(sql_rows), sorted(cql_rows)
        if sql_rows != cql_rows:
            failures.append(f"mode 0, {what}: {sql_rows} where CQL mode gives {cql_rows}")
        if same_names and sql_names != cql_names:
            failures.append(f"mode 0, {what}: columns {sql_names}, CQL mode's {cql_names}")
        if FALLBACK.search(log):
            failures.append(f"mode 0, {what}: the statement fell back to CQL")
        queries = re.findall(r"with the CQL query: (.*)", log)
        if not any(re.search(pattern, query.rstrip()) for query in queries):
            failures.append(f"mode 0, {what}: no CQL matching {pattern!r} in the log; it ran {queries}")


def check_virtual_table(sql_conn, cql, failures):
    """Some columns of the virtual table of a map column, in another order:
    the rows are the map's entries, as CQL mode reads them from the base
    table."""
    try:
        _names, rows = rows_of(sql_conn.connection.cursor(),
                               "SELECT attributes_value, sku FROM quarn_demo.products_vt_attributes")
    except pyodbc.Error as error:
        failures.append(f"mode 0: the virtual table's columns failed: {error.args}")
        return
    sql_conn.log()
    _names, base = rows_of(cql, "SELECT sku, attributes FROM quarn_demo.products")
    # CQL mode gives a map as its CQL literal: {'k': 'v', ...}.
    expected = sorted((value, sku) for sku, attributes in base
                      for value in (ast.literal_eval(attributes) if attributes else {}).values())
    if not expected or sorted(rows) != expected:
        failures.append(f"mode 0: the virtual table gave {sorted(rows)}, the base table's maps {expected}")


def check_default_mode(cql, failures):
    mixed = LoggedConnection(2)
    try:
        # The engine's SQL runs in the engine: the same rows, no fallback.
        for what, sql_text, _cql_text, pattern, ordered, _keep, _names in CASES:
            try:
                _names2, rows = rows_of(mixed.connection.cursor(), sql_text)
            except pyodbc.Error as error:
                failures.append(f"mode 2, {what}: {sql_text!r} failed: {error.args}")
                mixed.log()
                continue
            log = mixed.log()
            if FALLBACK.search(log):
                failures.append(f"mode 2, {what}: {sql_text!r} fell back to CQL")
            if not re.search(pattern, "\n".join(q.rstrip() for q in re.findall(r"with the CQL query: (.*)", log)),
                             re.MULTILINE):
                failures.append(f"mode 2, {what}: the engine's CQL is not in the log")
            if not rows:
                failures.append(f"mode 2, {what}: no rows")

        # CQL-only text goes to Cassandra as it is.
        text = "SELECT customer_id FROM quarn_demo.customers WHERE name = 'Grace Hopper' ALLOW FILTERING"
        try:
            _names, rows = rows_of(mixed.connection.cursor(), text)
            if [(3,)] != rows:
                failures.append(f"mode 2: ALLOW FILTERING answered {rows}")
        except pyodbc.Error as error:
            failures.append(f"mode 2: ALLOW FILTERING did not fall back: {error.args}")
        if not FALLBACK.search(mixed.log()):
            failures.append("mode 2: no fallback line for ALLOW FILTERING")

        keyspace = "quarn_e2e_sql"
        cql.execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
        cql.execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        cql.execute(f"CREATE TABLE {keyspace}.t (k int PRIMARY KEY, v text)")
        try:
            mixed.connection.cursor().execute(f"INSERT INTO {keyspace}.t (k, v) VALUES (1, 'kept') USING TTL 3600")
            if not FALLBACK.search(mixed.log()):
                failures.append("mode 2: no fallback line for USING TTL")
            _names, rows = rows_of(cql, f"SELECT v, TTL(v) FROM {keyspace}.t WHERE k = 1")
            if 1 != len(rows) or "kept" != rows[0][0] or not (0 < rows[0][1] <= 3600):
                failures.append(f"mode 2: the row written with a TTL reads back as {rows}")
        except pyodbc.Error as error:
            failures.append(f"mode 2: USING TTL did not fall back: {error.args}")
        finally:
            cql.execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
    finally:
        mixed.close()


def check_sql_mode_refuses_cql(sql_conn, failures):
    text = "SELECT customer_id FROM quarn_demo.customers WHERE name = 'Grace Hopper' ALLOW FILTERING"
    try:
        rows_of(sql_conn.connection.cursor(), text)
        failures.append("mode 0: CQL-only text ran")
    except pyodbc.Error as error:
        if error.args[0] != "42000":
            failures.append(f"mode 0: CQL-only text failed with {error.args}, not a syntax error")
    if FALLBACK.search(sql_conn.log()):
        failures.append("mode 0: CQL-only text fell back to CQL")


def check_star_twice_ordered(failures):
    """"*, *" over a join sorted by a position of either copy, in the SQL
    modes: the rows of the statement without ORDER BY, in the order of that
    column (NULLs first)."""
    join = "SELECT *, * FROM quarn_demo.customers x CROSS JOIN quarn_demo.orders y"
    for mode in (0, 2):
        cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
        try:
            _, unordered = rows_of(cursor, join)
            width = len(unordered[0]) // 2 if unordered else 0
            for position in (1, 3, width + 1, width + 3):
                sql_text = f"{join} ORDER BY {position}"
                try:
                    _, rows = rows_of(cursor, sql_text)
                except pyodbc.Error as error:
                    failures.append(f"mode {mode}: {sql_text!r} failed: {error.args}")
                    continue
                keys = [(row[position - 1] is not None, row[position - 1]) for row in rows]
                if sorted(rows, key=repr) != sorted(unordered, key=repr) or keys != sorted(keys):
                    failures.append(f"mode {mode}: {sql_text!r} gives {len(rows)} rows, not the join's "
                                    f"{len(unordered)} in the order of column {position}")
        finally:
            cursor.connection.close()


def main():
    failures = []
    cql = pyodbc.connect(connection_string(1), autocommit=True).cursor()
    sql_conn = LoggedConnection(0)
    try:
        check_sql_mode(sql_conn, cql, failures)
        check_sql_mode_refuses_cql(sql_conn, failures)
        check_virtual_table(sql_conn, cql, failures)
    finally:
        sql_conn.close()
    check_default_mode(cql, failures)
    check_star_twice_ordered(failures)

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"SQL SELECT end to end: {len(CASES)} questions agree with CQL mode")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
