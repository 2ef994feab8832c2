#!/usr/bin/python3
"""The equality join with grouping end to end, through pyodbc and the driver:

  SELECT d.region, COUNT(*), SUM(f.x) FROM facts f JOIN dims d
      ON f.gkey = d.gkey GROUP BY d.region

over QUARN_BENCH_FACTS facts (default 100000,500000; a comma list) and 1,000
dims, against the CQL read of the rows it needs (the facts' gkey and x and
the dims' gkey and region, in CQL mode through the same driver).  Wall time
and client CPU per fact row, the median of QUARN_BENCH_ROUNDS rounds (3).
Every driver library given on the command line runs in the same process, one
after the other in each round, so that two builds compare in one run:

  eval "$(scripts/cassandra env)"
  bench/SQLEngineJoin/join_group_pyodbc.py build/lib/libquarncassodbc.so [other.so]

The tables (keyspace quarn_bench_join) are made with Debian's
python3-cassandra when missing; the answers are checked against the sums
computed here.
"""
import os
import statistics
import sys
import time

import pyodbc

HOST = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
PORT = int(os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042"))
KEYSPACE = "quarn_bench_join"
DIMS = 1000
REGIONS = 25
JOIN = ("SELECT d.region, COUNT(*), SUM(f.x) FROM {ks}.facts_{n} f JOIN {ks}.dims d "
        "ON f.gkey = d.gkey GROUP BY d.region")
READS = ("SELECT gkey, x FROM {ks}.facts_{n}", "SELECT gkey, region FROM {ks}.dims")


def fact(i):
    return (i, (i * 7919) % DIMS, i % 1000)


def region(gkey):
    return "region-%02d" % (gkey % REGIONS)


def expected(facts):
    sums = {}
    for i in range(facts):
        _, gkey, x = fact(i)
        count, total = sums.get(region(gkey), (0, 0))
        sums[region(gkey)] = (count + 1, total + x)
    return sums


def ensure_tables(sizes):
    from cassandra.cluster import Cluster
    from cassandra.concurrent import execute_concurrent_with_args

    session = Cluster([HOST], port=PORT).connect()
    session.execute(f"CREATE KEYSPACE IF NOT EXISTS {KEYSPACE} WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    session.execute(f"CREATE TABLE IF NOT EXISTS {KEYSPACE}.dims (gkey int PRIMARY KEY, region text)")
    if session.execute(f"SELECT COUNT(*) FROM {KEYSPACE}.dims").one()[0] != DIMS:
        execute_concurrent_with_args(session, session.prepare(f"INSERT INTO {KEYSPACE}.dims (gkey, region) VALUES (?, ?)"),
                                     [(g, region(g)) for g in range(DIMS)], concurrency=64, raise_on_first_error=True)
    for n in sizes:
        table = f"{KEYSPACE}.facts_{n}"
        session.execute(f"CREATE TABLE IF NOT EXISTS {table} (id int PRIMARY KEY, gkey int, x bigint)")
        if session.execute(f"SELECT COUNT(*) FROM {table}", timeout=300).one()[0] == n:
            continue
        insert = session.prepare(f"INSERT INTO {table} (id, gkey, x) VALUES (?, ?, ?)")
        for start in range(0, n, 50000):
            execute_concurrent_with_args(session, insert, [fact(i) for i in range(start, min(n, start + 50000))],
                                         concurrency=128, raise_on_first_error=True)
    session.cluster.shutdown()


def measure(run):
    cpu, wall = time.process_time(), time.perf_counter()
    result = run()
    return time.process_time() - cpu, time.perf_counter() - wall, result


def connect(library, mode):
    return pyodbc.connect(f"DRIVER={library};AuthMech=0;Host={HOST};Port={PORT};QueryMode={mode}", autocommit=True)


def reader(connection, statements):
    def run():
        rows = 0
        for statement in statements:
            cursor = connection.cursor()
            cursor.execute(statement)
            while True:
                batch = cursor.fetchmany(1000)
                if not batch:
                    break
                rows += len(batch)
            cursor.close()
        return rows
    return run


def joiner(connection, statement):
    def run():
        cursor = connection.cursor()
        cursor.execute(statement)
        rows = {r[0]: (int(r[1]), int(r[2])) for r in cursor.fetchall()}
        cursor.close()
        return rows
    return run


def main():
    libraries = sys.argv[1:] or ["build/lib/libquarncassodbc.so"]
    sizes = [int(s) for s in os.environ.get("QUARN_BENCH_FACTS", "100000,500000").split(",")]
    rounds = int(os.environ.get("QUARN_BENCH_ROUNDS", "3"))
    ensure_tables(sizes)
    for n in sizes:
        want = expected(n)
        runs = {}
        for library in libraries:
            cql, sql = connect(library, 1), connect(library, 0)
            runs[(library, "CQL read")] = (reader(cql, [s.format(ks=KEYSPACE, n=n) for s in READS]), n + DIMS)
            runs[(library, "join")] = (joiner(sql, JOIN.format(ks=KEYSPACE, n=n)), want)
        figures = {key: [] for key in runs}
        for _ in range(rounds):
            for key, (run, answer) in runs.items():
                cpu, wall, result = measure(run)
                if result != answer:
                    raise SystemExit(f"{key}: wrong answer at {n} facts")
                figures[key].append((cpu, wall))
        print(f"{n} facts x {DIMS} dims, median of {rounds}:")
        for library in libraries:
            read = [statistics.median(f[i] for f in figures[(library, "CQL read")]) for i in (0, 1)]
            join = [statistics.median(f[i] for f in figures[(library, "join")]) for i in (0, 1)]
            print(f"  {library}")
            print(f"    CQL read {read[1]:7.2f} s wall {1e6 * read[0] / n:6.2f} us CPU per fact row")
            print(f"    join     {join[1]:7.2f} s wall {1e6 * join[0] / n:6.2f} us CPU per fact row"
                  f"   {join[1] / read[1]:5.2f}x the read")


if __name__ == "__main__":
    main()
