"""Writing statements through pyodbc and unixODBC in the SQL query modes.  The
builder's refusals of an INSERT, UPDATE or MERGE come back with their SQLSTATE
and name in SQL mode (QueryMode=0).  In SQL mode and in the default mode
(QueryMode=2) the engine runs INSERT (with and without a column list,
multi-row VALUES, from a query, into its own source), DEFAULT VALUES (which
Cassandra's keys refuse), UPDATE, DELETE (a WHERE that is a NOT as a whole too)
and UPSERT: each reports its row
count and leaves the rows that CQL mode then reads; a key condition goes to
Cassandra as a CQL WHERE; a blob of more than one data chunk is copied byte for
byte; a counter changes by adding to it, and a counter table takes no
INSERT.  CQL-only text still falls back to CQL in the default mode."""
import atexit
import os
import shutil
import sys
import tempfile

import pyodbc

KEYSPACE = "quarn_sql_dml"
BLOB = bytes((i * 7 + 3) % 256 for i in range(200_000))


def plain_string(mode, extra=""):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};QueryMode={mode}{extra}"


def refusal(cursor, text):
    """The (SQLSTATE, message) of a statement that must fail."""
    try:
        cursor.execute(text)
    except pyodbc.Error as error:
        return (error.args[0], str(error.args[1]) if len(error.args) > 1 else "")
    return None


def rows(cql, table):
    cql.execute(f"SELECT * FROM {KEYSPACE}.{table}")
    return sorted(tuple(r) for r in cql.fetchall())


def builder_refusals(cql, failures):
    cql.execute(f"CREATE TABLE {KEYSPACE}.r (k int PRIMARY KEY, v int)")
    sql = pyodbc.connect(plain_string(0), autocommit=True).cursor()
    cases = (
        (f"INSERT INTO {KEYSPACE}.r (k, v) VALUES (2)", "21S01", ""),
        (f"INSERT INTO {KEYSPACE}.r (k, k) VALUES (2, 3)", "42000", "k"),
        (f"UPDATE {KEYSPACE}.r SET v = 1, v = 2 WHERE k = 1", "42000", "v"),
        (f"UPDATE {KEYSPACE}.r SET nosuch = 1", "42S22", "nosuch"),
        (f"DELETE FROM {KEYSPACE}.nosuch", "42S02", "nosuch"),
    )
    for text, state, words in cases:
        found = refusal(sql, text)
        if found is None:
            failures.append(f"mode 0: {text!r} ran")
        elif found[0] != state or words not in found[1]:
            failures.append(f"mode 0: {text!r} failed with {found}, not {state} naming {words!r}")


def writes(mode, cql, failures):
    t, s, b = f"{KEYSPACE}.t{mode}", f"{KEYSPACE}.s{mode}", f"{KEYSPACE}.b{mode}"
    for table in (t, s):
        cql.execute(f"CREATE TABLE {table} (k int PRIMARY KEY, v text, w int)")
    cql.execute(f"CREATE TABLE {b} (k int PRIMARY KEY, data blob)")
    cql.execute(f"CREATE TABLE {b}c (k int PRIMARY KEY, data blob)")
    cql.execute(f"INSERT INTO {b} (k, data) VALUES (1, 0x{BLOB.hex()})")
    c = f"{KEYSPACE}.cnt{mode}"
    cql.execute(f"CREATE TABLE {c} (k int PRIMARY KEY, hits counter)")
    cql.execute(f"UPDATE {c} SET hits = hits + 1 WHERE k = 1")
    logs = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, logs, ignore_errors=True)
    cursor = pyodbc.connect(plain_string(mode, f";LogLevel=6;LogPath={logs}"), autocommit=True).cursor()

    def run(text, count, table, expected):
        try:
            cursor.execute(text)
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: {text!r} failed: {error.args}")
            return
        if cursor.rowcount != count:
            failures.append(f"mode {mode}: {text!r} counted {cursor.rowcount}, not {count}")
        found = rows(cql, table.split(".")[1])
        if found != expected:
            failures.append(f"mode {mode}: after {text!r} the rows are {found}, not {expected}")

    base = [(1, "a", 10), (2, "b", 20), (3, None, None), (4, "d", 40), (5, "e", 50)]
    run(f"INSERT INTO {t} (k, v, w) VALUES (1, 'a', 10)", 1, t, base[:1])
    run(f"INSERT INTO {t} VALUES (2, 'b', 20)", 1, t, base[:2])
    run(f"INSERT INTO {t} (k) VALUES (3)", 1, t, base[:3])
    run(f"INSERT INTO {t} (w, k, v) VALUES (40, 4, 'd'), (50, 5, 'e')", 2, t, base)
    run(f"INSERT INTO {s} SELECT k, v, w FROM {t}", 5, s, base)
    shifted = sorted(base + [(k + 100, v, w) for k, v, w in base])
    run(f"INSERT INTO {s} SELECT k + 100, v, w FROM {s}", 5, s, shifted)
    if refusal(cursor, f"INSERT INTO {t} DEFAULT VALUES") is None:
        failures.append(f"mode {mode}: DEFAULT VALUES ran although the key has no default")
    if rows(cql, f"t{mode}") != base:
        failures.append(f"mode {mode}: DEFAULT VALUES wrote {rows(cql, f't{mode}')}")

    updated = [(1, "a", 11)] + base[1:]
    run(f"UPDATE {t} SET w = 11 WHERE k = 1", 1, t, updated)
    updated[1] = (2, "x", 20)
    run(f"UPDATE {t} SET v = 'x' WHERE w = 20", 1, t, updated)
    updated[3] = (4, "d", 0)
    run(f"UPDATE {t} SET w = 0 WHERE k = 4 AND v = 'd'", 1, t, updated)
    run(f"UPDATE {t} SET w = 0 WHERE k = 5 AND v = 'd'", 0, t, updated)
    # A key no row has: nothing is created, unlike CQL's UPDATE.
    run(f"UPDATE {t} SET w = 1 WHERE k = 99", 0, t, updated)
    # A WHERE that is a NOT as a whole, as in a SELECT.
    updated = [(k, v, w if k == 2 else 8) for k, v, w in updated]
    run(f"UPDATE {t} SET w = 8 WHERE NOT (k = 2)", 4, t, updated)
    updated = [(k, v, w if k in (2, 3) else 9) for k, v, w in updated]
    run(f"UPDATE {t} SET w = 9 WHERE k NOT IN (2, 3)", 3, t, updated)
    updated = [(k, v, 7) for k, v, _ in updated]
    run(f"UPDATE {t} SET w = 7", 5, t, updated)

    left = [r for r in shifted if r[0] != 101]
    run(f"DELETE FROM {s} WHERE k = 101", 1, s, left)
    left = [r for r in left if r[1] != "b"]
    run(f"DELETE FROM {s} WHERE v = 'b'", 2, s, left)
    left = [r for r in left if not (r[0] == 104 and r[2] == 40)]
    run(f"DELETE FROM {s} WHERE k = 104 AND w = 40", 1, s, left)
    gone = [r for r in left if r[1] is not None and not r[1].startswith("a")]
    left = [r for r in left if r not in gone]
    run(f"DELETE FROM {s} WHERE v NOT LIKE 'a%'", len(gone), s, left)
    gone = [r for r in left if r[0] not in (3, 4, 5)]
    left = [r for r in left if r not in gone]
    run(f"DELETE FROM {s} WHERE k NOT IN (SELECT k FROM {t} WHERE k > 2)", len(gone), s, left)
    run(f"DELETE FROM {s}", len(left), s, [])

    # UPSERT appends its row once, then updates it (its SET names the key).
    run(f"UPSERT {t} SET k = 9, v = 'u' WHERE k = 9", 1, t, sorted(updated + [(9, "u", None)]))
    run(f"UPSERT {t} SET k = 9, v = 'u' WHERE k = 9", 1, t, sorted(updated + [(9, "u", None)]))
    found = refusal(cursor, f"UPSERT {t} SET k = 8, v = v WHERE k = 8")
    if found is None:
        failures.append(f"mode {mode}: an UPSERT reading its own target ran")
    elif mode == 0 and "UPSERT" not in found[1].upper():
        failures.append(f"mode {mode}: an UPSERT reading its own target failed with {found}")

    # A blob of several data chunks, copied and then updated from itself.
    run(f"INSERT INTO {b}c SELECT k, data FROM {b}", 1, f"{b}c", [(1, BLOB)])
    run(f"UPDATE {b}c SET data = data WHERE k = 1", 1, f"{b}c", [(1, BLOB)])

    # A counter changes by one counter update per row; an INSERT of a counter
    # table is refused by the engine, not handed on to Cassandra.
    run(f"UPDATE {c} SET hits = hits + 2 WHERE k = 1", 1, c, [(1, 3)])
    found = refusal(cursor, f"INSERT INTO {c} (k, hits) VALUES (2, 5)")
    if found is None or found[0] != "42000" or "hits" not in found[1]:
        failures.append(f"mode {mode}: an INSERT of a counter table gave {found}")

    # A virtual table's rows are the elements of its parent's collection.
    cql.execute(f"CREATE TABLE {KEYSPACE}.n{mode} (id int PRIMARY KEY, tags set<text>)")
    cql.execute(f"INSERT INTO {KEYSPACE}.n{mode} (id, tags) VALUES (1, {{'a', 'b'}})")
    cursor = pyodbc.connect(plain_string(mode), autocommit=True).cursor()
    run(f"INSERT INTO {KEYSPACE}.n{mode}_vt_tags (id, tags_value) VALUES (1, 'c')", 1, f"{KEYSPACE}.n{mode}",
        [(1, "{'a', 'b', 'c'}")])
    run(f"DELETE FROM {KEYSPACE}.n{mode}_vt_tags WHERE tags_value = 'a'", 1, f"{KEYSPACE}.n{mode}", [(1, "{'b', 'c'}")])

    log = ""
    for name in os.listdir(logs):
        with open(os.path.join(logs, name), encoding="utf-8", errors="replace") as f:
            log += f.read()
    if "Falling back to trying CQL" in log:
        failures.append(f"mode {mode}: a write fell back to CQL")
    if f'"t{mode}" WHERE "k" = 1' not in log.replace("  ", " ").replace("=  ", "= "):
        failures.append(f"mode {mode}: the key condition of the UPDATE did not go down as a CQL WHERE")


def main():
    failures = []
    cql = pyodbc.connect(plain_string(1), autocommit=True).cursor()
    cql.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
    cql.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}")
    builder_refusals(cql, failures)
    for mode in (0, 2):
        writes(mode, cql, failures)

    # CQL-only text still runs as CQL in the default mode.
    mixed = pyodbc.connect(plain_string(2), autocommit=True).cursor()
    try:
        mixed.execute(f"INSERT INTO {KEYSPACE}.r (k, v) VALUES (7, 7) USING TTL 1000")
    except pyodbc.Error as error:
        failures.append(f"mode 2: USING TTL did not fall back to CQL: {error.args}")
    if rows(cql, "r") != [(7, 7)]:
        failures.append(f"mode 2: the table after USING TTL: {rows(cql, 'r')}")
    cql.execute(f"DROP KEYSPACE {KEYSPACE}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
