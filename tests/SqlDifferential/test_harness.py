"""The pieces of the differential check that decide whether two answers
agree: a comparison that says yes too easily would let every fault through,
so it is checked here against answers that must and must not agree, with the
translation to SQLite's text, the oracle's functions, the query file's
errors and the child process that the driver runs in."""
import datetime
import decimal
import os
import sqlite3
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import described  # noqa: E402
import oracle  # noqa: E402
import queryfile  # noqa: E402
import run_diff  # noqa: E402


def query(marks="", sql="SELECT 1"):
    return queryfile.parse((f"@ {marks}\n" if marks else "") + sql + "\n")[0]


class Compare(unittest.TestCase):
    def test_values(self):
        # (engine value, SQLite value, tolerance, padded, agree)
        cases = [
            (1, 1, 1e-9, False, True), (1, 2, 1e-9, False, False),
            (2**63 - 1, 2**63 - 2, 1e-9, False, False),  # integers exactly, however large
            (3.5, 3.5000000001, 1e-9, False, True), (3.5, 3.51, 1e-9, False, False),
            (-36142822892.0, -36142822892, 1e-9, False, True),  # a DOUBLE SUM of integers
            (2.0, 2, 1e-9, False, True), (None, None, 1e-9, False, True), (None, 0, 1e-9, False, False),
            (0, None, 1e-9, False, False), ("1", 1, 1e-9, False, False),
            (float("nan"), float("nan"), 1e-9, False, True), (float("inf"), 1e308, 1e-9, False, False),
            ("apple", "apple ", 1e-9, False, False), ("apple", "apple ", 1e-9, True, True),
            ("apple", "Apple", 1e-9, True, False), ("café", "café", 1e-9, False, True),
        ]
        for engine, expected, tol, padded, agree in cases:
            with self.subTest(engine=engine, expected=expected, padded=padded):
                self.assertEqual(run_diff.same(engine, expected, tol, padded), agree)

    def test_answers(self):
        # (marks, engine rows, SQLite rows, agree)
        cases = [
            ("", [[1], [2]], [[2], [1]], True),
            ("", [[1], [2]], [[1], [2], [2]], False),
            ("", [[1], [1]], [[1], [2]], False),
            ("", [], [], True),
            ("ordered", [[1], [2]], [[2], [1]], False),
            ("ordered", [[1, "a"], [2, "b"]], [[1, "a"], [2, "b"]], True),
            ("ordered=1", [[1, "b"], [1, "a"], [2, "c"]], [[1, "a"], [1, "b"], [2, "c"]], True),
            ("ordered=1", [[2, "c"], [1, "a"], [1, "b"]], [[1, "a"], [1, "b"], [2, "c"]], False),
            ("tol=1e-3", [[1.0001]], [[1.0]], True),
            ("", [[1.0001]], [[1.0]], False),
            ("", [[None]], [[0]], False),
            ("rule=padded", [["new"]], [["new "]], True),
            # rows paired exactly and rows paired within the tolerance in one answer
            ("", [[1.0000000001, "a"], [2, "b"], [2, "b"]], [[2.0, "b"], [1, "a"], [2, "b"]], True),
            ("", [[1.0000000001, "a"], [2, "b"]], [[2, "b"], [1.1, "a"]], False),
        ]
        for marks, engine, expected, agree in cases:
            with self.subTest(marks=marks, engine=engine, expected=expected):
                lines = run_diff.differences(query(marks), engine, expected)
                self.assertEqual(not lines, agree, lines)

    def test_the_diff_names_the_rows(self):
        lines = run_diff.differences(query(), [[1], [3]], [[1], [2]])
        self.assertIn("only in the engine (1): (3)", lines)
        self.assertIn("only in SQLite (1): (2)", lines)

    def test_judge(self):
        ok = {"ok": True, "rows": [[1]]}
        empty = {"ok": True, "rows": []}
        error = {"ok": False, "error": "boom"}
        overflow = {"ok": False, "error": "('22003', '[22003] (4211) Arithmetic overflow.')"}
        real = {"ok": True, "rows": [[1, 9.223372036854776e18]]}
        sum_overflow = {"ok": False, "error": "integer overflow"}
        # (marks, engine answer, SQLite answer, state)
        cases = [
            ("", ok, ok, "pass"), ("", error, ok, "fail"), ("", ok, error, "fail"),
            ("", empty, empty, "fail"),  # an empty answer needs the mark
            ("empty", empty, empty, "pass"), ("empty", ok, ok, "fail"),
            ("rule=refused", error, empty, "pass"), ("rule=refused", ok, empty, "fail"),
            # an overflow: 22003 from the engine, a REAL or an overflow error from SQLite
            ("rule=overflow", overflow, real, "pass"), ("rule=overflow", overflow, sum_overflow, "pass"),
            ("rule=overflow", ok, real, "fail"), ("rule=overflow", error, real, "fail"),
            ("rule=overflow", overflow, ok, "fail"), ("rule=overflow", overflow, error, "fail"),
        ]
        for marks, answer, expected, state in cases:
            with self.subTest(marks=marks, answer=answer, expected=expected):
                self.assertEqual(run_diff.judge(query(marks), 0, answer, expected, False).state, state)
        known = queryfile.parse("@ known: a fault\nSELECT 1\n")[0]
        self.assertEqual(run_diff.judge(known, 0, error, ok, False).state, "xfail")
        self.assertEqual(run_diff.judge(known, 0, ok, ok, False).state, "xpass")
        self.assertEqual(run_diff.judge(known, 0, error, ok, True).state, "fail")


def column(kind, size=0, scale=0, nullable=True):
    """A column as pyodbc's cursor.description gives it."""
    return ("c", kind, None, size, size, scale, nullable)


class Described(unittest.TestCase):
    """The check of every value against its column's description: one that
    lets a value through that its description cannot hold would hide every
    fault it is there for, one that refuses a value that fits would make
    the run fail where the driver is right."""

    def test_values(self):
        D = decimal.Decimal
        # (column, value, held)
        cases = [
            (column(str, 5), "abcde", True), (column(str, 5), "abcdef", False), (column(str, 5), "", True),
            (column(str, 3), "東京都", True), (column(str, 3), "東京都市", False),  # characters, not bytes
            (column(str, 2), "😀😀", True),  # code points, not UTF-16 units
            (column(str, 4), "ab  ", True), (column(str, 3), "ab  ", False),  # blanks are characters
            (column(bytes, 2), b"\x00\x01", True), (column(bytes, 2), b"\x00\x01\x02", False),
            (column(bytearray, 1), bytearray(b"ab"), False),
            (column(D, 5, 2), D("123.45"), True), (column(D, 5, 2), D("-123.45"), True),
            (column(D, 5, 2), D("1234.5"), False), (column(D, 5, 2), D("1.234"), False),
            (column(D, 5, 2), D("1.50"), True), (column(D, 5, 1), D("1.50"), False),  # digits as returned
            (column(D, 5, 5), D("0.12345"), True), (column(D, 5, 5), D("0"), True), (column(D, 3, 0), D("0.0"), False),
            (column(D, 3, 0), D("999"), True), (column(D, 3, 0), D("1000"), False), (column(D, 3, 0), D("1E+3"), False),
            (column(D, 38, 10), D("0.00001"), True), (column(D, 38, 0), D("NaN"), False),
            (column(int, 3), 127, True), (column(int, 3), 128, False), (column(int, 3), -128, True),
            (column(int, 5), -32769, False), (column(int, 10), 2**31 - 1, True), (column(int, 10), 2**31, False),
            (column(int, 10), -2**31, True), (column(int, 19), -2**63, True), (column(int, 19), 2**63, False),
            (column(int, 7), 1, False),  # a size no integer type has
            (column(float, 24), 1.5, True), (column(float, 24), 0.1, False), (column(float, 24), 3.4028234663852886e38, True),
            (column(float, 24), 1e300, False), (column(float, 24), float("inf"), True),
            (column(float, 53), 0.1, True), (column(float, 53), 1e300, True), (column(float, 11), 1.0, False),
            (column(datetime.datetime, 23, 3), datetime.datetime(2000, 1, 1, 0, 0, 0, 123000), True),
            (column(datetime.datetime, 23, 3), datetime.datetime(2000, 1, 1, 0, 0, 0, 123400), False),
            (column(datetime.datetime, 19, 0), datetime.datetime(2000, 1, 1, 0, 0, 0, 1000), False),
            (column(datetime.datetime, 26, 6), datetime.datetime(2000, 1, 1, 0, 0, 0, 1), True),
            (column(datetime.date, 10), datetime.date(1, 1, 1), True),
            (column(bool, 1), True, True),
            (column(int, 10), "7", False), (column(str, 10), 7, False),  # a type other than described
            (column(int, 10, nullable=True), None, True), (column(int, 10, nullable=None), None, True),
            (column(str, 10, nullable=False), None, False),
        ]
        for col, value, held in cases:
            with self.subTest(column=col, value=value):
                self.assertEqual(described.value_problem(col, value) is None, held,
                                 described.value_problem(col, value))

    def test_lines_name_the_column_and_count_the_values(self):
        description = [("k", int, None, 10, 10, 0, False), ("t", str, None, 3, 3, 0, True)]
        rows = [[1, "abc"], [2, "abcd"], [None, "x"]] + [[3, "x" * (5 + n)] for n in range(6)]
        lines = described.disagreements(description, rows)
        self.assertEqual(len(lines), 2, lines)
        self.assertIn("column 1 (k; int, size 10, digits 0, no NULLs): None: NULL", lines[0])
        self.assertIn("column 2 (t; str, size 3, digits 0): 'abcd': 4 characters, described 3", lines[1])
        self.assertIn("(and 3 more)", lines[1])
        self.assertEqual(described.disagreements(description, [[1, "abc"]]), [])
        self.assertEqual(described.disagreements(None, []), [])

    def test_judge_fails_a_value_its_description_cannot_hold(self):
        ok = {"ok": True, "rows": [[1]]}
        wide = dict(ok, described=["column 1 (c; str, size 1, digits 0): 'ab': 2 characters, described 1"])
        self.assertEqual(run_diff.judge(query(), 0, ok, ok, False).state, "pass")
        outcome = run_diff.judge(query(), 0, wide, ok, False)
        self.assertEqual(outcome.state, "fail")
        self.assertIn("not what its description holds: column 1", outcome.lines[0])
        # a known fault of the rows does not hide a disagreement with the description
        known = queryfile.parse("@ known: a fault\nSELECT 1\n")[0]
        self.assertEqual(run_diff.judge(known, 0, wide, {"ok": True, "rows": [[2]]}, False).state, "fail")
        # a query listed as still disagreeing is shown, not failed, and its rows still compared
        listed = query(sql="SELECT   'listed'")
        saved = dict(described.STILL_DISAGREE)
        described.STILL_DISAGREE[described.key("diff", "SELECT 'listed'")] = "a fault mended elsewhere"
        try:
            outcome = run_diff.judge(listed, 0, wide, ok, False)
            self.assertEqual((outcome.state, outcome.listed), ("pass", wide["described"]))
            self.assertEqual(run_diff.judge(listed, 0, wide, {"ok": True, "rows": [[2]]}, False).state, "fail")
        finally:
            described.STILL_DISAGREE.clear()
            described.STILL_DISAGREE.update(saved)


class Translate(unittest.TestCase):
    def test_text(self):
        cases = [
            ("SELECT {fn UCASE(t)} FROM x", set(), "SELECT UCASE(t) FROM x"),
            ("SELECT {fn LEFT(t, 2)} FROM a LEFT JOIN b ON 1 = 1", set(),
             "SELECT QF_LEFT(t, 2) FROM a LEFT JOIN b ON 1 = 1"),
            ("SELECT x FROM t WHERE d = {d '2000-01-02'}", set(), "SELECT x FROM t WHERE d = '2000-01-02'"),
            ("SELECT x FROM t WHERE ts < {ts '2000-01-02 03:04:05'}", set(),
             "SELECT x FROM t WHERE ts < '2000-01-02 03:04:05.000'"),
            ("SELECT TOP 10 a FROM t ORDER BY a", set(), "SELECT a FROM t ORDER BY a LIMIT 10"),
            ("SELECT a / b, '1/2' FROM t", {"intdiv"}, "SELECT a * 1.0 / b, '1/2' FROM t"),
            ("SELECT a / b FROM t", set(), "SELECT a / b FROM t"),
            ("SELECT EXTRACT(YEAR FROM d) FROM t", set(), "SELECT EXTRACT('YEAR', d) FROM t"),
            ("SELECT {fn CONVERT(n, SQL_DOUBLE)} FROM t", set(), "SELECT CONVERT(n, 'SQL_DOUBLE') FROM t"),
            ("SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, 1, ts)} FROM t", set(),
             "SELECT TIMESTAMPADD('SQL_TSI_DAY', 1, ts) FROM t"),
            ("SELECT a FROM {oj t LEFT OUTER JOIN u ON t.a = u.a}", set(),
             "SELECT a FROM t LEFT OUTER JOIN u ON t.a = u.a"),
            ("SELECT 'it''s {fn x}' FROM t", set(), "SELECT 'it''s {fn x}' FROM t"),
        ]
        for text, rules, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(" ".join(oracle.translate(text, rules).split()), expected)

    def test_refused_text(self):
        for text in ["SELECT a FROM t WHERE a IN (SELECT TOP 1 a FROM u)", "SELECT {fn X(1)", "SELECT 1}",
                     "SELECT {zz 1}"]:
            with self.subTest(text=text):
                with self.assertRaises(oracle.TranslationError):
                    oracle.translate(text)


class Functions(unittest.TestCase):
    def setUp(self):
        self.db = sqlite3.connect(":memory:")
        oracle.install(self.db, padded=False)

    def value(self, text):
        return self.db.execute("SELECT " + oracle.translate(text)).fetchone()[0]

    def test_engine_semantics(self):
        cases = [
            ("{fn LENGTH('abc  ')}", 3), ("{fn LOCATE('b', 'abcb', 3)}", 4), ("{fn LOCATE('z', 'abc')}", 0),
            ("{fn SUBSTRING('abcdef', 2, 3)}", "bcd"), ("{fn SUBSTRING('abcdef', 0, 2)}", "ab"),
            ("{fn SUBSTRING('abcdef', -3)}", "abcdef"), ("{fn SUBSTRING('abc', 9, 2)}", ""), ("{fn SUBSTRING('abc', 2, -1)}", ""), ("{fn LEFT('東京都', 2)}", "東京"),
            ("{fn RIGHT('abc', 5)}", "abc"), ("{fn INSERT('abcdef', 2, 3, 'XY')}", "aXYef"),
            ("{fn UCASE('straße café')}", "STRASSE CAFÉ"), ("{fn SOUNDEX('Robert')}", "R163"),
            ("{fn ROUND(2.5, 0)}", 3.0), ("{fn ROUND(-2.5, 0)}", -3.0), ("{fn ROUND(-35, -1)}", -40),
            ("{fn ROUND(-34, -1)}", -30), ("{fn ROUND(2.567, 2)}", 2.57),
            ("{fn ROUND(1250, -2)}", 1300), ("{fn TRUNCATE(-7.77, 1)}", -7.7),
            ("QF_DECIMAL(-573.51, 3)", -573.51), ("QF_DECIMAL(0.5, 3)", 0.5), ("QF_DECIMAL(-0.0009, 3)", 0.0),
            ("QF_DECIMAL(7, 0)", 7.0), ("{fn MOD(-7, 3)}", -1), ("{fn MOD(-1609579282810535810, 1000)}", -810),
            ("{fn DAYOFWEEK('2026-12-13')}", 1), ("{fn WEEK('2026-01-01')}", 1), ("{fn WEEK('2026-01-04')}", 2),
            ("{fn DAYNAME('2026-12-17')}", "Thursday"), ("{fn QUARTER('2026-12-17')}", 4),
            ("{fn TIMESTAMPADD(SQL_TSI_MONTH, 1, '2000-01-31')}", "2000-02-29 00:00:00.000"),
            ("{fn TIMESTAMPDIFF(SQL_TSI_DAY, '2000-01-01 12:00:00.000', '2000-01-03 11:00:00.000')}", 1),
            ("{fn TIMESTAMPDIFF(SQL_TSI_MONTH, '2024-01-31', '2024-02-29')}", 0),
            ("{fn TIMESTAMPDIFF(SQL_TSI_MONTH, '2024-01-29', '2024-02-29')}", 1),
            ("{fn TIMESTAMPDIFF(SQL_TSI_MONTH, '2024-02-29', '2024-01-31')}", 0),
            ("{fn TIMESTAMPDIFF(SQL_TSI_YEAR, '2023-06-15', '2024-06-14')}", 0),
            ("{fn TIMESTAMPDIFF(SQL_TSI_SECOND, '2000-01-01 00:00:00.900', '2000-01-01 00:00:01.100')}", 1),
            ("{fn TIMESTAMPDIFF(SQL_TSI_HOUR, '2000-01-02 00:00:00.000', '2000-01-01 00:30:00.000')}", -23),
            ("EXTRACT(SECOND FROM '2000-01-01 00:00:01.250')", 1.25),
            ("'Abc' LIKE 'a%'", 0), ("'abc ' LIKE 'abc'", 0), ("'x_y' LIKE 'x\\_y' ESCAPE '\\'", 1),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(self.value(text), expected)

    def test_padded_like(self):
        db = sqlite3.connect(":memory:")
        oracle.install(db, padded=True)
        self.assertEqual(db.execute("SELECT 'abc  ' LIKE 'abc', 'abc  ' LIKE 'ab_', 'ab' LIKE 'abc'").fetchone(),
                         (1, 1, 0))


class QueryFile(unittest.TestCase):
    def test_marks(self):
        q = queryfile.parse("# c\n@ ordered=2 tol=1e-3 empty rule=intdiv,padded big timeout=5\n@ known: why not\n"
                            "SELECT a\n  FROM t;\n")[0]
        self.assertEqual((q.line, q.sql, q.ordered, q.tol, q.empty, q.rules, q.big, q.known, q.timeout),
                         (4, "SELECT a\n  FROM t", 2, 1e-3, True, {"intdiv", "padded"}, True, "why not", 5.0))

    def test_errors(self):
        for text in ["@ sorted\nSELECT 1\n", "@ rule=nope\nSELECT 1\n", "@ ordered\n\nSELECT 1\n",
                     "SELECT 1\n@ empty\n", "SELECT 1\n\nSELECT  1\n", "@ known:\nSELECT 1\n"]:
            with self.subTest(text=text):
                with self.assertRaises(queryfile.QueryFileError):
                    queryfile.parse(text)


class ChildProcess(unittest.TestCase):
    def child(self, body):
        script = ("import json, os, sys, time\nprint(json.dumps({'ready': True}), flush=True)\n"
                  "for line in sys.stdin:\n" + body)
        return run_diff.Child([sys.executable, "-c", script])

    def test_a_crash_is_the_query_s_answer_and_the_next_query_runs(self):
        child = self.child("    r = json.loads(line)\n"
                           "    if r['sql'] == 'crash':\n        sys.stderr.write('Assertion Failed: x\\n'); os.abort()\n"
                           "    print(json.dumps({'ok': True, 'rows': [[r['sql']]]}), flush=True)\n")
        try:
            self.assertEqual(child.ask({"sql": "a"}, 10)["rows"], [["a"]])
            lost = child.ask({"sql": "crash"}, 10)
            self.assertFalse(lost["ok"])
            self.assertIn("Assertion Failed: x", lost["error"])
            self.assertEqual(child.ask({"sql": "b"}, 10)["rows"], [["b"]])
        finally:
            child.stop()

    def test_a_hang_is_ended_by_the_time_out(self):
        child = self.child("    time.sleep(60)\n")
        try:
            answer = child.ask({"sql": "a"}, 0.5)
            self.assertFalse(answer["ok"])
            self.assertIn("no answer within 0.5 s", answer["error"])
        finally:
            child.stop()


if __name__ == "__main__":
    unittest.main()
