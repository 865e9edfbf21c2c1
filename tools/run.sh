#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the system against
# the local test gateway. Stop it with Ctrl-C.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_BUILD_DIR:-$top/build}
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
pki=${TARNEL_RUN_PKI:-$build/run-pki}
"$build/testing/pki/tarnel-testpki" "$pki"
exec "$build/testing/gateway/tarnel-gateway" --pki "$pki" --port "${TARNEL_GATEWAY_PORT:-4502}"
