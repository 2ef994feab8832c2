"""Every value read against its column's description.

The differential check and the sqllogictest runner read each answer through
pyodbc, whose cursor.description carries what SQLDescribeCol said of each
column after the execution: (name, Python type, None, column size, column
size, decimal digits, nullable).  An application sizes its buffers and picks
its types from that, so a value the description cannot hold is a wrong
answer even when the value itself is right.

What a value is held to, by the ODBC definitions of column size and decimal
digits:
  - text: at most the column size in characters (Unicode code points, as
    the driver counts them for every character type);
  - binary: at most the column size in bytes;
  - an exact number: at most the scale digits after the point and at most
    precision - scale before it, counting the digits the driver returned;
  - an integer: the range of the integer type its column size names
    (3 TINYINT, 5 SMALLINT, 10 INTEGER, 19 BIGINT);
  - a float: a REAL (column size 24 bits or 7 digits) holds only what a
    32-bit float holds;
  - a time or timestamp: no more fraction digits than its decimal digits;
  - NULL only in a column not described as SQL_NO_NULLS.

Queries known to disagree because of faults being mended elsewhere are
listed in STILL_DISAGREE with their reasons; their disagreements are shown
but do not fail the run."""
import datetime
import decimal
import re
import struct

# The ranges of the integer types by the column size ODBC gives each.
INTEGER_RANGES = {
    3: ("TINYINT", -2**7, 2**7 - 1),
    5: ("SMALLINT", -2**15, 2**15 - 1),
    10: ("INTEGER", -2**31, 2**31 - 1),
    19: ("BIGINT", -2**63, 2**63 - 1),
    20: ("BIGINT", 0, 2**64 - 1),  # unsigned
}
# Column sizes of the floating types: bits when NUM_PREC_RADIX is 2, digits
# when it is 10.
REAL_SIZES = {24, 7}
DOUBLE_SIZES = {53, 15}


def key(harness, text):
    """The STILL_DISAGREE key of a query: the differential check's by its
    text (blanks made one), a script's record by script and line."""
    return f"{harness}: " + re.sub(r"\s+", " ", text.strip())


# The queries that still disagree with their descriptions, keyed by
# harness and query (see key()), each with the fault that makes it disagree;
# none is known now.
STILL_DISAGREE = {
}


def _show(value):
    text = repr(value)
    return text if len(text) <= 60 else text[:57] + "..."


def _decimal(value, size, scale):
    if not value.is_finite():
        return f"{value} in a DECIMAL({size},{scale})"
    _, digits, exponent = value.as_tuple()
    fraction = max(0, -exponent)
    # the digits tuple has no leading zeros but for a zero itself
    whole = 0 if not any(digits) else max(0, len(digits) + exponent)
    if fraction > scale:
        return f"{fraction} fraction digits, described DECIMAL({size},{scale})"
    if whole > size - scale:
        return f"{whole} integer digits, described DECIMAL({size},{scale})"
    return None


def value_problem(column, value):
    """What about value its column's description cannot hold, or None."""
    _, kind, _, size, _, scale, nullable = column
    if value is None:
        return "NULL in a column described SQL_NO_NULLS" if nullable is False else None
    if not isinstance(value, kind):
        return f"a {type(value).__name__}, described {kind.__name__}"
    if kind is bool:
        return None
    if kind is int:
        if size not in INTEGER_RANGES:
            return f"an integer column of size {size}, which no integer type has"
        name, low, high = INTEGER_RANGES[size]
        return None if low <= value <= high else f"outside {name}"
    if kind is float:
        if size in REAL_SIZES:
            if value != value or value in (float("inf"), float("-inf")):
                return None
            try:
                held = struct.unpack("<f", struct.pack("<f", value))[0]
            except OverflowError:
                return "past a REAL's range"
            return None if held == value else "more precise than a REAL holds"
        return None if size in DOUBLE_SIZES else f"a float column of size {size}"
    if kind is decimal.Decimal:
        return _decimal(value, size, scale)
    if kind is str:
        return None if len(value) <= size else f"{len(value)} characters, described {size}"
    if kind in (bytes, bytearray):
        return None if len(value) <= size else f"{len(value)} bytes, described {size}"
    if kind in (datetime.datetime, datetime.time):
        if scale < 6 and value.microsecond % 10 ** (6 - scale):
            return f"a fraction of more than {scale} digits"
        return None
    return None


def disagreements(description, rows, shown=4):
    """The disagreements of rows with description, as lines: per column the
    first few values its description cannot hold, and how many there are."""
    if not description:
        return []
    found = {}
    for row in rows:
        for n, (column, value) in enumerate(zip(description, row)):
            problem = value_problem(column, value)
            if problem is not None:
                found.setdefault(n, []).append((value, problem))
    lines = []
    for n, problems in sorted(found.items()):
        column = description[n]
        described = (f"{column[1].__name__}, size {column[3]}, digits {column[5]}"
                     + (", no NULLs" if column[6] is False else ""))
        listed = "; ".join(f"{_show(v)}: {p}" for v, p in problems[:shown])
        more = f" (and {len(problems) - shown} more)" if len(problems) > shown else ""
        lines.append(f"column {n + 1} ({column[0]}; {described}): {listed}{more}")
    return lines
