"""Every key of the settings table in docs/settings.md, through unixODBC, at
its bounds, one past them, not a number and empty, and each path key as a
missing file, a folder, a link, a FIFO and a device: each connect ends
within a generous bound and is honoured, or refused in words that name the
key or the value, as the table says.  A connect expected to be refused is
pointed at a listener of the test's own (port 9042 of a loopback address no
node uses), which must see nothing: a refusal comes before anything is
sent.

The key list is read from the document, so a key added there without a
case here fails the test.  Files go below the folder given as the first
argument; the connects run in one child process (libodbc through ctypes)."""
import json
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_settings_odbc as common  # noqa: E402

DRIVER = common.DRIVER
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO = common.SQL_SUCCESS, common.SQL_SUCCESS_WITH_INFO
HONOURED, REFUSED, ENDS = "honoured", "refused", "ends"

# Numbers refused outside their values (before anything is sent), and their bounds.
BOUNDED = {"Port": (1, 65535), "CoreConnectionsPerHost": (1, None), "LoadBalancingPolicy": (0, 1),
           "COLoadBalancingPolicy": (0, 1), "AsyncWriteTimeoutHandling": (0, 2)}
# Numbers whose other values the table gives a meaning (the default, with a
# warning, or the nearest bound): the values that stand for them, honoured.
DEFAULTED = {"QueryMode": ["0", "1", "2", "3"], "SSLMode": ["0", "4"],
             "TunableConsistency": ["1", "10", "8", "11"], "ClusterConsistency": ["0", "10", "8"],
             "SerialConsistency": ["0", "10", "11"], "BatchType": ["0", "2", "3"],
             "StringColumnLength": ["255", "67108864", "254", "67108865", "0"],
             "BinaryColumnLength": ["255", "67108864", "254", "67108865"],
             "DecimalColumnScale": ["0", "38", "39"], "NumThreadsIO": ["0", "1", "2"],
             # A queue of one request fails a connect that sends two at once: not a bound held here.
             "QueueSizeIO": ["0", "64", "8193"], "RowsPerPage": ["0", "-1", "1", "2147483647"],
             "CachedRowsLimit": ["0", "1", "18446744073709551615"], "NumConcurrentRequests": ["0", "1"],
             "NumInsertQueryThreads": ["0", "1"], "NumIterationsPerInsertThread": ["0", "1"]}
# Numbers and words the driver-wide logger reads: a value it cannot use is
# passed over with a warning in the log, never a failed connect.
LOGGER = {"LogLevel": ["0", "6", "7", "-1", "Trace", "abc", ""], "LogFileSize": ["1", "20M", "1X", "abc", ""],
          "LogFileCount": ["1", "0", "abc", ""], "UseLogPrefix": ["1", "true", "0", ""], "LogType": ["ETW", "x", ""],
          "MaxCatalogNameLen": ["0", "65535", "65536", "abc", ""],
          "MaxSchemaNameLen": ["0", "65535", "65536", "abc", ""],
          "MaxTableNameLen": ["0", "65535", "65536", "abc", ""],
          "MaxColumnNameLen": ["0", "65535", "65536", "abc", ""]}
FLAGS_VALUES = ["1", "0", "", "yes"]
TLS_PATHS = ("SSLTrustedCertsPath", "SSLUserCertsPath", "SSLUserKeyPath")


def documented_keys(root):
    with open(os.path.join(root, "docs", "settings.md"), encoding="utf-8") as source:
        text = source.read()
    table = text[text.index("<!-- settings table -->"):text.index("<!-- end of settings table -->")]
    keys = {}
    for line in table.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        found = re.fullmatch(r"`(\w+)`", cells[0]) if cells else None
        if found:
            keys[found.group(1)] = cells[1]
    return keys


def cases(keys, files, node, listener):
    """(label, connection string, expectation, words the answer names) for every key."""
    plain = f"DRIVER={{{DRIVER}}};AuthMech=0;{node};QueryMode=1"
    quiet = f"DRIVER={{{DRIVER}}};AuthMech=0;Host={listener};Port=9042;QueryMode=1"
    out = []
    unknown = []
    for key, values in keys.items():
        # The key given once: a base that holds it would win over the case's value.
        plain_k, quiet_k = (plain, quiet) if key != "QueryMode" else (plain.replace(";QueryMode=1", ""),
                                                                     quiet.replace(";QueryMode=1", ""))
        if key in BOUNDED:
            low, high = BOUNDED[key]
            inside = [str(low)] + ([str(high)] if high is not None else [])
            outside = [str(low - 1)] + ([str(high + 1)] if high is not None else [])
            for v in inside:
                out.append((f"{key}={v}", f"{plain};{key}={v}", HONOURED, []))
            for v in outside + ["abc", ""]:
                base = quiet if key != "Port" else f"DRIVER={{{DRIVER}}};AuthMech=0;Host={listener};QueryMode=1"
                out.append((f"{key}={v}", f"{base};{key}={v}", REFUSED, [key, v or "''"]))
        elif key in DEFAULTED:
            for v in DEFAULTED[key]:
                out.append((f"{key}={v}", f"{plain_k};{key}={v}", HONOURED, []))
            for v in ("abc", ""):
                out.append((f"{key}={v}", f"{quiet_k};{key}={v}", REFUSED, [key, v or "''"]))
        elif key in LOGGER:
            for v in LOGGER[key]:
                out.append((f"{key}={v}", f"{plain};{key}={v};LogPath={files['logs']}", HONOURED, []))
        elif "switches it on" in values or key in ("SSLKeyFilePasswordEncrypted", "DisableDecimalPadding"):
            for v in FLAGS_VALUES:
                out.append((f"{key}={v}", f"{plain};{key}={v}", HONOURED, []))
        elif key in TLS_PATHS:
            good = {"SSLTrustedCertsPath": files["ca"], "SSLUserCertsPath": files["cert"],
                    "SSLUserKeyPath": files["key"]}
            tls = (f"DRIVER={{{DRIVER}}};AuthMech=0;Host={files['tls_host']};Port={files['tls_port']};QueryMode=1;"
                   "SSLMode=2")
            for what, path, expected in (("a link to the file", files["link_" + key], HONOURED),
                                         ("a missing file", files["missing"], REFUSED),
                                         ("a folder", files["folder"], REFUSED),
                                         ("a dangling link", files["dangling"], REFUSED),
                                         ("a FIFO", files["fifo"], REFUSED), ("a device", "/dev/null", REFUSED),
                                         ("empty", "", ENDS)):
                chosen = dict(good, **{key: path})
                text = tls + "".join(f";{k}={v}" for k, v in chosen.items())
                if files["tls_port"]:
                    out.append((f"{key} {what}", text, expected, [key, path] if expected == REFUSED else []))
        elif key == "SecureConnectionBundlePath":
            for what, path in (("a missing file", files["missing"]), ("a folder", files["folder"]),
                               ("a FIFO", files["fifo"]), ("a device", "/dev/null")):
                out.append((f"{key} {what}", f"DRIVER={{{DRIVER}}};AuthMech=2;SSLMode=3;UID=u;PWD=p;{key}={path}",
                            REFUSED, [path]))
        elif key == "LogPath":
            for what, path, expected in (("a folder", files["logs"], HONOURED),
                                         ("a folder to make", os.path.join(files["folder"], "made"), HONOURED),
                                         ("a file", files["plain_file"], HONOURED),
                                         ("a FIFO", files["fifo"], HONOURED), ("a device", "/dev/null", HONOURED),
                                         ("a link to a folder", files["link_folder"], HONOURED)):
                out.append((f"{key} {what}", f"{plain};LogLevel=4;{key}={path}", expected, []))
        elif key in ("FILEDSN", "FILEDSNPATH"):
            for what, path in (("a missing file", files["missing"]), ("a folder", files["folder"]),
                               ("a FIFO", files["fifo"]), ("a device", "/dev/null"), ("empty", "")):
                out.append((f"{key} {what}", f"{plain};{key}={path};ConfigsFromFileDSN=Port", ENDS, []))
        elif key == "AuthMech":
            for v in ("0", "7", "x"):
                out.append((f"{key}={v}", f"DRIVER={{{DRIVER}}};AuthMech={v};{node};QueryMode=1", HONOURED, []))
            out.append((f"{key}=1 without UID", f"{quiet.replace('AuthMech=0', 'AuthMech=1')}", REFUSED, ["UID"]))
            out.append(("AuthMech absent", quiet.replace("AuthMech=0;", ""), REFUSED, ["AuthMech"]))
        elif key == "Host":
            out.append(("Host absent", f"DRIVER={{{DRIVER}}};AuthMech=0;QueryMode=1", REFUSED, ["Host"]))
            out.append(("Host empty", f"DRIVER={{{DRIVER}}};AuthMech=0;Host=;QueryMode=1", ENDS, []))
        elif key == "ConfigValToTest":
            out.append((f"{key}=Port", f"{plain};{key}=Port", REFUSED, ["Port"]))
            out.append((f"{key}=PWD", f"{plain};PWD=secret;{key}=PWD", REFUSED, ["PWD"]))
        elif key == "ConfigsFromFileDSN" or values in ("text", "Base64 text", "a keyspace name") or \
                "separated by commas" in values:
            for v in ("", "x", "é;"[:1]):
                out.append((f"{key}={v}", f"{plain};{key}={v}", ENDS, []))
        else:
            unknown.append(key)
    return out, unknown


def child(cases_path, result_path):
    import ctypes
    odbc = ctypes.CDLL("libodbc.so.2")
    env = ctypes.c_void_p()
    odbc.SQLAllocHandle(common.SQL_HANDLE_ENV, None, ctypes.byref(env))
    odbc.SQLSetEnvAttr(env, common.SQL_ATTR_ODBC_VERSION, ctypes.c_void_p(common.SQL_OV_ODBC3), 0)
    with open(cases_path) as source:
        todo = json.load(source)
    results = []
    for label, text, _, _ in todo:
        dbc = ctypes.c_void_p()
        odbc.SQLAllocHandle(common.SQL_HANDLE_DBC, env, ctypes.byref(dbc))
        odbc.SQLSetConnectAttr(dbc, common.SQL_ATTR_LOGIN_TIMEOUT, ctypes.c_void_p(15), 0)
        rc = odbc.SQLDriverConnect(dbc, None, text.encode(), common.SQL_NTS, None, 0, None,
                                   common.SQL_DRIVER_NOPROMPT)
        results.append({"label": label, "rc": rc, "records": common.records(odbc, common.SQL_HANDLE_DBC, dbc)})
        if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            odbc.SQLDisconnect(dbc)
        odbc.SQLFreeHandle(common.SQL_HANDLE_DBC, dbc)
        # Written as it goes: a hang shows which case it is.
        with open(result_path, "w") as out:
            json.dump(results, out)
    return 0


def main():
    scratch = os.path.abspath(sys.argv[1])
    if os.path.basename(scratch) != "settings-table-odbc":
        print(f"FAIL: refusing to clear {scratch}")
        return 1
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    root = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", ".."))
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    node = f"Host={host};Port={port}"
    probe = common.connect(scratch, f"DRIVER={{{DRIVER}}};AuthMech=0;{node};QueryMode=1", 10)
    if probe.get("rc") not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
        print(f"SKIP: no node: {probe}")
        return common.SKIP
    files = {"missing": os.path.join(scratch, "missing.pem"), "folder": os.path.join(scratch, "a-folder"),
             "fifo": os.path.join(scratch, "a.fifo"), "dangling": os.path.join(scratch, "dangling.pem"),
             "logs": os.path.join(scratch, "logs"), "plain_file": os.path.join(scratch, "plain.txt"),
             "link_folder": os.path.join(scratch, "link-to-logs"),
             "ca": os.environ.get("QUARN_TEST_TLS_CA", ""), "cert": os.environ.get("QUARN_TEST_TLS_CLIENT_CERT", ""),
             "key": os.environ.get("QUARN_TEST_TLS_CLIENT_KEY", ""),
             "tls_host": os.environ.get("QUARN_TEST_MTLS_HOST", ""), "tls_port": os.environ.get("QUARN_TEST_MTLS_PORT", "")}
    os.makedirs(files["folder"])
    os.makedirs(files["logs"])
    os.mkfifo(files["fifo"])
    os.symlink(files["missing"], files["dangling"])
    os.symlink(files["logs"], files["link_folder"])
    with open(files["plain_file"], "w") as out:
        out.write("not a folder\n")
    for key, source in (("SSLTrustedCertsPath", "ca"), ("SSLUserCertsPath", "cert"), ("SSLUserKeyPath", "key")):
        files["link_" + key] = os.path.join(scratch, f"link-{key}.pem")
        if files[source]:
            os.symlink(files[source], files["link_" + key])

    listener = common.Listener()
    if listener.sock is None:
        print("FAIL: no loopback address free for the listener")
        return 1
    keys = documented_keys(root)
    todo, unknown = cases(keys, files, node, listener.address)
    failures = [f"{key}: a key of docs/settings.md this test has no case for" for key in unknown]
    cases_path = os.path.join(scratch, "cases.json")
    result_path = os.path.join(scratch, "results.json")
    with open(cases_path, "w") as out:
        json.dump(todo, out)
    try:
        subprocess.run([sys.executable, os.path.abspath(__file__), "--child", cases_path, result_path],
                       capture_output=True, timeout=900, cwd=scratch)
    except subprocess.TimeoutExpired:
        pass
    results = []
    if os.path.exists(result_path):
        with open(result_path) as source:
            results = json.load(source)
    if len(results) < len(todo):
        failures.append(f"the connects stopped at {todo[len(results)][0]!r}: it did not end")
    for (label, _, expected, words), result in zip(todo, results):
        succeeded = result["rc"] in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO)
        texts = " ".join(r[2] for r in result["records"])
        if expected == HONOURED and not succeeded:
            failures.append(f"{label}: not honoured: {result['records']}")
        elif expected == REFUSED and (succeeded or not all(w in texts for w in words)):
            failures.append(f"{label}: not refused naming {words}: {result}")
        elif expected == ENDS and not succeeded and not result["records"]:
            failures.append(f"{label}: failed without a record")
        if any("%" in re.sub(r"%[0-9A-Fa-f]{2}", "", r[2]) and re.search(r"%\d+%", r[2]) for r in result["records"]):
            failures.append(f"{label}: a message left unfilled: {result['records']}")
    if listener.accepted:
        failures.append(f"the listener at {listener.address}:9042 took {listener.accepted} connections")
    print(f"{len(results)} connects over {len(keys)} keys")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 3 and sys.argv[1] == "--child":
        sys.exit(child(sys.argv[2], sys.argv[3]))
    sys.exit(main())
