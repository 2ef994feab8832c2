#!/usr/bin/env bash
# SELECTs through isql (the narrow entry points) in the SQL query mode
# against the node: each answers the rows that CQL mode answers for the same
# question, runs without falling back to CQL, and the driver log shows the
# CQL the engine handed to Cassandra.  isql -b prints rows and errors and
# exits 0 either way, so its output is what is checked.
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1} port=${QUARN_TEST_CASSANDRA_PORT:-9042}
plain="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
fail() { echo "FAIL: $1"; echo "--- isql said:"; echo "$2"; exit 1; }

# The row lines of isql's table (the header line of names left out),
# sorted: the node may answer an IN in another order than a full read.
rows() { grep -E '^\|' <<<"$1" | tail -n +2 | sort || true; }

check() {  # SQL text, CQL text, a pattern of the CQL the log must show
  local sql=$1 cql=$2 pattern=$3 out expected
  rm -f "$logs"/*.log
  out=$(echo "$sql" | isql -v -b -k "$plain;QueryMode=0;LogLevel=4;LogPath=$logs" 2>&1)
  grep -q "\[ISQL\]ERROR\|S1000\|HY000\|42000" <<<"$out" && fail "mode 0 refused: $sql" "$out"
  expected=$(echo "$cql" | isql -v -b -k "$plain;QueryMode=1" 2>&1)
  [[ -n $(rows "$expected") ]] || fail "CQL mode found no rows: $cql" "$expected"
  [[ $(rows "$out") == "$(rows "$expected")" ]] ||
    fail "mode 0 rows differ from CQL mode's for: $sql" "$out"$'\n--- CQL mode said:\n'"$expected"
  grep -q "Falling back to trying CQL" "$logs"/*.log && fail "mode 0 fell back to CQL: $sql" "$(cat "$logs"/*.log)"
  # The log's lines end in CR LF.
  cat "$logs"/*.log | tr -d '\r' | grep -E "with the CQL query: $pattern" >/dev/null ||
    fail "no CQL matching $pattern in the log for: $sql" "$(grep 'CQL query' "$logs"/*.log || true)"
}

check "SELECT customer_id, name FROM quarn_demo.customers" \
      "SELECT customer_id, name FROM quarn_demo.customers" \
      'SELECT "customer_id", "name" FROM "quarn_demo"\."customers"$'
check "SELECT order_id, status FROM quarn_demo.orders WHERE customer_id = 1" \
      "SELECT order_id, status FROM quarn_demo.orders WHERE customer_id = 1" \
      'SELECT "order_id", "status" FROM "quarn_demo"\."orders" WHERE "customer_id" +=  1 +ALLOW FILTERING'
check "SELECT TOP 2 name FROM quarn_demo.customers" \
      "SELECT name FROM quarn_demo.customers LIMIT 2" \
      'SELECT "name" FROM "quarn_demo"\."customers" LIMIT 2'
check "SELECT COUNT(*) FROM quarn_demo.customers" \
      "SELECT COUNT(*) FROM quarn_demo.customers" \
      'SELECT COUNT\(\*\) FROM "quarn_demo"\."customers"'
check "SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id = 2 OR customer_id = 5" \
      "SELECT customer_id, name FROM quarn_demo.customers WHERE customer_id IN (5, 2)" \
      'SELECT "customer_id", "name" FROM "quarn_demo"\."customers"$'
# Prepared and executed, as isql runs every statement, a grouping on a column
# other than the table's first reads that column through the projection
# passed down while the tree is built; CQL cannot group by it, so the counts
# are made from CQL mode's column.
out=$(echo "SELECT vip, COUNT(*) FROM quarn_demo.customers GROUP BY vip" |
      isql -v -b -c -d"|" -k "$plain;QueryMode=0" 2>&1)
expected=$(echo "SELECT vip FROM quarn_demo.customers" | isql -v -b -c -d"|" -k "$plain;QueryMode=1" 2>&1 |
           tail -n +2 | grep -v "^SQLRowCount\|rows fetched\|^$" | sort | uniq -c | awk '{print $2 "|" $1}')
[[ -n $expected && $(tail -n +2 <<<"$out" | grep -v "^SQLRowCount\|rows fetched\|^$" | sort) == "$expected" ]] ||
  fail "GROUP BY vip counted otherwise than CQL mode's rows ($expected)" "$out"
# A Latin-1 literal in narrow text (isql passes the bytes it reads as they
# are) is not UTF-8: refused before any mode reads it, naming the byte offset
# of its first bad character; 22005 is 22018's ODBC 2 name (isql without -3),
# and the record is the same with -3. The same text in UTF-8 runs.
for mode in 0 2; do
  for odbc3 in "" -3; do
    out=$(printf "SELECT 'Gr\xfc\xdfe' FROM quarn_demo.customers\n" | isql -v -b $odbc3 -k "$plain;QueryMode=$mode" 2>&1)
    state=$([[ -n $odbc3 ]] && echo 22018 || echo 22005)
    grep -q "\[$state\].*(1025) .*UTF-8: the character at byte offset 10 is malformed" <<<"$out" ||
      fail "mode $mode${odbc3:+ (ODBC 3)}: a Latin-1 literal was not refused with its offset" "$out"
  done
  out=$(printf "SELECT 'Gr\xc3\xbc\xc3\x9fe' FROM quarn_demo.customers WHERE customer_id = 1\n" |
        isql -v -b -k "$plain;QueryMode=$mode" 2>&1)
  grep -qF $'| Gr\xc3\xbc\xc3\x9fe' <<<"$out" || fail "mode $mode: the UTF-8 literal" "$out"
done
echo "isql SQL SELECT: ok"
