# Shared by scripts/test and scripts/demo: configure and build in build/.
# Sourced, not run.

QUARN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUARN_BUILD="${QUARN_BUILD:-$QUARN_ROOT/build}"
export PATH="$HOME/.cargo/bin:$PATH"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_BASEDIR="$QUARN_ROOT"
export CCACHE_NOHASHDIR=1
export CARGO_TERM_COLOR=never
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
