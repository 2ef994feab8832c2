"""UPDATE and DELETE whose SET value or condition is a correlated sub-query,
through pyodbc and unixODBC in the SQL query modes (QueryMode=0 and 2).  The
driver caches a table that a plan reads more than once, such as the table of
a correlated sub-query, and the cache holds the columns the statement reads:
each statement changes exactly the rows the sub-query picks, as CQL mode then
reads them, and gives their count; a NOT EXISTS standing as the whole
condition of an UPDATE or a DELETE is negated in place like any other NOT.  The same
UPDATE prepared once runs with two sets of values."""
import sys

import pyodbc

from sql_modes import connection_string, run_in_modes

KEYSPACE = "quarn_dml_subquery"
# Customer keys and, per order, (id, customer, amount).
CUSTOMERS = range(1, 7)
ORDERS = [(1, 1, 10), (2, 1, 70), (3, 2, 20), (4, 4, 90), (5, 4, 30), (6, 4, 60), (7, 9, 99)]


def cql_cursor():
    return pyodbc.connect(connection_string(1), autocommit=True).cursor()


def load(cql):
    cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    cql.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}")
    cql.execute(f"CREATE TABLE {KEYSPACE}.c (k int PRIMARY KEY, n int, note text)")
    cql.execute(f"CREATE TABLE {KEYSPACE}.o (id int PRIMARY KEY, ck int, amt int)")
    for k in CUSTOMERS:
        cql.execute(f"INSERT INTO {KEYSPACE}.c (k, n, note) VALUES ({k}, -1, 'none')")
    for order in ORDERS:
        cql.execute(f"INSERT INTO {KEYSPACE}.o (id, ck, amt) VALUES {order}")


def customers(cql):
    return sorted(tuple(r) for r in cql.execute(f"SELECT k, n, note FROM {KEYSPACE}.c").fetchall())


def check(mode, failures):
    cql = cql_cursor()
    load(cql)
    sql = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    counts = {k: sum(1 for _, ck, _ in ORDERS if ck == k) for k in CUSTOMERS}
    big = {ck for _, ck, amt in ORDERS if amt > 50}
    steps = [
        (f"UPDATE {KEYSPACE}.c SET n = (SELECT COUNT(*) FROM {KEYSPACE}.o WHERE o.ck = c.k)", len(CUSTOMERS),
         [(k, counts[k], "none") for k in CUSTOMERS]),
        (f"UPDATE {KEYSPACE}.c SET note = 'big' WHERE EXISTS "
         f"(SELECT * FROM {KEYSPACE}.o WHERE o.ck = c.k AND o.amt > 50)", len(big & set(CUSTOMERS)),
         [(k, counts[k], "big" if k in big else "none") for k in CUSTOMERS]),
        (f"UPDATE {KEYSPACE}.c SET note = 'lonely' WHERE NOT EXISTS (SELECT * FROM {KEYSPACE}.o WHERE o.ck = c.k)",
         sum(1 for k in CUSTOMERS if counts[k] == 0),
         [(k, counts[k], "big" if k in big else ("none" if counts[k] else "lonely")) for k in CUSTOMERS]),
        (f"DELETE FROM {KEYSPACE}.c WHERE NOT EXISTS (SELECT * FROM {KEYSPACE}.o WHERE o.ck = c.k)",
         sum(1 for k in CUSTOMERS if counts[k] == 0),
         [(k, counts[k], "big" if k in big else "none") for k in CUSTOMERS if counts[k] > 0]),
    ]
    for text, count, wanted in steps:
        where = f"mode {mode}: {text}"
        try:
            changed = sql.execute(text).rowcount
        except pyodbc.Error as error:
            failures.append(f"{where}: {error}")
            continue
        if changed != count:
            failures.append(f"{where}: row count {changed}, not {count}")
        got = customers(cql)
        if got != wanted:
            failures.append(f"{where}: rows {got}, not {wanted}")


def check_with_markers(mode, failures):
    """The same statement prepared once and run with two values, each run
    on the table the earlier one left."""
    cql = cql_cursor()
    load(cql)
    sql = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    text = (f"UPDATE {KEYSPACE}.c SET n = (SELECT COUNT(*) FROM {KEYSPACE}.o WHERE o.ck = c.k AND o.amt > ?) "
            f"WHERE k < ?")
    for floor, below in ((25, 3), (50, 6)):
        where = f"mode {mode}: {text} with {floor}, {below}"
        try:
            sql.execute(text, floor, below)
        except pyodbc.Error as error:
            failures.append(f"{where}: {error}")
            continue
        got = {k: n for k, n, _ in customers(cql) if k < below}
        wanted = {k: sum(1 for _, ck, amt in ORDERS if ck == k and amt > floor) for k in CUSTOMERS if k < below}
        if got != wanted:
            failures.append(f"{where}: {got}, not {wanted}")


def main():
    try:
        return run_in_modes(check, check_with_markers)
    finally:
        try:
            cql_cursor().execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        except pyodbc.Error:
            pass


if __name__ == "__main__":
    sys.exit(main())
