"""The query file of the differential check.

A file is a list of records separated by blank lines.  Lines starting with
'#' are comments.  A record is one SQL query of the engine's dialect,
optionally preceded by one line of marks starting with '@':

  @ ordered            the row order must agree (default: any order)
  @ ordered=2          the first 2 columns are the sort key: rows equal in
                       them may come in any order among themselves
  @ tol=1e-6           numbers agree within this relative tolerance
                       (default 1e-9; integers always exactly)
  @ empty              the answer is meant to be empty
  @ rule=intdiv,padded the engine rules of oracle.py that hold here
  @ big                reads the table of some hundred thousand rows
  @ timeout=20         seconds the engine may take (default: the runner's)
  @ sqlite: TEXT       SQLite's text, where no mechanical translation fits
  @ known: REASON      a known fault of the engine: the query is expected
                       to disagree until the fault is mended

Several '@' lines may stand before a query; 'sqlite:' and 'known:' take the
rest of their line."""
import re

import oracle


class Query:
    def __init__(self, line, sql):
        self.line = line
        self.sql = sql
        self.ordered = None  # None: any order; 0: whole rows; n: the first n columns
        self.tol = 1e-9
        self.empty = False
        self.rules = set()
        self.big = False
        self.sqlite = None
        self.known = None
        self.timeout = None

    @property
    def name(self):
        return f"q{self.line}"


class QueryFileError(Exception):
    pass


def _marks(query, text, where):
    text = text.strip()
    for word in ("sqlite:", "known:"):
        if text.startswith(word):
            value = text[len(word):].strip()
            if not value:
                raise QueryFileError(f"{where}: '{word}' needs a text")
            setattr(query, word[:-1], value)
            return
    for item in text.split():
        key, _, value = item.partition("=")
        if key == "ordered":
            query.ordered = int(value) if value else 0
        elif key == "unordered":
            query.ordered = None
        elif key == "tol":
            query.tol = float(value)
        elif key == "empty":
            query.empty = True
        elif key == "timeout":
            query.timeout = float(value)
        elif key == "big":
            query.big = True
        elif key == "rule":
            rules = set(value.split(","))
            unknown = rules - oracle.RULES
            if unknown:
                raise QueryFileError(f"{where}: unknown rule {sorted(unknown)}")
            query.rules |= rules
        else:
            raise QueryFileError(f"{where}: unknown mark '{item}'")


def parse(text, path="queries"):
    queries = []
    marks, sql, start = [], [], None

    def flush():
        nonlocal marks, sql, start
        if sql:
            query = Query(start, "\n".join(sql).strip().rstrip(";").strip())
            for line_no, mark in marks:
                _marks(query, mark, f"{path}:{line_no}")
            queries.append(query)
        elif marks:
            raise QueryFileError(f"{path}:{marks[0][0]}: marks without a query")
        marks, sql, start = [], [], None

    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if not stripped:
            flush()
        elif stripped.startswith("#"):
            continue
        elif stripped.startswith("@"):
            if sql:
                raise QueryFileError(f"{path}:{number}: marks after the query text")
            marks.append((number, stripped[1:]))
        else:
            if start is None:
                start = number
            sql.append(line)
    flush()
    seen = {}
    for q in queries:
        key = re.sub(r"\s+", " ", q.sql)
        if key in seen:
            raise QueryFileError(f"{path}:{q.line}: the same query as line {seen[key]}")
        seen[key] = q.line
    return queries


def load(path):
    with open(path, encoding="utf-8") as f:
        return parse(f.read(), path)
