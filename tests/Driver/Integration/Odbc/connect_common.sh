# Sourced by the connect tests: skips (exit 77) while the library has no connect entry point.
# grep reads all of nm's output: with -q it would stop at the match, and nm,
# ended by SIGPIPE, would fail the pipeline under pipefail.
if ! nm -D --defined-only "$1" 2>/dev/null | grep -w SQLDriverConnectW >/dev/null; then
  echo "SKIP: the driver library does not export SQLDriverConnectW yet (the ODBC connection layer is not in this build)"
  exit 77
fi
