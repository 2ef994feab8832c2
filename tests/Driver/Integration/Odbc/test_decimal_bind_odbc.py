"""A decimal goes whole however an application binds it: through libodbc
(decimal_bind_program.c) in query modes 0 and 2, a value of 38 integer
digits, one of 38 fraction digits, their negatives, 101 and 134 digits and
a C double of 1e30 are written into a decimal and a varint column and read
back through CQL (python3-cassandra) digit for digit, whether they are bound
as text of their own length, as SQL_NUMERIC(38,10), SQL_DECIMAL(38,10),
SQL_NUMERIC(5,2), or as a variable-length character type shorter than the
text (SQL_VARCHAR(38), SQL_VARCHAR(10), SQL_WVARCHAR(10),
SQL_LONGVARCHAR(10)).  Only a value of more digits than the engine holds
(135) is refused, with 22003 naming the parameter and the limit, and
nothing is written; a fixed-length SQL_CHAR(10) keeps its size (22001).
A parameter compared with the column is compared by value, every digit,
however it is bound.

The table lives in a keyspace of the test's own, made and dropped here."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import SKIP, connection_string, cql_session, report  # noqa: E402

KEYSPACE = "quarn_bind_decimal"
T = f"{KEYSPACE}.nums"
# The rows compared with: values the engine reads as the column's type.
CMP = f"{KEYSPACE}.cmp"
PROGRAM = os.environ.get("QUARN_DECIMAL_BIND_PROGRAM")

INTEGER_38 = "12345678901234567890123456789012345678"
FRACTION_38 = "0.12345678901234567890123456789012345678"
# Values into the decimal column, then those that a varint takes too.
DECIMAL_VALUES = (INTEGER_38, FRACTION_38, "-" + INTEGER_38, "-" + FRACTION_38, "12345.678", "101x7", "-134x9")
VARINT_VALUES = (INTEGER_38, "-" + INTEGER_38, "101x7", "134x9")
TEXT_BINDINGS = ("char", "wvarchar", "numeric(38,10)", "decimal(38,10)", "numeric(5,2)", "varchar(38)",
                 "varchar(10)", "wvarchar(10)", "longvarchar(10)")
# 1e30 as a double is held as the shortest decimal that reads back as it:
# in a decimal 1E+30 (1 at scale -30), as CQL holds its literal 1e30.
DOUBLE_BINDINGS = ("double:decimal(38,10)", "double:numeric(38,10)")


def expand(value):
    """The text a value argument stands for (NxD: the digit D N times)."""
    if "x" not in value:
        return value
    sign = "-" if value.startswith("-") else ""
    count, digit = value.lstrip("-").split("x")
    return sign + digit * int(count)


def run(mode, steps, failures, table=T):
    """The program's answer lines, one a step."""
    arguments = [word for step in steps for word in step]
    done = subprocess.run([PROGRAM, connection_string(mode), table, *arguments], capture_output=True, text=True,
                          timeout=600)
    if done.returncode != 0:
        failures.append(f"mode {mode}: {PROGRAM} exits {done.returncode}:\n{done.stderr}")
    lines = done.stdout.splitlines()
    if len(lines) != len(steps):
        failures.append(f"mode {mode}: {len(steps)} steps, {len(lines)} answers:\n{done.stdout}{done.stderr}")
    return lines


def check_writes(mode, session, failures):
    first = 1000 * (mode + 1)
    writes = []  # (step, expected text or None for a refusal, expected state)
    for column, values in (("d", DECIMAL_VALUES), ("v", VARINT_VALUES)):
        for value in values:
            for binding in TEXT_BINDINGS:
                writes.append((column, binding, value, expand(value), None))
            if expand(value) != value:
                continue
            # SQL_CHAR(10) keeps its size: a longer value is refused.
            too_long = len(value) > 10
            writes.append((column, "char(10)", value, None if too_long else value, "22001" if too_long else None))
        for binding in DOUBLE_BINDINGS:
            writes.append((column, binding, "1e30", "1E+30" if column == "d" else "1" + "0" * 30, None))
        # Past the engine's 134 digits, however it is bound.
        for binding in ("char", "numeric(38,10)", "decimal(38,10)", "varchar(10)", "wvarchar"):
            writes.append((column, binding, "135x1", None, "22003"))
    steps = [("w", str(first + i), column, binding, value) for i, (column, binding, value, _, _) in enumerate(writes)]
    lines = run(mode, steps, failures)
    held = {}
    for column in ("d", "v"):
        for row in session.execute(f"SELECT id, {column} FROM {T} WHERE id IN "
                                   f"({', '.join(str(first + i) for i in range(len(writes)))})"):
            value = getattr(row, column)
            if value is not None:
                held[(row.id, column)] = value
    for i, ((column, binding, value, expected, state), line) in enumerate(zip(writes, lines)):
        row = first + i
        what = f"mode {mode}: {value} bound as {binding} into {column}"
        answer = line.split(" ", 3)[2:] if line.startswith(f"w {row} ") else ["?", line]
        if state is None:
            if answer[0] != "OK":
                failures.append(f"{what}: refused: {line}")
                continue
            got = held.get((row, column))
            if got is None or str(got) != expected:
                failures.append(f"{what}: held as {got}, not {expected}")
        else:
            if answer[0] != "ERR" or not answer[1].startswith(state):
                failures.append(f"{what}: answers {line}, not {state}")
            elif state == "22003" and ("parameter 1 " not in answer[1] or "at most 134 digits" not in answer[1]):
                failures.append(f"{what}: 22003 names neither the parameter nor the limit: {line}")
            if (row, column) in held:
                failures.append(f"{what}: the refused value was written: {held[(row, column)]}")


def check_comparisons(mode, session, failures):
    """WHERE column = ? finds the row of the value, every digit counted,
    and not the row of a value one step off in its last digit."""
    base = 9000 + 100 * mode
    rows = {
        base + 1: ("d", "12345.678"),
        base + 2: ("d", "12345.679"),
        base + 3: ("d", INTEGER_38),
        base + 4: ("d", INTEGER_38[:-1] + "9"),
        base + 5: ("d", FRACTION_38),
        base + 6: ("v", INTEGER_38),
        base + 7: ("v", INTEGER_38[:-1] + "9"),
    }
    for row, (column, value) in rows.items():
        session.execute(f"INSERT INTO {CMP} (id, {column}) VALUES ({row}, {value})")
    queries = []
    for binding in ("char", "numeric(5,2)", "numeric(38,10)", "decimal(38,10)", "varchar(10)"):
        queries.append(("d", binding, "12345.678", [base + 1]))
        queries.append(("d", binding, INTEGER_38, [base + 3]))
        queries.append(("d", binding, FRACTION_38, [base + 5]))
        queries.append(("v", binding, INTEGER_38, [base + 6]))
    steps = [("q", column, binding, value) for column, binding, value, _ in queries]
    for (column, binding, value, expected), line in zip(queries, run(mode, steps, failures, CMP)):
        what = f"mode {mode}: WHERE {column} = ? of {expand(value)[:50]} bound as {binding}"
        if not line.startswith("q OK"):
            failures.append(f"{what}: {line}")
            continue
        found = sorted(int(word) for word in line.split()[2:] if base < int(word) < base + 100)
        if found != expected:
            failures.append(f"{what}: finds {found}, not {expected}")


def main():
    if not PROGRAM:
        print("FAIL: QUARN_DECIMAL_BIND_PROGRAM is not set")
        return 1
    try:
        cluster, session = cql_session()
    except Exception as error:  # noqa: BLE001 - any missing piece skips
        print(f"SKIP: no node: {error}")
        return SKIP
    failures = []
    try:
        session.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        session.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                        "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        for table in (T, CMP):
            session.execute(f"CREATE TABLE {table} (id int PRIMARY KEY, d decimal, v varint)")
        probe = subprocess.run([PROGRAM, connection_string(0), T], capture_output=True, text=True, timeout=120)
        if probe.returncode == SKIP:
            print(f"SKIP: no driver or node: {probe.stdout}")
            return SKIP
        for mode in (0, 2):
            check_writes(mode, session, failures)
            check_comparisons(mode, session, failures)
    finally:
        session.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        cluster.shutdown()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
