#!/usr/bin/env bash
# isql connects with the plain node's DSN and with a connection string (its
# interactive banner says "Connected!"; batch mode prints nothing on success).
set -euo pipefail
library=$1
source "$(dirname "$0")/connect_common.sh" "$library"
out=$(echo quit | isql -v QuarnCassDSN 2>&1) || true
grep -q "Connected!" <<<"$out" || { echo "DSN connect failed: $out"; exit 1; }
text="DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1};Port=${QUARN_TEST_CASSANDRA_PORT:-9042}"
out=$(echo quit | isql -v -k "$text" 2>&1) || true
grep -q "Connected!" <<<"$out" || { echo "connection-string connect failed: $out"; exit 1; }
out=$(echo quit | isql -v -k "DRIVER={Quarn Cassandra ODBC Driver};AuthMech=0;Host=127.0.0.1;Port=abc" 2>&1) || true
if grep -q "Connected!" <<<"$out"; then echo "Port=abc connected"; exit 1; fi
echo "isql: ok"
