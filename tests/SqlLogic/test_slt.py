"""The sqllogictest runner's own parts, without a node: reading records,
formatting and hashing values as the scripts do, the expansion of *, the
query SQLite checks a difference with, and which refusals a rule names."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import run_slt  # noqa: E402
import slt  # noqa: E402

SCRIPT = """hash-threshold 8

statement ok
CREATE TABLE t1(a INTEGER, b VARCHAR(8))

onlyif mysql
statement ok
INSERT INTO t1 VALUES(9, 'x')

skipif mysql # a comment
query IT rowsort label-1
SELECT a, b FROM t1
----
1
x
2
(empty)

query I nosort
SELECT a FROM t1
----
20 values hashing to 0123456789abcdef0123456789abcdef

onlyif mssql
halt

statement error
SELECT nothing FROM t1

halt

query I nosort
SELECT 1
"""


class Reading(unittest.TestCase):
    def test_records_and_conditions(self):
        records, skipped = slt.parse(SCRIPT)
        kinds = [r.kind for r in records]
        self.assertEqual(kinds, ["hash-threshold", "statement", "query", "query", "statement", "halt"])
        self.assertEqual(skipped, 1)  # the onlyif mysql statement; the onlyif mssql halt is not one
        self.assertEqual(records[0].threshold, 8)
        query = records[2]
        self.assertEqual((query.types, query.sort, query.label), ("IT", "rowsort", "label-1"))
        self.assertEqual(query.expected, ["1", "x", "2", "(empty)"])
        self.assertFalse(records[4].expect_ok)


class Formatting(unittest.TestCase):
    def test_values(self):
        cases = [(None, "I", "NULL"), (7, "I", "7"), (3.9, "I", "3"), (-3.9, "I", "-3"), (12.0, "I", "12"),
                 (True, "I", "1"), ("12abc", "I", "12"), ("abc", "I", "0"), (2, "R", "2.000"),
                 (1.23456, "R", "1.235"), ("", "T", "(empty)"), ("caf\u00e9", "T", "caf@"), (5, "T", "5")]
        for value, kind, text in cases:
            self.assertEqual(slt.format_value(value, kind), text, (value, kind))

    def test_sorting_and_hash(self):
        rows = [[2, "b"], [10, "a"], [1, "c"]]
        self.assertEqual(slt.result_values(rows, "IT", "rowsort"), ["1", "c", "10", "a", "2", "b"])
        self.assertEqual(slt.result_values(rows, "IT", "valuesort"), ["1", "10", "2", "a", "b", "c"])
        self.assertIsNone(slt.result_values(rows, "I", "nosort"))
        values = ["1", "2"]
        self.assertEqual(slt.hash_of(values), "6ddb4095eb719e2a9f0a3f95677d24e0")
        self.assertTrue(slt.matches(values, ["2 values hashing to 6ddb4095eb719e2a9f0a3f95677d24e0"], 1))
        self.assertFalse(slt.matches(values, ["3 values hashing to 6ddb4095eb719e2a9f0a3f95677d24e0"], 1))
        self.assertTrue(slt.matches(values, ["1 2"], 2))
        self.assertTrue(slt.matches(values, ["1", "2"], 2))
        self.assertFalse(slt.matches(values, ["2", "1"], 1))


class Rewriting(unittest.TestCase):
    def test_star(self):
        columns = {"t1": ["a", "b"]}
        self.assertEqual(run_slt.expand_star("SELECT * FROM t1 WHERE a > 1", columns),
                         "SELECT t1.a, t1.b FROM t1 WHERE a > 1")
        self.assertEqual(run_slt.expand_star("SELECT DISTINCT * FROM t1 AS cor0", columns),
                         "SELECT DISTINCT cor0.a, cor0.b FROM t1 AS cor0")
        self.assertEqual(run_slt.expand_star("SELECT 1 IN (SELECT * FROM t1)", columns),
                         "SELECT 1 IN (SELECT t1.a, t1.b FROM t1)")
        self.assertEqual(run_slt.expand_star("SELECT ALL * FROM t1, t1 AS x CROSS JOIN t1 y WHERE x.a = 1", columns),
                         "SELECT ALL t1.a, t1.b, x.a, x.b, y.a, y.b FROM t1, t1 AS x CROSS JOIN t1 y WHERE x.a = 1")
        for kept in ("SELECT * FROM t1, t1", "SELECT * FROM t1 INNER JOIN t1 AS x ON t1.a = x.a",
                     "SELECT t1.* FROM t1", "SELECT * FROM t9"):
            self.assertEqual(run_slt.expand_star(kept, columns), kept)
            self.assertTrue(run_slt._STAR.search(kept), kept)
        self.assertFalse(run_slt._STAR.search("SELECT COUNT(*), a * 2 FROM t1"))

    def test_real_division(self):
        import sqlite3
        connection = sqlite3.connect(":memory:")
        self.assertEqual(connection.execute(run_slt.real_division("SELECT 7 / 2, 1 - 9 / 4 * 2")).fetchone(),
                         (3.5, -3.5))

    def test_rules(self):
        cases = [
            ("SELECT a / 0 FROM t1", "[22012] (4212) Division by zero.", None, "divzero"),
            ("SELECT a, COUNT(*) FROM t1", "[42000] (4247) The query needs a GROUP BY clause.", None, "groupby"),
            ("SELECT 1 FROM t1 WHERE a IN ( )", "[42000] (4009) Syntax error in the statement", None, "emptyin"),
            ("SELECT a FROM t1 EXCEPT SELECT b FROM t1", "[42000] (4336) The SQL engine does not run EXCEPT.", None,
             "setop"),
            ("CREATE INDEX i ON t1(a)", "[HYC00] anything", None, "ddl"),
            ("REPLACE INTO t1 VALUES(1, 'x')", "[42000] (4009) Syntax error", None, "extension"),
            ("DROP TABLE IF EXISTS t1", "[42000] (4009) Syntax error", None, "extension"),
            ("UPDATE t1 SET x=3, x=4", "[42000] (4223) The column x is set more than once.", None, "settwice"),
            ("SELECT a, COUNT(*) FROM t1", "SyntaxException from the node", "[42000] (4247) needs GROUP BY",
             "groupby"),
            ("SELECT a FROM t1", "[42000] (4009) Syntax error in the statement", None, None),
            ("SELECT a / 2 FROM t1", "[HY000] (3074) Invalid operation", None, None),
        ]
        for sql, error, mode0, rule in cases:
            self.assertEqual(run_slt.refusal_rule(sql, error, mode0), rule, sql)


def main():
    program = unittest.main(module=__name__, argv=[sys.argv[0]], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
