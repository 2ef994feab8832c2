"""The differential check of the SQL engine: every query of the query file
runs through pyodbc and unixODBC against the driver, in query modes 0 (SQL)
and 2 (SQL with CQL fallback), over rows that rows.py makes from one seed,
and each answer is compared with SQLite's over the same rows (oracle.py
applies the engine's rules where they differ from SQLite's).

The pyodbc side runs in a child process per batch of queries; a query that
ends the child (a crash, an abort) or outlasts the time-out is reported as
that query's failure and the child is started again for the rest.

  run_diff.py                 load the node if needed, check both modes
  run_diff.py --self-test     both sides on SQLite: checks the file and the
                              harness (CI runs it with the unit tests)
  run_diff.py --only q123     just these queries (names or line numbers)

Exit status: 0 when every query without a known-fault mark agrees, 1 when
one does not, 77 when the node or the driver is not there."""
import argparse
import datetime
import decimal
import json
import math
import os
import selectors
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import described  # noqa: E402
import load  # noqa: E402
import oracle  # noqa: E402
import queryfile  # noqa: E402
import rows as rowdata  # noqa: E402

SKIP = 77
BATCH = 100
SHOWN_ROWS = 8


def normal(value):
    """A value of either side in the form both are compared in."""
    if value is None or isinstance(value, (int, str)):
        return int(value) if isinstance(value, bool) else value
    if isinstance(value, float):
        return value
    if isinstance(value, decimal.Decimal):
        return float(value)
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%d %H:%M:%S.") + f"{value.microsecond // 1000:03d}"
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, datetime.time):
        return value.strftime("%H:%M:%S")
    if isinstance(value, (bytes, bytearray, memoryview)):
        return "0x" + bytes(value).hex()
    return str(value)


# ---- the child processes ------------------------------------------------

def engine_worker(mode):
    import pyodbc
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    connection = pyodbc.connect(f"DRIVER={{Quarn Cassandra ODBC Driver}};AuthMech=0;Host={host};Port={port};"
                                f"QueryMode={mode}", autocommit=True)

    def run(request):
        # The query's own bound as the statement's query time-out, which
        # also bounds each request to the node (the driver's own bound of a
        # request is shorter than a loaded node may need for a page).
        connection.timeout = int(math.ceil(request["timeout"]))
        return described_rows(connection.cursor(), request["sql"])
    serve(run)


def sqlite_worker(folder):
    # Unordered results come in the reverse of SQLite's usual order, so a
    # query marked ordered whose ORDER BY leaves ties shows up here.
    databases = {}

    def run(request):
        padded = request.get("padded", False)
        if padded not in databases:
            databases[padded] = load.open_database(os.path.join(folder, Databases.file_name(padded)))
            oracle.install(databases[padded], padded)
            databases[padded].execute("PRAGMA reverse_unordered_selects = ON")
        return rows_of(databases[padded].cursor(), request["sql"])
    serve(run)


def rows_of(cursor, sql):
    cursor.execute(sql)
    if cursor.description is None:
        return []
    return [[normal(v) for v in row] for row in cursor.fetchall()]


def described_rows(cursor, sql):
    """The driver's answer: its rows, and what in them their description
    (SQLDescribeCol after the execution) cannot hold."""
    cursor.execute(sql)
    if cursor.description is None:
        return {"rows": []}
    rows = cursor.fetchall()
    return {"rows": [[normal(v) for v in row] for row in rows],
            "described": described.disagreements(cursor.description, rows)}


def serve(run):
    out = sys.stdout
    print(json.dumps({"ready": True}), file=out, flush=True)
    for line in sys.stdin:
        request = json.loads(line)
        try:
            result = run(request)
            answer = {"ok": True, **(result if isinstance(result, dict) else {"rows": result})}
        except Exception as e:  # every failure of a query is its answer
            answer = {"ok": False, "error": " ".join(str(e).split())}
        print(json.dumps(answer), file=out, flush=True)


class Child:
    """A worker process; ask() returns its answer, or a failure when it
    died or did not answer in time."""

    def __init__(self, command):
        self.command = command
        self.process = None

    def start(self):
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(self.command,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.errors)
        self.buffer = b""
        first = self._line(120)
        if not isinstance(first, dict) or not first.get("ready"):
            raise RuntimeError(f"the worker did not start: {first if isinstance(first, str) else ''}"
                               f"{self._stderr()}")

    def _stderr(self):
        """What the child wrote before it ended: its assertion or error
        lines first, else the start of the text."""
        self.errors.seek(0)
        text = self.errors.read().decode("utf-8", "replace")
        lines = [line for line in text.splitlines() if "ssert" in line or "rror" in line or "abort" in line.lower()]
        return " | ".join(" ".join(line.split()) for line in (lines or text.splitlines()[:3]))[:800]

    def _line(self, timeout):
        deadline = time.monotonic() + timeout
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        try:
            while b"\n" not in self.buffer:
                left = deadline - time.monotonic()
                if left <= 0:
                    return "timeout"
                if not selector.select(left):
                    continue
                chunk = os.read(self.process.stdout.fileno(), 1 << 20)
                if not chunk:
                    return "died"
                self.buffer += chunk
        finally:
            selector.close()
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def ask(self, request, timeout):
        if self.process is None:
            self.start()
        self.process.stdin.write((json.dumps(request) + "\n").encode())
        self.process.stdin.flush()
        answer = self._line(timeout)
        if isinstance(answer, dict):
            return answer
        if answer == "timeout":
            self.process.kill()
        self.process.wait()
        what = (f"no answer within {timeout:g} s" if answer == "timeout"
                else f"the driver's process ended (status {self.process.returncode}): {self._stderr()}")
        self._close()
        return {"ok": False, "error": what, "lost": True}

    def _close(self):
        for stream in (self.process.stdin, self.process.stdout, self.errors):
            try:
                stream.close()
            except OSError:  # the pipe of a dead child
                pass
        self.process = None

    def stop(self):
        if self.process is not None:
            try:
                self.process.stdin.close()
            except OSError:
                pass
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self._close()


# ---- comparing ------------------------------------------------------------

def same(a, b, tol, padded=False):
    if a is None or b is None:
        return a is None and b is None
    numbers = (int, float)
    if isinstance(a, numbers) and isinstance(b, numbers):
        if isinstance(a, int) and isinstance(b, int):
            return a == b
        a, b = float(a), float(b)
        if math.isnan(a) or math.isnan(b):
            return math.isnan(a) and math.isnan(b)
        if math.isinf(a) or math.isinf(b):
            return a == b
        return abs(a - b) <= tol * max(1.0, abs(a), abs(b))
    if padded and isinstance(a, str) and isinstance(b, str):
        # Under blank-padded comparison values equal but for trailing
        # blanks are one value: which of them a DISTINCT, GROUP BY or UNION
        # keeps is not defined.
        return a.rstrip(" \t") == b.rstrip(" \t")
    return type(a) is type(b) and a == b


def same_row(a, b, tol, padded=False):
    return len(a) == len(b) and all(same(x, y, tol, padded) for x, y in zip(a, b))


def sort_key(row):
    key = []
    for v in row:
        if isinstance(v, str):
            v = v.rstrip(" \t")
        if v is None:
            key.append((0, 0.0, ""))
        elif isinstance(v, (int, float)):
            key.append((1, float(f"{float(v):.6g}") if not math.isnan(float(v)) else math.inf, ""))
        else:
            key.append((2, 0.0, str(v)))
    return key


def _exact(row, padded):
    """A row as a key that equal rows share (integers and floats of one
    value alike, texts without trailing blanks under blank padding)."""
    key = []
    for v in row:
        if isinstance(v, float) and v.is_integer():
            v = int(v)
        elif padded and isinstance(v, str):
            v = v.rstrip(" \t")
        key.append((type(v).__name__ if not isinstance(v, (int, float)) else "number", v))
    return tuple(key)


def unmatched(left, right, tol, padded):
    """The rows of left with no partner in right, and those of right with
    none in left (a multiset difference under the tolerance).  Rows equal
    exactly are paired first, so only the rest is searched pair by pair."""
    pool = {}
    for row in right:
        pool.setdefault(_exact(row, padded), []).append(row)
    rest_left = []
    for row in left:
        partners = pool.get(_exact(row, padded))
        if partners:
            partners.pop()
        else:
            rest_left.append(row)
    rest_right = sorted((row for rows_ in pool.values() for row in rows_), key=sort_key)
    used = [False] * len(rest_right)
    only_left = []
    for row in sorted(rest_left, key=sort_key):
        for k, other in enumerate(rest_right):
            if not used[k] and same_row(row, other, tol, padded):
                used[k] = True
                break
        else:
            only_left.append(row)
    return only_left, [row for k, row in enumerate(rest_right) if not used[k]]


def differences(query, engine, expected):
    """What differs between the engine's rows and SQLite's, as lines; none
    when they agree."""
    tol = query.tol
    padded = "padded" in query.rules
    lines = []
    if len(engine) != len(expected):
        lines.append(f"engine {len(engine)} rows, SQLite {len(expected)} rows")
    if len(engine) == len(expected) and all(
            same_row(a, b, tol, padded) for a, b in zip(sorted(engine, key=sort_key), sorted(expected, key=sort_key))):
        only_engine = only_sqlite = []
    else:
        only_engine, only_sqlite = unmatched(engine, expected, tol, padded)
    for title, rows_ in (("only in the engine", only_engine), ("only in SQLite", only_sqlite)):
        if rows_:
            lines.append(f"{title} ({len(rows_)}): " + "; ".join(map(show, rows_[:SHOWN_ROWS]))
                         + (" ..." if len(rows_) > SHOWN_ROWS else ""))
    if not lines and query.ordered is not None:
        width = query.ordered or None
        for n, (a, b) in enumerate(zip(engine, expected)):
            if not same_row(a[:width], b[:width], tol, padded):
                lines.append(f"order differs at row {n + 1}: engine {show(a)}, SQLite {show(b)}")
                break
    return lines


def show(row):
    return "(" + ", ".join(repr(v) for v in row) + ")"


# ---- the run --------------------------------------------------------------

class Outcome:
    def __init__(self, query, mode):
        self.query, self.mode = query, mode
        self.lines = []
        self.state = None  # pass, fail, xfail, xpass
        # values their description cannot hold, of a query listed as still
        # disagreeing (described.STILL_DISAGREE): shown, not failed
        self.listed = []


def sqlite_overflowed(expected):
    """SQLite's answer to an integer result past 64 bits: its error, or
    the REAL it made of the value."""
    if not expected["ok"]:
        return "integer overflow" in expected["error"]
    return any(isinstance(v, float) for row in expected["rows"] for v in row)


def judge(query, mode, answer, expected, self_test):
    outcome = Outcome(query, mode)
    if "refused" in query.rules and not self_test:
        if answer["ok"]:
            outcome.lines.append(f"meant to be refused, the engine answered {len(answer['rows'])} rows")
    elif "overflow" in query.rules and not self_test:
        if answer["ok"] or "22003" not in answer["error"]:
            outcome.lines.append("meant to fail with 22003, the engine "
                                 + (f"answered {len(answer['rows'])} rows" if answer["ok"] else answer["error"]))
        if not sqlite_overflowed(expected):
            outcome.lines.append("SQLite's answer shows no overflow: the query does not test one")
    elif not answer["ok"]:
        outcome.lines.append(f"engine error: {answer['error']}")
    elif not expected["ok"]:
        outcome.lines.append(f"SQLite error: {expected['error']}")
    else:
        outcome.lines = differences(query, answer["rows"], expected["rows"])
        if not outcome.lines and query.empty != (not expected["rows"]):
            outcome.lines.append("marked empty, SQLite answered rows" if query.empty
                                 else "the answer is empty: a query meant to be empty needs the mark 'empty'")
    failed = bool(outcome.lines)
    if query.known and not self_test:
        outcome.state = "xfail" if failed else "xpass"
    else:
        outcome.state = "fail" if failed else "pass"
    # Held against the description whatever the comparison found: a query
    # whose rows are a known fault still has to be described as it answers.
    problems = answer.get("described") if answer["ok"] else None
    if problems:
        if described.key("diff", query.sql) in described.STILL_DISAGREE:
            outcome.listed = problems
        else:
            outcome.lines += ["not what its description holds: " + line for line in problems]
            outcome.state = "fail"
    return outcome


class Databases:
    """The oracle's two SQLite databases (plain and blank-padded text), made
    when first asked for."""

    def __init__(self, seed):
        self.seed = seed
        self.connections = {}

    def get(self, padded):
        if padded not in self.connections:
            self.connections[padded] = load.sqlite_database(self.seed, padded)
            oracle.install(self.connections[padded], padded)
        return self.connections[padded]

    @staticmethod
    def file_name(padded):
        return "padded.db" if padded else "plain.db"

    def save(self, folder):
        for padded in (False, True):
            load.save_database(self.get(padded), os.path.join(folder, self.file_name(padded)))


def oracle_answers(queries, databases, log):
    started = time.monotonic()
    answers = {}
    for query in queries:
        if "refused" in query.rules:
            answers[query.name] = {"ok": True, "rows": []}
            continue
        try:
            connection = databases.get("padded" in query.rules)
            answers[query.name] = {"ok": True, "rows": rows_of(connection.cursor(), query.sqlite_text)}
        except Exception as e:
            answers[query.name] = {"ok": False, "error": " ".join(str(e).split())}
    log(f"SQLite answered {len(queries)} queries in {time.monotonic() - started:.1f} s")
    return answers


def run_mode(queries, worker_args, answers, timeout, self_test, results, label):
    outcomes = []
    child = Child([sys.executable, os.path.abspath(__file__)] + worker_args)
    try:
        for n, query in enumerate(queries):
            if n and n % BATCH == 0:
                child.stop()
            if self_test and query.rules & {"refused", "overflow"}:
                # SQLite's own answers: a refusal it would run, an overflow it makes a REAL or an error.
                continue
            text = query.sqlite_text if self_test else query.sql
            bound = query.timeout or timeout
            answer = child.ask({"sql": text, "padded": "padded" in query.rules, "timeout": bound}, bound)
            outcomes.append(judge(query, label, answer, answers[query.name], self_test))
    finally:
        child.stop()
    results[label] = outcomes


def report(all_outcomes, out=sys.stdout):
    counts = {"pass": 0, "fail": 0, "xfail": 0, "xpass": 0}
    still = {}
    for outcome in all_outcomes:
        counts[outcome.state] += 1
        key = described.key("diff", outcome.query.sql)
        if key in described.STILL_DISAGREE:
            still.setdefault(key, []).extend(outcome.listed)
        if outcome.listed:
            print(f"\nstill disagrees with its description: {outcome.query.name} mode {outcome.mode} "
                  f"[{described.STILL_DISAGREE[key]}]", file=out)
            for line in outcome.listed:
                print("  " + line, file=out)
        if outcome.state == "pass":
            continue
        query = outcome.query
        title = {"fail": "FAIL", "xfail": "known fault", "xpass": "UNEXPECTED PASS (lift the known mark)"}
        print(f"\n{title[outcome.state]}: {query.name} mode {outcome.mode}"
              + (f" [known: {query.known}]" if query.known else ""), file=out)
        print("  " + query.sql.replace("\n", "\n  "), file=out)
        if query.sqlite_text != query.sql and outcome.state != "xpass":
            print("  SQLite: " + query.sqlite_text.replace("\n", " "), file=out)
        for line in outcome.lines:
            print("  " + line, file=out)
    if counts["xpass"]:
        print(f"\n!!! {counts['xpass']} known-fault queries agree now: lift their marks !!!", file=out)
    agreeing = [key for key, problems in still.items() if not problems]
    for key in agreeing:
        print(f"\nagrees with its description now: take it out of described.STILL_DISAGREE: {key}", file=out)
    print(f"\nstill disagreeing with their descriptions (listed): {sum(1 for p in still.values() if p)}", file=out)
    print(f"\nknown faults: {counts['xfail']}, unexpected passes: {counts['xpass']}", file=out)
    print(f"{counts['pass'] + counts['xpass']} passed, {counts['fail']} failed", file=out)
    return counts


def node_reachable(host, port):
    import socket
    try:
        with socket.create_connection((host, int(port)), timeout=3):
            return True
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--queries", default=os.path.join(HERE, "queries.txt"))
    parser.add_argument("--seed", type=int, default=rowdata.DEFAULT_SEED)
    parser.add_argument("--modes", default="0,2")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("--only", nargs="*", default=None)
    parser.add_argument("--timeout", type=float, default=90.0)
    parser.add_argument("--worker", choices=["engine", "sqlite"])
    parser.add_argument("--mode", default="0")
    parser.add_argument("--databases", help="the folder of the SQLite worker's databases")
    args = parser.parse_args()

    if args.worker == "engine":
        return engine_worker(args.mode)
    if args.worker == "sqlite":
        return sqlite_worker(args.databases)

    queries = queryfile.load(args.queries)
    for query in queries:
        try:
            query.sqlite_text = query.sqlite or oracle.translate(query.sql, query.rules)
        except oracle.TranslationError as e:
            print(f"{args.queries}:{query.line}: {e}")
            return 1
    if args.only:
        wanted = {w if w.startswith("q") else f"q{w}" for w in args.only}
        queries = [q for q in queries if q.name in wanted]
    log = lambda text: print(text, flush=True)  # noqa: E731
    log(f"{len(queries)} queries, seed {args.seed}")

    databases = Databases(args.seed)
    with tempfile.TemporaryDirectory(prefix="quarn_diff_") as folder:
        if args.self_test:
            databases.save(folder)
            workers = {"self-test": ["--worker", "sqlite", "--databases", folder]}
            return compare(queries, workers, databases, args, log)
        return check_node(queries, databases, args, log)


def check_node(queries, databases, args, log):
    """Loads the node when it lacks the seed, then compares each mode."""
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    if not node_reachable(host, port):
        print(f"no Cassandra node at {host}:{port}: skipped")
        return SKIP
    try:
        import pyodbc  # noqa: F401
        import cassandra  # noqa: F401
    except ImportError as e:
        print(f"{e}: skipped")
        return SKIP
    started = time.monotonic()
    loaded = load.cassandra_load(host, port, args.seed, log)
    log(f"node {'loaded: ' + ', '.join(loaded) if loaded else 'already holds the seed'} "
        f"({time.monotonic() - started:.1f} s)")
    workers = {mode: ["--worker", "engine", "--mode", mode] for mode in args.modes.split(",")}
    return compare(queries, workers, databases, args, log)


def compare(queries, workers, databases, args, log):
    """Runs every worker over the queries beside SQLite's answers; the exit
    status of the run."""
    answers = oracle_answers(queries, databases, log)
    results = {}
    threads = [threading.Thread(target=run_mode, args=(queries, worker, answers, args.timeout, args.self_test,
                                                      results, label))
               for label, worker in workers.items()]
    started = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    log(f"ran in {time.monotonic() - started:.1f} s")
    outcomes = [o for label in workers for o in results.get(label, [])]
    if len(results) != len(workers):
        print("a mode did not finish")
        return 1
    counts = report(outcomes)
    return 1 if counts["fail"] else 0


if __name__ == "__main__":
    sys.exit(main() or 0)
