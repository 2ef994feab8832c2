"""What the skewed-key hash-join tests of pyodbc and isql share: the joins
over quarn_skew (1,000 rows of one key on each side, each row with a text
of some 900 characters, beside rows of keys of their own and NULL keys),
their answers worked out from CQL-mode reads of the two tables, the
driver-wide settings that make the key's partitions outgrow the join's
memory, and the engine's trace lines that show the fallback and the replay.

The join's memory is cut into blocks of some 8 KiB; a thousand rows of
900 characters fill some 125 of them on each side. Under a budget of
MemoryManagerMemoryLimit=4 the join alone gets about 90 blocks; as the
inner side of a nested-loop join (beside more consumers) it gets about 90
under 6 MiB. Neither side's partition of the key then fits, and further
hash bits cannot split one key: the pair goes to the nested-block fallback.
The texts are what makes the rows wide: the join keeps a text that is not
a key in its row up to its declared size (at most 1,024 bytes), so these
tests keep the default StringColumnLength; with the spill tests' 64 the
texts would go to the join's long-data cache and a thousand rows would fit."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spill_common as sc  # noqa: E402

KS = "quarn_skew"
SKEWED_ROWS = 1000
# The outer rows of the replayed join: its first pass, the pass after the
# first reset (which reads the inputs again and keeps their partitions) and
# a pass replayed from the kept partitions.
REPLAY_OUTER_ROWS = 3

# name -> (MemoryManagerMemoryLimit, EncryptSwapFile)
SETTINGS = {"skew": (4, 0), "replay": (6, 1)}

FALLBACK_LINE = "Hash join fallback:"
REPLAY_LINE = "Hash join reset: the kept partitions are replayed"

SKEW_SQL = {
    "inner": (f"SELECT COUNT(*), SUM(l.id * 1000003 + r.id), SUM(LENGTH(l.s) + LENGTH(r.t)) "
              f"FROM {KS}.l l JOIN {KS}.r r ON l.k = r.k"),
    "right": (f"SELECT COUNT(*), SUM(COALESCE(l.id, -1) * 1000003 + r.id), "
              f"SUM(COALESCE(LENGTH(l.s), 0) + LENGTH(r.t)) FROM {KS}.l l RIGHT OUTER JOIN {KS}.r r ON l.k = r.k"),
    "full": (f"SELECT COUNT(*), SUM(COALESCE(l.id, -1) * 1000003 + COALESCE(r.id, -1)), "
             f"SUM(COALESCE(LENGTH(l.s), 0) + COALESCE(LENGTH(r.t), 0)) "
             f"FROM {KS}.l l FULL OUTER JOIN {KS}.r r ON l.k = r.k"),
}
# The hash join as the inner side of a left outer join whose condition
# belongs to the inner side alone: a nested-loop join that resets its inner
# side for every outer row, so that the hash join's later passes replay its
# kept partitions.
REPLAY_SQL = (f"SELECT COUNT(*), SUM(o.id + l.id * 1000003 + r.id), SUM(LENGTH(l.s) + LENGTH(r.t)) "
              f"FROM {KS}.l o LEFT OUTER JOIN ({KS}.l l JOIN {KS}.r r ON l.k = r.k) "
              f"ON l.id < {SKEWED_ROWS} AND r.id < {SKEWED_ROWS} WHERE o.id < {REPLAY_OUTER_ROWS}")
STATEMENTS = {"skew": SKEW_SQL, "replay": {"replay": REPLAY_SQL}}
# The rows of a join that spills (r's rows outgrow the 4 MiB budget, l's
# skewed rows are filtered out: no fallback), sorted above it on a long text.
ORDERED_SQL = (f"SELECT l.id, r.id, l.s, r.t FROM {KS}.l l LEFT OUTER JOIN {KS}.r r ON l.k = r.k "
               f"WHERE l.id >= {SKEWED_ROWS} ORDER BY l.s DESC")


def connection_string(in_mode):
    """The spill tests' connection without their StringColumnLength."""
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};"
            f"QueryMode={in_mode}")


def write_settings(in_folder, in_name):
    limit, encrypt = SETTINGS[in_name]
    return sc.write_settings(in_folder, limit, encrypt)


def read_tables(in_connection):
    """l and r as (id, k, text), read in CQL mode."""
    tables = []
    for sql in (f"SELECT id, k, s FROM {KS}.l", f"SELECT id, k, t FROM {KS}.r"):
        cursor = in_connection.cursor()
        tables.append([tuple(row) for row in cursor.execute(sql).fetchall()])
        cursor.close()
    return tables[0], tables[1]


def reference(in_folder):
    """The answers worked out from CQL-mode reads of l and r, or {"skip": why}
    where the driver, the node or the fixture is missing."""
    sc.write_settings(in_folder, None, 0)
    os.environ["XDG_CONFIG_HOME"] = in_folder
    import pyodbc
    try:
        connection = pyodbc.connect(connection_string(1), autocommit=True)
        connection.timeout = sc.REQUEST_TIMEOUT
        left, right = read_tables(connection)
    except pyodbc.Error as error:
        return {"skip": str(error)}
    connection.close()
    if sum(1 for row in left if row[0] < SKEWED_ROWS) != SKEWED_ROWS:
        return {"skip": f"{KS} is not loaded (tests/fixtures/load.py)"}
    return expected(left, right)


def finish(in_failures, in_top):
    """Says the failures, removes the run's folder; the exit code."""
    for failure in in_failures:
        print("FAIL:", failure)
    shutil.rmtree(in_top, ignore_errors=True)
    print("ok" if not in_failures else f"{len(in_failures)} failures")
    return 1 if in_failures else 0


def expected(in_l, in_r):
    """Per statement name: [count, id checksum, text length sum]."""
    by_key = {}
    for row in in_r:
        if row[1] is not None:
            by_key.setdefault(row[1], []).append(row)
    left_keys = {row[1] for row in in_l if row[1] is not None}
    pairs = [(left, right) for left in in_l if left[1] is not None for right in by_key.get(left[1], ())]
    matched_left = {left[0] for left, _ in pairs}
    unmatched_right = [(None, right) for right in in_r if right[1] is None or right[1] not in left_keys]
    full = pairs + [(left, None) for left in in_l if left[0] not in matched_left] + unmatched_right

    def answer(in_rows, in_extra=0):
        ids = sum((left[0] if left else -1) * 1000003 + (right[0] if right else -1) + in_extra
                  for left, right in in_rows)
        lengths = sum((len(left[2]) if left else 0) + (len(right[2]) if right else 0) for left, right in in_rows)
        return [len(in_rows), ids, lengths]

    skewed = [(left, right) for left, right in pairs if left[0] < SKEWED_ROWS and right[0] < SKEWED_ROWS]
    outer = [row[0] for row in in_l if row[0] < REPLAY_OUTER_ROWS]
    replay = [0, 0, 0]
    for o in outer:
        replay = [a + b for a, b in zip(replay, answer(skewed, o))]
    ordered = [[left[0], right[0] if right else None, left[2], right[2] if right else None]
               for left, right in pairs + [(left, None) for left in in_l if left[0] not in matched_left]
               if left[0] >= SKEWED_ROWS]
    ordered.sort(key=lambda row: row[2], reverse=True)
    return {"ordered": ordered, "inner": answer(pairs), "right": answer(pairs + unmatched_right), "full": answer(full),
            "replay": replay}


def trace_problems(in_name, in_lines):
    """What the trace lines of one statement lack: the fallback, and for the
    replayed join a fallback after a reset that replays kept partitions."""
    fallbacks = [i for i, line in enumerate(in_lines) if FALLBACK_LINE in line]
    if not fallbacks:
        return ["the trace shows no hash join fallback"]
    if "replay" == in_name:
        replays = [i for i, line in enumerate(in_lines) if REPLAY_LINE in line]
        if not replays or fallbacks[-1] < replays[0]:
            return [f"the trace shows no fallback of replayed partitions ({len(replays)} replays, "
                    f"{len(fallbacks)} fallbacks)"]
    return []
