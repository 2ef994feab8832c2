"""A port offset for a node that a test starts of its own.

The node's three ports (CQL, storage, JMX) are the plain node's moved by the
offset.  Finding them free is not enough when two test runs share a host:
both can probe the same offset before either node has bound it.  So an
offset is also claimed, by a lock on a file named after it in the host's
temporary folder; the lock lasts as long as the process (the kernel drops it
when the process ends, however it ends).  A process that asks again gets
the offset it holds, as long as its ports are free."""
import fcntl
import os
import socket
import tempfile

BASES = (9042, 7000, 7199)
_claimed = {}


def port_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        try:
            probe.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def _claim(offset):
    if offset in _claimed:
        return True
    path = os.path.join(tempfile.gettempdir(), f"quarn-node-offset-{offset}.lock")
    fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o666)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        os.close(fd)
        return False
    _claimed[offset] = fd
    return True


def claim_offset(first, step=20, tries=25):
    """The first offset from `first` (in steps of `step`) whose ports are free
    and that this process holds or could claim; None if there is none."""
    for offset in range(first, first + step * tries, step):
        if all(port_free(base + offset) for base in BASES) and _claim(offset):
            return offset
    return None
