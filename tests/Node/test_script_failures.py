"""The node script on the failures a new machine meets, without starting a
node: no Java, a port that something else holds, a variant name or a
variable that is wrong.  Each start stops with a message that names what is
wrong and how to mend it, and leaves nothing behind: no run folder, no
temporary folder, no process.  And the wait that ends a start of several
nodes: it returns only once every node knows every other one with its data
centre and its place in the ring and accepts a keyspace naming every data
centre, and gives up with a message saying what is missing."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "cassandra")
sys.path.insert(0, os.path.join(ROOT, "scripts", "cassandra.d"))
import ports  # noqa: E402

try:
    import cassandra  # noqa: F401
    HAVE_DRIVER = os.path.realpath(sys.executable) == os.path.realpath("/usr/bin/python3")
except ImportError:
    HAVE_DRIVER = False


class Folders(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="script-failures-", dir=os.environ.get("QUARN_TEST_WORK_DIR") or None)
        self.root = os.path.join(self.top, "nodes")
        self.tmp = os.path.join(self.top, "tmp")
        os.makedirs(self.root)
        os.makedirs(self.tmp)

    def tearDown(self):
        shutil.rmtree(self.top, ignore_errors=True)

    def env(self, **more):
        e = {k: v for k, v in os.environ.items()
             if not k.startswith("QUARN_CASSANDRA_") and k not in ("LD_PRELOAD", "QUARN_BUILD")}
        e.update(QUARN_CASSANDRA_ROOT=self.root, TMPDIR=self.tmp)
        e.update(more)
        return e

    def assert_nothing_left(self):
        self.assertEqual(os.listdir(self.root), [], "the start left files in its run folders' folder")
        self.assertEqual(os.listdir(self.tmp), [], "the start left a temporary folder")
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if self.root.encode() in f.read():
                        found.append(pid)
            except OSError:
                pass
        self.assertEqual(found, [], "processes of the start still run")


@unittest.skipUnless(HAVE_DRIVER, "Debian's python3 with python3-cassandra is not here")
class FailedStart(Folders):
    def setUp(self):
        super().setUp()
        self.offset = ports.claim_offset(int(os.environ.get("QUARN_SCRIPT_FAILURES_PORT_OFFSET", "610")))
        if self.offset is None:
            self.skipTest("no free ports for the cases")

    def start(self, *args, **env):
        r = subprocess.run([SCRIPT, "start", *args], env=self.env(**{"QUARN_CASSANDRA_PORT_OFFSET": str(self.offset), **env}),
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        return r.stderr

    def test_start_stops_with_a_message(self):
        no_java = os.path.join(self.top, "no-java")
        os.makedirs(no_java)
        fake_java = os.path.join(self.top, "java-11")
        os.makedirs(os.path.join(fake_java, "bin"))
        with open(os.path.join(fake_java, "bin", "java"), "w", encoding="ascii") as f:
            f.write('#!/bin/sh\necho \'openjdk version "11.0.2"\' >&2\n')
        os.chmod(os.path.join(fake_java, "bin", "java"), 0o755)
        cases = [
            ("no Java where it is said to be", (), {"QUARN_CASSANDRA_JAVA_HOME": no_java},
             [f"QUARN_CASSANDRA_JAVA_HOME is {no_java}, which holds no bin/java"]),
            ("a Java that is not 17", (), {"QUARN_CASSANDRA_JAVA_HOME": fake_java},
             ["whose Java is 11, not 17"]),
            ("an unknown variant among several", ("--variant", "plain,no-such"), {},
             ["unknown variant 'no-such'"]),
            ("a port offset that is not a number", (), {"QUARN_CASSANDRA_PORT_OFFSET": "4O0"},
             ["QUARN_CASSANDRA_PORT_OFFSET is '4O0', not a number"]),
        ]
        for what, args, env, words in cases:
            with self.subTest(what):
                err = self.start(*args, **env)
                for w in words:
                    self.assertIn(w, err)
                self.assert_nothing_left()

    def test_taken_port(self):
        # each of the node's ports, held by a listener of the test's
        for name, port in zip(("native", "storage", "JMX"), (base + self.offset for base in ports.BASES)):
            with self.subTest(name), socket.socket() as holder:
                holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                holder.bind(("127.0.0.1", port))
                holder.listen()
                err = self.start()
                self.assertIn(f"127.0.0.1:{port} taken", err)
                self.assertIn("QUARN_CASSANDRA_PORT_OFFSET", err)
                self.assert_nothing_left()


class ClusterWait(Folders):
    """The functions of the script, sourced, for a cluster of three nodes
    on 127.0.0.1-3 (dc1: nodes 1 and 2; dc2: node 3)."""

    def bash(self, code, rows=()):
        prelude = f"source '{SCRIPT}'; NODE_COUNT=3 ADDRESS=127.0.0.1 PORT=9999 VARIANT_OF_DIR=multi DIR='{self.root}'\n"
        return subprocess.run(["bash", "-c", prelude + code], input="".join(line + "\n" for line in rows),
                              env=self.env(), capture_output=True, text=True, timeout=60)

    def gaps(self, node, rows):
        r = self.bash(f"topology_gaps {node}", rows)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.splitlines()

    def test_what_a_node_lacks(self):
        tokens = "SortedSet(['-3074457345618258603'])"
        two = f"127.0.0.2 | dc1 | {tokens}"
        three = f"127.0.0.3 | dc2 | {tokens}"
        cases = [
            ("every peer known", 1, [two, three], []),
            ("as seen from node 2", 2, [f"127.0.0.1 | dc1 | {tokens}", three], []),
            ("no peers yet", 1, [], ["127.0.0.2 is not among its peers", "127.0.0.3 is not among its peers"]),
            ("a peer without its data centre", 1, [two, f"127.0.0.3 | null | {tokens}"],
             ["127.0.0.3 is not known to be in dc2"]),
            ("a peer in another data centre", 1, [two, f"127.0.0.3 | dc1 | {tokens}"],
             ["127.0.0.3 is not known to be in dc2"]),
            ("a peer not in the ring yet", 1, [two, "127.0.0.3 | dc2 | null"],
             ["127.0.0.3 has no tokens in its ring yet"]),
            ("a peer whose address begins as another's", 1, [two, f"127.0.0.33 | dc2 | {tokens}"],
             ["127.0.0.3 is not among its peers"]),
        ]
        for what, node, rows, lacks in cases:
            with self.subTest(what):
                self.assertEqual(self.gaps(node, rows), lacks)

    def test_wait_gives_up_with_what_is_missing(self):
        # a client that answers as a node that has the dc2 node's row but
        # not its data centre
        fake = os.path.join(self.top, "fake-python")
        with open(fake, "w", encoding="ascii") as f:
            f.write("#!/bin/sh\necho \"127.0.0.2 | dc1 | SortedSet(['1'])\"\necho '127.0.0.3 | null | null'\n")
        os.chmod(fake, 0o755)
        r = self.bash(f"PY='{fake}' TIMEOUT=1 wait_gossip")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("gave up after 1s: node 1 (127.0.0.1:9999) does not know the whole cluster yet: "
                      "127.0.0.3 is not known to be in dc2", r.stderr)
        # once it knows them all, the wait returns at once
        with open(fake, "w", encoding="ascii") as f:
            f.write("#!/bin/sh\nfor n in 1 2 3; do echo \"127.0.0.$n | dc$((n / 3 + 1)) | SortedSet(['$n'])\"; done\n")
        r = self.bash(f"PY='{fake}' TIMEOUT=1 wait_gossip")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

    def test_wait_until_every_node_takes_a_keyspace_naming_each_data_centre(self):
        # a node that knows its peers but still refuses dc2, as a loaded one does
        fake = os.path.join(self.top, "fake-python")
        with open(fake, "w", encoding="ascii") as f:
            f.write("#!/bin/sh\necho 'cql: Unrecognized strategy option {dc2} passed to NetworkTopologyStrategy' >&2\n"
                    "exit 1\n")
        os.chmod(fake, 0o755)
        r = self.bash(f"PY='{fake}' TIMEOUT=1 wait_replication")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("gave up after 1s: node 1 (127.0.0.1:9999) does not accept a keyspace naming dc1 dc2 yet: "
                      "cql: Unrecognized strategy option {dc2}", r.stderr)
        # one that accepts at the second try, each node asked through its own address
        calls = os.path.join(self.top, "calls")
        with open(fake, "w", encoding="ascii") as f:
            f.write(f"#!/bin/sh\necho \"$*\" >>'{calls}'\n"
                    f"[ $(wc -l <'{calls}') -gt 1 ] || exit 1\n")
        r = self.bash(f"PY='{fake}' TIMEOUT=30 wait_replication")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        with open(calls, encoding="ascii") as f:
            lines = f.read().splitlines()
        self.assertEqual([line.split()[2] for line in lines], ["127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.3"])
        for line in lines:
            self.assertIn("'class': 'NetworkTopologyStrategy', 'dc1': 1, 'dc2': 1}", line)
            self.assertRegex(line, r"-e DROP KEYSPACE IF EXISTS (quarn_start_check_\d).* -e DROP KEYSPACE \1$")


class OtherScripts(Folders):
    def test_node_odbc_needs_a_folder(self):
        r = subprocess.run([os.path.join(ROOT, "scripts", "node-odbc"), ""], env=self.env(), capture_output=True,
                           text=True, cwd=self.top, timeout=60)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("usage: scripts/node-odbc FOLDER", r.stderr)
        self.assert_nothing_left()


if __name__ == "__main__":
    unittest.main(verbosity=2)
