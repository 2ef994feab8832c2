#!/usr/bin/env python3
"""Writes the seed corpus of the cell decoder (corpus/cell_decoder/).

An input is: one byte for the column count (n % 4 + 1), each column's type
tree (one byte picks a native type, 21 list, 22 set, 23 map, 24 tuple,
25 user type and 26 vector, the tuple and user type followed by a byte for
their item count (n % 4 + 1), the vector by one for its element size
(n % 5: a vint length each, 1, 4, 8, 16 bytes) and one for its dimensions
(n % 5 + 1), then the item types), one byte for the row count, and the bytes
of the rows.  The seeds are well-formed pages of every type and a few
malformed ones; the fuzzer grows the corpus from there.
"""
import os
import struct

(ASCII, BIGINT, BLOB, BOOLEAN, COUNTER, DECIMAL, DOUBLE, FLOAT, INT, TEXT, TIMESTAMP, UUID, VARCHAR,
 VARINT, TIMEUUID, INET, DATE, TIME, SMALLINT, TINYINT, DURATION) = range(21)
LIST, SET, MAP, TUPLE, UDT, VECTOR = range(21, 27)


def cell(b):
    return b"\xff\xff\xff\xff" if b is None else struct.pack(">i", len(b)) + b


def coll(*cells):
    return struct.pack(">i", len(cells)) + b"".join(cell(c) for c in cells)


def mapping(*pairs):
    return struct.pack(">i", len(pairs)) + b"".join(cell(k) + cell(v) for k, v in pairs)


def i32(v):
    return struct.pack(">i", v)


def i64(v):
    return struct.pack(">q", v)


def seed(types, rows):
    """types: list of type byte strings; rows: list of rows of cells."""
    out = bytes([len(types) - 1]) + b"".join(types) + bytes([len(rows)])
    for r in rows:
        out += b"".join(cell(c) for c in r)
    return out


def t(*b):
    return bytes(b)


SEEDS = {
    "ints": seed([t(INT), t(BIGINT)], [[i32(1), i64(-2)], [None, i64(2**62)]]),
    "small_ints": seed([t(TINYINT), t(SMALLINT), t(BOOLEAN)], [[b"\x80", b"\x7f\xff", b"\x01"]]),
    "floats": seed([t(FLOAT), t(DOUBLE)], [[struct.pack(">f", 1.5), struct.pack(">d", -0.0)]]),
    "texts": seed([t(VARCHAR), t(ASCII), t(TEXT), t(BLOB)], [[b"h\xc3\xa9", b"abc", b"", b"\x00\xff"]]),
    "times": seed([t(TIMESTAMP), t(DATE), t(TIME), t(COUNTER)],
                  [[i64(-1), struct.pack(">I", 2**31), i64(86399999999999), i64(7)]]),
    "uuids": seed([t(UUID), t(TIMEUUID)], [[bytes(range(16)), bytes(range(16, 32))]]),
    "inets": seed([t(INET), t(INET)], [[b"\x7f\x00\x00\x01", b"\x00" * 15 + b"\x01"]]),
    "decimal_varint": seed([t(DECIMAL), t(VARINT)], [[i32(2) + b"\x30\x39", b"\xff\x00"], [i32(-3) + b"", b""]]),
    "durations": seed([t(DURATION)], [[b"\x02\x01\x03"], [b"\x00\x00\x87\xd0"], [b"\xff" * 9 + b"\x00\x00"]]),
    "list_of_ints": seed([t(LIST, INT)], [[coll(i32(1), i32(2), None)]]),
    "set_of_texts": seed([t(SET, VARCHAR)], [[coll(b"a", b"bc")]]),
    "map_int_text": seed([t(MAP, INT, VARCHAR)], [[mapping((i32(1), b"one"), (i32(2), None))]]),
    "tuple": seed([t(TUPLE, 2, INT, VARCHAR, BOOLEAN)], [[cell(i32(9)) + cell(None) + cell(b"\x01")]]),
    "tuple_short": seed([t(TUPLE, 2, INT, VARCHAR, BOOLEAN)], [[cell(i32(9))]]),
    "udt": seed([t(UDT, 1, VARCHAR, INT)], [[cell(b"Main St") + cell(i32(12345))], [cell(b"x")]]),
    "nested_map_of_lists": seed([t(MAP, INT, LIST, INT)],
                                [[mapping((i32(1), coll(i32(5), i32(6))), (i32(2), coll()))]]),
    "list_of_udts": seed([t(LIST, UDT, 0, INET)], [[coll(cell(b"\x0a\x00\x00\x01"), cell(b"\x0a"))]]),
    "tuple_of_collections": seed([t(TUPLE, 1, SET, DURATION, MAP, UUID, DECIMAL)],
                                 [[cell(coll(b"\x00\x00\x00")) + cell(mapping((bytes(16), i32(0) + b"\x01")))]]),
    "many_rows": seed([t(INT)], [[i32(i)] for i in range(200)]),
    "vector_of_ints": seed([t(VECTOR, 2, 2, INT)], [[i32(1) + i32(2) + i32(3)], [None]]),
    "vector_of_texts": seed([t(VECTOR, 0, 1, VARCHAR)], [[b"\x01a" + b"\x80\xc8" + b"x" * 200]]),
    # Malformed: the decoder must refuse or stop, never read beyond.
    "bad_length": bytes([0, INT, 1]) + b"\x00\x00\x00\x09\x01\x02",
    "bad_row_count": seed([t(INT)], [[i32(1)]])[:-9] + bytes([255]) + cell(i32(1)),
    "bad_trailing": seed([t(INT)], [[i32(1)]]) + b"\x00",
    "lying_list_count": seed([t(LIST, INT)], [[i32(0x7fffffff) + cell(i32(1))]]),
    "negative_count": seed([t(SET, INT)], [[i32(-5) + cell(i32(1))]]),
    "lying_inner_count": seed([t(LIST, LIST, INT)], [[coll(i32(1000) + cell(i32(7)), coll(i32(8)))]]),
    "item_beyond_value": seed([t(LIST, BLOB)], [[i32(2) + cell(b"a") + b"\x00\x00\x00\x32\x01"]]),
    "map_key_without_value": seed([t(MAP, INT, INT)], [[i32(1) + cell(i32(7))]]),
    "short_fixed_widths": seed([t(INT), t(BIGINT), t(UUID), t(INET)], [[b"\x01", b"\x01" * 9, b"\x00" * 15, b"\x01" * 5]]),
    "bad_durations": seed([t(DURATION)], [[b"\x00\x00"], [b"\x00\x00\xc0\x01"], [b"\xff" + b"\x01" * 8 + b"\x00\x00"]]),
    "short_decimal": seed([t(DECIMAL)], [[b"\x00\x01"]]),
    "vector_length_beyond": seed([t(VECTOR, 0, 4, BLOB)], [[b"\x01a\xff\xff"], [b"\xc0"]]),
    "vector_short": seed([t(VECTOR, 3, 2, BIGINT)], [[i64(1) + b"\x00\x01"]]),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "cell_decoder")
os.makedirs(here, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
print(len(SEEDS), "seeds in", here)
