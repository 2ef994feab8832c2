#!/usr/bin/env bash
# UNPIVOT through isql in query modes 0 and 2 against the node, over a table
# of the test's own keyspace written in CQL mode: the NULL measures dropped,
# INCLUDE NULLS keeping them, and label values of a group's own.  isql -b
# prints rows and errors and exits 0 either way, so its output is checked.
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1} port=${QUARN_TEST_CASSANDRA_PORT:-9042}
base="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port"
ks=quarn_unpivot_isql
export LC_ALL=C
fail() { echo "FAIL: $1"; echo "--- isql said:"; echo "$2"; exit 1; }

# The row lines of isql's table without the header line, padding dropped.
rows() { grep -E '^\|' <<<"$1" | tail -n +2 | sed -E 's/ *\| */|/g' | sort || true; }

run() {  # query mode, statements (one a line)
  local out
  out=$(echo "$2" | isql -v -b -k "$base;QueryMode=$1" 2>&1)
  grep -q "\[ISQL\]ERROR\|S1000\|HY000\|42000\|HYC00" <<<"$out" && fail "refused in mode $1: $2" "$out"
  rows "$out"
}

if ! run 1 "DROP KEYSPACE IF EXISTS $ks" >/dev/null 2>&1; then
  echo "SKIP: no node"; exit 77
fi
trap 'run 1 "DROP KEYSPACE IF EXISTS $ks" >/dev/null 2>&1 || true' EXIT
run 1 "CREATE KEYSPACE $ks WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}
CREATE TABLE $ks.t (k int PRIMARY KEY, q1 int, q2 int, q3 bigint)
INSERT INTO $ks.t (k, q1, q2, q3) VALUES (1, 10, 11, 12)
INSERT INTO $ks.t (k, q1, q3) VALUES (2, 20, 22)" >/dev/null

check() {  # SQL text, the rows it must give (sorted, one a line)
  local got mode
  for mode in 0 2; do
    got=$(run $mode "$1")
    [[ $got == "$2" ]] || fail "rows differ in mode $mode for: $1"$'\n--- expected:\n'"$2" "$got"
  done
}

check "SELECT * FROM $ks.t UNPIVOT (amount FOR quarter IN (q1, q2, q3)) u" \
"|1|10|q1|
|1|11|q2|
|1|12|q3|
|2|20|q1|
|2|22|q3|"
check "SELECT * FROM $ks.t UNPIVOT INCLUDE NULLS (amount FOR quarter IN (q1, q2, q3)) u" \
"|1|10|q1|
|1|11|q2|
|1|12|q3|
|2|20|q1|
|2|22|q3|
|2||q2|"
check "SELECT * FROM $ks.t UNPIVOT ((m1, m2) FOR u IN ((q1, q2) AS 'H1', (q3, q3))) x" \
"|1|10|11|H1|
|1|12|12|q3_q3|
|2|22|22|q3_q3|"
echo "isql SQL unpivot: ok"
