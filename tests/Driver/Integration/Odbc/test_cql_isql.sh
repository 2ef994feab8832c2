#!/usr/bin/env bash
# CQL through isql in batch mode: in CQL mode a keyspace and table are made,
# written, read, truncated and dropped; LIST ROLES lists the password node's
# roles; in the default mode a text the SQL engine refuses is logged and run
# as CQL.  isql -b prints rows and errors and exits 0 either way, so the
# output is what is checked.
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1} port=${QUARN_TEST_CASSANDRA_PORT:-9042}
plain="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=$host;Port=$port"
ks=cdisql_cql
fail() { echo "$1"; echo "--- isql said:"; echo "$2"; exit 1; }

out=$(isql -v -b -k "$plain;QueryMode=1" 2>&1 <<CQL
DROP KEYSPACE IF EXISTS $ks
CREATE KEYSPACE $ks WITH replication = {'class': 'SimpleStrategy', 'replication_factor': 1}
CREATE TABLE $ks.t (k int PRIMARY KEY, v text)
INSERT INTO $ks.t (k, v) VALUES (1, 'one')
INSERT INTO $ks.t (k, v) VALUES (2, 'two');
SELECT k, v FROM $ks.t WHERE k = 2
TRUNCATE $ks.t
SELECT COUNT(*) AS left_over FROM $ks.t
DROP KEYSPACE $ks
CQL
)
grep -q "ERROR\|S1000\|HY000" <<<"$out" && fail "a statement failed" "$out"
grep -Eq "^\| 2 +\| two +\|" <<<"$out" || fail "the written row was not read back" "$out"
grep -Eq "^\| 0 +\|" <<<"$out" || fail "rows left after TRUNCATE" "$out"

if [[ -n ${QUARN_TEST_AUTH_HOST:-} && -n ${QUARN_TEST_AUTH_PASSWORD:-} ]]; then
  auth="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=1;Host=$QUARN_TEST_AUTH_HOST;Port=$QUARN_TEST_AUTH_PORT"
  auth+=";UID=$QUARN_TEST_AUTH_USER;PWD=$QUARN_TEST_AUTH_PASSWORD;QueryMode=1"
  out=$(echo "LIST ROLES" | isql -v -b -k "$auth" 2>&1)
  grep -Eq "^\| $QUARN_TEST_AUTH_USER +\|" <<<"$out" || fail "LIST ROLES did not list $QUARN_TEST_AUTH_USER" "$out"
else
  echo "note: no password node in the environment: LIST ROLES not tried"
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
out=$(echo "SELECT id FROM quarn_fixture.all_types WHERE id = 1 ALLOW FILTERING" |
      isql -v -b -k "$plain;LogLevel=4;LogPath=$logs" 2>&1)
grep -Eq "^\| 1 +\|" <<<"$out" || fail "the CQL fallback did not run" "$out"
grep -q "The query failed to be parsed as SQL: .*\. Falling back to trying CQL\." "$logs"/*.log ||
  fail "no fallback line in the connection log" "$(cat "$logs"/*.log)"
echo "isql CQL: ok"
