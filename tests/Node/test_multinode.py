#!/usr/bin/python3
# The 3-node variant: each node answers on its own address, sees the other
# two, and the data centres are dc1 (nodes 1 and 2) and dc2 (node 3); a
# keyspace replicated to both data centres is readable in each.
import unittest

import nodetest

HOSTS, PORT = nodetest.need("QUARN_TEST_MULTI_HOSTS", "QUARN_TEST_MULTI_PORT")
HOSTS = HOSTS.split(",")
DCS = ["dc1", "dc1", "dc2"]


class ThreeNodes(unittest.TestCase):
    def test_topology(self):
        self.assertEqual(len(HOSTS), 3)
        tokens = set()
        for host, dc in zip(HOSTS, DCS):
            with self.subTest(host=host):
                cluster, s = nodetest.session(host, PORT)
                try:
                    local = s.execute("SELECT broadcast_address, data_center, tokens FROM system.local").one()
                    self.assertEqual((local.broadcast_address, local.data_center), (host, dc))
                    tokens |= set(local.tokens)
                    peers = {r.peer: r.data_center for r in
                             s.execute("SELECT peer, data_center FROM system.peers_v2")}
                    self.assertEqual(peers, {h: d for h, d in zip(HOSTS, DCS) if h != host})
                finally:
                    cluster.shutdown()
        self.assertEqual(len(tokens), 3)

    def test_replication_across_data_centres(self):
        from cassandra import ConsistencyLevel
        from cassandra.query import SimpleStatement
        cluster, s = nodetest.session(HOSTS[0], PORT)
        try:
            s.execute("DROP KEYSPACE IF EXISTS quarn_multinode_probe")
            s.execute("CREATE KEYSPACE quarn_multinode_probe WITH replication = "
                      "{'class': 'NetworkTopologyStrategy', 'dc1': 1, 'dc2': 1}")
            s.execute("CREATE TABLE quarn_multinode_probe.t (k int PRIMARY KEY, v text)")
            insert = SimpleStatement("INSERT INTO quarn_multinode_probe.t (k, v) VALUES (%s, %s)",
                                     consistency_level=ConsistencyLevel.ALL)
            for k in range(20):
                s.execute(insert, (k, f"v{k}"))
        finally:
            cluster.shutdown()
        # node 3 alone holds dc2's replica of every row
        cluster, s = nodetest.session(HOSTS[2], PORT)
        try:
            read = SimpleStatement("SELECT count(*) FROM quarn_multinode_probe.t",
                                   consistency_level=ConsistencyLevel.LOCAL_ONE)
            self.assertEqual(s.execute(read).one()[0], 20)
            s.execute("DROP KEYSPACE quarn_multinode_probe")
        finally:
            cluster.shutdown()


if __name__ == "__main__":
    nodetest.main()
