"""A full outer join on an OR condition over the spill fixture's two tables
(quarn_spill, 250,000 rows each: far more pairs than any time-out lets it
compare) ends with its query time-out, in SQL mode and SQL with CQL
fallback: HYT00 with the time-out's own words (native error 1026), the
statement (its execution and its fetch) over within the time-out and a wide
margin.  The join has no equality key, so it is a nested-block join; it
reads its inputs in the fetch, under that call's deadline, as the hash join
does, not in the execution first."""
import os
import sys
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spill_common as sc  # noqa: E402

QUERY_TIMEOUT = 3
# Far more than the deadline's own lateness (a look at the cancel flag every
# few thousand rows or pairs), on two busy cores.
SLACK = 3.0
OR_JOIN = "SELECT SUM(x.v), MAX(y.t) FROM a x FULL OUTER JOIN b y ON x.j = y.j OR x.id = y.id"


def main():
    failures = []
    for mode in (0, 2):
        try:
            connection = pyodbc.connect(sc.connection_string(mode, 0) + f";DefaultKeyspace={sc.KEYSPACE}",
                                        autocommit=True, timeout=20)
        except pyodbc.Error as error:
            print(f"SKIP: no driver or node: {error}")
            return sc.SKIP
        cursor = connection.cursor()
        if not cursor.tables(table="b", schema=sc.KEYSPACE).fetchall():
            print(f"SKIP: the spill fixture ({sc.KEYSPACE}) is not loaded")
            return sc.SKIP
        # A cursor takes the connection's time-out when it is made.
        connection.timeout = QUERY_TIMEOUT
        cursor = connection.cursor()
        start = time.monotonic()
        try:
            cursor.execute(OR_JOIN).fetchall()
            outcome = "rows"
        except pyodbc.Error as error:
            outcome = error
        seconds = time.monotonic() - start
        if not (isinstance(outcome, pyodbc.Error) and outcome.args[0] == "HYT00" and "(1026)" in str(outcome)):
            failures.append(f"mode {mode}: the OR join under a {QUERY_TIMEOUT} s time-out ended with {outcome}")
        if seconds > QUERY_TIMEOUT + SLACK:
            failures.append(f"mode {mode}: the OR join under a {QUERY_TIMEOUT} s time-out took {seconds:.2f} s")
        # The connection is still usable.
        connection.timeout = 0
        if [tuple(row) for row in connection.cursor().execute("SELECT COUNT(*) FROM b WHERE id = 7").fetchall()] != [(1,)]:
            failures.append(f"mode {mode}: the connection did not answer after the time-out")
        connection.close()
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{len(failures)} failure(s)" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
