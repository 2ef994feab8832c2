#!/usr/bin/python3
"""CPU per row of a full read of the benchmark table through pyodbc and the
driver, in CQL mode and in SQL mode, against Debian's python3-cassandra
reading the same table with the same page size, all in one process, one
after the other, QUARN_BENCH_ROUNDS times (3 by default); the median of
each.  Run with the tests' private unixODBC configuration, after
odbc_fetch_bench has made the table:
  ODBCSYSINI=build/driver-odbc-tests bench/ODBCFetch/odbc_fetch_pyodbc.py
With QUARN_BENCH_BASELINE_CONNECT set to the connection string of another
build of the driver (DRIVER=<path of its library>;Host=...;Port=...;
AuthMech=0), the same reads run through that build too, side by side.
"""
import os
import statistics
import time

import pyodbc

ROWS = int(os.environ.get("QUARN_BENCH_ROWS", "200000"))
TABLE = f"cass_it.drivercql_{ROWS}"
SELECT = f"SELECT id, c1, c2, c3, c4, c5, c6, c7, c8, c9 FROM {TABLE}"
CONNECT = os.environ.get("QUARN_BENCH_CONNECT", "DSN=QuarnCassDSN")
HOST = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
PORT = int(os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042"))
PAGE = 10000


def measure(read):
    cpu, wall = time.process_time(), time.perf_counter()
    rows = read()
    cpu, wall = time.process_time() - cpu, time.perf_counter() - wall
    if rows != ROWS:
        raise SystemExit(f"read {rows} rows of {ROWS}")
    return 1e6 * cpu / rows, rows / wall


def through_driver(mode, connect=CONNECT):
    connection = pyodbc.connect(f"{connect};QueryMode={mode}", autocommit=True)

    def read():
        cursor = connection.cursor()
        cursor.execute(SELECT)
        rows = 0
        while True:
            batch = cursor.fetchmany(1000)
            if not batch:
                break
            rows += len(batch)
        cursor.close()
        return rows

    return read


def through_python_client():
    from cassandra.cluster import Cluster

    session = Cluster([HOST], port=PORT).connect()

    def read():
        rows = 0
        for _ in session.execute(SELECT, timeout=120):
            rows += 1
        return rows

    session.default_fetch_size = PAGE
    return read


def main():
    rounds = int(os.environ.get("QUARN_BENCH_ROUNDS", "3"))
    readers = {"pyodbc CQL mode": through_driver(1), "pyodbc SQL mode": through_driver(0)}
    baseline = os.environ.get("QUARN_BENCH_BASELINE_CONNECT")
    if baseline:
        readers["baseline CQL mode"] = through_driver(1, baseline)
        readers["baseline SQL mode"] = through_driver(0, baseline)
    try:
        readers["python3-cassandra"] = through_python_client()
    except ImportError:
        print("python3-cassandra is not installed: the driver's figures only")
    figures = {name: [] for name in readers}
    for _ in range(rounds):
        for name, read in readers.items():
            figures[name].append(measure(read))
    for name, runs in figures.items():
        cpu = statistics.median(r[0] for r in runs)
        rate = statistics.median(r[1] for r in runs)
        print(f"{name:20s} {cpu:8.2f} us CPU per row {rate:12.0f} rows/s")


if __name__ == "__main__":
    main()
