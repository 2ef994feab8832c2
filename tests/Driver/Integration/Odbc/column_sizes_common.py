"""The table the column-size tests read, made through the driver in CQL mode:
values longer than the sizes the driver reports by default (text of 5000
characters, a blob of 5120 bytes, a collection text past 255 characters),
decimals with more fraction digits than the default scale, a varint wider
than 38 digits, and collections of blobs and maps, whose text is CQL's."""
import decimal
import os

import pyodbc

SKIP = 77
# Each test has a keyspace of its own, so that they may run side by side.
KEYSPACE_PREFIX = "quarn_column_sizes_"

LONG_TEXT = "".join(chr(ord("a") + i % 26) for i in range(4990)) + "0123456789"
LONG_BLOB = bytes(range(256)) * 20
WORDS = [f"word{i:04d}" for i in range(40)]
WORDS_TEXT = "[" + ", ".join(f"'{w}'" for w in WORDS) + "]"

# id: (t, b, d, v); the decimals fit DECIMAL(38,10) except row 1's fraction
# and row 2's 40 digits; row 1's varint has 60 digits.
ROWS = {
    1: (LONG_TEXT, LONG_BLOB, decimal.Decimal("0.1234567890123456789"),
        123456789012345678901234567890123456789012345678901234567890),
    2: ("short", b"\x00", decimal.Decimal("-1234567890123456789012345678901234567890"), 5),
    3: ("", b"", decimal.Decimal("12345.6789"), -42),
}
BLOB_LIST = "[0x01, 0x, 0xFF00]"
MAP_TEXT = "{'a': 1, 'b': 2}"


def connection_string(mode, settings=""):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return (f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};"
            f"QueryMode={mode}{settings}")


def keyspace_of(test):
    return KEYSPACE_PREFIX + "".join(c if c.isalnum() else "_" for c in test)


def load(keyspace):
    """Makes the table keyspace.wide; None when no driver or node answers."""
    try:
        cql = pyodbc.connect(connection_string(1), autocommit=True).cursor()
    except pyodbc.Error as error:
        print(f"SKIP: no driver or node: {error}")
        return None
    table = f"{keyspace}.wide"
    cql.execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
    cql.execute(f"CREATE KEYSPACE {keyspace} WITH replication = {{'class': 'SimpleStrategy', "
                "'replication_factor': 1}")
    cql.execute(f"CREATE TABLE {table} (id int PRIMARY KEY, t text, b blob, d decimal, v varint, "
                "lb frozen<list<blob>>, m frozen<map<text, int>>, lt frozen<list<text>>)")
    for key, (text, blob, number, integer) in ROWS.items():
        cql.execute(f"INSERT INTO {table} (id, t, b, d, v) VALUES ({key}, '{text}', 0x{blob.hex()}, "
                    f"{number}, {integer})")
    cql.execute(f"UPDATE {table} SET lb = {BLOB_LIST.lower()}, m = {MAP_TEXT}, lt = {WORDS_TEXT} WHERE id = 1")
    return cql


def drop(cql, keyspace):
    cql.execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
