# Sourced by the connect tests: skips (exit 77) while the library has no connect entry point.
if ! nm -D --defined-only "$1" 2>/dev/null | grep -qw SQLDriverConnectW; then
  echo "SKIP: the driver library does not export SQLDriverConnectW yet (the ODBC connection layer is not in this build)"
  exit 77
fi
