"""Text longer than its column's declared size (StringColumnLength, 4000 by
default) through the engine's temporary tables, by pyodbc and unixODBC in
QueryMode=0 and 2, with the default length and with StringColumnLength=64:
an uncorrelated IN (SELECT ...), a table the plan reads twice and a full
outer join give every value whole, as the table's plain rows do.  The text
values are 5000 and 20000 characters long (one of them not ASCII), short,
empty and NULL."""
import sys

import pyodbc

from sql_modes import SKIP, connection_string, run_in_modes

KEYSPACE = "quarn_long_text_it"
LONG = "L" * 4990 + "0123456789"
LONGER = "".join(chr(ord("a") + i % 26) for i in range(19998)) + "\u00e9\u20ac"
# id: (g, t) of table a, and of table b.
A = {1: (1, LONG), 2: (0, "short"), 3: (1, None), 4: (0, LONGER), 5: (1, "")}
B = {1: (1, LONG), 4: (0, LONGER), 6: (0, "other"), 7: (1, LONG)}


def load(cql):
    cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    cql.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', "
                "'replication_factor': 1}")
    for table, rows in (("a", A), ("b", B)):
        cql.execute(f"CREATE TABLE {KEYSPACE}.{table} (id int PRIMARY KEY, g int, t text)")
        for key, (group, text) in rows.items():
            value = "null" if text is None else "'" + text.replace("'", "''") + "'"
            cql.execute(f"INSERT INTO {KEYSPACE}.{table} (id, g, t) VALUES ({key}, {group}, {value})")


def cases():
    """(name, SQL, the rows in any order), worked out from A and B."""
    texts_b = {t for _, t in B.values() if t is not None}
    yield ("IN over long text",
           f"SELECT id, t FROM {KEYSPACE}.a WHERE t IN (SELECT t FROM {KEYSPACE}.b)",
           [(k, t) for k, (_, t) in A.items() if t in texts_b])
    yield ("IN over keys, long text outside",
           f"SELECT id, t FROM {KEYSPACE}.a WHERE id IN (SELECT id FROM {KEYSPACE}.b)",
           [(k, t) for k, (_, t) in A.items() if k in B])
    yield ("a table read twice",
           f"SELECT x.id, y.id, y.t FROM {KEYSPACE}.a x JOIN {KEYSPACE}.a y ON x.g = y.g",
           [(i, j, tj) for i, (gi, _) in A.items() for j, (gj, tj) in A.items() if gi == gj])
    outer = [(i, j, ti, tj) for i, (_, ti) in A.items() for j, (_, tj) in B.items() if i == j]
    outer += [(i, None, ti, None) for i, (_, ti) in A.items() if i not in B]
    outer += [(None, j, None, tj) for j, (_, tj) in B.items() if j not in A]
    yield ("a full outer join",
           f"SELECT x.id, y.id, x.t, y.t FROM {KEYSPACE}.a x FULL OUTER JOIN {KEYSPACE}.b y ON x.id = y.id",
           outer)


def shown(rows):
    return [tuple(f"<{len(v)} chars>" if isinstance(v, str) and len(v) > 20 else v for v in row) for row in rows]


def check(mode, failures):
    for extra in ("", ";StringColumnLength=64"):
        where = f"mode {mode}{extra}"
        connection = pyodbc.connect(connection_string(mode) + extra, autocommit=True)
        cursor = connection.cursor()
        for name, sql, expected in cases():
            try:
                rows = [tuple(row) for row in cursor.execute(sql).fetchall()]
            except pyodbc.Error as error:
                failures.append(f"{where}, {name}: failed with {error.args}")
                continue
            if sorted(rows, key=repr) != sorted(expected, key=repr):
                failures.append(f"{where}, {name}: {shown(rows)}, not {shown(expected)}")
        connection.close()


def main():
    try:
        cql = pyodbc.connect(connection_string(1), autocommit=True).cursor()
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    load(cql)
    try:
        return run_in_modes(check)
    finally:
        cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")


if __name__ == "__main__":
    sys.exit(main())
