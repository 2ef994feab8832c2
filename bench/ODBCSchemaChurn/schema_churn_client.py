#!/usr/bin/python3
# The other client of the schema-churn benchmark: Debian's python3-cassandra
# on its own connection to the node.  It makes its keyspace, answers "ready",
# then for every line it reads makes one schema change (CREATE TABLE and DROP
# TABLE of one table in turn, a table the benchmark's connections never
# name) and answers "done" once the node agrees on the new schema.  With a
# third argument "distinct" each table it makes has a name of its own
# (churn_1, churn_2, ...), dropped again at the next change, as a migration
# or a test suite beside a long-lived application makes them.
import sys

from cassandra.cluster import Cluster

KEYSPACE = "quarn_bench_churn"


def main():
    host, port = sys.argv[1], int(sys.argv[2])
    distinct = len(sys.argv) > 3 and sys.argv[3] == "distinct"
    cluster = Cluster([host], port=port, protocol_version=5, connect_timeout=60, control_connection_timeout=60)
    session = cluster.connect()
    session.default_timeout = 120
    # the tables of an earlier run that ended half-way go with its keyspace
    session.execute("DROP KEYSPACE IF EXISTS %s" % KEYSPACE)
    session.execute("CREATE KEYSPACE %s WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}" % KEYSPACE)
    print("ready", flush=True)
    made = False
    number = 0
    for _ in sys.stdin:
        name = "churn_%d" % number if distinct else "churn"
        if made:
            session.execute("DROP TABLE %s.%s" % (KEYSPACE, name))
            number += 1
        else:
            session.execute("CREATE TABLE %s.%s (k int PRIMARY KEY, v text)" % (KEYSPACE, name))
        made = not made
        print("done", flush=True)
    session.execute("DROP KEYSPACE IF EXISTS %s" % KEYSPACE)
    cluster.shutdown()


if __name__ == "__main__":
    main()
