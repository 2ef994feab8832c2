#!/usr/bin/python3
# scripts/cassandra itself, on a node of its own (own run folder and ports,
# so the nodes of the test run are not touched): start, start again, cql with
# a file, stop leaves no process, and a start that cannot bind fails with the
# node's log and leaves nothing running.
import os
import shutil
import socket
import subprocess
import tempfile
import unittest

import nodetest
import ports  # noqa: E402  (scripts/cassandra.d, on the path through nodetest)

SCRIPT = os.path.join(nodetest.ROOT, "scripts", "cassandra")


# The node's ports are the plain node's moved by the first free offset from
# this one (scripts/cassandra.d/ports.py claims it against other runs on this
# host): below the ephemeral range, where the client connections of the tests
# running beside this one take theirs, and apart from the offsets of the
# faults test's node.
FIRST_PORT_OFFSET = int(os.environ.get("QUARN_LIFECYCLE_PORT_OFFSET", "910"))


def free_ports():
    offset = ports.claim_offset(FIRST_PORT_OFFSET)
    if offset is None:
        raise RuntimeError(f"no free ports for the test's node from offset {FIRST_PORT_OFFSET}")
    return [base + offset for base in ports.BASES]


def processes_under(folder):
    """Pids whose command line names the folder."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if folder.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


class Lifecycle(unittest.TestCase):
    def setUp(self):
        base = os.environ.get("QUARN_TEST_WORK_DIR") or None
        self.root = tempfile.mkdtemp(prefix="node-lifecycle-", dir=base)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("QUARN_CASSANDRA_") and k != "QUARN_BUILD"}
        native, storage, jmx = free_ports()
        self.env.update(QUARN_CASSANDRA_ROOT=self.root, QUARN_CASSANDRA_PORT=str(native),
                        QUARN_CASSANDRA_STORAGE_PORT=str(storage), QUARN_CASSANDRA_JMX_PORT=str(jmx))

    def tearDown(self):
        self.run_script("stop")
        self.assertEqual(processes_under(self.root), [])
        shutil.rmtree(self.root, ignore_errors=True)

    def run_script(self, *args):
        return subprocess.run([SCRIPT, *args], env=self.env, capture_output=True, text=True, timeout=300)

    def pid(self):
        with open(os.path.join(self.root, "cassandra", "node1", "cassandra.pid")) as f:
            return int(f.read().split()[0])

    def test_start_cql_stop(self):
        r = self.run_script("start")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        pid = self.pid()
        again = self.run_script("start")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertIn("already running", again.stdout)
        self.assertEqual(self.pid(), pid)
        self.assertEqual(self.run_script("status").returncode, 0)

        # statements split at semicolons outside strings, comments and batches
        script = os.path.join(self.root, "probe.cql")
        with open(script, "w", encoding="utf-8") as f:
            f.write("CREATE KEYSPACE probe WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1};\n"
                    "CREATE TABLE probe.t (k int PRIMARY KEY, v text); -- a comment; with a semicolon\n"
                    "/* block; comment */ INSERT INTO probe.t (k, v) VALUES (1, 'a;b''c');\n"
                    "BEGIN BATCH INSERT INTO probe.t (k, v) VALUES (2, 'x'); "
                    "INSERT INTO probe.t (k, v) VALUES (3, 'y'); APPLY BATCH;\n"
                    "SELECT k, v FROM probe.t WHERE k IN (1, 2, 3)\n")
        r = self.run_script("cql", script)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.splitlines(), ["1 | a;b'c", "2 | x", "3 | y"])
        bad = self.run_script("cql", "-e", "SELECT nothing FROM probe.missing")
        self.assertNotEqual(bad.returncode, 0)
        self.assertIn("missing", bad.stderr)

        r = self.run_script("stop")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.exists(f"/proc/{pid}"))
        self.assertEqual(processes_under(self.root), [])
        self.assertNotEqual(self.run_script("status").returncode, 0)
        self.assertEqual(self.run_script("stop").returncode, 0)  # nothing to stop is no error

    def test_start_that_cannot_bind_fails_and_cleans_up(self):
        with socket.socket() as taken:
            taken.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            self.env["QUARN_CASSANDRA_STORAGE_PORT"] = str(port)
            self.env["QUARN_CASSANDRA_TIMEOUT"] = "120"
            r = self.run_script("start")
        # refused before any node starts (tests/Node/test_script_failures.py
        # holds the other ports and failures)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn(f"127.0.0.1:{port} taken", r.stderr)
        self.assertEqual(processes_under(self.root), [])


if __name__ == "__main__":
    nodetest.main()
