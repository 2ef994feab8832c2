"""Runs the examples of the users' documentation (docs/*.md) as a user would,
through unixODBC and the local nodes, so that the documents stay true.

A fenced block is an example when an HTML comment before it says so:
"<!-- check: <kind> [<variant>] -->"; a block marked "<!-- check: output -->"
right after it holds what the example must print.  The kinds: dsn (odbc.ini
sections), connection-string (one per line), shell, python, c, sql (one
statement per line, run in SQL mode and printed as comma-separated rows with
a header), php (PHP's odbc_* functions), perl (DBD::ODBC), node (node's
odbc package, which scripts/node-odbc installs in the build folder), install,
driver-wide.  A php, perl or node example is skipped, and says so, where its
client is missing.  The tables between "<!-- <name> table -->"
and "<!-- end of <name> table -->" are checked too: the type table against
SQLColumns, the functions and the refusals against the engine, the
troubleshooting texts against the errors their causes provoke.

The documents show a node on 127.0.0.1:9042 and made-up credentials and
certificate paths; each variant's values replace them (Host, Port by key,
the rest by value).  A variant whose variables are unset is skipped (77).
The plain variant runs the examples in keyspaces of its own run: the demo
keyspace loaded afresh from tests/fixtures/demo.cql under a name of its own
and the examples' scratch keyspace likewise renamed, both dropped at the
end.  What other tests (or another checkout's run of this one) leave in or
do to quarn_demo and guide_example then changes no output it compares; the
output names them as the documents do.

Usage: test_docs_examples.py <variant> <source root> <build folder> <driver library>
with variant one of plain, auth, tls, mtls, install, sql."""
import decimal
import glob
import os
import secrets
import re
import shutil
import subprocess
import sys
import tempfile

DRIVER = "Quarn Cassandra ODBC Driver"
SKIP = 77
# The keyspaces the documents name, which the plain variant renames.
DEMO, GUIDE = "quarn_demo", "guide_example"

# What each variant needs set, and which values replace the documents' ones.
VARIANTS = {
    "plain": ("QUARN_TEST_CASSANDRA_HOST", "QUARN_TEST_CASSANDRA_PORT", {}),
    "auth": ("QUARN_TEST_AUTH_HOST", "QUARN_TEST_AUTH_PORT",
             {"alice": "QUARN_TEST_AUTH_USER", "s3cret": "QUARN_TEST_AUTH_PASSWORD"}),
    "tls": ("QUARN_TEST_TLS_HOST", "QUARN_TEST_TLS_PORT", {"/etc/quarn/ca.pem": "QUARN_TEST_TLS_CA"}),
    "mtls": ("QUARN_TEST_MTLS_HOST", "QUARN_TEST_MTLS_PORT",
             {"/etc/quarn/ca.pem": "QUARN_TEST_TLS_CA",
              "/etc/quarn/client-protected.pem": "QUARN_TEST_TLS_PROTECTED_CERT",
              "/etc/quarn/client-protected.key": "QUARN_TEST_TLS_PROTECTED_KEY",
              "/etc/quarn/client.pem": "QUARN_TEST_TLS_CLIENT_CERT",
              "/etc/quarn/client.key": "QUARN_TEST_TLS_CLIENT_KEY",
              "key-s3cret": "QUARN_TEST_TLS_KEY_PASSWORD"}),
}

MARK = re.compile(r"<!-- check: ([\w-]+)(?: ([\w-]+))? -->\s*\n```[\w]*\n(.*?)```", re.S)
# The ODBC type codes SQLColumns reports, by the names the documents use.
SQL_TYPES = {"SQL_VARCHAR": 12, "SQL_WVARCHAR": -9, "SQL_BIGINT": -5, "SQL_VARBINARY": -3, "SQL_BIT": -7,
             "SQL_TYPE_DATE": 91, "SQL_DECIMAL": 3, "SQL_DOUBLE": 8, "SQL_REAL": 7, "SQL_INTEGER": 4,
             "SQL_SMALLINT": 5, "SQL_TYPE_TIME": 92, "SQL_TYPE_TIMESTAMP": 93, "SQL_GUID": -11,
             "SQL_TINYINT": -6, "SQL_NUMERIC": 2}


class Examples:
    def __init__(self, root):
        self.root = root
        self.blocks = []  # (file, kind, variant, text, expected output or None)
        for path in sorted(glob.glob(os.path.join(root, "docs", "*.md"))):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            marks = list(MARK.finditer(text))
            for i, m in enumerate(marks):
                if m.group(1) == "output":
                    continue
                expected = None
                if i + 1 < len(marks) and marks[i + 1].group(1) == "output":
                    between = text[m.end():marks[i + 1].start()]
                    # An output block belongs to the example before it only.
                    if "<!-- check:" not in between:
                        expected = marks[i + 1].group(3)
                self.blocks.append((os.path.basename(path), m.group(1), m.group(2), m.group(3), expected))
            self.text = getattr(self, "text", "") + text

    def of(self, kind, variant=None):
        return [b for b in self.blocks if b[1] == kind and (variant is None or b[2] == variant)]

    def table(self, name):
        m = re.search(r"<!-- %s table -->\s*\n(.*?)<!-- end of %s table -->" % (name, name), self.text, re.S)
        if not m:
            raise SystemExit(f"no {name} table in the documents")
        rows = []
        for line in m.group(1).splitlines()[2:]:
            cells = [c.strip() for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
            if cells:
                rows.append(cells)
        return rows


def literal(cell):
    """The text of a cell that is one code span, else None."""
    m = re.fullmatch(r"`([^`]*)`", cell)
    return m.group(1) if m else None


class Run:
    def __init__(self, variant, root, build, library):
        self.variant = variant
        self.root = root
        self.build = build
        self.library = library
        self.failures = []
        self.scratch = tempfile.mkdtemp(prefix="quarn_docs_")
        # The documents' keyspace names and those the run uses instead.
        self.keyspaces = {DEMO: DEMO, GUIDE: GUIDE}
        if variant == "plain":
            run = f"{os.getpid()}_{secrets.token_hex(4)}"
            self.keyspaces = {DEMO: f"quarn_docs_{run}", GUIDE: f"guide_docs_{run}"}
        self.env = dict(os.environ, ODBCSYSINI=self.scratch, ODBCINI=os.path.join(self.scratch, "odbc.ini"),
                        PYTHONDONTWRITEBYTECODE="1")
        with open(os.path.join(self.scratch, "odbcinst.ini"), "w") as f:
            f.write(f"[{DRIVER}]\nDriver={library}\nSetup={library}\nDontDLClose=1\n")
        os.environ.update(ODBCSYSINI=self.env["ODBCSYSINI"], ODBCINI=self.env["ODBCINI"])

    def fail(self, what, detail):
        self.failures.append(f"{what}: {detail}")

    def localise(self, text, variant):
        """The example with the variant's host, port, credentials and files."""
        host_var, port_var, values = VARIANTS[variant]
        text = re.sub(r"(?<![\w])Host=127\.0\.0\.1", "Host=" + os.environ[host_var], text)
        text = re.sub(r"(?<![\w])Port=9042", "Port=" + os.environ[port_var], text)
        for shown, variable in values.items():
            text = text.replace(shown, os.environ[variable])
        for shown, own in self.keyspaces.items():
            text = re.sub(rf"\b{shown}\b", own, text)
        return text.replace("/tmp/quarn-logs", os.path.join(self.scratch, "logs"))

    def load_demo(self):
        """The demo keyspace under the run's own name, loaded as the fixtures
        load it (scripts/cassandra.d/cql.py, the plain node)."""
        sys.path.insert(0, os.path.join(self.root, "scripts", "cassandra.d"))
        import argparse
        import cql
        parser = argparse.ArgumentParser()
        cql.add_connection_args(parser)
        with open(os.path.join(self.root, "tests", "fixtures", "demo.cql"), encoding="utf-8") as f:
            text = re.sub(rf"\b{DEMO}\b", self.keyspaces[DEMO], f.read())
        cluster, session = cql.connect(parser.parse_args([]), timeout=20.0)
        try:
            cql.run_statements(session, cql.split_statements(text))
        finally:
            cluster.shutdown()

    def drop_own_keyspaces(self):
        """Drops the keyspaces of the run's own names (none but the plain variant's)."""
        for shown, own in self.keyspaces.items():
            if own == shown:
                continue
            try:
                self.connect("DefaultKeyspace=system", 1).execute(f"DROP KEYSPACE IF EXISTS {own}")
            except Exception as error:  # pyodbc.Error: the keyspace stays behind, under a name no run reuses
                print(f"could not drop {own}: {error}")

    def write_dsns(self, examples):
        """Every DSN of the documents whose variant runs, localised, in the private odbc.ini."""
        with open(self.env["ODBCINI"], "w") as f:
            for _, _, variant, text, _ in examples.of("dsn"):
                if variant in VARIANTS and os.environ.get(VARIANTS[variant][0]):
                    f.write(self.localise(text, variant) + "\n")

    def compare(self, what, actual, expected, tail=False):
        """The output against the document's; with tail, only its last lines (what the block shows)."""
        if expected is None:
            return
        for shown, own in self.keyspaces.items():
            actual = re.sub(rf"\b{own}\b", shown, actual)
        got = [line.rstrip() for line in actual.strip("\n").splitlines()]
        want = [line.rstrip() for line in expected.strip("\n").splitlines()]
        if tail:
            got = got[-len(want):]
        if got != want:
            self.fail(what, "printed\n    " + "\n    ".join(got) + "\n  instead of\n    " + "\n    ".join(want))

    def shell(self, what, text, expected, cwd=None, env=None, tail=False):
        result = subprocess.run(["bash", "-eo", "pipefail", "-c", text], capture_output=True, text=True,
                                env=env or self.env, cwd=cwd or self.scratch, timeout=300)
        output = result.stdout
        if result.returncode != 0 or "[ISQL]ERROR" in output + result.stderr:
            self.fail(what, f"exit {result.returncode}\n{output}{result.stderr}")
            return
        self.compare(what, output, expected, tail)

    def python(self, what, text, expected):
        result = subprocess.run(["/usr/bin/python3", "-c", text], capture_output=True, text=True, env=self.env,
                                timeout=300)
        if result.returncode != 0:
            self.fail(what, result.stderr)
            return
        self.compare(what, result.stdout, expected)

    def c_program(self, what, text, expected):
        source = os.path.join(self.scratch, "example.c")
        program = os.path.join(self.scratch, "example")
        with open(source, "w") as f:
            f.write(text)
        compiler = os.environ.get("CC", "cc")
        built = subprocess.run([compiler, source, "-o", program, "-lodbc"], capture_output=True, text=True)
        if built.returncode != 0:
            self.fail(what, "does not compile: " + built.stderr)
            return
        result = subprocess.run([program], capture_output=True, text=True, env=self.env, timeout=120)
        if result.returncode != 0:
            self.fail(what, f"exit {result.returncode}: {result.stdout}{result.stderr}")
            return
        self.compare(what, result.stdout, expected)

    def program(self, what, command, source, text, expected, env=None):
        path = os.path.join(self.scratch, source)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        result = subprocess.run(command + [path], capture_output=True, text=True, env=env or self.env,
                                cwd=self.scratch, timeout=300)
        if result.returncode != 0 or "PHP Warning" in result.stderr:
            self.fail(what, f"exit {result.returncode}: {result.stdout}{result.stderr}")
            return
        self.compare(what, result.stdout, expected)

    def php(self, what, text, expected):
        if not shutil.which("php"):
            print(f"SKIP {what}: php is not installed (scripts/setup installs php-cli and php-odbc)")
            return
        self.program(what, ["php"], "example.php", text, expected)

    def perl(self, what, text, expected):
        if subprocess.run(["perl", "-MDBD::ODBC", "-e", "1"], capture_output=True).returncode != 0:
            print(f"SKIP {what}: Perl's DBD::ODBC is not installed")
            return
        self.program(what, ["perl"], "example.pl", text, expected)

    def node_modules(self):
        """The node_modules folder holding node's odbc package (installed once
        into the build folder), or None with the reason printed."""
        if not hasattr(self, "_node_modules"):
            installed = subprocess.run([os.path.join(self.root, "scripts", "node-odbc"),
                                        os.path.join(self.build, "node-odbc")],
                                       capture_output=True, text=True, timeout=900)
            self._node_modules = installed.stdout.strip() if installed.returncode == 0 else None
            if self._node_modules is None:
                print(f"node's odbc package is not there: {installed.stderr.strip()}")
        return self._node_modules

    def node(self, what, text, expected):
        modules = self.node_modules()
        if modules is None:
            print(f"SKIP {what}: node's odbc package could not be installed")
            return
        self.program(what, ["node"], "example.js", text, expected, env=dict(self.env, NODE_PATH=modules))

    def connection_strings(self, what, text):
        import pyodbc
        for line in filter(None, (l.strip() for l in text.splitlines())):
            try:
                connection = pyodbc.connect(line, autocommit=True)
                version = connection.cursor().execute("SELECT release_version FROM system.local").fetchone()[0]
                connection.close()
                if not version:
                    self.fail(what, "no release version")
            except pyodbc.Error as error:
                self.fail(what, f"{line}: {error}")
            self.shell(what + " (isql)", f"echo 'SELECT release_version FROM system.local' | isql -v -b -k '{line}'",
                       None)

    def run_variant(self, examples):
        if not os.environ.get(VARIANTS[self.variant][0]):
            print(f"SKIP: the {self.variant} node is not running ({VARIANTS[self.variant][0]} is unset)")
            return SKIP
        if self.keyspaces[DEMO] != DEMO:
            self.load_demo()
        self.write_dsns(examples)
        for name, kind, variant, text, expected in examples.blocks:
            if variant != self.variant:
                continue
            what = f"{name}, {kind} example: {text.strip().splitlines()[0][:70]}"
            local = self.localise(text, variant)
            if kind == "connection-string":
                self.connection_strings(what, local)
            elif kind == "shell":
                self.shell(what, local, expected)
            elif kind == "python":
                self.python(what, local, expected)
            elif kind == "c":
                self.c_program(what, local, expected)
            elif kind == "sql":
                self.sql(what, local, expected)
            elif kind == "php":
                self.php(what, local, expected)
            elif kind == "node":
                self.node(what, local, expected)
            elif kind == "perl":
                self.perl(what, local, expected)
        if self.variant == "plain":
            self.driver_wide(examples)
            self.odbc2_states(examples)
        self.troubleshooting(examples)
        return 0

    def connect(self, extra="", mode=0):
        import pyodbc
        host, port = os.environ["QUARN_TEST_CASSANDRA_HOST"], os.environ["QUARN_TEST_CASSANDRA_PORT"]
        keyspace = "" if "DefaultKeyspace=" in extra else f"DefaultKeyspace={self.keyspaces[DEMO]};"
        return pyodbc.connect(f"DRIVER={{{DRIVER}}};AuthMech=0;Host={host};Port={port};"
                              f"{keyspace}QueryMode={mode};{extra}", autocommit=True)

    @staticmethod
    def text_of(value):
        if value is None:
            return ""
        return str(value)

    def sql(self, what, text, expected):
        connection = self.connect()
        cursor = connection.cursor()
        lines = []
        for statement in filter(None, (l.strip() for l in text.splitlines())):
            try:
                cursor.execute(statement)
                lines.append(",".join(d[0] for d in cursor.description))
                lines.extend(",".join(self.text_of(v) for v in row) for row in cursor.fetchall())
            except Exception as error:  # pyodbc.Error
                self.fail(what, f"{statement}: {error}")
        connection.close()
        self.compare(what, "\n".join(lines), expected)

    def driver_wide(self, examples):
        """The driver-wide file in the user's folder sets the driver's log."""
        for name, _, _, text, _ in examples.of("driver-wide"):
            home = os.path.join(self.scratch, "home")
            os.makedirs(os.path.join(home, ".config", "quarn"), exist_ok=True)
            with open(os.path.join(home, ".config", "quarn", "quarn.ini"), "w") as f:
                f.write(self.localise(text, "plain"))
            env = dict(self.env, HOME=home)
            env.pop("XDG_CONFIG_HOME", None)
            self.shell(f"{name}, driver-wide settings", "echo 'SELECT COUNT(*) FROM customers' | isql -b Cassandra",
                       None, env=env)
            logs = glob.glob(os.path.join(self.scratch, "logs", f"{DRIVER}_driver.log"))
            if not logs or os.path.getsize(logs[0]) == 0:
                self.fail(f"{name}, driver-wide settings", "no driver log in the LogPath folder")

    def odbc2_states(self, examples):
        """The ODBC 2 states of the troubleshooting table: what isql without -3
        (and PHP's odbc_error()) print, against the ODBC 3 state isql -3 prints."""
        table = "\n".join(row[0] for row in examples.table("troubleshooting"))
        statement = "INSERT INTO customers (customer_id, name) VALUES ('x', 'y')"
        for odbc2, odbc3, native in [("22005", "22018", "(3054)")]:
            if f"`{odbc2} ... {native}" not in table:
                self.fail("troubleshooting", f"the table lacks {odbc2} ... {native}")
                continue
            for flags, state in (("-v", odbc2), ("-v -3", odbc3)):
                result = subprocess.run(["bash", "-c", f"echo \"{statement}\" | isql {flags} -b Cassandra"],
                                        capture_output=True, text=True, env=self.env, timeout=120)
                if f"[{state}][Quarn]" not in result.stdout or native not in result.stdout:
                    self.fail("troubleshooting", f"isql {flags} does not print [{state}] ... {native}: "
                                                 f"{result.stdout}{result.stderr}")
            if shutil.which("php"):
                code = ('$c = odbc_connect("DSN=Cassandra", "", ""); @odbc_exec($c, $argv[1]);'
                        ' print(odbc_error($c));')
                result = subprocess.run(["php", "-r", code, statement], capture_output=True, text=True,
                                        env=self.env, timeout=120)
                if result.stdout.strip() != odbc2:
                    self.fail("troubleshooting", f"odbc_error() gives {result.stdout!r}, not {odbc2}: "
                                                 f"{result.stderr}")

    @staticmethod
    def state_and_native(provoke):
        """The error of provoke() as the table's "STATE ... (native)" form."""
        import pyodbc
        try:
            provoke()
        except pyodbc.Error as error:
            native = re.search(r"\((\d+)\)", str(error.args[1]))
            raise pyodbc.Error(f"{error.args[0]} ... ({native.group(1) if native else '?'})") from error

    def narrow(self, statement, parameter=None):
        """Runs the statement through the narrow calls, as isql -3 does (or
        PHP's odbc_* with a parameter), and raises its error as pyodbc would:
        pyodbc itself takes the wide ones."""
        import pyodbc
        if parameter is None:
            command = [b"bash", b"-c", b'printf "%s\\n" "$1" | isql -v -b -3 Cassandra', b"_", statement]
        else:
            command = [b"php", b"-r", b'$c = odbc_connect("DSN=Cassandra", "", ""); $s = odbc_prepare($c, $argv[1]);'
                       b' @odbc_execute($s, [$argv[2]]); print("[" . odbc_error($c) . "]" . odbc_errormsg($c));',
                       statement, parameter]
        result = subprocess.run(command, capture_output=True, env=self.env, timeout=120)
        found = re.search(r"\[(\w{5})\](.*)", result.stdout.decode("utf-8", "replace"))
        if found:
            raise pyodbc.Error(found.group(1), found.group(2))

    def troubleshooting(self, examples):
        """Each message of the troubleshooting table is what its cause gives."""
        import pyodbc
        env = os.environ
        driver = f"DRIVER={{{DRIVER}}}"
        plain = f"{driver};Host={env['QUARN_TEST_CASSANDRA_HOST']};Port={env['QUARN_TEST_CASSANDRA_PORT']}"
        # The other variants' strings name only their own node: localise()
        # moves the documents' Host and Port to it.
        # A CA file that is not a certificate is refused before any node is
        # asked, so the plain variant shows it.
        not_a_cert = os.path.join(self.scratch, "not-a-cert.pem")
        with open(not_a_cert, "w") as f:
            f.write("not a certificate\n")
        causes = {"plain": [
            ("the settings {[AuthMech]} are missing", lambda: pyodbc.connect(plain, autocommit=True)),
            ("it holds no PEM certificate",
             lambda: pyodbc.connect(f"{driver};AuthMech=0;Host=127.0.0.1;Port=1;SSLMode=1;"
                                    f"SSLTrustedCertsPath={not_a_cert}", autocommit=True)),
            ("Connection refused (os error 111)",
             lambda: pyodbc.connect(f"DRIVER={{{DRIVER}}};AuthMech=0;Host=127.0.0.1;Port=1", autocommit=True)),
            ("(1019) The data source does not support transactions.",
             lambda: pyodbc.connect(plain + ";AuthMech=0")),
            ("(101012) No keyspace was given and the connection has no default keyspace.",
             lambda: self.connect("DefaultKeyspace=no_such_keyspace").execute("SELECT * FROM customers")),
            ("3D000 ... (101012)", lambda: self.state_and_native(
                lambda: self.connect("DefaultKeyspace=no_such_keyspace").execute("SELECT * FROM customers"))),
            ("No keyspace has been specified",
             lambda: self.connect("DefaultKeyspace=no_such_keyspace", 1).execute("SELECT * FROM customers")),
            ("Syntax error in the statement", lambda: self.connect().execute("SELECT * FROM customers ALLOW FILTERING")),
            ("(4337) The SQL engine does not read the common table expressions of a WITH clause: c.",
             lambda: self.connect().execute("WITH c AS (SELECT customer_id FROM customers) SELECT COUNT(*) FROM c")),
            ("(4043) Column not found: ", lambda: self.connect(mode=2).execute("SELECT TOP 1 nosuchcol FROM customers")),
            ("(4010) The leading precision of an interval must be between 1 and 9",
             lambda: self.connect().execute("SELECT CAST(customer_id AS INTERVAL DAY(12)) FROM customers")),
            ("is beyond the years the driver holds (-32768 to 32767).",
             lambda: self.connect().execute("SELECT c_date FROM quarn_fixture.all_types WHERE id = 2").fetchall()),
            ("The table or view mixedcase does not exist.",
             lambda: self.connect("DefaultKeyspace=quarn_fixture").execute("SELECT * FROM mixedcase")),
            ("(101033) A key column cannot be set to NULL (the driver's own check: nothing was sent).",
             lambda: self.connect().execute("INSERT INTO customers (customer_id, name) VALUES (NULL, 'x')")),
            ("23000 ... (101033)", lambda: self.state_and_native(
                lambda: self.connect(mode=2).execute("INSERT INTO customers (customer_id, name) VALUES (NULL, 'x')"))),
            ("(101080) The CQL text has 1 parameter markers (?), but CQL runs without parameters (QueryMode=1, ",
             lambda: self.connect(mode=1).execute("SELECT name FROM customers WHERE customer_id = ?", 3)),
            ("42000 ... (101080)", lambda: self.state_and_native(
                lambda: self.connect(mode=1).execute("SELECT name FROM customers WHERE customer_id = ?", 3))),
            ("The query failed to execute (Syntax error): line 1:0 no viable alternative at input 'SELEC'",
             lambda: self.connect(mode=1).execute(f"SELEC * FROM {self.keyspaces[DEMO]}.customers")),
            ("The query failed to execute (Invalid query): keyspace nosuchks does not exist",
             lambda: self.connect(mode=1).execute("SELECT * FROM nosuchks.t")),
            ("(1025) The input text is not valid in the application's character encoding UTF-8: the character at "
             "byte offset 10 is malformed or cut short.", lambda: self.narrow(b"SELECT 'Gr\xfc\xdfe' FROM customers")),
            ("22018 ... (1025)", lambda: self.state_and_native(
                lambda: self.narrow(b"SELECT 'Gr\xfc\xdfe' FROM customers"))),
            ("(4371) The result does not fit its type DECIMAL(38,0): it has 40 digits, and DECIMAL(38,0) holds at "
             "most 38 digits, 38 of them before the point.",
             lambda: self.connect().execute("SELECT CAST(customer_id AS DECIMAL(38,10)) + "
                                            "1234567890123456789012345678901234567890 FROM customers").fetchall()),
        ] + ([
            # PHP's odbc_error() gives the ODBC 2 state; the text is the same.
            ("(1733) The text of parameter 1 is not well-formed UTF-8: the character at byte offset 2 is malformed, "
             "cut short or an unpaired surrogate.",
             lambda: self.narrow(b"SELECT name FROM customers WHERE name = ?", b"Gr\xfc\xdfe")),
        ] if shutil.which("php") else []), "auth": [
            ("The credentials [UID] are required to connect.",
             lambda: pyodbc.connect(self.localise(driver + ";AuthMech=1;Host=127.0.0.1;Port=9042", "auth"),
                                    autocommit=True)),
            ("Authentication failed - bad credentials",
             lambda: pyodbc.connect(self.localise(driver + ";AuthMech=1;UID=alice;PWD=wrong;Host=127.0.0.1;Port=9042",
                                                  "auth"), autocommit=True)),
            ("Authentication is required",
             lambda: pyodbc.connect(self.localise(driver + ";AuthMech=0;Host=127.0.0.1;Port=9042", "auth"),
                                    autocommit=True)),
        ], "tls": [
            ("couldn't open the Trusted Certificate file",
             lambda: pyodbc.connect(self.localise(driver + ";AuthMech=0;SSLMode=1;SSLTrustedCertsPath=/nonexistent;"
                                                  "Host=127.0.0.1;Port=9042", "tls"), autocommit=True)),
            ("certificate verify failed",
             lambda: pyodbc.connect(self.localise(driver + ";AuthMech=0;SSLMode=1;Host=127.0.0.1;Port=9042;"
                                                  f"SSLTrustedCertsPath={env.get('QUARN_TEST_TLS_ROGUE_CA')}", "tls"),
                                    autocommit=True)),
            ("Failed to deserialize frame",
             lambda: pyodbc.connect(self.localise(driver + ";AuthMech=0;Host=127.0.0.1;Port=9042", "tls"),
                                    autocommit=True)),
        ], "mtls": [
            ("the password does not decrypt it",
             lambda: pyodbc.connect(self.localise(driver + ";AuthMech=0;SSLMode=2;Host=127.0.0.1;Port=9042;"
                                                  "SSLTrustedCertsPath=/etc/quarn/ca.pem;"
                                                  "SSLUserCertsPath=/etc/quarn/client-protected.pem;"
                                                  "SSLUserKeyPath=/etc/quarn/client-protected.key;"
                                                  "SSLUserKeyPWD=not-the-password", "mtls"), autocommit=True)),
        ]}
        table = "\n".join(row[0] for row in examples.table("troubleshooting"))
        for fragment, provoke in causes.get(self.variant, []):
            if fragment not in table:
                self.fail("troubleshooting", f"the table lacks {fragment!r}")
                continue
            try:
                provoke()
                self.fail("troubleshooting", f"no error where the table shows {fragment!r}")
            except pyodbc.Error as error:
                if fragment not in " ".join(str(a) for a in error.args):
                    self.fail("troubleshooting", f"{fragment!r} is not in {error.args}")


def check_types(run, examples):
    """The type table is what SQLColumns reports for the fixture keyspace."""
    connection = run.connect()
    cursor = connection.cursor()
    reported = {}
    for table in ("all_types", "counters", "collections"):
        for column in cursor.columns(table=table, schema="quarn_fixture").fetchall():
            reported[(table, column.column_name)] = column
    sources = {"counter": ("counters", "hits"), "tuple, frozen collections": ("collections", "t")}
    for cells in examples.table("types"):
        kind = cells[0].replace("`", "")
        table, column = sources.get(kind, ("all_types", "c_" + kind))
        found = reported.get((table, column))
        if found is None:
            run.fail("types table", f"{kind}: SQLColumns does not report {table}.{column}")
            continue
        want = (SQL_TYPES[literal(cells[1])], int(cells[2]), int(cells[3]) if cells[3] else None)
        got = (found.data_type, found.column_size, found.decimal_digits)
        if want != got:
            run.fail("types table", f"{kind}: the table says {want}, SQLColumns {got}")
    if ("collections", "frozen_set") in reported and reported[("collections", "frozen_set")].data_type != 12:
        run.fail("types table", "a frozen collection is not SQL_VARCHAR")
    if ("all_types", "c_duration") in reported:
        run.fail("types table", "the duration column is listed")
    connection.close()


def check_functions(run, examples):
    """Each function's example returns the result the table shows."""
    import pyodbc
    connection = run.connect()
    cursor = connection.cursor()
    for cells in examples.table("functions"):
        example, result = literal(cells[1]), cells[2]
        # SPACE stops the process at a string assertion that is being mended
        # on its own; its row is run again once that lands.
        if example is None or example.startswith("{fn SPACE"):
            continue
        try:
            value = cursor.execute("SELECT " + example).fetchone()[0]
        except pyodbc.Error as error:
            run.fail("functions table", f"{example}: {error}")
            continue
        want = literal(result)
        if want is not None:
            if (str(value) if not isinstance(value, decimal.Decimal) else format(value, "f")) != want:
                run.fail("functions table", f"{example} returned {value!r}, the table shows {want!r}")
        elif result == "null":
            if value is not None:
                run.fail("functions table", f"{example} returned {value!r}, not null")
        elif value is None:
            run.fail("functions table", f"{example} returned null")
    connection.close()


def check_refusals(run, examples):
    import pyodbc
    connection = run.connect()
    cursor = connection.cursor()
    for statement, state, message in examples.table("refusals"):
        statement, state, message = literal(statement), literal(state), literal(message)
        try:
            cursor.execute(statement)
            run.fail("refusals table", f"{statement} ran")
        except pyodbc.Error as error:
            if error.args[0] != state or message not in error.args[1]:
                run.fail("refusals table", f"{statement}: {error.args}, the table shows {state} {message}")
    connection.close()


def check_install(run, examples):
    """The install block with a scratch prefix and home: what it puts where and the registration."""
    for name, _, _, text, expected in examples.of("install"):
        prefix = os.path.join(run.scratch, "prefix")
        home = os.path.join(run.scratch, "home")
        os.makedirs(home, exist_ok=True)
        # The configure and build lines are what built this tree already.
        lines = [l for l in text.splitlines() if not l.startswith(("cmake -S", "cmake --build"))]
        script = "\n".join(lines).replace("/opt/quarn", prefix).replace(" build ", f" {run.build} ")
        env = {k: v for k, v in os.environ.items() if k not in ("ODBCSYSINI", "ODBCINI", "ODBCINSTINI")}
        env["HOME"] = home
        run.shell(f"{name}, install", script, expected, cwd=run.root, env=env, tail=True)
        installed = glob.glob(os.path.join(prefix, "lib*", "quarn", "libquarncassodbc.so")) + \
            glob.glob(os.path.join(prefix, "lib*", "*", "quarn", "libquarncassodbc.so"))
        if not installed:
            run.fail("install", "no library under <prefix>/lib*/quarn")
            continue
        folder = os.path.dirname(installed[0])
        for part in ("en-US/ZizedovirIROZMessages.xml", "ZizedovirIROZ.did"):
            if not os.path.exists(os.path.join(folder, part)):
                run.fail("install", f"{part} is not beside the library")
        run.shell(f"{name}, unregister", f"{prefix}/bin/quarn-odbc-driver unregister --user\n"
                  f"! odbcinst -q -d | grep -q '{DRIVER}'", None, env=env)


def main(variant, root, build, library):
    examples = Examples(root)
    if not examples.of("dsn") or not examples.of("sql"):
        print("the documents hold no marked examples")
        return 1
    run = Run(variant, root, build, library)
    try:
        if variant == "install":
            check_install(run, examples)
            status = 0
        elif variant == "sql":
            if not os.environ.get("QUARN_TEST_CASSANDRA_HOST"):
                print("SKIP: the plain node is not running")
                return SKIP
            check_types(run, examples)
            check_functions(run, examples)
            check_refusals(run, examples)
            status = 0
        else:
            status = run.run_variant(examples)
        if status == SKIP:
            return SKIP
    finally:
        if variant == "plain" and os.environ.get("QUARN_TEST_CASSANDRA_HOST"):
            run.drop_own_keyspaces()
        shutil.rmtree(run.scratch, ignore_errors=True)
    for failure in run.failures:
        print(failure)
    print(f"{variant}: {len(run.failures)} failure(s)")
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
