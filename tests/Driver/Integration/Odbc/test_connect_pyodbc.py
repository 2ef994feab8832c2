"""Connecting through pyodbc: by DSN and by connection string, what the
connection reports about the server, refused settings, a replaced setting's
warning in the connection log, and the names of the connection logs."""
import ctypes
import glob
import os
import re
import sys
import tempfile

import pyodbc

SQL_DBMS_NAME = 17
SQL_DBMS_VER = 18
DRIVER = "Quarn Cassandra ODBC Driver"


def plain_string(extra=""):
    host = os.environ.get("QUARN_TEST_CASSANDRA_HOST", "127.0.0.1")
    port = os.environ.get("QUARN_TEST_CASSANDRA_PORT", "9042")
    return f"DRIVER={{{DRIVER}}};AuthMech=0;Host={host};Port={port};{extra}"


def refused(text):
    try:
        pyodbc.connect(text, autocommit=True).close()
    except pyodbc.Error as error:
        return str(error.args)
    return None


def main(library):
    if not hasattr(ctypes.CDLL(library), "SQLDriverConnectW"):
        print("SKIP: the driver library does not export SQLDriverConnectW yet "
              "(the ODBC connection layer is not in this build)")
        return 77
    failures = []

    for text in ("DSN=QuarnCassDSN", plain_string()):
        connection = pyodbc.connect(text, autocommit=True)
        if connection.getinfo(SQL_DBMS_NAME) != "Cassandra":
            failures.append(f"{text}: DBMS name {connection.getinfo(SQL_DBMS_NAME)!r}")
        version = connection.getinfo(SQL_DBMS_VER)
        if not re.match(r"^\d+\.\d+\.\d+", version or ""):
            failures.append(f"{text}: DBMS version {version!r}")
        expected = os.environ.get("QUARN_TEST_CASSANDRA_VERSION")
        if expected and version != expected:
            failures.append(f"{text}: DBMS version {version!r}, the node runs {expected!r}")
        connection.close()

    if refused(plain_string("Port=abc").replace(
            f"Port={os.environ.get('QUARN_TEST_CASSANDRA_PORT', '9042')};", "", 1)) is None:
        failures.append("Port=abc connected")
    if os.environ.get("QUARN_TEST_AUTH_HOST"):
        if refused("DSN=QuarnCassAuthDSN") is None:
            failures.append("AuthMech=1 without UID connected")

    with tempfile.TemporaryDirectory() as logs:
        for _ in range(2):
            connection = pyodbc.connect(plain_string(f"TunableConsistency=8;LogLevel=6;LogPath={logs}"),
                                        autocommit=True)
            connection.close()
        names = sorted(os.path.basename(p) for p in glob.glob(os.path.join(logs, "*_connection_*.log")))
        numbers = sorted(int(re.search(r"_connection_(\d+)\.log$", n).group(1)) for n in names)
        if len(numbers) < 2 or numbers[-1] != numbers[-2] + 1:
            failures.append(f"connection logs {names}")
        warned = False
        for path in glob.glob(os.path.join(logs, "*_connection_*.log")):
            with open(path, encoding="utf-8", errors="replace") as log:
                warned |= "Unsupported cql consistency option used: 8" in log.read()
        if not warned:
            failures.append("no TunableConsistency warning in the connection logs")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
