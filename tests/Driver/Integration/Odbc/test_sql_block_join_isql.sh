#!/usr/bin/env bash
# Inner joins without equality keys through isql in query modes 0 and 2
# against the node, over tables of the test's own keyspace written in CQL
# mode: the integer columns alone (one block each side), the long text
# columns as well (many blocks each side), and a table without rows on either
# side.  The expected rows are worked out with awk from the rows that CQL
# mode reads back.  isql -b prints rows and errors and exits 0 either way, so
# its output is checked.
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1} port=${QUARN_TEST_CASSANDRA_PORT:-9042}
base="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port"
ks=quarn_block_join_isql
export LC_ALL=C
# To standard error: a failure inside $(run ...) would otherwise end the
# script with its message captured in a variable, unseen.
fail() { { echo "FAIL: $1"; echo "--- isql said:"; echo "$2" | head -40; } >&2; exit 1; }

# The row lines of isql's table without the header line, padding dropped.
rows() { grep -E '^\|' <<<"$1" | tail -n +2 | sed -E 's/ *\| */|/g' | sort || true; }

run() {  # query mode, statements (one a line)
  local out status=0
  # isql exits 0 after a refused statement; any other status is a crash or a
  # sanitizer's report, whose text is at the end of its output.
  out=$(echo "$2" | isql -v -b -k "$base;QueryMode=$1" 2>&1) || status=$?
  ((status == 0)) || fail "isql ended with status $status in mode $1: ${2:0:200}" "$(tail -n 60 <<<"$out")"
  grep -q "\[ISQL\]ERROR\|S1000\|HY000\|42000\|HYC00" <<<"$out" && fail "refused in mode $1: ${2:0:200}" "$out"
  rows "$out"
}

if ! run 1 "DROP KEYSPACE IF EXISTS $ks" >/dev/null 2>&1; then
  echo "SKIP: no node"; exit 77
fi
trap 'run 1 "DROP KEYSPACE IF EXISTS $ks" >/dev/null 2>&1 || true' EXIT

# a: 2,000 rows, b: 1,500 rows; s starts with the row's key in six digits
# and is 400 characters long, so that the text columns fill several blocks.
filler=$(printf 'x%.0s' $(seq 394))
inserts() {  # table, value column, rows, multiplier; one statement a line (isql reads short lines)
  awk -v t="$ks.$1" -v c="$2" -v n="$3" -v m="$4" -v f="$filler" 'BEGIN {
    for (k = 0; k < n; k++)
      printf "INSERT INTO %s (k, %s, s) VALUES (%d, %d, '\''%06d%s'\'')\n", t, c, k, (k * m) % 100000, k, f }'
}
run 1 "CREATE KEYSPACE $ks WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}
CREATE TABLE $ks.a (k int PRIMARY KEY, x int, s text)
CREATE TABLE $ks.b (k int PRIMARY KEY, y int, s text)
CREATE TABLE $ks.e (k int PRIMARY KEY, y int)" >/dev/null
run 1 "$(inserts a x 2000 7919)
$(inserts b y 1500 104729)" >/dev/null

left=$(run 1 "SELECT k, x FROM $ks.a")
right=$(run 1 "SELECT k, y FROM $ks.b")
[[ $(wc -l <<<"$left") == 2000 && $(wc -l <<<"$right") == 1500 ]] || fail "the rows read back" "$left"

check() {  # SQL text, the rows it must give (sorted, one a line)
  local got mode
  for mode in 0 2; do
    got=$(run $mode "$1")
    [[ $got == "$2" ]] || fail "rows differ in mode $mode for: $1"$'\n--- expected:\n'"$(head -5 <<<"$2")" "$got"
  done
}

# |lk|rk|lx|ry| of every pair with x + 99000 < y, worked out from the read rows.
pairs() {
  awk -F'|' 'NR == FNR { y[$2] = $3; next } { for (k in y) if ($3 + 99000 < y[k]) print $2 "|" k }' \
    <(echo "$right") <(echo "$left")
}
rare=$(pairs | awk -F'|' '{ printf "|%s|%s|\n", $1, $2 }' | sort)
(( $(wc -l <<<"$rare") > 20 )) || fail "too few pairs in the data" "$rare"
check "SELECT a.k, b.k FROM $ks.a a JOIN $ks.b b ON a.x + 99000 < b.y" "$rare"
check "SELECT a.k, b.k, {fn LEFT(a.s, 6)}, {fn LEFT(b.s, 6)}, {fn LENGTH(b.s)} FROM $ks.a a JOIN $ks.b b ON a.x + 99000 < b.y" \
      "$(pairs | awk -F'|' '{ printf "|%s|%s|%06d|%06d|400|\n", $1, $2, $1, $2 }' | sort)"

# The engine's low-level trace shows the blocks of each side: one each for
# the integer columns alone, several each with the texts.
trace=$(mktemp -d)
trap 'rm -rf "$trace"; run 1 "DROP KEYSPACE IF EXISTS $ks" >/dev/null 2>&1 || true' EXIT
blocks() {  # name, SQL text, the master and slave block limits wanted (a pattern each)
  TR4CE="1f:$trace/$1" run 0 "$2" >/dev/null
  grep -Eq "Master block limit: $3\b" "$trace/$1.log" && grep -Eq "Slave block limit: $4\b" "$trace/$1.log" ||
    fail "block limits of: $2" "$(grep -E 'block limit|hint block size' "$trace/$1.log")"
}
blocks one "SELECT a.k, b.k FROM $ks.a a JOIN $ks.b b ON a.x + 99000 < b.y" 1 1
blocks many "SELECT a.k, b.k, {fn LEFT(a.s, 6)}, {fn LEFT(b.s, 6)} FROM $ks.a a JOIN $ks.b b ON a.x + 99000 < b.y" \
       '([2-9]|[1-9][0-9]+)' '([2-9]|[1-9][0-9]+)'

# Every pair compared: the count of x < y.
count=$(awk -F'|' 'NR == FNR { y[NR] = $3; n = NR; next } { for (i = 1; i <= n; i++) if ($3 < y[i]) c++ } END { print c }' \
          <(echo "$right") <(echo "$left"))
check "SELECT COUNT(*) FROM $ks.a a JOIN $ks.b b ON a.x < b.y" "|$count|"
check "SELECT COUNT(*), MIN({fn LENGTH(a.s)}), MAX({fn LENGTH(b.s)}) FROM $ks.a a JOIN $ks.b b ON a.x < b.y" "|$count|400|400|"

check "SELECT a.k, e.k FROM $ks.a a JOIN $ks.e e ON a.x < e.y" ""
check "SELECT e.k, b.k FROM $ks.e e JOIN $ks.b b ON e.y < b.y" ""
echo "isql SQL block join: ok"
