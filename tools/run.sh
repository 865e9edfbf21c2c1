#!/usr/bin/env bash
# Installs what is missing, builds everything, starts the local test gateway
# serving the demo store and then tarnel with a ready connection profile
# ("Demo", the demo operator's key files), the demo's envelope template and a
# print program that keeps envelopes in an owner-only folder of the user's
# (unless the user has his own). The store keeps its data between
# runs; "run.sh --fresh" starts it again from the demo data. Closing tarnel
# stops the gateway; "run.sh --server-only" runs only the gateway.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNEL_BUILD_DIR:-$top/build}
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
# The test PKI and the store hold keys, codes and passwords: what is made
# from here on is the user's only, also a folder made by an earlier run.
umask 077
pki=${TARNEL_RUN_PKI:-$build/run-pki}
"$build/testing/pki/tarnel-testpki" "$pki"
mkdir -p -m 700 "$build/run-demo"
chmod 700 "$build/run-demo"
port=${TARNEL_GATEWAY_PORT:-4502}
server=("$build/testing/gateway/demo/tarnel-demo-server" --pki "$pki" --store "$build/run-demo/demo.db" --port "$port")
args=()
server_only=0
for a in "$@"; do
  if [ "$a" = "--server-only" ]; then server_only=1; else args+=("$a"); fi
done
if [ "$server_only" = 1 ]; then
  exec "${server[@]}" "${args[@]}"
fi
"${server[@]}" "${args[@]}" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
# Waits until the gateway listens.
for _ in $(seq 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  sleep 0.2
done
"$build/shell/tarnel-demo-profile" --pki "$pki" --port "$port" --credentials "$build/run-demo/demo.db.credentials"
# The test token for what tarnel starts: sevrin of an exported register
# logs in with it.
SOFTHSM2_CONF=${SOFTHSM2_CONF:-$pki/softhsm2.conf} "$build/shell/tarnel"
