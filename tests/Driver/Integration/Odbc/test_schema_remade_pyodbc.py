"""Another client (python3-cassandra) changes a table while connections of
the driver use it, in a keyspace of the test's own.

A table dropped and made again with v text -> int and w double -> bigint
(the same widths, so the node takes either type's bytes), twenty times,
while a connection in each of modes 0 and 2 writes every 20 ms with
parameters and with literals (each statement on a cursor of its own, so
that it stays prepared) and reads a row the other client wrote: read back
through CQL, no row holds the old type's bytes, and no read answers a row
in the wrong type; a statement that met the change fails 42S02 (nothing
written) and the writers write again once the change is over.  The same
for a list made again as a set and back, written through its virtual table.

A statement prepared just after another client made its table again, before
the connection's schema shows the change, is described and runs on the
table as the node has it: its text new to the connection or run before.

A column another client drops after a statement was prepared and executed
once: executed again on the same handle, a statement whose condition,
ordering, grouping, aggregate, DISTINCT, join, written value or expression
names it fails 42S22 naming it, with nothing written; one that names it only
as a select-list item reads it as NULL."""
import sys
import threading
import time

import pyodbc
from cassandra.util import SortedSet

from sql_modes import connection_string, run_with_cql_keyspace

KEYSPACE = "quarn_remade"
AS_TEXT = "k int PRIMARY KEY, v text, w double"
AS_INT = "k int PRIMARY KEY, v int, w bigint"
CHANGES = 20
TICK = 0.02
# The row the other client writes after each change, in either form.
OTHERS_ROW = {AS_TEXT: (7, "42", 43.0), AS_INT: (7, 42, 43)}
# Keys of one writer: its base, then 50000 apart for parameters and literals.
SPAN = 50000


class Writer(threading.Thread):
    """One connection of a mode: a parameter INSERT, a literal INSERT and a
    read of the other client's row every tick, each outcome kept with the
    time it ended."""

    def __init__(self, mode, table):
        super().__init__(daemon=True)
        self.mode = mode
        self.table = table
        self.base = 1000 + mode * 2 * SPAN
        self.connection = pyodbc.connect(connection_string(mode), autocommit=True)
        self.cursors = {kind: self.connection.cursor() for kind in ("parameters", "literals", "read")}
        self.outcomes = []
        self.stop = threading.Event()

    def attempt(self, kind, action):
        try:
            result = action()
            self.outcomes.append((time.monotonic(), kind, "ok", result))
        except pyodbc.Error as error:
            self.outcomes.append((time.monotonic(), kind, error.args[0], error.args[1]))

    def run(self):
        i = 0
        while not self.stop.is_set():
            i += 1
            self.step(i)
            time.sleep(TICK)

    def step(self, i):
        insert = f"INSERT INTO {self.table} (k, v, w) VALUES"
        # Values both forms of the table take: four digits, a whole number.
        self.attempt("parameters", lambda: self.cursors["parameters"].execute(
            f"{insert} (?, ?, ?)", self.base + i, str(1000 + i), float(i)).rowcount)
        self.attempt("literals", lambda: self.cursors["literals"].execute(
            f"{insert} ({self.base + SPAN + i}, '{1000 + i}', {i}.0)").rowcount)
        self.attempt("read", lambda: [tuple(r) for r in self.cursors["read"].execute(
            f"SELECT k, v, w FROM {self.table} WHERE k = 7").fetchall()])

    def read_fault(self, result):
        if result not in ([], [OTHERS_ROW[AS_TEXT]], [OTHERS_ROW[AS_INT]]):
            return f"read {result}"
        if result and not typed(result[0], AS_TEXT if isinstance(result[0][1], str) else AS_INT):
            return f"read in mixed types {result}"
        return None


class ElementWriter(Writer):
    """A connection of a mode that adds elements to its own row's collection
    through the virtual table, with a parameter and with a literal, and reads
    the elements of the other client's row."""

    def __init__(self, mode, table):
        super().__init__(mode, table)
        self.base = 100 + mode

    def step(self, i):
        insert = f"INSERT INTO {self.table}_vt_c (k, c_value) VALUES"
        self.attempt("parameters", lambda: self.cursors["parameters"].execute(
            f"{insert} (?, ?)", self.base, i).rowcount)
        self.attempt("literals", lambda: self.cursors["literals"].execute(
            f"{insert} ({self.base}, {SPAN + i})").rowcount)
        self.attempt("read", lambda: sorted(tuple(r) for r in self.cursors["read"].execute(
            f"SELECT c_value FROM {self.table}_vt_c WHERE k = 7").fetchall()))

    def read_fault(self, result):
        return None if result in ([], [(1,), (2,)]) else f"read {result}"


def typed(row, form):
    expected = (str, float) if form == AS_TEXT else (int, int)
    return all(type(value) is kind for value, kind in zip(row[1:], expected))


def check_stored(session, table, form, writers, failures):
    """Every row of the table as CQL reads it is the value its writer meant,
    in the table's current types."""
    for row in session.execute(f"SELECT k, v, w FROM {table}"):
        row = (row.k, row.v, row.w)
        if row[0] == 7:
            meant = OTHERS_ROW[form]
        else:
            writer = next(w for w in writers if w.base <= row[0] < w.base + 2 * SPAN)
            i = (row[0] - writer.base) % SPAN
            meant = (row[0], str(1000 + i), float(i)) if form == AS_TEXT else (row[0], 1000 + i, i)
        if row != meant or not typed(row, form):
            failures.append(f"stored {row}, meant {meant} ({'int' if form == AS_INT else 'text'} table)")


def unread_schema(state, result):
    """The driver's answer where a statement names a table its snapshot
    lacks and the nodes did not agree on the schema within its wait for
    them: nothing was run, and whether the table exists is not known."""
    return state == "HY000" and "(101137)" in result


def check_outcomes(writer, last_change, failures, unagreed=False):
    """Every outcome of the writer is right, and each kind succeeded after
    the last change.  A statement that met a change fails 42S02; with
    unagreed, also HY000 (101137) where the nodes had not yet agreed on the
    change (on a cluster whose nodes take a change one after another)."""
    for at, kind, state, result in writer.outcomes:
        if state == "ok":
            fault = writer.read_fault(result) if kind == "read" else None
            if fault:
                failures.append(f"mode {writer.mode}: {fault}")
        elif unagreed and unread_schema(state, result):
            continue
        elif state != "42S02":
            failures.append(f"mode {writer.mode}: {kind}: {state} {result}")
    for kind in ("parameters", "literals", "read"):
        if not any(at > last_change and state == "ok" for at, k, state, _ in writer.outcomes if k == kind):
            failures.append(f"mode {writer.mode}: no {kind} succeeded after the last change")


def while_remade(writers, changes, remake, check_stored, failures):
    """Runs the writers while remake() makes their table again every half
    second, changes times, the rows checked before each change and once the
    writers stopped, 1.5 s after the last; then their outcomes."""
    for writer in writers:
        writer.start()
    try:
        for _ in range(changes):
            time.sleep(0.5)
            check_stored()
            remake()
        last_change = time.monotonic()
        time.sleep(1.5)
    finally:
        for writer in writers:
            writer.stop.set()
        for writer in writers:
            writer.join()
    check_stored()
    for writer in writers:
        check_outcomes(writer, last_change, failures)
        writer.connection.close()


def remade_table(session, failures):
    table = f"{KEYSPACE}.remade"
    form = [AS_TEXT]
    writers = [Writer(mode, table) for mode in (0, 2)]

    def remake():
        form[0] = AS_INT if form[0] == AS_TEXT else AS_TEXT
        session.execute(f"DROP TABLE {table}")
        session.execute(f"CREATE TABLE {table} ({form[0]})")
        session.execute(f"INSERT INTO {table} (k, v, w) VALUES (%s, %s, %s)", OTHERS_ROW[form[0]])
    while_remade(writers, CHANGES, remake, lambda: check_stored(session, table, form[0], writers, failures), failures)


def remade_collection(session, failures):
    """A list made again as a set and back: the writes through its virtual
    table run on the type the node has, or fail 42S02 with nothing written."""
    table = f"{KEYSPACE}.elements"
    forms = {"list": ("[1, 2]", list), "set": ("{1, 2}", SortedSet)}
    form = ["list"]
    writers = [ElementWriter(mode, table) for mode in (0, 2)]

    def remake():
        form[0] = "set" if form[0] == "list" else "list"
        session.execute(f"DROP TABLE {table}")
        session.execute(f"CREATE TABLE {table} (k int PRIMARY KEY, c {form[0]}<int>)")
        session.execute(f"INSERT INTO {table} (k, c) VALUES (7, {forms[form[0]][0]})")

    def check_elements():
        for row in session.execute(f"SELECT k, c FROM {table}"):
            elements = list(row.c or [])
            if not isinstance(row.c, (forms[form[0]][1], type(None))):
                failures.append(f"stored {row.c!r} in the {form[0]} table")
            elif row.k == 7 and elements != [1, 2]:
                failures.append(f"the other client's elements became {elements}")
            elif row.k != 7 and not all(type(e) is int and 0 < e % SPAN < 10000 for e in elements):
                failures.append(f"stored {elements} in the {form[0]} of {row.k}")
    while_remade(writers, CHANGES // 2, remake, check_elements, failures)


# (what it shows, the statement with {t} for its table, its parameters, the
# types of its columns or None for a write, the rows it answers or writes
# over the other client's (1, 'x')).  A text with "again" ran on the table
# before it was made again; the others are new to the connection.
FIRST_AFTER_REMAKE = [
    ("a query", "SELECT a, k FROM {t} WHERE k = 1", [], [str, int], [("x", 1)]),
    ("a query with a parameter", "SELECT a, k FROM {t} WHERE k = ?", [1], [str, int], [("x", 1)]),
    ("an INSERT with parameters", "INSERT INTO {t} (a, k) VALUES (?, ?)", ["y", 3], None, [(1, "x"), (3, "y")]),
    ("an INSERT of literals", "INSERT INTO {t} (a, k) VALUES ('z', 4)", [], None, [(1, "x"), (4, "z")]),
    ("an UPDATE", "UPDATE {t} SET a = 'u' WHERE k = 1", [], None, [(1, "u")]),
    ("a query again", "SELECT k, a FROM {t}", [], [int, str], [(1, "x")]),
    ("a query with a parameter again", "SELECT k, a FROM {t} WHERE k = ?", [1], [int, str], [(1, "x")]),
    ("an INSERT with parameters again", "INSERT INTO {t} (k, a) VALUES (?, ?)", [2, "w"], None, [(1, "x"), (2, "w")]),
]


def first_after_remake(session, failures):
    """A statement prepared just after another client made the table again
    with another column type (before the connection's schema shows it) is
    described and runs on the table as the node has it, its text new to the
    connection or run before the change."""
    for mode in (0, 2):
        connection = pyodbc.connect(connection_string(mode), autocommit=True)
        for n, (what, text, parameters, types, expected) in enumerate(FIRST_AFTER_REMAKE):
            table = f"{KEYSPACE}.f{mode}_{n}"
            session.execute(f"CREATE TABLE {table} (k int PRIMARY KEY, a int)")
            session.execute(f"INSERT INTO {table} (k, a) VALUES (1, 5)")
            for before, values in (("SELECT k, a FROM {t}", []), ("SELECT k, a FROM {t} WHERE k = ?", [1]),
                                   ("INSERT INTO {t} (k, a) VALUES (?, ?)", [2, 6])):
                cursor = connection.cursor()
                cursor.execute(before.format(t=table), *values)
                if cursor.description:
                    cursor.fetchall()
            session.execute(f"DROP TABLE {table}")
            session.execute(f"CREATE TABLE {table} (k int PRIMARY KEY, a text)")
            session.execute(f"INSERT INTO {table} (k, a) VALUES (1, 'x')")
            where = f"mode {mode}, {what}"
            cursor = connection.cursor()
            try:
                cursor.execute(text.format(t=table), *parameters)
                described = [d[1] for d in cursor.description] if cursor.description else None
                rows = [tuple(r) for r in cursor.fetchall()] if described else None
            except pyodbc.Error as error:
                failures.append(f"{where}: {error.args}")
                continue
            if described != types:
                failures.append(f"{where}: described as {described}, not {types}")
            stored = sorted((r.k, r.a) for r in session.execute(f"SELECT k, a FROM {table}"))
            if (rows if types else stored) != expected:
                failures.append(f"{where}: {'answered' if types else 'stored'} {rows if types else stored}")
        connection.close()


# (what it shows, the statement with {t} for its table, its parameters, the
# rows it answers after the drop: None for 42S22).
AFTER_DROP = [
    ("a condition IS NULL", "SELECT k FROM {t} WHERE v IS NULL AND w > ?", [0], None),
    ("a condition <>", "SELECT k FROM {t} WHERE v <> ? AND w > ?", ["a", 0], None),
    ("an aggregate", "SELECT COUNT(v) FROM {t} WHERE w > ?", [0], None),
    ("an ordering", "SELECT k FROM {t} WHERE w > ? ORDER BY v, k", [0], None),
    ("a grouping", "SELECT v, COUNT(*) FROM {t} WHERE w > ? GROUP BY v", [0], None),
    ("DISTINCT", "SELECT DISTINCT v FROM {t} WHERE w > ?", [0], None),
    ("a join", "SELECT a.k FROM {t} a JOIN {t} b ON a.v = b.v WHERE a.w > ?", [0], None),
    ("an expression", "SELECT k, UPPER(v) FROM {t} WHERE w > ?", [0], None),
    # Without a condition the engine reads the table through a narrowed copy.
    ("a CASE", "SELECT k, CASE WHEN v > ? THEN 'big' ELSE 'small' END FROM {t}", ["b"], None),
    ("COALESCE", "SELECT k, COALESCE(v, ?) FROM {t}", ["none"], None),
    ("arithmetic", "SELECT k, w + LENGTH(v) * ? FROM {t}", [2], None),
    ("an expression under TOP", "SELECT TOP 2 k, v || ? AS l FROM {t}", ["x"], None),
    ("INSERT ... SELECT", "INSERT INTO {t} (k, v, w) SELECT k + 10, v, w FROM {t} WHERE w > ? AND k < 10", [0], None),
    ("UPDATE", "UPDATE {t} SET v = ? WHERE k = ?", ["z", 1], None),
    ("a select-list item", "SELECT k, v FROM {t} WHERE w > ?", [0], [(1, None), (2, None), (3, None)]),
    ("SELECT *", "SELECT * FROM {t} WHERE w > ?", [0], [(1, None, 1), (2, None, 2), (3, None, 3)]),
    ("a select-list item of the whole table", "SELECT v, k, ? FROM {t}", [0], [(None, 1, 0), (None, 2, 0), (None, 3, 0)]),
]


def dropped_column(session, failures):
    for mode in (0, 2):
        connection = pyodbc.connect(connection_string(mode), autocommit=True)
        for n, (what, text, parameters, expected) in enumerate(AFTER_DROP):
            table = f"{KEYSPACE}.d{mode}_{n}"
            session.execute(f"CREATE TABLE {table} (k int PRIMARY KEY, v text, w int)")
            for k, v in ((1, "a"), (2, None), (3, "c")):
                session.execute(f"INSERT INTO {table} (k, v, w) VALUES (%s, %s, %s)", (k, v, k))
            cursor = connection.cursor()
            statement = text.format(t=table)
            cursor.execute(statement, *parameters)
            if cursor.description:
                cursor.fetchall()
            stored = sorted(tuple(r) for r in session.execute(f"SELECT k, w FROM {table}"))
            session.execute(f"ALTER TABLE {table} DROP v")
            try:
                cursor.execute(statement, *parameters)
                answer = sorted(tuple(r) for r in cursor.fetchall()) if cursor.description else cursor.rowcount
            except pyodbc.Error as error:
                answer = error.args
            where = f"mode {mode}, {what}"
            if expected is None:
                if not (isinstance(answer, tuple) and answer[0] == "42S22" and " v " in answer[1]):
                    failures.append(f"{where}: after the drop {answer}")
            elif answer != expected:
                failures.append(f"{where}: after the drop {answer}, not {expected}")
            now = sorted(tuple(r) for r in session.execute(f"SELECT k, w FROM {table}"))
            if now != stored:
                failures.append(f"{where}: the rows became {now} from {stored}")
        connection.close()


def main():
    return run_with_cql_keyspace(KEYSPACE, {"remade": AS_TEXT, "elements": "k int PRIMARY KEY, c list<int>"},
                                 lambda session, failures: (remade_table(session, failures),
                                                            remade_collection(session, failures),
                                                            first_after_remake(session, failures),
                                                            dropped_column(session, failures)))


if __name__ == "__main__":
    sys.exit(main())
