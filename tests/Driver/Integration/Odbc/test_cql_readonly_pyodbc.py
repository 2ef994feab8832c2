"""A read-only driver (its product file says so) writes nothing to the node,
whichever road a statement takes: refused by the SQL engine in SQL mode and
in the default mode (INSERT, UPDATE, DELETE and UPSERT run by the engine
included), or sent as CQL in CQL mode or by the TRUNCATE TABLE rewrite.  Reads
still run.  The read-only copy of the driver lives in a folder of its own
with a product file made by the build's generator.

Arguments: the driver library, the product-file generator and the product
values file of the build."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SQLSTATE = re.compile(r"^[0-9A-Z]{5}$")
KEYSPACE = "cdpy_readonly"


def main(library, generator, values):
    failures = []
    folder = tempfile.mkdtemp()
    try:
        shutil.copy(library, folder)
        shutil.copytree(os.path.join(os.path.dirname(library), "en-US"), os.path.join(folder, "en-US"))
        with open(values, encoding="utf-8") as f:
            read_only_values = f.read().replace("<access-mode>rw</access-mode>", "<access-mode>r</access-mode>")
        with open(os.path.join(folder, "values.xml"), "w", encoding="utf-8") as f:
            f.write(read_only_values)
        subprocess.run([generator, os.path.join(folder, "values.xml"), os.path.join(folder, "ZizedovirIROZ.did")],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(folder, "odbcinst.ini"), "w", encoding="ascii") as f:
            for name, path in (("Quarn RO", os.path.join(folder, os.path.basename(library))), ("Quarn RW", library)):
                f.write(f"[{name}]\nDriver={path}\nSetup={path}\nDontDLClose=1\nThreading=0\n\n")
        open(os.path.join(folder, "odbc.ini"), "w").close()
        os.environ["ODBCSYSINI"] = folder
        os.environ["ODBCINI"] = os.path.join(folder, "odbc.ini")
        import pyodbc

        address = (f"Host={os.environ.get('QUARN_TEST_CASSANDRA_HOST', '127.0.0.1')};"
                   f"Port={os.environ.get('QUARN_TEST_CASSANDRA_PORT', '9042')};AuthMech=0")
        writer = pyodbc.connect(f"DRIVER={{Quarn RW}};{address};QueryMode=1", autocommit=True).cursor()
        writer.execute(f"DROP KEYSPACE IF EXISTS {KEYSPACE}")
        writer.execute(f"CREATE KEYSPACE {KEYSPACE} WITH replication = "
                       "{'class': 'SimpleStrategy', 'replication_factor': 1}")
        writer.execute(f"CREATE TABLE {KEYSPACE}.t (k int PRIMARY KEY, v int)")
        writer.execute(f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (1, 1)")

        writes = [
            (2, f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (2, 2)"),
            (1, f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (3, 3)"),
            (1, f"UPDATE {KEYSPACE}.t SET v = 9 WHERE k = 1"),
            (2, f"TRUNCATE TABLE {KEYSPACE}.t"),
            (1, f"TRUNCATE {KEYSPACE}.t"),
            (1, f"CREATE INDEX t_v ON {KEYSPACE}.t (v)"),
            (1, f"ALTER TABLE {KEYSPACE}.t ADD w text"),
            (1, f"DROP TABLE {KEYSPACE}.t"),
            (1, f"GRANT SELECT ON KEYSPACE {KEYSPACE} TO nobody"),
        ]
        # The engine's own writes, in SQL mode and in the default mode.
        for mode in (0, 2):
            writes += [
                (mode, f"INSERT INTO {KEYSPACE}.t (k, v) VALUES (4, 4), (5, 5)"),
                (mode, f"INSERT INTO {KEYSPACE}.t SELECT k + 10, v FROM {KEYSPACE}.t"),
                (mode, f"UPDATE {KEYSPACE}.t SET v = 9 WHERE k = 1"),
                (mode, f"UPDATE {KEYSPACE}.t SET v = 9"),
                (mode, f"DELETE FROM {KEYSPACE}.t WHERE k = 1"),
                (mode, f"DELETE FROM {KEYSPACE}.t WHERE v = 1"),
                (mode, f"UPSERT {KEYSPACE}.t SET k = 6, v = 6 WHERE k = 6"),
            ]
        logs = os.path.join(folder, "logs")
        os.mkdir(logs)
        secret = "cd35-ReadOnly-9c1d"
        writes.append((1, f"CREATE ROLE cd35_ro WITH PASSWORD = '{secret}'"))
        readers = {mode: pyodbc.connect(f"DRIVER={{Quarn RO}};{address};QueryMode={mode};LogLevel=6;LogPath={logs}",
                                        autocommit=True)
                   for mode in (0, 1, 2)}
        for mode, text in writes:
            try:
                readers[mode].cursor().execute(text)
                failures.append(f"mode {mode}: {text!r} ran on a read-only connection")
            except pyodbc.Error as error:
                if not any(isinstance(a, str) and SQLSTATE.match(a) for a in error.args):
                    failures.append(f"mode {mode}: {text!r}: no SQLSTATE in {error.args}")
        cursor = readers[1].cursor()
        cursor.execute(f"SELECT k, v FROM {KEYSPACE}.t")
        rows = sorted(tuple(r) for r in cursor.fetchall())
        if rows != [(1, 1)]:
            failures.append(f"the table after the refused writes: {rows}")
        writer.execute(f"SELECT index_name FROM system_schema.indexes WHERE keyspace_name = '{KEYSPACE}'")
        if writer.fetchall():
            failures.append("an index was made on a read-only connection")
        writer.execute(f"SELECT column_name FROM system_schema.columns WHERE keyspace_name = '{KEYSPACE}' "
                       "AND table_name = 't'")
        if sorted(r[0] for r in writer.fetchall()) != ["k", "v"]:
            failures.append("the table's columns changed on a read-only connection")
        writer.execute(f"DROP KEYSPACE {KEYSPACE}")
        for reader in readers.values():
            reader.close()
        for name in os.listdir(logs):
            with open(os.path.join(logs, name), encoding="utf-8", errors="replace") as f:
                if secret in f.read():
                    failures.append(f"a refused statement's password reached the log {name}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
