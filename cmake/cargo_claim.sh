# Sourced by cargo_build.sh and cargo_run.sh, in the crate's folder, with
# the target folder's lock held: claim_target <target folder> <kind>, the
# kind naming what cargo builds there (a profile, the tests, the lint), each
# of which cargo keeps apart.
#
# Cargo takes a path crate (the cass crate and the copy of scylla under
# vendor/) for built when no file of it is newer than its last build, and
# its name for that build leaves out where the checkout lies.  In a target
# folder that several checkouts share, the build of another checkout's
# sources would then pass for this one's, and its library be linked here.
# So when the last checkout to build in the folder was another one, this
# checkout's files are made newer first, which has cargo build them again.
claim_target() {
  claim_here=$(pwd -P)
  claim_stamp="$1/.quarn-checkout-$2"
  if [ "$(cat "$claim_stamp" 2>/dev/null || true)" != "$claim_here" ]; then
    find "$claim_here/src" "$claim_here/vendor/scylla" "$claim_here/Cargo.toml" -type f -exec touch {} +
    printf '%s\n' "$claim_here" >"$claim_stamp.new"
    mv "$claim_stamp.new" "$claim_stamp"
  fi
}
