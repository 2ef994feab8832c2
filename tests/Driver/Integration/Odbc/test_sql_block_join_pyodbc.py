"""Inner joins without equality keys through pyodbc and unixODBC in query
modes 0 and 2 against the node: the engine joins them pair of blocks by pair
of blocks.  The tables of the test's own keyspace hold a few thousand rows
each (one text of 100,000 characters among them), written in CQL mode and
read back in CQL mode, and every answer is worked out again here from those
rows.  Selecting only the integer columns
keeps each side in one block; selecting the long text columns as well cuts
both sides into many blocks; a table without rows joins to nothing from
either side.  The engine's low-level trace (TR4CE) shows how many blocks
each side had."""
import bisect
import os
import random
import re
import sys
import tempfile

SKIP = 77
KEYSPACE = "quarn_block_join_e2e"
LEFT_ROWS = 2000
RIGHT_ROWS = 1500
TEXT_LENGTH = 500
LONG_TEXT_LENGTH = 100000
# Pairs with a.x + GAP < b.y are rare: a few hundred rows.
GAP = 98500

# The trace must be switched on before the driver is loaded.
TRACE = tempfile.NamedTemporaryFile(prefix="quarn_block_join_", suffix=".log", delete=False)
TRACE.close()
os.environ["TR4CE"] = f"1f:{TRACE.name}"

import pyodbc  # noqa: E402


def connection_string(mode):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};"
            f"QueryMode={mode}")


def text_of(rng):
    return "".join(rng.choice("abcdefghij") for _ in range(TEXT_LENGTH))


def create(cql):
    """The keyspace and its tables, written in CQL mode in small batches."""
    rng = random.Random(91)
    for statement in (
        f"DROP KEYSPACE IF EXISTS {KEYSPACE}",
        f"CREATE KEYSPACE {KEYSPACE} WITH replication = {{'class': 'SimpleStrategy', 'replication_factor': 1}}",
        f"CREATE TABLE {KEYSPACE}.a (k int PRIMARY KEY, x int, s text)",
        f"CREATE TABLE {KEYSPACE}.b (k int PRIMARY KEY, y int, s text)",
        f"CREATE TABLE {KEYSPACE}.e (k int PRIMARY KEY, y int)",
    ):
        cql.execute(statement)
    for table, column, count in (("a", "x", LEFT_ROWS), ("b", "y", RIGHT_ROWS)):
        rows = [f"INSERT INTO {KEYSPACE}.{table} (k, {column}, s) VALUES ({k}, {rng.randint(0, 100000)}, "
                f"'{text_of(rng)}')" for k in range(count)]
        for start in range(0, len(rows), 20):
            cql.execute("BEGIN UNLOGGED BATCH " + "; ".join(rows[start:start + 20]) + "; APPLY BATCH")
    # One text far past the prefix a cached row keeps, in many joined rows.
    cql.execute(f"INSERT INTO {KEYSPACE}.b (k, y, s) VALUES ({RIGHT_ROWS}, 99999, '{'z' * LONG_TEXT_LENGTH}')")


def read_back(cql):
    """The rows as CQL mode reads them: (k, value, text) of a and of b."""
    cql.execute(f"SELECT k, x, s FROM {KEYSPACE}.a")
    left = [tuple(row) for row in cql.fetchall()]
    cql.execute(f"SELECT k, y, s FROM {KEYSPACE}.b")
    right = [tuple(row) for row in cql.fetchall()]
    return left, right


def trace_lines():
    with open(TRACE.name, encoding="utf-8", errors="replace") as stream:
        return stream.read().splitlines()


def block_limits(lines):
    """The last master and slave block limits the trace shows."""
    limits = {}
    for line in lines:
        found = re.search(r"(Master|Slave) block limit: (\d+)", line)
        if found:
            limits[found.group(1)] = int(found.group(2))
    return limits.get("Master"), limits.get("Slave")


def check_mode(mode, left, right, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    a, b, e = (f"{KEYSPACE}.{t}" for t in ("a", "b", "e"))

    def expect(what, sql, wanted, blocks):
        """blocks: 'one' each side, 'many' each side, or the (master, slave)
        limits traced, None for a side whose end was not needed."""
        before = len(trace_lines())
        try:
            cursor.execute(sql)
            got = [tuple(row) for row in cursor.fetchall()]
        except pyodbc.Error as error:
            failures.append(f"mode {mode}: {what}: {error}")
            return
        if sorted(got) != sorted(wanted):
            failures.append(f"mode {mode}: {what}: {len(got)} rows, {len(wanted)} wanted; "
                            f"first got {sorted(got)[:2]}, first wanted {sorted(wanted)[:2]}")
        master, slave = block_limits(trace_lines()[before:])
        if blocks == "one":
            ok = (master, slave) == (1, 1)
        elif blocks == "many":
            ok = master is not None and slave is not None and master > 1 and slave > 1
        else:
            ok = (master, slave) == blocks
        if not ok:
            failures.append(f"mode {mode}: {what}: block limits {master}, {slave}, wanted {blocks}")

    rare = [(lk, rk) for lk, x, _ in left for rk, y, _ in right if x + GAP < y]
    if not 50 < len(rare) < 5000:
        failures.append(f"the data give {len(rare)} rare pairs")
    expect("integer columns, one block each", f"SELECT a.k, b.k FROM {a} a JOIN {b} b ON a.x + {GAP} < b.y",
           rare, "one")
    texts = {("a", k): s for k, _, s in left}
    texts.update({("b", k): s for k, _, s in right})
    expect("long texts, many blocks each", f"SELECT a.k, b.k, a.s, b.s FROM {a} a JOIN {b} b ON a.x + {GAP} < b.y",
           [(lk, rk, texts[("a", lk)], texts[("b", rk)]) for lk, rk in rare], "many")

    # Every pair of the two tables is compared: a.x < b.y by counting.
    ys = sorted(y for _, y, _ in right)
    keys_by_y = sorted((y, k) for k, y, _ in right)
    suffix = [0] * (len(keys_by_y) + 1)
    for i in range(len(keys_by_y) - 1, -1, -1):
        suffix[i] = suffix[i + 1] + keys_by_y[i][1]
    count = left_sum = right_sum = 0
    for lk, x, _ in left:
        first = bisect.bisect_right(ys, x)
        matches = len(ys) - first
        count += matches
        left_sum += lk * matches
        right_sum += suffix[first]
    expect("every pair, one block each", f"SELECT COUNT(*), SUM(a.k), SUM(b.k) FROM {a} a JOIN {b} b ON a.x < b.y",
           [(count, left_sum, right_sum)], "one")
    longest = max((s for _, x, s in left if x < ys[-1]), default=None)
    expect("every pair, many blocks each",
           f"SELECT COUNT(*), SUM(b.k), MAX(a.s), MIN(b.s) FROM {a} a JOIN {b} b ON a.x < b.y",
           [(count, right_sum, longest, min(s for _, y, s in right if y > min(x for _, x, _ in left)))], "many")

    expect("an empty right side", f"SELECT a.k, e.k FROM {a} a JOIN {e} e ON a.x < e.y", [], (None, 0))
    expect("an empty left side", f"SELECT e.k, b.k FROM {e} e JOIN {b} b ON e.y < b.y", [], (0, None))
    expect("a cross join", f"SELECT COUNT(*) FROM {a} a CROSS JOIN {b} b", [(len(left) * len(right),)], "one")
    connection.close()


def main():
    try:
        cql = pyodbc.connect(connection_string(1), autocommit=True)
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return SKIP
    failures = []
    try:
        cursor = cql.cursor()
        create(cursor)
        left, right = read_back(cursor)
        if (len(left), len(right)) != (LEFT_ROWS, RIGHT_ROWS + 1):
            failures.append(f"read back {len(left)} and {len(right)} rows")
        for mode in (0, 2):
            check_mode(mode, left, right, failures)
        hint = [line for line in trace_lines() if "hint block size" in line]
        if not hint:
            failures.append("the trace shows no block-pair join")
        else:
            print(hint[-1].strip())
    finally:
        cql.cursor().execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cql.close()
        os.unlink(TRACE.name)
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
