"""Connection settings that must end the connect, or go on without what
they name, before anything reaches a node, through unixODBC:

- a port outside 1 to 65535 or no number ends the connect naming the value,
  and a listener of the test's own at the port the driver would otherwise
  have fallen back to (9042, on a loopback address of its own) sees nothing,
  also with a user name and password given;
- a link or another's writable file planted at the connection log's name in
  a shared log folder is refused: the connect goes on with 01000 (110013),
  and neither the plant nor the file a link points at changes;
- a FIFO, a device or a folder given as a TLS file ends the connect at once
  with a message naming the path, within the login time-out;
- a connection string over 32,767 characters connects whole, narrow or
  wide, and its out connection string comes whole into a buffer that holds
  it, or with 01004 and its whole length into one that does not; a wide one
  with an unpaired surrogate in a value is refused with 22018 naming the
  offset of the character, before anything is sent;
- every consistency level of the settings table connects to one node (the
  driver's own reads of the system tables go at ONE), and its statements go
  at the level set: a read at ANY gets the node's refusal, which says that
  ANY is for writes, and TWO or THREE get the node's Unavailable.

Each connect runs in a child process of its own (libodbc through ctypes:
pyodbc shows no warning of a connect), bounded by a generous time-out so
that a hang fails the test instead of holding it.  Files go below the
folder given as the first argument."""
import ctypes
import json
import os
import shutil
import socket
import stat
import subprocess
import sys
import threading

DRIVER = "Quarn Cassandra ODBC Driver"
SQL_HANDLE_ENV, SQL_HANDLE_DBC = 1, 2
SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3, SQL_ATTR_LOGIN_TIMEOUT = 200, 3, 103
SQL_NTS, SQL_DRIVER_NOPROMPT = -3, 0
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO = 0, 1
SKIP = 77
LOG_NAME = "quarncassandraodbcdriver_connection_0.log"
HANG_BOUND = 120


def records(odbc, handle_type, handle):
    found = []
    for number in range(1, 20):
        state = ctypes.create_string_buffer(6)
        native = ctypes.c_int()
        message = ctypes.create_string_buffer(4096)
        length = ctypes.c_short()
        if odbc.SQLGetDiagRec(handle_type, handle, number, state, ctypes.byref(native), message, 4096,
                              ctypes.byref(length)) not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            break
        found.append([state.value.decode(), native.value, message.value.decode(errors="replace")])
    return found


def child_texts(result_path):
    """Long connection strings in and out, narrow and wide, and unpaired
    surrogates; the listener's address comes from the environment."""
    odbc = ctypes.CDLL("libodbc.so.2")
    env = ctypes.c_void_p()
    odbc.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(env))
    odbc.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, ctypes.c_void_p(SQL_OV_ODBC3), 0)
    node = os.environ["SETTINGS_TEST_NODE"]
    results = []

    def run(label, text, room, wide):
        dbc = ctypes.c_void_p()
        odbc.SQLAllocHandle(SQL_HANDLE_DBC, env, ctypes.byref(dbc))
        odbc.SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, ctypes.c_void_p(10), 0)
        length = ctypes.c_short()
        if wide:
            data = (text + "\0").encode("utf-16-le", errors="surrogatepass")
            out = ctypes.create_string_buffer(room * 2)
            rc = odbc.SQLDriverConnectW(dbc, None, ctypes.c_char_p(data), SQL_NTS, out, room, ctypes.byref(length),
                                        SQL_DRIVER_NOPROMPT)
            got = out.raw.decode("utf-16-le").split("\0")[0]
        else:
            out = ctypes.create_string_buffer(room)
            rc = odbc.SQLDriverConnect(dbc, None, text.encode(), SQL_NTS, out, room, ctypes.byref(length),
                                       SQL_DRIVER_NOPROMPT)
            got = out.value.decode()
        results.append({"label": label, "rc": rc, "length": length.value, "out": len(got),
                        "records": records(odbc, SQL_HANDLE_DBC, dbc)})
        if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            odbc.SQLDisconnect(dbc)
        odbc.SQLFreeHandle(SQL_HANDLE_DBC, dbc)

    base = f"DRIVER={{{DRIVER}}};AuthMech=0;{node};QueryMode=1;ActivityId="
    for wide in (False, True):
        kind = "wide" if wide else "narrow"
        run(f"{kind} 40,000 into none", base + "x" * 40000, 1, wide)
        run(f"{kind} 20,000 into 32,000", base + "x" * 20000, 32000, wide)
        run(f"{kind} 20,000 into 1,000", base + "x" * 20000, 1000, wide)
    listener = os.environ["SETTINGS_TEST_LISTENER"]
    for where, text, lone in (("a password", "AuthMech=1;UID=u;PWD=pa\ud800ss", "\ud800"),
                              ("a keyspace", "AuthMech=0;DefaultKeyspace=ks\udc00", "\udc00"),
                              ("a path", "AuthMech=0;SSLMode=1;SSLTrustedCertsPath=/no/\udbff.pem", "\udbff")):
        full = f"DRIVER={{{DRIVER}}};Host={listener};Port=9042;" + text
        run(f"an unpaired surrogate in {where} at {full.index(lone)}", full, 100, True)
    with open(result_path, "w") as out:
        json.dump(results, out)
    return 0


def check_texts(scratch, node, failures):
    listener = Listener()
    if listener.sock is None:
        failures.append("texts: no loopback address free for the listener")
        return
    result_path = os.path.join(scratch, "texts.json")
    environment = dict(os.environ, SETTINGS_TEST_NODE=node, SETTINGS_TEST_LISTENER=listener.address)
    try:
        subprocess.run([sys.executable, os.path.abspath(__file__), "--texts", result_path], env=environment,
                       capture_output=True, timeout=HANG_BOUND, cwd=scratch)
    except subprocess.TimeoutExpired:
        failures.append("texts: the connects did not end")
        return
    if not os.path.exists(result_path):
        failures.append("texts: the child gave no result")
        return
    with open(result_path) as source:
        results = json.load(source)
    base = len(f"DRIVER={{{DRIVER}}};AuthMech=0;{node};QueryMode=1;ActivityId=")
    for r in results:
        label = r["label"]
        states = [x[0] for x in r["records"]]
        if "40,000" in label:
            good = r["rc"] in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and r["length"] == 32767
        elif "into 32,000" in label:
            good = r["rc"] == SQL_SUCCESS and r["out"] == r["length"] and r["length"] >= base + 20000
        elif "into 1,000" in label:
            good = (r["rc"] == SQL_SUCCESS_WITH_INFO and "01004" in states and r["out"] == 999
                    and r["length"] >= base + 20000)
        else:
            offset = label.rsplit(" ", 1)[1]
            good = (r["rc"] == -1 and states == ["22018"]
                    and f"offset {offset} " in r["records"][0][2])
        if not good:
            failures.append(f"{label}: {r}")
    if listener.accepted:
        failures.append(f"texts: the listener took {listener.accepted} connections")


def child(connection_string, login_timeout, result_path):
    odbc = ctypes.CDLL("libodbc.so.2")
    env = ctypes.c_void_p()
    odbc.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(env))
    odbc.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, ctypes.c_void_p(SQL_OV_ODBC3), 0)
    dbc = ctypes.c_void_p()
    odbc.SQLAllocHandle(SQL_HANDLE_DBC, env, ctypes.byref(dbc))
    odbc.SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, ctypes.c_void_p(int(login_timeout)), 0)
    rc = odbc.SQLDriverConnect(dbc, None, connection_string.encode(), SQL_NTS, None, 0, None, SQL_DRIVER_NOPROMPT)
    result = {"rc": rc, "records": records(odbc, SQL_HANDLE_DBC, dbc)}
    if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        odbc.SQLDisconnect(dbc)
    odbc.SQLFreeHandle(SQL_HANDLE_DBC, dbc)
    odbc.SQLFreeHandle(SQL_HANDLE_ENV, env)
    with open(result_path, "w") as out:
        json.dump(result, out)
    return 0


def connect(scratch, connection_string, login_timeout=2):
    """The child's answer, or {"hung": True} when it did not end in time."""
    result_path = os.path.join(scratch, "result.json")
    if os.path.exists(result_path):
        os.remove(result_path)
    try:
        subprocess.run([sys.executable, os.path.abspath(__file__), "--child", connection_string,
                        str(login_timeout), result_path], capture_output=True, timeout=HANG_BOUND, cwd=scratch)
    except subprocess.TimeoutExpired:
        return {"hung": True}
    if not os.path.exists(result_path):
        return {"crashed": True}
    with open(result_path) as source:
        return json.load(source)


class Listener:
    """A listener at port 9042 of a loopback address no node uses, counting
    the connections it takes and closing each at once."""

    def __init__(self):
        self.accepted = 0
        self.sock = None
        for last in range(7, 250):
            address = f"127.0.{100 + os.getpid() % 100}.{last}"
            candidate = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            try:
                candidate.bind((address, 9042))
            except OSError:
                candidate.close()
                continue
            candidate.listen(16)
            self.sock, self.address = candidate, address
            break
        if self.sock is not None:
            threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                peer, _ = self.sock.accept()
            except OSError:
                return
            self.accepted += 1
            peer.close()


def error_names(result, *texts):
    """Whether the connect failed with a record whose text holds every one of texts."""
    if result.get("rc") in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) or "records" not in result:
        return False
    return any(all(t in r[2] for t in texts) for r in result["records"])


def check_ports(scratch, failures):
    listener = Listener()
    if listener.sock is None:
        failures.append("ports: no loopback address free for the listener")
        return
    base = f"DRIVER={{{DRIVER}}};Host={listener.address};QueryMode=1"
    for auth in ("AuthMech=0", "AuthMech=1;UID=someone;PWD=secret"):
        for port in ("0", "65536", "75273", "131072", "-1", "abc", "", "9042x", "99999999999"):
            result = connect(scratch, f"{base};{auth};Port={port}")
            shown = port if port else "''"
            if not error_names(result, "Port", shown) or "nothing was sent" not in json.dumps(result):
                failures.append(f"Port={port!r} with {auth}: {result}")
    if listener.accepted:
        failures.append(f"ports: the listener at {listener.address}:9042 took {listener.accepted} connections")
    # The listener does take a connect that names its port.
    connect(scratch, f"{base};AuthMech=0;Port=9042", 1)
    if 0 == listener.accepted:
        failures.append("ports: the listener took no connect that named it")


def check_log_plants(scratch, node, failures):
    target = os.path.join(scratch, "owner-file.txt")
    with open(target, "w") as out:
        out.write("22 bytes of the owner\n")
    plants = {
        "link": lambda path: os.symlink(target, path),
        "writable": lambda path: (open(path, "w").write("planted\n"), os.chmod(path, 0o666)),
    }
    if 0 == os.geteuid():
        plants["theirs"] = lambda path: (open(path, "w").write("planted\n"), os.chown(path, 65534, 65534))
    for name, plant in plants.items():
        folder = os.path.join(scratch, "shared-logs-" + name)
        os.makedirs(folder)
        os.chmod(folder, 0o1777)
        path = os.path.join(folder, LOG_NAME)
        plant(path)
        before = open(path, "rb").read()
        result = connect(scratch, f"DRIVER={{{DRIVER}}};AuthMech=0;{node};QueryMode=1;LogLevel=6;LogPath={folder}",
                         10)
        warnings = [r for r in result.get("records", []) if r[0] == "01000" and r[1] == 110013]
        if result.get("rc") != SQL_SUCCESS_WITH_INFO or not warnings or LOG_NAME not in warnings[0][2]:
            failures.append(f"a log plant ({name}): {result}")
        if open(path, "rb").read() != before:
            failures.append(f"a log plant ({name}): the planted file changed")
        if sorted(os.listdir(folder)) != [LOG_NAME]:
            failures.append(f"a log plant ({name}): the folder holds {sorted(os.listdir(folder))}")
    if open(target).read() != "22 bytes of the owner\n":
        failures.append("a log plant: the file the link points at changed")
    # The user's own log folder still gets the log.
    own = os.path.join(scratch, "own-logs")
    os.makedirs(own)
    result = connect(scratch, f"DRIVER={{{DRIVER}}};AuthMech=0;{node};QueryMode=1;LogLevel=4;LogPath={own}", 10)
    if result.get("rc") != SQL_SUCCESS or not os.path.getsize(os.path.join(own, LOG_NAME)):
        failures.append(f"an own log folder: {result}, {os.listdir(own)}")


def check_tls_paths(scratch, failures):
    host = os.environ.get("QUARN_TEST_TLS_HOST")
    ca = os.environ.get("QUARN_TEST_TLS_CA")
    cert = os.environ.get("QUARN_TEST_TLS_CLIENT_CERT")
    key = os.environ.get("QUARN_TEST_TLS_CLIENT_KEY")
    port = os.environ.get("QUARN_TEST_MTLS_PORT")
    if not (host and ca and cert and key and port):
        print("no TLS node: the TLS paths are not checked")
        return
    fifo = os.path.join(scratch, "certs.fifo")
    os.mkfifo(fifo)
    folder = os.path.join(scratch, "a-folder")
    os.makedirs(folder)
    base = f"DRIVER={{{DRIVER}}};AuthMech=0;Host={host};Port={port};QueryMode=1;SSLMode=2"
    files = {"SSLTrustedCertsPath": ca, "SSLUserCertsPath": cert, "SSLUserKeyPath": key}
    for setting in files:
        for bad in (fifo, "/dev/zero", folder):
            chosen = dict(files, **{setting: bad})
            text = base + "".join(f";{k}={v}" for k, v in chosen.items())
            result = connect(scratch, text, 2)
            if not error_names(result, setting, bad):
                failures.append(f"{setting}={bad}: {result}")
    # A plain password given as a protected one: the driver-support
    # component's own words, on the process's first connect.
    text = base + "".join(f";{k}={v}" for k, v in files.items()) + ";SSLUserKeyPWD=plain;SSLKeyFilePasswordEncrypted=1"
    result = connect(scratch, text, 2)
    if not error_names(result, "(110010) The stored password is not valid protected text"):
        failures.append(f"a plain password as a protected one: {result}")
    # The same files, each a regular one, connect.
    result = connect(scratch, base + "".join(f";{k}={v}" for k, v in files.items()), 10)
    if result.get("rc") not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        failures.append(f"the TLS files as they are: {result}")


def check_consistency_levels(node, failures):
    import pyodbc
    keyspace = f"quarn_settings_cl_{os.getpid()}"
    base = f"DRIVER={{{DRIVER}}};AuthMech=0;{node}"
    admin = pyodbc.connect(base + ";QueryMode=1", autocommit=True, timeout=10)
    admin.cursor().execute(f"CREATE KEYSPACE {keyspace} WITH replication = "
                           "{'class': 'SimpleStrategy', 'replication_factor': 1}")
    try:
        admin.cursor().execute(f"CREATE TABLE {keyspace}.t (id int PRIMARY KEY, v int)")
        for key in ("TunableConsistency", "ClusterConsistency", "SerialConsistency"):
            for level in (0, 1, 2, 3, 4, 5, 6, 7, 10):
                label = f"{key}={level}"
                try:
                    connection = pyodbc.connect(f"{base};{key}={level};DefaultKeyspace={keyspace}", autocommit=True,
                                                timeout=10)
                except pyodbc.Error as e:
                    failures.append(f"{label}: the connect failed: {e}")
                    continue
                outcomes = []
                for sql in (f"INSERT INTO {keyspace}.t (id, v) VALUES ({level}, {level})",
                            f"SELECT v FROM {keyspace}.t WHERE id = {level}"):
                    try:
                        cursor = connection.cursor()
                        cursor.execute(sql)
                        outcomes.append([tuple(r) for r in cursor.fetchall()] if cursor.description else "written")
                    except pyodbc.Error as e:
                        outcomes.append(str(e))
                connection.close()
                read = outcomes[1]
                if key == "TunableConsistency" and level == 0:
                    good = outcomes[0] == "written" and "ANY ConsistencyLevel is only supported for writes" in read
                elif key == "TunableConsistency" and level in (2, 3):
                    good = all("Cannot achieve consistency level" in o and "08S01" in o for o in outcomes)
                else:
                    good = outcomes == ["written", [(level,)]]
                if not good:
                    failures.append(f"{label}: {outcomes}")
    finally:
        admin.cursor().execute(f"DROP KEYSPACE IF EXISTS {keyspace}")
        admin.close()


def main():
    scratch = os.path.abspath(sys.argv[1])
    if os.path.basename(scratch) != "settings-odbc":
        print(f"FAIL: refusing to clear {scratch}")
        return 1
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    node = f"Host={host};Port={port}"
    probe = connect(scratch, f"DRIVER={{{DRIVER}}};AuthMech=0;{node};QueryMode=1", 10)
    if probe.get("rc") not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        print(f"SKIP: no node: {probe}")
        return SKIP
    failures = []
    check_ports(scratch, failures)
    check_log_plants(scratch, node, failures)
    check_tls_paths(scratch, failures)
    check_consistency_levels(node, failures)
    check_texts(scratch, node, failures)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--texts":
        sys.exit(child_texts(sys.argv[2]))
    if len(sys.argv) > 4 and sys.argv[1] == "--child":
        sys.exit(child(sys.argv[2], sys.argv[3], sys.argv[4]))
    sys.exit(main())
