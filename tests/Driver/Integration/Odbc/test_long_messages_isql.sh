#!/usr/bin/env bash
# Diagnostics that quote long names and values, read the way isql and iusql
# read them: iusql (the wide calls) shows no record at all of a text that
# passes its buffer, isql (the narrow ones) shows it cut. Each record must
# show, within 511 units (iusql) or bytes (isql) with its SQLSTATE, the
# message's own words and the node's around what it quotes: the engine's
# refusal of a 600-letter name, a name of 200 three-byte characters in the
# narrow calls, the node's errors quoting a 600-letter value and a 2,000-letter
# column name, and a failed connect to a host of 2,000 accented letters.
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1} port=${QUARN_TEST_CASSANDRA_PORT:-9042}
plain="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port"
keyspace=quarn_long_messages_isql
export LC_ALL=C.UTF-8
folder=$(mktemp -d)
[[ -n $folder && -d $folder ]] || { echo "FAIL: no temporary folder"; exit 1; }
fail() { echo "FAIL: $1"; echo "--- the tool said:"; echo "$2"; exit 1; }
cql() { echo "$1" | isql -v -b -k "$plain;QueryMode=1" 2>&1; }
cleanup() { cql "DROP KEYSPACE IF EXISTS $keyspace" >/dev/null || true; rm -rf -- "$folder"; }
trap cleanup EXIT

# iusql takes a DSN only: the DSNs of this test, beside the registered driver.
dsn() {  # name, settings lines
  printf '[%s]\nDriver=Quarn Cassandra ODBC Driver\nAuthMech=0\nPort=%s\n%s\n' "$1" "$port" "$2" >>"$folder/odbc.ini"
}
repeat() { python3 -c 'import sys; print(sys.argv[1] * int(sys.argv[2]), end="")' "$1" "$2"; }
dsn Sql "Host=$host
QueryMode=0"
dsn Cql "Host=$host
QueryMode=1"
export ODBCINI=$folder/odbc.ini

out=$(cql "CREATE KEYSPACE IF NOT EXISTS $keyspace WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}")
grep -q "\[ISQL\]ERROR" <<<"$out" && fail "no keyspace" "$out"
out=$(cql "CREATE TABLE $keyspace.t (k int PRIMARY KEY, v text)")
grep -q "\[ISQL\]ERROR" <<<"$out" && fail "no table" "$out"

# check <what> <units|bytes> <output> <words>...: the output holds a line
# with every word, within 511 units or bytes.
check() {
  local what=$1 measure=$2 output=$3
  shift 3
  python3 - "$what" "$measure" "$output" "$@" <<'PY' || fail "$what" "$output"
import sys
what, measure, output, words = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
lines = [l for l in output.split("\n") if all(w in l for w in words)]
if not lines:
    sys.exit(f"{what}: no record with {words}")
raw = lines[0].encode("utf-8", "surrogateescape")
size = len(raw.decode("utf-8", "replace").encode("utf-16-le")) // 2 if measure == "units" else len(raw)
if size > 511:
    sys.exit(f"{what}: the record is {size} {measure}")
PY
}

name=$(repeat n 600)
out=$(echo "SELECT * FROM $keyspace.$name" | iusql -v -b Sql 2>&1 || true)
check "iusql, a name of 600 letters" units "$out" "(4027) The identifier nnnn" "..." \
  "is longer than the data source allows (255 characters)."
out=$(echo "SELECT * FROM $keyspace.$name" | isql -v -b -k "$plain;QueryMode=0" 2>&1 || true)
check "isql, a name of 600 letters" bytes "$out" "(4027) The identifier nnnn" "is longer than the data source allows"

wide=$(repeat '中' 200)
out=$(echo "SELECT * FROM $keyspace.$wide" | isql -v -b -k "$plain;QueryMode=0" 2>&1 || true)
check "isql, a name of 200 three-byte characters" bytes "$out" "(4276) The table or view $keyspace.中中" "..." \
  "does not exist."

value=$(repeat v 600)
for tool in iusql isql; do
  if [[ $tool == iusql ]]; then run=(iusql -v -b Cql); measure=units; else run=(isql -v -b -k "$plain;QueryMode=1"); measure=bytes; fi
  out=$(echo "INSERT INTO $keyspace.t (k, v) VALUES ('$value', 'x')" | "${run[@]}" 2>&1 || true)
  check "$tool, the node quotes a value of 600 letters" $measure "$out" "Invalid STRING constant (vvvv" "...) for \"k\" of type int"
  out=$(echo "SELECT $(repeat c 2000) FROM $keyspace.t" | "${run[@]}" 2>&1 || true)
  check "$tool, the node quotes a column name of 2,000 letters" $measure "$out" "(101003)" \
    "Undefined column name cccc" "... in table $keyspace.t"
done

out=$(echo quit | isql -v -k "DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$(repeat 'é' 2000);Port=$port" 2>&1 || true)
check "isql, a host of 2,000 accented letters" bytes "$out" "(101005) Unable to connect to the Cassandra cluster at éé" \
  "... (port $port)"
echo "ok"
