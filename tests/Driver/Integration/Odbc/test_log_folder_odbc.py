"""The driver-wide log folder through unixODBC, each case in a process of its
own with its own driver-wide settings file ($XDG_CONFIG_HOME/quarn/quarn.ini
under a private folder), read when the driver loads:

- a LogPath that does not exist but whose parent does is made once, and the
  driver's log starts with the names of the encodings in use;
- a LogPath that cannot be made (its parent is missing) fails once: the
  connection says so in a warning (01000) that names the folder, its
  statements run as usual, nothing of the log reaches the application's
  standard output or error, and nothing is made on disk.

libodbc is called through ctypes: pyodbc shows no warning of a connect."""
import ctypes
import json
import os
import subprocess
import sys
import tempfile

DRIVER = "Quarn Cassandra ODBC Driver"
SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3 = 200, 3
SQL_NTS, SQL_DRIVER_NOPROMPT, SQL_C_CHAR = -3, 0, 1
SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA = 0, 1, 100
SKIP = 77


def connection_string():
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{{DRIVER}}};AuthMech=0;Host={host};Port={port};QueryMode=1"


def records(odbc, handle_type, handle):
    found = []
    for number in range(1, 20):
        state = ctypes.create_string_buffer(6)
        native = ctypes.c_int()
        message = ctypes.create_string_buffer(2048)
        length = ctypes.c_short()
        if odbc.SQLGetDiagRec(handle_type, handle, number, state, ctypes.byref(native), message, 2048,
                              ctypes.byref(length)) not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
            break
        found.append([state.value.decode(), native.value, message.value.decode(errors="replace")])
    return found


def child(result_path):
    """Two connections, a read of 20,000 rows on the first; what the driver
    answered goes to the result file, so that this process writes nothing to
    its own streams."""
    odbc = ctypes.CDLL("libodbc.so.2")
    env = ctypes.c_void_p()
    odbc.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(env))
    odbc.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, ctypes.c_void_p(SQL_OV_ODBC3), 0)
    result = {"connects": [], "rows": None}
    for attempt in range(2):
        dbc = ctypes.c_void_p()
        odbc.SQLAllocHandle(SQL_HANDLE_DBC, env, ctypes.byref(dbc))
        rc = odbc.SQLDriverConnect(dbc, None, connection_string().encode(), SQL_NTS, None, 0, None,
                                   SQL_DRIVER_NOPROMPT)
        result["connects"].append({"rc": rc, "records": records(odbc, SQL_HANDLE_DBC, dbc)})
        if rc in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO) and 0 == attempt:
            stmt = ctypes.c_void_p()
            odbc.SQLAllocHandle(SQL_HANDLE_STMT, dbc, ctypes.byref(stmt))
            rows = 0
            if odbc.SQLExecDirect(stmt, b"SELECT id FROM quarn_paging.items", SQL_NTS) == SQL_SUCCESS:
                buffer = ctypes.create_string_buffer(64)
                indicator = ctypes.c_long()
                while odbc.SQLFetch(stmt) in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
                    odbc.SQLGetData(stmt, 1, SQL_C_CHAR, buffer, 64, ctypes.byref(indicator))
                    rows += 1
            result["rows"] = rows
            odbc.SQLFreeHandle(SQL_HANDLE_STMT, stmt)
        odbc.SQLDisconnect(dbc)
        odbc.SQLFreeHandle(SQL_HANDLE_DBC, dbc)
    odbc.SQLFreeHandle(SQL_HANDLE_ENV, env)
    with open(result_path, "w") as out:
        json.dump(result, out)
    return 0


def run_case(scratch, name, log_path, level):
    """The child's result, standard output and standard error."""
    case = os.path.join(scratch, "case-" + name)
    settings = os.path.join(case, "xdg")
    os.makedirs(os.path.join(settings, "quarn"))
    with open(os.path.join(settings, "quarn", "quarn.ini"), "w") as out:
        out.write(f"[{DRIVER}\\Driver]\nLogLevel={level}\nLogPath={log_path}\n")
    result_path = os.path.join(case, "result.json")
    environment = dict(os.environ, XDG_CONFIG_HOME=settings)
    done = subprocess.run([sys.executable, os.path.abspath(__file__), "--child", result_path], env=environment,
                          capture_output=True, timeout=600)
    result = None
    if os.path.exists(result_path):
        with open(result_path) as source:
            result = json.load(source)
    return result, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="quarn-log-folder-") as scratch:
        made = os.path.join(scratch, "made")
        result, out, err = run_case(scratch, "made", made, 4)
        if result is None or result["connects"][0]["rc"] != SQL_SUCCESS:
            if result and result["connects"][0]["rc"] not in (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO):
                print(f"SKIP: no node: {result['connects'][0]['records']}")
                return SKIP
            failures.append(f"a folder to make: {result} {err}")
        logs = sorted(os.listdir(made)) if os.path.isdir(made) else []
        driver_logs = [n for n in logs if n.endswith("_driver.log")]
        if not driver_logs or not any("_connection_" in n for n in logs):
            failures.append(f"a folder to make: the logs there are {logs}")
        else:
            with open(os.path.join(made, driver_logs[0]), encoding="utf-8", errors="replace") as log:
                text = log.read()
            for line in ("Driver Manager WCHAR Encoding: UTF-16LE", "Default Database CHAR Encoding: UTF-8",
                         "Driver ANSI CHAR Encoding: UTF-8"):
                if line not in text:
                    failures.append(f"the driver log lacks {line!r}")

        gone = os.path.join(scratch, "gone", "logs")
        # Every line, at the trace level, is one the folder does not take.
        result, out, err = run_case(scratch, "gone", gone, 6)
        if out or err:
            failures.append(f"a folder that cannot be made: the application's streams got {out!r} {err!r}")
        if os.path.exists(os.path.dirname(gone)):
            failures.append("a folder that cannot be made: something was made")
        if result is None:
            failures.append("a folder that cannot be made: the child gave no result")
        else:
            if result["rows"] != 20000:
                failures.append(f"a folder that cannot be made: {result['rows']} rows")
            for number, connect in enumerate(result["connects"]):
                warnings = [r for r in connect["records"] if r[0] == "01000" and r[1] == 110013]
                # Its own log, and the driver's (which the driver manager
                # starts again for each connection here).
                if connect["rc"] != SQL_SUCCESS_WITH_INFO or not 1 <= len(warnings) <= 2:
                    failures.append(f"connection {number + 1}: {connect}")
                for warning in warnings:
                    if gone not in warning[2] or "cannot be written" not in warning[2]:
                        failures.append(f"connection {number + 1}: the warning says {warning[2]!r}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--child":
        sys.exit(child(sys.argv[2]))
    sys.exit(main())
