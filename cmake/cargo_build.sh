#!/bin/sh
# cargo_build.sh <cargo> <target folder> <profile> <profile's folder> <library out>
# Builds the crate of the working folder into the target folder (which other
# build folders may share) and copies its static library out, both under one
# lock, so that another build's cargo never changes the library between the
# two steps.
set -eu
cargo=$1 target=$2 profile=$3 out=$4 lib=$5
mkdir -p "$target" "$(dirname "$lib")"
. "$(dirname "$0")/cargo_claim.sh"
exec 9>"$target/.quarn-build.lock"
flock 9
claim_target "$target" "$profile"
CARGO_TARGET_DIR=$target "$cargo" build --locked --profile "$profile" --lib
cp "$target/$out/libcass.a" "$lib.new"
mv "$lib.new" "$lib"
