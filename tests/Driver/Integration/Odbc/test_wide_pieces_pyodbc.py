"""Text with supplementary characters read back whole through pyodbc, in the
SQL mode (0) and the default mode (2).  pyodbc reads a wide column with
SQLGetData in pieces and takes each truncated piece as BufferLength less
the terminator, so a piece one unit short, or one that is empty, shows as a
NUL in the text or as a read that never ends.

The texts: the two of the failure reports ('a' * 2046, a pair, 'b' * 10;
'ä€😀' * 1000), a pair at every unit offset of pyodbc's first piece, and
generated texts of 1 to 5,000 characters that mix ASCII, two- and
three-byte UTF-8 characters and pairs.  Each is written with a parameter
and must read back equal, by key and by SELECT of the table.  The whole
read is bounded by an alarm, so that a read that never ends fails the
test instead of stalling it.

The table lives in a keyspace of the test's own, made and dropped here."""
import os
import random
import signal
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402

KEYSPACE = "quarn_wide_pieces_pyodbc"
# Seconds the whole test may take; the default action of SIGALRM ends the
# process, which a read looping inside pyodbc's C code cannot hold off.
ALARM = 120
ALPHABET = ["a", "b", "z", "0", " ", "\u00e4", "\u20ac", "\U0001F600", "\U0001D11E", "\U0001F600"]


def texts():
    """Key -> text."""
    generator = random.Random(143)
    out = {1: "a" * 2046 + "\U0001F600" + "b" * 10, 2: "\u00e4\u20ac\U0001F600" * 1000}
    # A pair starting at every unit of a 4,096-byte piece (2,047 units).
    for offset in range(2047):
        head = "".join(generator.choice("ab\u00e4\u20ac") for _ in range(offset))
        tail = "".join(generator.choice(ALPHABET) for _ in range(generator.randrange(0, 600)))
        out[10 + offset] = head + "\U0001F600" + tail
    for i, length in enumerate([1, 2, 3, 4, 5, 4999, 5000] + [generator.randrange(1, 5001) for _ in range(60)]):
        out[5000 + i] = "".join(generator.choice(ALPHABET) for _ in range(length))
    return out


EXPECTED = texts()


def load(_cql):
    # CQL mode takes no parameters: the texts go in through the default mode.
    connection = pyodbc.connect(connection_string(2), autocommit=True)
    connection.cursor().executemany(f"INSERT INTO {KEYSPACE}.t (k, s) VALUES (?, ?)", list(EXPECTED.items()))
    connection.close()


def check_mode(mode, _cql, failures):
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    cursor = connection.cursor()
    for key in (1, 2, 10, 2056, 5000, 5006):
        got = cursor.execute(f"SELECT s FROM {KEYSPACE}.t WHERE k = ?", key).fetchone()[0]
        if got != EXPECTED[key]:
            failures.append(f"mode {mode}, key {key}: {len(got)} characters read for {len(EXPECTED[key])}, "
                            f"first difference at {first_difference(got, EXPECTED[key])}")
    rows = cursor.execute(f"SELECT k, s FROM {KEYSPACE}.t").fetchall()
    if len(rows) != len(EXPECTED):
        failures.append(f"mode {mode}: {len(rows)} rows for {len(EXPECTED)}")
    wrong = [key for key, text in rows if EXPECTED.get(key) != text]
    if wrong:
        failures.append(f"mode {mode}: {len(wrong)} texts read back changed, keys {sorted(wrong)[:10]} ...")
    connection.close()


def first_difference(left, right):
    return next((i for i, (a, b) in enumerate(zip(left, right)) if a != b), min(len(left), len(right)))


def main():
    signal.alarm(ALARM)
    print("pyodbc", pyodbc.version)
    return run_in_own_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, s text"}, load, (check_mode,))


if __name__ == "__main__":
    sys.exit(main())
