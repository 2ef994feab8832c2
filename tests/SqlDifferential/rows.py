"""The rows of the differential check, made from one seed: the same rows go
into the Cassandra keyspace and into SQLite, so both sides answer over the
same data.  Each table draws from a random generator of its own (seed and
table name), so a change to one table leaves the others as they were.

Values are plain Python values: int, float, Decimal, bool, str,
datetime.date, datetime.datetime (UTC, whole milliseconds) and None.  Float
columns hold values a 32-bit float represents exactly, so both sides hold
the same number."""
import datetime
import decimal
import random
import struct

# Raised whenever the rows or the tables change, so a node loaded by an older
# generator is loaded again.
GENERATOR_VERSION = 3
DEFAULT_SEED = 20261217
KEYSPACE = "quarn_diff"

INT_MIN, INT_MAX = -2**31, 2**31 - 1
BIGINT_MIN, BIGINT_MAX = -2**63, 2**63 - 1
SMALLINT_MIN, SMALLINT_MAX = -2**15, 2**15 - 1
TINYINT_MIN, TINYINT_MAX = -2**7, 2**7 - 1
DOUBLE_MAX = 1.7976931348623157e308
DOUBLE_TINY = 5e-324
FLOAT_MAX = 3.4028234663852886e38

# Words beyond ASCII (accented Latin, Greek, Cyrillic, CJK), mixed letter
# case, and the same words with trailing blanks.
WORDS = ["apple", "Apple", "APPLE", "banana", "cherry", "date", "elder", "fig", "grape", "kiwi",
         "lemon", "mango", "Zebra", "zebra", "a", "ab", "abc", "b", "x_y", "50%", "it's",
         "café", "Café", "naïve", "résumé", "Ärger", "über", "Øre", "ñandú", "façade", "crème brûlée",
         "Ελλάδα", "Москва", "東京", "北京市", "日本語テキスト", "한국어", "漢字かな", "中文",
         "alpha beta", "gamma  delta", " leading", "mixed Ünïcödé", "tab\tinside"]
PADDED = ["apple ", "café  ", "東京 ", "abc   ", "Zebra ", "a "]
STATUSES = ["new", "paid", "shipped", "cancelled", "returned", "new ", "Paid"]
REGION_CODES = ["N", "S", "E", "W", "NE", "NW", "SE", "SW", "C", "X1", "X2", "ÜB"]


def float32(value):
    """The value a Cassandra float column holds for value."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def maybe(rng, value, null_share=0.08):
    return None if rng.random() < null_share else value


def pick_int(rng, low, high, extremes):
    roll = rng.random()
    if roll < 0.04:
        return rng.choice(extremes)
    if roll < 0.5:
        return rng.randint(-100, 100)
    return rng.randint(low, high)


def pick_double(rng):
    roll = rng.random()
    if roll < 0.02:
        return rng.choice([DOUBLE_MAX, -DOUBLE_MAX, DOUBLE_TINY, -DOUBLE_TINY, 1e300, -1e300])
    if roll < 0.1:
        return rng.choice([0.0, 1.0, -1.0, 0.5, -0.5, 2.5, -2.5, 0.1])
    if roll < 0.6:
        return round(rng.uniform(-1000, 1000), 3)
    return rng.uniform(-1e9, 1e9)


def pick_float(rng):
    roll = rng.random()
    if roll < 0.02:
        return rng.choice([FLOAT_MAX, -FLOAT_MAX, 1.0e-30, -1.0e-30])
    return float32(rng.choice([0.0, 1.5, -1.5, 0.25, -0.75]) if roll < 0.1 else rng.uniform(-1e6, 1e6))


def pick_decimal(rng):
    roll = rng.random()
    if roll < 0.03:
        return decimal.Decimal(rng.choice(["999999999999.99", "-999999999999.99", "0.01", "-0.01", "0"]))
    cents = rng.randint(-10**7, 10**7)
    return decimal.Decimal(cents).scaleb(-2)


def pick_word(rng):
    roll = rng.random()
    if roll < 0.1:
        return rng.choice(PADDED)
    if roll < 0.13:
        return ""
    return rng.choice(WORDS)


def pick_timestamp(rng):
    base = datetime.datetime(1970, 1, 1)
    roll = rng.random()
    if roll < 0.03:
        return rng.choice([datetime.datetime(1900, 1, 1), datetime.datetime(1969, 12, 31, 23, 59, 59, 999000),
                           datetime.datetime(2038, 1, 19, 3, 14, 8), datetime.datetime(2999, 12, 31, 23, 59, 59)])
    millis = rng.randint(0, 60 * 365 * 86400 * 1000)
    return base + datetime.timedelta(milliseconds=millis)


def pick_date(rng):
    roll = rng.random()
    if roll < 0.03:
        return rng.choice([datetime.date(1, 1, 1), datetime.date(1600, 2, 29), datetime.date(1970, 1, 1),
                           datetime.date(2000, 2, 29), datetime.date(9999, 12, 31)])
    return datetime.date(1990, 1, 1) + datetime.timedelta(days=rng.randint(0, 40 * 365))


class Table:
    """A table: its columns as (name, CQL type, SQLite type), its CQL
    primary key text, and a function giving its rows from a generator."""

    def __init__(self, name, columns, key, make, count):
        self.name, self.columns, self.key, self.make, self.count = name, columns, key, make, count

    def rows(self, seed):
        rng = random.Random(f"{seed}:{self.name}")
        return [self.make(rng, n) for n in range(self.count)]


def make_nums(rng, n):
    key = [INT_MIN, INT_MAX, -1, 0, 1][n] if n < 5 else n - 2
    return (key,
            maybe(rng, pick_int(rng, INT_MIN, INT_MAX, [INT_MIN, INT_MAX, -1, 0])),
            maybe(rng, pick_int(rng, BIGINT_MIN, BIGINT_MAX, [BIGINT_MIN, BIGINT_MAX, INT_MIN - 1, INT_MAX + 1])),
            maybe(rng, pick_int(rng, SMALLINT_MIN, SMALLINT_MAX, [SMALLINT_MIN, SMALLINT_MAX])),
            maybe(rng, pick_int(rng, TINYINT_MIN, TINYINT_MAX, [TINYINT_MIN, TINYINT_MAX])),
            maybe(rng, pick_double(rng)),
            maybe(rng, pick_float(rng)),
            maybe(rng, pick_decimal(rng)),
            maybe(rng, rng.random() < 0.5),
            maybe(rng, rng.randint(0, 9), 0.05),
            maybe(rng, rng.randint(-50, 50)))


def make_words(rng, n):
    return (n, maybe(rng, pick_word(rng)), maybe(rng, rng.choice(["alpha", "beta", "gamma", "Delta", "e", "x "])),
            maybe(rng, rng.randint(0, 7), 0.05), maybe(rng, rng.randint(-20, 20)))


def make_customers(rng, n):
    return (n + 1, maybe(rng, f"{pick_word(rng)} {n % 97}", 0.04), maybe(rng, rng.choice(REGION_CODES + ["ZZ"]), 0.06),
            maybe(rng, rng.randint(-100, 1000)), maybe(rng, pick_date(rng)), maybe(rng, rng.random() < 0.3))


def make_events(rng, n):
    return (rng.randint(1, 1700), n, maybe(rng, pick_date(rng)), maybe(rng, pick_timestamp(rng)),
            maybe(rng, round(rng.uniform(-500, 5000), 2)), maybe(rng, rng.randint(0, 50)),
            maybe(rng, rng.choice(STATUSES)))


def make_regions(rng, n):
    return (REGION_CODES[n], maybe(rng, ["North", "South", "East", "West", "Nord-Est", "Nord-West", "Süd-Ost",
                                         "South-West", "Centre", "Extra", "Extra", "Überall"][n], 0.1),
            maybe(rng, rng.randint(1, 5), 0.1))


def make_teams(rng, n):
    return (n, maybe(rng, f"team {n}"), maybe(rng, rng.choice(REGION_CODES[:6]), 0.1), maybe(rng, rng.randint(0, 30)))


def make_members(rng, n):
    return (n, maybe(rng, rng.randint(0, 34), 0.05), maybe(rng, rng.choice(WORDS[:20])),
            maybe(rng, rng.randint(-10, 40)), maybe(rng, round(rng.uniform(0, 100), 1)))


def make_big(rng, n):
    return (n, maybe(rng, rng.randint(0, 99), 0.01), maybe(rng, rng.randint(-10**12, 10**12), 0.02),
            maybe(rng, round(rng.uniform(-1e4, 1e4), 4), 0.02), maybe(rng, rng.choice(WORDS[:12]), 0.02))


TABLES = [
    Table("nums", [("id", "int", "INTEGER"), ("i", "int", "INTEGER"), ("bi", "bigint", "INTEGER"),
                   ("si", "smallint", "INTEGER"), ("ti", "tinyint", "INTEGER"), ("d", "double", "REAL"),
                   ("f", "float", "REAL"), ("dec", "decimal", "REAL"), ("b", "boolean", "INTEGER"),
                   ("g", "int", "INTEGER"), ("n", "int", "INTEGER")], "id", make_nums, 3000),
    Table("words", [("id", "int", "INTEGER"), ("t", "text", "TEXT"), ("a", "ascii", "TEXT"), ("g", "int", "INTEGER"),
                    ("n", "int", "INTEGER")], "id", make_words, 2000),
    Table("customers", [("id", "int", "INTEGER"), ("name", "text", "TEXT"), ("region", "text", "TEXT"),
                        ("score", "int", "INTEGER"), ("since", "date", "TEXT"), ("vip", "boolean", "INTEGER")],
          "id", make_customers, 1500),
    Table("events", [("cust", "int", "INTEGER"), ("id", "int", "INTEGER"), ("dt", "date", "TEXT"),
                     ("ts", "timestamp", "TEXT"), ("amount", "double", "REAL"), ("qty", "int", "INTEGER"),
                     ("status", "text", "TEXT")], "(cust), id", make_events, 4000),
    Table("regions", [("code", "text", "TEXT"), ("name", "text", "TEXT"), ("rank", "int", "INTEGER")],
          "code", make_regions, len(REGION_CODES)),
    Table("teams", [("id", "int", "INTEGER"), ("name", "text", "TEXT"), ("region", "text", "TEXT"),
                    ("cap", "int", "INTEGER")], "id", make_teams, 30),
    Table("members", [("id", "int", "INTEGER"), ("team", "int", "INTEGER"), ("nick", "text", "TEXT"),
                      ("pts", "int", "INTEGER"), ("w", "double", "REAL")], "id", make_members, 90),
    Table("big", [("id", "int", "INTEGER"), ("g", "int", "INTEGER"), ("v", "bigint", "INTEGER"),
                  ("x", "double", "REAL"), ("s", "text", "TEXT")], "id", make_big, 100000),
]


def sqlite_value(value):
    """A value as SQLite holds it: dates and timestamps as ISO text,
    booleans as 0 and 1, decimals as doubles."""
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, decimal.Decimal):
        return float(value)
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%d %H:%M:%S.") + f"{value.microsecond // 1000:03d}"
    if isinstance(value, datetime.date):
        return f"{value.year:04d}-{value.month:02d}-{value.day:02d}"
    return value
