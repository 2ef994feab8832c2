"""What every test that freezes a node (SIGSTOP) shares.

Before the freeze, the process to be frozen must be the one that listens on
the address and port the test's connections reach: a node of another run,
or of another user, on that port would go on answering, and the test would
take its answers for a fault of the driver.  After it, every thread of the
process must have stopped: the signal is taken by each thread as it next
runs, and on a loaded machine a node still running out its time slice
answers what the test sends at once.  Both are said plainly, with the pids,
when they do not hold."""
import os
import signal
import socket
import time

# The most a test waits for a process's threads to stop.
STOP_WAIT = 60


class NotTheNode(RuntimeError):
    """The process a test would freeze is not the node it reaches."""


def _listening_inodes(port, address):
    """The inodes of the sockets listening on the TCP port at the address
    (IPv4, or a wildcard of either family that takes it)."""
    wanted = socket.inet_aton(address)[::-1].hex().upper() if address else None
    inodes = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table, encoding="ascii") as f:
                lines = f.read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            local, state, inode = fields[1], fields[3], fields[9]
            host, _, local_port = local.rpartition(":")
            if state != "0A" or int(local_port, 16) != port:
                continue
            if wanted is None or host == wanted or set(host) == {"0"} or host.endswith(wanted):
                inodes.add(inode)
    return inodes


def socket_inodes(pid="self"):
    """The inodes of the process's open sockets (this process's without a
    pid)."""
    inodes = set()
    try:
        names = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return inodes
    for name in names:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{name}")
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    return inodes


def listeners(port, address=None):
    """The pids of this user's processes that listen on the port (at the
    address when given); for the message when the node is not among them."""
    inodes = _listening_inodes(port, address)
    found = []
    for name in os.listdir("/proc"):
        if name.isdigit() and socket_inodes(int(name)) & inodes:
            found.append(int(name))
    return found


def check_reaches(pid, port, address="127.0.0.1", what="the node"):
    """Raises NotTheNode unless the process listens on address:port, where
    the test's connections go."""
    inodes = _listening_inodes(port, address)
    if inodes and socket_inodes(pid) & inodes:
        return
    others = listeners(port, address)
    raise NotTheNode(f"{what} to be frozen, pid {pid}, does not listen on {address}:{port}, where the test's "
                     f"connections go; {'pid ' + ', '.join(map(str, others)) + ' does' if others else 'no process of this user does'}: "
                     "the test would freeze one process and take another's answers for the driver's")


def stopped(pid):
    """Every thread of the process stopped (or the process gone)."""
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return True
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/stat", encoding="ascii", errors="replace") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            continue
        if state not in ("T", "t", "Z", "X"):
            return False
    return True


def freeze(nodes):
    """Stops each node, given as (pid, port, address), once each is seen to
    listen where the test's connections go, and returns when every thread
    of each has stopped."""
    nodes = list(nodes)
    for pid, port, address in nodes:
        check_reaches(pid, port, address)
    for pid, _, _ in nodes:
        os.kill(pid, signal.SIGSTOP)
    until = time.monotonic() + STOP_WAIT
    while not all(stopped(pid) for pid, _, _ in nodes):
        if time.monotonic() > until:
            raise RuntimeError(f"the nodes {[pid for pid, _, _ in nodes]} did not stop within {STOP_WAIT} s of SIGSTOP")
        time.sleep(0.005)


def send(number, nodes):
    """SIGSTOP through freeze, any other signal as it is."""
    if number == signal.SIGSTOP:
        freeze(nodes)
        return
    for pid, _, _ in nodes:
        os.kill(pid, number)
