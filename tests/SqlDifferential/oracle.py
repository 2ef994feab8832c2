"""The SQLite side of the differential check: the engine's SQL text turned
into SQLite's, and the engine's scalar functions and rules given to SQLite
as functions of its own, so SQLite answers each query as the engine is meant
to.

Text: ODBC escapes lose their braces ({fn F(x)} is F(x), {d '...'} and
{ts '...'} are the canonical text SQLite holds dates and timestamps in,
{oj ...} its join), SELECT TOP n becomes LIMIT n (outermost query only),
EXTRACT(f FROM x) and CONVERT(x, SQL_T) become functions of the oracle.

Rules where the engine is meant to differ from SQLite, named per query:
  intdiv   integer / integer is DOUBLE: every '/' divides as a double.
  padded   character values compare blank-padded (trailing spaces and tabs
           ignored, also by LIKE): the query runs on the tables whose text
           columns have the PADDED collation.
  refused  the engine refuses the query (EXCEPT, INTERSECT): it must fail;
           SQLite does not run it.
  overflow an exact integer result (+ - * or SUM) passes 64 bits: the engine
           must fail with 22003, where SQLite turns the value into a REAL
           (or fails with "integer overflow").
  nullslow NULLs sort low (first ascending, last descending): SQLite's own
           order, so nothing changes; the mark says the order is meant.
LIKE always matches case-sensitively (SQLite's own LIKE does not)."""
import datetime
import decimal
import math
import re

RULES = {"intdiv", "padded", "refused", "nullslow", "overflow"}

_WORD = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
_NUMBER = re.compile(r"[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?")


def _tokens(text):
    """Yields (kind, text) pieces: 'str' for a quoted literal, 'id' for a
    quoted identifier, 'word', 'space', or 'char'."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c in "'\"":
            j = i + 1
            while j < n:
                if text[j] == c:
                    if j + 1 < n and text[j + 1] == c:
                        j += 2
                        continue
                    break
                j += 1
            yield ("str" if c == "'" else "id"), text[i:j + 1]
            i = j + 1
        elif c.isspace():
            j = i
            while j < n and text[j].isspace():
                j += 1
            yield "space", text[i:j]
            i = j
        elif c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            m = _NUMBER.match(text, i)
            yield "num", m.group(0)
            i = m.end()
        else:
            m = _WORD.match(text, i)
            if m:
                yield "word", m.group(0)
                i = m.end()
            else:
                yield "char", c
                i += 1


def _canonical_timestamp(literal):
    body = literal[1:-1].strip()
    value = datetime.datetime.fromisoformat(body)
    return "'" + value.strftime("%Y-%m-%d %H:%M:%S.") + f"{value.microsecond // 1000:03d}'"


# Scalar functions whose names are keywords of SQLite: called by another name.
_RENAMED = {"LEFT", "RIGHT", "INSERT"}


def _after(pieces, i):
    """The index of the first piece after i that is not white space."""
    j = i + 1
    while j < len(pieces) and pieces[j][0] == "space":
        j += 1
    return j


def _next_is_paren(pieces, i):
    j = _after(pieces, i)
    return j < len(pieces) and pieces[j][1] == "("


class TranslationError(Exception):
    pass


def translate(text, rules=()):
    """The SQLite text of an engine query."""
    pieces = list(_tokens(text))
    out = []
    braces = []  # per open '{': whether its '}' is dropped
    depth = 0
    limit = None
    i = 0
    while i < len(pieces):
        kind, piece = pieces[i]
        upper = piece.upper() if kind == "word" else None
        if kind == "char" and piece == "{":
            j = _after(pieces, i)
            escape = pieces[j][1].upper()
            k = _after(pieces, j)
            if escape in ("D", "T") and pieces[k][0] == "str":
                out.append(pieces[k][1])
                i = k + 1
                braces.append(True)
            elif escape == "TS" and pieces[k][0] == "str":
                out.append(_canonical_timestamp(pieces[k][1]))
                i = k + 1
                braces.append(True)
            elif escape in ("FN", "OJ", "ESCAPE"):
                if escape == "ESCAPE":
                    out.append("ESCAPE")
                i = j + 1
                braces.append(True)
            else:
                raise TranslationError(f"unknown escape {{{escape}")
            continue
        if kind == "char" and piece == "}":
            if not braces:
                raise TranslationError("unbalanced '}'")
            braces.pop()
            i += 1
            continue
        if kind == "char" and piece == "(":
            depth += 1
        elif kind == "char" and piece == ")":
            depth -= 1
        elif kind == "char" and piece == "/" and "intdiv" in rules:
            out.append("* 1.0 /")
            i += 1
            continue
        elif upper == "TOP":
            j = _after(pieces, i)
            if depth != 0 or limit is not None:
                raise TranslationError("TOP inside a sub-query needs a SQLite text of its own")
            limit = pieces[j][1]
            i = j + 1
            continue
        elif upper in _RENAMED and _next_is_paren(pieces, i):
            out.append("QF_" + upper)
            i += 1
            continue
        elif upper == "EXTRACT":
            # EXTRACT(field FROM x) -> EXTRACT('field', x)
            j = _after(pieces, i)
            if pieces[j][1] == "(":
                k = _after(pieces, j)
                field = pieces[k][1]
                m = _after(pieces, k)
                if pieces[m][1].upper() == "FROM":
                    out.append(f"EXTRACT('{field.upper()}',")
                    depth += 1
                    i = m + 1
                    continue
        elif upper is not None and upper.startswith("SQL_") and [p for p in out if p.strip()][-1:] in ([","], ["("]):
            # The type argument of CONVERT, the interval of TIMESTAMPADD and TIMESTAMPDIFF.
            out.append(f"'{upper}'")
            i += 1
            continue
        out.append(piece)
        i += 1
    if braces:
        raise TranslationError("unbalanced '{'")
    result = "".join(out).strip().rstrip(";")
    if limit is not None:
        result += f" LIMIT {limit}"
    return result


# ---- the engine's scalar functions, as SQLite functions -------------------

def _nulls(fn):
    def wrapped(*args):
        if any(a is None for a in args):
            return None
        return fn(*args)
    return wrapped


def _date(value):
    return datetime.date.fromisoformat(value[:10])


def _timestamp(value):
    if len(value) <= 10:
        return datetime.datetime.fromisoformat(value + " 00:00:00")
    return datetime.datetime.fromisoformat(value)


def _time_of(value):
    if len(value) == 8 and value[2] == ":":
        return datetime.datetime.fromisoformat("2000-01-01 " + value)
    return _timestamp(value)


def _ts_text(value):
    return value.strftime("%Y-%m-%d %H:%M:%S.") + f"{value.microsecond // 1000:03d}"


def _week(value):
    """ODBC WEEK: week of the year, 1 to 53; weeks start on Sunday and
    1 January is in week 1."""
    d = _date(value)
    first = datetime.date(d.year, 1, 1)
    offset = (first.weekday() + 1) % 7  # days of week 1 before 1 January (Sunday = 0)
    return (d.timetuple().tm_yday - 1 + offset) // 7 + 1


def _dayofweek(value):
    return (_date(value).weekday() + 1) % 7 + 1


_MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
           "October", "November", "December"]
_DAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]


def _soundex(text):
    codes = {}
    for letters, digit in (("BFPV", "1"), ("CGJKQSXZ", "2"), ("DT", "3"), ("L", "4"), ("MN", "5"), ("R", "6")):
        for ch in letters:
            codes[ch] = digit
    letters = [c for c in text.upper() if "A" <= c <= "Z"]
    if not letters:
        return ""
    out, last = letters[0], codes.get(letters[0], "")
    for c in letters[1:]:
        code = codes.get(c, "")
        if code and code != last:
            out += code
        if c not in "HW":
            last = code
    return (out + "000")[:4]


def _round(value, places=0):
    """The engine's ROUND of integers and doubles: halves go away from zero,
    as for exact numbers (ROUND(2.5, 0) is 3, ROUND(-2.5, 0) is -3), the
    scaled double divided back by the power of ten."""
    places = int(places)
    if isinstance(value, int):
        if places >= 0:
            return value
        unit = 10 ** -places
        return int(math.copysign((abs(value) + unit // 2) // unit * unit, value))

    def away(scaled):
        whole = math.floor(abs(scaled))
        if abs(scaled) - whole >= 0.5:
            whole += 1
        return math.copysign(whole, scaled)

    if not math.isfinite(value) or value == 0:
        return value
    if places >= 0:
        scale = 10.0 ** places
        scaled = value * scale
        if not math.isfinite(scaled) or abs(scaled) >= 2.0 ** 52:
            return value
        return away(scaled) / scale
    scale = 10.0 ** -places
    return away(value / scale) * scale


def _truncate(value, places=0):
    places = int(places)
    if isinstance(value, int):
        if places >= 0:
            return value
        unit = 10 ** -places
        return int(math.copysign(abs(value) // unit * unit, value))
    scale = 10.0 ** places
    return math.trunc(value * scale) / scale


def _locate(needle, haystack, start=1):
    start = int(start)
    if start < 1:
        start = 1
    return haystack.find(needle, start - 1) + 1


def _substring(text, start, length=None):
    """SUBSTRING: the start is clamped into the string before the length
    counts (SUBSTRING('abcdef', 0, 2) is 'ab')."""
    begin = min(max(int(start) - 1, 0), len(text))
    if length is None:
        return text[begin:]
    return text[begin:begin + min(max(int(length), 0), len(text) - begin)]


def _insert(text, start, length, replacement):
    start, length = int(start), int(length)
    return text[:start - 1] + replacement + text[start - 1 + length:]


def _like_matcher(padded):
    cache = {}

    def like(pattern, value, escape=None):
        if pattern is None or value is None:
            return None
        key = (pattern, escape)
        regex = cache.get(key)
        if regex is None:
            parts, i = [], 0
            while i < len(pattern):
                c = pattern[i]
                if escape is not None and c == escape and i + 1 < len(pattern):
                    parts.append(re.escape(pattern[i + 1]))
                    i += 2
                    continue
                parts.append(".*" if c == "%" else "." if c == "_" else re.escape(c))
                i += 1
            body = "".join(parts)
            regex = re.compile(body + (r"[ \t]*" if padded else ""), re.DOTALL)
            cache[key] = regex
        return 1 if regex.fullmatch(value if not padded else value) else 0
    return like


def _extract(field, value):
    if field in ("YEAR", "MONTH", "DAY"):
        d = _date(value)
        return {"YEAR": d.year, "MONTH": d.month, "DAY": d.day}[field]
    t = _time_of(value)
    if field == "SECOND":
        # The seconds with their fraction.
        return t.second + t.microsecond / 1e6 if t.microsecond else t.second
    return {"HOUR": t.hour, "MINUTE": t.minute}[field]


_INTERVALS = {"SQL_TSI_SECOND": 1, "SQL_TSI_MINUTE": 60, "SQL_TSI_HOUR": 3600, "SQL_TSI_DAY": 86400,
              "SQL_TSI_WEEK": 7 * 86400}


def _add_months(value, months):
    month = value.month - 1 + months
    year, month = value.year + month // 12, month % 12 + 1
    days = [31, 29 if year % 4 == 0 and (year % 100 != 0 or year % 400 == 0) else 28, 31, 30, 31, 30, 31, 31,
            30, 31, 30, 31][month - 1]
    return value.replace(year=year, month=month, day=min(value.day, days))


def _timestampadd(interval, count, value):
    ts = _timestamp(value)
    count = int(count)
    if interval in _INTERVALS:
        return _ts_text(ts + datetime.timedelta(seconds=_INTERVALS[interval] * count))
    months = {"SQL_TSI_MONTH": 1, "SQL_TSI_QUARTER": 3, "SQL_TSI_YEAR": 12}[interval]
    return _ts_text(_add_months(ts, months * count))


def _timestampdiff(interval, left, right):
    """TIMESTAMPDIFF counts whole units from left to right: seconds ignore
    the fractions, and a day, month or year is counted only when the part
    of the later value below that unit has reached the earlier one's."""
    a, b = _timestamp(left), _timestamp(right)
    days = (b.date() - a.date()).days
    seconds = days * 86400 + (b.hour - a.hour) * 3600 + (b.minute - a.minute) * 60 + (b.second - a.second)
    day_a, day_b = (a.hour, a.minute, a.second, a.microsecond), (b.hour, b.minute, b.second, b.microsecond)

    def cut(count, rest_a, rest_b):
        if count > 0 and rest_a > rest_b:
            return count - 1
        if count < 0 and rest_a < rest_b:
            return count + 1
        return count

    def truncated(x, unit):
        return int(x / unit)

    months = cut((b.year - a.year) * 12 + b.month - a.month, (a.day,) + day_a, (b.day,) + day_b)
    years = cut(b.year - a.year, (a.month, a.day) + day_a, (b.month, b.day) + day_b)
    whole_days = cut(days, day_a, day_b)
    return {"SQL_TSI_SECOND": seconds, "SQL_TSI_MINUTE": truncated(seconds, 60),
            "SQL_TSI_HOUR": truncated(seconds, 3600), "SQL_TSI_DAY": whole_days,
            "SQL_TSI_WEEK": truncated(whole_days, 7), "SQL_TSI_MONTH": months,
            "SQL_TSI_QUARTER": truncated(months, 3), "SQL_TSI_YEAR": years}[interval]


def _decimal(value, scale):
    """The engine's CAST to DECIMAL(p, scale): a DOUBLE is taken as its
    shortest decimal, the one that reads back as it (-573.51, as the literal
    of the same number), then every value is truncated toward zero to the
    scale."""
    exact = decimal.Decimal(repr(value)) if isinstance(value, float) else decimal.Decimal(value)
    return float(exact.quantize(decimal.Decimal(1).scaleb(-int(scale)), rounding=decimal.ROUND_DOWN))


def _convert(value, kind):
    if value is None:
        return None
    if kind in ("SQL_INTEGER", "SQL_BIGINT", "SQL_SMALLINT", "SQL_TINYINT"):
        return int(value) if not isinstance(value, str) else int(float(value))
    if kind in ("SQL_DOUBLE", "SQL_FLOAT", "SQL_REAL"):
        return float(value)
    if kind in ("SQL_VARCHAR", "SQL_WVARCHAR", "SQL_CHAR", "SQL_WCHAR"):
        return value if isinstance(value, str) else _number_text(value)
    raise ValueError(f"CONVERT to {kind}")


def _number_text(value):
    if isinstance(value, float) and value.is_integer() and abs(value) < 1e15:
        return str(value)
    return str(value)


def _math(fn):
    def wrapped(*args):
        if any(a is None for a in args):
            return None
        try:
            return fn(*[float(a) for a in args])
        except (ValueError, OverflowError, ZeroDivisionError):
            return None
    return wrapped


def _mod(a, b):
    """MOD: the remainder with the sign of the dividend, exact for
    integers of any size."""
    if b == 0:
        return None
    if isinstance(a, int) and isinstance(b, int):
        return abs(a) % abs(b) * (1 if a >= 0 else -1)
    return math.fmod(a, b)


def _upper(text):
    """UCASE and LCASE map case by the full Unicode rules, as the engine's
    ICU root locale does ('ß' becomes 'SS')."""
    return text.upper()


def _lower(text):
    return text.lower()


FUNCTIONS = [
    # The code of the first character; one past 255 reads as '?'.
    ("ASCII", 1, lambda s: (ord(s[0]) if ord(s[0]) <= 255 else 63) if s else None),
    ("CHAR", 1, lambda n: chr(int(n)) if 0 <= int(n) < 128 else None),
    ("CONCAT", 2, lambda a, b: a + b),
    ("QF_INSERT", 4, _insert),
    ("LCASE", 1, _lower), ("LOWER", 1, _lower), ("UCASE", 1, _upper), ("UPPER", 1, _upper),
    ("QF_LEFT", 2, lambda s, n: s[:max(int(n), 0)]),
    ("QF_RIGHT", 2, lambda s, n: s[len(s) - int(n):] if int(n) < len(s) else s if int(n) >= 0 else ""),
    ("LENGTH", 1, lambda s: len(s.rstrip(" "))),
    ("LOCATE", 2, _locate), ("LOCATE", 3, _locate),
    ("LTRIM", 1, lambda s: s.lstrip(" ")), ("RTRIM", 1, lambda s: s.rstrip(" ")),
    ("REPEAT", 2, lambda s, n: s * max(int(n), 0)),
    ("REPLACE", 3, lambda s, a, b: s.replace(a, b) if a else s),
    ("SOUNDEX", 1, _soundex),
    ("SPACE", 1, lambda n: " " * max(int(n), 0)),
    ("SUBSTRING", 2, _substring), ("SUBSTRING", 3, _substring),
    ("CEILING", 1, lambda x: math.ceil(x) if isinstance(x, int) else float(math.ceil(x))),
    ("FLOOR", 1, lambda x: math.floor(x) if isinstance(x, int) else float(math.floor(x))),
    ("SIGN", 1, lambda x: (x > 0) - (x < 0)),
    ("MOD", 2, _mod),
    ("ROUND", 2, _round), ("ROUND", 1, _round), ("TRUNCATE", 2, _truncate), ("QF_DECIMAL", 2, _decimal),
    ("YEAR", 1, lambda v: _date(v).year), ("MONTH", 1, lambda v: _date(v).month),
    ("DAYOFMONTH", 1, lambda v: _date(v).day), ("DAYOFYEAR", 1, lambda v: _date(v).timetuple().tm_yday),
    ("DAYOFWEEK", 1, _dayofweek), ("WEEK", 1, _week), ("QUARTER", 1, lambda v: (_date(v).month - 1) // 3 + 1),
    ("MONTHNAME", 1, lambda v: _MONTHS[_date(v).month - 1]), ("DAYNAME", 1, lambda v: _DAYS[_date(v).weekday()]),
    ("HOUR", 1, lambda v: _time_of(v).hour), ("MINUTE", 1, lambda v: _time_of(v).minute),
    ("SECOND", 1, lambda v: _time_of(v).second),
    ("EXTRACT", 2, _extract),
    ("TIMESTAMPADD", 3, _timestampadd), ("TIMESTAMPDIFF", 3, _timestampdiff),
]
MATH = [("ACOS", 1, math.acos), ("ASIN", 1, math.asin), ("ATAN", 1, math.atan), ("ATAN2", 2, math.atan2),
        ("COS", 1, math.cos), ("SIN", 1, math.sin), ("TAN", 1, math.tan), ("COT", 1, lambda x: 1 / math.tan(x)),
        ("DEGREES", 1, math.degrees), ("RADIANS", 1, math.radians), ("EXP", 1, math.exp),
        ("LOG", 1, math.log), ("LOG10", 1, math.log10), ("SQRT", 1, math.sqrt), ("POWER", 2, math.pow)]


class _Variance:
    """VAR, VAR_POP, STDDEV and STDDEV_POP: Welford's running variance."""
    population = False
    root = False

    def __init__(self):
        self.count, self.mean, self.m2 = 0, 0.0, 0.0

    def step(self, value):
        if value is None:
            return
        self.count += 1
        delta = value - self.mean
        self.mean += delta / self.count
        self.m2 += delta * (value - self.mean)

    def finalize(self):
        divisor = self.count if self.population else self.count - 1
        if divisor <= 0:
            return None
        value = self.m2 / divisor
        return math.sqrt(value) if self.root else value


AGGREGATES = [("VAR", _Variance), ("VAR_POP", type("VarPop", (_Variance,), {"population": True})),
              ("STDDEV", type("StdDev", (_Variance,), {"root": True})),
              ("STDDEV_POP", type("StdDevPop", (_Variance,), {"root": True, "population": True}))]


def install(connection, padded):
    """Gives a SQLite connection the engine's functions and LIKE."""
    for name, arity, fn in FUNCTIONS:
        connection.create_function(name, arity, _nulls(fn), deterministic=True)
    for name, arity, fn in MATH:
        connection.create_function(name, arity, _math(fn), deterministic=True)
    connection.create_function("PI", 0, lambda: math.pi, deterministic=True)
    connection.create_function("CONVERT", 2, _convert, deterministic=True)
    for name, kind in AGGREGATES:
        connection.create_aggregate(name, 1, kind)
    like = _like_matcher(padded)
    connection.create_function("like", 2, like, deterministic=True)
    connection.create_function("like", 3, like, deterministic=True)
