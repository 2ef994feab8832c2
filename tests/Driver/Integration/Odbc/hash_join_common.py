"""What the hash-join tests of pyodbc and isql share: the joins over the
spill fixture (quarn_spill: a.j and b.j meet in n/2..n-1, NULL keys on both
sides), their row counts and checksums worked out from CQL-mode reads of the
two tables, and the checksum of a row."""
import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spill_common as sc  # noqa: E402

KS, N = sc.KS, sc.ROWS
KINDS = {"inner": "JOIN", "left": "LEFT OUTER JOIN", "right": "RIGHT OUTER JOIN", "full": "FULL OUTER JOIN"}


def join_sql(in_kind, in_where=""):
    return f"SELECT a.id, b.id, a.s, b.t FROM {KS}.a a {KINDS[in_kind]} {KS}.b b ON a.j = b.j{in_where}"


def quarter_sql():
    """The inner join over a quarter of each table, for the resident size."""
    return join_sql("inner", f" WHERE a.id < {N // 4} AND b.id < {N // 4}")


# The checksum in SQL: whole numbers only, and exact ones (a product of two
# integers is a DOUBLE, of a DECIMAL and an integer a DECIMAL), so that both
# clients and both modes agree to the last digit.
def aggregate_sql(in_kind):
    return (f"SELECT COUNT(*), SUM(CAST(COALESCE(a.id, -1) AS DECIMAL(19,0)) * 1000003 + COALESCE(b.id, -1)) "
            f"FROM {KS}.a a {KINDS[in_kind]} {KS}.b b ON a.j = b.j")


# 1,000 rows of one key on each side: a million pairs of equal keys. The keys
# are expressions, which the key search leaves to the nested-block join; the
# hash join's fallback on a skewed key is in hash_join_skew_common.py.
SKEW_SQL = (f"SELECT COUNT(*), SUM(CAST(a.id AS DECIMAL(19,0)) * 1000003 + b.id) FROM {KS}.a a JOIN {KS}.b b ON a.g * 0 = b.w * 0 "
            f"WHERE a.id < 1000 AND b.id < 1000")
# A join, then groups in order.
GROUP_SQL = (f"SELECT a.g, COUNT(*), SUM(b.w), MIN(b.id) FROM {KS}.a a JOIN {KS}.b b ON a.j = b.j "
             f"GROUP BY a.g ORDER BY a.g")


def row_checksum(in_aid, in_bid, in_s, in_t):
    return zlib.crc32(f"{in_aid}|{in_bid}|{in_s}|{in_t}".encode())


def read_tables(in_connection, in_attempts=3):
    """a as (id, j, g, s) and b as (id, j, w, t), read in CQL mode; a read
    that the node lets time out (HYT00, a loaded node) is tried again."""
    import pyodbc
    tables = []
    for sql in (f"SELECT id, j, g, s FROM {KS}.a", f"SELECT id, j, w, t FROM {KS}.b"):
        for attempt in range(in_attempts):
            cursor = in_connection.cursor()
            try:
                tables.append([tuple(row) for row in cursor.execute(sql).fetchall()])
                break
            except pyodbc.OperationalError as error:
                if "HYT00" != error.args[0] or attempt + 1 == in_attempts:
                    raise
            finally:
                cursor.close()
    return tables[0], tables[1]


def expected(in_a, in_b):
    """Per join kind: (rows, checksum of rows, SQL checksum); and the skew
    and group answers."""
    by_j = {}
    for row in in_b:
        if row[1] is not None:
            by_j.setdefault(row[1], []).append(row)
    a_keys = {row[1] for row in in_a if row[1] is not None}
    pairs = []
    unmatched_a = []
    for row in in_a:
        partners = by_j.get(row[1]) if row[1] is not None else None
        if partners:
            pairs.extend((row, other) for other in partners)
        else:
            unmatched_a.append(row)
    unmatched_b = [row for row in in_b if row[1] is None or row[1] not in a_keys]
    rows = {"inner": pairs,
            "left": pairs + [(row, None) for row in unmatched_a],
            "right": pairs + [(None, row) for row in unmatched_b],
            "full": pairs + [(row, None) for row in unmatched_a] + [(None, row) for row in unmatched_b]}
    out = {}
    for kind, joined in rows.items():
        checksum = 0
        sql_sum = 0
        for left, right in joined:
            aid = left[0] if left else None
            bid = right[0] if right else None
            checksum += row_checksum(aid, bid, left[3] if left else None, right[3] if right else None)
            sql_sum += (-1 if aid is None else aid) * 1000003 + (-1 if bid is None else bid)
        out[kind] = (len(joined), checksum, sql_sum)
    few_a = [row[0] for row in in_a if row[0] < 1000]
    few_b = [row[0] for row in in_b if row[0] < 1000]
    out["skew"] = (len(few_a) * len(few_b), sum(few_a) * 1000003 * len(few_b) + sum(few_b) * len(few_a))
    groups = {}
    for left, right in pairs:
        count, total, least = groups.get(left[2], (0, 0, None))
        groups[left[2]] = (count + 1, total + right[2], right[0] if least is None else min(least, right[0]))
    out["group"] = [(g,) + groups[g] for g in sorted(groups)]
    return out
