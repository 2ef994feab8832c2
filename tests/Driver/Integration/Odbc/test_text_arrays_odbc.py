"""Numbers sent as text in parameter arrays, through libodbc
(text_arrays_program.c: SQL_C_CHAR as SQL_VARCHAR and SQL_C_WCHAR as
SQL_WVARCHAR, bound row-wise and column-wise), in query modes 0 and 2.

Every case of the marker-against-literal check (test_text_numbers_odbc.py:
its reads, writes and refusals) and the computed writes below run as one
execution over three parameter sets with different values, each set
against its own one-set execution of the same binding:

- a write's set stores in its row what its one-set execution stores in a
  twin row, read back through CQL (python3-cassandra); the key is a marker
  of the set too (text, as every value here), so each set has its row;
- a read's set answers the rows its one-set execution answers;
- a set whose one-set execution succeeds is SQL_PARAM_SUCCESS, or
  SQL_PARAM_SUCCESS_WITH_INFO with its warnings' records, each carrying the
  set's number as SQL_DIAG_ROW_NUMBER; a set whose one-set execution fails
  is SQL_PARAM_ERROR with that failure's record and its row number, the
  array stops there (the sets after it SQL_PARAM_UNUSED, their rows
  unwritten, SQLExecute SQL_ERROR) and the sets before it are written;
- a first set's NULL, which types the marker as its place, leaves the
  sets after it their own values (by the same comparison);
- computed UPDATE, INSERT and DELETE on int, bigint, double and decimal
  columns store the numbers the text writes (not only what the one-set
  execution stores), and '2.5' into an int column in set 3 of five is
  refused 22001 on row 3 (a fraction is never cut into a whole number):
  that set SQL_PARAM_ERROR, the two before it SQL_PARAM_SUCCESS and the
  two after it SQL_PARAM_UNUSED.

The table lives in a keyspace of the test's own, made and dropped here."""
import os
import re
import subprocess
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_text_numbers_odbc as numbers  # noqa: E402
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_text_arrays"
T = f"{KEYSPACE}.t"
COLUMNS = ("d", "x", "i", "b")
PROGRAM = os.environ.get("QUARN_TEXT_ARRAYS_PROGRAM")

BINDINGS = ("char:varchar:0", "wchar:wvarchar:0")
LAYOUTS = ("row", "column")
SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_ERROR, SQL_PARAM_UNUSED = 0, 6, 5, 7
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_ERROR = 0, 1, -1
TWIN = 100
KEYS = 80


def start(key):
    """What reset() puts in the row of a key (and of its twin)."""
    k = key % TWIN
    return {"d": Decimal(f"{k}.5"), "x": Decimal(f"{k}.25"), "i": Decimal(k), "b": Decimal(k * 10 ** 12)}


# Computed writes: (statement, the three sets' values, the column and what
# each set's row then holds given its start). {k} is the set's key marker.
def plus(column):
    return lambda held, value: held[column] + Decimal(value)


COMPUTED = [
    (f"UPDATE {T} SET i = i + ? WHERE k = {{k}}", ["7", "2", "-3"], "i", plus("i")),
    (f"UPDATE {T} SET b = b + ? WHERE k = {{k}}", ["7", "2", "-3"], "b", plus("b")),
    (f"UPDATE {T} SET x = x + ? WHERE k = {{k}}", ["1.5", "2", "-0.25"], "x", plus("x")),
    (f"UPDATE {T} SET d = d + ? WHERE k = {{k}}", ["1.5", "2.25", "-3"], "d", plus("d")),
    (f"INSERT INTO {T} (i, k) VALUES (? + 1, {{k}})", ["7", "2", "-3"], "i",
     lambda held, value: Decimal(value) + 1),
    (f"DELETE FROM {T} WHERE k = {{k}} + 0", [None, None, None], "i", lambda held, value: None),
]
# A first set's NULL, which types the marker as its place: the text of the
# sets after it goes in as in a set of its own (a fraction into int is
# 01S07, text that is no number 22018).
AFTER_NULL = [
    (f"UPDATE {T} SET i = ? WHERE k = {{k}}", ["NULL", "5", "2.5"]),
    (f"UPDATE {T} SET d = ? WHERE k = {{k}}", ["NULL", "5.5", "-0.25"]),
    (f"UPDATE {T} SET x = ? WHERE k = {{k}}", ["NULL", "2.5", "7"]),
    (f"UPDATE {T} SET b = b + ? WHERE k = {{k}}", ["NULL", "5", "-3"]),
    (f"INSERT INTO {T} (k, i) VALUES ({{k}}, ?)", ["NULL", "abc", "5"]),
]
# A warning of set 3 of five: the fraction an int column cannot hold.
WARNING = (f"UPDATE {T} SET i = ? WHERE k = {{k}}", ["1", "2", "2.5", "4", "5"])


def bump(text):
    """The same digits' shape, each digit other than 0 one up (9 to 1)."""
    return re.sub(r"[1-9]", lambda digit: str(int(digit.group()) % 9 + 1), text)


def negated(text):
    return text[1:] if text.startswith("-") else "-" + text


def unlike(value):
    """Three different values, the last with one digit more."""
    return [value, negated(bump(value)), value + "5" if "." in value else value + "1"]


def alike(value):
    """Three different values of the same digits' shape, which a read types
    alike (a result set of each parameter set has the first one's columns)."""
    return [value, negated(value), bump(value)]


def ours(sql):
    return sql.replace(numbers.T, T)


def array_cases():
    """The reads and the writes: (name, statement template, sets); a set is
    (values, key or None)."""
    writes = []
    for sql, value, _, _ in numbers.WRITES:
        writes.append((f"write {sql!r}", ours(sql), [([v], None) for v in unlike(value)]))
    for sql, value, _ in numbers.REFUSALS:
        template = ours(sql).replace("WHERE k = 6", "WHERE k = {k}")
        # The refused text between two that go through.
        writes.append((f"refusal {sql!r}", template, [(["1"], None), ([value], None), (["2"], None)]))
    for sql, values, _, _ in COMPUTED:
        writes.append((f"computed {sql!r}", sql, [([] if v is None else [v], None) for v in values]))
    for sql, values in AFTER_NULL:
        writes.append((f"after NULL {sql!r}", sql, [([v], None) for v in values]))
    writes.append(("warning", WARNING[0], [([v], None) for v in WARNING[1]]))
    # Each set its own key, and each case its own keys.
    keyed = []
    next_key = 1
    for name, template, sets in writes:
        if "{k}" in template:
            sets = [(values, next_key + i) for i, (values, _) in enumerate(sets)]
            next_key += len(sets)
        keyed.append((name, template, sets))
    assert next_key <= KEYS
    reads = []
    for sql, values in numbers.READS:
        shapes = [alike(value) for value in values]
        reads.append((f"read {sql!r}", ours(sql), [([shape[i] for shape in shapes], None) for i in range(3)]))
    return reads, keyed


def statement(template, sets, shift=0):
    """The statement and its sets' marker values, in the markers' order; a
    key shifted by shift (its twin row)."""
    pieces = re.split(r"(\?|\{k\})", template)
    rows = []
    for values, key in sets:
        given = iter(values)
        rows.append([str(key + shift) if piece == "{k}" else next(given) for piece in pieces if piece in ("?", "{k}")])
    return template.replace("{k}", "?"), rows


def parse(line):
    """The answer of a line: rc (None when the prepare failed), processed,
    statuses, [(row, state)] of the records, the results' rows."""
    head, *results = line.split(" R ")
    words = head.split()
    records = [(int(w.split(",")[0]), w.split(",")[1]) for i, w in enumerate(words) if i > 0 and words[i - 1] == "D"]
    rows = [sorted(",".join(numbers.trimmed(cell) for cell in row.split(",")) for row in re.findall(r"\[([^\]]*)\]", r))
            for r in results]
    if words[0] != "RC":
        return {"rc": None, "processed": 0, "statuses": [], "records": records, "results": rows}
    return {"rc": int(words[1]), "processed": int(words[3]), "statuses": [int(s) for s in words[5].split(",")],
            "records": records, "results": rows}


def run(mode, cases, failures):
    """The program's parsed answer to each (layout, binding, sets, statement)."""
    text = "".join(f"{layout}\t{binding}\t{';'.join('|'.join(row) for row in rows)}\t{sql}\n"
                   for layout, binding, rows, sql in cases)
    done = subprocess.run([PROGRAM, connection_string(mode)], input=text, capture_output=True, text=True,
                          timeout=600)
    lines = done.stdout.splitlines()
    if done.returncode != 0 or len(lines) != len(cases):
        failures.append(f"mode {mode}: {PROGRAM} exits {done.returncode} after {len(lines)} of {len(cases)} "
                        f"cases:\n{done.stdout}{done.stderr}")
        return None
    return [parse(line) for line in lines]


def expected(ones, count):
    """What an array of count sets answers, from its sets' one-set
    executions up to the first that fails: the array stops there."""
    statuses, records, results = [], [], []
    stopped_at = None
    for number, one in enumerate(ones, 1):
        records += [(number, state) for _, state in one["records"]]
        if one["rc"] in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            statuses.append(SQL_PARAM_SUCCESS_WITH_INFO if one["records"] else SQL_PARAM_SUCCESS)
            results += one["results"]
        else:
            statuses.append(SQL_PARAM_ERROR)
            stopped_at = number
            break
    statuses += [SQL_PARAM_UNUSED] * (count - len(statuses))
    if stopped_at is None:
        rc = SQL_SUCCESS_WITH_INFO if records else SQL_SUCCESS
    else:
        # Stopped before the last set, so not every set was processed: the
        # execution failed, and has no results to read.
        rc = SQL_ERROR if stopped_at < count else None
        results = [] if rc == SQL_ERROR else results
    return {"rc": rc, "processed": stopped_at or count, "statuses": statuses, "records": records,
            "results": results}


def reset(session):
    session.execute(f"TRUNCATE {T}")
    for key in range(1, KEYS + 1):
        for row in (key, key + TWIN):
            held = start(row)
            session.execute(f"INSERT INTO {T} (k, d, x, i, b) VALUES ({row}, {held['d']}, {held['x']}, "
                            f"{held['i']}, {held['b']})")


def row_of(session, key):
    rows = list(session.execute(f"SELECT {', '.join(COLUMNS)} FROM {T} WHERE k = {key}"))
    if not rows:
        return None
    return {column: None if getattr(rows[0], column) is None else Decimal(str(getattr(rows[0], column)))
            for column in COLUMNS}


def run_cases(mode, session, layout, binding, cases, failures):
    """Each case as one array on its own rows, then each of its sets alone
    on the twin rows, in order and none after one that fails; compared set
    by set. The arrays' answers."""
    reset(session)
    arrays = []
    twins = []
    for _, template, sets in cases:
        sql, rows = statement(template, sets)
        arrays.append((layout, binding, rows, sql))
        twins.append(statement(template, sets, TWIN))
    array_answers = run(mode, arrays, failures)
    ones = [[] for _ in cases]
    for position in range(max(len(sets) for _, _, sets in cases)):
        going = [index for index, (_, _, sets) in enumerate(cases) if position < len(sets) and
                 all(one["rc"] in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) for one in ones[index])]
        singles = [(layout, binding, [twins[index][1][position]], twins[index][0]) for index in going]
        answers = run(mode, singles, failures)
        if array_answers is None or answers is None:
            return None
        for index, answer in zip(going, answers):
            ones[index].append(answer)
    for (name, _, sets), got, one in zip(cases, array_answers, ones):
        what = f"mode {mode}, {layout}-wise {binding}: {name} over {[values for values, _ in sets]}"
        want = expected(one, len(sets))
        for field in ("processed", "statuses", "records", "results") + (("rc",) if want["rc"] is not None else ()):
            if got[field] != want[field]:
                failures.append(f"{what}: {field} {got[field]}, the one-set executions give {want[field]}")
        for _, key in sets:
            if key is not None and row_of(session, key) != row_of(session, key + TWIN):
                failures.append(f"{what}: key {key} holds {row_of(session, key)}, its one-set execution's "
                                f"write {row_of(session, key + TWIN)}")
    return array_answers


def check(mode, session, layout, binding, failures):
    reads, writes = array_cases()
    run_cases(mode, session, layout, binding, reads, failures)
    answers = run_cases(mode, session, layout, binding, writes, failures)
    if answers is not None:
        check_written_numbers(mode, layout, binding, session, writes, answers, failures)


def check_written_numbers(mode, layout, binding, session, cases, answers, failures):
    """The computed writes store the numbers the text writes, and set 3's
    fraction into an int column stops the array there."""
    by_name = {name: (sets, answer) for (name, _, sets), answer in zip(cases, answers)}
    for sql, values, column, holds in COMPUTED:
        sets, answer = by_name[f"computed {sql!r}"]
        what = f"mode {mode}, {layout}-wise {binding}: {sql} over {values}"
        if answer["statuses"] != [SQL_PARAM_SUCCESS] * 3:
            failures.append(f"{what}: statuses {answer['statuses']}")
        for value, (_, key) in zip(values, sets):
            row = row_of(session, key)
            want = holds(start(key), value)
            got = None if row is None else row[column]
            if (want is None and row is not None) or (want is not None and got != want):
                failures.append(f"{what}: key {key} holds {row}, not {column} = {want}")
    sets, answer = by_name["warning"]
    if answer["statuses"] != [0, 0, SQL_PARAM_ERROR, SQL_PARAM_UNUSED, SQL_PARAM_UNUSED] or \
            answer["records"] != [(3, "22001")]:
        failures.append(f"mode {mode}, {layout}-wise {binding}: '2.5' into int in set 3 of five: {answer}")


def main():
    if not PROGRAM:
        print("FAIL: QUARN_TEXT_ARRAYS_PROGRAM is not set")
        return 1

    def body(session, failures):
        for mode in (0, 2):
            for binding in BINDINGS:
                for layout in LAYOUTS:
                    check(mode, session, layout, binding, failures)

    return run_with_cql_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, d decimal, x double, i int, b bigint"}, body)


if __name__ == "__main__":
    sys.exit(main())
