"""Clients that bind a parameter as SQLDescribeParam describes it (PHP's odbc
functions, PDO_ODBC and node's odbc package) pass a 100-character text
through a marker beside a character literal, under a CAST to text and in a
UNION arm, a 301-character text through UCASE, LEFT, CONCAT and INSERT (whose
results PHP's odbc functions bind as described after the prepare), and
numbers past the literal beside them (70000 beside 1, 0.25 beside 1.5)
through arithmetic, MOD, a comparison, an UPDATE and an INSERT,
in the SQL query mode (0) and the default mode (2): each answers what the
statement answers with the value written as a literal (through pyodbc), and
the writes write the values whole.  A client that is not installed is
skipped; exit 77 without a node.

    test_marker_describe_clients.py ROOT FOLDER

ROOT is the source tree (for scripts/node-odbc), FOLDER the build folder of
the test's own, where the client programs and node's package go."""

import decimal
import json
import os
import subprocess
import sys

import pyodbc

from sql_modes import SKIP, connection_string, report, run_in_own_keyspace

KEYSPACE = "quarn_marker_describe_clients"
TABLE = f"{KEYSPACE}.t"
VALUE = "0123456789" * 10
LONG_VALUE = "abcdefghij" * 30 + "k"

# (statement, the value bound to its marker); a text is written in quoted.
CASES = [
    (f"SELECT k FROM {TABLE} WHERE b IN (?, 'row1')", VALUE),
    ("SELECT COALESCE(?, 'x')", VALUE),
    ("SELECT 'x' || ?", VALUE),
    (f"INSERT INTO {TABLE} (k, b) SELECT 9, COALESCE(?, 'dflt')", VALUE),
    ("SELECT CAST(? AS VARCHAR(200))", VALUE),
    ("SELECT 'foo' UNION ALL SELECT ?", VALUE),
    (f"SELECT CASE WHEN k = 1 THEN ? ELSE 'no' END FROM {TABLE} WHERE k = 1", VALUE),
    ("SELECT ? + 1", 70000),
    ("SELECT ? * 2", 70000),
    ("SELECT {fn MOD(?, 3)}", 70000),
    ("SELECT ? + 1.5", 0.25),
    ("SELECT ? * 0.5", 3.75),
    (f"SELECT k FROM {TABLE} WHERE n = ? + 1", 69999),
    (f"UPDATE {TABLE} SET m = ? + 1 WHERE k = 1", 70000),
    (f"INSERT INTO {TABLE} (k, m) VALUES (8, ? * 2)", 70000),
    # A string function of a marker, whose result PHP's odbc functions
    # bind from its description after the prepare: a text longer than 255
    # characters comes whole, without NUL bytes.
    ("SELECT {fn UCASE(?)}", LONG_VALUE),
    ("SELECT {fn LEFT(?, 300)}", LONG_VALUE),
    ("SELECT {fn CONCAT(?, 1)}", LONG_VALUE),
    ("SELECT {fn INSERT(?, 1, 1, 'X')}", LONG_VALUE),
]
STATEMENTS = [sql for sql, _ in CASES]
# What the writes leave: (key, column, value).
WRITTEN = [(9, "b", VALUE), (1, "m", 70001), (8, "m", 140000)]

PHP_ODBC = r"""<?php
$in = json_decode(file_get_contents($argv[1]), true);
$out = [];
$c = odbc_connect($in["connection"], "", "");
foreach ($in["statements"] as $i => $sql) {
    $st = @odbc_prepare($c, $sql);
    if (!$st || !@odbc_execute($st, [$in["values"][$i]])) {
        $out[] = "ERR:" . odbc_error($c) . " " . odbc_errormsg($c);
        continue;
    }
    $rows = [];
    while (@odbc_fetch_row($st)) {
        $rows[] = (string) odbc_result($st, 1);
    }
    sort($rows);
    $out[] = $rows;
}
echo json_encode($out, JSON_INVALID_UTF8_SUBSTITUTE);
"""

PHP_PDO = r"""<?php
$in = json_decode(file_get_contents($argv[1]), true);
$out = [];
$db = new PDO("odbc:" . $in["connection"], null, null, [
    PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION,
    PDO::ODBC_ATTR_USE_CURSOR_LIBRARY => PDO::ODBC_SQL_USE_DRIVER,
]);
foreach ($in["statements"] as $i => $sql) {
    try {
        $st = $db->prepare($sql);
        $st->execute([$in["values"][$i]]);
        $rows = [];
        if ($st->columnCount() > 0) {
            foreach ($st->fetchAll(PDO::FETCH_NUM) as $row) {
                $rows[] = (string) $row[0];
            }
        }
        sort($rows);
        $out[] = $rows;
    } catch (PDOException $e) {
        $out[] = "ERR:" . $e->getMessage();
    }
}
echo json_encode($out, JSON_INVALID_UTF8_SUBSTITUTE);
"""

NODE = r"""
const odbc = require("odbc");
const input = JSON.parse(require("fs").readFileSync(process.argv[2]));
(async () => {
    const connection = await odbc.connect(input.connection);
    const out = [];
    for (const [i, sql] of input.statements.entries()) {
        try {
            const rows = await connection.query(sql, [input.values[i]]);
            out.push(rows.map((row) => String(Object.values(row)[0])).sort());
        } catch (error) {
            const first = (error.odbcErrors || [])[0];
            out.push("ERR:" + (first ? first.state + " " + first.message : error.message));
        }
    }
    await connection.close();
    console.log(JSON.stringify(out));
})();
"""


def php_has(extension):
    probe = subprocess.run(["php", "-r", f"exit(extension_loaded('{extension}') ? 0 : 1);"], capture_output=True)
    return 0 == probe.returncode


def node_modules(root, folder):
    installed = subprocess.run([os.path.join(root, "scripts", "node-odbc"), os.path.join(folder, "node-odbc")],
                               capture_output=True, text=True, timeout=900)
    return installed.stdout.strip() if 0 == installed.returncode else None


def clients(root, folder):
    """(name, command line, environment) of each client that is installed."""
    found = []
    if php_has("odbc"):
        found.append(("PHP odbc", ["php", "program.php"], PHP_ODBC, None))
    if php_has("pdo_odbc"):
        found.append(("PDO_ODBC", ["php", "program.php"], PHP_PDO, None))
    modules = node_modules(root, folder)
    if modules:
        found.append(("node odbc", ["node", "program.js"], NODE, dict(os.environ, NODE_PATH=modules)))
    else:
        print("SKIP node: its odbc package could not be installed")
    return found


def literal_answers(mode):
    """What each statement answers with the text as a literal: sorted texts
    of the first column (none for the INSERT)."""
    connection = pyodbc.connect(connection_string(mode), autocommit=True)
    answers = []
    for sql, value in CASES:
        literal = f"'{value}'" if isinstance(value, str) else str(value)
        cursor = connection.cursor().execute(sql.replace("?", literal))
        answers.append(sorted(str(row[0]) for row in cursor.fetchall()) if cursor.description else [])
    connection.close()
    return answers


def same_values(got, want):
    """The answers alike, numbers by value (1.7500000000 is 1.75)."""
    if isinstance(got, str) or isinstance(want, str) or len(got) != len(want):
        return got == want
    for a, b in zip(got, want):
        try:
            if decimal.Decimal(a) != decimal.Decimal(b):
                return False
        except decimal.InvalidOperation:
            if a != b:
                return False
    return True


def written(cql):
    """What the writes left, as WRITTEN lists it (None for a missing row)."""
    found = []
    for key, column, _ in WRITTEN:
        rows = list(cql.execute(f"SELECT {column} FROM {TABLE} WHERE k = {key}"))
        found.append(getattr(rows[0], column) if rows else None)
    return found


def forget_writes(cql):
    cql.execute(f"DELETE FROM {TABLE} WHERE k IN (8, 9)")
    cql.execute(f"UPDATE {TABLE} SET m = null WHERE k = 1")


def make_checks(root, folder):
    found = clients(root, folder)

    def check(mode, cql, failures):
        expected = literal_answers(mode)
        if written(cql) != [value for _, _, value in WRITTEN]:
            failures.append(f"mode {mode}: the literals wrote {written(cql)!r}")
        forget_writes(cql)
        for name, command, program, env in found:
            script = os.path.join(folder, command[1])
            with open(script, "w") as out:
                out.write(program)
            request = os.path.join(folder, "request.json")
            with open(request, "w") as out:
                json.dump({"connection": connection_string(mode), "statements": STATEMENTS,
                           "values": [value for _, value in CASES]}, out)
            run = subprocess.run([command[0], script, request], capture_output=True, text=True, timeout=300, env=env)
            try:
                answers = json.loads(run.stdout)
            except ValueError:
                failures.append(f"mode {mode}: {name} ended with {run.returncode}: {run.stderr.strip()[:300]}")
                continue
            for sql, got, want in zip(STATEMENTS, answers, expected):
                if not same_values(got, want):
                    failures.append(f"mode {mode}: {name}: {sql}: {got!r}, the literal {want!r}")
            if written(cql) != [value for _, _, value in WRITTEN]:
                failures.append(f"mode {mode}: {name}: the writes left {written(cql)!r}")
            forget_writes(cql)

    return check


def main():
    root, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)

    def prepare(cql):
        cql.execute(f"INSERT INTO {TABLE} (k, b, n) VALUES (1, '{VALUE}', 70000)")

    return run_in_own_keyspace(KEYSPACE, {"t": "k int PRIMARY KEY, b text, n int, m bigint"}, prepare,
                               [make_checks(root, folder)])


if __name__ == "__main__":
    sys.exit(main())
