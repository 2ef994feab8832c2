#!/usr/bin/env bash
# GROUP BY and aggregates through isql in the SQL query mode against the
# node: each answer is worked out again from the table's plain rows, read in
# the same mode.  isql -b prints rows and errors and exits 0 either way, so
# its output is what is checked.
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1} port=${QUARN_TEST_CASSANDRA_PORT:-9042}
plain="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port;QueryMode=0"
export LC_ALL=C
fail() { echo "FAIL: $1"; echo "--- isql said:"; echo "$2"; exit 1; }

# The row lines of isql's table without the header line, padding dropped.
rows() { grep -E '^\|' <<<"$1" | tail -n +2 | sed -E 's/ *\| */|/g' | sort || true; }

run() {
  local out
  out=$(echo "$1" | isql -v -b -k "$plain" 2>&1)
  grep -q "\[ISQL\]ERROR\|S1000\|HY000\|42000\|HYC00" <<<"$out" && fail "refused: $1" "$out"
  rows "$out"
}

check() {  # SQL text, the rows it must give (sorted, one a line)
  local got
  got=$(run "$1")
  [[ $got == "$2" ]] || fail "rows differ for: $1"$'\n--- expected:\n'"$2" "$got"
}

# |vip|customer_id|name| for each customer.
base=$(run "SELECT vip, customer_id, name FROM quarn_demo.customers")
[[ -n $base ]] || fail "no customers" "$base"

# Per vip: COUNT(*), MIN(name) by bytes, MAX(customer_id).
grouped=$(awk -F'|' '{ n[$2]++; if (!($2 in lo) || $4 < lo[$2]) lo[$2] = $4; if (!($2 in hi) || $3 + 0 > hi[$2]) hi[$2] = $3 + 0 }
  END { for (k in n) printf "|%s|%d|%s|%d|\n", k, n[k], lo[k], hi[k] }' <<<"$base" | sort)
check "SELECT vip, COUNT(*), MIN(name), MAX(customer_id) FROM quarn_demo.customers GROUP BY vip" "$grouped"

# HAVING keeps the groups of more than one customer.
having=$(awk -F'|' '$3 > 1 { printf "|%s|%s|\n", $2, $3 }' <<<"$grouped")
check "SELECT vip, COUNT(*) FROM quarn_demo.customers GROUP BY vip HAVING COUNT(*) > 1" "$having"

# A text key groups by sorting: one group per name.
names=$(awk -F'|' '{ n[$4]++ } END { for (k in n) printf "|%s|%d|\n", k, n[k] }' <<<"$base" | sort)
check "SELECT name, COUNT(*) FROM quarn_demo.customers GROUP BY name" "$names"

count=$(wc -l <<<"$base")
check "SELECT COUNT(*) FROM quarn_demo.customers" "|$count|"
check "SELECT SUM(customer_id), AVG(customer_id) FROM quarn_demo.customers" \
      "$(awk -F'|' '{ s += $3 } END { printf "|%d|%d|\n", s, s / NR }' <<<"$base")"
# No row passes the filter: one row of COUNT 0 and NULL sums.
check "SELECT COUNT(*), SUM(customer_id), MAX(name) FROM quarn_demo.customers WHERE customer_id < 0" "|0|||"
echo "isql SQL aggregates: ok"
