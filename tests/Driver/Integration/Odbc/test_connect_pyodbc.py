"""Connecting through pyodbc: by DSN and by connection string, what the
connection reports about the server, refused settings, a replaced setting's
warning in the connection log, the names of the connection logs, and the
failures of the connect: no node on the port, a wrong password, a TLS
mismatch, TLS files refused as they are read, each with its SQLSTATE and a message that names the host and port
tried and the client's reason, and nothing of the exception's inner form."""
import ctypes
import glob
import os
import re
import socket
import subprocess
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


# What no message of a failed connect may show: the exception's inner form
# or the driver's source paths.
INNER_FORMS = ("Unformatted", "LocalizableDiagnostic", "MessageKey=", "ComponentID=", ".cpp", ".rs:", "/Source/")


def unused_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def tls_file_cases(folder, port):
    """Certificates and keys the driver refuses as it reads them, before any
    node is asked (the port is closed): each message names the file, its
    setting and the reason.  The key cases take an encrypted key that the
    openssl program makes here, and the TLS variant's own protected key."""
    base = f"DRIVER={{{DRIVER}}};AuthMech=0;Host=127.0.0.1;Port={port};"
    not_a_cert = os.path.join(folder, "not-a-cert.pem")
    with open(not_a_cert, "w") as out:
        out.write("not a certificate\n")
    # No number of the client, no attempt to connect, no password.
    never = ["client error", "Connection refused", "not-the-password"]
    cases = [("a CA file that is not a certificate", f"{base}SSLMode=1;SSLTrustedCertsPath={not_a_cert}", "08001",
              ["(SSLTrustedCertsPath)", f'"{not_a_cert}": it holds no PEM certificate'], never)]
    keys = []
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-days", "1", "-subj", "/CN=quarn-test",
                           "-passout", "pass:right", "-keyout", key, "-out", cert], capture_output=True)
    if made.returncode == 0:
        keys.append(("a made key", cert, cert, key))
    env = os.environ
    if env.get("QUARN_TEST_TLS_PROTECTED_KEY"):
        keys.append(("the TLS variant's key", env["QUARN_TEST_TLS_CA"], env["QUARN_TEST_TLS_PROTECTED_CERT"],
                     env["QUARN_TEST_TLS_PROTECTED_KEY"]))
    for name, ca, client_cert, client_key in keys:
        text = (f"{base}SSLMode=2;SSLTrustedCertsPath={ca};SSLUserCertsPath={client_cert};"
                f"SSLUserKeyPath={client_key}")
        cases.append((f"{name} with a wrong password", text + ";SSLUserKeyPWD=not-the-password", "08001",
                      ["(SSLUserKeyPath, its password SSLUserKeyPWD)", f'"{client_key}": the password does not decrypt it'],
                      never))
        cases.append((f"{name} without its password", text, "08001",
                      [f'"{client_key}": it is encrypted and no password was given'], never))
    return cases


def connect_failures(failures, folder):
    """(name, connection string, SQLSTATE, fragments of the message)."""
    env = os.environ
    port = unused_port()
    cases = [("no node on the port", f"DRIVER={{{DRIVER}}};AuthMech=0;Host=127.0.0.1;Port={port}",
              "08001", ["127.0.0.1", f"port {port}", "Connection refused", "(101005)"])]
    # A long host list is shown cut, so that the message fits a client's
    # 512-character diagnostic buffer (no address outside the loopback range).
    hosts = ",".join(f"127.0.0.{n}" for n in range(10, 40))
    cases.append(("thirty hosts, none listening", f"DRIVER={{{DRIVER}}};AuthMech=0;Host={hosts};Port={port}",
                  "08001", ["127.0.0.10,127.0.0.11,", "...", f"(port {port})", "(101005)"]))
    cases += tls_file_cases(folder, port)
    if env.get("QUARN_TEST_AUTH_HOST"):
        host, auth_port = env["QUARN_TEST_AUTH_HOST"], env["QUARN_TEST_AUTH_PORT"]
        cases.append(("wrong password",
                      f"DRIVER={{{DRIVER}}};AuthMech=1;Host={host};Port={auth_port};UID={env['QUARN_TEST_AUTH_USER']};"
                      "PWD=not-the-password", "28000", [host, f"port {auth_port}", "bad credentials"]))
    if env.get("QUARN_TEST_TLS_HOST"):
        host, tls_port = env["QUARN_TEST_TLS_HOST"], env["QUARN_TEST_TLS_PORT"]
        cases.append(("plain client against a TLS node",
                      f"DRIVER={{{DRIVER}}};AuthMech=0;Host={host};Port={tls_port}",
                      "08001", [host, f"port {tls_port}"]))
        if env.get("QUARN_TEST_TLS_ROGUE_CA"):
            cases.append(("untrusted TLS node",
                          f"DRIVER={{{DRIVER}}};AuthMech=0;Host={host};Port={tls_port};SSLMode=1;"
                          f"SSLTrustedCertsPath={env['QUARN_TEST_TLS_ROGUE_CA']}",
                          "08001", [host, f"port {tls_port}", "certificate verify failed"]))
    for name, text, state, fragments, *rest in cases:
        never = tuple(rest[0]) if rest else ()
        try:
            pyodbc.connect(text, autocommit=True, timeout=20).close()
            failures.append(f"{name}: connected")
            continue
        except pyodbc.Error as error:
            got_state, message = error.args[0], " ".join(str(a) for a in error.args[1:])
        if got_state != state:
            failures.append(f"{name}: SQLSTATE {got_state}, not {state}: {message}")
        for fragment in fragments:
            if fragment not in message:
                failures.append(f"{name}: {fragment!r} is not in {message!r}")
        # The driver's text, without what pyodbc adds, with room for the
        # driver manager's "[unixODBC]" in SQL_MAX_MESSAGE_LENGTH (512).
        text = re.sub(r"\s*\(-?\d+\)\s*\(SQL\w+\)$", "", message)
        if len(text) + len("[unixODBC]") > 511:
            failures.append(f"{name}: the message is {len(text)} characters: {text!r}")
        for inner in INNER_FORMS + never:
            if inner in message:
                failures.append(f"{name}: the message shows {inner!r}: {message!r}")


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
    with tempfile.TemporaryDirectory() as folder:
        connect_failures(failures, folder)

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
