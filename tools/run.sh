#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the system against
# the local test gateway serving the demo store, and prints how to log in.
# The store keeps its data between runs; "run.sh --fresh" starts it again
# from the demo data. Stop it with Ctrl-C.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_BUILD_DIR:-$top/build}
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
pki=${TARNEL_RUN_PKI:-$build/run-pki}
"$build/testing/pki/tarnel-testpki" "$pki"
mkdir -p "$build/run-demo"
exec "$build/testing/gateway/demo/tarnel-demo-server" --pki "$pki" --store "$build/run-demo/demo.db" \
  --port "${TARNEL_GATEWAY_PORT:-4502}" "$@"
