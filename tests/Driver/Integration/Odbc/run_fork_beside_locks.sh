#!/bin/bash
# Runs the fork program of one shape in a folder of the test's own under
# the build tree (made afresh): busy and connect with the log folder the
# connection string may name there; slowini with an odbc.ini of its own
# whose every open the preloaded shim makes take a second; stalled with a
# host name whose look-up the shim holds for 20 s, stalledfork for 10 s;
# stalledlog with a connection log in the folder whose first write to its
# file the shim holds for 10 s.
# Arguments: program, library, the connection's own pairs parted by ^
# (@FOLDER@ for the folder; the node's host and port are the run's unless
# named), shape, children or the shim, folder.
set -u
program=$1 library=$2 pairs=$3 shape=$4 extra=$5 folder=$6
case "$folder" in
  */fork-beside-locks/*) rm -rf -- "$folder" && mkdir -p -- "$folder" || exit 1 ;;
  *) echo "refusing the folder $folder" >&2; exit 2 ;;
esac
pairs=${pairs//@FOLDER@/$folder}
pairs=${pairs//^/;}
host="Host=${QUARN_TEST_CASSANDRA_HOST:-127.0.0.1};"
case ";$pairs" in *";Host="*) host= ;; esac
node="${host}Port=${QUARN_TEST_CASSANDRA_PORT:-9042};AuthMech=0"
if [ "$shape" = stalled ] || [ "$shape" = stalledfork ]; then
  stall=20000
  [ "$shape" = stalledfork ] && stall=10000
  export QUARN_STALLED_NAME=quarn-stalled-resolver.invalid QUARN_STALLED_MS=$stall
  LD_PRELOAD=$extra exec "$program" "$library" \
    "DRIVER={Quarn Cassandra ODBC Driver};Host=$QUARN_STALLED_NAME;AuthMech=0" "$shape"
fi
if [ "$shape" = stalledlog ]; then
  export QUARN_STALLED_LOG_FOLDER=$folder/logs QUARN_STALLED_LOG_MS=10000
  LD_PRELOAD=$extra exec "$program" "$library" \
    "DRIVER={Quarn Cassandra ODBC Driver};$node;LogLevel=6;LogPath=$folder/logs" "$shape"
fi
if [ "$shape" != slowini ]; then
  exec "$program" "$library" "DRIVER={Quarn Cassandra ODBC Driver};$node;$pairs" "$shape" "$extra"
fi
# A data source of several keys: the connect reads each with an open of its own.
{
  echo "[QuarnSlowIni]"
  echo "Driver=$library"
  echo "${node//;/$'\n'}"
  echo "Description=a settings file on a slow disk"
  echo "ApplicationName=fork-beside-locks"
} > "$folder/odbc.ini"
# The system's files elsewhere: only the data source's file is slow.
mkdir -p -- "$folder/system" && : > "$folder/system/odbcinst.ini" && : > "$folder/system/odbc.ini"
export ODBCINI=$folder/odbc.ini ODBCSYSINI=$folder/system QUARN_SLOW_OPEN_FILE=$folder/odbc.ini QUARN_SLOW_OPEN_MS=1000
LD_PRELOAD=$extra exec "$program" "$library" "DSN=QuarnSlowIni" slowini
