#!/usr/bin/env bash
# Installing as a user would: cmake --install into a prefix puts the library,
# its message files and its product file in one folder; the installed script
# registers the driver for the user with unixODBC and removes it again.  The
# home folder is a scratch folder, so nothing of the machine's is touched.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
export HOME=$scratch/home
mkdir -p "$HOME"
unset ODBCSYSINI ODBCINSTINI ODBCINI

cmake --install "$build" --prefix "$prefix" >/dev/null
library=$(ls "$prefix"/lib*/quarn/libquarncassodbc.so)
folder=$(dirname "$library")
for file in ZizedovirIROZ.did en-US/ZizedovirIROZMessages.xml en-US/DSMessages.xml; do
  [[ -f $folder/$file ]] || { echo "missing after install: $folder/$file"; exit 1; }
done

"$prefix/bin/quarn-odbc-driver" register --user >/dev/null
"$prefix/bin/quarn-odbc-driver" register --user >/dev/null   # again: replaced, not counted twice
grep -q "^Driver=$(readlink -f "$library")\$" "$HOME/.odbcinst.ini" || { cat "$HOME/.odbcinst.ini"; exit 1; }
[[ $(grep -c '^\[Quarn Cassandra ODBC Driver\]' "$HOME/.odbcinst.ini") == 1 ]] || { cat "$HOME/.odbcinst.ini"; exit 1; }
odbcinst -q -d | grep -q '^\[Quarn Cassandra ODBC Driver\]' || { echo "unixODBC does not see the driver"; exit 1; }
# The Threading level is written, 0 unless asked otherwise (the users' guide's
# section on threads), as unixODBC reads it back; a level it has not is refused.
[[ $(odbcinst -q -d -n 'Quarn Cassandra ODBC Driver' | grep -c '^Threading=0$') == 1 ]] \
  || { echo "no Threading=0 in the entry"; cat "$HOME/.odbcinst.ini"; exit 1; }
"$prefix/bin/quarn-odbc-driver" register --user --threading 2 >/dev/null
[[ $(odbcinst -q -d -n 'Quarn Cassandra ODBC Driver' | grep -c '^Threading=') == 1 ]] \
  && odbcinst -q -d -n 'Quarn Cassandra ODBC Driver' | grep -q '^Threading=2$' \
  || { echo "--threading 2 not written"; cat "$HOME/.odbcinst.ini"; exit 1; }
if "$prefix/bin/quarn-odbc-driver" register --user --threading 4 2>/dev/null; then
  echo "a Threading level unixODBC has not was registered"; exit 1
fi

"$prefix/bin/quarn-odbc-driver" unregister --user >/dev/null
if grep -q 'Quarn Cassandra ODBC Driver' "$HOME/.odbcinst.ini" 2>/dev/null; then
  echo "still registered after unregister"; cat "$HOME/.odbcinst.ini"; exit 1
fi
if "$prefix/bin/quarn-odbc-driver" register --user --library "$scratch/none.so" 2>/dev/null; then
  echo "a missing library was registered"; exit 1
fi
echo "install and registration: ok"
