#!/usr/bin/env bash
# CREATE TABLE and DROP TABLE through isql (the narrow entry points) in the
# SQL query modes (QueryMode=0 and 2): the engine makes and drops the table
# on the node without falling back to CQL, the same statement again is
# "already exists" or "does not exist" naming the bare table, CREATE TABLE AS
# SELECT fails and makes nothing, and CREATE INDEX is not supported in SQL
# mode and runs as CQL in the default mode; a column type the data source
# does not name is refused naming it, the key written after the columns or
# in the column's definition alike; a second primary key and NOT NULL outside
# the key are refused and make nothing, NOT NULL on a key column is kept. isql -b prints rows and errors and exits 0 either way, so its
# output is what is checked; isql asks for the ODBC 2 behaviour, whose states
# for these are S0001, S0002 and S1C00.
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1} port=${QUARN_TEST_CASSANDRA_PORT:-9042}
plain="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port"
keyspace=quarn_ddl_isql
logs=$(mktemp -d)
fail() { echo "FAIL: $1"; echo "--- isql said:"; echo "$2"; exit 1; }
cql() { echo "$1" | isql -v -b -k "$plain;QueryMode=1" 2>&1; }
cleanup() { cql "DROP KEYSPACE IF EXISTS $keyspace" >/dev/null || true; rm -rf "$logs"; }
trap cleanup EXIT

out=$(cql "DROP KEYSPACE IF EXISTS $keyspace")
out=$(cql "CREATE KEYSPACE $keyspace WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}")
grep -q "\[ISQL\]ERROR" <<<"$out" && fail "no keyspace" "$out"
cql "CREATE TABLE $keyspace.t (k int PRIMARY KEY, v text)" >/dev/null

# The table names of the keyspace, one a line, from system_schema in CQL mode.
tables() {
  cql "SELECT table_name FROM system_schema.tables WHERE keyspace_name = '$keyspace'" |
    grep -E '^\|' | tail -n +2 | tr -d '| ' | sort
}
columns() {
  cql "SELECT column_name FROM system_schema.columns WHERE keyspace_name = '$keyspace' AND table_name = '$1'" |
    grep -E '^\|' | tail -n +2 | tr -d '| ' | sort | tr '\n' ' '
}
run() {  # mode, SQL text: isql's output, the driver log in $logs
  rm -f "$logs"/*.log
  echo "$2" | isql -v -b -k "$plain;QueryMode=$1;LogLevel=4;LogPath=$logs" 2>&1
}

for mode in 0 2; do
  t2=t2_m$mode
  out=$(run $mode "CREATE TABLE $keyspace.$t2 (k int, v text, PRIMARY KEY (k))")
  grep -q "\[ISQL\]ERROR" <<<"$out" && fail "mode $mode: CREATE TABLE refused" "$out"
  grep -q "Falling back to trying CQL" "$logs"/*.log && fail "mode $mode: CREATE TABLE fell back to CQL" "$out"
  [[ $(columns $t2) == "k v " ]] || fail "mode $mode: the columns of $t2 on the node: $(columns $t2)" "$out"
  out=$(run $mode "CREATE TABLE $keyspace.$t2 (k int, v text, PRIMARY KEY (k))")
  grep -q "S0001" <<<"$out" && grep -q "$t2" <<<"$out" || fail "mode $mode: CREATE TABLE again is not S0001" "$out"

  out=$(run $mode "DROP TABLE $keyspace.$t2")
  grep -q "\[ISQL\]ERROR" <<<"$out" && fail "mode $mode: DROP TABLE refused" "$out"
  grep -q "Falling back to trying CQL" "$logs"/*.log && fail "mode $mode: DROP TABLE fell back to CQL" "$out"
  tables | grep -qx "$t2" && fail "mode $mode: $t2 is still on the node" "$out"
  out=$(run $mode "DROP TABLE $keyspace.$t2")
  grep -q "S0002" <<<"$out" && grep -q "$t2" <<<"$out" || fail "mode $mode: DROP TABLE again is not S0002" "$out"

  # The key written in the column's definition makes the table the engine
  # makes from the key written after the columns, the key the same.
  t5=t5_m$mode
  out=$(run $mode "CREATE TABLE $keyspace.$t5 (k int PRIMARY KEY, v text)")
  grep -q "\[ISQL\]ERROR" <<<"$out" && fail "mode $mode: CREATE TABLE with an inline key refused" "$out"
  grep -q "Falling back to trying CQL" "$logs"/*.log && fail "mode $mode: the inline key fell back to CQL" "$out"
  [[ $(columns $t5) == "k v " ]] || fail "mode $mode: the columns of $t5 on the node: $(columns $t5)" "$out"
  keys=$(cql "SELECT column_name, kind FROM system_schema.columns WHERE keyspace_name = '$keyspace' AND table_name = '$t5'" |
    grep -E '^\|' | tr -d ' ' | grep -c '|k|partition_key|' || true)
  [[ $keys == 1 ]] || fail "mode $mode: k is not the partition key of $t5" "$out"

  # One primary key: a second declaration, in a column's definition or
  # after the columns, is refused naming it (mode 2 then sends the text to
  # Cassandra, whose refusal follows), and NOT NULL outside the key is
  # refused by the driver before anything is sent; nothing is made.
  for form in "k int PRIMARY KEY, j int PRIMARY KEY|PRIMARY KEY (j), after PRIMARY KEY (k)" \
              "k int PRIMARY KEY, j int, PRIMARY KEY (j)|PRIMARY KEY (j), after PRIMARY KEY (k)" \
              "k int, j int, PRIMARY KEY (k, j), PRIMARY KEY (j)|PRIMARY KEY (j), after PRIMARY KEY (k, j)"; do
    out=$(run $mode "CREATE TABLE $keyspace.t6_m$mode (${form%%|*})")
    grep -q "(4374) The CREATE TABLE statement declares a second primary key, ${form#*|}" <<<"$out" ||
      fail "mode $mode: CREATE TABLE (${form%%|*}) is not refused naming its second key" "$out"
    if [[ $mode == 2 ]]; then
      grep -q "\[Cassandra\]" <<<"$out" || fail "mode 2: no refusal of Cassandra after the engine's" "$out"
    else
      grep -q "\[Cassandra\]" <<<"$out" && fail "mode 0: CREATE TABLE (${form%%|*}) reached Cassandra" "$out"
    fi
  done
  out=$(run $mode "CREATE TABLE $keyspace.t7_m$mode (k int PRIMARY KEY, v int NOT NULL)")
  grep -q "(101060) The column v is declared NOT NULL outside the primary key" <<<"$out" ||
    fail "mode $mode: NOT NULL outside the key is not refused" "$out"
  grep -q "\[Cassandra\]" <<<"$out" && fail "mode $mode: NOT NULL outside the key reached Cassandra" "$out"
  tables | grep -qx "t[67]_m$mode" && fail "mode $mode: a refused key made a table" "$out"
  # NOT NULL stays on a key column; of PRIMARY KEY (a, b) the first column
  # is the partition key and the others clustering columns.
  t8=t8_m$mode
  out=$(run $mode "CREATE TABLE $keyspace.$t8 (a int NOT NULL, b int NOT NULL, v int, PRIMARY KEY (a, b))")
  grep -q "\[ISQL\]ERROR" <<<"$out" && fail "mode $mode: NOT NULL on key columns refused" "$out"
  kinds=$(cql "SELECT column_name, kind FROM system_schema.columns WHERE keyspace_name = '$keyspace' AND table_name = '$t8'" |
    grep -E '^\|' | tail -n +2 | tr -d ' ' | sort | tr '\n' ' ')
  [[ $kinds == "|a|partition_key| |b|clustering| |v|regular| " ]] || fail "mode $mode: the key of $t8: $kinds" "$out"
  out=$(run $mode "CREATE TABLE $keyspace.t9_m$mode (k int NOT NULL PRIMARY KEY, v int NULL)")
  grep -q "\[ISQL\]ERROR" <<<"$out" && fail "mode $mode: NOT NULL on the key column refused" "$out"

  # A column type the data source does not name is refused as a column
  # type, with where the names are listed, not as an interval, with the key
  # after the columns or in the column's definition; CAST takes it.
  for type in INTEGER REAL "NUMERIC(5,2)" "CHAR(3)" "DOUBLE PRECISION" BIT "VARBINARY(4)" "WVARCHAR(5)"; do
    for form in "k $type, PRIMARY KEY (k)" "k $type PRIMARY KEY, v text"; do
      out=$(run $mode "CREATE TABLE $keyspace.t4_m$mode ($form)")
      grep -q "(4373) The column type ${type%%(*} is not a type name of the data source" <<<"$out" &&
        grep -q "SQLGetTypeInfo returns, which docs/sql.md lists" <<<"$out" ||
        fail "mode $mode: CREATE TABLE ($form) does not name an unknown column type" "$out"
      grep -qi "interval" <<<"$out" && fail "mode $mode: CREATE TABLE ($form) speaks of an interval" "$out"
    done
  done
  tables | grep -qx "t4_m$mode" && fail "mode $mode: a refused CREATE TABLE made a table" "$out"
  out=$(run $mode "SELECT CAST(k AS INTEGER) AS c FROM $keyspace.t")
  grep -q "\[ISQL\]ERROR" <<<"$out" && fail "mode $mode: CAST(k AS INTEGER) refused" "$out"

  out=$(run $mode "CREATE TABLE $keyspace.t3_m$mode AS SELECT k, v FROM $keyspace.t")
  grep -q "\[ISQL\]ERROR" <<<"$out" || fail "mode $mode: CREATE TABLE AS SELECT ran" "$out"
  tables | grep -qx "t3_m$mode" && fail "mode $mode: CREATE TABLE AS SELECT made a table" "$out"

  out=$(run $mode "CREATE INDEX t_v_m$mode ON $keyspace.t (v)")
  if [[ $mode == 0 ]]; then
    grep -q "S1C00" <<<"$out" || fail "mode 0: CREATE INDEX is not S1C00" "$out"
  else
    grep -q "\[ISQL\]ERROR" <<<"$out" && fail "mode 2: CREATE INDEX did not run as CQL" "$out"
    # The node lists a new index once its schema change has settled, which
    # can take a moment after CREATE INDEX returns.
    listed=0
    for _ in $(seq 1 20); do
      cql "SELECT index_name FROM system_schema.indexes WHERE keyspace_name = '$keyspace'" | grep -q "t_v_m2" &&
        { listed=1; break; }
      sleep 0.5
    done
    [[ $listed == 1 ]] || fail "mode 2: no index on the node" "$out"
  fi
done
echo "ok"
