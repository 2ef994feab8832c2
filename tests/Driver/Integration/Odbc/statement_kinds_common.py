"""The kinds of statement the fault tests run against a node that does not
answer: a read, an INSERT, a counter update, an UPDATE and a DELETE of one
row, in SQL with parameters (modes 0 and 2) and in CQL with the values in
the text (mode 1), on the tables `create_tables` makes."""

KINDS = ("read", "insert", "counter", "update", "delete")

# kind: (SQL text with a parameter for the key, CQL text with {key} in it)
TEXTS = {
    "read": ("SELECT v FROM {ks}.t WHERE k = ?", "SELECT v FROM {ks}.t WHERE k = {key}"),
    "insert": ("INSERT INTO {ks}.t (k, v) VALUES (?, 'x')", "INSERT INTO {ks}.t (k, v) VALUES ({key}, 'x')"),
    "counter": ("UPDATE {ks}.c SET n = n + 1 WHERE k = ?", "UPDATE {ks}.c SET n = n + 1 WHERE k = {key}"),
    "update": ("UPDATE {ks}.t SET v = 'y' WHERE k = ?", "UPDATE {ks}.t SET v = 'y' WHERE k = {key}"),
    "delete": ("DELETE FROM {ks}.t WHERE k = ?", "DELETE FROM {ks}.t WHERE k = {key}"),
}


def create_tables(cursor, keyspace):
    cursor.execute(f"CREATE TABLE IF NOT EXISTS {keyspace}.t (k int PRIMARY KEY, v text)")
    cursor.execute(f"CREATE TABLE IF NOT EXISTS {keyspace}.c (k int PRIMARY KEY, n counter)")


def run(cursor, keyspace, kind, mode, key):
    """Runs the statement of this kind for the key (a read to its end)."""
    sql, cql = TEXTS[kind]
    if mode == 1:
        cursor.execute(cql.format(ks=keyspace, key=key))
    else:
        cursor.execute(sql.format(ks=keyspace), key)
    if kind == "read":
        cursor.fetchall()
