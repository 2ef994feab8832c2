"""Counter columns through pyodbc and unixODBC in the SQL query modes (0 and
2).  An UPDATE that adds to or takes from counters (c = c + n, c = n + c,
c = c - n; n a literal or a parameter; several counters in one SET) sends
one counter update of n per matched row, whether its WHERE names the whole
key or is a filter the engine checks on the rows it reads.  In both modes
an UPDATE whose WHERE names the whole key by equalities, one of them
possibly an IN list (and nothing else), updates each key named, one row counted per key, and starts
the counters of a key that has none, as CQL's counter update does (a
counter never written counts as 0); a counter added past 2^63 - 1 wraps, as
Cassandra's does.  Setting a counter, other arithmetic on it and INSERT into
a counter table are refused when prepared, once, naming the column, and
change nothing; a NULL amount is refused before anything is sent."""
import sys

import pyodbc

from sql_modes import connection_string, run_in_own_keyspace

KEYSPACE = "quarn_sql_counter"
SEED = {(1, "a"): (10, 1), (2, "a"): (20, 2), (3, "b"): (30, None)}
BIG = 9_000_000_000


def seed(cql, table):
    cql.execute(f"TRUNCATE {KEYSPACE}.{table}")
    for (k, g), (hits, misses) in SEED.items():
        changes = f"hits = hits + {hits}" + ("" if misses is None else f", misses = misses + {misses}")
        cql.execute(f"UPDATE {KEYSPACE}.{table} SET {changes} WHERE k = {k} AND g = '{g}'")


def counters(cql, table):
    cql.execute(f"SELECT k, g, hits, misses FROM {KEYSPACE}.{table}")
    return {(r[0], r[1]): (r[2], r[3]) for r in cql.fetchall()}


def failure(cursor, text, params=()):
    try:
        cursor.execute(text, *params)
    except pyodbc.Error as error:
        return error.args[0], str(error.args[1]) if len(error.args) > 1 else ""
    return None


def check(mode, cql, failures):
    table = f"c{mode}"
    t = f"{KEYSPACE}.{table}"
    seed(cql, table)
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    expected = dict(SEED)

    def add(key, hits=0, misses=0):
        # None: no counter there; adding nothing leaves it so.
        old_hits, old_misses = expected.get(key, (None, None))
        expected[key] = (old_hits if not hits else (old_hits or 0) + hits,
                         old_misses if not misses else (old_misses or 0) + misses)

    # (statement, parameters, row count, the changes it makes)
    updates = [
        (f"UPDATE {t} SET hits = hits + 1 WHERE k = 1 AND g = 'a'", (), 1, [((1, "a"), 1, 0)]),
        (f"UPDATE {t} SET hits = hits - 3 WHERE k = 2 AND g = 'a'", (), 1, [((2, "a"), -3, 0)]),
        (f"UPDATE {t} SET hits = ? + hits, misses = misses - ? WHERE k = 1 AND g = 'a'", (5, 2), 1,
         [((1, "a"), 5, -2)]),
        (f"UPDATE {t} SET hits = hits + ? WHERE k = ? AND g = ?", (7, 3, "b"), 1, [((3, "b"), 7, 0)]),
        # The same prepared statement again.
        (f"UPDATE {t} SET hits = hits + ? WHERE k = ? AND g = ?", (-2, 3, "b"), 1, [((3, "b"), -2, 0)]),
        (f"UPDATE {t} SET misses = misses + {BIG} WHERE k = 3 AND g = 'b'", (), 1, [((3, "b"), 0, BIG)]),
        # A filter the engine checks on the rows it reads: every row it matches.
        (f"UPDATE {t} SET misses = misses + 100 WHERE g = 'a'", (), 2, [((1, "a"), 0, 100), ((2, "a"), 0, 100)]),
        (f"UPDATE {t} SET hits = hits + 1 WHERE k IN (1, 3) AND g <> 'x'", (), 2, [((1, "a"), 1, 0), ((3, "b"), 1, 0)]),
    ]
    for text, params, count, changes in updates:
        found = failure(cursor, text, params)
        if found is not None:
            failures.append(f"mode {mode}: {text!r} failed: {found}")
            continue
        if cursor.rowcount != count:
            failures.append(f"mode {mode}: {text!r} counted {cursor.rowcount}, not {count}")
        for key, hits, misses in changes:
            add(key, hits, misses)
        if counters(cql, table) != expected:
            failures.append(f"mode {mode}: after {text!r} the counters are {counters(cql, table)}, not {expected}")
            expected = counters(cql, table)

    # An array of parameter sets: each set's rows once.
    cursor.fast_executemany = True
    cursor.executemany(f"UPDATE {t} SET misses = misses + ? WHERE g = 'a'", [(1,), (3,)])
    cursor.fast_executemany = False
    add((1, "a"), 0, 4)
    add((2, "a"), 0, 4)
    if counters(cql, table) != expected:
        failures.append(f"mode {mode}: after an array of sets the counters are {counters(cql, table)}, not {expected}")
        expected = counters(cql, table)

    # Counter batches whatever batches the connection's other writes take.
    for extra in (";BatchType=0", ";EnableAsynchronousWrites=1"):
        other = pyodbc.connect(connection_string(mode) + extra, autocommit=True).cursor()
        found = failure(other, f"UPDATE {t} SET hits = hits + 1 WHERE g = 'a'")
        if found is not None:
            failures.append(f"mode {mode}, {extra[1:]}: the update failed: {found}")
        add((1, "a"), 1)
        add((2, "a"), 1)
    if counters(cql, table) != expected:
        failures.append(f"mode {mode}: after the other batch kinds the counters are {counters(cql, table)}")
        expected = counters(cql, table)

    # Keys named by equalities or IN lists, with counters or without: each
    # key once (a literal named twice is one key), one row counted per key,
    # whether Cassandra holds counters there or not.
    for text, params, count, changes in (
        (f"UPDATE {t} SET hits = hits + 4 WHERE k = 9 AND g = 'z'", (), 1, [((9, "z"), 4, 0)]),
        (f"UPDATE {t} SET hits = hits + ?, misses = misses - 1 WHERE g = ? AND k = ?", (6, "y", 8), 1,
         [((8, "y"), 6, -1)]),
        (f"UPDATE {t} SET hits = hits + 5 WHERE k IN (1, 30) AND g = 'a'", (), 2, [((1, "a"), 5, 0), ((30, "a"), 5, 0)]),
        (f"UPDATE {t} SET hits = hits + 2 WHERE k = 40 AND g IN ('p', 'q', 'p')", (), 2,
         [((40, "p"), 2, 0), ((40, "q"), 2, 0)]),
        # Two IN lists stay a condition on the rows there are.
        (f"UPDATE {t} SET hits = hits + 1 WHERE k IN (1, 2, 42) AND g IN ('a', 'zz')", (), 2,
         [((1, "a"), 1, 0), ((2, "a"), 1, 0)]),
        (f"UPDATE {t} SET misses = misses + ? WHERE g = ? AND k IN (?, ?, 50)", (3, "r", 50, 51), 3,
         [((50, "r"), 0, 3), ((51, "r"), 0, 3), ((50, "r"), 0, 3)]),
        # Cassandra wraps a counter past 2^63 - 1, and so does the update.
        (f"UPDATE {t} SET hits = hits + 5 WHERE k = 60 AND g = 'w'", (), 1, [((60, "w"), 5, 0)]),
        (f"UPDATE {t} SET hits = hits + 9223372036854775807 WHERE k = 60 AND g = 'w'", (), 1,
         [((60, "w"), 9223372036854775807 - 2 ** 64, 0)]),
    ):
        found = failure(cursor, text, params)
        if found is not None:
            failures.append(f"mode {mode}: {text!r} failed: {found}")
            continue
        if cursor.rowcount != count:
            failures.append(f"mode {mode}: {text!r} counted {cursor.rowcount}, not {count}")
        for key, hits, misses in changes:
            add(key, hits, misses)
        if counters(cql, table) != expected:
            failures.append(f"mode {mode}: after {text!r} the counters are {counters(cql, table)}, not {expected}")
            expected = counters(cql, table)

    # An array of parameter sets naming keys by IN: each set's keys.
    cursor.fast_executemany = True
    cursor.executemany(f"UPDATE {t} SET hits = hits + ? WHERE k IN (?, ?) AND g = 'm'", [(1, 70, 71), (2, 71, 72)])
    cursor.fast_executemany = False
    for key, hits in (((70, "m"), 1), ((71, "m"), 3), ((72, "m"), 2)):
        add(key, hits)
    if counters(cql, table) != expected:
        failures.append(f"mode {mode}: after an array of IN sets the counters are {counters(cql, table)}, not {expected}")
        expected = counters(cql, table)

    # Refused when prepared, with one record that names the column.
    refusals = [
        (f"UPDATE {t} SET hits = 100 WHERE k = 1 AND g = 'a'", (), "42000", "hits"),
        (f"UPDATE {t} SET hits = hits * 2 WHERE k = 1 AND g = 'a'", (), "42000", "hits"),
        (f"UPDATE {t} SET misses = hits + 1 WHERE k = 1 AND g = 'a'", (), "42000", "misses"),
        (f"UPDATE {t} SET hits = hits + misses WHERE k = 1 AND g = 'a'", (), "42000", "hits"),
        (f"UPDATE {t} SET hits = hits + 1, misses = 5 WHERE g = 'a'", (), "42000", "misses"),
        (f"INSERT INTO {t} (k, g, misses) VALUES (2, 'q', 5)", (), "42000", "misses"),
        (f"INSERT INTO {t} (k, g) VALUES (2, 'q')", (), "42000", "hits"),
        (f"UPSERT {t} SET k = 5, g = 'u' WHERE k = 5 AND g = 'u'", (), "42000", "hits"),
        # Never sent: a NULL amount, on a row there is and on a new key.
        (f"UPDATE {t} SET hits = hits + ? WHERE k = 1 AND g = 'a'", (None,), "23000", "hits"),
        (f"UPDATE {t} SET hits = hits + ? WHERE k = ? AND g = ?", (None, 7, "n"), "23000", "hits"),
        (f"UPDATE {t} SET hits = hits + ? WHERE k IN (7, 2) AND g = 'a'", (None,), "23000", "hits"),
    ]
    for text, params, state, column in refusals:
        found = failure(cursor, text, params)
        if found is None:
            failures.append(f"mode {mode}: {text!r} ran")
            continue
        if found[0] != state or f"column {column} " not in found[1] or found[1].count("[Quarn]") != 1:
            failures.append(f"mode {mode}: {text!r} failed with {found}, not one {state} record naming {column}")
    if counters(cql, table) != expected:
        failures.append(f"mode {mode}: the refusals changed the counters to {counters(cql, table)}")


def check_one_key(mode, cql, failures):
    """The table of one key column and one counter: a counter started by
    UPDATE, an IN list of a key with a counter and one without."""
    t = f"{KEYSPACE}.s{mode}"
    cql.execute(f"TRUNCATE {t}")
    cql.execute(f"UPDATE {t} SET c = c + 1 WHERE k = 1")
    cursor = pyodbc.connect(connection_string(mode), autocommit=True).cursor()
    for text, count, expected in (
        (f"UPDATE {t} SET c = c + 5 WHERE k = 20", 1, {1: 1, 20: 5}),
        (f"UPDATE {t} SET c = c + 5 WHERE k IN (1, 30)", 2, {1: 6, 20: 5, 30: 5}),
        (f"UPDATE {t} SET c = c - 2 WHERE 30 = k", 1, {1: 6, 20: 5, 30: 3}),
    ):
        found = failure(cursor, text)
        if found is not None:
            failures.append(f"mode {mode}: {text!r} failed: {found}")
            continue
        if cursor.rowcount != count:
            failures.append(f"mode {mode}: {text!r} counted {cursor.rowcount}, not {count}")
        cql.execute(f"SELECT k, c FROM {t}")
        held = {r[0]: r[1] for r in cql.fetchall()}
        if held != expected:
            failures.append(f"mode {mode}: after {text!r} Cassandra holds {held}, not {expected}")


def main():
    columns = "k int, g text, hits counter, misses counter, PRIMARY KEY (k, g)"
    one = "k int PRIMARY KEY, c counter"
    return run_in_own_keyspace(KEYSPACE, {"c0": columns, "c2": columns, "s0": one, "s2": one}, lambda cql: None,
                               [check, check_one_key])


if __name__ == "__main__":
    sys.exit(main())
