#!/usr/bin/env bash
# The private unixODBC configuration of the driver's connect tests: the built
# library and DSNs of the local nodes (their variables, else the defaults).
set -euo pipefail
root=$1 folder=$2 library=$3
source "$root/scripts/lib.sh"
quarn_odbc_config_reset "$folder"
nl=$'\n'
plain="AuthMech=0${nl}Host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1}${nl}Port=${QUARN_TEST_CASSANDRA_PORT:-9042}"
auth="AuthMech=1${nl}Host=${QUARN_TEST_AUTH_HOST:-127.0.0.1}${nl}Port=${QUARN_TEST_AUTH_PORT:-9043}"
quarn_odbc_config "$folder" 'Quarn Cassandra ODBC Driver' "$library" QuarnCassDSN "$plain" QuarnCassAuthDSN "$auth"
