#!/usr/bin/python3
# Reads the fixture keyspaces back from the plain node with python3-cassandra:
# the edge values survive the round trip, paging reaches every row, and the
# indexes and the view answer.
import datetime
import decimal
import math
import unittest
import uuid

import nodetest

HOST, PORT = nodetest.need("QUARN_TEST_CASSANDRA_HOST", "QUARN_TEST_CASSANDRA_PORT")


class Fixtures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cluster, cls.s = nodetest.session(HOST, PORT, keyspace="quarn_fixture")

    @classmethod
    def tearDownClass(cls):
        cls.cluster.shutdown()

    def row(self, table, id_):
        return self.s.execute(f"SELECT * FROM {table} WHERE id = %s", (id_,)).one()

    def test_minimum_and_maximum_values(self):
        lo, hi = self.row("all_types", 2), self.row("all_types", 3)
        cases = [  # column, minimum, maximum
            ("c_bigint", -2**63, 2**63 - 1),
            ("c_int", -2**31, 2**31 - 1),
            ("c_smallint", -2**15, 2**15 - 1),
            ("c_tinyint", -128, 127),
            ("c_double", -1.7976931348623157e308, 1.7976931348623157e308),
            ("c_decimal", decimal.Decimal("-1234567890123456789012345678901234567890"),
             decimal.Decimal("0.1234567890123456789012345678901234567890")),
            ("c_varint", -123456789012345678901234567890123456789012345678901234567890,
             123456789012345678901234567890123456789012345678901234567890),
            ("c_text", "a", "😀 𝄞 𠜎"),
            ("c_blob", b"\x00", b"\xff" * 8),
        ]
        for column, want_lo, want_hi in cases:
            with self.subTest(column=column):
                self.assertEqual(getattr(lo, column), want_lo)
                self.assertEqual(getattr(hi, column), want_hi)
        self.assertEqual(len(str(hi.c_decimal).replace("0.", "", 1)), 40)
        self.assertAlmostEqual(hi.c_float, 3.4028235e38, delta=1e31)
        self.assertEqual(hi.c_timestamp, 253402300800000)  # year 10000: beyond datetime
        self.assertEqual(lo.c_timestamp, datetime.datetime(1900, 1, 1))
        self.assertEqual(lo.c_date.days_from_epoch, -2**31)
        self.assertEqual(hi.c_date.days_from_epoch, 2**31 - 1)
        self.assertEqual(hi.c_time.nanosecond_time, 86399999999999)
        self.assertEqual(str(hi.c_inet), "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff")

    def test_special_values(self):
        r = self.row("all_types", 4)
        self.assertTrue(math.isnan(r.c_double) and math.isnan(r.c_float))
        self.assertEqual((r.c_text, r.c_ascii, r.c_varchar, r.c_blob), ("", "", "", b""))
        nulls = self.row("all_types", 5)
        self.assertTrue(all(v is None for k, v in nulls._asdict().items() if k != "id"))
        floats = {r.id: r for r in self.s.execute("SELECT * FROM floats")}
        self.assertEqual(floats[2].d, math.inf)
        self.assertEqual(floats[3].f, -math.inf)
        self.assertEqual(math.copysign(1, floats[4].d), -1.0)
        self.assertEqual(floats[5].d, 5e-324)
        dates = {r.id: r for r in self.s.execute("SELECT * FROM dates")}
        self.assertEqual(dates[1].ts, datetime.datetime(1969, 12, 31, 23, 59, 59, 999000))
        self.assertEqual(dates[2].d.date(), datetime.date(1, 1, 1))
        self.assertEqual(dates[3].d.days_from_epoch, (datetime.date(9999, 12, 31) - datetime.date(1970, 1, 1)).days + 1)
        self.assertEqual((dates[5].ts, dates[6].ts), (-2**63, 2**63 - 1))

    def test_collections_tuples_and_types(self):
        r = self.row("collections", 1)
        self.assertEqual(r.l, [3, 1, 2, 1])
        self.assertEqual(sorted(r.s), ["blue", "green", "red"])
        self.assertEqual(dict(r.m), {"one": 1, "two": 2, "three": 3})
        self.assertEqual(r.nested_list, [[1, 2], [], [3]])
        self.assertEqual(r.addresses["work"].zip, None)
        self.assertEqual(r.addresses["home"].street, "Main St 1")
        self.assertEqual(sorted(r.frozen_set), [-2**63, 0, 2**63 - 1])
        self.assertEqual(dict(r.deep), {1: ["a", "b"], 2: []})
        self.assertEqual(r.t, (7, "seven"))
        self.assertEqual(r.nested_tuple[2].zip, 99999)
        self.assertEqual(r.owner.home.street, "Loop 8")
        self.assertEqual(r.owner.phones[1], "+44 20 7946 0000")
        self.assertEqual(r.mu[uuid.UUID("123e4567-e89b-12d3-a456-426614174000")], 0.5)
        empty = self.row("collections", 2)
        self.assertEqual((empty.l, empty.s, empty.m, empty.home), (None, None, None, None))
        self.assertEqual(empty.t, (None, None))
        self.assertEqual(empty.owner.name, "😀")

    def test_static_counter_and_clustering_order(self):
        rows = list(self.s.execute("SELECT ck, shared, v FROM static_rows WHERE pk = 1"))
        self.assertEqual([(r.ck, r.shared) for r in rows], [(i, "first partition") for i in (1, 2, 3)])
        only = list(self.s.execute("SELECT ck, shared FROM static_rows WHERE pk = 2"))
        self.assertEqual([(r.ck, r.shared) for r in only], [(None, "static only")])
        counters = {r.name: r for r in self.s.execute("SELECT * FROM counters")}
        self.assertEqual((counters["page-a"].hits, counters["page-max"].hits, counters["page-negative"].hits),
                         (10, 2**63 - 1, -5))
        ev = list(self.s.execute("SELECT ts, seq FROM events WHERE tenant = 'acme' AND day = '2024-05-01'"))
        self.assertEqual([(r.ts.hour, r.seq) for r in ev], [(9, 1), (8, 1), (8, 2)])  # ts DESC, seq ASC

    def test_indexes_view_and_quoted_names(self):
        by_tag = list(self.s.execute("SELECT id FROM collections WHERE s CONTAINS 'green'"))
        self.assertEqual([r.id for r in by_tag], [1])
        logins = list(self.s.execute("SELECT tenant FROM events WHERE payload = 'login'"))
        self.assertEqual(len(logins), 3)
        view = list(self.s.execute("SELECT tenant, seq FROM events_by_payload WHERE payload = 'view'"))
        self.assertEqual([(r.tenant, r.seq) for r in view], [("acme", 2)])
        mixed = self.s.execute('SELECT "camelValue", "with space" FROM "MixedCase" WHERE "Id" = 1').one()
        self.assertEqual((mixed.camelValue, mixed[1]), ("Camel", "spaced"))

    def test_paging_reaches_every_row(self):
        from cassandra.query import SimpleStatement
        for table in ("items", "wide"):
            with self.subTest(table=table):
                stmt = SimpleStatement(f"SELECT * FROM quarn_paging.{table}", fetch_size=997)
                result = self.s.execute(stmt)
                pages, seen = 0, set()
                while True:
                    pages += 1
                    seen.update(r[1] if table == "wide" else r[0] for r in result.current_rows)
                    if not result.has_more_pages:
                        break
                    result.fetch_next_page()
                self.assertEqual(seen, set(range(20000)))
                self.assertEqual(pages, 21)

    def test_demo_shop(self):
        orders = list(self.s.execute("SELECT order_id, items, total, ship_to FROM quarn_demo.orders "
                                     "WHERE customer_id = 1"))
        self.assertEqual([o.order_id for o in orders], [1007, 1001])  # newest first
        first = orders[1]
        self.assertEqual(sum(i.quantity * i.unit_price for i in first.items), first.total)
        self.assertEqual(first.ship_to.city, "London")
        self.assertEqual(self.s.execute("SELECT count(*) FROM quarn_demo.customers").one()[0], 5)
        mug = self.s.execute("SELECT attributes FROM quarn_demo.products WHERE sku = 'MUG-01'").one()
        self.assertEqual(mug.attributes["volume"], "350 ml")


if __name__ == "__main__":
    nodetest.main()
