#!/usr/bin/python3
# The other client of the schema-churn benchmark: Debian's python3-cassandra
# on its own connection to the node.  It makes its keyspace, answers "ready",
# then for every line it reads makes one schema change (CREATE TABLE and DROP
# TABLE of one table in turn, a table the benchmark's connections never
# name) and answers "done" once the node agrees on the new schema.
import sys

from cassandra.cluster import Cluster

KEYSPACE = "quarn_bench_churn"


def main():
    host, port = sys.argv[1], int(sys.argv[2])
    cluster = Cluster([host], port=port, protocol_version=5, connect_timeout=60, control_connection_timeout=60)
    session = cluster.connect()
    session.default_timeout = 120
    session.execute("CREATE KEYSPACE IF NOT EXISTS %s WITH replication = "
                    "{'class': 'SimpleStrategy', 'replication_factor': 1}" % KEYSPACE)
    session.execute("DROP TABLE IF EXISTS %s.churn" % KEYSPACE)
    print("ready", flush=True)
    made = False
    for _ in sys.stdin:
        if made:
            session.execute("DROP TABLE %s.churn" % KEYSPACE)
        else:
            session.execute("CREATE TABLE %s.churn (k int PRIMARY KEY, v text)" % KEYSPACE)
        made = not made
        print("done", flush=True)
    session.execute("DROP KEYSPACE IF EXISTS %s" % KEYSPACE)
    cluster.shutdown()


if __name__ == "__main__":
    main()
