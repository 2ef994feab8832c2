"""Every scalar function of the engine's table that takes or returns text,
run through the driver manager with pyodbc in modes 0 and 2 over texts of
every plane (ASCII, Latin-1, CJK, combining marks, supplementary characters
at the start, in the middle and at the end), each text given as a literal,
a wide marker (pyodbc's default binding of a str), a narrow marker (UTF-8,
by setencoding), a column, and an expression (COALESCE over the column, CAST
over a wide marker, CONCAT over a narrow one); each answer is held against
the same function over Python's str, which counts characters (code points).
No output may hold an unpaired surrogate: pyodbc refuses to decode one, and
a U+FFFD the input did not hold is one replaced.  CAST and CONVERT to each
character type name of the table cut at characters, and a function of the
table that takes text with no counterpart here is a failure, so that a
function added to the table cannot go unchecked.

The functions come from the engine's own check over its tables, written
when the test runs (sql_markers_table --write): one statement per function,
argument count and marker position, the other arguments filled with the
first literals that run; a position the file never fills is filled here in
the same way from the literals the file uses.

The table lives in a keyspace of the test's own, made and dropped here."""
import itertools
import os
import re
import sys

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_in_own_keyspace  # noqa: E402

KEYSPACE = "quarn_text_functions"
TEXTS = [
    "plain ascii",
    "Größe àçé",
    "日本語の文章",
    "e\u0301a\u0308o\u0327",
    "\U0001F600ab",
    "a\U0001F600b",
    "ab\U0001D11E",
    "\U00020B9F字\U0001F600é",
    "  \U0001F600x  ",
]
TEXT_FILL = "'abc'"
# The expected answer of a call whose text is only held well formed.
WELL_FORMED = object()
SOURCES = ("literal", "wide marker", "narrow marker", "column", "COALESCE", "CAST", "CONCAT")


class Refused(Exception):
    """The answer of a call the engine refuses."""


def clamp(value, low, high):
    return max(low, min(value, high))


def substring(text, start, length=None):
    begin = clamp(start - 1, 0, len(text))
    taken = len(text) - begin if length is None else clamp(length, 0, len(text) - begin)
    return text[begin:begin + taken]


def locate(sought, searched, start=1):
    # An empty text is found at the start, and nowhere past the end.
    return searched.find(sought, max(start - 1, 0)) + 1


def insert(text, start, length, inserted):
    begin = clamp(start - 1, 0, len(text))
    return text[:begin] + inserted + text[begin + clamp(length, 0, len(text) - begin):]


def ascii_code(text):
    return None if not text else (ord(text[0]) if ord(text[0]) <= 255 else 63)


def soundex(text):
    if not text:
        return ""
    work = text.upper()
    kept = work[0] + "".join(c for c in work[1:] if c not in "HW")
    if any(ord(c) >= 128 for c in kept):
        raise Refused()
    letters = "01230120022455012623010202"
    coded = ""
    for c in kept:
        code = letters[ord(c) - 65] if "A" <= c <= "Z" else "0"
        if not coded or coded[-1] != code:
            coded += code
    return (kept[0] + "".join(c for c in coded[1:] if c != "0")).ljust(4, "0")[:4]


# The functions over str, by name: each takes the call's arguments in order.
ORACLE = {
    "ASCII": ascii_code,
    "CONCAT": lambda a, b: a + b,
    "IFNULL": lambda a, b: a,
    "INSERT": insert,
    "LCASE": str.lower,
    "LOWER": str.lower,
    "UCASE": str.upper,
    "UPPER": str.upper,
    "LEFT": lambda s, n: s[:max(n, 0)],
    "RIGHT": lambda s, n: s[len(s) - clamp(n, 0, len(s)):],
    "LENGTH": lambda s: len(s.rstrip(" ")),
    "LOCATE": locate,
    "LTRIM": lambda s: s.lstrip(" "),
    "RTRIM": lambda s: s.rstrip(" "),
    "REPEAT": lambda s, n: s * n,
    "REPLACE": lambda s, a, b: s.replace(a, b) if a else s,
    "SOUNDEX": soundex,
    "SUBSTRING": substring,
}


def quote(text):
    return "'" + text.replace("'", "''") + "'"


def split_arguments(inside):
    """The arguments of a call's text, split at its top-level commas."""
    parts, depth, current = [], 0, ""
    for c in inside:
        if c in "({":
            depth += 1
        elif c in ")}":
            depth -= 1
        if c == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += c
    parts.append(current.strip())
    return parts


def read_table(path):
    """(the calls: {(name, count): [the fill of each position or None]},
    the character type names CAST and CONVERT name, the fill literals in
    the order the file first uses them)."""
    calls, casts, fills = {}, [], []
    for line in open(path, encoding="utf-8"):
        place, statement = line.rstrip("\n").split("\t")[:2]
        cast = re.fullmatch(r"SELECT CAST\(@ AS (.+)\)", statement)
        convert = re.fullmatch(r"SELECT \{fn CONVERT\(@, (SQL_\w+)\)\}", statement)
        if cast or convert:
            target = (cast or convert).group(1)
            if "CHAR" in target:
                casts.append(statement)
            continue
        call = re.fullmatch(r"SELECT \{fn (\w+)\((.*)\)\}", statement)
        if not call or not place.startswith(call.group(1) + " argument "):
            continue
        arguments = split_arguments(call.group(2)) if call.group(2) else []
        known = calls.setdefault((call.group(1), len(arguments)), [None] * len(arguments))
        for position, argument in enumerate(arguments):
            if argument != "@":
                known[position] = argument
                if argument not in fills:
                    fills.append(argument)
    return calls, casts, fills


class Runner:
    """One mode's connections: the default one (a str marker bound wide) and
    one that binds a str narrow, as UTF-8."""

    def __init__(self, mode):
        self.wide = pyodbc.connect(connection_string(mode), autocommit=True)
        self.narrow = pyodbc.connect(connection_string(mode), autocommit=True)
        self.narrow.setencoding(encoding="utf-8")
        self.cursors = {False: self.wide.cursor(), True: self.narrow.cursor()}
        self.statements = 0

    def answer(self, statement, params=(), narrow=False):
        """The single value, Refused for a refusal; raises ValueError for
        output that does not decode (an unpaired surrogate)."""
        cursor = self.cursors[narrow]
        self.statements += 1
        try:
            cursor.execute(statement, *params)
            return cursor.fetchone()[0]
        except UnicodeDecodeError as error:
            raise ValueError(f"undecodable output ({error})")
        except pyodbc.Error as error:
            if "codec can't decode" in str(error):
                raise ValueError(f"undecodable output ({error})")
            return Refused(error.args[0])

    def close(self):
        self.wide.close()
        self.narrow.close()


def fill_unknown(runner, calls, fills):
    """Each position the file never fills (a marker at every call's only
    argument) takes the first fill literal with which the call runs."""
    for (name, count), known in calls.items():
        for position in range(count):
            if known[position] is not None:
                continue
            for fill in fills:
                arguments = [fill if i == position else (known[i] or fill) for i in range(count)]
                if not isinstance(runner.answer(f"SELECT {{fn {name}({', '.join(arguments)})}}"), Refused):
                    known[position] = fill
                    break


def is_integer(literal):
    return re.fullmatch(r"-?\d+", literal) is not None


def subject_text(source, text, row):
    """The SQL text of the subject argument, the parameters it binds, the
    binding (narrow or not) and the FROM clause it needs."""
    table = f" FROM {KEYSPACE}.t WHERE k = {row}"
    return {
        "literal": (quote(text), (), False, ""),
        "wide marker": ("?", (text,), False, ""),
        "narrow marker": ("?", (text,), True, ""),
        "column": ("s", (), False, table),
        "COALESCE": ("COALESCE(s, 'x')", (), False, table),
        "CAST": ("CAST(? AS VARCHAR(100))", (text,), False, ""),
        "CONCAT": ("{fn CONCAT(?, '')}", (text,), True, ""),
    }[source]


def partner(text, index):
    """A text argument beside the subject: one of the subject's own
    characters, so that the searches find something."""
    return text[(len(text) // 2 + index) % len(text)]


def integer_choices(text, count):
    if count == 0:
        return [()]
    if count == 1:
        return [(n,) for n in sorted({1, 2, 3, len(text)})]
    return list(itertools.product(sorted({1, 2, len(text)}), repeat=count))


def well_formed(got, inputs):
    """Why a text answer is not well formed, or None."""
    if not isinstance(got, str):
        return None
    if any(0xD800 <= ord(c) <= 0xDFFF for c in got):
        return "an unpaired surrogate"
    if "\ufffd" in got and not any("\ufffd" in str(i) for i in inputs):
        return "a U+FFFD the input did not hold"
    return None


def same(got, expected):
    if isinstance(expected, Refused):
        return isinstance(got, Refused)
    return got == expected


def judge(runner, what, statement, params, narrow, expected, inputs, failures):
    try:
        got = runner.answer(statement, params, narrow)
    except ValueError as error:
        failures.append(f"{what}: {statement}: {error}")
        return
    fault = well_formed(got, inputs)
    if fault:
        failures.append(f"{what}: {statement}: {got!r} holds {fault}")
    elif expected is not WELL_FORMED and not same(got, expected):
        failures.append(f"{what}: {statement} {params!r}: {got!r}, not {expected!r}")


def expected_of(name, arguments):
    try:
        return ORACLE[name](*arguments)
    except Refused:
        return Refused()


def check_function(runner, mode, name, known, failures):
    texts = [i for i, fill in enumerate(known) if fill == TEXT_FILL]
    integers = [i for i, fill in enumerate(known) if fill is not None and is_integer(fill)]
    if not texts:
        # Text out of no text in: it must still be well formed.
        if None not in known:
            judge(runner, f"mode {mode} {name}", f"SELECT {{fn {name}({', '.join(known)})}}", (), False,
                  WELL_FORMED, [], failures)
        return
    if name not in ORACLE:
        failures.append(f"{name} takes text and has no counterpart over str here: it goes unchecked")
        return
    for row, text in enumerate(TEXTS):
        for subject in texts:
            for choice in integer_choices(text, len(integers)):
                values, others = [], 0
                for position, fill in enumerate(known):
                    if position == subject:
                        values.append(text)
                    elif position in texts:
                        values.append(partner(text, others))
                        others += 1
                    elif position in integers:
                        values.append(choice[integers.index(position)])
                    else:
                        values.append(fill)
                expected = expected_of(name, values)
                if expected is None:
                    continue
                for source in SOURCES:
                    sql, subject_params, narrow, table = subject_text(source, text, row)
                    arguments, params = [], []
                    for position, value in enumerate(values):
                        if position == subject:
                            arguments.append(sql)
                            params.extend(subject_params)
                        elif position in texts and narrow:
                            # The narrow connection's statement text stays
                            # ASCII: pyodbc 4 sends a supplementary character
                            # of a narrow statement text as its UTF-8 bytes
                            # one by one.  Its other texts go as narrow markers.
                            arguments.append("?")
                            params.append(value)
                        elif position in texts:
                            arguments.append(quote(value))
                        else:
                            arguments.append(str(value))
                    statement = f"SELECT {{fn {name}({', '.join(arguments)})}}{table}"
                    judge(runner, f"mode {mode} {name} over {source}", statement, tuple(params), narrow,
                          expected, values, failures)


def cast_expected(statement, text):
    """A CAST or CONVERT to a character type: a length given cuts at
    characters, and a fixed-length type pads with spaces to it."""
    length = re.search(r"\((\d+)\)\)$", statement)
    if not length:
        return text
    n = int(length.group(1))
    fixed = "VARYING" not in statement and "VARCHAR" not in statement
    return text[:n].ljust(n) if fixed else text[:n]


def check_casts(runner, mode, casts, failures):
    for row, text in enumerate(TEXTS):
        for form in casts:
            for source in ("literal", "wide marker", "narrow marker", "column"):
                sql, params, narrow, table = subject_text(source, text, row)
                statement = form.replace("@", sql) + table
                judge(runner, f"mode {mode} cast over {source}", statement, params, narrow,
                      cast_expected(form, text), [text], failures)


def check_empty_sought(runner, mode, failures):
    """LOCATE of an empty text, given in each form, answers alike: at the
    start (1 without one), 0 past the end."""
    row = len(TEXTS)
    for source in ("literal", "wide marker", "narrow marker", "column", "CAST", "CONCAT"):
        sql, params, narrow, table = subject_text(source, "", row)
        for start in (None, 0, 1, 2, 4, 5):
            arguments = f"{sql}, 'abc'" + ("" if start is None else f", {start}")
            expected = locate("", "abc", 1 if start is None else start)
            judge(runner, f"mode {mode} LOCATE of an empty {source}", f"SELECT {{fn LOCATE({arguments})}}{table}",
                  params, narrow, expected, [""], failures)


def main():
    calls, casts, fills = read_table(sys.argv[1])
    if not calls or not casts:
        print(f"FAIL: no functions or no character casts in {sys.argv[1]}")
        return 1
    fill_order = [TEXT_FILL] + [f for f in fills if f != TEXT_FILL]

    def prepare(cql):
        for row, text in enumerate(TEXTS + [""]):
            cql.execute(f"INSERT INTO {KEYSPACE}.t (k, s) VALUES ({row}, {quote(text)})")

    def check(mode, cql, failures):
        runner = Runner(mode)
        try:
            fill_unknown(runner, calls, fill_order)
            for (name, count), known in sorted(calls.items()):
                check_function(runner, mode, name, known, failures)
            check_casts(runner, mode, casts, failures)
            check_empty_sought(runner, mode, failures)
            print(f"mode {mode}: {runner.statements} statements")
        finally:
            runner.close()

    return run_in_own_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, s text"}, prepare, [check])


if __name__ == "__main__":
    sys.exit(main())
