#!/usr/bin/env bash
# SUM and AVG of intervals through isql against the node, in query modes 0
# (SQL) and 2 (SQL with CQL fallback): grouped by MOD(id, 3), ungrouped and
# with DISTINCT, over intervals made from the integers of quarn_paging.items
# (bucket = id % 100) on ids whose buckets repeat within each group.  isql
# reads the intervals as text, unconverted; each answer is worked out again
# from the plain rows, read in the same mode.  A CAST to an interval type has
# the precisions it names (SECOND(9,3): 3 fractional digits, as the mean
# has), and the engine's division of an interval cuts toward zero.  A SUM past the leading precision
# fails when it is read.  isql -b exits 0 either way, so its output is what is
# checked.
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1} port=${QUARN_TEST_CASSANDRA_PORT:-9042}
export LC_ALL=C
fail() { echo "FAIL: $1"; echo "--- isql said:"; echo "$2"; exit 1; }

ids=$(echo {0..11} {300..311} {600..606} | tr ' ' ',')

# The row lines of isql's table without the header line, padding dropped.
rows() { grep -E '^\|' <<<"$1" | tail -n +2 | sed -E 's/ *\| */|/g' | sort || true; }

run() {  # mode, SQL text: the rows, or the failure when it is refused
  local out
  out=$(echo "$2" | isql -v -b -k "DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port;QueryMode=$1" 2>&1)
  grep -q "\[ISQL\]ERROR\|S1000\|HY000\|42000\|HYC00\|22015" <<<"$out" && fail "mode $1 refused: $2" "$out"
  rows "$out"
}

check() {  # mode, SQL text, the rows it must give (sorted, one a line)
  local got
  got=$(run "$1" "$2")
  [[ $got == "$3" ]] || fail "mode $1, rows differ for: $2"$'\n--- expected:\n'"$3" "$got"
}

# awk over |id|bucket| lines: per group (or one group "all") the sum of the
# values and their mean cut to 9 digits, each value once when distinct=1.
expect() {  # grouped (1/0), distinct (1/0), the plain rows
  awk -F'|' -v grouped="$1" -v distinct="$2" '
    { g = grouped ? $2 % 3 : "all"; if (distinct && ((g, $3) in seen)) next; seen[g, $3] = 1; s[g] += $3; n[g]++ }
    END {
      for (g in s) {
        whole = int(s[g] / n[g]); rest = s[g] - whole * n[g]
        # The 3 fractional digits of SECOND(9,3) by long division, cut toward zero.
        fraction = ""; for (i = 0; i < 3; i++) { rest *= 10; d = int(rest / n[g]); fraction = fraction d; rest -= d * n[g] }
        if (grouped) printf "|%s|%d|%d.%s|\n", g, s[g], whole, fraction
        else printf "|%d|%d.%s|\n", s[g], whole, fraction
      }
    }' <<<"$3" | sort
}

for mode in 0 2; do
  base=$(run $mode "SELECT id, bucket FROM quarn_paging.items WHERE id IN ($ids)")
  [[ $(wc -l <<<"$base") -eq 31 ]] || fail "mode $mode: not the 31 rows" "$base"
  for distinct in 0 1; do
    q=""; [[ $distinct == 1 ]] && q="DISTINCT "
    aggregates="SUM(${q}CAST(bucket AS INTERVAL DAY(5))), AVG(${q}CAST(bucket AS INTERVAL SECOND(9,3)))"
    check $mode "SELECT MOD(id, 3), $aggregates FROM quarn_paging.items WHERE id IN ($ids) GROUP BY MOD(id, 3)" \
          "$(expect 1 $distinct "$base")"
    check $mode "SELECT $aggregates FROM quarn_paging.items WHERE id IN ($ids)" "$(expect 0 $distinct "$base")"
  done
  # Each value fits the leading precision 9 the CAST names, the sum of 1.8 * 10^9
  # days does not: SQLGetData fails (22015, which the pyodbc test reads with
  # its text), and isql, which prints no diagnostic of SQLGetData, shows the
  # row without the value.
  out=$(echo "SELECT SUM(CAST(bucket * 100000000 AS INTERVAL DAY(9))) FROM quarn_paging.items WHERE id IN (3, 4, 5, 6)" |
        isql -v -b -k "DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port;QueryMode=$mode" 2>&1)
  grep -q "1 rows fetched" <<<"$out" && ! grep -q "1800000000" <<<"$out" || fail "mode $mode: the sum was shown" "$out"
done
echo "isql interval aggregates: ok"
