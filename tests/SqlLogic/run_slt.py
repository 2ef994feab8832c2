"""The sqllogictest scripts through the driver: each script's tables are
loaded into a Cassandra keyspace of its own, its records run through pyodbc
and unixODBC in query mode 0 (SQL) and, for the groups that name it, mode 2
(SQL with CQL fallback), and each answer is compared with the script's
expected values or hash.

Where the engine answers otherwise by a rule it documents, the record is
counted under that rule (RULES below, docs/sql.md), and only when the rule
explains the difference: an answer that differs from the script's is put
under the integer-division rule only when SQLite, given the same query with
real division, gives the engine's answer.  A wrong answer, a crash, a
time-out or a refusal that no rule names fails the run.

  run_slt.py --group select         one group of scripts (GROUPS below)
  run_slt.py --script select1.test  one script, in the modes of its group
  run_slt.py --self-test            the format and the rules, no node needed

Exit status: 0 when every record passed or is counted under a rule, 1 when
one failed, 77 when the node, the driver or the scripts are not there."""
import argparse
import os
import re
import sqlite3
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "SqlDifferential"))

import described  # noqa: E402
import slt  # noqa: E402

SKIP = 77
# The hidden key of every loaded table: one partition, rows clustered in
# the order SQLite gave them their row ids, so a scan returns them in
# SQLite's order.
PARTITION, ROW = "slt_part", "slt_row"
DEFAULT_TIMEOUT = 120
SCHEMA_TIMEOUT = 300
INDEX_WAIT = 120

# The script groups, each one ctest test: its scripts (relative to the
# scripts' folder) and its query modes.
GROUPS = {
    "select": (["select1.test", "select2.test", "select3.test"], (0, 2)),
    "select4": (["select4.test"], (0, 2)),
    # Joins of up to 64 tables: minutes in each mode, so a test per mode.
    "select5": (["select5.test"], (0, 2)),
    "evidence": (["evidence/" + name for name in (
        "in1.test", "in2.test", "slt_lang_aggfunc.test", "slt_lang_createtrigger.test",
        "slt_lang_createview.test", "slt_lang_dropindex.test", "slt_lang_droptable.test",
        "slt_lang_droptrigger.test", "slt_lang_dropview.test", "slt_lang_reindex.test",
        "slt_lang_replace.test", "slt_lang_update.test")], (0, 2)),
    "random_aggregates": (["random/aggregates/slt_good_0.test"], (0,)),
    "random_expr": (["random/expr/slt_good_0.test"], (0,)),
    "random_groupby": (["random/groupby/slt_good_0.test"], (0,)),
    "random_select": (["random/select/slt_good_0.test"], (0,)),
    "index_between": (["index/between/1/slt_good_0.test"], (0,)),
    # The repository's own scripts (scripts/ beside this file), written in
    # the same format with SQLite's answers, for faults the public scripts
    # do not reach.
    "own": (["own/numeric.test", "own/nulls.test", "own/union_nulls.test", "own/create_table.test",
             "own/group_constants.test", "own/datetime_casts.test"], (0, 2)),
}
# The prefix of a script of the repository's own (scripts/ beside this file).
OWN_PREFIX = "own/"


# The engine's documented rules, and the runner's own reasons for not
# comparing a record.  Each is in docs/sql.md with the records it covers.
RULES = {
    "intdiv": "`/` over integers gives DOUBLE: `7 / 2` is 3.5 where the scripts have 3 (counted only where "
              "SQLite, given the query with real division, gives the engine's answer)",
    "divzero": "`x / 0` fails with 22012 where SQLite gives NULL",
    "groupby": "a column outside GROUP BY and outside an aggregate is refused (4130, 4247)",
    "emptyin": "`x IN ()` is refused (a syntax error)",
    "compare": "a character literal compared with a number is cast to the number's type, and fails with 22018 "
               "when it is no number (SQLite finds them unequal)",
    "hexliteral": "a binary literal is written `0x303132`: `X'303132'` is a syntax error",
    "ddl": "CREATE and DROP INDEX, REINDEX, and views and triggers are not run by the engine; in mode 2 Cassandra "
           "takes only its own CREATE and DROP INDEX",
    "setop": "EXCEPT and INTERSECT are refused when prepared (4336); in mode 2 Cassandra refuses them too",
    "settwice": "an UPDATE that sets one column twice is refused (4223), as standard SQL does; SQLite keeps the last",
    "extension": "REPLACE INTO, INSERT OR REPLACE and DROP TABLE IF EXISTS are not SQL (42000)",
    "after": "a query on a table or view that a statement counted above left otherwise than the script assumes",
    "star": "not run: a `*` over a FROM form the runner does not spell out (`t.*`, an ON join, one table twice) "
            "would show the hidden key columns",
}

_DDL = re.compile(r"\s*(CREATE\s+(UNIQUE\s+)?INDEX|DROP\s+INDEX|REINDEX|CREATE\s+(TEMP\s+|TEMPORARY\s+)?VIEW|"
                  r"DROP\s+VIEW|CREATE\s+TRIGGER|DROP\s+TRIGGER)\b", re.I)
_EXTENSION = re.compile(r"\s*((REPLACE|INSERT\s+OR\s+REPLACE)\s+INTO|DROP\s+TABLE\s+IF\s+EXISTS)\b", re.I)
_CREATE_TABLE = re.compile(r"\s*CREATE\s+TABLE\s+(\w+)", re.I)
_INSERT = re.compile(r"\s*INSERT\s+INTO\s+(\w+)", re.I)
_WRITE = re.compile(r"\s*(?:UPDATE|DELETE\s+FROM|INSERT\s+(?:OR\s+\w+\s+)?INTO|REPLACE\s+INTO)\s+(\w+)", re.I)
_VIEW = re.compile(r"\s*CREATE\s+(?:TEMP\s+|TEMPORARY\s+)?VIEW\s+(\w+)", re.I)
_EMPTY_IN = re.compile(r"\bIN\s*\(\s*\)", re.I)
_STAR = re.compile(r"(\bSELECT\s+(?:ALL\s+|DISTINCT\s+)?|,\s*)\*|\b\w+\s*\.\s*\*", re.I)
# SELECT * FROM a list of tables (each with an alias or not, joined by
# commas or CROSS JOIN), closed by a clause, a set operator, a parenthesis
# or the end.
_WORDS = r"(?:WHERE|ORDER|GROUP|HAVING|LIMIT|UNION|EXCEPT|INTERSECT|CROSS|JOIN|ON|INNER|LEFT|RIGHT|FULL|NATURAL)\b"
_ITEM = r"\w+(?:\s+(?:AS\s+)?(?!" + _WORDS + r")\w+)?"
_SEPARATOR = r"\s*(?:,|\bCROSS\s+JOIN\b)\s*"
_STAR_FROM = re.compile(r"\bSELECT(\s+(?:ALL|DISTINCT))?\s+\*\s+FROM\s+(" + _ITEM + r"(?:" + _SEPARATOR + _ITEM + r")*)"
                        r"(?=\s*(?:$|\)|\bWHERE\b|\bORDER\b|\bGROUP\b|\bHAVING\b|\bLIMIT\b|\bUNION\b|"
                        r"\bEXCEPT\b|\bINTERSECT\b))", re.I)


def expand_star(sql, columns):
    """sql with the * of each SELECT * FROM <tables> spelled out as the
    tables' own columns (the hidden key left out), in the order SQLite
    gives them; a * over other FROM forms, or over two tables of one name,
    is left as it is."""
    def expand(match):
        names = []
        qualifiers = set()
        for item in re.split(_SEPARATOR, match.group(2), flags=re.I):
            words = [w for w in item.split() if w.upper() != "AS"]
            table, qualifier = words[0], words[-1]
            if table.lower() not in columns or qualifier.lower() in qualifiers:
                return match.group(0)
            qualifiers.add(qualifier.lower())
            names += [f"{qualifier}.{n}" for n in columns[table.lower()]]
        head = "SELECT" + (match.group(1) or "")
        tail = match.group(0)[re.search(r"\bFROM\b", match.group(0), re.I).start():]
        return f"{head} {', '.join(names)} {tail}"
    return _STAR_FROM.sub(expand, sql)


def real_division(sql):
    """The query for SQLite with / as real division (an integer / is
    SQLite's integer division)."""
    return re.sub(r"/", "* 1.0 /", sql)


# The parser's refusal of a text it cannot parse: "(4009) Syntax error in the
# statement (at <<< ??? >>>): ...".
_SYNTAX_ERROR = "(4009) Syntax error"


def refusal_rule(sql, error, mode0_error=None):
    """The documented rule that names a refusal of sql, or None.  In mode 2
    a text the engine refuses goes to Cassandra, and the error is the
    engine's refusal with Cassandra's after it; the engine's own refusal of
    the text in mode 0 (mode0_error), when given, is what a rule names too."""
    errors = [error] + ([mode0_error] if mode0_error else [])
    if _DDL.match(sql):
        return "ddl"
    if _EXTENSION.match(sql):
        return "extension"
    for e in errors:
        if "22012" in e and "/" in sql:
            return "divzero"
        if ("(4130)" in e or "(4247)" in e) and re.search(r"\bGROUP\s+BY\b|\b(COUNT|SUM|AVG|MIN|MAX)\s*\(", sql, re.I):
            return "groupby"
        if _SYNTAX_ERROR in e and _EMPTY_IN.search(sql):
            return "emptyin"
        if "(4336)" in e and re.search(r"\b(EXCEPT|INTERSECT)\b", sql, re.I):
            return "setop"
        if "(4223)" in e and re.match(r"\s*UPDATE\b", sql, re.I):
            return "settwice"
        if "22018" in e and re.search(r"'[^']*'\s+(NOT\s+)?IN\b", sql, re.I):
            return "compare"
        if _SYNTAX_ERROR in e and re.search(r"\bx'[0-9a-f]*'", sql, re.I):
            return "hexliteral"
    return None


def script_slug(path):
    name = re.sub(r"\.test$", "", path).replace("slt_good_0", "").replace("slt_lang_", "")
    return re.sub(r"[^a-z0-9]+", "_", name.lower()).strip("_")


def cql_type(declared):
    declared = (declared or "").upper()
    if "INT" in declared:
        return "bigint"
    if any(word in declared for word in ("CHAR", "TEXT", "CLOB")):
        return "text"
    return "double"


class Outcomes:
    """The outcome counts of one script in one mode, and the failures."""

    def __init__(self, script, mode):
        self.script, self.mode = script, mode
        self.counts = {}
        self.failures = []
        # records listed as still disagreeing with their descriptions
        # (described.STILL_DISAGREE): key -> what disagreed, empty when
        # nothing did
        self.listed = {}

    def add(self, outcome, record=None, detail=""):
        self.counts[outcome] = self.counts.get(outcome, 0) + 1
        if outcome == "failed":
            self.failures.append((record.line if record else 0, (record.sql if record else "")[:300], detail[:600]))


class Script:
    """One script's run in one mode: the SQLite copy of its tables (the
    rows the node gets, and the check of a difference under the
    integer-division rule), the node's keyspace and the driver."""

    def __init__(self, path, folder, mode, session, worker_factory, timeout, reuse, own_keyspace=False):
        self.path, self.mode = path, mode
        on_disk = (os.path.join(HERE, "scripts", path[len(OWN_PREFIX):]) if path.startswith(OWN_PREFIX)
                   else os.path.join(folder, path))
        with open(on_disk, encoding="utf-8") as f:
            self.records, self.skipped = slt.parse(f.read())
        self.session = session
        self.timeout = timeout
        # A script whose statements all load tables before its first query
        # is loaded once and read in both modes; any other gets a keyspace
        # per mode.
        self.read_only = self._loads_only()
        suffix = "" if (self.read_only and not own_keyspace) else f"_m{mode}"
        self.keyspace = ("quarn_slt_" + script_slug(path))[:40] + suffix
        self.reuse = reuse and self.read_only
        self.sqlite = sqlite3.connect(":memory:")
        self.columns = {}    # table -> column names as declared
        self.types = {}      # table -> CQL types
        self.pushed = {}     # table -> row ids already on the node
        self.dirty = set()   # tables with rows in SQLite not yet on the node
        self.otherwise = {}  # table or view -> the rule of the refused statement that left it otherwise
        self.worker_factory = worker_factory
        self.worker = None
        self.threshold = 0
        self.schema_changed = False  # the driver's connections have not seen a table made since
        self.out = Outcomes(path, mode)

    def _loads_only(self):
        seen_query = False
        for r in self.records:
            if r.kind == "query":
                seen_query = True
            elif r.kind == "statement":
                loader = r.expect_ok and (_CREATE_TABLE.match(r.sql) or _INSERT.match(r.sql))
                if seen_query or not loader:
                    return False
        return True

    # ---- the node -----------------------------------------------------

    def prepare_keyspace(self):
        """True when the keyspace already holds this script's tables."""
        digest = slt.hash_of([r.sql for r in self.records if r.kind == "statement"])
        if self.reuse:
            try:
                rows = list(self.session.execute(f"SELECT digest FROM {self.keyspace}.slt_loaded WHERE k = 0"))
                if rows and rows[0].digest == digest:
                    return True
            except Exception:  # no such keyspace or table yet
                pass
        present = self.session.execute("SELECT keyspace_name FROM system_schema.keyspaces WHERE keyspace_name = %s",
                                       (self.keyspace,))
        if list(present):
            self.schema(f"DROP KEYSPACE IF EXISTS {self.keyspace}")
        self.schema(f"CREATE KEYSPACE IF NOT EXISTS {self.keyspace} WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        self.digest = digest
        return False

    def schema(self, cql):
        """A schema change, which a loaded node may take long to agree on:
        each is written to be run again (IF EXISTS, IF NOT EXISTS), and is
        tried again once after a time-out."""
        from cassandra import OperationTimedOut
        try:
            self.session.execute(cql, timeout=SCHEMA_TIMEOUT)
        except OperationTimedOut:
            self.session.execute(cql, timeout=SCHEMA_TIMEOUT)

    def mark_loaded(self):
        if self.reuse:
            self.schema(f"CREATE TABLE IF NOT EXISTS {self.keyspace}.slt_loaded (k int PRIMARY KEY, digest text)")
            self.session.execute(f"INSERT INTO {self.keyspace}.slt_loaded (k, digest) VALUES (0, %s)", (self.digest,))

    def create_table(self, name, loaded):
        info = self.sqlite.execute(f"PRAGMA table_info({name})").fetchall()
        self.columns[name.lower()] = [row[1] for row in info]
        self.types[name.lower()] = [cql_type(row[2]) for row in info]
        self.pushed[name.lower()] = set()
        if loaded:
            return
        self.schema_changed = True
        columns = ", ".join(f"{n} {t}" for n, t in zip(self.columns[name.lower()], self.types[name.lower()]))
        self.schema(f"CREATE TABLE IF NOT EXISTS {self.keyspace}.{name} ({PARTITION} int, {ROW} bigint, {columns}, "
                    f"PRIMARY KEY ({PARTITION}, {ROW}))")

    def flush(self, loaded):
        """Sends the rows SQLite has and the node not yet, many at once."""
        from cassandra.concurrent import execute_concurrent_with_args
        from cassandra.query import UNSET_VALUE
        for table in sorted(self.dirty):
            rows = self.sqlite.execute(f"SELECT rowid, * FROM {table}").fetchall()
            fresh = [r for r in rows if r[0] not in self.pushed[table]]
            self.pushed[table].update(r[0] for r in fresh)
            if loaded or not fresh:
                continue
            names = self.columns[table]
            insert = self.session.prepare(
                f"INSERT INTO {self.keyspace}.{table} ({PARTITION}, {ROW}, {', '.join(names)}) "
                f"VALUES ({', '.join('?' * (len(names) + 2))})")
            kinds = self.types[table]

            def value(v, kind):
                if v is None:
                    return UNSET_VALUE
                if kind == "double":
                    return float(v)
                if kind == "bigint":
                    return int(v)
                return str(v)
            arguments = [[0, r[0]] + [value(v, k) for v, k in zip(r[1:], kinds)] for r in fresh]
            for ok, result in execute_concurrent_with_args(self.session, insert, arguments, concurrency=64,
                                                           raise_on_first_error=False):
                if not ok:
                    raise RuntimeError(f"loading {table}: {result}")
        self.dirty.clear()

    # ---- the driver ---------------------------------------------------

    def ask(self, sql, mode=None):
        if self.worker is None:
            self.worker = self.worker_factory(self.keyspace)
        request = {"sql": sql, "mode": self.mode if mode is None else mode, "fresh": self.schema_changed}
        self.schema_changed = False
        return self.worker.ask(request, self.timeout)

    def stop(self):
        if self.worker is not None:
            self.worker.stop()

    # ---- the records ----------------------------------------------------

    def names_in(self, sql):
        words = {w.lower() for w in re.findall(r"\w+", sql)}
        return [name for name in self.otherwise if name in words]

    def run(self):
        loaded = self.prepare_keyspace()
        for record in self.records:
            if record.kind == "halt":
                break
            if record.kind == "hash-threshold":
                self.threshold = record.threshold
            elif record.kind == "statement":
                self.statement(record, loaded)
            else:
                self.flush(loaded)
                self.query(record)
        self.flush(loaded)
        if not loaded:
            self.mark_loaded()
        self.stop()
        self.out.counts["skipped"] = self.skipped
        return self.out

    def statement(self, record, loaded):
        sql = record.sql
        create = _CREATE_TABLE.match(sql)
        insert = _INSERT.match(sql)
        if record.expect_ok and (create or insert):
            # Tables and rows are loaded into the node straight, with the
            # hidden key: SQLite makes the rows, the node gets them in
            # batches before the next record that reads them.
            self.sqlite.execute(sql)
            if create:
                self.create_table(create.group(1), loaded)
            else:
                self.dirty.add(insert.group(1).lower())
            self.out.add("passed")
            return
        self.flush(loaded)
        answer = self.ask(expand_star(sql, self.columns))
        if answer.get("lost"):
            self.out.add("failed", record, answer["error"])
            return
        if answer["ok"] == record.expect_ok:
            self.out.add("passed")
            if answer["ok"]:
                self.mirror(sql)
                self.await_index(sql)
            return
        if answer["ok"]:
            self.out.add("failed", record, "the statement should have failed")
            self.mirror(sql)
            return
        mode0 = None
        if self.mode != 0 and "[Cassandra]" in answer["error"]:
            # Refused by the engine when prepared, so sent as CQL: the
            # engine's own refusal is what a rule names (and, refused when
            # prepared, it writes nothing).
            first = self.ask(sql, 0)
            mode0 = None if first.get("ok") else first.get("error")
        rule = refusal_rule(sql, answer["error"], mode0)
        if rule is None:
            self.out.add("failed", record, "refused: " + answer["error"])
            return
        self.out.add(rule)
        written = _WRITE.match(sql)
        view = _VIEW.match(sql)
        for name in ([written.group(1)] if written else []) + ([view.group(1)] if view else []):
            self.otherwise.setdefault(name.lower(), rule)

    def await_index(self, sql):
        """After an index that Cassandra made (a CREATE INDEX sent as CQL in
        mode 2), the wait until it is built: a read through it fails before."""
        made = re.match(r"\s*CREATE\s+INDEX\s+(\w+)", sql, re.I)
        if not made:
            return
        deadline = time.monotonic() + INDEX_WAIT
        while time.monotonic() < deadline:
            built = self.session.execute('SELECT index_name FROM system."IndexInfo" WHERE table_name = %s',
                                         (self.keyspace,))
            if made.group(1).lower() in {row.index_name.lower() for row in built}:
                return
            time.sleep(0.2)

    def mirror(self, sql):
        """A statement the engine ran, in SQLite too, so that the rows a
        later difference is checked on are the node's."""
        try:
            self.sqlite.execute(sql)
        except sqlite3.Error:
            pass
        written = _WRITE.match(sql)
        if written and written.group(1).lower() in self.pushed:
            # The engine wrote the node's rows: they are the node's already.
            table = written.group(1).lower()
            self.pushed[table] = {r[0] for r in self.sqlite.execute(f"SELECT rowid FROM {table}")}

    def query(self, record):
        sql = expand_star(record.sql, self.columns)
        if _STAR.search(sql):
            self.out.add("star")
            return
        answer = self.ask(sql)
        if answer.get("lost"):
            self.out.add("failed", record, answer["error"])
            return
        if not answer["ok"]:
            mode0 = None
            if self.mode != 0:
                first = self.ask(sql, 0)
                mode0 = None if first.get("ok") else first.get("error")
            rule = refusal_rule(sql, answer["error"], mode0)
            if rule is None and self.names_in(sql):
                rule = "after"
            if rule is None:
                self.out.add("failed", record, "refused: " + answer["error"])
            else:
                self.out.add(rule)
            return
        problems = answer.get("described")
        listed = described.key("slt", f"{self.path}:{record.line}")
        if listed in described.STILL_DISAGREE:
            self.out.listed[listed] = problems or []
        elif problems:
            self.out.add("failed", record, "not what its description holds: " + " | ".join(problems))
            return
        values = slt.result_values(answer["rows"], record.types, record.sort)
        if values is not None and slt.matches(values, record.expected, len(record.types)):
            self.out.add("passed")
            return
        if values is not None and "/" in sql:
            try:
                reference = self.sqlite.execute(real_division(sql)).fetchall()
            except sqlite3.Error:
                reference = None
            if reference is not None and slt.result_values(reference, record.types, record.sort) == values:
                self.out.add("intdiv")
                return
        if self.names_in(sql):
            self.out.add("after")
            return
        shown = answer["rows"][:4]
        self.out.add("failed", record, f"wrong answer: {len(answer['rows'])} rows, first {shown}; "
                                       f"expected {record.expected[:6] if record.expected else None}")


# ---- the worker ------------------------------------------------------------

def worker(keyspace):
    import pyodbc
    import run_diff
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    connections = {}

    def run(request):
        mode = request["mode"]
        if request.get("fresh"):
            # A table made since the connections were opened: new ones see it.
            for connection in connections.values():
                connection.close()
            connections.clear()
        if mode not in connections:
            connections[mode] = pyodbc.connect(
                f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};"
                f"QueryMode={mode};DefaultKeyspace={keyspace}", autocommit=True)
        return run_diff.described_rows(connections[mode].cursor(), request["sql"])
    run_diff.serve(run)


# ---- the report ------------------------------------------------------------

COLUMNS = ["passed", "failed"] + list(RULES) + ["skipped"]


def report(results, seconds, out=sys.stdout):
    width = max(len(f"{r.script} (mode {r.mode})") for r in results)
    print(f"{'script':<{width}}  " + " ".join(f"{c:>8}" for c in COLUMNS), file=out)
    totals = {}
    for r in results:
        name = f"{r.script} (mode {r.mode})"
        print(f"{name:<{width}}  " + " ".join(f"{r.counts.get(c, 0):>8}" for c in COLUMNS), file=out)
        for c, n in r.counts.items():
            totals[c] = totals.get(c, 0) + n
    print(f"{'all':<{width}}  " + " ".join(f"{totals.get(c, 0):>8}" for c in COLUMNS), file=out)
    for r in results:
        for line, sql, detail in r.failures[:20]:
            print(f"FAILED {r.script}:{line} (mode {r.mode}): {' '.join(sql.split())}\n    {detail}", file=out)
        if len(r.failures) > 20:
            print(f"... and {len(r.failures) - 20} more failures in {r.script} (mode {r.mode})", file=out)
    still = {}
    for r in results:
        for key, problems in r.listed.items():
            still.setdefault(key, []).extend(problems)
            if problems:
                print(f"still disagrees with its description ({r.script}, mode {r.mode}) "
                      f"[{described.STILL_DISAGREE[key]}]:\n    " + "\n    ".join(problems), file=out)
    for key in (k for k, problems in still.items() if not problems):
        print(f"agrees with its description now: take it out of described.STILL_DISAGREE: {key}", file=out)
    for rule, text in RULES.items():
        print(f"  {rule}: {text}", file=out)
    counted = sum(totals.get(rule, 0) for rule in RULES)
    print(f"{seconds:.0f} s", file=out)
    print(f"sqllogictest: {totals.get('passed', 0)} passed, {totals.get('failed', 0)} failed, "
          f"{counted} counted by rule", file=out)
    return totals.get("failed", 0)


def node_reachable(host, port):
    import socket
    try:
        socket.create_connection((host, int(port)), timeout=5).close()
        return True
    except OSError:
        return False


def scripts_folder():
    here = os.path.abspath(os.path.join(HERE, "..", ".."))
    for candidate in (os.environ.get("QUARN_SLT_SCRIPTS"),
                      os.path.join(here, "..", "shared", "sqllogictest", "test"),
                      "/work/shared/sqllogictest/test"):
        if candidate and os.path.isdir(candidate):
            return candidate
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--group", action="append", choices=sorted(GROUPS))
    parser.add_argument("--script", action="append", help="a script of a group (path under the scripts' folder)")
    parser.add_argument("--mode", type=int, action="append", choices=(0, 2))
    parser.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT, help="seconds a record may take")
    parser.add_argument("--fresh", action="store_true", help="load every keyspace again")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--worker", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.worker:
        worker(args.worker)
        return 0
    if args.self_test:
        import test_slt
        return test_slt.main()

    folder = scripts_folder()
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT")
    if not folder:
        print("skipped: the sqllogictest scripts are not there (QUARN_SLT_SCRIPTS)")
        return SKIP
    if not host or not port or not node_reachable(host, port):
        print("skipped: no node (QUARN_TEST_CASSANDRA_HOST and _PORT)")
        return SKIP
    try:
        import cassandra  # noqa: F401
        import pyodbc  # noqa: F401
    except ImportError as e:
        print(f"skipped: {e}")
        return SKIP

    runs = []
    for name in args.group or ([] if args.script else sorted(GROUPS)):
        scripts, modes = GROUPS[name]
        runs += [(s, modes) for s in scripts]
    for script in args.script or []:
        modes = next((m for s, m in GROUPS.values() if script in s), (0,))
        runs.append((script, modes))

    import run_diff
    from cassandra.cluster import Cluster
    cluster = Cluster([host], port=int(port))
    session = cluster.connect()
    session.default_timeout = 120

    def new_worker(keyspace):
        return run_diff.Child([sys.executable, os.path.abspath(__file__), "--worker", keyspace])

    started = time.monotonic()
    results = []
    try:
        for script, modes in runs:
            for mode in modes:
                if args.mode and mode not in args.mode:
                    continue
                begun = time.monotonic()
                # A test of one mode may run beside the test of the other:
                # each then loads a keyspace of its own.
                run = Script(script, folder, mode, session, new_worker, args.timeout, reuse=not args.fresh,
                             own_keyspace=bool(args.mode))
                results.append(run.run())
                print(f"{script} (mode {mode}): {time.monotonic() - begun:.1f} s", flush=True)
    finally:
        cluster.shutdown()
    failed = report(results, time.monotonic() - started)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
