"""Reading sqllogictest scripts and formatting results as they expect.

A script is a list of records separated by blank lines: `statement ok` or
`statement error` with one statement, `query <types> <sort> [label]` with
the SQL, a `----` line and the expected values, `hash-threshold N` and
`halt`; `skipif ENGINE` and `onlyif ENGINE` lines before a record say which
engines take it.  This engine is none of the engines the scripts name, so
`onlyif` records are skipped and `skipif` records run."""
import hashlib
import re

ENGINES = {"sqlite", "mysql", "mssql", "postgresql", "oracle"}


class Record:
    def __init__(self, kind, line, sql, expect_ok=True, types="", sort="nosort", label=None, expected=None):
        self.kind = kind          # "statement", "query", "halt", "hash-threshold"
        self.line = line          # the first line of the record in its script
        self.sql = sql
        self.expect_ok = expect_ok
        self.types = types
        self.sort = sort
        self.label = label
        self.expected = expected  # the lines after ----, or None when there is no such line
        self.threshold = None


def parse(text):
    """The records of a script that this engine runs, in order, and the
    number of records skipped for another engine's sake."""
    records = []
    skipped = 0
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        while i < len(lines) and (not lines[i].strip() or lines[i].startswith("#")):
            i += 1
        if i >= len(lines):
            break
        start = i
        block = []
        while i < len(lines) and lines[i].strip():
            if not lines[i].startswith("#"):
                block.append(lines[i])
            i += 1
        if not block:
            continue
        skip = False
        while block and block[0].split()[0] in ("skipif", "onlyif"):
            words = block[0].split()
            engine = words[1] if len(words) > 1 else ""
            if words[0] == "onlyif" and engine in ENGINES:
                skip = True
            block.pop(0)
        if not block:
            continue
        head = block[0].split()
        if head[0] in ("statement", "query"):
            if skip:
                skipped += 1
                continue
        elif skip:
            continue
        if head[0] == "halt":
            records.append(Record("halt", start + 1, ""))
            break
        if head[0] == "hash-threshold":
            record = Record("hash-threshold", start + 1, "")
            record.threshold = int(head[1])
            records.append(record)
        elif head[0] == "statement":
            records.append(Record("statement", start + 1, "\n".join(block[1:]), expect_ok=(head[1] == "ok")))
        elif head[0] == "query":
            body = block[1:]
            expected = None
            if "----" in body:
                at = body.index("----")
                expected = body[at + 1:]
                body = body[:at]
            records.append(Record("query", start + 1, "\n".join(body), types=head[1],
                                  sort=head[2] if len(head) > 2 else "nosort",
                                  label=head[3] if len(head) > 3 else None, expected=expected))
        else:
            raise ValueError(f"line {start + 1}: unknown record {head[0]!r}")
    return records, skipped


_INT_PREFIX = re.compile(r"\s*[-+]?\d+")
_REAL_PREFIX = re.compile(r"\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?")


def _as_int(value):
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, int):
        return value
    if isinstance(value, float):
        if value != value or value in (float("inf"), float("-inf")):
            return 0
        return int(value)
    if isinstance(value, str):
        match = _INT_PREFIX.match(value)
        return int(match.group(0)) if match else 0
    return int(value)


def _as_real(value):
    if isinstance(value, str):
        match = _REAL_PREFIX.match(value)
        return float(match.group(0)) if match else 0.0
    return float(value)


def _text(value):
    if isinstance(value, bool):
        return str(int(value))
    if isinstance(value, float):
        text = "%.15g" % value
        if re.fullmatch(r"-?\d+", text):
            text += ".0"
        return text
    text = str(value)
    if text == "":
        return "(empty)"
    return "".join(c if " " <= c <= "~" else "@" for c in text)


def format_value(value, kind):
    """One value as the scripts print it: NULL, an integer for I, three
    decimals for R, the text for T (empty as (empty), characters outside
    the printable ASCII range as @)."""
    if value is None:
        return "NULL"
    if kind == "I":
        return str(_as_int(value))
    if kind == "R":
        return "%.3f" % _as_real(value)
    return _text(value)


def result_values(rows, types, sort):
    """The formatted values of a result in the order they are compared, or
    None when a row has another number of columns than types."""
    formatted = []
    for row in rows:
        if len(row) != len(types):
            return None
        formatted.append([format_value(v, t) for v, t in zip(row, types)])
    if sort == "rowsort":
        formatted.sort()
    values = [v for row in formatted for v in row]
    if sort == "valuesort":
        values.sort()
    return values


def hash_of(values):
    digest = hashlib.md5()
    for v in values:
        digest.update(v.encode("utf-8"))
        digest.update(b"\n")
    return digest.hexdigest()


_HASH_LINE = re.compile(r"(\d+) values hashing to ([0-9a-f]{32})$")


def matches(values, expected, columns):
    """Whether the formatted values are the expected block: a hash line,
    one value a line, or one row a line with its values between blanks."""
    if expected is None:
        return True
    if len(expected) == 1:
        found = _HASH_LINE.match(expected[0].strip())
        if found:
            return int(found.group(1)) == len(values) and found.group(2) == hash_of(values)
    if [e.strip() for e in expected] == [v.strip() for v in values]:
        return True
    if columns > 1 and len(values) == len(expected) * columns:
        rows = [" ".join(values[k:k + columns]) for k in range(0, len(values), columns)]
        return [" ".join(e.split()) for e in expected] == [" ".join(r.split()) for r in rows]
    return False
