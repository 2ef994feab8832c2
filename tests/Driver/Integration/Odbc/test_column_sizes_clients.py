"""Applications that size their buffers from the column sizes the driver
reports, reading the table of column_sizes_common in QueryMode 0: arrow-odbc
(Python), DBD::ODBC (Perl) or odbc2parquet, the one named by the argument,
each with its own defaults (odbc2parquet, which caps every text and binary
buffer at 4096 bytes by default, given a larger --column-length-limit).
Skipped (77) when that client is not installed.

With the driver's default sizes a value longer than its column stops the
client with a truncation error, never a value cut short in silence; with
StringColumnLength and BinaryColumnLength as large as the values (and
DecimalColumnScale as many fraction digits as the decimals have) every value
comes whole: long text and blobs, decimals to their last digit, and the CQL
text of collections."""
import base64
import decimal
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from column_sizes_common import (  # noqa: E402
    BLOB_LIST, LONG_BLOB, LONG_TEXT, MAP_TEXT, ROWS, SKIP, WORDS_TEXT, connection_string, drop, keyspace_of, load)

WIDE = ";StringColumnLength=8000;BinaryColumnLength=8192;DecimalColumnScale=19"
# Row 2's decimal has 40 digits, more than any DECIMAL holds: left out here.
# odbc2parquet is also given --column-length-limit with these sizes.
QUERY = "SELECT id, t, b, d, lb, m, lt FROM {table} WHERE id IN (1, 3)"
SHORT_QUERY = "SELECT id, t, b FROM {table} WHERE id = 1"
TIMEOUT = 120

ARROW_READER = r"""
import base64, json, sys
from arrow_odbc import read_arrow_batches_from_odbc
rows = []
try:
    for batch in read_arrow_batches_from_odbc(query=sys.argv[1], connection_string=sys.argv[2]):
        for row in batch.to_pylist():
            rows.append({k: base64.b64encode(v).decode() if isinstance(v, bytes) else
                         (str(v) if v is not None and not isinstance(v, (int, str)) else v) for k, v in row.items()})
except Exception as error:
    print(json.dumps({"error": str(error)}))
    sys.exit(0)
print(json.dumps({"rows": rows}))
"""

PERL_READER = r"""
use strict; use warnings; use DBI; use JSON::PP; use MIME::Base64;
my ($sql, $dsn) = @ARGV;
my $dbh = DBI->connect("dbi:ODBC:$dsn", "", "", {RaiseError => 1, PrintError => 0});
my @rows;
my $ok = eval {
    my $sth = $dbh->prepare($sql);
    $sth->execute;
    while (my $row = $sth->fetchrow_hashref) {
        $row->{b} = encode_base64($row->{b}, "") if defined $row->{b};
        utf8::decode($row->{t}) if defined $row->{t};
        push @rows, $row;
    }
    1;
};
print JSON::PP->new->encode($ok ? {rows => \@rows} : {error => "$@"});
"""


def arrow_python():
    """An interpreter that imports arrow_odbc, or None."""
    for candidate in dict.fromkeys([sys.executable, shutil.which("python3"), "/usr/bin/python3"]):
        if candidate and subprocess.run([candidate, "-c", "import arrow_odbc"], capture_output=True).returncode == 0:
            return candidate
    return None


def run_arrow(python, query, settings):
    out = subprocess.run([python, "-c", ARROW_READER, query, connection_string(0, settings)],
                         capture_output=True, text=True, timeout=TIMEOUT)
    return json.loads(out.stdout or json.dumps({"error": out.stderr}))


def run_perl(query, settings):
    out = subprocess.run(["perl", "-e", PERL_READER, query, connection_string(0, settings)],
                         capture_output=True, text=True, timeout=TIMEOUT)
    return json.loads(out.stdout or json.dumps({"error": out.stderr}))


def odbc2parquet_binary():
    return shutil.which("odbc2parquet") or next(
        (p for p in [os.path.expanduser("~/.cargo/bin/odbc2parquet")] if os.access(p, os.X_OK)), None)


def run_odbc2parquet(binary, query, settings):
    """The rows of the Parquet file odbc2parquet writes, read back with
    pyarrow (its own interpreter), or the tool's error."""
    python = arrow_python()
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "out.par")
        # odbc2parquet caps every text and binary buffer at 4096 bytes unless
        # told otherwise, whatever size the driver reports.
        limit = ["--column-length-limit", "32768"] if settings else []
        out = subprocess.run([binary, "query", "--connection-string", connection_string(0, settings), *limit, target,
                              query], capture_output=True, text=True, timeout=TIMEOUT)
        if out.returncode != 0:
            return {"error": out.stderr}
        reader = ("import base64, json, sys, pyarrow.parquet as pq\n"
                  "rows = pq.read_table(sys.argv[1]).to_pylist()\n"
                  "print(json.dumps({'rows': [{k: base64.b64encode(v).decode() if isinstance(v, bytes) else "
                  "(str(v) if v is not None and not isinstance(v, (int, str)) else v) for k, v in r.items()} "
                  "for r in rows]}))\n")
        read = subprocess.run([python, "-c", reader, target], capture_output=True, text=True, timeout=TIMEOUT)
        return json.loads(read.stdout or json.dumps({"error": read.stderr}))


def check(name, table, run, failures):
    # The default sizes: the 5120-byte blob does not fit 4000 bytes.
    short = run(SHORT_QUERY.format(table=table), "")
    if "error" not in short:
        failures.append(f"{name}: the default sizes gave {len(short['rows'])} rows, no truncation error")
    elif not any(word in short["error"].lower() for word in ("trunc", "exceeds the maximum element length")):
        failures.append(f"{name}: the default sizes failed, but not with a truncation: {short['error'][:300]}")
    wide = run(QUERY.format(table=table), WIDE)
    if "error" in wide:
        failures.append(f"{name}: with the sizes set: {wide['error'][:500]}")
        return
    rows = {int(row["id"]): row for row in wide["rows"]}
    for key in (1, 3):
        text, blob, number, _integer = ROWS[key]
        row = rows.get(key, {})
        if row.get("t") != text:
            failures.append(f"{name}: row {key}'s text has {len(row.get('t') or '')} characters, not {len(text)}")
        if base64.b64decode(row.get("b") or "") != blob:
            failures.append(f"{name}: row {key}'s blob did not come whole")
        if row.get("d") is None or decimal.Decimal(row["d"]) != number:
            failures.append(f"{name}: row {key}'s decimal read {row.get('d')}, not {number}")
    if (rows.get(1, {}).get("lb"), rows.get(1, {}).get("m"), rows.get(1, {}).get("lt")) != (
            BLOB_LIST, MAP_TEXT, WORDS_TEXT):
        failures.append(f"{name}: the collections read {rows.get(1, {}).get('lb')!r}, {rows.get(1, {}).get('m')!r}")
    if len(LONG_TEXT) != 5000 or len(LONG_BLOB) != 5120:
        failures.append("the test's own values changed")


def main():
    client = sys.argv[1] if len(sys.argv) > 1 else "arrow-odbc"
    if client == "arrow-odbc":
        python = arrow_python()
        if python is None:
            print("SKIP: arrow-odbc is not installed (pip install arrow-odbc)")
            return SKIP
        run = lambda query, settings: run_arrow(python, query, settings)  # noqa: E731
    elif client == "dbd-odbc":
        if subprocess.run(["perl", "-MDBD::ODBC", "-MJSON::PP", "-e", "1"], capture_output=True).returncode != 0:
            print("SKIP: DBD::ODBC is not installed (apt-get install libdbd-odbc-perl)")
            return SKIP
        run = run_perl
    elif client == "odbc2parquet":
        binary = odbc2parquet_binary()
        if binary is None or arrow_python() is None:
            print("SKIP: odbc2parquet (cargo install odbc2parquet) or pyarrow is not installed")
            return SKIP
        run = lambda query, settings: run_odbc2parquet(binary, query, settings)  # noqa: E731
    else:
        print(f"unknown client {client}")
        return 2
    keyspace = keyspace_of(client)
    cql = load(keyspace)
    if cql is None:
        return SKIP
    failures = []
    try:
        check(client, f"{keyspace}.wide", run, failures)
    finally:
        drop(cql, keyspace)
    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
