# Shared by scripts/test and scripts/demo: configure and build in build/.
# Sourced, not run.

QUARN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUARN_BUILD="${QUARN_BUILD:-$QUARN_ROOT/build}"
export PATH="$HOME/.cargo/bin:$PATH"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
# The normal build needs about 5 GB of cache and the ASan+UBSan build of the
# unit tests about as much again; with room for both, one does not push the
# other out.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
export CCACHE_BASEDIR="$QUARN_ROOT"
export CCACHE_NOHASHDIR=1
export CARGO_TERM_COLOR=never
# Cargo's target folder, shared by every build folder and checkout of the
# machine as the compiler cache is: a fresh clone compiles the crate in cass/
# but not the crates it depends on (cmake/QuarnCass.cmake).  Empty: each
# build folder has its own (<build>/cargo).
export QUARN_CARGO_TARGET_DIR="${QUARN_CARGO_TARGET_DIR-$HOME/.cache/quarn/cargo}"
JOBS="${JOBS:-$(nproc)}"

quarn_now() { date +%s.%N; }
quarn_elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

quarn_configure() {
  local extra=()
  if [[ "${CI:-}" == "true" || "${QUARN_WERROR:-}" == "1" ]]; then extra+=(-DQUARN_WERROR=ON); fi
  cmake -S "$QUARN_ROOT" -B "$QUARN_BUILD" -G Ninja "${extra[@]}" ${QUARN_CMAKE_ARGS:-} >/dev/null
}

quarn_build() {
  cmake --build "$QUARN_BUILD" -j "$JOBS" "$@"
}

# quarn_odbc_config <folder> <driver name> <library> [<dsn name> <dsn lines>]...
# Adds a driver and its DSNs to a private unixODBC configuration in <folder>
# (odbcinst.ini, odbc.ini); ODBCSYSINI=<folder> and ODBCINI=<folder>/odbc.ini
# select it.  quarn_odbc_config_reset empties it first.  Shared by the demo
# and the tests.  The driver manager does not serialise calls of the
# driver (Threading=0) unless QUARN_ODBC_THREADING names its level.
# An empty folder is refused: callers without set -e would write the files
# at the root of the file system.
quarn_odbc_config_reset() {
  [[ -n ${1:-} ]] || { echo "quarn_odbc_config_reset: no folder given" >&2; return 1; }
  mkdir -p "$1"
  : > "$1/odbcinst.ini"
  : > "$1/odbc.ini"
}

quarn_odbc_config() {
  local folder=$1 driver=$2 lib=$3; shift 3
  [[ -n $folder ]] || { echo "quarn_odbc_config: no folder given" >&2; return 1; }
  mkdir -p "$folder"
  cat >> "$folder/odbcinst.ini" <<INI
[$driver]
Description=ODBC driver for Apache Cassandra
Driver=$lib
Setup=$lib
DontDLClose=1
Threading=${QUARN_ODBC_THREADING:-0}

INI
  while (($# >= 2)); do
    printf '[%s]\nDriver=%s\n%s\n\n' "$1" "$driver" "$2" >> "$folder/odbc.ini"
    shift 2
  done
}
