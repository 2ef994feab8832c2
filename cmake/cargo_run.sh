#!/bin/sh
# cargo_run.sh <cargo> <target folder> <cargo arguments>...
# Runs cargo (the crate's tests, its lint) in the crate of the working folder
# with the target folder that other build folders may share, once this
# checkout's sources are the ones cargo will take (cargo_claim.sh).  The
# lock is held for the claim only: cargo locks the folder for its builds
# itself, and a run of the tests need not hold up another checkout's build.
set -eu
cargo=$1 target=$2
shift 2
mkdir -p "$target"
. "$(dirname "$0")/cargo_claim.sh"
(
  flock 9
  claim_target "$target" "$1"
) 9>"$target/.quarn-build.lock"
CARGO_TARGET_DIR=$target exec "$cargo" "$@"
