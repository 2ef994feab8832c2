"""Load in CQL mode through pyodbc: eight threads, each with a connection of
its own, read the paging fixture at the same time (20,000 rows of many
partitions and 20,000 of one), page by page; every thread gets every row
exactly once."""
import sys
import threading

import pyodbc

THREADS = 8
ROWS = 20000
QUERIES = {
    "SELECT id FROM quarn_paging.items": set(range(ROWS)),
    "SELECT ck FROM quarn_paging.wide WHERE pk = 0": set(range(ROWS)),
}


def reader(number, failures):
    try:
        # small pages: many page requests per thread run side by side
        connection = pyodbc.connect("DSN=QuarnCassDSN;QueryMode=1;RowsPerPage=500", autocommit=True)
        cursor = connection.cursor()
        for query, expected in QUERIES.items():
            cursor.execute(query)
            got = [r[0] for r in cursor.fetchall()]
            if len(got) != len(expected) or set(got) != expected:
                failures.append(f"thread {number}, {query}: {len(got)} rows, {len(set(got))} distinct")
        connection.close()
    except pyodbc.Error as error:
        failures.append(f"thread {number}: {error.args}")


def main():
    failures = []
    threads = [threading.Thread(target=reader, args=(n, failures)) for n in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
