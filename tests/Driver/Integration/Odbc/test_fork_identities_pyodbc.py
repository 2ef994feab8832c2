"""Children forked beside their parent's prepares draw identities of their
own, through pyodbc in SQL mode with the log on.  The parent prepares
before the forks (so that what it drew is there to inherit), then two of
its threads prepare on while eight children fork one after another; each
child connects on its own (with the log in the test's folder) and
prepares INSERTs of its own.  Every text names its process in a column
(c0 the parent's, c1 to c8 the children's), so the node's kept statements
(system.prepared_statements) show which process sent each tag: no tag's
process part is sent by two processes, and no tag with two texts.  And each child wrote a connection
log of its own, named apart from its parent's and its siblings' files
(a child given its parent's name finds the file locked, and logs nothing).

Argument: the log folder, below the build tree (made afresh)."""
import os
import re
import shutil
import sys
import threading
import time

import pyodbc

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sql_modes import connection_string, run_with_cql_keyspace  # noqa: E402

KEYSPACE = "quarn_fork_identities"
CHILDREN = 8
CHILD_SECONDS = 120
PREPARES = 3
TAG = re.compile(r"/\* (q[0-9a-f]{16})\.(\d+)\.\d{3} \*/")


EXTRA = 20
COLUMNS = ", ".join(["k int PRIMARY KEY"] + [f"c{i} int" for i in range(CHILDREN + 1)]
                    + [f"p{j} int" for j in range(EXTRA)])


def prepare(cursor, process, n):
    """An INSERT of process (0 the parent, i the i-th child), its n-th."""
    cursor.execute(f"INSERT INTO {KEYSPACE}.t (k, c{process}, p{n % EXTRA}) VALUES (?, ?, ?)",
                                n, process, n)


def child(number, folder):
    try:
        connection = pyodbc.connect(connection_string(0) + f";LogLevel=4;LogPath={folder}", autocommit=True)
        cursor = connection.cursor()
        for n in range(PREPARES):
            prepare(cursor, number, n)
        connection.close()
        return 0
    except pyodbc.Error as error:
        print(f"child {number}: {error}", file=sys.stderr)
        return 3


def wait_bounded(pid, number, failures):
    deadline = time.monotonic() + CHILD_SECONDS
    while time.monotonic() < deadline:
        ended, status = os.waitpid(pid, os.WNOHANG)
        if ended == pid:
            if status != 0:
                failures.append(f"child {number} (pid {pid}) ended with status {status}")
            return
        time.sleep(0.01)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    failures.append(f"child {number} (pid {pid}) hung: still running after {CHILD_SECONDS} s")


def body(folder):
    def run(session, failures):
        parent = pyodbc.connect(connection_string(0) + f";LogLevel=4;LogPath={folder}", autocommit=True)
        prepare(parent.cursor(), 0, 0)
        stop = threading.Event()
        counts = [0, 0]

        def beside(index):
            # Connected, and one cursor kept for the thread's life, before
            # the first fork: each new text is still prepared on it, but the
            # thread allocates and frees no handle while the children fork,
            # so no child inherits unixODBC's lock of its handle lists (or
            # libodbcinst's of a connect's reads) held, which the driver
            # cannot free.
            connection = pyodbc.connect(connection_string(0), autocommit=True)
            cursor = connection.cursor()
            ready[index].set()
            while not stop.is_set():
                counts[index] += 1
                prepare(cursor, 0, index * 10 + counts[index] % 10)
            cursor.close()
            connection.close()

        ready = [threading.Event() for _ in range(2)]
        threads = [threading.Thread(target=beside, args=(i,)) for i in range(2)]
        for thread in threads:
            thread.start()
        for event in ready:
            event.wait()
        children = {}
        for number in range(1, CHILDREN + 1):
            sys.stdout.flush()
            pid = os.fork()
            if pid == 0:
                os._exit(child(number, folder))
            children[number] = pid
            wait_bounded(pid, number, failures)
        stop.set()
        for thread in threads:
            thread.join()
        parent.close()

        senders = {}
        texts = {}
        for row in session.execute("SELECT query_string FROM system.prepared_statements"):
            query = row.query_string
            found = TAG.search(query)
            if KEYSPACE not in query or not found:
                continue
            process = int(re.search(r'"c(\d+)"', query).group(1))
            senders.setdefault(found.group(1), set()).add(process)
            texts.setdefault(f"{found.group(1)}.{found.group(2)}", set()).add(TAG.sub("", query).strip())
        for part, processes in senders.items():
            if len(processes) > 1:
                failures.append(f"the tag part {part} was sent by the processes {sorted(processes)}")
        for tag, bodies in texts.items():
            if len(bodies) > 1:
                failures.append(f"the tag {tag} was sent with {len(bodies)} texts: {sorted(bodies)}")
        seen = set().union(*senders.values()) if senders else set()
        if seen != set(range(CHILDREN + 1)):
            failures.append(f"the node keeps tagged statements of the processes {sorted(seen)}")

        names = os.listdir(folder)
        for number, pid in children.items():
            own = [n for n in names if f"_connection_{pid}_" in n and os.path.getsize(os.path.join(folder, n)) > 0]
            if not own:
                failures.append(f"child {number} (pid {pid}) wrote no log of its own among {sorted(names)}")
        print(f"{CHILDREN} children beside {sum(counts)} prepares of their parent: {len(senders)} tag parts, "
              f"{len(names)} log files")

    return run


def main():
    folder = sys.argv[1]
    if "/fork-identities" not in folder:
        print(f"refusing the folder {folder}", file=sys.stderr)
        return 2
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return run_with_cql_keyspace(KEYSPACE, {"t": COLUMNS}, body(folder))


if __name__ == "__main__":
    sys.exit(main())
