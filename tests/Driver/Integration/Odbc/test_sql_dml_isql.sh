#!/usr/bin/env bash
# INSERT, UPDATE, DELETE and UPSERT through isql (the narrow entry points),
# run by the SQL engine in the SQL query mode and in the default mode: isql
# prints each statement's row count, and CQL mode then reads the rows the
# writes left.  isql -b exits 0 after an error too, so its output is checked.
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1} port=${QUARN_TEST_CASSANDRA_PORT:-9042}
plain="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port"
keyspace=quarn_sql_dml_isql
fail() { echo "FAIL: $1"; echo "--- isql said:"; echo "$2"; exit 1; }
cql() { echo "$1" | isql -v -b -c -d"|" -k "$plain;QueryMode=1" 2>&1; }
# The row lines of a CQL-mode read, sorted.
rows() { cql "SELECT k, v FROM $keyspace.t" | tail -n +2 | grep -v "^SQLRowCount\|rows fetched\|^$" | sort || true; }

cql "DROP KEYSPACE IF EXISTS $keyspace" >/dev/null
cql "CREATE KEYSPACE $keyspace WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}" >/dev/null
trap 'cql "DROP KEYSPACE IF EXISTS $keyspace" >/dev/null' EXIT

for mode in 0 2; do
  cql "DROP TABLE IF EXISTS $keyspace.t" >/dev/null
  cql "CREATE TABLE $keyspace.t (k int PRIMARY KEY, v int)" >/dev/null
  run() {  # SQL text, the row count isql must print, the rows CQL mode then reads
    local out
    out=$(echo "$1" | isql -v -b -k "$plain;QueryMode=$mode" 2>&1)
    grep -q "\[ISQL\]ERROR\|S1000\|HY000\|42000" <<<"$out" && fail "mode $mode refused: $1" "$out"
    grep -q "^SQLRowCount returns $2\$" <<<"$out" || fail "mode $mode: no row count $2 for: $1" "$out"
    [[ $(rows) == "$(sort <<<"$3")" ]] || fail "mode $mode: after $1 the rows are $(rows | tr '\n' ' '), not $3" "$out"
  }
  run "INSERT INTO $keyspace.t (k, v) VALUES (1, 10), (2, 20), (3, 30)" 3 $'1|10\n2|20\n3|30'
  run "INSERT INTO $keyspace.t SELECT k + 10, v FROM $keyspace.t WHERE k < 3" 2 $'1|10\n11|10\n12|20\n2|20\n3|30'
  run "UPDATE $keyspace.t SET v = 0 WHERE k = 2" 1 $'1|10\n11|10\n12|20\n2|0\n3|30'
  run "UPDATE $keyspace.t SET v = 5 WHERE v = 10" 2 $'1|5\n11|5\n12|20\n2|0\n3|30'
  run "DELETE FROM $keyspace.t WHERE k = 11 AND v = 5" 1 $'1|5\n12|20\n2|0\n3|30'
  run "DELETE FROM $keyspace.t WHERE v > 4" 3 $'2|0'
  run "UPSERT $keyspace.t SET k = 9, v = 9 WHERE k = 9" 1 $'2|0\n9|9'
  run "DELETE FROM $keyspace.t" 2 ""
done
echo "isql SQL DML: ok"
